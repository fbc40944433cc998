# A previous installation of DEMO; a silent run with /REINSTALL.
source "$here/install_set.sh"
make_install_set
old=$WINEPREFIX/drive_c/Quentaro/DEMO
mkdir -p "$old/intl"
make_record "$old" DEMO --company "Loja Antiga Ltda"
printf 'old' >"$old/antigo.dll"
# Program Manager acknowledges every item (Wine's refuses the maintenance item).
start_progman_recorder "$work/progman.log"
