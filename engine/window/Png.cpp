/*
 * Turns pixel images into PNG bytes and back, with its own deflate and inflate. On the way out,
 * Encode filters the rows, Deflate packs them into a zlib stream and Chunk frames the pieces with
 * length and checksum. On the way in, ReadChunks checks the frames and joins the image data,
 * Inflate unpacks it, and Unfilter and StoreRow rebuild it row by row. Both directions share the
 * checksum function and the length and distance tables. Bad input is reported by exceptions, which
 * Write turns into a false result.
 */
#include "engine/window/Png.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace engine::png {
namespace {

// Returns the running state without the final inversion, so callers XOR the result with 0xffffffff
// themselves. Passing that raw state back in as `crc` continues the sum over more data.
uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xffffffffu) {
  // Built on the first call and kept; entry i is the effect of shifting the byte i through the
  // register bit by bit, which lets the loop below take a whole byte at a time.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return crc;
}

// Runs two sums, a from 1 over the bytes and b over the values of a. The bytes {1, 2} give a = 2,
// 4 and b = 2, 6, so the result is 0x00060004. Taking the remainder at each step keeps both halves
// within 16 bits.
uint32_t Adler(const std::vector<uint8_t>& d) {
  uint32_t a = 1, b = 0;
  for (uint8_t v : d) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// Highest byte first, the order PNG and the zlib trailer use. push_back keeps just the low eight
// bits of each shifted value.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v >> 24);
  out.push_back(v >> 16);
  out.push_back(v >> 8);
  out.push_back(v);
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so it starts here, after the
  // length has been written. With empty data there are still the four type bytes to sum.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc(&out[start], out.size() - start) ^ 0xffffffffu);
}

// Bit writer for deflate (least significant bit first).
struct BitWriter {
  std::vector<uint8_t>& out;
  uint32_t acc = 0;
  int bits = 0;
  // `value` must have no bits above the lowest n, or they would spill into the next field. Fewer
  // than 8 bits stay behind between calls, so even the longest field here, 13 bits, fits in acc.
  void Put(uint32_t value, int n) {
    acc |= value << bits;
    bits += n;
    while (bits >= 8) {
      out.push_back(acc & 0xff);
      acc >>= 8;
      bits -= 8;
    }
  }
  // Huffman codes go most significant bit first.
  void PutRev(uint32_t code, int n) {
    // Mirrors the n bits so that Put sends the top one first: code 110 with n = 3 becomes 011.
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((code >> i) & 1) << (n - 1 - i);
    Put(r, n);
  }
  // Pads the last byte with zero bits. Deflate needs this before the checksum, which starts on a
  // byte boundary.
  void Flush() {
    if (bits > 0) out.push_back(acc & 0xff);
    acc = 0;
    bits = 0;
  }
};

// Picks the fixed code by range: literal 65 becomes 0x71 in 8 bits, literal 200 becomes 0x1c8 in
// 9, and the end mark 256 is seven zero bits. Inflate builds its fixed table from the same ranges.
void FixedLiteral(BitWriter& w, int lit) {
  if (lit < 144)
    w.PutRev(0x30 + lit, 8);
  else if (lit < 256)
    w.PutRev(0x190 + lit - 144, 9);
  else if (lit < 280)
    w.PutRev(lit - 256, 7);
  else
    w.PutRev(0xc0 + lit - 280, 8);
}

