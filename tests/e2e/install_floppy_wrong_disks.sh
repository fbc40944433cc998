# A floppy set of three disks, disk 1 in the drive at the start, and a disk 2
# of another set (the same system, other data). The driver swaps disks as a
# floppy drive does: the volume of the disk taken out leaves D:.
source "$here/install_set.sh"
three_disks --no-fbintl
# The other set: the same files but the data, on disks of the same size.
mkdir -p "$work/other-payload" "$work/other"
cp -p "$PAYLOAD"/system/* "$work/other-payload/"
pattern 9 40000 >"$work/other-payload/dados.dat"
bck_create "$work/other/DEMO.BCK" --coding=ec2 --volume-size=$DISK_SIZE "$work/other-payload"/*
cmp -s "$SET/DEMO.002" "$work/other/DEMO.002" && { echo "the other set's disk 2 is the same"; exit 1; }
mkdir -p "$work/disk1" "$work/disk2" "$work/disk3" "$work/foreign"
mv "$SET/DEMO.002" "$work/disk2/"
mv "$SET/DEMO.003" "$work/disk3/"
mv "$work/other/DEMO.002" "$work/foreign/"
export DISKS
DISKS=$(winpath "$work")
start_progman_recorder "$work/progman.log"
