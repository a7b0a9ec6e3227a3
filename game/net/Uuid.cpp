/*
 * Fills 16 bytes with random data, stamps the version and variant bits and prints them as hex in
 * 8-4-4-4-12 groups.
 */
#include "game/net/Uuid.h"

#include <sys/random.h>

#include <cstdint>
#include <random>
#include <stdexcept>

namespace com::quennerbolt::morvantis::net {

std::string NewUuid() {
  std::uint8_t b[16];
  size_t got = 0;
  while (got < sizeof b) {
    // May deliver fewer bytes than asked, so the loop resumes at got; the fallback keeps what
    // already arrived.
    ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n <= 0) {
      std::random_device rd;  // fallback when the kernel call is unavailable
      for (; got < sizeof b; ++got) b[got] = static_cast<std::uint8_t>(rd());
      break;
    }
    got += static_cast<size_t>(n);
  }
  // For example, 0x3A becomes 0x4A.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += hex[b[i] >> 4];
    s += hex[b[i] & 0x0F];
  }
  return s;
}

}  // namespace com::quennerbolt::morvantis::net
