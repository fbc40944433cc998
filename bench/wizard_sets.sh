# The wizard's benchmarks under Wine (sourced after lib.sh): their programs,
# the installation sets they make and one installation of a set. Needs $win
# (the win64 build), $bck (the native bck) and $work.
wizard_standins=$win/tests/e2e

# Every program the wizard's benchmarks start must be built.
wizard_need_programs() {  # [MORE_PROGRAMS...]
  local f
  for f in "$win/win32/setup.exe" "$win/tools/sysarq/sysarq.exe" "$wizard_standins/qsdrive.exe" \
    "$wizard_standins/standin.exe" "$wizard_standins/Ordem.exe" "$@"; do
    [ -f "$f" ] || { echo "missing $f (cmake --build --preset win64)" >&2; exit 1; }
  done
}

# The Wine prefix, and where the installation leaves its shell entries.
wizard_prefix() {
  bench_wine_prefix
  wizard_user=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)
  wizard_start_menu="$WINEPREFIX/drive_c/users/$wizard_user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
}

# The system's programs and the engine's files, in $work/programs.
wizard_programs() {
  rm -rf "$work/programs"
  mkdir -p "$work/programs"
  cp "$wizard_standins/standin.exe" "$work/programs/DEMO.exe"
  cp "$wizard_standins/Ordem.exe" "$work/programs/Ordem.exe"
  printf 'fbintl\r\n' >"$work/programs/fbintl.dll"
  printf '<intl_module fbintl>\r\n' >"$work/programs/fbintl.conf"
}

# An installation set in SET_DIR: setup.exe, config.exe, campos.txt, the
# record, DEMO.BCK made by `bck create` with BCK_ARGS (options and files) and
# fire2.BCK with the engine's files.
wizard_set() {  # SET_DIR BCK_ARGS...
  local set_dir=$1
  shift
  mkdir -p "$set_dir"
  cp "$win/win32/setup.exe" "$set_dir/"
  cp "$wizard_standins/standin.exe" "$set_dir/config.exe"
  printf 'CODIGO\r\nNOME\r\n' >"$set_dir/campos.txt"
  "$QS_WINE_LOADER" "$win/tools/sysarq/sysarq.exe" make "$(windows_path "$set_dir/SYSARQ.DB")" --system DEMO \
    --company "Padaria Pao Quente Ltda" --title "Sistema de Demonstracao" --serial 00012345678 \
    >"$work/wine.log" 2>&1 </dev/null
  "$bck" create "$set_dir/DEMO.BCK" --coding=ec2 "$@" >/dev/null 2>&1
  "$bck" create "$set_dir/fire2.BCK" --coding=ec2 "$work/programs"/fbintl.* >/dev/null 2>&1
}

# The machine without the system, as before any installation.
wizard_uninstalled() {
  rm -rf "$WINEPREFIX/drive_c/Quentaro" "$wizard_start_menu/Quentaro Ltda" "$WINEPREFIX/drive_c/campos.txt"
  rm -f "$WINEPREFIX/drive_c/users/$wizard_user/Desktop"/*.lnk
}

# The wizard installs from SET_DIR as drive D:, driven through its pages;
# WRAPPER (a command and its arguments, strace say) runs the driver.
wizard_install() {  # SET_DIR [WRAPPER...]
  local set_dir=$1
  shift
  ln -sfn "$set_dir" "$WINEPREFIX/dosdevices/d:"
  QS_SETUP='D:\setup.exe' QS_SHOTS=$(windows_path "$work") timeout -k 5 900 \
    "$@" "$QS_WINE_LOADER" "$wizard_standins/qsdrive.exe" "$(windows_path "$bench_root/bench/wizard_install.qsd")" \
    >"$work/drive.log" 2>&1 </dev/null || { cat "$work/drive.log" >&2; return 1; }
}
