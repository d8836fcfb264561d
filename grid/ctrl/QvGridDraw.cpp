// The grid's painting: the buffered paint path, column groups, the fixed-cell and data-cell
// painters, fonts, measuring, row repaints and the picture export.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "chartbase/ChartDC.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/PublicData.h"
#include "formula/ColorSetting.h"
#include "foundation/GdiTable.h"
#include "grid/ctrl/GridLook.h"
#include "grid/ctrl/QvGridCtrl.h"
#include "grid/table/ColumnCatalogue.h"
#include "uikit/MemoryPaintDC.h"
#include "win32/Recording.h"

namespace {

constexpr int kMargin = 1;

bool IsPrinting(CDC* dc) { return dc != nullptr && dc->IsPrinting(); }

// A pen made from a colour item: solid with the item's style and width, or dotted.
CPen* MakePen(LPCSTR item, bool dotted) {
  ColorSetting* setting = GridColorItem(item);
  const COLORREF color = setting ? setting->GetColor() : RGB(0, 0, 128);
  const int width = setting ? std::max(setting->penWidth, 1) : 1;
  const int style = dotted ? PS_DOT : (setting && setting->penStyle > 0 ? setting->penStyle : PS_SOLID);
  return new CPen(style, dotted ? 1 : width, color);
}

void Line(CDC* dc, int x0, int y0, int x1, int y1) {
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y1);
}

// Fill rectangles of the painters by separator mode: plain, selected fill, selected highlight.
CRect FixedPlainRect(DWORD mode, const CRect& c) {
  switch (mode) {
    case 0x2: return CRect(c.left, c.top, c.right + 2, c.bottom);
    case 0x4:
    case 0x8: return CRect(c.left, c.top, c.right, c.bottom + 1);
    default: return CRect(c.left, c.top, c.right + 1, c.bottom + 1);
  }
}
void FixedSelectedRects(DWORD mode, const CRect& c, CRect& fill, CRect& high) {
  switch (mode) {
    case 0x1: fill.SetRect(c.left, c.top, c.right + 2, c.bottom + 1), high.SetRect(c.left, c.top + 1, c.right + 1, c.bottom - 1); break;
    case 0x2: fill.SetRect(c.left, c.top, c.right + 1, c.bottom), high.SetRect(c.left, c.top + 1, c.right + 1, c.bottom - 1); break;
    case 0x4: fill.SetRect(c.left, c.top, c.right - 1, c.bottom + 1), high.SetRect(c.left, c.top, c.right - 1, c.bottom); break;
    case 0x8: fill.SetRect(c.left, c.top, c.right, c.bottom + 1), high.SetRect(c.left, c.top, c.right, c.bottom); break;
    default: fill.SetRect(c.left, c.top - 1, c.right + 1, c.bottom + 2), high.SetRect(c.left, c.top, c.right, c.bottom);
  }
}
CRect DataPlainRect(DWORD mode, const CRect& c) {
  switch (mode) {
    case 0x1: return CRect(c.left, c.top, c.right + 1, c.bottom + 1);
    case 0x2: return CRect(c.left, c.top, c.right + 1, c.bottom);
    case 0x4: return CRect(c.left, c.top, c.right, c.bottom + 1);
    case 0x8: return CRect(c.left, c.top, c.right, c.bottom);
    default: return CRect(c.left, c.top - 1, c.right, c.bottom + 2);
  }
}
void DataHighlightRects(DWORD mode, const CRect& c, CRect& fill, CRect& high) {
  switch (mode) {
    case 0x1: fill.SetRect(c.left - 1, c.top, c.right + 1, c.bottom + 1), high.SetRect(c.left - 1, c.top + 1, c.right + 1, c.bottom - 1); break;
    case 0x2: fill.SetRect(c.left - 1, c.top, c.right + 1, c.bottom), high.SetRect(c.left - 1, c.top + 1, c.right + 1, c.bottom - 1); break;
    case 0x4: fill.SetRect(c.left, c.top, c.right, c.bottom + 1), high.SetRect(c.left, c.top, c.right - 1, c.bottom); break;
    case 0x8: fill.SetRect(c.left, c.top, c.right, c.bottom), high.SetRect(c.left, c.top, c.right - 1, c.bottom); break;
    default: fill.SetRect(c.left, c.top - 1, c.right, c.bottom + 2), high.SetRect(c.left, c.top, c.right, c.bottom);
  }
}

// The one-pixel black frame of a framed cell.
void DrawBlackFrame(CDC* dc, const CRect& rect) {
  CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(rect);
  if (oldPen) dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
}

DWORD SeparatorMode(DWORD style) {
  if (style & 0x1) return 0x1;
  if (style & 0x2) return 0x2;
  if (style & 0x4) return 0x4;
  if (style & 0x8) return 0x8;
  return 0;
}

void DrawGlyph(CDC* dc, int x, int y, COLORREF color, int shape, bool up) {
  CChartDC chart(dc);
  DrawMarkGlyph(&chart, x, y, 0, 0, color, MarkGlyphStyle(shape, up ? 1 : 0));
}

// Whether a text holds the character: '<' and '%' are never the second byte of a double-byte
// character, so a plain byte search finds them as a character-wise one does.
bool HasChar(const CString& text, char c) { return strchr(text, c) != nullptr; }

// A data cell's text and arrow as the data painter lays them over the plain background, kept as
// the box of the pixels they change: a push's paint copies a kept box in one call where it would
// lay the text's parts and the arrow through the layer again (pushed prices go back and forth
// over a few values). Shared by the grids; a font is known by its handle, checked against its
// description once a paint.
class CellPictures {
 public:
  struct Picture {
    bool usable = false;  // false: the look reaches where a copy may not write; drawn as usual
    int left = 0, top = 0, width = 0, height = 0;  // the changed pixels' box from the cell's top-left
    int x = 0, y = 0;  // its place in the atlas
    // The box from the cell's top-left; empty for a look that changes nothing.
    CRect Box() const { return width > 0 ? CRect(left, top, left + width, top + height) : CRect(); }
    // The same on the window, for the cell at `rect`.
    CRect BoxIn(const CRect& rect) const {
      return width > 0 ? CRect(rect.left + left, rect.top + top, rect.left + left + width, rect.top + top + height) : CRect();
    }
    // Its copy to the cell at `rect`.
    platform::PictureCopy CopyTo(const CRect& rect) const { return {rect.left + left, rect.top + top, width, height, x, y}; }
  };

  static CellPictures& Shared() {
    static CellPictures* shared = new CellPictures;
    return *shared;
  }

  // Once a paint that may copy pictures, with its two fonts: they are known by their description
  // (the fraction's font is a new handle each paint). False when the pictures' memory cannot be had,
  // and on any thread but the one that first asked (they are not shared between threads).
  bool Begin(CDC* like, HFONT font, HFONT numberFont) {
    if (m_thread == std::thread::id()) m_thread = std::this_thread::get_id();
    if (m_thread != std::this_thread::get_id() || !Ready(like)) return false;
    const int fontId = m_fontId, numberFontId = m_numberFontId;
    const bool known = FontId(font, m_fontId) && FontId(numberFont, m_numberFontId);
    // Keys made before under other fonts no longer name this paint's looks.
    if (m_fontId != fontId || m_numberFontId != numberFontId) ++m_generation;
    return known;
  }

  // Bumped whenever a slot's place or a key's meaning may have changed (the table made again or
  // emptied, other fonts): a slot found under one generation holds the same picture while it lasts.
  uint32_t Generation() const { return m_generation; }
  // The picture at a slot found under the present generation.
  const Picture* At(uint16_t at) const {
    if (at >= m_slots.size() || m_slots[at].hash == 0) return nullptr;
    return &m_slots[at].picture;
  }

  // The key of a look: everything the painter's pixels follow from besides the text.
  std::string_view Key(LPCSTR text, int length, COLORREF color, COLORREF back, int format, int flags, int width, int height) {
    const int look[] = {(int)color, (int)back, m_fontId, m_numberFontId, format, flags, width, height};
    m_key.assign(reinterpret_cast<const char*>(look), sizeof look);
    m_key.append(text, (size_t)length);
    return m_key;
  }

  // A push's paint looks up a picture for every changed cell, in a table the paint's writes have
  // pushed out of the cache: one slot holds the hash, the picture and the key, so a look-up waits
  // for one line pair, not for a bucket, a node and a key string one after the other.
  const Picture* Find(std::string_view key) const {
    if (key.size() > kKeyRoom || m_slots.empty()) return nullptr;
    const Slot& slot = Probe(Hash(key), key);
    return slot.hash == 0 ? nullptr : &slot.picture;
  }
  // The same, tried first at a cell's two remembered slots (a key is kept in one slot alone): a
  // pushed price mostly comes back to a look the cell showed before, found without hashing the key.
  const Picture* Find(std::string_view key, const uint16_t (&near)[2]) const {
    for (uint16_t at : near)
      if (at < m_slots.size()) {
        const Slot& slot = m_slots[at];
        if (slot.hash != 0 && slot.keyLength == key.size() && memcmp(slot.key, key.data(), key.size()) == 0) return &slot.picture;
      }
    return Find(key);
  }