// Smallest length for each symbol from 257 on; kLenExtra gives the bits that carry the rest.
// Length 20 falls under base 19 at index 12, so it is symbol 269 with the value 1 in 2 extra bits.
const int kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The same scheme for distances: 100 falls under base 97 at index 13, with the value 3 in 5 extra
// bits.
const int kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Deflate with fixed Huffman codes and a hash-chain-free LZ77 (one candidate per hash).
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in) {
  // The two-byte zlib header; Inflate steps over the same two bytes. The whole input then goes
  // into a single block, and empty input yields just the end mark.
  std::vector<uint8_t> out = {0x78, 0x01};
  BitWriter w{out};
  w.Put(1, 1);  // final block
  w.Put(1, 2);  // fixed Huffman
  const size_t n = in.size();
  // Latest position seen for each 15-bit hash of three bytes, or -1. Different triples can share a
  // slot, so a candidate counts only after its bytes have been compared.
  std::vector<int32_t> head(1 << 15, -1);
  auto hash = [&](size_t i) { return ((in[i] << 10) ^ (in[i + 1] << 5) ^ in[i + 2]) & 0x7fff; };
  size_t i = 0;
  while (i < n) {
    int bestLen = 0, bestDist = 0;
    // The hash reads three bytes, so no match is looked for when fewer than three are left.
    if (i + 3 <= n) {
      int h = hash(i);
      int32_t cand = head[h];
      head[h] = static_cast<int32_t>(i);
      // 32768 is the farthest distance the tables can express: 24577 plus 13 extra bits.
      if (cand >= 0 && i - cand <= 32768) {
        size_t maxLen = std::min<size_t>(258, n - i);
        // The match may run past i into the bytes being encoded. For "aaaaa" the first byte is a
        // literal and the other four become one match of length 4 at distance 1.
        size_t l = 0;
        while (l < maxLen && in[cand + l] == in[i + l]) ++l;
        if (l >= 3) {
          bestLen = static_cast<int>(l);
          bestDist = static_cast<int>(i - cand);
        }
      }
    }
    if (bestLen >= 3) {
      // Walks down from the largest base to the first one that fits. Both searches end because the
      // bases start at 3 and 1, the least possible length and distance.
      int li = 28;
      while (kLenBase[li] > bestLen) --li;
      FixedLiteral(w, 257 + li);
      w.Put(bestLen - kLenBase[li], kLenExtra[li]);
      int di = 29;
      while (kDistBase[di] > bestDist) --di;
      w.PutRev(di, 5);
      w.Put(bestDist - kDistBase[di], kDistExtra[di]);
      // Enters the positions inside the match too, so later data can refer to them; the match's
      // first position was entered above.
      for (size_t k = 1; k < static_cast<size_t>(bestLen) && i + k + 3 <= n; ++k)
        head[hash(i + k)] = static_cast<int32_t>(i + k);
      i += bestLen;
    } else {
      FixedLiteral(w, in[i]);
      ++i;
    }
  }
  FixedLiteral(w, 256);
  w.Flush();
  // The checksum is over the unpacked input, not the deflated bytes.
  Put32(out, Adler(in));
  return out;
}

// ---- inflate ----
struct BitReader {
  const std::vector<uint8_t>& in;
  size_t pos;
  uint32_t acc = 0;
  int bits = 0;
  // Takes in a byte only when it runs short of bits, so at most 7 bits are left over after a call.
  // Asking for 0 bits reads nothing and gives 0, which the length and distance codes without extra
  // bits rely on.
  uint32_t Get(int n) {
    while (bits < n) {
      if (pos >= in.size()) throw std::runtime_error("PNG data ends too early");
      acc |= static_cast<uint32_t>(in[pos++]) << bits;
      bits += 8;
    }
    uint32_t v = acc & ((n == 32) ? 0xffffffffu : ((1u << n) - 1));
    acc >>= n;
    bits -= n;
    return v;
  }
  // Drops the rest of a partly read byte. No whole byte can be lost, since Get never reads ahead
  // that far.
  void Align() {
    acc = 0;
    bits = 0;
  }
};

