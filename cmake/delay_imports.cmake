# Windows DLLs that the programs load only once they run, from the system
# folder, instead of through their import table.
#
# Windows resolves a program's import table before the program's first
# instruction: whatever DLLs those bring, and the DLLs that those import in
# turn, are looked for by the loader's default order, the program's own
# folder first for every DLL that is not a KnownDLL. setup.exe runs with the
# administrator's rights from folders anyone may write (a download folder, a
# share, a USB stick), so its import table holds only kernel32, advapi32 and
# msvcrt (which import nothing from beside the program), and every other DLL
# is delay-loaded: the first call into it loads it, after the program has
# restricted the DLL search to the system folder (win32/system_dlls.h).
#
# qs_delay_import(NAME) makes the target qs_delay_NAME: a delay-import
# library for NAME.dll, made by dlltool from the names that mingw-w64's own
# import library lib<NAME>.a holds, with the delay loader's helper.
find_program(QS_DLLTOOL NAMES "${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-dlltool" REQUIRED)
find_program(QS_NM NAMES "${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-nm" REQUIRED)

function(qs_delay_import name)
  find_library(import_lib_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
  set(def ${CMAKE_BINARY_DIR}/delay_imports/${name}.def)
  set(lib ${CMAKE_BINARY_DIR}/delay_imports/lib${name}_delay.a)
  # The import library's __imp_ symbols are the DLL's names; 32-bit names
  # carry a leading "_" and their "@bytes", which dlltool keeps in the
  # symbol and drops (-k) from the name it looks up.
  add_custom_command(OUTPUT ${lib}
    COMMAND sh -c "mkdir -p \"$(dirname \"$3\")\" && { echo \"LIBRARY $1.dll\"; echo EXPORTS; \"$4\" \"$2\" | sed -n 's/^[0-9a-fA-F]* I __imp_//p' | sed 's/^_//' | sort -u; } >\"$3\" && \"$5\" -k -d \"$3\" -D \"$1.dll\" -y \"$6\""
            delay_import ${name} ${import_lib_${name}} ${def} ${QS_NM} ${QS_DLLTOOL} ${lib}
    DEPENDS ${import_lib_${name}}
    VERBATIM)
  add_custom_target(qs_delay_${name}_lib DEPENDS ${lib})
  add_library(qs_delay_${name} INTERFACE)
  add_dependencies(qs_delay_${name} qs_delay_${name}_lib)
  target_link_libraries(qs_delay_${name} INTERFACE ${lib} delayimp)
endfunction()
