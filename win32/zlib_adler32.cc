// zlib's adler32 for setup.exe, from libdeflate's.
//
// zlib's decoder checks zlib streams with adler32. libdeflate, which decodes
// most of the archive blocks, carries its own (and a faster one); defined
// here on top of it, it is the one the linker gives zlib, which then has no
// reason to take its own (should it ever take it, the two definitions stop
// the link).
#include <libdeflate.h>
#include <zlib.h>

uLong adler32(uLong adler, const Bytef* buf, uInt len) {
  // Both give 1, the value to start from, for no buffer.
  return libdeflate_adler32(static_cast<uint32_t>(adler), buf, len);
}