// Canonical Huffman table: the code lengths alone fix the codes. Lengths {2, 1, 3, 3} give counts
// 1, 1, 2 for lengths 1 to 3 and symbols ordered {1, 0, 2, 3}, by length and then by value.
struct Huffman {
  std::vector<int> counts, symbols;
  void Build(const std::vector<int>& lengths) {
    counts.assign(16, 0);
    for (int l : lengths) counts[l]++;
    // Length 0 marks an unused symbol, which must not shift the offsets of the real ones.
    counts[0] = 0;
    std::vector<int> offs(16, 0);
    for (int i = 1; i < 16; ++i) offs[i] = offs[i - 1] + counts[i - 1];
    symbols.assign(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s]) symbols[offs[lengths[s]]++] = static_cast<int>(s);
  }
  // Adds one bit at a time; `first` is the first code of the current length and `index` its place
  // in symbols. With the lengths above, bits 110 pass lengths 1 and 2, then at length 3 code and
  // first are both 6 and index is 2, giving symbol 2.
  int Decode(BitReader& r) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      code |= static_cast<int>(r.Get(1));
      int count = counts[len];
      if (code - count < first) return symbols[index + (code - first)];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    throw std::runtime_error("PNG data has a bad Huffman code");
  }
};

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in) {
  if (in.size() < 2) throw std::runtime_error("PNG image data is empty");
  BitReader r{in, 2};
  std::vector<uint8_t> out;
  bool last = false;
  while (!last) {
    last = r.Get(1);
    int type = static_cast<int>(r.Get(2));
    if (type == 0) {
      // Stored data starts on a byte boundary and is copied straight from the input, so the bit
      // buffer must be empty and r.pos exact.
      r.Align();
      if (r.pos + 4 > in.size()) throw std::runtime_error("PNG stored block is cut off");
      uint16_t len = in[r.pos] | (in[r.pos + 1] << 8);
      r.pos += 4;
      if (r.pos + len > in.size()) throw std::runtime_error("PNG stored block is cut off");
      out.insert(out.end(), in.begin() + r.pos, in.begin() + r.pos + len);
      r.pos += len;
      continue;
    }
    if (type == 3) throw std::runtime_error("PNG data has an invalid block type");
    Huffman lit, dist;
    if (type == 1) {
      std::vector<int> l(288);
      for (int i = 0; i < 144; ++i) l[i] = 8;
      for (int i = 144; i < 256; ++i) l[i] = 9;
      for (int i = 256; i < 280; ++i) l[i] = 7;
      for (int i = 280; i < 288; ++i) l[i] = 8;
      lit.Build(l);
      dist.Build(std::vector<int>(30, 5));
    } else {
      int hlit = static_cast<int>(r.Get(5)) + 257, hdist = static_cast<int>(r.Get(5)) + 1,
          hclen = static_cast<int>(r.Get(4)) + 4;
      // The lengths come in this order, and those after the first hclen stay 0.
      static const int order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
      std::vector<int> cl(19, 0);
      for (int i = 0; i < hclen; ++i) cl[order[i]] = static_cast<int>(r.Get(3));
      Huffman clh;
      clh.Build(cl);
      // Literal and distance lengths form one run, because a repeat may cross from the first table
      // into the second; they are split once all are read.
      std::vector<int> lengths;
      while (static_cast<int>(lengths.size()) < hlit + hdist) {
        int sym = clh.Decode(r);
        if (sym < 16)
          lengths.push_back(sym);
        else if (sym == 16) {
          if (lengths.empty()) throw std::runtime_error("PNG data repeats a missing length");
          int rep = 3 + static_cast<int>(r.Get(2));
          lengths.insert(lengths.end(), rep, lengths.back());
        } else if (sym == 17)
          lengths.insert(lengths.end(), 3 + r.Get(3), 0);
        else
          lengths.insert(lengths.end(), 11 + r.Get(7), 0);
      }
      lit.Build(std::vector<int>(lengths.begin(), lengths.begin() + hlit));
      dist.Build(std::vector<int>(lengths.begin() + hlit, lengths.begin() + hlit + hdist));
    }
    for (;;) {
      int sym = lit.Decode(r);
      if (sym < 256)
        out.push_back(static_cast<uint8_t>(sym));
      else if (sym == 256)
        break;
      else {
        sym -= 257;
        // The fixed table also has codes for symbols 286 and 287, which have no entry in kLenBase.
        if (sym >= 29) throw std::runtime_error("PNG data has a bad length code");
        int len = kLenBase[sym] + static_cast<int>(r.Get(kLenExtra[sym]));
        int ds = dist.Decode(r);
        if (ds >= 30) throw std::runtime_error("PNG data has a bad distance code");
        size_t d = kDistBase[ds] + r.Get(kDistExtra[ds]);
        if (d > out.size()) throw std::runtime_error("PNG data refers before its start");
        size_t from = out.size() - d;
        // Copied byte by byte because the source may overlap what is being written: distance 1 and
        // length 4 repeat the last byte four times.
        for (int k = 0; k < len; ++k) out.push_back(out[from + k]);
      }
    }
  }
  return out;
}

