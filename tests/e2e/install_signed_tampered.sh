# A signed set that someone with write access to it rebuilt: the system's
# archive made again with another Ordem.exe by `bck create` (which writes a
# fresh checksum list and drops the old list's signature), and the vendor's
# signature of the old list put back beside the new one.
source "$here/install_set.sh"
make_install_set
make_certificate vendor
sign_set vendor || { cat "$work/prepare.log"; exit 1; }
cp "$SET/DEMO.SUM.p7s" "$work/vendor.p7s"
cp "$STANDINS/Ordem.exe" "$PAYLOAD/system/Ordem.exe"
printf 'another build' >>"$PAYLOAD/system/Ordem.exe"
bck_create "$SET/DEMO.BCK" --coding=ec2 "$PAYLOAD"/system/*
[ ! -e "$SET/DEMO.SUM.p7s" ] || { echo "bck create left the old list's signature"; exit 1; }
cp "$work/vendor.p7s" "$SET/DEMO.SUM.p7s"
