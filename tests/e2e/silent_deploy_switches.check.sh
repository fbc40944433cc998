# Each run's log: the switch's own line, and the exit code.
target=$WINEPREFIX/drive_c/Quentaro/DEMO
for f in DEMO.exe Ordem.exe dados.dat; do same_file "$PAYLOAD/system/$f" "$target/$f"; done
while IFS='|' read -r run line; do
  log=$WINEPREFIX/drive_c/deploy$run.log
  [ -f "$log" ] || fail "no log of run $run"
  grep -q "$line" "$log" || { cat "$log"; fail "the log of run $run has no line \"$line\""; }
done <<'TABLE'
1|Opção /NORESTART: nada nesta instalação reinicia o Windows
1|Opção /SP-: não há pergunta inicial
1|Opção /NOCANCEL: a instalação em andamento não pode ser cancelada
1|Opção /CLOSEAPPLICATIONS: programas abertos são fechados
1|Opção /RESTARTAPPLICATIONS ou /NORESTARTAPPLICATIONS: programas fechados não são reabertos
1|Opção /LANG=en: idioma não disponível, ignorado
1|Código de saída: 0
2|Opção /NOCLOSEAPPLICATIONS: programas abertos encerram a instalação
2|Opção /RESTARTAPPLICATIONS ou /NORESTARTAPPLICATIONS
2|Opção /LANG=pt-BR: português
2|Código de saída: 0
3|Opção /FORCECLOSEAPPLICATIONS: programas abertos são fechados ou encerrados
3|Código de saída: 0
4|ERRO Linha de comando: /DIR=C:\\Outro: A pasta de destino é fixa
4|Código de saída: 1
TABLE
# The log's first line names the program and its version; setup.exe and the
# uninstaller the installation left (a copy of it) carry a version resource
# (resource type 16).
head -n 1 "$WINEPREFIX/drive_c/deploy1.log" | grep -q 'setup.exe versão [0-9]*\.[0-9]*\.[0-9]* ([36][24] bits)' ||
  fail "the log's first line: $(head -n 1 "$WINEPREFIX/drive_c/deploy1.log")"
for exe in "$SET/setup.exe" "$UNINSTALL_DIR/Desinstalar.exe"; do
  x86_64-w64-mingw32-objdump -p "$exe" | grep -q 'Entry: ID: 0x000010,' || fail "no version resource in $exe"
done
# The entry in Windows' list: the day of the installation.
# (Wine's own tools of a 64-bit prefix start through its 64-bit loader.)
loader=/usr/lib/wine/wine64
[ "${WINEARCH:-}" = win32 ] && loader=wine
"$loader" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quentaro DEMO' /s 2>/dev/null |
  tr -d '\r' | grep -q 'InstallDate.*REG_SZ.*[0-9]\{8\}' || fail "no InstallDate in the Uninstall entry"
