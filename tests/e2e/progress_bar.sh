# A set on floppies with a large file that spans them: the restore waits at
# each disk prompt, where the bar is read, so that what the scenario sees does
# not depend on the machine's speed. Only disk 1 is in the drive at the start.
source "$here/install_set.sh"
make_install_set
head -c 900000 /dev/urandom >"$PAYLOAD/system/grande.dat"
touch -d '2021-06-15 10:20:31' "$PAYLOAD/system/grande.dat"
rm -f "$SET"/DEMO.*
bck_create "$SET/DEMO.BCK" --coding=stored --volume-size=400000 "$PAYLOAD"/system/*
mkdir -p "$work/floppies"
mv "$SET/DEMO.002" "$SET/DEMO.003" "$work/floppies/"
export FLOPPIES
FLOPPIES=$(winpath "$work/floppies")
