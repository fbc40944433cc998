# The ordering tool runs long enough to try cancelling while the wizard waits.
source "$here/install_set.sh"
make_install_set
export QS_ORDEM_SECONDS=8
start_progman_recorder "$work/progman.log"
