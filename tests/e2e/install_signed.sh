# A set signed by its vendor: setup.exe and both checksum lists, with one
# certificate, made here. The system's archive spans volumes.
source "$here/install_set.sh"
make_install_set --volume-size=16000
make_certificate vendor
sign_set vendor || { cat "$work/prepare.log"; exit 1; }
rm -f "$WINEPREFIX/drive_c/signed.log"
