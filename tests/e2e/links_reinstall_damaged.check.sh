target=$WINEPREFIX/drive_c/Quentaro/DEMO
same_outside
links_stand "$target"
# The previous installation's files are back, bytes and dates.
(cd "$work/previous" && find . -type f) | while read -r f; do
  cmp -s "$work/previous/$f" "$target/$f" || fail "$f differs from the previous installation's"
  [ "$(mtime "$work/previous/$f")" -eq "$(mtime "$target/$f")" ] || fail "$f was redated"
done
