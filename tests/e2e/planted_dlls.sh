# A DLL that leaves a mark when loaded (standins/planted_dll.cc), planted
# under the names of some forty system DLLs that installers have been caught
# loading from beside them: in the installation set beside setup.exe, in the
# user's and the Windows temporary folders and, once the installation made
# it, in the uninstaller's folder. Wine prefers a native DLL of those names
# and looks for it in the program's folder first, as Windows does for a DLL
# that is not a KnownDLL. The wizard's installation runs here, the
# uninstaller through the wizard's question in planted_dlls.qsd, then
# /VERYSILENT and /SILENT installations with quiet uninstalls, then bck and
# sysarq from the set, in planted_dlls.check.sh; no mark may appear and
# every run ends as it would without them.
source "$here/uninstall_set.sh"

PLANTED_NAMES="version uxtheme dwmapi cryptbase cryptsp winmm profapi propsys userenv wtsapi32 msimg32 textshaping
  oleacc ntmarta secur32 sspicli apphelp urlmon wininet dbghelp cabinet wintrust imagehlp windowscodecs riched20
  msftedit powrprof iphlpapi dhcpcsvc comctl32 crypt32 bcrypt netapi32 mpr winhttp dnsapi mswsock wsock32 xmllite
  rsaenh msacm32 duser netutils srvcli wkscli edputil linkinfo ntshrui"
TEMP_DIRS="$WINEPREFIX/drive_c/users/$WINE_USER/AppData/Local/Temp $WINEPREFIX/drive_c/windows/temp"

plant_dlls() {  # plant_dlls FOLDER...
  local dir name
  for dir in "$@"; do
    mkdir -p "$dir"
    for name in $PLANTED_NAMES; do cp "$STANDINS/planted.dll" "$dir/$name.dll"; done
  done
}

unplant_dlls() {  # unplant_dlls FOLDER...
  local dir name
  for dir in "$@"; do
    for name in $PLANTED_NAMES; do rm -f "$dir/$name.dll" "$dir/$name.dll.loaded"; done
  done
}

# The marks: "<dll>.loaded", naming the programs that loaded it.
check_no_marks() {  # check_no_marks WHAT
  local marks
  marks=$(find "$SET" "$WINEPREFIX/drive_c" -name '*.dll.loaded' 2>/dev/null)
  [ -z "$marks" ] || {
    local m
    for m in $marks; do echo "$m: $(tr '\n' ' ' <"$m")"; done
    fail "$1 loaded a planted DLL"
  }
}

overrides=$(echo $PLANTED_NAMES | tr ' ' ',')
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$overrides=n,b"
# Temporary folders from earlier scenarios hold nothing of these names.
unplant_dlls $TEMP_DIRS
plant_dlls "$SET" $TEMP_DIRS
install_for_uninstall
check_no_marks "the wizard's installation"
plant_dlls "$UNINSTALL_DIR"
