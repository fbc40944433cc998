# An installation set on a CD: drive D: is a CD-ROM drive as Wine reports it
# (HKLM\Software\Wine\Drives, read by Wine's mount manager when it starts), its
# files read-only. Run as root, Wine would still write into the folder behind
# the drive: only the drive's type keeps the wizard from trying.
source "$here/install_set.sh"
make_install_set
chmod a-w "$SET"/*
# Wine's own tools of a 64-bit prefix run on its 64-bit loader.
wine_tool() { "$QS_WINE_LOADER" "$@"; }
set_drive_d_type() {  # set_drive_d_type cdrom|"" (none: the type Wine finds itself)
  if [ -n "$1" ]; then
    wine_tool reg add 'HKLM\Software\Wine\Drives' /v d: /d "$1" /f >>"$work/prepare.log" 2>&1 </dev/null
  else
    wine_tool reg delete 'HKLM\Software\Wine\Drives' /v d: /f >>"$work/prepare.log" 2>&1 </dev/null
  fi
  # The mount manager reads the drives' types when Wine starts.
  timeout -k 5 20 wineserver -k >/dev/null 2>&1
  timeout -k 5 20 wineserver -w >/dev/null 2>&1
  # One persistent server again, as the prefix was made: one that exits
  # between two short programs races with the next ("Connection reset by peer").
  timeout -k 5 20 wineserver -p >/dev/null 2>&1 </dev/null
}
set_drive_d_type cdrom
# The other scenarios share the prefix: D: is a plain drive again at the end.
trap 'set_drive_d_type ""' EXIT
start_progman_recorder "$work/progman.log"
