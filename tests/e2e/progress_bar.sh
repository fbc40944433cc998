# A large set: 48 MB of data that does not compress, so that the restore
# takes long enough to watch the bar.
source "$here/install_set.sh"
make_install_set
head -c 48000000 /dev/urandom >"$PAYLOAD/system/grande.dat"
touch -d '2021-06-15 10:20:31' "$PAYLOAD/system/grande.dat"
bck_create "$SET/DEMO.BCK" --coding=stored "$PAYLOAD"/system/*
# Program Manager acknowledges every item (Wine's refuses the maintenance item).
start_progman_recorder "$work/progman.log"
