#!/usr/bin/env bash
# The main job: builds everything and shows the tools on a demo record.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux-debug >/dev/null
cmake --build --preset linux-debug -j "$(nproc)"
demo=build/demo
mkdir -p "$demo"
sysarq=build/linux-debug/tools/sysarq/sysarq
"$sysarq" make "$demo/SYSARQ.DB" --system DEMO --company "Padaria Pão Quente Ltda" \
  --title "Sistema de Demonstração" --serial 00012345678
"$sysarq" show "$demo/SYSARQ.DB"
