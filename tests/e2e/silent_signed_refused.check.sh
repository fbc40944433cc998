log=$WINEPREFIX/drive_c/refused.log
fails="ERRO .*: a assinatura do conjunto de instalação não confere: "
grep -q "${fails}a lista de verificação não está assinada" "$log" || { cat "$log"; fail "signatures removed: the log"; }

# install_case NAME EXIT LOG-LINE: the set as signed, changed by the function
# NAME, installed silently; the exit code and the log's line.
install_case() {
  rm -rf "$SET" && cp -a "$work/signed" "$SET"
  "$1"
  rm -f "$log"
  local rc=0
  timeout -k 5 60 "$QS_WINE_LOADER" 'D:\setup.exe' /VERYSILENT /SUPPRESSMSGBOXES /COMPANY=X '/LOG=C:\refused.log' \
    >"$work/$1.out" 2>&1 </dev/null || rc=$?
  [ $rc -eq "$2" ] || { cat "$log"; fail "$1: exit code $rc, expected $2"; }
  grep -q "$3" "$log" || { cat "$log"; fail "$1: the log has no line \"$3\""; }
  if [ "$2" != 0 ] && [ -e "$WINEPREFIX/drive_c/Quentaro" ]; then fail "$1: C:\\Quentaro was made"; fi
  return 0
}
# The lists signed by another certificate than setup.exe's own.
other_certificate() { sign_files other "$SET" && cp "$work/signed/setup.exe" "$SET/setup.exe"; }
# The engine's list without its signature; without the list at all.
engine_unsigned() { rm "$SET/fire2.SUM.p7s"; }
engine_without_list() { rm "$SET/fire2.SUM" "$SET/fire2.SUM.p7s"; }
# A signature cut short.
damaged_signature() { head -c 300 "$work/signed/DEMO.SUM.p7s" >"$SET/DEMO.SUM.p7s"; }
# setup.exe unsigned (a developer's build) with the signed set: installed.
unsigned_setup() { cp "$build/win32/setup.exe" "$SET/setup.exe"; }

install_case other_certificate 3 "D:\\\\DEMO.SUM: a assinatura .*assinada com outro certificado, não o do setup.exe"
install_case engine_unsigned 3 "D:\\\\fire2.SUM: a assinatura .*não está assinada"
install_case engine_without_list 3 "D:\\\\fire2.SUM: a assinatura .*lista de verificação não encontrada"
install_case damaged_signature 3 "D:\\\\DEMO.SUM: a assinatura .*alterada depois de assinada"
install_case unsigned_setup 0 "Assinatura: a assinatura do conjunto de instalação não foi verificada porque o setup.exe não está assinado"
rm -f "$log"
