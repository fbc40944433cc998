#!/usr/bin/env bash
# The project's libraries and what their sources include, for each platform.
#
#   scripts/include-graph.sh [posix|win32]    (default: both)
#
# For every library made by add_library in a CMakeLists.txt, prints the
# libraries whose headers its sources include ("A includes B") and the ones it
# links ("A links B"). A header belongs to the library that compiles the .cc of
# the same name, otherwise to the first library of its folder (the lowest).
# Then it checks two rules and prints each breach:
#   - a library includes only headers of libraries it links, directly or not;
#   - the graph of includes and links together has no cycle.
# Exit status 0 when both rules hold for every platform asked, 1 otherwise.
set -uo pipefail
cd "$(dirname "$0")/.."

graph() {
  local platform=$1 other
  [[ $platform == posix ]] && other=win32 || other=posix
  find . -name CMakeLists.txt -not -path './build/*' -not -path "./$other/*" -not -path './tests/*' |
    sort | xargs awk -v other="$other" '
    function dirof(f) { d = f; sub(/^\.\//, "", d); sub(/\/CMakeLists\.txt$/, "", d); return d }
    FNR == 1 { dir = dirof(FILENAME); mode = "" }
    {
      line = $0; sub(/#.*/, "", line)
      if (match(line, /add_library\([a-z0-9_]+/)) {
        lib = substr(line, RSTART + 12, RLENGTH - 12); mode = "src"; libs[lib] = 1; if (!(dir in firstlib)) firstlib[dir] = lib
        line = substr(line, RSTART + RLENGTH)
      } else if (match(line, /target_link_libraries\([a-z0-9_]+/)) {
        lib = substr(line, RSTART + 22, RLENGTH - 22); mode = "link"
        line = substr(line, RSTART + RLENGTH)
      }
      if (mode == "") next
      n = split(line, w, /[ \t()]+/)
      for (i = 1; i <= n; i++) {
        if (w[i] == "") continue
        if (mode == "src" && w[i] ~ /\.cc$/) { src[dir "/" w[i]] = lib }
        if (mode == "link" && w[i] ~ /^qs_/ && w[i] != "qs_warnings") print "link", lib, w[i]
      }
      if (line ~ /\)/) mode = ""
    }
    END {
      for (s in src) {
        print "src", src[s], s
        h = s; sub(/\.cc$/, ".h", h); print "hdr", src[s], h
      }
      for (d in firstlib) print "dir", firstlib[d], d
    }'
}

check() {
  local platform=$1 facts
  facts=$(graph "$platform")
  # Owner of each header; then the include edges.
  local -A owner dirlib links edge
  while read -r kind a b; do
    case $kind in
      hdr) owner[$b]=$a ;;
      dir) dirlib[$b]=$a ;;
      link) links["$a $b"]=1 ;;
    esac
  done <<< "$facts"
  while read -r kind lib file; do
    [[ $kind == src ]] || continue
    for f in "$file" "${file%.cc}.h"; do
      [[ -f $f ]] || continue
      while read -r inc; do
        local o=${owner[$inc]:-${dirlib[${inc%%/*}]:-}}
        [[ -n $o && $o != "$lib" ]] && edge["$lib $o"]=1
      done < <(sed -nE 's/^#include "([a-z0-9_]+\/[^"]+)".*/\1/p' "$f")
    done
  done <<< "$facts"

  echo "== $platform"
  for k in "${!edge[@]}"; do echo "${k% *} includes ${k#* }"; done | sort
  for k in "${!links[@]}"; do echo "${k% *} links ${k#* }"; done | sort

  # Reachability over links alone, then over links and includes together.
  local -A via_links all
  for k in "${!links[@]}"; do via_links[$k]=1; all[$k]=1; done
  for k in "${!edge[@]}"; do all[$k]=1; done
  closure via_links; closure all
  local bad=0
  for k in "${!edge[@]}"; do
    if [[ -z ${via_links[$k]:-} ]]; then echo "BREACH: ${k% *} includes ${k#* } without linking it"; bad=1; fi
  done
  for k in "${!all[@]}"; do
    if [[ ${k% *} == "${k#* }" ]]; then echo "BREACH: cycle through ${k% *}"; bad=1; fi
  done
  (( bad == 0 )) && echo "no breach: every include is linked, no cycle"
  return $bad
}

# closure NAME: makes the associative array NAME ("a b" keys) transitive.
closure() {
  local -n rel=$1
  local changed=1 a b
  while (( changed )); do
    changed=0
    for a in "${!rel[@]}"; do
      for b in "${!rel[@]}"; do
        if [[ ${a#* } == "${b% *}" && -z ${rel["${a% *} ${b#* }"]:-} ]]; then
          rel["${a% *} ${b#* }"]=1; changed=1
        fi
      done
    done
  done
}

status=0
for p in ${1:-posix win32}; do check "$p" || status=1; done
exit $status
