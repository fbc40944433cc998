# libdeflate for the Windows builds: Debian's source package, compiled here with
# the cross compiler into a static library of its decompression side (the
# programs only decode) and one of its compression side for bck. scripts/install-deps.sh puts the source at the default
# place; QS_LIBDEFLATE_SOURCE points elsewhere. Without the source the build
# goes on with zlib alone.
#
# Sets QS_HAVE_LIBDEFLATE, LIBDEFLATE_INCLUDE_DIR and LIBDEFLATE_LIBRARY (the
# target qs_libdeflate).

set(QS_LIBDEFLATE_SOURCE /usr/local/src/libdeflate CACHE PATH "libdeflate's source tree (Windows builds)")

if(EXISTS ${QS_LIBDEFLATE_SOURCE}/libdeflate.h AND EXISTS ${QS_LIBDEFLATE_SOURCE}/lib/zlib_decompress.c)
  set(src ${QS_LIBDEFLATE_SOURCE}/lib)
  add_library(qs_libdeflate STATIC
    ${src}/deflate_decompress.c
    ${src}/zlib_decompress.c
    ${src}/adler32.c
    ${src}/utils.c
    ${src}/x86/cpu_features.c
  )
  target_include_directories(qs_libdeflate PUBLIC ${QS_LIBDEFLATE_SOURCE})
  set_target_properties(qs_libdeflate PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF C_VISIBILITY_PRESET hidden)
  # The library's own flags; speed over size: it is the archive decoder's inner loop.
  target_compile_options(qs_libdeflate PRIVATE -O2 -fomit-frame-pointer)
  target_compile_definitions(qs_libdeflate PRIVATE _ANSI_SOURCE)
  # Its compression side, for bck alone (setup.exe only decodes).
  add_library(qs_libdeflate_compress STATIC
    ${src}/deflate_compress.c
    ${src}/zlib_compress.c
  )
  target_link_libraries(qs_libdeflate_compress PUBLIC qs_libdeflate)
  set_target_properties(qs_libdeflate_compress PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF C_VISIBILITY_PRESET hidden)
  target_compile_options(qs_libdeflate_compress PRIVATE -O2 -fomit-frame-pointer)
  target_compile_definitions(qs_libdeflate_compress PRIVATE _ANSI_SOURCE)
  set(QS_HAVE_LIBDEFLATE ON)
  set(LIBDEFLATE_INCLUDE_DIR ${QS_LIBDEFLATE_SOURCE})
  set(LIBDEFLATE_LIBRARY qs_libdeflate)
else()
  message(WARNING "libdeflate's source is not at ${QS_LIBDEFLATE_SOURCE} (scripts/install-deps.sh puts it there); "
                  "the archive decoder uses zlib alone")
  set(QS_HAVE_LIBDEFLATE OFF)
endif()
