# The second volume is not in the drive, and the user cancels the prompt.
source "$here/install_set.sh"
make_install_set --volume-size=16000
mkdir -p "$work/floppies"
mv "$SET/DEMO.002" "$SET/DEMO.003" "$work/floppies/"
