# An installation from floppies: the system's archive in three volumes, of
# which only the first is in the drive at the start; the driver puts each
# further disk in (moves its file into the set) once the prompt is up. The
# engine's archive has no language files.
source "$here/install_set.sh"
three_disks --no-fbintl
mkdir -p "$work/floppies"
mv "$SET/DEMO.002" "$SET/DEMO.003" "$work/floppies/"
export FLOPPIES
FLOPPIES=$(winpath "$work/floppies")
# Program Manager acknowledges every item (Wine's refuses the maintenance item).
start_progman_recorder "$work/progman.log"
