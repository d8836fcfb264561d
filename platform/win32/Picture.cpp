/*
 * Turns GIF and BMP bytes held in memory into 0xAARRGGBB pixels. DecodePicture tries the GIF
 * reader first and hands what it refuses to the bitmap reader. For a GIF, DecodeGif walks the
 * blocks with a Reader, SubBlocks joins the compressed bytes of the first image, Lzw expands them
 * to colour indexes, and these go through the colour table onto a canvas of the logical screen's
 * size. The output picture is written once decoding has succeeded, so a false result leaves it as
 * it was.
 */
#include "win32/Picture.h"

#include <cstring>

#include "win32/GdiObjects.h"
#include "win32/WinGdi.h"

namespace platform {
namespace {

// Byte and Word do not check the bounds themselves: Has must have covered the bytes before they
// are called. Words are little-endian.
struct Reader {
  const uint8_t* p;
  size_t size, pos = 0;
  bool Has(size_t n) const { return pos + n <= size; }
  uint8_t Byte() { return p[pos++]; }
  uint16_t Word() {
    uint16_t v = (uint16_t)(p[pos] | (p[pos + 1] << 8));
    pos += 2;
    return v;
  }
};

// Joins the data sub-blocks that follow an image descriptor; false when they run past the end.
bool SubBlocks(Reader& r, std::vector<uint8_t>* out) {
  // Each block is a count byte and that many data bytes, and a zero count ends the run: 02 AA BB
  // 00 yields AA BB. With a null `out` the blocks are just stepped over.
  for (;;) {
    if (!r.Has(1)) return false;
    uint8_t n = r.Byte();
    if (n == 0) return true;
    if (!r.Has(n)) {
      // A cut file keeps what it has.
      if (out) out->insert(out->end(), r.p + r.pos, r.p + r.size);
      r.pos = r.size;
      return false;
    }
    if (out) out->insert(out->end(), r.p + r.pos, r.p + r.pos + n);
    r.pos += n;
  }
}

// Variable-length LZW as GIF packs it: codes least significant bit first.
bool Lzw(const std::vector<uint8_t>& in, int minSize, size_t pixels, std::vector<uint8_t>& out) {
  if (minSize < 2 || minSize > 8) return false;
  // Codes below `clear` stand for themselves. With minSize 2, clear is 4, end is 5, the first
  // table entry is 6 and codes start 3 bits wide.
  const int clear = 1 << minSize, end = clear + 1;
  std::vector<uint16_t> prefix(4096);
  std::vector<uint8_t> suffix(4096), stack;
  stack.reserve(4096);
  int size = minSize + 1, next = end + 1, prev = -1;
  uint8_t first = 0;
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < in.size() && out.size() < pixels;) {
    while (bits < size && i < in.size()) acc |= (uint32_t)in[i++] << bits, bits += 8;
    if (bits < size) break;
    int code = (int)(acc & ((1u << size) - 1));
    acc >>= size, bits -= size;
    if (code == clear) {
      size = minSize + 1, next = end + 1, prev = -1;
      continue;
    }
    if (code == end) break;
    // The first code after a clear has no predecessor, so it must be a plain value and adds no
    // table entry.
    if (prev < 0) {
      if (code >= clear) return false;
      out.push_back((uint8_t)code);
      prev = code, first = (uint8_t)code;
      continue;
    }
    int cur = code;
    stack.clear();
    // A code equal to `next` names the entry about to be made: the previous string plus its own
    // first byte. With minSize 2, codes 1, 6 give 1 and then 1 1. The extra byte is pushed first
    // because the stack is emptied backwards.
    if (code >= next) {
      if (code > next) return false;  // a code the table cannot have yet
      stack.push_back(first);
      cur = prev;
    }
    // The prefix chain runs from the last byte of the string to its first, hence the stack.
    while (cur >= clear) {
      if (cur >= 4096 || stack.size() > 4096) return false;
      stack.push_back(suffix[(size_t)cur]);
      cur = prefix[(size_t)cur];
    }
    stack.push_back((uint8_t)cur);
    first = (uint8_t)cur;
    for (auto it = stack.rbegin(); it != stack.rend() && out.size() < pixels; ++it) out.push_back(*it);
    // A full table takes no more entries, and codes stay 12 bits wide until a clear. Widening
    // follows the entry that fills the present width: after entry 7, next is 8 and the width goes
    // from 3 to 4.
    if (next < 4096) {
      prefix[(size_t)next] = (uint16_t)prev;
      suffix[(size_t)next] = first;
      ++next;
      if (next == (1 << size) && size < 12) ++size;
    }
    prev = code;
  }
  return true;
}

}  // namespace

