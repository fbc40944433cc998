# A previous installation of DEMO with a record of its own, files and
# sub-folders; the user agrees to reinstall.
source "$here/install_set.sh"
make_install_set
old=$WINEPREFIX/drive_c/Quentaro/DEMO
mkdir -p "$old/dados" "$old/intl"
make_record "$old" DEMO --company "Loja Antiga Ltda" --serial 99999999999
printf 'old' >"$old/antigo.dll"
printf 'old' >"$old/DEMO.exe"
printf 'keep' >"$old/dados/cadastro.dat"
# A data file of the system's, directly in the folder.
printf 'customer data' >"$old/Notas Fiscais 2026.dat"
touch -d '2026-01-05 10:11:12' "$old/Notas Fiscais 2026.dat"
# Program Manager acknowledges every item (Wine's refuses the maintenance item).
start_progman_recorder "$work/progman.log"
# The log that the previous installation left in its folder.
printf 'earlier log\r\n' >"$old/Setup DEMO 2026-01-05 10.11.00.log"
