# Helpers of the uninstall scenarios, sourced by their NAME.sh hooks. Not a
# scenario.
#
#   install_for_uninstall   installs the standard set (make_install_set in one
#                           folder) through the wizard, as a user would (Wine's
#                           Program Manager refuses the maintenance item, which
#                           the wizard makes directly as a shortcut), and
#                           checks that Windows' list of installed programs
#                           shows the system with its uninstall commands
#   uninstall_key           the system's key, for `wine reg`
#   quiet_uninstall         (checks) the key's QuietUninstallString split into
#                           $program and $arguments, as a deployment tool runs it

source "$here/install_set.sh"

uninstall_key() { echo 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quentaro DEMO'; }

quiet_uninstall() {
  quiet=$("$QS_WINE_LOADER" reg query "$(uninstall_key)" /v QuietUninstallString 2>/dev/null </dev/null | tr -d '\r' |
    sed -n 's/.*QuietUninstallString[[:space:]]*REG_SZ[[:space:]]*//p')
  [ -n "$quiet" ] || fail "no QuietUninstallString"
  program=${quiet#\"}
  program=${program%%\"*}
  arguments=${quiet:${#program}+2}
}

install_for_uninstall() {
  make_install_set
  cp "$build/win32/setup.exe" "$SET/setup.exe"
  cat >"$work/install.qsd" <<'STEPS'
start D:\setup.exe D:\
window Instalação de Software
click Avançar
window Instalando*
click Avançar
window-within 60 Atenção !!!
expect-text IDC_INFORMATION Instalação executada com sucesso
key enter
exit 0
STEPS
  timeout -k 5 100 "$QS_WINE_LOADER" "$build/tests/e2e/qsdrive.exe" "$(winpath "$work/install.qsd")" >"$work/install.log" 2>&1 \
    </dev/null || { cat "$work/install.log"; fail "the installation before the uninstall failed"; }

  # Windows' list of installed programs shows the system.
  "$QS_WINE_LOADER" uninstaller --list >"$work/installed.txt" 2>&1 </dev/null
  tr -d '\r' <"$work/installed.txt" | grep -q 'Sistema de Demonstracao' ||
    { cat "$work/installed.txt"; fail "wine uninstaller --list does not show the system"; }
  "$QS_WINE_LOADER" reg query "$(uninstall_key)" >"$work/key.txt" 2>&1 </dev/null || { cat "$work/key.txt"; fail "no Uninstall key"; }
  cat "$work/key.txt"
  local value
  for value in 'DisplayName.*Sistema de Demonstracao$' 'Publisher.*Quentaro Ltda\.$' \
    'InstallLocation.*C:\\Quentaro\\DEMO$' 'UninstallString.*"C:\\Quentaro\\DEMO\\Desinstalar\.exe"$' \
    'QuietUninstallString.*"C:\\Quentaro\\DEMO\\Desinstalar\.exe" /VERYSILENT /SUPPRESSMSGBOXES$' \
    'DisplayIcon.*C:\\Quentaro\\DEMO\\DEMO\.exe,0$' 'EstimatedSize.*REG_DWORD' 'NoModify.*0x1$' 'NoRepair.*0x1$'; do
    tr -d '\r' <"$work/key.txt" | grep -q "$value" || fail "the key lacks $value"
  done
  [ -f "$WINEPREFIX/drive_c/Quentaro/DEMO/Desinstalar.exe" ] || fail "no uninstaller in the target"
  [ -f "$WINEPREFIX/drive_c/Quentaro/DEMO/Desinstalar.lst" ] || fail "no list of installed files in the target"
}

# The uninstaller's last log in the user's temporary folder.
# (Wine's %TEMP% lies under the user's folder.)
uninstall_log() {
  newest_log 'Desinstalar DEMO *.log'
}

# The uninstaller removes its own file just after it ends.
wait_uninstaller_gone() {
  local i
  for i in $(seq 50); do
    [ -e "$WINEPREFIX/drive_c/Quentaro/DEMO/Desinstalar.exe" ] || return 0
    sleep 0.2
  done
  fail "Desinstalar.exe is still in the target 10 s after the uninstaller ended"
}

# What the installation wrote is gone, and so are its shell items and key.
check_system_removed() {
  local target=$WINEPREFIX/drive_c/Quentaro/DEMO f
  for f in DEMO.exe DEMO.hlp Ordem.exe dados.dat fbclient.dll config.exe SYSARQ.DB Desinstalar.lst intl; do
    [ ! -e "$target/$f" ] || fail "$f is still in the target"
  done
  [ ! -e "$START_MENU/Quentaro Ltda" ] || { ls -la "$START_MENU/Quentaro Ltda"; fail "the group's folder is left"; }
  [ ! -e "$DESKTOP/Sistema de Demonstracao.lnk" ] || fail "the desktop shortcut is left"
  if "$QS_WINE_LOADER" reg query "$(uninstall_key)" >"$work/key-after.txt" 2>&1 </dev/null; then fail "the Uninstall key is left"; fi
  "$QS_WINE_LOADER" uninstaller --list >"$work/installed-after.txt" 2>&1 </dev/null
  if tr -d '\r' <"$work/installed-after.txt" | grep -q 'Sistema de Demonstracao'; then
    fail "wine uninstaller --list still shows the system"
  fi
}
