# A previous installation whose program runs, with its window, from the
# target folder; the scenario ends it by moving stop.ready into its place.
source "$here/install_set.sh"
make_install_set
open_previous_installation stay
: >"$work/stop.ready"
