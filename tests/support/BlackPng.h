#pragma once
// A black RGB PNG of any size, made without holding its pixels: its rows are deflated as they
// stream by (8192 x 8192 takes 200 kB and a second). With `whole` false its data stop after the
// header, as in a file made to claim a size (decoders fill the rows it lacks, or refuse it).
// Link ZLIB::ZLIB.
#include <zlib.h>

#include <string>

namespace ovtest {

inline std::string PngChunk(const char* type, const std::string& data) {
  std::string bytes;
  for (int shift : {24, 16, 8, 0}) bytes += char((data.size() >> shift) & 0xFF);
  const std::string body = type + data;
  bytes += body;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  for (int shift : {24, 16, 8, 0}) bytes += char((crc >> shift) & 0xFF);
  return bytes;
}

inline std::string BlackPng(unsigned width, unsigned height, bool whole) {
  std::string header;
  for (unsigned v : {width, height})
    for (int shift : {24, 16, 8, 0}) header += char((v >> shift) & 0xFF);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  const std::string row(1 + size_t(width) * 3, '\0');  // filter byte, then the row's pixels
  std::string data;
  char out[1 << 16];
  const unsigned rows = whole ? height : 0;
  for (unsigned y = 0; y <= rows; ++y) {
    const bool last = y == rows;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = last ? 0 : uInt(row.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      data.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + PngChunk("IDAT", data) + PngChunk("IEND", "");
}

}  // namespace ovtest
