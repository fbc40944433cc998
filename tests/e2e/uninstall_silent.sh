# An installation through the wizard first; the ordering tool's marker is
# taken away, so that nothing but the installation's files is left.
source "$here/uninstall_set.sh"
install_for_uninstall
rm -f "$WINEPREFIX/drive_c/Quentaro/DEMO/ordem.marker"
