# A previous installation by an earlier version: its uninstaller and list in
# the target folder, where every user may write, and the Uninstall entry
# starting it there; a set whose archive turns out damaged while it is
# restored, so that the reinstallation is taken back.
source "$here/install_set.sh"
make_install_set
damage_archive "$SET/DEMO.BCK"
make_previous_installation
old=$WINEPREFIX/drive_c/Quentaro/DEMO
printf 'an earlier uninstaller' >"$old/Desinstalar.exe"
touch -d '2025-03-10 09:15:42' "$old/Desinstalar.exe"
{
  printf 'Quentaro Setup: arquivos instalados 1\r\n'
  (cd "$old" && find . -type f ! -path './dados/*' ! -name Desinstalar.lst | sed 's|^\./||') | while read -r f; do
    printf '%s\t%s\t%s\r\n' "$(stat -c %s "$old/$f")" "$(date -d "@$(stat -c %Y "$old/$f")" '+%Y-%m-%d %H:%M:%S')" \
      "${f//\//\\}"
  done
} >"$old/Desinstalar.lst"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quentaro DEMO'
for value in 'DisplayName=Sistema de Demonstracao' 'InstallLocation=C:\Quentaro\DEMO' \
  'UninstallString="C:\Quentaro\DEMO\Desinstalar.exe"'; do
  "$QS_WINE_LOADER" reg add "$key" /v "${value%%=*}" /d "${value#*=}" /f >>"$work/prepare.log" 2>&1 </dev/null
done
