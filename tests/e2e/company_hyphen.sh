# A whole installation set; Program Manager answered by the recorder.
source "$here/install_set.sh"
make_install_set
start_progman_recorder "$work/progman.log"
