/*
 * Inflates a gzip stream in 16 KiB chunks, checking the growing output against the caller's limit
 * after each.
 */
#include "backup/gzip.h"

#include <zlib.h>

namespace qs::bck {

std::optional<std::string> Gunzip(std::string_view packed, size_t max_size) {
  z_stream stream{};
  // Adding 16 makes zlib accept only a gzip wrapper.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  char buf[16384];
  int status = Z_OK;
  // Input cut short ends the loop too: with nothing left to read, inflate returns Z_BUF_ERROR.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buf);
    stream.avail_out = sizeof buf;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buf, sizeof buf - stream.avail_out);
    if (out.size() > max_size) status = Z_DATA_ERROR;
  }
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole || out.empty()) return std::nullopt;
  return out;
}

}  // namespace qs::bck
