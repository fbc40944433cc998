// setup.exe's stand-ins for parts of the standard library and of zlib,
// linked here as setup.exe links them (Windows build only).
#include <gtest/gtest.h>
#include <zlib.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "backup/gzip.h"

namespace {

// A fault of the library's own is still an exception the program catches as
// std::exception, with the library's text: not an end of the program.
TEST(LibraryFaults, AreExceptionsWithTheLibrarysText) {
  const std::string text = "abc";
  std::vector<int> numbers(3);
  const struct {
    const char* what;
    std::function<void()> fault;
  } cases[] = {
      {"a position past a text's end", [&] { (void)text.substr(4); }},
      {"at() past a text's end", [&] { (void)text.at(3); }},
      {"at() past a vector's end", [&] { (void)numbers.at(3); }},
      {"a text from a null pointer", [] { std::string s(static_cast<const char*>(nullptr)); }},
      {"a vector longer than the largest", [&] { numbers.reserve(numbers.max_size() + 1); }},
      {"a text longer than the largest", [&] { std::string s; s.reserve(s.max_size() + 1); }},
  };
  for (const auto& c : cases) {
    bool caught = false;
    try {
      c.fault();
    } catch (const std::exception& e) {
      caught = true;
      EXPECT_STRNE(e.what(), "") << c.what;
    }
    EXPECT_TRUE(caught) << c.what;
  }
}

// The standard check value, zlib's start value, and a checksum taken in
// pieces equal to the one taken whole.
TEST(ZlibCrc32, GivesZlibsValues) {
  const std::string digits = "123456789";
  auto crc = [](uLong start, const std::string& s) {
    return crc32(start, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()));
  };
  EXPECT_EQ(crc32(0, Z_NULL, 0), 0u);
  EXPECT_EQ(crc(0, digits), 0xCBF43926u);
  EXPECT_EQ(crc(0, ""), 0u);
  std::string data;
  for (int i = 0; i < 5000; ++i) data += static_cast<char>(i * 131 % 256);
  const uLong whole = crc(0, data);
  for (size_t split : {size_t{0}, size_t{1}, size_t{1000}, data.size()}) {
    EXPECT_EQ(crc(crc(0, data.substr(0, split)), data.substr(split)), whole) << split;
  }
}

// A gzip stream made elsewhere (of "The wizard's pictures\n"): whole, it
// unpacks; with its checksum changed, it is refused.
TEST(ZlibCrc32, ChecksGzipStreams) {
  const unsigned char packed[] = {
      0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x0B, 0xC9, 0x48, 0x55,
      0x28, 0xCF, 0xAC, 0x4A, 0x2C, 0x4A, 0x51, 0x2F, 0x56, 0x28, 0xC8, 0x4C, 0x2E, 0x29,
      0x2D, 0x4A, 0x2D, 0xE6, 0x02, 0x00, 0x39, 0xC8, 0xAF, 0xD7, 0x16, 0x00, 0x00, 0x00};
  std::string stream(reinterpret_cast<const char*>(packed), sizeof packed);
  EXPECT_EQ(qs::bck::Gunzip(stream, 1024), "The wizard's pictures\n");
  stream[sizeof packed - 8] = static_cast<char>(stream[sizeof packed - 8] ^ 1);  // the checksum's first byte
  EXPECT_FALSE(qs::bck::Gunzip(stream, 1024));
}

// zlib's adler32 gives the standard values, its start value for no buffer,
// and a checksum taken in pieces equal to the one taken whole.
TEST(ZlibAdler32, GivesZlibsValues) {
  auto sum = [](uLong start, const std::string& s) {
    return adler32(start, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()));
  };
  EXPECT_EQ(adler32(0, Z_NULL, 0), 1u);
  EXPECT_EQ(sum(1, "Wikipedia"), 0x11E60398u);
  EXPECT_EQ(sum(1, ""), 1u);
  std::string data;
  for (int i = 0; i < 20000; ++i) data += static_cast<char>(255 - i * 7 % 256);
  const uLong whole = sum(1, data);
  for (size_t split : {size_t{0}, size_t{1}, size_t{5552}, data.size()}) {
    EXPECT_EQ(sum(sum(1, data.substr(0, split)), data.substr(split)), whole) << split;
  }
}

// A zlib stream made elsewhere (of "The archive blocks\n"): whole, zlib's
// decoder unpacks it; with its checksum changed, it is refused.
TEST(ZlibAdler32, ChecksZlibStreams) {
  unsigned char packed[] = {0x78, 0xDA, 0x0B, 0xC9, 0x48, 0x55, 0x48, 0x2C, 0x4A, 0xCE, 0xC8, 0x2C, 0x4B, 0x55,
                            0x48, 0xCA, 0xC9, 0x4F, 0xCE, 0x2E, 0xE6, 0x02, 0x00, 0x44, 0xF0, 0x06, 0xCC};
  char out[64];
  uLongf n = sizeof out;
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out), &n, packed, sizeof packed), Z_OK);
  EXPECT_EQ(std::string(out, n), "The archive blocks\n");
  packed[sizeof packed - 1] ^= 1;  // the checksum's last byte
  n = sizeof out;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out), &n, packed, sizeof packed), Z_DATA_ERROR);
}

}  // namespace
