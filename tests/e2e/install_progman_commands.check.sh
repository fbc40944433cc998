# The recorder got exactly these texts, each ending in CR LF.
stop_progman_recorder "$work/progman.log"
# The title with the two double quotes and "]" dropped, without the blanks
# that fill its 40 columns.
t="Vendas (Loja 1), Matriz"
printf '%s\r\n' \
  '[CreateGroup("Quentaro Ltda.")]' \
  "[AddItem(\"C:\\Quentaro\\DEMO\\DEMO.exe\",\"$t\")]" \
  "[AddItem(\"C:\\Quentaro\\DEMO\\config.exe\" DEMO,\"Manutenção $t\")]" \
  "[AddItem(\"C:\\Quentaro\\DEMO\\Ordem.exe\",\"Ordenação $t\")]" >"$work/progman.expected"
cat -A "$work/progman.log"
cmp "$work/progman.expected" "$work/progman.log" || fail "Program Manager commands differ from $work/progman.expected"
# The recorder answered in Wine's place: no group was made.
[ ! -e "$START_MENU/Quentaro Ltda" ] || fail "Wine's Program Manager got the commands"
# The shortcut's file name is the trimmed title, with the refused double quotes replaced.
[ -f "$DESKTOP/Vendas (Loja 1), _Matriz_].lnk" ] || { ls "$DESKTOP"; fail "desktop shortcut name"; }
