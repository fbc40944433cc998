#!/usr/bin/env bash
# scripts/sign.sh with a certificate made here: a signed program verifies
# against that certificate, a change after signing breaks the signature, a
# wrong password or missing settings sign nothing and change nothing, and the
# key's password never shows in the output. A whole set (FOLDER): setup.exe
# and each checksum list's detached signature, signed again with another
# certificate, refused without changes for a wrong password or an archive
# without its list.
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

# --- A whole installation set (scripts/sign.sh FOLDER): setup.exe and a
# detached signature beside every checksum list, without signed attributes.
if ! openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=Quentaro Setup second signing" \
    -keyout "$work/key2.pem" -out "$work/cert2.pem" -passout "pass:$password" >>"$work/openssl.log" 2>&1; then
  fail "no second certificate"
fi
set_dir=$work/set
mkdir -p "$set_dir"
cp "$program" "$set_dir/setup.exe"
for stem in SISCOM fire2; do
  printf 'archive %s' "$stem" >"$set_dir/$stem.BCK"
  printf 'BCK SHA-256 1\r\nlist of %s\r\n' "$stem" >"$set_dir/$stem.SUM"
done
printf 'record' >"$set_dir/SYSARQ.DB"
# sign_set CERT KEY PASSWORD: prints the exit status; the output in set.log.
sign_set() {
  env QS_SIGN_CERT="$1" QS_SIGN_KEY="$2" QS_SIGN_PASSWORD="$3" bash "$sign" "$set_dir" >>"$work/set.log" 2>&1
  echo $?
}
# list_signed_by LIST CERT: LIST.p7s holds for LIST, made by CERT, without signed attributes.
list_signed_by() {
  openssl cms -verify -binary -inform DER -in "$1.p7s" -content "$1" -CAfile "$2" -purpose any -out /dev/null \
    >"$1.verify" 2>&1 || return 1
  openssl cms -cmsout -print -inform DER -in "$1.p7s" | grep -A1 '^ *signedAttrs:' | grep -q '<ABSENT>'
}
snapshot() { (cd "$set_dir" && ls -a && sha256sum -- *) >"$work/$1"; }

snapshot before-wrong
rc=$(sign_set "$work/cert.pem" "$work/key.pem" "not-$password")
[ "$rc" = 1 ] || fail "a set with a wrong password gave exit status $rc, expected 1"
snapshot after-wrong
cmp -s "$work/before-wrong" "$work/after-wrong" || fail "a wrong password changed the set"

rc=$(sign_set "$work/cert.pem" "$work/key.pem" "$password")
[ "$rc" = 0 ] || fail "signing the set failed ($rc): $(cat "$work/set.log")"
verifies "$set_dir/setup.exe" || fail "the set's setup.exe does not verify: $(cat "$set_dir/setup.exe.verify")"
for stem in SISCOM fire2; do
  list_signed_by "$set_dir/$stem.SUM" "$work/cert.pem" || fail "$stem.SUM.p7s does not hold: $(cat "$set_dir/$stem.SUM.verify")"
done
[ ! -e "$set_dir/SYSARQ.DB.p7s" ] && [ ! -e "$set_dir/SISCOM.BCK.p7s" ] || fail "signed what is not a checksum list"
rm -f "$set_dir"/*.verify

# A list changed after signing no longer matches its signature.
cp "$set_dir/SISCOM.SUM" "$work/SISCOM.SUM.orig"
printf 'entry 1 x\r\n' >>"$set_dir/SISCOM.SUM"
list_signed_by "$set_dir/SISCOM.SUM" "$work/cert.pem" && fail "a list changed after signing still verifies"
cp "$work/SISCOM.SUM.orig" "$set_dir/SISCOM.SUM"
rm -f "$set_dir"/*.verify

# Signed again, with another certificate: everything carries the new one.
rc=$(sign_set "$work/cert2.pem" "$work/key2.pem" "$password")
[ "$rc" = 0 ] || fail "signing a signed set again failed ($rc): $(cat "$work/set.log")"
osslsigncode verify -CAfile "$work/cert2.pem" -in "$set_dir/setup.exe" >"$work/resigned.verify" 2>&1 ||
  fail "the set signed again: setup.exe does not verify with the new certificate"
grep -q 'CN=Quentaro Setup test signing' "$work/resigned.verify" && fail "the set signed again keeps the old signature"
for stem in SISCOM fire2; do
  list_signed_by "$set_dir/$stem.SUM" "$work/cert2.pem" || fail "the set signed again: $stem.SUM.p7s"
  list_signed_by "$set_dir/$stem.SUM" "$work/cert.pem" && fail "the set signed again: $stem.SUM.p7s still the old one"
done
rm -f "$set_dir"/*.verify

# An archive without its checksum list: nothing signed, nothing changed.
printf 'archive' >"$set_dir/EXTRA.BCK"
snapshot before-nolist
rc=$(sign_set "$work/cert.pem" "$work/key.pem" "$password")
[ "$rc" = 1 ] || fail "an archive without its list gave exit status $rc, expected 1"
snapshot after-nolist
cmp -s "$work/before-nolist" "$work/after-nolist" || fail "an archive without its list: the set changed"
grep -q 'EXTRA.BCK has no checksum list' "$work/set.log" || fail "an archive without its list is not named"
rm "$set_dir/EXTRA.BCK"
# A folder that holds no setup.exe is not a set.
mkdir -p "$work/notaset" && cp "$set_dir/SISCOM.SUM" "$work/notaset/"
env QS_SIGN_CERT="$work/cert.pem" QS_SIGN_KEY="$work/key.pem" QS_SIGN_PASSWORD="$password" \
  bash "$sign" "$work/notaset" >>"$work/set.log" 2>&1
[ $? = 2 ] || fail "a folder without setup.exe was not refused as bad usage"
[ ! -e "$work/notaset/SISCOM.SUM.p7s" ] || fail "a folder without setup.exe was signed"
ls -a "$set_dir" | grep -q '^\.signing' && fail "signing the set left a temporary file"

# The password is a secret: never in what the script prints.
if grep -lF "$password" "$work"/*.log; then
  fail "the key's password shows in the output"
fi

[ $failed = 0 ] && echo "signing: all checks passed"
exit $failed
