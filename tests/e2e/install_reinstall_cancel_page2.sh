# A previous installation of DEMO; the user agrees to reinstall, then cancels
# on page 2.
source "$here/install_set.sh"
make_install_set
make_previous_installation
