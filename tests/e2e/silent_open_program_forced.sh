# A previous installation whose program runs, with its window, from the
# target folder and answers no request to close.
source "$here/install_set.sh"
make_install_set
open_previous_installation stay
