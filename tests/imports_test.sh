#!/usr/bin/env bash
# The shipped Windows programs must start on a clean Windows: every DLL they
# import must be one that every Windows has. Anything else (zlib1.dll,
# libstdc++-6.dll, libwinpthread-1.dll, ...) would have to travel beside the
# program, and the wizard would not start where it is missing.
#
# And none may come from beside the program: Windows resolves the import
# table before the program runs, before it can restrict where DLLs are
# looked for (win32/system_dlls.h). The table therefore holds only kernel32,
# advapi32 and msvcrt, KnownDLLs that Windows takes from the system folder
# and that import nothing from elsewhere; every other system DLL is
# delay-loaded (cmake/delay_imports.cmake).
#
#   imports_test.sh OBJDUMP PROGRAM.exe...
set -u
objdump=$1
shift

allowed='^(kernel32|advapi32|msvcrt)\.dll$'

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
    echo "FAIL $(basename "$exe") imports DLLs that are not KnownDLLs or that a clean Windows lacks:" $bad
    failed=1
  else
    echo "ok   $(basename "$exe"):" $dlls
  fi
done
exit $failed
