# A reinstallation cut short while it set the previous installation's files
# aside, as it leaves the target: its journal names every previous file,
# two of them are in the set-aside folder, a new file stands in the place of
# one.
source "$here/install_set.sh"
make_install_set
make_previous_installation
old=$WINEPREFIX/drive_c/Quentaro/DEMO
mkdir "$old/~instalacao anterior"
mv "$old/DEMO.exe" "$old/antigo.dll" "$old/~instalacao anterior/"
printf 'new program' >"$old/DEMO.exe"
printf '%s\r\n' 'Quentaro Setup: instalacao em andamento 1' $'pasta\tC:\\Quentaro\\DEMO\\~instalacao anterior' \
  $'anterior\tDEMO.exe' $'anterior\tSYSARQ.DB' $'anterior\tantigo.dll' $'anterior\tconfig.exe' \
  $'anterior\tintl\\fbintl.dll' $'etapa\tinstalando' >"$old/~instalacao em andamento.txt"
