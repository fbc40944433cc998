# A reinstallation cut short while it set the previous installation's files
# aside, as it leaves the target: its record names every previous file,
# two of them are in the set-aside folder, a new file stands in the place of
# one.
source "$here/install_set.sh"
make_install_set
make_previous_installation
old=$WINEPREFIX/drive_c/Quentaro/DEMO
mkdir "$old/~instalacao anterior"
mv "$old/DEMO.exe" "$old/antigo.dll" "$old/~instalacao anterior/"
printf 'new program' >"$old/DEMO.exe"
printf '%s\r\n' 'Quentaro Setup: instalacao em andamento 2' $'pasta reservada\t~instalacao anterior' \
  $'reservado\tDEMO.exe' $'reservado\tantigo.dll' $'reservado\tconfig.exe' $'reservado\tintl\\fbintl.dll' \
  $'reservado\tSYSARQ.DB' $'reservado\tDesinstalar.lst' $'gravado\tDEMO.exe' >"$old/~instalacao em andamento.txt"
