log=$WINEPREFIX/drive_c/refused.log
fails="ERRO .*: a assinatura do conjunto de instalação não confere: "
grep -q "${fails}a lista de verificação não está assinada" "$log" || { cat "$log"; fail "signatures removed: the log"; }

# install_case NAME EXIT LOG-LINE: the set as signed, changed by the function
# NAME, installed silently; the exit code and the log's line.
install_case() {
  rm -rf "$SET" && cp -a "$work/signed" "$SET"
  "$1"
  rm -f "$log"
  rm -rf "$WINEPREFIX/drive_c/Quentaro"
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
# The vendor's signatures made with signed attributes (plain `openssl cms
# -sign`): Wine's crypt32 checks the signature over the attributes only, so
# setup.exe compares their digest with the list's SHA-256 itself.
sign_with_attributes() {  # sign_with_attributes LIST CONTENT
  openssl cms -sign -binary -md sha256 -outform DER -in "$2" -out "$1.p7s" -signer "$work/vendor.pem" \
    -inkey "$work/vendor.key" -passin "file:$work/vendor.pass"
}
attributes_over_the_list() { sign_with_attributes "$SET/DEMO.SUM" "$SET/DEMO.SUM"; }
# The system's archive rebuilt by `bck create`, the new list beside a
# signature with attributes over the old one.
attributes_over_the_old_list() {
  cp "$SET/DEMO.SUM" "$work/old.SUM"
  printf 'another build' >>"$PAYLOAD/system/Ordem.exe"
  bck_create "$SET/DEMO.BCK" --coding=ec2 "$PAYLOAD"/system/*
  cp "$STANDINS/Ordem.exe" "$PAYLOAD/system/Ordem.exe"
  sign_with_attributes "$SET/DEMO.SUM" "$work/old.SUM"
}

install_case other_certificate 3 "D:\\\\DEMO.SUM: a assinatura .*assinada com outro certificado, não o do setup.exe"
install_case engine_unsigned 3 "D:\\\\fire2.SUM: a assinatura .*não está assinada"
install_case engine_without_list 3 "D:\\\\fire2.SUM: a assinatura .*lista de verificação não encontrada"
install_case damaged_signature 3 "D:\\\\DEMO.SUM: a assinatura .*alterada depois de assinada"
install_case attributes_over_the_old_list 3 "D:\\\\DEMO.SUM: a assinatura .*alterada depois de assinada"
[ ! -e "$WINEPREFIX/drive_c/Quentaro/DEMO/ordem.marker" ] || fail "the rebuilt Ordem.exe ran"
install_case attributes_over_the_list 0 "Assinatura: o setup.exe e o conjunto de instalação estão assinados por"
install_case unsigned_setup 0 "Assinatura: a assinatura do conjunto de instalação não foi verificada porque o setup.exe não está assinado"
rm -f "$log"
