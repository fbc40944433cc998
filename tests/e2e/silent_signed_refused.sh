# A signed set, and what is refused of it: the set as its vendor signed it is
# kept in $work/signed for the cases of the check, which change it one way
# each. Here: every signature removed.
source "$here/install_set.sh"
make_install_set
make_certificate vendor
make_certificate other
sign_set vendor || { cat "$work/prepare.log"; exit 1; }
rm -rf "$work/signed" && cp -a "$SET" "$work/signed"
rm -f "$SET"/*.p7s
rm -f "$WINEPREFIX/drive_c/refused.log"