uint32_t Get32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

std::vector<uint8_t> Encode(const Image& img) {
  // The exact size check keeps the row reads below within pixels.
  if (img.width <= 0 || img.height <= 0 || (img.channels != 3 && img.channels != 4) ||
      img.pixels.size() != static_cast<size_t>(img.width) * img.height * img.channels)
    throw std::invalid_argument("PNG encode: bad image dimensions");
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, static_cast<uint32_t>(img.width));
  Put32(ihdr, static_cast<uint32_t>(img.height));
  // Bit depth 8, then colour type 6 for RGBA or 2 for RGB; the zeros include "not interlaced".
  ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(img.channels == 4 ? 6 : 2), 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  // Each row with the "up" filter, which suits rendered pictures well.
  size_t stride = static_cast<size_t>(img.width) * img.channels;
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * img.height);
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* row = &img.pixels[y * stride];
    // Each row starts with its filter number. The first row has none above it and is stored as is;
    // the others hold differences modulo 256, so 10 under 250 is stored as 16.
    raw.push_back(y == 0 ? 0 : 2);
    for (size_t x = 0; x < stride; ++x)
      raw.push_back(y == 0 ? row[x] : static_cast<uint8_t>(row[x] - row[x - stride]));
  }
  Chunk(out, "IDAT", Deflate(raw));
  Chunk(out, "IEND", {});
  return out;
}

