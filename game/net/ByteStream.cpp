/*
 * Reading and writing move one shared position, so bytes just written are readable only after a
 * rewind.
 */
#include "game/net/ByteStream.h"

#include <algorithm>
#include <cstring>

namespace com::quennerbolt::morvantis::net {

void ByteStream::ReadExact(std::uint8_t* dst, std::size_t n) {
  while (n > 0) {
    std::size_t got = Read(dst, n);
    if (got == 0) throw EndOfStream();
    dst += got;
    n -= got;
  }
}

std::size_t MemoryStream::Read(std::uint8_t* dst, std::size_t max) {
  std::size_t n = std::min(max, buffer_.size() - position_);
  if (n) std::memcpy(dst, buffer_.data() + position_, n);
  position_ += n;
  return n;
}

void MemoryStream::Write(const std::uint8_t* src, std::size_t n) {
  if (position_ == buffer_.size()) {
    buffer_.insert(buffer_.end(), src, src + n);
  } else {
    // Overwrites from the position and grows only for the overhang: 5 bytes written at 2 in a
    // 4-byte buffer make it 7.
    if (position_ + n > buffer_.size()) buffer_.resize(position_ + n);
    std::memcpy(buffer_.data() + position_, src, n);
  }
  position_ += n;
}

}  // namespace com::quennerbolt::morvantis::net
