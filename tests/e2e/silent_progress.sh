# A set in one folder, installed with /SILENT.
source "$here/install_set.sh"
make_install_set
