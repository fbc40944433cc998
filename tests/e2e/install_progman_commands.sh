# The commands setup.exe sends to Program Manager, recorded exactly by a DDE
# server of the test's own that answers before Wine's explorer does. The
# record's title carries the characters that could end an argument or the
# command; no help file, so the group gets three items.
source "$here/install_set.sh"
make_record "$SET" DEMO --title 'Vendas (Loja 1), "Matriz"]'
make_install_set --no-help
start_progman_recorder "$work/progman.log"
