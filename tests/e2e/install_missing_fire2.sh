# The engine's archive is missing from the set; its checksum list, which
# bck create wrote beside it, shows that the set had one.
source "$here/install_set.sh"
make_install_set
rm "$SET/fire2.BCK"
[ -e "$SET/fire2.SUM" ] || { echo "bck create wrote no fire2.SUM" >&2; exit 1; }
