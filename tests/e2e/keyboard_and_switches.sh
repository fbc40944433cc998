# The wizard lies in a folder of its own, away from the set at D:\; /SOURCE
# names the set.
source "$here/install_set.sh"
make_install_set
SETUP_AT=instala/setup.exe
start_progman_recorder "$work/progman.log"
