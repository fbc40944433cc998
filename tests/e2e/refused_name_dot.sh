# A record whose system name is "ABC.", which Windows would take for the
# folder of another system, ABC, installed here. sysarq make refuses such a
# name, so the record is scrambled from its plain line.
printf '%-10s%15s%-40s%-40s%20s%-11s%4s%s\r\n' 'ABC.' '' 'Padaria Pao Quente Ltda' 'Sistema de Demonstracao' '' \
  00012345678 '' 0 >"$work/plain.txt"
"$QS_WINE_LOADER" "$build/tools/sysarq/sysarq.exe" scramble <"$work/plain.txt" >"$SET/SYSARQ.DB" 2>>"$work/prepare.log"
mkdir -p "$WINEPREFIX/drive_c/Quentaro/ABC"
printf 'another system' >"$WINEPREFIX/drive_c/Quentaro/ABC/ABC.exe"
