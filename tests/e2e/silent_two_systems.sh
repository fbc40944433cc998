# Two installation sets side by side, each with a field list of its own:
# DEMO in D:\ and OUTRO in D:\outro. The customer keeps a campos.txt of their
# own at the root of C:.
source "$here/install_set.sh"
make_install_set
printf 'CAMPOS_DEMO\r\nNOME\r\n' >"$SET/campos.txt"
other=$SET/outro
mkdir -p "$other" "$work/payload-outro"
make_record "$other" OUTRO --title "Outro Sistema"
cp "$STANDINS/standin.exe" "$work/payload-outro/OUTRO.exe"
cp "$STANDINS/Ordem.exe" "$work/payload-outro/Ordem.exe"
pattern 4 40000 >"$work/payload-outro/dados.dat"
touch -d '2021-06-15 10:20:31' "$work/payload-outro"/*
bck_create "$other/OUTRO.BCK" --coding=ec2 "$work/payload-outro"/*
cp "$SET"/fire2.* "$SET/config.exe" "$other/"
printf 'CAMPOS_OUTRO\r\nNOME\r\n' >"$other/campos.txt"
cp "$build/win32/setup.exe" "$other/setup.exe"
printf 'CAMPO_DO_CLIENTE\r\n' >"$WINEPREFIX/drive_c/campos.txt"
touch -d '2024-08-01 12:00:00' "$WINEPREFIX/drive_c/campos.txt"
cp -p "$WINEPREFIX/drive_c/campos.txt" "$work/campos.orig"
rm -f "$WINEPREFIX"/drive_c/sistema-*.log