bool DecodeGif(const void* data, size_t size, Picture& pic) {
  Reader r{static_cast<const uint8_t*>(data), size};
  // Thirteen bytes cover the whole header: six of signature and version, two words of size, the
  // flags and the two bytes skipped below.
  if (!data || !r.Has(13) || std::memcmp(r.p, "GIF", 3) != 0) return false;
  r.pos = 6;
  int width = r.Word(), height = r.Word();
  uint8_t packed = r.Byte();
  r.pos += 2;  // background index, aspect
  if (width <= 0 || height <= 0) return false;
  std::vector<uint32_t> global;
  // Reads a colour table of red, green, blue triples as opaque pixels. The callers pass 2 <<
  // (flags & 7), so 2 to 256 entries.
  auto table = [&](int entries, std::vector<uint32_t>& t) {
    if (!r.Has((size_t)entries * 3)) return false;
    t.resize((size_t)entries);
    for (int i = 0; i < entries; ++i, r.pos += 3)
      t[(size_t)i] = 0xFF000000u | ((uint32_t)r.p[r.pos] << 16) | ((uint32_t)r.p[r.pos + 1] << 8) | r.p[r.pos + 2];
    return true;
  };
  if ((packed & 0x80) && !table(2 << (packed & 7), global)) return false;
  int transparent = -1;
  while (r.Has(1)) {
    uint8_t kind = r.Byte();
    if (kind == 0x3B) return false;  // no image at all
    if (kind == 0x21) {
      if (!r.Has(1)) return false;
      uint8_t label = r.Byte();
      // The block is peeked at without moving `pos`, because SubBlocks below must still start at
      // its count byte. Offset 1 holds the flags and offset 4 the transparent index.
      if (label == 0xF9 && r.Has(6) && r.p[r.pos] == 4) {
        uint8_t flags = r.p[r.pos + 1];
        if (flags & 1) transparent = r.p[r.pos + 4];
      }
      if (!SubBlocks(r, nullptr)) return false;
      continue;
    }
    if (kind != 0x2C || !r.Has(9)) return false;
    int left = r.Word(), top = r.Word(), w = r.Word(), h = r.Word();
    uint8_t ipacked = r.Byte();
    std::vector<uint32_t> local;
    if ((ipacked & 0x80) && !table(2 << (ipacked & 7), local)) return false;
    const std::vector<uint32_t>& colors = (ipacked & 0x80) ? local : global;
    if (!r.Has(1)) return false;
    int minSize = r.Byte();
    std::vector<uint8_t> compressed, index;
    // Cut data is still decoded if at least one byte of it was read.
    if (!SubBlocks(r, &compressed) && compressed.empty()) return false;
    size_t pixels = (size_t)w * h;
    if (!Lzw(compressed, minSize, pixels, index)) return false;
    // The full length also keeps the index[] reads in the copy loop within bounds.
    index.resize(pixels, transparent >= 0 ? (uint8_t)transparent : 0);  // a short image ends in its fill
    pic.width = width;
    pic.height = height;
    // Starting from 0 leaves transparent what the image does not cover, since it may be smaller
    // than the screen.
    pic.argb.assign((size_t)width * height, 0);
    // Interlaced images store rows in four passes.
    std::vector<int> rows;
    // rows[k] is the image row that the k-th stored row belongs to. For ten rows the order is 0,
    // 8, 4, 2, 6, 1, 3, 5, 7, 9.
    if (ipacked & 0x40) {
      for (int pass = 0, start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2}; pass < 4; ++pass)
        for (int y = start[pass]; y < h; y += step[pass]) rows.push_back(y);
    } else {
      for (int y = 0; y < h; ++y) rows.push_back(y);
    }
    for (int k = 0; k < h; ++k)
      for (int x = 0; x < w; ++x) {
        int px = left + x, py = top + rows[(size_t)k];
        // An image may reach past the logical screen; those pixels are dropped.
        if (px >= width || py >= height) continue;
        uint8_t i = index[(size_t)k * w + x];
        if (i == transparent || i >= colors.size()) continue;
        pic.argb[(size_t)py * width + px] = colors[i];
      }
    return true;
  }
  return false;
}

bool DecodePicture(const void* data, size_t size, Picture& out) {
  if (!data || size < 3) return false;
  if (DecodeGif(data, size, out)) return true;
  HBITMAP bm = BitmapFromBmpBytes(data, size, false);
  gdi::Bitmap* b = gdi::AsBitmap(bm);
  if (!b) return false;
  gdi::PixelView v = b->View();
  out.width = b->width, out.height = b->height;
  out.argb.resize((size_t)b->width * b->height);
  for (int y = 0; y < b->height; ++y)
    for (int x = 0; x < b->width; ++x) out.argb[(size_t)y * b->width + x] = 0xFF000000u | (v.Row(y)[x] & 0xFFFFFF);
  // The view reads the bitmap's own pixels, so the bitmap is deleted after the copy.
  DeleteObject(bm);
  return true;
}

}  // namespace platform
