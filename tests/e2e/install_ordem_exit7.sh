# An ordering tool that ends with exit code 7.
source "$here/install_set.sh"
make_install_set
start_progman_recorder "$work/progman.log"
export QS_ORDEM_EXIT=7 QS_ORDEM_SECONDS=1