bool Write(const std::string& path, const Image& image, std::string* error) {
  std::vector<uint8_t> bytes;
  try {
    // Encoded before the file is opened, so a bad image does not truncate an existing file.
    bytes = Encode(image);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    if (error) *error = "cannot open " + path + " for writing";
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a failure such as a full disk may show only in the test
  // after it.
  f.close();
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

namespace {

// Walks the chunks after the signature: reads the header into `img` and `colorType`, checks every
// checksum, and returns the image data chunks joined.
std::vector<uint8_t> ReadChunks(const std::vector<uint8_t>& b, Image& img, int& colorType) {
  size_t p = 8;
  colorType = -1;
  std::vector<uint8_t> idat;
  bool ended = false;
  // 12 bytes is the smallest chunk: length, type and checksum with no data.
  while (p + 12 <= b.size()) {
    uint32_t len = Get32(&b[p]);
    if (p + 12 + len > b.size()) throw std::runtime_error("PNG chunk is cut off");
    std::string type(reinterpret_cast<const char*>(&b[p + 4]), 4);
    const uint8_t* data = &b[p + 8];
    uint32_t crc = Crc(&b[p + 4], len + 4) ^ 0xffffffffu;
    if (crc != Get32(&b[p + 8 + len]))
      throw std::runtime_error("PNG chunk " + type + " has a bad checksum");
    if (type == "IHDR") {
      if (len != 13) throw std::runtime_error("PNG header has a bad size");
      img.width = static_cast<int>(Get32(data));
      img.height = static_cast<int>(Get32(data + 4));
      if (data[8] != 8) throw std::runtime_error("PNG bit depth other than 8 is not supported");
      colorType = data[9];
      if (data[12] != 0) throw std::runtime_error("interlaced PNG is not supported");
      // A size of 2^31 or more turns negative in the cast and is refused here as well.
      if (img.width <= 0 || img.height <= 0 || img.width > 16384 || img.height > 16384)
        throw std::runtime_error("PNG size out of range");
    } else if (type == "IDAT") {
      // The image data is one zlib stream that may be cut at any byte, so the parts are joined
      // before Inflate sees them.
      idat.insert(idat.end(), data, data + len);
    } else if (type == "IEND") {
      ended = true;
      break;
    }
    p += 12 + len;
  }
  if (!ended || colorType < 0) throw std::runtime_error("PNG file is incomplete");
  return idat;
}

// Undoes one row's filter: `row` is the filter byte and the row's bytes, `prev` the row above
// (zeros for the first), `inCh` bytes a pixel.
void Unfilter(const uint8_t* row, std::vector<uint8_t>& cur, const std::vector<uint8_t>& prev,
              int inCh) {
  int filter = row[0];
  for (size_t x = 0; x < cur.size(); ++x) {
    // Left (a), above (up) and above-left (c) are finished bytes, not filtered ones, so the row
    // must be undone from left to right. Neighbours beyond the left edge count as 0.
    int a = x >= static_cast<size_t>(inCh) ? cur[x - inCh] : 0, up = prev[x],
        c = x >= static_cast<size_t>(inCh) ? prev[x - inCh] : 0;
    int v = row[1 + x], pred = 0;
    switch (filter) {
      case 0:
        pred = 0;
        break;
      case 1:
        pred = a;
        break;
      case 2:
        pred = up;
        break;
      case 3:
        pred = (a + up) / 2;
        break;
      case 4: {
        // Takes the neighbour closest to a + up - c, with ties going to a, then up. For a = 10, up
        // = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and up is chosen.
        int pp = a + up - c, pa = std::abs(pp - a), pb = std::abs(pp - up), pc = std::abs(pp - c);
        pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? up : c);
        break;
      }
      default:
        throw std::runtime_error("PNG row has an unknown filter");
    }
    cur[x] = static_cast<uint8_t>(v + pred);
  }
}

// Writes one unfiltered row into the image's pixels: grey becomes RGB, grey+alpha RGBA.
void StoreRow(const std::vector<uint8_t>& cur, int inCh, int y, Image& img) {
  for (int x = 0; x < img.width; ++x) {
    // Relies on Decode having set 3 channels for grey and RGB and 4 for the two kinds with alpha.
    uint8_t* o = &img.pixels[(static_cast<size_t>(y) * img.width + x) * img.channels];
    const uint8_t* s = &cur[x * inCh];
    if (inCh == 1)
      o[0] = o[1] = o[2] = s[0];
    else if (inCh == 2) {
      o[0] = o[1] = o[2] = s[0];
      o[3] = s[1];
    } else
      for (int k = 0; k < inCh; ++k) o[k] = s[k];
  }
}

}  // namespace

Image Decode(const std::vector<uint8_t>& b) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() < 8 || std::memcmp(b.data(), sig, 8) != 0)
    throw std::runtime_error("not a PNG file");
  Image img;
  int colorType = -1;
  std::vector<uint8_t> idat = ReadChunks(b, img, colorType);
  int inCh = colorType == 0 ? 1 : colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 0;
  if (!inCh) throw std::runtime_error("PNG colour type is not supported");
  std::vector<uint8_t> raw = Inflate(idat);
  size_t stride = static_cast<size_t>(img.width) * inCh;
  // Each row takes one filter byte more than its pixels; the check comes before the loop that
  // indexes raw by that size.
  if (raw.size() < (stride + 1) * img.height)
    throw std::runtime_error("PNG image data is too short");
  std::vector<uint8_t> cur(stride), prev(stride, 0);
  img.channels = (inCh == 1 || inCh == 3) ? 3 : 4;
  img.pixels.resize(static_cast<size_t>(img.width) * img.height * img.channels);
  for (int y = 0; y < img.height; ++y) {
    Unfilter(&raw[y * (stride + 1)], cur, prev, inCh);
    StoreRow(cur, inCh, y, img);
    // The finished row becomes the row above for the next pass; the old buffer is overwritten in
    // full.
    std::swap(cur, prev);
  }
  return img;
}

Image Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return Decode(bytes);
}

}  // namespace engine::png
