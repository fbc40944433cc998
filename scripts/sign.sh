#!/usr/bin/env bash
# Signs Windows programs in place (Authenticode, SHA-256) with osslsigncode.
#
#   scripts/sign.sh PROGRAM.exe...
#
# The certificate and its key come from the environment, never from the
# repository or the command line:
#   QS_SIGN_CERT      the signing certificate (PEM or DER; with its chain)
#   QS_SIGN_KEY       its private key (PEM or DER)
#   QS_SIGN_PASSWORD  the key's password, when it has one (handed to
#                     osslsigncode through a pipe: never in a process list, a
#                     file or the output)
#   QS_SIGN_TIMESTAMP the URL of an RFC 3161 time-stamping service (optional)
# Each program is signed into a new file that replaces it only when signing
# worked; on a failure the programs are left as they were and the exit status
# is 1 (2 for bad usage or missing settings).
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: scripts/sign.sh PROGRAM.exe..." >&2
  exit 2
fi
for v in QS_SIGN_CERT QS_SIGN_KEY; do
  if [ -z "${!v:-}" ] || [ ! -r "${!v}" ]; then
    echo "sign.sh: $v must name a readable file" >&2
    exit 2
  fi
done

status=0
for exe in "$@"; do
  signed=$(mktemp "$(dirname "$exe")/.signing.XXXXXX")
  args=(sign -h sha256 -n "Quentaro Setup" -certs "$QS_SIGN_CERT" -key "$QS_SIGN_KEY" -in "$exe" -out "$signed")
  [ -z "${QS_SIGN_TIMESTAMP:-}" ] || args+=(-ts "$QS_SIGN_TIMESTAMP")
  # osslsigncode writes to -out only after it has opened it; start from nothing.
  rm -f "$signed"
  if [ -n "${QS_SIGN_PASSWORD:-}" ]; then
    out=$(osslsigncode "${args[@]}" -readpass <(printf '%s' "$QS_SIGN_PASSWORD") 2>&1 </dev/null) && ok=1 || ok=0
  else
    out=$(osslsigncode "${args[@]}" 2>&1 </dev/null) && ok=1 || ok=0
  fi
  if [ $ok = 1 ] && [ -s "$signed" ]; then
    chmod --reference="$exe" "$signed"
    mv -f "$signed" "$exe"
    echo "signed $exe"
  else
    rm -f "$signed"
    # osslsigncode's own words name the fault; they never hold the password.
    echo "sign.sh: $exe was not signed:" >&2
    printf '%s\n' "$out" | grep -v '^[0-9A-F]*:error:' | sed 's/^/  /' >&2
    status=1
  fi
done
exit $status
