#!/usr/bin/env bash
# Size of each shipped Windows program and what it is made of.
#
#   bench/program_sizes.sh [BUILD_DIR...]      (default: build/win64 build/win32)
#
# For setup.exe (also the uninstaller), bck.exe and sysarq.exe of each build: the file's size, its
# sections, and the largest contributors (object files and library members)
# from the linker's map (PROGRAM.map beside the program, written by every
# Windows build). The release programs are stripped and unused sections
# dropped, so the map counts only what is in the file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
top=${TOP:-12}
[ $# -gt 0 ] || set -- "$root/build/win64" "$root/build/win32"

for build in "$@"; do
  for program in win32/setup.exe tools/bck/bck.exe tools/sysarq/sysarq.exe; do
    exe=$build/$program
    if [ ! -f "$exe" ]; then
      echo "$exe: not built" >&2
      continue
    fi
    awk -v f="$exe" -v n="$(stat -c %s "$exe")" 'BEGIN { printf "%s  %d bytes (%.1f KiB)\n", f, n, n / 1024 }'
    # The x86_64 objdump reads both PE formats.
    x86_64-w64-mingw32-objdump -h "$exe" | awk '
      function hex(s,  i, n, c) { n = 0; s = tolower(s); sub(/^0x/, "", s)
        for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)); n = n * 16 + c - 1 }
        return n }
      $1 ~ /^[0-9]+$/ { printf "    section %-8s %8d\n", $2, hex($3) }'
    map=${exe%.exe}.map
    [ -f "$map" ] || continue
    echo "    largest contributors (bytes in the file's sections):"
    # Input sections after "Linker script and memory map": " .name 0xADDR 0xSIZE FILE",
    # the name alone on its line when it is long. Only sections that carry
    # bytes (.text, .data, .rdata, .pdata, .xdata, .rsrc, .idata...) count.
    awk '
      function hex(s,  i, n, c) { n = 0; s = tolower(s); sub(/^0x/, "", s)
        for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)); n = n * 16 + c - 1 }
        return n }
      /^Linker script and memory map/ { on = 1; next }
      !on { next }
      /^ \.[^ ]+$/ { pending = $1; next }
      {
        name = ""; rest = ""
        if (pending != "" && $1 ~ /^0x/) { name = pending; addr = $1; size = $2; file = $3 }
        else if ($1 ~ /^\./ && $2 ~ /^0x/ && $3 ~ /^0x/) { name = $1; addr = $2; size = $3; file = $4 }
        pending = ""
        if (name == "" || file == "" || name ~ /^\.(bss|debug|tls\$)/ || name ~ /^\.bss/) next
        n = hex(size)
        if (n == 0 || hex(addr) == 0) next
        sub(/.*\//, "", file)
        total[file] += n
      }
      END { for (f in total) printf "%10d  %s\n", total[f], f }
    ' "$map" | sort -rn | awk -v top="$top" 'NR <= top { print "    " $0 }'
  done
done
