# The whole installation set in one folder, D:\instala: the system's archive
# in three volumes, the engine's archive, the help file.
source "$here/install_set.sh"
make_install_set --volume-size=16000
[ -e "$SET/DEMO.003" ] || { echo "the set has fewer than three volumes" >&2; exit 1; }
mkdir "$SET/instala"
mv "$SET"/*.* "$SET/instala/"
SETUP_AT=instala/setup.exe
