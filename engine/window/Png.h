#pragma once
// A small PNG writer and reader (8-bit RGB/RGBA, zlib streams of stored or fixed-Huffman blocks
// on write; any standard PNG of 8-bit RGB/RGBA/grey on read) for screenshots and tests.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::png {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;             // 3 or 4
  std::vector<uint8_t> pixels;  // rows top to bottom
};

// Encodes the image as PNG bytes.
std::vector<uint8_t> Encode(const Image& image);
// Writes the image to a file; false (with `error` set) when the file cannot be written.
bool Write(const std::string& path, const Image& image, std::string* error = nullptr);
// Decodes 8-bit non-interlaced PNGs (grey, RGB, RGBA, grey+alpha). Throws std::runtime_error with a
// clear message on anything else or on damaged data.
Image Decode(const std::vector<uint8_t>& bytes);
Image Read(const std::string& path);

}  // namespace engine::png
