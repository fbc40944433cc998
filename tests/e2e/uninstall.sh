# An installation through the wizard first; then the system makes its data.
source "$here/uninstall_set.sh"
install_for_uninstall
mkdir -p "$WINEPREFIX/drive_c/Quentaro/DEMO/dados"
printf 'clientes\r\n' >"$WINEPREFIX/drive_c/Quentaro/DEMO/dados/clientes.dat"