  // The place of a kept picture, for the cell to remember, and the fetch of a remembered place
  // into the cache; a place the table has since lost or moved fetches something of no use, no harm.
  uint16_t SlotOf(const Picture* picture) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(picture) - offsetof(Slot, picture) - reinterpret_cast<uintptr_t>(m_slots.data());
    return (uint16_t)(at / sizeof(Slot));
  }
  void Prefetch(uint16_t at) const {
    if (at >= m_slots.size()) return;
    __builtin_prefetch(&m_slots[at]);
    __builtin_prefetch(reinterpret_cast<const char*>(&m_slots[at]) + 64);
  }

  // The pixels of a remembered picture in the atlas, once its slot is in the cache.
  void PrefetchPixels(uint16_t at) const {
    if (at >= m_slots.size() || m_atlasBits == nullptr) return;
    const Slot& slot = m_slots[at];
    const Picture& p = slot.picture;
    if (slot.hash == 0 || !p.usable || p.width <= 0) return;
    for (int y = 0; y < p.height; ++y) {
      const char* row = reinterpret_cast<const char*>(m_atlasBits + (size_t)(p.y + y) * kAtlasWidth + p.x);
      for (const char* line = row; line < row + p.width * 4; line += 64) __builtin_prefetch(line);
      __builtin_prefetch(row + p.width * 4 - 1);
    }
  }

  // Whether a look without a picture was drawn before: a picture is made only for a look that comes
  // again (a volume or a time, new at each push, would pay for one each time and never use it).
  // A key longer than a slot's room is never kept: its look is drawn as usual.
  bool SeenBefore(std::string_view key) {
    if (key.size() > kKeyRoom) return false;
    if (m_seen.size() >= kSeen) m_seen.clear();
    return !m_seen.insert(Hash(key)).second;
  }

  // Lays the look with `lay(dc, cell)` on the plain background of a scratch picture and keeps the
  // box of the pixels it changed. A look reaching the cell's top row or its left two columns (where
  // the row's line and the percent sign of the cell on the left may lie) is kept as unusable.
  template <class Lay>
  const Picture& Make(std::string_view key, int width, int height, COLORREF back, CFont* font, Lay&& lay) {
    Picture picture;
    const int w = width + 2 * kPadX, h = height + 2 * kPadY;
    if (w <= kScratchWidth && h <= kScratchHeight) {
      m_scratch.FillSolidRect(0, 0, w, h, back);
      CFont* old = m_scratch.SelectObject(font);
      m_scratch.SetBkMode(TRANSPARENT);
      lay(&m_scratch, CRect(kPadX, kPadY, kPadX + width, kPadY + height));
      if (old) m_scratch.SelectObject(old);
      const uint32_t plain = m_scratchBits[0] & 0xFFFFFF;
      int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
      for (int y = 0; y < h; ++y) {
        const uint32_t* row = m_scratchBits + (size_t)y * kScratchWidth;
        for (int x = 0; x < w; ++x)
          if ((row[x] & 0xFFFFFF) != plain)
            left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
      if (left == INT_MAX) {
        picture.usable = true;
      } else if (left >= kPadX + 2 && top >= kPadY + 1 && bottom <= kPadY + height && right <= kPadX + width + 3 &&
                 Place(right - left, bottom - top, picture)) {
        picture.usable = true;
        picture.left = left - kPadX, picture.top = top - kPadY;
        picture.width = right - left, picture.height = bottom - top;
        for (int y = 0; y < picture.height; ++y)
          memcpy(m_atlasBits + (size_t)(picture.y + y) * kAtlasWidth + picture.x,
                 m_scratchBits + (size_t)(top + y) * kScratchWidth + left, (size_t)picture.width * sizeof(uint32_t));
      }
    }
    return Keep(key, picture);
  }

  CDC* Atlas() { return &m_atlas; }

 private:
  static constexpr int kScratchWidth = 640, kScratchHeight = 96, kPadX = 16, kPadY = 8;
  static constexpr int kAtlasWidth = 128, kAtlasHeight = 32768;
  static constexpr size_t kFonts = 16;
  static constexpr size_t kSeen = 1 << 16;

  bool Ready(CDC* like) {
    if (m_failed) return false;
    if (m_atlasBits) return true;
    m_failed = !MakePicture(like, kScratchWidth, kScratchHeight, m_scratch, m_scratchBitmap, m_scratchBits) ||
               !MakePicture(like, kAtlasWidth, kAtlasHeight, m_atlas, m_atlasBitmap, m_atlasBits);
    if (m_failed) m_atlasBits = nullptr;
    return !m_failed;
  }

  static bool MakePicture(CDC* like, int width, int height, CDC& dc, CBitmap& bitmap, uint32_t*& bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP made = ::CreateDIBSection(like->m_hDC, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (made == nullptr || pixels == nullptr || !dc.CreateCompatibleDC(like)) {
      if (made) ::DeleteObject(made);
      return false;
    }
    bitmap.Attach(made);
    dc.SelectObject(&bitmap);
    bits = static_cast<uint32_t*>(pixels);
    return true;
  }

  // A place for a box: on a shelf of its height with room left, else on a new shelf; a full atlas
  // is emptied (every picture is made again as it is next needed).
  bool Place(int width, int height, Picture& picture) {
    if (width > kAtlasWidth || height > kAtlasHeight) return false;
    for (Shelf& shelf : m_shelves)
      if (shelf.height == height && shelf.used + width <= kAtlasWidth) {
        picture.x = shelf.used, picture.y = shelf.top;
        shelf.used += width;
        return true;
      }
    if (m_shelfBottom + height > kAtlasHeight) Clear();
    m_shelves.push_back({m_shelfBottom, height, width});
    picture.x = 0, picture.y = m_shelfBottom;
    m_shelfBottom += height;
    return true;
  }

  void Clear() {
    ++m_generation;
    m_slots.assign(kFirstSlots, Slot{});
    m_kept = 0;
    m_shelves.clear();
    m_shelfBottom = 0;
  }

  // A font's number among the descriptions seen; -1 for none. Past a few, all start again.
  bool FontId(HFONT font, int& id) {
    id = -1;
    if (font == nullptr) return true;
    LOGFONT lf{};
    if (::GetObject(font, sizeof lf, &lf) != sizeof lf) return false;
    const auto same = [&lf](const LOGFONT& k) {
      return memcmp(&k, &lf, offsetof(LOGFONT, lfFaceName)) == 0 && strncmp(k.lfFaceName, lf.lfFaceName, LF_FACESIZE) == 0;
    };
    const auto known = std::find_if(m_fonts.begin(), m_fonts.end(), same);
    if (known != m_fonts.end()) {
      id = (int)(known - m_fonts.begin());
      return true;
    }
    if (m_fonts.size() >= kFonts) {
      Clear();
      m_fonts.clear();
    }
    id = (int)m_fonts.size();
    m_fonts.push_back(lf);
    return true;
  }

  struct Shelf {
    int top, height, used;
  };
  // A kept look: two cache lines, the key's bytes beside its picture. Hash 0 marks a free slot.
  static constexpr size_t kKeyRoom = 88;
  struct alignas(128) Slot {
    uint64_t hash = 0;
    Picture picture;
    uint32_t keyLength = 0;
    char key[kKeyRoom];
  };
  static_assert(sizeof(Slot) == 128);
  static constexpr size_t kFirstSlots = 4096, kMostSlots = 1 << 16;
  static_assert(kMostSlots <= 0x10000, "a cell keeps a slot's place in 16 bits");

  static uint64_t Hash(std::string_view key) { return std::hash<std::string_view>()(key) | 1; }

  // The picture kept under a key; the table doubles at half full, and a table at its largest starts
  // again. A key past a slot's room (SeenBefore keeps Make from it) is handed back, not kept.
  Picture& Keep(std::string_view key, const Picture& picture) {
    if (key.size() > kKeyRoom) return m_unkept = picture;
    if (2 * (m_kept + 1) > m_slots.size()) {
      ++m_generation;
      if (m_slots.size() >= kMostSlots) {
        m_slots.assign(kFirstSlots, Slot{});
        m_kept = 0;
      } else {
        std::vector<Slot> old(std::max(2 * m_slots.size(), kFirstSlots));
        old.swap(m_slots);
        for (const Slot& slot : old)
          if (slot.hash != 0) *Place(slot.hash, {slot.key, slot.keyLength}) = slot;
      }
    }
    const uint64_t hash = Hash(key);
    Slot* slot = Place(hash, key);
    if (slot->hash == 0) ++m_kept;
    slot->hash = hash;
    slot->picture = picture;
    slot->keyLength = (uint32_t)key.size();
    memcpy(slot->key, key.data(), key.size());
    return slot->picture;
  }
  // The slot of a key: its own, or the free one where it goes (the table is never full).
  const Slot& Probe(uint64_t hash, std::string_view key) const {
    for (size_t at = hash & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
      const Slot& slot = m_slots[at];
      if (slot.hash == 0 || (slot.hash == hash && slot.keyLength == key.size() && memcmp(slot.key, key.data(), key.size()) == 0))
        return slot;
    }
  }
  Slot* Place(uint64_t hash, std::string_view key) { return const_cast<Slot*>(&Probe(hash, key)); }
  std::vector<Slot> m_slots;
  size_t m_kept = 0;
  Picture m_unkept;
  std::unordered_set<uint64_t> m_seen;  // the hashes of looks drawn once without a picture
  std::vector<LOGFONT> m_fonts;
  int m_fontId = -1, m_numberFontId = -1;
  uint32_t m_generation = 0;
  std::thread::id m_thread;
  std::vector<Shelf> m_shelves;
  int m_shelfBottom = 0;
  bool m_failed = false;
  std::string m_key;
  CDC m_scratch, m_atlas;
  CBitmap m_scratchBitmap, m_atlasBitmap;
  uint32_t* m_scratchBits = nullptr;
  uint32_t* m_atlasBits = nullptr;
};

// The text a data cell shows: past its sub tags, a blank for none and for a '!' (a cell that shows
// nothing, as in the fixed columns).
CString ShownDataText(const CString& raw) {
  CString text = StripSubTags(raw);
  if (text.IsEmpty() || text[0] == '!') text = " ";
  return text;
}

// The key of a plain data cell's look among the kept pictures. Whether the text is the
// missing-value one (a setting) decides how it is laid; the fonts are those of the last paint that
// began with the pictures.
std::string_view DataLookKey(const CQvGridItem& item, const CString& shown, COLORREF color, COLORREF back, int flags,
                             const CRect& rect) {
  const int look = (flags & 0x3FFFFFFF) | (shown == GetInvalidValueText() ? 0x40000000 : 0);
  return CellPictures::Shared().Key(item.text, item.text.GetLength(), color, back, item.Format(), look, rect.Width(),
                                    rect.Height());
}

// The cell keeps where its look was found, beside the look before it.
void RememberPicture(CQvGridCell* cell, const CellPictures::Picture* picture) {
  if (cell == nullptr) return;
  const uint16_t at = CellPictures::Shared().SlotOf(picture);
  if (cell->m_pictureSlots[0] != at) cell->m_pictureSlots[1] = cell->m_pictureSlots[0], cell->m_pictureSlots[0] = at;
}

}  // namespace

// In two steps, as a column is painted down from `row - 1`: the slots of the cell below `row` (its
// cell was asked for as the row above began), and the pixels of `row`'s pictures (their slots were
// asked for a row ago).
void CQvGridCtrl::PrefetchCellPictures(int row, int col) const {
  const CellPictures& pictures = CellPictures::Shared();
  if (const CQvGridCell* cell = GetCell(row + 1, col)) {
    pictures.Prefetch(cell->m_pictureSlots[0]);
    pictures.Prefetch(cell->m_pictureSlots[1]);
  }
  if (const CQvGridCell* cell = GetCell(row, col)) {
    pictures.PrefetchPixels(cell->m_pictureSlots[0]);
    pictures.PrefetchPixels(cell->m_pictureSlots[1]);
  }
}

CString StripSubTags(const CString& text) {
  // Most cells (every number) have no tag at all: they keep their own text, shared.
  if (!HasChar(text, '<')) return text;
  CString plain(text);
  plain.Replace("<sub>", "");
  plain.Replace("</sub>", "");
  return plain;
}

int TextLengthWithoutSubTags(LPCSTR text) {
  if (text == nullptr) return 0;
  if (strchr(text, '<') == nullptr) return (int)strlen(text);
  int length = 0;
  for (const char* p = text; *p;) {
    if (strncmp(p, "<sub>", 5) == 0) {
      p += 5;
    } else if (strncmp(p, "</sub>", 6) == 0) {
      p += 6;
    } else {
      ++p, ++length;
    }
  }
  return length;
}

