# C:\Quentaro on a drive with 256 KB: a tmpfs mounted there for the scenario
# (the target drive is always C:, so the small drive is where the target
# goes). Mounting needs root; without it the scenario is skipped.
source "$here/install_set.sh"
make_install_set
small=$WINEPREFIX/drive_c/Quentaro
mkdir -p "$small"
unmount_small() {
  if mountpoint -q "$small"; then umount "$small" 2>/dev/null || umount -l "$small"; fi
}
unmount_small  # one that an interrupted run left
if ! mount -t tmpfs -o size=256k qs-small-drive "$small" 2>"$work/mount.log"; then
  echo "SKIPPED: cannot mount a small drive here: $(cat "$work/mount.log")"
  exit 77
fi
trap unmount_small EXIT
trap 'exit 143' TERM INT
df -k "$small" >>"$work/prepare.log"
