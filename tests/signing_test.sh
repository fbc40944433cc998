#!/usr/bin/env bash
# scripts/sign.sh with a certificate made here: a signed program verifies
# against that certificate, a change after signing breaks the signature, a
# wrong password or missing settings sign nothing and change nothing, and the
# key's password never shows in the output.
#
#   signing_test.sh SIGN_SH PROGRAM.exe
set -u
sign=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

password="pw-$RANDOM-$RANDOM-secret"
if ! openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=Quentaro Setup test signing" \
    -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" \
    -passout "pass:$password" >"$work/openssl.log" 2>&1; then
  cat "$work/openssl.log"
  echo "FAIL: no test certificate"
  exit 1
fi

# sign_copy NAME PASSWORD [more env]: signs a copy of the program, prints the
# exit status; the output goes to NAME.log.
sign_copy() {
  local name=$1 pass=$2
  shift 2
  cp "$program" "$work/$name.exe"
  env QS_SIGN_CERT="$work/cert.pem" QS_SIGN_KEY="$work/key.pem" QS_SIGN_PASSWORD="$pass" "$@" \
    bash "$sign" "$work/$name.exe" >"$work/$name.log" 2>&1
  echo $?
}
verifies() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$1.verify" 2>&1; }

# Signed with the right password: verifies, and is no longer the unsigned bytes.
rc=$(sign_copy good "$password")
[ "$rc" = 0 ] || fail "signing failed ($rc): $(cat "$work/good.log")"
verifies "$work/good.exe" || fail "the signed program does not verify: $(cat "$work/good.exe.verify")"
cmp -s "$program" "$work/good.exe" && fail "signing left the program unchanged"

# One byte of the code changed after signing: the signature no longer holds.
cp "$work/good.exe" "$work/tampered.exe"
printf '\x90' | dd of="$work/tampered.exe" bs=1 seek=4096 conv=notrunc status=none
verifies "$work/tampered.exe" && fail "a program changed after signing still verifies"

# Failures sign nothing and leave the program as it was.
rc=$(sign_copy wrongpass "not-$password")
[ "$rc" = 1 ] || fail "a wrong password gave exit status $rc, expected 1"
cmp -s "$program" "$work/wrongpass.exe" || fail "a failed signing changed the program"
rc=$(sign_copy nokey "$password" QS_SIGN_KEY=)
[ "$rc" = 2 ] || fail "no key gave exit status $rc, expected 2"
cmp -s "$program" "$work/nokey.exe" || fail "signing without a key changed the program"
ls -a "$work" | grep -q '^\.signing' && fail "a failed signing left a temporary file"

# The password is a secret: never in what the script prints.
if grep -lF "$password" "$work"/*.log; then
  fail "the key's password shows in the output"
fi

[ $failed = 0 ] && echo "signing: all checks passed"
exit $failed