void DrawTextWithSub(CDC* dc, LPCSTR text, CRect rect, UINT format) {
  const CString plain = StripSubTags(text);
  CFont* current = dc->GetCurrentFont();
  LOGFONT logFont{};
  if (current == nullptr || current->m_hObject == nullptr || !current->GetLogFont(&logFont)) {
    dc->DrawText(plain, rect, format);
    return;
  }
  logFont.lfHeight = logFont.lfHeight * 2 / 3;
  CFont sub;
  sub.CreateFontIndirect(&logFont);
  const CSize extent = dc->GetTextExtent(plain);
  int top = rect.top;
  if (format & DT_BOTTOM)
    top = rect.bottom - extent.cy;
  else if (format & DT_VCENTER)
    top = rect.top + (rect.bottom - extent.cy - rect.top) / 2;
  rect.top = std::max<int>(top, rect.top);
  int left = rect.left;
  if (format & DT_RIGHT)
    left = rect.right - extent.cx;
  else if (format & DT_CENTER)
    left = rect.left + (rect.Width() - extent.cx) / 2;
  rect.left = std::max<int>(left, rect.left);
  format &= ~(UINT)(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM);
  CString rest(text ? text : "");
  for (;;) {
    const int open = rest.Find("<sub>");
    if (open <= 0) {
      dc->DrawText(rest, rect, format);
      return;
    }
    const CString before = rest.Left(open);
    dc->DrawText(before, rect, format);
    rect.left += dc->GetTextExtent(before).cx;
    if (rect.left > rect.right) return;
    const int close = rest.Find("</sub>", open + 5);
    if (close < 0) {
      rest = rest.Mid(open + 5);
      continue;
    }
    const CString inner = rest.Mid(open + 5, close - open - 5);
    CFont* old = dc->SelectObject(&sub);
    CRect lower(rect);
    lower.top += rect.Height() / 3;
    dc->DrawText(inner, lower, format);
    dc->SelectObject(old);
    rect.left += dc->GetTextExtent(inner).cx;
    if (rect.left > rect.right) return;
    rest = rest.Mid(close + 6);
  }
}

void DrawSignedValueText(CDC* dc, LPCSTR textArg, int columnId, CRect rect, UINT format) {
  if (!IsColumnInCatalogue(columnId)) return;
  CQvGridColumn column(columnId);
  CString text = textArg && *textArg ? CString(textArg) : GetInvalidValueText();
  COLORREF color = text[0] == '+' ? GridColor("上涨") : text[0] == '-' ? GridColor("下跌") : GridColor("平盘");
  if (column.HasOwnColorItem()) color = *column.GetTextColorRef();
  if (text[0] == '-' || text[0] == '+' || text[0] == ' ') text = text.Mid(1);
  dc->SetTextColor(color);
  dc->DrawText(text, rect, format | DT_SINGLELINE | DT_VCENTER);
}

// ---- paint path ----

namespace {

// A region's rectangles, in bands sorted by y; a simple region's one rectangle.
void RegionRects(CRgn& region, std::vector<CRect>& rects) {
  rects.clear();
  CRect box;
  const int kind = region.GetRgnBox(box);
  if (kind == SIMPLEREGION) {
    rects.push_back(box);
  } else if (kind == COMPLEXREGION) {
    const DWORD size = ::GetRegionData((HRGN)region.GetSafeHandle(), 0, nullptr);
    std::vector<BYTE> bytes(size);
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    if (size >= sizeof(RGNDATAHEADER) && ::GetRegionData((HRGN)region.GetSafeHandle(), size, data) == size) {
      const RECT* at = reinterpret_cast<const RECT*>(data->Buffer);
      rects.assign(at, at + data->rdh.nCount);
    }
  }
}

CQvGridCell::InkBox InkBoxOf(const CRect& box) {
  return {(int16_t)box.left, (int16_t)box.top, (int16_t)box.right, (int16_t)box.bottom};
}

CRect RectOf(const CQvGridCell::InkBox& box, int dx = 0, int dy = 0) {
  return CRect(box.left + dx, box.top + dy, box.right + dx, box.bottom + dy);
}

// As IsRectEmpty, without a call for each of a push's cells.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Whether `inner` lies within `outer`; an empty box lies within any.
bool Within(const CRect& inner, const CRect& outer) {
  return Empty(inner) ||
         (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom);
}

}  // namespace

// What a data cell may have drawn in a paint: the cell, its edges and the few pixels past its
// right a text may reach (a percent sign).
CRect CQvGridCtrl::InkReach(const CRect& rect) { return CRect(rect.left - 1, rect.top - 1, rect.right + 3, rect.bottom + 1); }

