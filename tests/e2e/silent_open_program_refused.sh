# A previous installation whose program runs, with its window, from the
# target folder.
source "$here/install_set.sh"
make_install_set
open_previous_installation close
