#!/usr/bin/env bash
# The shipped Windows programs must start on a clean Windows: every DLL they
# import must be one that every Windows has. Anything else (zlib1.dll,
# libstdc++-6.dll, libwinpthread-1.dll, ...) would have to travel beside the
# program, and the wizard would not start where it is missing.
#
#   imports_test.sh OBJDUMP PROGRAM.exe...
set -u
objdump=$1
shift

allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|shlwapi|uxtheme|version|bcrypt|msvcrt|api-ms-win-crt-[a-z0-9-]+)\.dll$'

failed=0
for exe in "$@"; do
  if ! dump=$("$objdump" -p "$exe"); then
    echo "FAIL $exe: the import table cannot be read"
    failed=1
    continue
  fi
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr -d '\r')
  # A program imports kernel32 at least: no name found means the table was not read.
  if [ -z "$dlls" ]; then
    echo "FAIL $exe: no imported DLL found"
    failed=1
    continue
  fi
  bad=$(tr 'A-Z' 'a-z' <<<"$dlls" | grep -Ev "$allowed" || true)
  if [ -n "$bad" ]; then
    echo "FAIL $(basename "$exe") imports DLLs that a clean Windows lacks:" $bad
    failed=1
  else
    echo "ok   $(basename "$exe"):" $dlls
  fi
done
exit $failed
