# A previous installation of DEMO; a silent run without /REINSTALL.
source "$here/install_set.sh"
make_install_set
old=$WINEPREFIX/drive_c/Quentaro/DEMO
mkdir -p "$old/intl"
make_record "$old" DEMO --company "Loja Antiga Ltda"
printf 'old' >"$old/antigo.dll"
