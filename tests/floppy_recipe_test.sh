#!/bin/bash
# The README's floppy recipe, run as written (its shell block, taken from the
# README) on a set larger than one floppy, signed: disk 1 must then hold
# everything the README puts on it (the lists' signatures too), each file rounded up to whole 512-byte clusters, in
# the 1,457,664 bytes of a 1.44 MB floppy; every other volume fits a disk.
#
#   floppy_recipe_test.sh WORK_DIR BCK SYSARQ README
set -u
work=$1 bck=$(realpath "$2") sysarq=$(realpath "$3") readme=$(realpath "$4")
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
fail() { echo "FAIL $*"; exit 1; }

# The recipe: the README's shell block that measures disk 1.
awk '/^ *```sh$/ { block = ""; inside = 1; next }
     /^ *```$/ { if (inside && block ~ /stat -c %s/) print block; inside = 0; next }
     inside { sub(/^   /, ""); block = block $0 "\n" }' "$readme" >recipe.sh
[ -s recipe.sh ] || fail "no recipe in the README"
cat recipe.sh

# `bck` and `sysarq` as the vendor's staff call them.
mkdir -p bin && ln -s "$bck" bin/bck && ln -s "$sysarq" bin/sysarq
export PATH=$PWD/bin:$PATH

# noise SEED BYTES: data that does not compress (gzip output), the same on every run.
noise() { seq "$1" 3 $(($1 + $2 * 3)) | gzip -n -1 | head -c "$2"; }
mkdir -p set build data engine
noise 1 535000 >set/setup.exe        # the signed 32-bit setup.exe, about
noise 2 200000 >set/config.exe
printf 'campo1\r\ncampo2\r\n' >set/campos.txt
sysarq make set/SYSARQ.DB --system SISCOM --company "Padaria" --title "Sistema Comercial" --serial 00012345678 ||
  fail "sysarq make"
noise 3 250000 >engine/fbclient.dll
noise 4 50000 >engine/fbintl.dll
echo "intl" >engine/fbintl.conf
bck create set/fire2.BCK engine/fbclient.dll engine/fbintl.dll engine/fbintl.conf 2>/dev/null || fail "fire2.BCK"
noise 5 400000 >build/SISCOM.exe
noise 6 60000 >build/SISCOM.hlp
noise 7 30000 >build/Ordem.exe
for i in $(seq 1 300); do noise $((i * 100000)) 8000 >"data/arquivo$i.dat"; done

bash -e recipe.sh || fail "the recipe did not run"
# Step 5, as scripts/sign.sh signs the lists (setup.exe here is not a
# program): a test certificate of the size of a vendor's.
openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -nodes -subj "/C=BR/O=Quentaro Ltda/CN=Quentaro Setup test signing" \
  -addext extendedKeyUsage=codeSigning -keyout key.pem -out cert.pem >openssl.log 2>&1 || fail "no test certificate"
for list in set/fire2.SUM set/SISCOM.SUM; do
  openssl cms -sign -binary -noattr -md sha256 -outform DER -in "$list" -out "$list.p7s" -signer cert.pem \
    -inkey key.pem 2>>openssl.log || fail "$list not signed"
done

ls -l set
[ -e set/SISCOM.002 ] || fail "the set fits one floppy: nothing to show"
cluster() { echo $((($(stat -c %s "$1") + 511) / 512 * 512)); }
disk1=0
for f in set/setup.exe set/SYSARQ.DB set/config.exe set/campos.txt set/fire2.BCK set/fire2.SUM \
         set/fire2.SUM.p7s set/SISCOM.BCK set/SISCOM.SUM set/SISCOM.SUM.p7s; do
  [ -f "$f" ] || fail "$f missing"
  disk1=$((disk1 + $(cluster "$f")))
done
echo "disk 1: $disk1 bytes of 1457664"
[ "$disk1" -le 1457664 ] || fail "disk 1 holds $disk1 bytes, more than 1457664"
for v in set/SISCOM.0*; do
  [ "$(cluster "$v")" -le 1457664 ] || fail "$v does not fit a disk"
done
bck test set/SISCOM.BCK 2>&1 | tee test.log
[ "${PIPESTATUS[0]}" = 0 ] || fail "bck test"
grep -q 'signed by .*CN=Quentaro Setup test signing' test.log || fail "bck test does not name the signer"
echo "ok   the README's floppy recipe fills disk 1 within 1457664 bytes"
