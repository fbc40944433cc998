# A previous installation of DEMO with a record of its own, files and
# sub-folders; the user agrees to reinstall.
source "$here/install_set.sh"
make_install_set
old=$WINEPREFIX/drive_c/Quentaro/DEMO
mkdir -p "$old/dados" "$old/intl"
make_record "$old" DEMO --company "Loja Antiga Ltda" --serial 99999999999
printf 'old' >"$old/antigo.dll"
printf 'old' >"$old/DEMO.exe"
printf 'old help' >"$old/DEMO.hlp"
touch -d '2025-03-10 09:15:42' "$old/antigo.dll" "$old/DEMO.exe" "$old/DEMO.hlp" "$old/SYSARQ.DB"
# What the previous installation wrote; the customer then changed its help
# file (the set carries one).
write_installed_list "$old" DEMO.exe DEMO.hlp antigo.dll SYSARQ.DB
printf 'the help as the customer edited it' >"$old/DEMO.hlp"
touch -d '2026-01-04 08:00:00' "$old/DEMO.hlp"
# The system's data: a sub-folder and a file directly in the folder.
printf 'keep' >"$old/dados/cadastro.dat"
printf 'customer data' >"$old/Notas Fiscais 2026.dat"
touch -d '2026-01-05 10:11:12' "$old/Notas Fiscais 2026.dat" "$old/dados/cadastro.dat"
# Program Manager acknowledges every item (Wine's refuses the maintenance item).
start_progman_recorder "$work/progman.log"
# The log that the previous installation left in its folder.
printf 'earlier log\r\n' >"$old/Setup DEMO 2026-01-05 10.11.00.log"
