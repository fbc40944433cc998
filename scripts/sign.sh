#!/usr/bin/env bash
# Signs an installation set, or Windows programs, in place.
#
#   scripts/sign.sh FOLDER           an installation set: its setup.exe and
#                                    every checksum list X.SUM in it
#   scripts/sign.sh PROGRAM.exe...   the programs only
#
# Programs get an Authenticode signature (SHA-256) made with osslsigncode.
# Each checksum list X.SUM gets a detached CMS (PKCS#7) signature beside it,
# X.SUM.p7s (DER, SHA-256, made with OpenSSL without signed attributes, so
# that every crypt32 checks it against the list's own bytes). A setup.exe
# that carries a signature installs only a set whose every archive has its
# list and every list a signature made with setup.exe's own certificate.
# Signing a signed set signs it again (the earlier signatures are replaced).
#
# The certificate and its key come from the environment, never from the
# repository or the command line:
#   QS_SIGN_CERT      the signing certificate (PEM or DER; with its chain)
#   QS_SIGN_KEY       its private key (PEM or DER)
#   QS_SIGN_PASSWORD  the key's password, when it has one (handed to
#                     osslsigncode through a pipe and to openssl through the
#                     environment: never in a process list, a file or the
#                     output)
#   QS_SIGN_TIMESTAMP the URL of an RFC 3161 time-stamping service (optional)
# Everything is signed into new files that replace the old ones only when all
# of them were signed; on a failure nothing is changed and the exit status is
# 1 (2 for bad usage or missing settings).
set -euo pipefail

usage() {
  echo "usage: scripts/sign.sh FOLDER | PROGRAM.exe..." >&2
  exit 2
}
[ $# -gt 0 ] || usage
for v in QS_SIGN_CERT QS_SIGN_KEY; do
  if [ -z "${!v:-}" ] || [ ! -r "${!v}" ]; then
    echo "sign.sh: $v must name a readable file" >&2
    exit 2
  fi
done
export QS_SIGN_PASSWORD=${QS_SIGN_PASSWORD:-}

# The signed files made so far, each with the file it replaces.
made=()
targets=()
cleanup() { [ ${#made[@]} -eq 0 ] || rm -f "${made[@]}"; }
trap cleanup EXIT

# The tool's own words name the fault; they never hold the password.
explain() {  # explain WHAT OUTPUT
  echo "sign.sh: $1 was not signed:" >&2
  printf '%s\n' "$2" | grep -v '^[0-9A-F]*:error:' | sed 's/^/  /' >&2
}

# A new file beside TARGET, to be moved over it.
scratch() { mktemp "$(dirname "$1")/.signing.XXXXXX"; }

sign_program() {  # sign_program PROGRAM.exe
  local exe=$1 signed out ok
  signed=$(scratch "$exe")
  made+=("$signed")
  local args=(sign -h sha256 -n "Quentaro Setup" -certs "$QS_SIGN_CERT" -key "$QS_SIGN_KEY" -in "$exe" -out "$signed")
  [ -z "${QS_SIGN_TIMESTAMP:-}" ] || args+=(-ts "$QS_SIGN_TIMESTAMP")
  # osslsigncode writes to -out only after it has opened it; start from nothing.
  rm -f "$signed"
  if [ -n "$QS_SIGN_PASSWORD" ]; then
    out=$(osslsigncode "${args[@]}" -readpass <(printf '%s' "$QS_SIGN_PASSWORD") 2>&1 </dev/null) && ok=1 || ok=0
  else
    out=$(osslsigncode "${args[@]}" 2>&1 </dev/null) && ok=1 || ok=0
  fi
  if [ $ok = 1 ] && [ -s "$signed" ]; then
    chmod --reference="$exe" "$signed"
    targets+=("$exe")
    return 0
  fi
  explain "$exe" "$out"
  return 1
}

sign_list() {  # sign_list X.SUM: its signature X.SUM.p7s
  local list=$1 signed out
  signed=$(scratch "$list")
  made+=("$signed")
  if out=$(openssl cms -sign -binary -noattr -md sha256 -outform DER -in "$list" -out "$signed" \
             -signer "$QS_SIGN_CERT" -inkey "$QS_SIGN_KEY" -passin env:QS_SIGN_PASSWORD 2>&1 </dev/null) &&
     [ -s "$signed" ]; then
    chmod 644 "$signed"
    targets+=("$list.p7s")
    return 0
  fi
  explain "$list" "$out"
  return 1
}

status=0
if [ $# -eq 1 ] && [ -d "$1" ]; then
  folder=$1
  setup=$(find "$folder" -maxdepth 1 -type f -iname setup.exe | head -n 1)
  if [ -z "$setup" ]; then
    echo "sign.sh: $folder holds no setup.exe: not an installation set" >&2
    exit 2
  fi
  lists=()
  while IFS= read -r list; do lists+=("$list"); done < <(find "$folder" -maxdepth 1 -type f -iname '*.sum' | sort)
  # Every archive needs its list, or the signed setup.exe refuses the set
  # (names compared as Windows does, whatever their case).
  while IFS= read -r archive; do
    want=${archive%.*}.sum
    found=0
    for list in ${lists[@]+"${lists[@]}"}; do
      [ "${list,,}" != "${want,,}" ] || found=1
    done
    if [ $found = 0 ]; then
      echo "sign.sh: $archive has no checksum list $(basename "${archive%.*}").SUM (bck create writes it);" \
        "nothing was signed" >&2
      exit 1
    fi
  done < <(find "$folder" -maxdepth 1 -type f -iname '*.bck' | sort)
  sign_program "$setup" || status=1
  for list in ${lists[@]+"${lists[@]}"}; do
    [ $status = 0 ] || break
    sign_list "$list" || status=1
  done
else
  for exe in "$@"; do
    if [ ! -f "$exe" ]; then
      echo "sign.sh: $exe: no such file" >&2
      exit 2
    fi
  done
  for exe in "$@"; do
    [ $status = 0 ] || break
    sign_program "$exe" || status=1
  done
fi
[ $status = 0 ] || exit 1

# Everything was signed: each new file takes its place.
for i in "${!targets[@]}"; do
  mv -f "${made[$i]}" "${targets[$i]}"
  echo "signed ${targets[$i]}"
done
made=()
exit 0