namespace {

// The box of both; an empty one adds nothing.
CRect Joined(const CRect& a, const CRect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

// The parts of `box` outside `keep` (at most four: above, below, left, right), appended to `parts`.
void CutAway(const CRect& box, const CRect& keep, std::vector<RECT>& parts) {
  if (Empty(box)) return;
  if (Empty(keep) || keep.right <= box.left || keep.left >= box.right || keep.bottom <= box.top || keep.top >= box.bottom) {
    parts.push_back(box);
    return;
  }
  const int top = std::max(box.top, keep.top), bottom = std::min(box.bottom, keep.bottom);
  if (box.top < top) parts.push_back({box.left, box.top, box.right, top});
  if (bottom < box.bottom) parts.push_back({box.left, bottom, box.right, box.bottom});
  if (box.left < keep.left) parts.push_back({box.left, top, keep.left, bottom});
  if (keep.right < box.right) parts.push_back({keep.right, top, box.right, bottom});
}

}  // namespace

void CQvGridCtrl::OnPaint() {
  LayOutOwedPages();
  m_changeScratch.narrowed.clear();
  m_foreseenGeneration = CellPictures::Shared().Generation();
  InvalidateChangedCells(true);
  // What is to be painted: after a push, the changed cells' rectangles alone, in one pass.
  CRgn update;
  update.CreateRectRgn(0, 0, 0, 0);
  ::GetUpdateRgn(m_hWnd, (HRGN)update.GetSafeHandle(), FALSE);
  RegionRects(update, m_paintRects);
  {
    CPaintDC paint(this);
    m_bWindowPaint = true;
    OnDraw(&paint);
    m_bWindowPaint = false;
  }
  RepaintUnforeseenInks();
  m_paintRects.clear();
}

void CQvGridCtrl::RepaintUnforeseenInks() {
  std::vector<CRect>& again = m_changeScratch.rects;
  again.clear();
  for (DWORD at : m_changeScratch.narrowed) {
    const int row = (int)(at >> 16), col = (int)(at & 0xFFFF);
    CQvGridCell* cell = GetCell(row, col);
    if (cell == nullptr || !cell->m_inkGiven.Known()) continue;
    const CQvGridCell::InkBox given = std::exchange(cell->m_inkGiven, CQvGridCell::InkBox{});
    cell->m_ink = CQvGridCell::InkBox{};
    CRect rect;
    if (!GetCellRect(row, col, rect)) continue;
    again.push_back(Joined(InkReach(rect), RectOf(given, rect.left, rect.top)));
  }
  m_changeScratch.narrowed.clear();
  if (again.empty()) return;
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  for (const CRect& rect : again) {
    CRgn one;
    one.CreateRectRgnIndirect(rect);
    region.CombineRgn(&region, &one, RGN_OR);
  }
  // On the window past its paint, whose DC draws nothing outside the update region.
  RegionRects(region, m_paintRects);
  CClientDC dc(this);
  dc.SelectClipRgn(&region);
  m_bWindowPaint = true;
  OnDraw(&dc);
  m_bWindowPaint = false;
}

bool CQvGridCtrl::NarrowToInk(int row, int col, CRect& rect) {
  if (row < m_nFixedRows || col < m_nFixedCols || !m_bPlainDataCells || !(m_dwStyle & GS_LIVE) || m_nGroups > 1) return false;
  CQvGridCell* cell = GetCell(row, col);
  if (cell == nullptr || !cell->m_ink.Known()) return false;
  CQvGridItem item;
  int mask = 0x7B;
  item.mask = &mask;
  item.row = row;
  item.col = col;
  if (!GetItem(&item) || (item.state & (GVIS_HIGHLIGHT | GVIS_MARKED | GVIS_FRAMED))) return false;
  const CellColors colors = CellColorsNow();
  if (colors.back != 0 || (item.Format() & DT_NOCLIP) || HasChar(item.text, '<')) return false;
  CQvGridColumn* column = GetColumnRecord(col);
  const CString text = ShownDataText(item.text);
  const CellPictures::Picture* picture =
      CellPictures::Shared().Find(DataLookKey(item, text, PlainDataTextColor(item, text[0], column, column ? column->GetDefinition() : nullptr, colors), colors.back,
                                              column ? column->GetFlags() : 0x100, rect),
                                  cell->m_pictureSlots);
  if (picture == nullptr || !picture->usable) return false;
  // The paint to come copies this slot as the cell's new look.
  RememberPicture(cell, picture);
  const CRect box = Joined(picture->BoxIn(rect), RectOf(cell->m_ink, rect.left, rect.top));
  if (Empty(box)) return false;
  cell->m_inkGiven = InkBoxOf(CRect(box.left - rect.left, box.top - rect.top, box.right - rect.left, box.bottom - rect.top));
  rect = box;
  return true;
}

void CQvGridCtrl::ForgetInk(int row, int col) {
  if (CQvGridCell* cell = GetCell(row, col)) cell->m_ink = CQvGridCell::InkBox{};
}

void CQvGridCtrl::NoteInk(int row, int col, const CRect& rect, const CRect& ink) {
  CQvGridCell* cell = GetCell(row, col);
  if (cell == nullptr) return;
  if (cell->m_inkGiven.Known()) {
    // As foreseen: what was on screen and the new look were both painted. Else the cell is drawn
    // again whole after the paint.
    if (Within(ink, RectOf(cell->m_inkGiven))) cell->m_ink = InkBoxOf(ink), cell->m_inkGiven = CQvGridCell::InkBox{};
    return;
  }
  // The paint took all the cell may have drawn: the look is all there is. Else whatever was there
  // outside the paint may be left.
  if (PaintCovers(InkReach(rect))) {
    cell->m_ink = InkBoxOf(ink);
    return;
  }
  if (cell->m_ink.Known()) cell->m_ink = InkBoxOf(Joined(ink, RectOf(cell->m_ink)));
}

bool CQvGridCtrl::PaintCovers(const CRect& rect) const {
  // Band by band down from the rectangle's top: each band's rectangles (sorted by x) must reach
  // across it, and the next band begin where this one ends. A whole cell's reach is mostly cut
  // into several bands by the ink boxes of changed cells beside it: taken as one rectangle, its
  // ink would never be known again, and each push would draw it whole.
  if (Empty(rect)) return true;
  auto r = std::partition_point(m_paintRects.begin(), m_paintRects.end(), [&rect](const CRect& k) { return k.bottom <= rect.top; });
  for (int covered = rect.top; covered < rect.bottom;) {
    if (r == m_paintRects.end() || r->top > covered) return false;
    const int bandTop = r->top, bandBottom = r->bottom;
    int x = rect.left;
    for (; r != m_paintRects.end() && r->top == bandTop; ++r)
      if (r->left <= x && r->right > x) x = r->right;
    if (x < rect.right) return false;
    covered = bandBottom;
  }
  return true;
}

bool CQvGridCtrl::TextMeetsPaint(const CRect& textRect, const CString& text) const {
  // A percent sign is laid a few pixels past the text's box.
  return MeetsPaint(textRect.left, textRect.top, textRect.right + (HasChar(text, '%') ? 4 : 0), textRect.bottom);
}

std::vector<CRect>::const_iterator CQvGridCtrl::FirstPaintBandBelow(int top) const {
  // The cells of a row ask for the same band, found last time, else by halving.
  const size_t n = m_paintRects.size();
  size_t& hint = m_paintBandHint;
  if (!(hint < n && m_paintRects[hint].bottom > top && (hint == 0 || m_paintRects[hint - 1].bottom <= top)))
    hint = (size_t)(std::partition_point(m_paintRects.begin(), m_paintRects.end(),
                                         [top](const CRect& k) { return k.bottom <= top; }) -
                    m_paintRects.begin());
  return m_paintRects.begin() + (ptrdiff_t)hint;
}

bool CQvGridCtrl::MeetsPaint(int left, int top, int right, int bottom) const {
  if (m_paintRects.empty()) return true;
  // The bands below `top`, then their rectangles up to `bottom`.
  for (auto r = FirstPaintBandBelow(top); r != m_paintRects.end() && r->top < bottom; ++r)
    if (r->right > left && r->left < right) return true;
  return false;
}

void CQvGridCtrl::PaintSpans(int top, int bottom, std::vector<std::pair<int, int>>& spans) const {
  spans.clear();
  for (auto r = FirstPaintBandBelow(top); r != m_paintRects.end() && r->top < bottom; ++r) spans.emplace_back(r->left, r->right);
}

void CQvGridCtrl::OnDraw(CDC* target) {
  // A window's picture is kept by the layer and goes to the screen only after the paint: it is the
  // off-screen buffer already, so a window paint draws straight into it under the paint's clip and
  // each pixel of a push's changed cells is written once, not drawn in a copy and carried over.
  DrawWhole(target);
}

void CQvGridCtrl::DrawWhole(CDC* dc) {
  dc->SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(client);
  CRect clip;
  dc->GetClipBox(clip);
  CRect meet;
  if (!meet.IntersectRect(clip, client)) return;
  // One group lays the background a band at a time just before the rows over it, so their texts
  // blend over pixels still in the cache; groups side by side share their rows' bands.
  m_bFillByBands = m_nGroups < 2;
  m_paintColors = CellColorsNow();
  m_bPaintColors = true;
  if (!m_bFillByBands) dc->FillSolidRect(meet, m_paintColors.back);
  CRect grid;
  GetGridRect(grid);
  CChartDC chart(dc);
  for (int g = 0; g < m_nGroups; ++g) DrawGroup(&chart, g * grid.Width(), g);
  m_bPaintColors = false;
}

CQvGridCtrl::CellColors CQvGridCtrl::CellColorsNow() const {
  if (m_bPaintColors) return m_paintColors;
  return {GridColor("背景"),         GridColor("上涨"),         GridColor("下跌"),        GridColor("平盘"),
          GridColor("报表表头文本"), GridColor("报表固定文本"), GridColor("报表动态文本")};
}

void CQvGridCtrl::CutLastColumn(CRect& rect, int& kind, int group, int groupWidth, BOOL lastGroup) {
  if (m_nGroups < 2) {
    // A column the window cuts shows no half numbers; scrolling brings it in whole.
    if (rect.right >= groupWidth && rect.left > GetFixedColumnWidth()) kind = CELL_CUT;
    return;
  }
  if (rect.right > (group + 1) * groupWidth) {
    rect.right = (group + 1) * groupWidth - 5;
    kind = CELL_CUT;
  } else {
    rect.right -= 5;
  }
  if (lastGroup) rect.right += 4;
}

void CQvGridCtrl::DrawGroup(CChartDC* dc, int dx, int g) {
  std::unique_ptr<CPen> hSolid(MakePen("报表横线", false)), hDot(MakePen("报表横线", true));
  std::unique_ptr<CPen> vSolid(MakePen("报表竖线", false)), vDot(MakePen("报表竖线", true));
  CRect grid;
  GetGridRect(grid);
  const int groupWidth = grid.Width();
  const int extendedBottom = grid.bottom + ::GetSystemMetrics(SM_CYHSCROLL);
  CPen* oldPen = dc->SelectObject(hSolid.get());
  CQvCellRange visible;
  GetVisibleNonFixedRange(visible);
  int shift = g * visible.maxRow;
  if (m_bPaged) shift += std::max(visible.minRow - m_nFixedRows, 0);
  if (g > 0) shift = g * (visible.maxRow - visible.minRow + 1);
  const int minRow = visible.minRow + shift;
  const int maxRow = std::min(visible.maxRow + shift, m_nRows - 1);
  const bool hLines = (m_dwStyle & (GS_HLINES | GS_BOTH_LINES)) != 0;
  const bool vLines = (m_dwStyle & (GS_VLINES | GS_BOTH_LINES)) != 0;
  const int fixedWidth = GetFixedColumnWidth();
  const int headerHeight = GetFixedRowHeight();
  CPublicData* settings = GetPublicData();
  // Data rows and cells wholly outside what is being painted are passed over (a margin for
  // what a cell draws on its edges): a paint of a few changed cells draws those.
  CRect paint;
  dc->GetClipBox(paint);
  paint.InflateRect(2, 2);
  const auto missesRows = [&](int top, int bottom) {
    return bottom <= paint.top || top >= paint.bottom || !MeetsPaint(paint.left, top - 2, paint.right, bottom + 2);
  };
  // The cells' own test, as MeetsPaint(left - 2, top - 2, right + 2, bottom + 2) of the data row
  // being drawn: against the row's few spans of the paint, found once for all its cells.
  std::vector<std::pair<int, int>> rowSpans;
  const auto missesColumns = [&](int left, int right) {
    if (right <= paint.left || left >= paint.right) return true;
    if (m_paintRects.empty()) return false;
    for (const auto& span : rowSpans)
      if (span.second > left - 2 && span.first < right + 2) return false;
    return true;
  };

  CRect client;
  GetClientRect(client);
  const COLORREF back = CellColorsNow().back;
  const auto fillBand = [&](int top, int bottom) {
    if (m_bFillByBands && top < bottom) dc->FillSolidRect(CRect(client.left, top, client.right, bottom), back);
  };
  fillBand(client.top, headerHeight);

  // Header rows.
  CFont* headerFont = GetGridFont(0);
  int y = 0;
  for (int r = 0; r < m_nFixedRows; ++r) {
    const int height = GetRowHeight(r);
    if (IsHeaderRowDrawnWhole()) {
      if (DrawHeaderRow(dc, CRect(grid.left + 1, y, grid.right - 1, y + height), headerFont)) {
        TEXTMETRIC tm{};
        CFont* old = dc->SelectObject(headerFont);
        dc->GetTextMetrics(&tm);
        dc->SelectObject(old);
        SetRowHeight(r, tm.tmHeight + 5);
      }
      y += GetRowHeight(r);
      continue;
    }
    int x = dx;
    for (int c = 0; c < m_nFixedCols; ++c) {
      const int w = GetColumnWidth(c);
      CQvGridColumn* column = GetColumnRecord(c);
      DrawCell(dc, r, c, CRect(x, y, x + w - 1, y + height - 1), FALSE,
               maxRow < m_nFixedRows ? CELL_LAST_ROW : CELL_PLAIN, column, column ? column->GetDefinition() : nullptr,
               headerFont, nullptr);
      x += w;
    }
    x = fixedWidth + dx;
    for (int c = visible.minCol; c <= visible.maxCol && c < m_nCols; ++c) {
      const int w = GetColumnWidth(c);
      CQvGridColumn* column = GetColumnRecord(c);
      int kind = CELL_PLAIN;
      if (c == visible.maxCol && (m_nGroups >= 2 || (x + w - 1 >= groupWidth && x > fixedWidth))) kind = CELL_GROUP_EDGE;
      kind |= ((g + 1) * groupWidth) << 16;
      DrawCell(dc, r, c, CRect(x, y, x + w - 1, y + height - 1), TRUE, kind, column,
               column ? column->GetDefinition() : nullptr, headerFont, nullptr);
      x += w;
    }
    y += height;
  }

  // Data rows.
  CFont* fixedFont = GetGridFont(1);
  CFont* dataFont = GetGridFont(2);
  CFont* numberFont = settings ? settings->GetSubstituteFont((HFONT)AfxHandleOf(dataFont)) : nullptr;
  int visibleRight = fixedWidth + dx;
  for (int c = visible.minCol; c <= visible.maxCol && c < m_nCols; ++c) visibleRight += GetColumnWidth(c);
  visibleRight = std::min<int>(visibleRight, dx + groupWidth);
  y = headerHeight;
  int lastBottom = headerHeight;
  CFont* oldRowFont = dc->SelectObject(dataFont);
  m_pRowFont = dataFont, m_pRowFontDC = dc;
  // A plain data cell beside a changed one, whose text lies wholly outside what is painted, would
  // be left by the data painter before its font and text with nothing drawn (it has no fill, frame,
  // mark or arrow to lay on a black screen): a push's paint passes it over without its item.
  const bool plainPaint = m_bPlainDataCells && !m_paintRects.empty() && !IsPrinting(dc) && CellColorsNow().back == 0;
  const auto drawsNothing = [&](int row, int col, const CRect& rect, int kind, CQvGridColumn* column) {
    if (!plainPaint || !(m_dwStyle & GS_LIVE) || (column && (column->GetFlags() & COLFLAG_ARROWS))) return false;
    const CQvGridCell* cell = GetCell(row, col);
    if (cell == nullptr || (cell->m_state & (GVIS_HIGHLIGHT | GVIS_MARKED | GVIS_FRAMED))) return false;
    // A percent sign is laid a few pixels past the text's box: the wider box is asked.
    return (kind & 0xFFFF) == CELL_CUT || !MeetsPaint(rect.left + kMargin, rect.top, rect.right - kMargin + 4, rect.bottom);
  };
  // A fixed cell of a data row beside a changed one, under a style that gives fixed cells no lines,
  // with no fill of its own, no arrow and a clipped text wholly outside what is painted, would be
  // left by the fixed-cell painter with nothing drawn: a push's paint passes it over too.
  const bool plainFixedCells = plainPaint && !(m_dwStyle & GS_FIXED_RAISED) &&
                               ((m_dwStyle & (GS_FIXED_PLAIN | GS_NO_TOP_LINE)) || !(m_dwStyle & (GS_HLINES | GS_VLINES | GS_BOTH_LINES)));
  const auto fixedDrawsNothing = [&](int row, int col, const CRect& rect, CQvGridColumn* column) {
    if (!plainFixedCells || !(m_dwStyle & GS_LIVE) || column == nullptr || (column->GetFlags() & COLFLAG_ARROWS)) return false;
    const CQvGridCell* cell = GetCell(row, col);
    if (cell == nullptr || (cell->m_state & GVIS_SELECTED) || (column->GetCellFormat() & DT_NOCLIP)) return false;
    const COLORREF own = *column->GetBackColorRef();
    if (own != GRID_DEFAULT_COLOR && own != back) return false;
    // The text's box lies within the cell less its margin, a percent sign a few pixels past it.
    return !MeetsPaint(rect.left, rect.top, rect.right - kMargin + (HasChar(cell->m_text, '%') ? 4 : 0), rect.bottom);
  };
  // A push's paint of one group lays each row's band before its cells: a data cell's place then
  // holds the plain background alone (no column's text reaches past its own cell), and a cell's
  // kept picture may be copied there. A recording wants the calls themselves.
  bool pictures = plainPaint && m_bFillByBands && (m_dwStyle & GS_LIVE) && !platform::RecordingActive() &&
                  ::GetROP2(dc->m_hDC) == R2_COPYPEN && ::GetMapMode(dc->m_hDC) == MM_TEXT &&
                  ::GetTextCharacterExtra(dc->m_hDC) == 0;
  for (int c = 0; pictures && c < m_nCols && c <= visible.maxCol; ++c) {
    if (c >= m_nFixedCols && c < visible.minCol) continue;
    CQvGridColumn* column = GetColumnRecord(c);
    if (column && (column->GetCellFormat() & DT_NOCLIP)) pictures = false;
  }
  if (pictures)
    pictures = CellPictures::Shared().Begin(dc, (HFONT)AfxHandleOf(dataFont), numberFont ? (HFONT)AfxHandleOf(numberFont) : nullptr);
  m_pPictureNumberFont = numberFont;
  std::vector<int> columnEdges;
  if (pictures) {
    int x = fixedWidth + dx;
    for (int c = visible.minCol; c <= visible.maxCol && c < m_nCols; ++c) columnEdges.push_back(x), x += GetColumnWidth(c);
    columnEdges.push_back(x);
  }
  for (int r = minRow; r <= maxRow && r >= m_nFixedRows; ++r) {
    const int height = GetRowHeight(r);
    const bool lastRow = r == maxRow;
    if (missesRows(y, y + height)) {
      y += height;
      lastBottom = y;
      continue;
    }
    // The rows below come into the cache while this one is drawn: their cells two rows ahead, the
    // texts of the next one, whose cells are in by now.
    PrefetchRowCells(r + 2);
    PrefetchRowTexts(r + 1);
    // A row the bottom edge cuts shows no half texts (their tops were left as specks above the
    // status strip): its place stays background, as a cut last column's does.
    const bool cut = y + height > grid.bottom && r > minRow;
    if (!m_paintRects.empty()) PaintSpans(y - 2, y + height + 2, rowSpans);
    if (!cut && pictures && m_bWindowPaint && m_bFillByBands && !m_paintRects.empty() &&
        RowMeetsForeseenCellsAlone(r, visible.minCol, columnEdges, rowSpans))
      m_pendingBand = {true, dc, CRect(client.left, y, client.right, y + height), back};
    else
      fillBand(y, y + height);
    if (cut) {
      dc->FillSolidRect(CRect(dx, y, visibleRight, grid.bottom), back);
      break;
    }
    int x = dx;
    for (int c = 0; c < m_nFixedCols; ++c) {
      const int w = GetColumnWidth(c);
      if (missesColumns(x, x + w)) {
        x += w;
        continue;
      }
      CQvGridColumn* column = GetColumnRecord(c);
      const CRect rect(x, y, x + w - 1, y + height - 1);
      if (fixedDrawsNothing(r, c, rect, column)) {
        x += w;
        continue;
      }
      FlushPictureCopies();
      CFont* font = fixedFont;
      if (column && column->GetId() == COLID_CODE && !(m_dwStyle & GS_LARGE_FONT)) font = GridFont("报价代码字体");
      DrawCell(dc, r, c, rect, FALSE, lastRow ? CELL_LAST_ROW : CELL_PLAIN, column, column ? column->GetDefinition() : nullptr,
               font, nullptr);
      x += w;
    }
    if (hLines && r == minRow && IsHeaderRowDrawnWhole()) {
      FlushPictureCopies();
      dc->SelectObject(hSolid.get());
      Line(dc, fixedWidth + dx, y, visibleRight, y);
      dc->SelectObject(hDot.get());
      Line(dc, visibleRight, y, grid.right + dx, y);
    }
    // Past the right of the paint's spans on this row every column misses it, as missesColumns
    // finds: the walk stops there.
    int reach = paint.right;
    if (!m_paintRects.empty()) {
      int spansRight = INT_MIN + 2;
      for (const auto& span : rowSpans) spansRight = std::max(spansRight, span.second);
      reach = std::min(reach, spansRight + 2);
    }
    x = fixedWidth + dx;
    for (int c = visible.minCol; c <= visible.maxCol && c < m_nCols && x < reach; ++c) {
      const int w = GetColumnWidth(c);
      if (missesColumns(x, x + w)) {
        x += w;
        continue;
      }
      CQvGridColumn* column = GetColumnRecord(c);
      CRect rect(x, y, x + w - 1, y + height - 1);
      int kind = lastRow ? CELL_LAST_ROW : CELL_PLAIN;
      if (c == visible.maxCol) CutLastColumn(rect, kind, g, groupWidth, g == m_nGroups - 1);
      if (!drawsNothing(r, c, rect, kind, column)) {
        m_bPictureCell = pictures;
        DrawDataCell(dc, r, c, rect, 0, 0, FALSE, kind, column, column ? column->GetDefinition() : nullptr, dataFont,
                     numberFont, nullptr);
        m_bPictureCell = false;
        // The cells below come next in this column: their kept pictures come into the cache.
        if (pictures) PrefetchCellPictures(r + 1, c);
      }
      if (vLines) {
        FlushPictureCopies();
        // The column's line down to this row: over the row and the row line above it, which is
        // what a line from the header leaves after the rows above drew theirs.
        dc->SelectObject(vSolid.get());
        Line(dc, x + w - 1, r == minRow ? headerHeight : y - 1, x + w - 1, y + height);
      }
      x += w;
    }
    FlushPictureCopies(true);
    if (hLines) {
      dc->SelectObject(hSolid.get());
      Line(dc, fixedWidth + dx, y + height - 1, visibleRight, y + height - 1);
      dc->SelectObject(hDot.get());
      Line(dc, visibleRight, y + height - 1, grid.right + dx, y + height - 1);
    }
    y += height;
    lastBottom = y;
  }
  FlushPictureCopies();
  m_pRowFont = nullptr, m_pRowFontDC = nullptr;
  dc->SelectObject(oldRowFont);
  fillBand(lastBottom, client.bottom);
  if (vLines) {
    dc->SelectObject(grid.bottom - lastBottom >= 20 ? vDot.get() : vSolid.get());
    int x = fixedWidth + dx;
    for (int c = visible.minCol; c <= visible.maxCol && c < m_nCols; ++c) {
      x += GetColumnWidth(c);
      Line(dc, x - 1, lastBottom, x - 1, grid.bottom);
    }
  }
  if (m_nFixedCols >= 1) {
    dc->SelectObject(hSolid.get());
    if (!(m_dwStyle & GS_NO_TOP_LINE)) Line(dc, grid.left, grid.top, grid.right, grid.top);
    if (dx > 0) Line(dc, grid.left + dx - 2, grid.top + headerHeight, grid.left + dx - 2, extendedBottom + 3);
    if (!(m_dwStyle & GS_VLINES))
      Line(dc, grid.left + dx, grid.top + headerHeight - 1, grid.right + dx, grid.top + headerHeight - 1);
  }
  dc->SelectObject(oldPen);
}

// ---- fixed-cell painter ----

BOOL CQvGridCtrl::SkipCellText(CDC*, int row, int, const CRect&, CQvGridItem* item, CQvGridColumn* column) {
  if (column == nullptr) return FALSE;
  const int id = column->GetId();
  if (id != COLID_FLAG && id != COLID_BUTTONS) return FALSE;
  return row < m_nFixedRows || item->text.IsEmpty();
}

BOOL CQvGridCtrl::DrawHeaderCaption(CDC* dc, int row, int col, const CRect& rectArg, CQvGridItem*, CQvGridColumn* column) {
  if (column == nullptr || row >= m_nFixedRows) return FALSE;
  const int id = column->GetId();
  if (id < 10128 || id > 10146 || !(column->GetFlags() & COLFLAG_TWO_LEVEL)) return FALSE;
  CQvColumnDef* def = column->GetDefinition();
  if (def == nullptr) return FALSE;
  CRect rect(rectArg);
  if (!def->m_groupCaption.IsEmpty()) {
    CRect group(rect);
    for (INT_PTR i = 0, c = col - 1; i < def->m_members.GetSize() && c >= 0; ++i, --c) group.left -= GetColumnWidth((int)c);
    group.top += 2;
    dc->DrawText(def->m_groupCaption, group, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  CString caption = def->m_caption;
  const int amp = caption.Find('&');
  if (amp >= 0) caption = caption.Left(amp);
  rect.bottom -= 2;
  dc->DrawText(caption, rect, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  return TRUE;
}

BOOL CQvGridCtrl::DrawCell(CDC* dc, int row, int col, CRect rect, BOOL erase, int kindWord, CQvGridColumn* column,
                           CQvColumnDef* def, CFont* font, CFont*) {
  if (dc == nullptr || (row < m_nFixedRows && IsHeaderRowDrawnWhole()) || !(m_dwStyle & GS_LIVE)) return FALSE;
  const int kind = kindWord & 0xFFFF;
  const int clipLimit = (kindWord >> 16) & 0xFFFF;
  CQvGridItem item;
  int mask = 0x79;
  item.mask = &mask;
  item.row = row;
  item.col = col;
  if (column == nullptr && def == nullptr) {
    if (!GetItem(&item)) return FALSE;
    column = GetColumnRecord(col);
  } else if (!GetItemWithColumn(&item, column, nullptr)) {
    return FALSE;
  }
  const bool printing = IsPrinting(dc);
  const int flags = column ? column->GetFlags() : 0x100;
  CString text = StripSubTags(item.text);
  if (text.IsEmpty()) text = " ";
  const bool header = row < m_nFixedRows;
  const CellColors colors = CellColorsNow();
  COLORREF color;
  if (header)
    color = colors.headerText;
  else if (col < m_nFixedCols)
    color = IsOwnBlockCode(text) ? colors.headerText : colors.fixedText;
  else
    color = colors.dynamicText;
  bool down = false;
  const char first = text[0];
  if (first == '!') text = " ";
  if (first == '+') color = colors.rise;
  if (first == '-') color = colors.fall, down = true;
  if ((flags & COLFLAG_OWN_COLOR) && item.textColor && *item.textColor != GRID_DEFAULT_COLOR) color = *item.textColor;
  const bool sortHeader = (m_dwStyle & GS_SORT) && header && col == m_nSortColumn;
  LPCSTR sortItem = m_bSortAscending ? "报表升序加亮" : "报表降序加亮";
  if (sortHeader) {
    ColorSetting* setting = GridColorItem(sortItem);
    color = setting ? setting->GetInvertedColor() : RGB(255, 255, 255);
  }
  if (printing) color = RGB(0, 0, 0);
  const DWORD mode = SeparatorMode(m_dwStyle);
  if (item.backColor && *item.backColor != GRID_DEFAULT_COLOR && *item.backColor != colors.back) erase = TRUE;
  if ((item.state & GVIS_SELECTED) && !header && !printing) {
    CRect fill, high;
    FixedSelectedRects(mode, rect, fill, high);
    dc->FillSolidRect(fill, colors.back);
    dc->FillSolidRect(high, GridRowBarColor());
    color = GridColor("加亮前景颜色");
  } else if (erase && !printing) {
    dc->FillSolidRect(FixedPlainRect(mode, rect), kind == CELL_DRAG ? RGB(255, 0, 0) : colors.back);
  }
  dc->SetTextColor(color);
  // The cell's font goes in when its text is measured or drawn: the fixed cells beside a push's
  // changed ones are painted for their lines only.
  CFont* const cellFont = font ? font : GetCellFont(row, col);
  CFont* oldFont = nullptr;
  bool fontIn = false;
  const auto useFont = [&] {
    if (!fontIn) oldFont = dc->SelectObject(cellFont), fontIn = true;
  };
  if ((m_dwStyle & GS_FIXED_RAISED) && !(row == m_focus.row && row >= m_nFixedRows)) {
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)), dark(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
    CPen* old = dc->SelectObject(&light);
    Line(dc, rect.right, rect.top, rect.left, rect.top);
    dc->LineTo(rect.left, rect.bottom);
    dc->SelectObject(&dark);
    Line(dc, rect.right, rect.top, rect.right, rect.bottom);
    dc->LineTo(rect.left, rect.bottom);
    dc->SelectObject(old);
  }
  if (!(m_dwStyle & (GS_FIXED_PLAIN | GS_FIXED_RAISED | GS_NO_TOP_LINE)) && kind != CELL_DRAG) {
    CRect grid;
    GetGridRect(grid);
    if (m_dwStyle & (GS_HLINES | GS_BOTH_LINES)) {
      std::unique_ptr<CPen> pen(MakePen("报表横线", false)), dot(MakePen("报表横线", true));
      CPen* old = dc->SelectObject(pen.get());
      Line(dc, rect.right, rect.bottom, rect.left - 1, rect.bottom);
      // The last column of a group: the line goes on, dotted, to the group's edge.
      if (kind == CELL_GROUP_EDGE && clipLimit > rect.right) {
        dc->SelectObject(dot.get());
        Line(dc, clipLimit, rect.bottom, rect.right, rect.bottom);
      }
      dc->SelectObject(old);
    }
    if (m_dwStyle & (GS_VLINES | GS_BOTH_LINES)) {
      if (rect.left != 0) ++rect.left;
      std::unique_ptr<CPen> pen(MakePen("报表竖线", false)), dot(MakePen("报表竖线", true));
      CPen* old = dc->SelectObject(pen.get());
      if (kind == CELL_LAST_ROW) {
        Line(dc, rect.left, rect.top, rect.left, rect.bottom + 1);
        Line(dc, rect.right, rect.top, rect.right, rect.bottom + 1);
        dc->SelectObject(grid.bottom - rect.bottom >= 20 ? dot.get() : pen.get());
        Line(dc, rect.left, rect.bottom + 1, rect.left, grid.bottom);
        Line(dc, rect.right, rect.bottom + 1, rect.right, grid.bottom);
      } else if (header && (flags & COLFLAG_TWO_LEVEL) && def) {
        // A two-level caption: a line under the group caption, the right edge below it, and the whole
        // right edge where the group ends.
        CRect name(0, 0, rect.Width(), 0);
        CFont* measureOld = dc->SelectObject(font ? font : GetCellFont(row, col));
        dc->DrawText(def->m_caption, name, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        dc->SelectObject(measureOld);
        const int y = rect.top + name.Height() + 3;
        Line(dc, rect.left, y, rect.right, y);
        Line(dc, rect.right, y, rect.right, rect.bottom + 1);
        if (def->m_members.GetSize() >= 1) Line(dc, rect.right, rect.top, rect.right, y);
      } else {
        Line(dc, rect.left, rect.top, rect.left, rect.bottom + 1);
        Line(dc, rect.right, rect.top, rect.right, rect.bottom + 1);
      }
      dc->SelectObject(old);
    }
  } else if (rect.left != 0) {
    ++rect.left;
  }
  dc->SetBkMode(TRANSPARENT);
  CRect textRect(rect);
  textRect.DeflateRect(kMargin, 0);
  const CString invalid = GetInvalidValueText();
  if ((flags & COLFLAG_ARROWS) && text != invalid && text != " " && !header) {
    useFont();
    const int width = column && column->GetId() == COLID_BUTTONS ? dc->GetTextExtent("B").cx : dc->GetTextExtent(text).cx;
    DrawGlyph(dc, rect.right - width, rect.top + (rect.Height() - 10) / 2, color, 0, !down);
  }
  if (sortHeader) {
    useFont();
    if (kind != CELL_DRAG) dc->FillSolidRect(CRect(rect.left, rect.top, rect.right + 1, rect.bottom), GridColor(sortItem));
    const int textWidth = dc->GetTextExtent(text).cx;
    if (textWidth + 20 < rect.Width() && rect.Width() > 18) {
      const int yGlyph = rect.top + (rect.Height() - 10) / 2;
      textRect.right -= 12;
      const int format = item.Format();
      int x;
      if (format & DT_CENTER)
        x = rect.left + textWidth + (textRect.right - rect.left - textWidth) / 2;
      else if (format & DT_RIGHT)
        x = textRect.right;
      else
        x = rect.left + textWidth;
      DrawGlyph(dc, x, yGlyph, color, 3, m_bSortAscending != 0);
    }
  }
  if (((flags & COLFLAG_DECIMAL) && !(flags & COLFLAG_SIGN)) || (flags & COLFLAG_AUTO) ||
      ((flags & COLFLAG_ARROWS) && text.GetLength() < 2))
    if (text[0] == '-' || text[0] == '+' || text[0] == ' ') text = text.Mid(1);
  if (header) {
    useFont();
    if (DrawHeaderCaption(dc, row, col, rect, &item, column)) {
      dc->SelectObject(oldFont);
      return TRUE;
    }
    CRect calc(textRect);
    dc->DrawText(text, calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    textRect.top += std::max<int>((textRect.Height() - calc.Height()) / 2, 0);
  }
  // A row's cell the paint only grazes (beside a changed neighbour) keeps its text as it is.
  const bool grazed = !header && !(item.Format() & DT_NOCLIP) && !TextMeetsPaint(textRect, text);
  if (!grazed && !SkipCellText(dc, row, col, rect, &item, column) && !(kind == CELL_GROUP_EDGE && rect.right >= clipLimit)) {
    useFont();
    if (HasChar(item.text, '<') && item.text.Find("<sub>") >= 0)
      DrawTextWithSub(dc, item.text, textRect, item.Format() | DT_NOPREFIX);
    else
      dc->DrawText(text, textRect, item.Format() | DT_NOPREFIX);
  }
  if (fontIn) dc->SelectObject(oldFont);
  return TRUE;
}

// ---- data-cell painter ----

COLORREF CQvGridCtrl::PlainDataTextColor(const CQvGridItem& item, char first, CQvGridColumn* column, CQvColumnDef* def,
                                         const CellColors& colors) const {
  if (item.textColor && *item.textColor != GRID_DEFAULT_COLOR) return *item.textColor;
  const int flags = column ? column->GetFlags() : 0x100;
  if (column && ((flags & COLFLAG_OWN_COLOR) || (def && def->m_colorItem != -1))) return *column->GetTextColorRef();
  return first == '+' ? colors.rise : first == '-' ? colors.fall : colors.flat;
}

BOOL CQvGridCtrl::DrawDataCell(CDC* dc, int row, int col, CRect rect, float, float, BOOL erase, int kind,
                               CQvGridColumn* column, CQvColumnDef* def, CFont* font, CFont* numberFont,
                               const GridHighlightStyle* highlight) {
  if (dc == nullptr || !(m_dwStyle & GS_LIVE)) return FALSE;
  // A changed cell given its ink box found its new look's picture as this paint began (the look's
  // text, state and colours checked there): the picture is all there is to draw, its item unread.
  if (m_bPictureCell && m_bWindowPaint && !erase && highlight == nullptr && (kind & 0xFFFF) != CELL_CUT &&
      font == m_pRowFont && dc == m_pRowFontDC && numberFont == m_pPictureNumberFont &&
      CellPictures::Shared().Generation() == m_foreseenGeneration) {
    CQvGridCell* own = GetCell(row, col);
    if (own && own->m_inkGiven.Known())
      if (const CellPictures::Picture* foreseen = CellPictures::Shared().At(own->m_pictureSlots[0]); foreseen && foreseen->usable) {
        m_bPictureCell = false;
        const CRect box = foreseen->Box();
        if (m_pendingBand.pending && !own->m_ink.Known()) FlushPictureCopies();
        if (m_pendingBand.pending) {
          // No band under the row: the old look's pixels outside the new one are cleared.
          CutAway(RectOf(own->m_ink, rect.left, rect.top), foreseen->BoxIn(rect), m_pictureFills);
        }
        if (foreseen->width > 0) QueuePictureCopy(dc, foreseen->CopyTo(rect));
        NoteInk(row, col, rect, box);
        return TRUE;
      }
  }
  CQvGridItem item;
  int mask = 0x7B;
  item.mask = &mask;
  item.row = row;
  item.col = col;
  if (!GetItem(&item)) return FALSE;
  return DrawDataCellItem(dc, row, col, rect, erase, kind, column, def, font, numberFont, highlight, &item);
}

bool CQvGridCtrl::RowMeetsForeseenCellsAlone(int row, int firstCol, const std::vector<int>& edges,
                                             const std::vector<std::pair<int, int>>& spans) const {
  // Each span of the paint about the row lies within the box a changed cell of the row was given,
  // over its old and new looks alone.
  for (const auto& [from, to] : spans) {
    const auto next = std::upper_bound(edges.begin(), edges.end(), from);
    if (next == edges.begin() || next == edges.end()) return false;
    const int x = *(next - 1);
    const CQvGridCell* cell = GetCell(row, firstCol + (int)(next - 1 - edges.begin()));
    if (cell == nullptr || !cell->m_inkGiven.Known() || !cell->m_ink.Known() || from < x + cell->m_inkGiven.left ||
        to > x + cell->m_inkGiven.right)
      return false;
  }
  return true;
}

void CQvGridCtrl::QueuePictureCopy(CDC* dc, const platform::PictureCopy& copy) {
  if (!m_pictureCopies.empty() && m_pictureCopiesTo != dc->m_hDC) FlushPictureCopies();
  m_pictureCopiesTo = dc->m_hDC;
  m_pictureCopies.push_back(copy);
}

void CQvGridCtrl::FlushPictureCopies(bool rowEnd) {
  if (m_pendingBand.pending) {
    if (!rowEnd)
      m_pendingBand.dc->FillSolidRect(m_pendingBand.rect, m_pendingBand.color);
    else if (!m_pictureFills.empty())
      platform::FillSolidRects(m_pendingBand.dc->m_hDC, m_pictureFills.data(), m_pictureFills.size(), m_pendingBand.color);
    m_pictureFills.clear();
    m_pendingBand.pending = false;
  }
  if (m_pictureCopies.empty()) return;
  platform::CopyPictures(m_pictureCopiesTo, CellPictures::Shared().Atlas()->m_hDC, m_pictureCopies.data(), m_pictureCopies.size());
  m_pictureCopies.clear();
}

BOOL CQvGridCtrl::DrawDataCellItem(CDC* dc, int row, int col, CRect rect, BOOL erase, int kindWord,
                                   CQvGridColumn* column, CQvColumnDef* def, CFont* font, CFont* numberFont,
                                   const GridHighlightStyle* highlight, CQvGridItem* item) {
  // Taken at once, so that a call from within (a bar cell's text) is never taken for the cell.
  const bool pictureCell = std::exchange(m_bPictureCell, false);
  // Drawn (or copied) as a look not foreseen: the row's band goes under it first.
  if (m_pendingBand.pending) FlushPictureCopies();
  const int kind = kindWord & 0xFFFF;
  const int flags = column ? column->GetFlags() : 0x100;
  const bool printing = IsPrinting(dc);
  CString text = ShownDataText(item->text);
  const char first = text[0];
  bool down = false;
  const CellColors colors = CellColorsNow();
  COLORREF color = highlight ? highlight->text : PlainDataTextColor(*item, first, column, def, colors);
  if (first == '-') down = true;
  if (printing && color == RGB(255, 255, 255)) color = RGB(0, 0, 0);
  if (!printing && colors.back != 0) erase = TRUE;
  // A plain cell on the plain background of a push's paint: its kept picture, when it has one,
  // is all there is to draw (the same pixels as below, made by the code below).
  const bool plainLook = !highlight && !(item->state & (GVIS_HIGHLIGHT | GVIS_MARKED | GVIS_FRAMED)) && !erase;
  const bool mayCopy = pictureCell && plainLook && kind != CELL_CUT && font == m_pRowFont && dc == m_pRowFontDC &&
                       numberFont == m_pPictureNumberFont && !(item->Format() & DT_NOCLIP) && !HasChar(item->text, '<');
  // A usable picture copied in place of the cell's look; the text's own test of what the paint
  // meets comes first, as below.
  const auto copy = [&](const CellPictures::Picture& picture) {
    CRect textRect(rect);
    textRect.DeflateRect(kMargin, 0);
    if (picture.width > 0 && ((flags & COLFLAG_ARROWS) || TextMeetsPaint(textRect, text))) QueuePictureCopy(dc, picture.CopyTo(rect));
    NoteInk(row, col, rect, picture.Box());
    return TRUE;
  };
  CellPictures::Picture const* picture = nullptr;
  std::string_view pictureKey;
  if (mayCopy) {
    // A changed cell given its ink box found its new look's picture as this paint began, under the
    // same fonts and colours: that slot, while no picture has been kept since that moved slots.
    CQvGridCell* own = GetCell(row, col);
    if (m_bWindowPaint && own && own->m_inkGiven.Known() && CellPictures::Shared().Generation() == m_foreseenGeneration)
      if (const CellPictures::Picture* foreseen = CellPictures::Shared().At(own->m_pictureSlots[0]); foreseen && foreseen->usable)
        return copy(*foreseen);
    pictureKey = DataLookKey(*item, text, color, colors.back, flags, rect);
    picture = own ? CellPictures::Shared().Find(pictureKey, own->m_pictureSlots) : CellPictures::Shared().Find(pictureKey);
    if (picture) RememberPicture(own, picture);
    if (picture && picture->usable) return copy(*picture);
  }
  // Drawn here: the pictures copied so far go first, as they would have.
  FlushPictureCopies();
  // Drawn on the window here, its pixels are not known as a picture's are.
  if (m_bWindowPaint) ForgetInk(row, col);
  dc->SetBkMode(TRANSPARENT);
  const DWORD mode = SeparatorMode(m_dwStyle);
  if ((item->state & GVIS_HIGHLIGHT) && !printing) {
    CRect fill, high;
    DataHighlightRects(mode, rect, fill, high);
    dc->FillSolidRect(fill, colors.back);
    dc->FillSolidRect(high, GridRowBarColor());
  } else if (highlight) {
    dc->FillSolidRect(rect, colors.back);
  } else if (erase) {
    dc->FillSolidRect(DataPlainRect(mode, rect), colors.back);
  }
  dc->SetTextColor(color);
  if ((item->state & GVIS_FRAMED) && !printing) DrawBlackFrame(dc, rect);
  // A plain cell the paint only grazes (the edge of a changed neighbour) is done here, before its
  // font and texts are looked at: nothing more of it would be drawn.
  if (!(flags & COLFLAG_ARROWS) && !highlight && !(item->state & GVIS_MARKED)) {
    CRect textRect(rect);
    textRect.DeflateRect(kMargin, 0);
    if (kind == CELL_CUT || !TextMeetsPaint(textRect, text)) return TRUE;
  }
  CFont* chosen = highlight && highlight->font ? highlight->font : font ? font : GetCellFont(row, col);
  // In the font its rows were given, the cell selects none and has none to give back.
  const bool ownFont = chosen != m_pRowFont || dc != m_pRowFontDC;
  CFont* oldFont = ownFont ? dc->SelectObject(chosen) : nullptr;
  const CString invalid = GetInvalidValueText();
  const bool number = (flags & COLFLAG_DECIMAL) && text != invalid;
  if (number && numberFont == nullptr)
    if (CPublicData* settings = GetPublicData()) numberFont = settings->GetSubstituteFont((HFONT)AfxHandleOf(chosen));
  const bool glyph = (flags & COLFLAG_ARROWS) && text != invalid && text != " " && !text.IsEmpty();
  const int format = item->Format();
  // The text shown past its sign: a view into the cell's text, as every pushed price has one.
  int signLength = 0;
  if (((flags & COLFLAG_DECIMAL) && !(flags & COLFLAG_SIGN)) || (flags & COLFLAG_AUTO) || (flags & COLFLAG_ARROWS))
    if (text[0] == '-' || text[0] == '+' || text[0] == ' ') signLength = 1;
  const char* const shown = (LPCSTR)text + signLength;
  const int shownLength = text.GetLength() - signLength;
  if (kind == CELL_CUT) {
    if (ownFont) dc->SelectObject(oldFont);
    return TRUE;
  }
  const bool tagged = HasChar(item->text, '<') && item->text.Find("<sub>") >= 0;
  // The cell's look laid into `target` for the cell's place `cell`: on the paint's DC, where what
  // the paint does not meet is left, or on a kept picture's scratch, whole.
  const auto lay = [&](CDC* target, const CRect& cell, bool onPaint) {
    CRect textRect(cell);
    textRect.DeflateRect(kMargin, 0);
    if (glyph && !(format & (DT_RIGHT | DT_CENTER))) textRect.left += 10;
    // Measured only for what needs it: the box around a changed or marked value, the arrow glyph.
    const bool boxed = highlight || (item->state & GVIS_MARKED);
    const int textWidth = boxed || glyph ? target->GetTextExtent(shown, shownLength).cx : 0;
    if (boxed) {
      CRect box(cell);
      if (format & DT_RIGHT)
        box.SetRect(textRect.right - textWidth - 4, cell.top, textRect.right + 2, cell.bottom);
      else if (!(format & DT_CENTER))
        box.SetRect(textRect.left - 2, cell.top, textRect.left + textWidth, cell.bottom);
      if (item->state & GVIS_MARKED) {
        if (item->state & GVIS_HIGHLIGHT) --box.right;
        CBrush white(RGB(255, 255, 255));
        target->FrameRect(box, &white);
      } else {
        target->FillSolidRect(box, highlight->fill);
      }
    }
    // The arrow stands before the text.
    int glyphX = textRect.left - 10;
    if (format & DT_CENTER)
      glyphX = textRect.left + (textRect.Width() - textWidth) / 2 - 10;
    else if (format & DT_RIGHT)
      glyphX = textRect.right - textWidth - 10;
    const int glyphY = cell.top + (cell.Height() - 10) / 2;
    // A cell the paint only grazes (the edge of a changed neighbour) keeps its text as it is.
    if (onPaint && !TextMeetsPaint(textRect, text) && (!glyph || !MeetsPaint(glyphX, glyphY, glyphX + 13, glyphY + 13)))
      return;
    int left = textRect.left;
    if (number) {
      if (tagged) {
        DrawTextWithSub(target, item->text, textRect, format | DT_NOPREFIX);
      } else if (CPublicData* settings = GetPublicData()) {
        left = settings->DrawAlignedText(target, shown, shownLength, textRect, format | DT_NOPREFIX, numberFont, FALSE);
      } else {
        target->DrawText(shown, shownLength, textRect, format | DT_NOPREFIX);
      }
    } else if (tagged) {
      DrawTextWithSub(target, item->text, textRect, format | DT_NOPREFIX);
    } else {
      target->DrawText(shown, shownLength, textRect, format | DT_NOPREFIX);
    }
    if (glyph) DrawGlyph(target, (format & (DT_CENTER | DT_RIGHT)) ? glyphX : left - 10, glyphY, color, 0, !down);
  };
  if (mayCopy && picture == nullptr && !ownFont && CellPictures::Shared().SeenBefore(pictureKey)) {
    // Seen again: the picture is made (over the background it will be copied onto) and copied, as
    // it will be from now on; a look it cannot hold is drawn as usual, now and later.
    const CellPictures::Picture& made = CellPictures::Shared().Make(
        pictureKey, rect.Width(), rect.Height(), colors.back, chosen,
        [&](CDC* scratch, const CRect& cell) {
          scratch->SetTextColor(color);
          lay(scratch, cell, false);
        });
    RememberPicture(GetCell(row, col), &made);
    if (made.usable) return copy(made);
  }
  lay(dc, rect, true);
  if (ownFont) dc->SelectObject(oldFont);
  return TRUE;
}

// ---- fonts and measuring ----

CFont* CQvGridCtrl::GetGridFont(int kind) {
  if (CFont* custom = GetCustomFont()) return custom;
  if (m_dwStyle & GS_LARGE_FONT) return GridFont("表格大字报价字体");
  return GridFont(kind == 0 ? "报表字段文本" : kind == 1 ? "报表固定文本" : "报表动态文本");
}

CFont* CQvGridCtrl::GetCellFont(int row, int col) {
  if (CFont* custom = GetCustomFont()) return custom;
  if (m_dwStyle & GS_LARGE_FONT) return GridFont("表格大字报价字体");
  if (row < m_nFixedRows) return GridFont("报表字段文本");
  if (col >= m_nFixedCols) return GridFont("报表动态文本");
  CQvGridColumn* column = GetColumnRecord(col);
  return GridFont(column && column->GetId() == COLID_CODE ? "报价代码字体" : "报表固定文本");
}

namespace {

class CellMeasure {
 public:
  CellMeasure(CWnd* wnd, CDC* given) : m_given(given) {
    if (given == nullptr) {
      m_wnd = ::IsWindow(wnd->m_hWnd) ? wnd->m_hWnd : nullptr;
      m_hdc = ::GetDC(m_wnd);
      if (m_hdc) m_own.Attach(m_hdc);
    }
  }
  ~CellMeasure() {
    if (m_hdc) {
      m_own.Detach();
      ::ReleaseDC(m_wnd, m_hdc);
    }
  }
  CDC* dc() { return m_given ? m_given : m_hdc ? &m_own : nullptr; }

 private:
  CDC* m_given;
  HWND m_wnd = nullptr;
  HDC m_hdc = nullptr;
  CDC m_own;
};

}  // namespace

CSize CQvGridCtrl::GetTextExtent(int row, int col, LPCSTR text, CDC* given) {
  if (text == nullptr || *text == 0) return CSize(0, 0);
  CellMeasure measure(this, given);
  CDC* dc = measure.dc();
  if (dc == nullptr) return CSize(0, 0);
  CFont* old = dc->SelectObject(GetCellFont(row, col));
  CSize size = dc->GetTextExtent(text);
  dc->SelectObject(old);
  return CSize(size.cx + 2 * kMargin, size.cy + 2 * kMargin);
}

CSize CQvGridCtrl::GetCharExtent(int row, int col, int count, CDC* given) {
  CellMeasure measure(this, given);
  CDC* dc = measure.dc();
  if (dc == nullptr) return CSize(0, 0);
  CFont* old = dc->SelectObject(GetCellFont(row, col));
  CSize size = dc->GetTextExtent("A", 1);
  dc->SelectObject(old);
  return CSize(size.cx * (count + 1) + 4 * kMargin, size.cy + 2 * kMargin);
}

CSize CQvGridCtrl::GetCellExtent(int row, int col, CDC* given) {
  CellMeasure measure(this, given);
  CDC* dc = measure.dc();
  if (dc == nullptr) return CSize(m_nDefColWidth, m_nDefRowHeight);
  CFont* old = dc->SelectObject(GetCellFont(row, col));
  CSize size = dc->GetTextExtent(GetItemText(row, col));
  dc->SelectObject(old);
  return CSize(size.cx + 4 * kMargin, size.cy + 2 * kMargin);
}

// ---- immediate repaints ----

BOOL CQvGridCtrl::RepaintCell(int row, int col, CDC* given, const GridHighlightStyle* highlight) {
  if (!::IsWindow(m_hWnd) || !(m_dwStyle & GS_LIVE) || !IsCellVisible(row, col)) return FALSE;
  CRect rect;
  if (!GetCellRect(row, col, rect)) return FALSE;
  ForgetInk(row, col);
  // Groups share the window's picture: the next paint draws the cell in its group.
  if (m_nGroups >= 2) {
    InvalidateGridRect(rect, FALSE);
    return TRUE;
  }
  CellMeasure measure(this, given);
  CDC* dc = measure.dc();
  if (dc == nullptr) {
    InvalidateGridRect(rect, FALSE);
    return TRUE;
  }
  CQvGridColumn* column = GetColumnRecord(col);
  CQvColumnDef* def = column ? column->GetDefinition() : nullptr;
  BOOL drawn;
  if (row < m_nFixedRows || col < m_nFixedCols) {
    if (IsHeaderRowDrawnWhole()) {
      InvalidateGridRect(rect, FALSE);
      return FALSE;
    }
    drawn = DrawCell(dc, row, col, rect, TRUE, CELL_PLAIN, column, def, nullptr, nullptr);
  } else {
    CQvCellRange visible;
    GetVisibleNonFixedRange(visible);
    int kind = CELL_PLAIN;
    CRect cell(rect);
    if (col == visible.maxCol) {
      CRect grid;
      GetGridRect(grid);
      CutLastColumn(cell, kind, 0, grid.Width(), TRUE);
    }
    drawn = DrawDataCell(dc, row, col, cell, 0, 0, TRUE, kind, column, def, nullptr, nullptr, highlight);
  }
  // The cell's own separators, which the fill has just covered.
  const DWORD mode = SeparatorMode(m_dwStyle);
  if (mode == 0x2 || mode == 0x4 || mode == 0x8) {
    dc->SetBkMode(TRANSPARENT);
    std::unique_ptr<CPen> across(MakePen("报表横线", false)), down(MakePen("报表竖线", false));
    CPen* old = dc->SelectObject(across.get());
    if (mode == 0x2 || mode == 0x8) Line(dc, rect.left, rect.bottom, rect.right + 1, rect.bottom);
    if (mode == 0x4 || mode == 0x8) {
      dc->SelectObject(down.get());
      Line(dc, rect.right, rect.top, rect.right, rect.bottom + 1);
    }
    dc->SelectObject(old);
  }
  return drawn;
}

CSize CQvGridCtrl::GetBoldTextExtent(LPCSTR text, BOOL bold) {
  CellMeasure measure(this, nullptr);
  CDC* dc = measure.dc();
  if (dc == nullptr || text == nullptr) return CSize(0, 0);
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONT logFont = metrics.lfMessageFont;
  if (bold) logFont.lfWeight = 600;
  CFont font;
  font.CreateFontIndirect(&logFont);
  CFont* old = dc->SelectObject(&font);
  const CSize size = dc->GetTextExtent(text);
  dc->SelectObject(old);
  return CSize(size.cx + 2 * kMargin, size.cy + 2 * kMargin);
}

BOOL CQvGridCtrl::HitTestValueBox(CPoint point, CQvCellId* out) {
  const CQvCellId cell = GetCellFromPt(point, TRUE);
  if (out) *out = cell;
  if (!IsValid(cell)) return FALSE;
  CQvGridColumn* column = GetColumnRecord(cell.col);
  if (column == nullptr) return FALSE;
  switch (column->GetId()) {
    case 10048: case 10049: case 10053: case 10054: case 10055: case 10056: case 10061: case 10063: break;
    default: return FALSE;
  }
  const CString text = GetItemText(cell.row, cell.col);
  CRect rect;
  if (text.IsEmpty() || text.CompareNoCase(GetInvalidValueText()) == 0 || !GetCellRect(cell.row, cell.col, rect))
    return FALSE;
  CellMeasure measure(this, nullptr);
  CDC* dc = measure.dc();
  if (dc == nullptr) return FALSE;
  CFont* old = dc->SelectObject(GetGridFont(2));
  const int width = dc->GetTextExtent(StripSubTags(text)).cx;
  dc->SelectObject(old);
  const int* head = column->GetHeadFormatRef();
  const int format = head && *head != -1 ? *head : DT_RIGHT;
  CRect box(rect);
  if (format & DT_RIGHT)
    box.SetRect(rect.right - width - 4, rect.top, rect.right + 2, rect.bottom);
  else if (!(format & DT_CENTER))
    box.SetRect(rect.left - 2, rect.top, rect.left + width, rect.bottom);
  return box.PtInRect(point);
}

BOOL CQvGridCtrl::DrawBarCell(CDC* dc, int row, int col, CRect rect, BOOL erase, int kind, CQvGridColumn* column,
                              CQvColumnDef* def, CFont* font, CFont* numberFont, const GridHighlightStyle* highlight,
                              CQvGridItem* item, float maximum, float minimum) {
  if (dc == nullptr || item == nullptr) return FALSE;
  const CString text = StripSubTags(item->text);
  const double value = fabs(atof(text));
  if (value > maximum) return TRUE;
  const bool printing = IsPrinting(dc);
  const char first = text.IsEmpty() ? ' ' : text[0];
  COLORREF color = first == '+' ? GridColor("上涨") : first == '-' ? GridColor("下跌") : GridColor("平盘");
  const int flags = column ? column->GetFlags() : 0x100;
  if (column && ((flags & COLFLAG_OWN_COLOR) || (def && def->m_colorItem != -1))) color = *column->GetTextColorRef();
  if (printing) color = RGB(0, 0, 0);
  const bool sortColumn = (m_dwStyle & GS_SORT) && col == m_nSortColumn;
  if ((item->state & GVIS_HIGHLIGHT) && !printing)
    dc->FillSolidRect(rect, GridRowBarColor());
  else if (sortColumn)
    dc->FillSolidRect(rect, GridColor("加亮背景颜色"));
  else if (erase)
    dc->FillSolidRect(rect, GridColor("背景"));
  if ((item->state & GVIS_FRAMED) && !printing) DrawBlackFrame(dc, rect);
  const int picture = def ? def->m_flags : 0;
  const bool vertical = (picture & 0x4000000) != 0;
  const bool withText = (picture & 0x8000000) != 0;
  if (!(picture & (0x2000000 | 0x4000000 | 0x8000000)) || maximum <= minimum) return FALSE;
  const double share = (value - minimum) / (maximum - minimum) * 0.8;
  const int format = item->Format();
  CRect inner(rect);
  inner.DeflateRect(3, 3);
  if (vertical) {
    const int length = (int)((rect.Height() - 6) * share);
    CRect bar(inner.left, inner.bottom - length, inner.right, inner.bottom);
    if (CPublicData* settings = GetPublicData()) settings->FillGradientPolygon(dc, bar, 0, (float)color, (int)color);
    return TRUE;
  }
  const int length = (int)((rect.Width() - 6) * share);
  CRect bar(inner.left, inner.top, inner.left + length, inner.bottom);
  if (format & DT_RIGHT)
    bar.SetRect(inner.right - length, inner.top, inner.right, inner.bottom);
  else if (format & DT_CENTER)
    bar.SetRect(inner.left + (inner.Width() - length) / 2, inner.top, inner.left + (inner.Width() + length) / 2, inner.bottom);
  DrawGradientFill(dc, bar, 0, (float)RGB(128, 0, 0), color);
  if (withText) {
    // The text takes the part of the cell that the bar leaves free.
    CRect free(rect);
    if (format & DT_RIGHT)
      free.right = bar.left;
    else
      free.left = bar.right;
    if (free.Width() > 0) DrawDataCellItem(dc, row, col, free, FALSE, kind, column, def, font, numberFont, highlight, item);
  }
  return TRUE;
}

void CQvGridCtrl::RedrawRows(CDC* dc, int first, int last, BOOL select, UINT flags) {
  if (first < m_nFixedRows || last < m_nFixedRows) return;
  for (int r = first; r <= last && r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c) {
      CQvGridCell* cell = GetCell(r, c);
      if (cell == nullptr) continue;
      const DWORD key = GridCellKey(r, c);
      if (select) {
        cell->m_state |= GVIS_SELECTED | GVIS_HIGHLIGHT;
        CQvCellId unused;
        if (!m_selected.Lookup(key, unused)) m_selected.SetAt(key, CQvCellId(r, c));
      } else if (flags & 8) {
        cell->m_state &= ~GVIS_HIGHLIGHT;
      } else {
        m_selected.RemoveKey(key);
        cell->m_state &= ~(GVIS_SELECTED | GVIS_HIGHLIGHT);
      }
      if (dc && IsCellVisible(r, c)) RepaintCell(r, c, dc, nullptr);
    }
}

void CQvGridCtrl::RedrawVisibleCells() {
  if (!::IsWindow(m_hWnd)) return;
  CClientDC dc(this);
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c)
      if (IsCellVisible(r, c)) RepaintCell(r, c, &dc, nullptr);
}

void CQvGridCtrl::SetCellMarked(int row, int col, BOOL on) {
  int* state = GetCellStateRef(row, col);
  if (state == nullptr) return;
  *state = on ? (*state | GVIS_MARKED) : (*state & ~GVIS_MARKED);
  RedrawCell(row, col);
}

void CQvGridCtrl::ToggleLargeFont() {
  m_dwStyle ^= GS_LARGE_FONT;
  IsLargeFontOn(m_dwStyle);
  CellMeasure measure(this, nullptr);
  if (CDC* dc = measure.dc()) {
    CFont* old = dc->SelectObject(GetGridFont(2));
    const int height = dc->GetTextExtent("A", 1).cy + 4;
    dc->SelectObject(old);
    m_nDefRowHeight = height;
    for (int r = m_nFixedRows; r < m_nRows; ++r) m_rowHeights[r] = height;
  }
  ApplyCatalogueWidths();
  if (m_bPaged && UpdateDataRect()) {
    SetRowCountGrouped(m_nListLength, GetFocusListRow(), 0);
    OnScrolled(0, 0);
  }
  ResetScrollBars();
  InvalidateGrid();
}

BOOL CQvGridCtrl::SaveAsBitmap(LPCSTR path) {
  if (!::IsWindow(m_hWnd)) return FALSE;
  CRect client;
  GetClientRect(client);
  CClientDC window(this);
  CDC memory;
  memory.CreateCompatibleDC(&window);
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&window, client.Width(), client.Height())) return FALSE;
  CBitmap* old = memory.SelectObject(&bitmap);
  OnDraw(&memory);
  memory.SelectObject(old);
  HGLOBAL dib = DDBToDIB((HBITMAP)bitmap.GetSafeHandle(), BI_RGB, nullptr);
  if (dib == nullptr) return FALSE;
  // The result is the write's: a file that could not be written is no success.
  const BOOL written = WriteDIBFile(path, dib);
  ::GlobalFree(dib);
  return written;
}
