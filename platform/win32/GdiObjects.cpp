/*
 * Holds the table behind GDI handles, the stock objects, and the calls that create pens and
 * brushes, describe objects and delete them. A create call fills an Object and gives it to Insert,
 * which takes ownership and returns a handle; other calls turn the handle back into a pointer with
 * Lookup, and DeleteObject ends in Erase. Insert and Erase share the table's lock, while Lookup
 * reads only atomics. A pointer from Lookup is borrowed and lasts until its handle is erased.
 * Stock objects are made together at the first request, and DeleteObject leaves them in place.
 */
#include "win32/GdiObjects.h"
#include "win32/GdiHandleOwner.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

#include "win32/ErrorApi.h"

namespace platform::gdi {
namespace {

// Handles index a table of slots that only grows and never moves, so a lookup reads it without a
// lock: drawing on the UI thread never waits on a thread that makes or deletes a pen. A handle's
// value keeps its slot in bits 2-19 and the slot's reuse count above (never 0, so no handle is a
// small number a caller could take for an index); a deleted handle no longer names its slot's
// next object. Freed slots wait in a queue before reuse, so a stale handle stays stale for long.
constexpr DWORD kSlotBits = 18, kPageBits = 12;
// 64 pages of 4096 slots, so 262144 objects at most.
constexpr DWORD kPageSize = 1u << kPageBits, kPages = 1u << (kSlotBits - kPageBits);
constexpr DWORD kReuseBits = 32 - 2 - kSlotBits;
// A freed slot is normally reused only once more than this many are waiting; a full table reuses
// them sooner.
constexpr size_t kFreeBeforeReuse = 1024;

// The value decides whether a handle is current; the object is read only after the value has
// matched.
struct Slot {
  std::atomic<Object*> object{nullptr};
  std::atomic<DWORD> value{0};  // the handle now naming the slot, 0 when free
  DWORD reuse = 0;               // under the table's lock
};

// The pages of slots: set once each, before the first handle of the page; zero before any start-up
// code runs and never torn down, so a lookup needs no guard (it runs for every drawing call).
std::atomic<Slot*> g_pages[kPages];

// Slots below used have been handed out; those now empty wait in free, oldest first.
struct Table {
  std::mutex mu;  // makers and deleters only; lookups read the atomics
  DWORD used = 0;  // slots handed out at least once
  std::deque<DWORD> free;
};

Table& table() {
  static Table* t = new Table;  // outlives static destructors that still delete objects
  return *t;
}

// Slot 5000 is entry 904 of page 1. The acquire pairs with Insert's release, so a page that can be
// seen has its slots constructed; null means no handle has reached that page yet. Callers keep the
// index within kSlotBits.
Slot* SlotOf(DWORD slot) {
  Slot* page = g_pages[slot >> kPageBits].load(std::memory_order_acquire);
  return page ? page + (slot & (kPageSize - 1)) : nullptr;
}

}  // namespace

// When the table is full the result is null, and the object is destroyed with the parameter.
HGDIOBJ Insert(std::unique_ptr<Object> obj) {
  Table& t = table();
  std::lock_guard lock(t.mu);
  DWORD index;
  if (t.free.size() > kFreeBeforeReuse || (t.used == kPages * kPageSize && !t.free.empty())) {
    index = t.free.front();
    t.free.pop_front();
  } else if (t.used < kPages * kPageSize) {
    index = t.used++;
    if (!g_pages[index >> kPageBits].load(std::memory_order_relaxed))
      g_pages[index >> kPageBits].store(new Slot[kPageSize], std::memory_order_release);
  } else {
    return nullptr;  // as many live objects as the table holds
  }
  Slot* s = SlotOf(index);
  obj->owner = nullptr;  // a copy of another handle's object is nobody's yet
  // Cycles through 1 to 4095: 4094 leads to 4095, and 4095 back to 1. Skipping 0 keeps each handle
  // value above the range of plain indexes.
  s->reuse = s->reuse % ((1u << kReuseBits) - 1) + 1;
  // Slot 0 on its first use gives 0x100000, on its second 0x200000.
  const DWORD v = ((s->reuse << kSlotBits) | index) << 2;
  // The object goes in before the value: a reader that sees the new handle's value is then sure to
  // see its object too.
  s->object.store(obj.release(), std::memory_order_release);
  s->value.store(v, std::memory_order_release);
  return ValueToHandle<HGDIOBJ>(v);
}

Object* Lookup(HGDIOBJ h) {
  const DWORD v = HandleToValue(h);
  if (v == 0 || (UINT_PTR)h > 0xFFFFFFFFu) return nullptr;
  Slot* s = SlotOf((v >> 2) & ((1u << kSlotBits) - 1));
  // The whole value is compared, reuse count included, so 0x100000 fails once slot 0 has been
  // given out again as 0x200000.
  if (!s || s->value.load(std::memory_order_acquire) != v) return nullptr;
  return s->object.load(std::memory_order_acquire);
}

// The type is checked before the cast, so a pen's or font's handle passed as an HDC gives null.
DC* AsDC(HDC h) {
  Object* o = Lookup(h);
  return (o && (o->type == OBJ_DC || o->type == OBJ_MEMDC)) ? static_cast<DC*>(o) : nullptr;
}

void Erase(HGDIOBJ h) {
  // Declared outside the locked block so the object is destroyed after the lock is released. The
  // mutex is not recursive, and a destructor that erased another handle under it would hang.
  std::unique_ptr<Object> gone;
  Table& t = table();
  {
    std::lock_guard lock(t.mu);
    const DWORD v = HandleToValue(h);
    const DWORD index = (v >> 2) & ((1u << kSlotBits) - 1);
    Slot* s = v && (UINT_PTR)h <= 0xFFFFFFFFu ? SlotOf(index) : nullptr;
    // A stale or repeated handle stops here; otherwise its slot would enter the free queue twice
    // and be given to two objects.
    if (!s || s->value.load(std::memory_order_relaxed) != v) return;
    // Cleared before the object is taken out, so lookups that start from here on already fail.
    s->value.store(0, std::memory_order_release);
    gone.reset(s->object.exchange(nullptr, std::memory_order_acq_rel));
    t.free.push_back(index);
  }
}

COLORREF ResolveColor(DC* dc, COLORREF c) {
  // The low 16 bits index the DC's palette: 0x01000003 is entry 3. Without a DC or palette, or
  // past its end, the colour is black. Other forms just lose their high byte.
  if ((c >> 24) == 1) {  // PALETTEINDEX
    Palette* pal = dc ? As<Palette>(dc->st.palette, OBJ_PAL) : nullptr;
    UINT i = c & 0xFFFF;
    if (pal && i < pal->entries.size()) {
      const PALETTEENTRY& e = pal->entries[i];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return 0;
  }
  return c & 0xFFFFFF;
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// Goes through Insert like other objects; the stock flag is what makes DeleteObject leave the
// result alone.
template <class T>
HGDIOBJ MakeStock(DWORD type, auto&& init) {
  auto o = std::make_unique<T>();
  o->type = type;
  o->stock = true;
  init(*o);
  return Insert(std::move(o));
}

HGDIOBJ StockFont(const char* face, LONG height, LONG weight, BYTE pitch) {
  return MakeStock<Font>(OBJ_FONT, [&](Font& f) {
    f.lf.lfHeight = height;
    f.lf.lfWeight = weight;
    f.lf.lfCharSet = GB2312_CHARSET;
    f.lf.lfPitchAndFamily = pitch;
    std::strncpy(f.lf.lfFaceName, face, LF_FACESIZE - 1);
  });
}

// Indexed by the Windows stock numbers up to DC_PEN; a number not filled in below stays null.
struct Stock {
  HGDIOBJ obj[DC_PEN + 1] = {};
  Stock() {
    auto brush = [](UINT style, COLORREF c) {
      return MakeStock<Brush>(OBJ_BRUSH, [&](Brush& b) { b.style = style, b.color = c; });
    };
    auto pen = [](UINT style, COLORREF c) {
      return MakeStock<Pen>(OBJ_PEN, [&](Pen& p) { p.style = style, p.color = c; });
    };
    obj[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
    obj[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
    obj[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
    obj[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
    obj[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
    obj[NULL_BRUSH] = brush(BS_NULL, 0);
    obj[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
    obj[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
    obj[NULL_PEN] = pen(PS_NULL, 0);
    // The Chinese system's faces: the GUI font and the system font are both 宋体 at 12 pixels.
    obj[OEM_FIXED_FONT] = StockFont("FixedSys", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    obj[ANSI_FIXED_FONT] = StockFont("Courier New", -12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    obj[ANSI_VAR_FONT] = StockFont("MS Sans Serif", -12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    obj[SYSTEM_FONT] = StockFont("宋体", 16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    obj[DEVICE_DEFAULT_FONT] = StockFont("宋体", 16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    obj[SYSTEM_FIXED_FONT] = StockFont("FixedSys", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    obj[DEFAULT_GUI_FONT] = StockFont("宋体", -12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    obj[DEFAULT_PALETTE] = MakeStock<Palette>(OBJ_PAL, [](Palette& p) {
      static const BYTE sys[20][3] = {
          {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
          {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
          {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
          {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
      for (auto& c : sys) p.entries.push_back({c[0], c[1], c[2], 0});
    });
    obj[DC_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
    obj[DC_PEN] = pen(PS_SOLID, 0);
  }
};

Stock& stock() {
  // Never freed, so stock handles remain usable by static destructors at exit.
  static Stock* s = new Stock;
  return *s;
}

}  // namespace

HGDIOBJ GetStockObject(int i) {
  if (i < 0 || i > DC_PEN || i == 9) return nullptr;
  return stock().obj[i];
}

DWORD GetObjectType(HGDIOBJ h) {
  Object* o = Lookup(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return o->type;
}

// The order of the tests matters: a stock object reports success and stays, even while selected.
// DCs are refused here, and other objects must first be out of every DC.
BOOL DeleteObject(HGDIOBJ h) {
  Object* o = Lookup(h);
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
  if (o->stock) return TRUE;
  if (o->selected > 0) return FALSE;  // still in a DC: Windows refuses too
  Erase(h);
  return TRUE;
}

void platform::SetGdiHandleOwner(HGDIOBJ h, void* owner) {
  // The pointer is only noted, not owned; a handle that is not open is ignored.
  if (Object* o = Lookup(h)) o->owner = owner;
}

void* platform::GetGdiHandleOwner(HGDIOBJ h) {
  const Object* o = Lookup(h);
  return o ? o->owner : nullptr;
}

// Changes nothing; the result only tells whether the handle is open.
BOOL UnrealizeObject(HGDIOBJ h) { return Lookup(h) != nullptr; }

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD styleCount,
                  const DWORD* styles) {
  if (!lb) return nullptr;
  UINT kind = style & PS_STYLE_MASK;
  // A user style needs 1 to 16 lengths; they are copied below, so the caller's array may go
  // afterwards.
  if (kind == PS_USERSTYLE && (!styles || styleCount == 0 || styleCount > 16)) return nullptr;
  auto p = std::make_unique<Pen>();
  p->type = OBJ_EXTPEN;
  p->extended = true;
  p->style = style;
  // Only geometric pens take the given width; cosmetic ones are one pixel wide.
  p->width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? (int)width : 1;
  p->color = lb->lbStyle == BS_NULL ? 0 : lb->lbColor;
  // A null brush makes the pen invisible: the style bits become PS_NULL and the type, cap and join
  // bits stay.
  if (lb->lbStyle == BS_NULL) p->style = (p->style & ~PS_STYLE_MASK) | PS_NULL;
  if (kind == PS_USERSTYLE) p->user.assign(styles, styles + styleCount);
  return (HPEN)Insert(std::move(p));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // An unknown style becomes solid instead of failing the call.
  if (style < 0 || style > PS_INSIDEFRAME) style = PS_SOLID;
  auto p = std::make_unique<Pen>();
  p->type = OBJ_PEN;
  p->style = (UINT)style;
  p->width = width < 0 ? -width : width;
  p->color = color;
  // Styled lines exist only one pixel wide: wider ones are drawn solid.
  if (p->width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) p->style = PS_SOLID;
  return (HPEN)Insert(std::move(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  // Only the x of the width point counts.
  return lp ? CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_unique<Brush>();
  b->type = OBJ_BRUSH;
  b->color = color;
  return (HBRUSH)Insert(std::move(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto b = std::make_unique<Brush>();
  b->type = OBJ_BRUSH;
  b->style = BS_HATCHED;
  b->hatch = (ULONG_PTR)hatch;
  b->color = color;
  return (HBRUSH)Insert(std::move(b));
}

// Copies the pixels, so the bitmap can be changed or deleted afterwards; CreateDIBPatternBrushPt
// relies on this.
HBRUSH CreatePatternBrush(HBITMAP hbm) {
  Bitmap* bm = AsBitmap(hbm);
  if (!bm) return nullptr;
  auto b = std::make_unique<Brush>();
  b->type = OBJ_BRUSH;
  b->style = BS_PATTERN;
  b->patW = bm->width;
  b->patH = bm->height;
  b->patMono = bm->bpp == 1;
  PixelView v = bm->View();
  // Packed row by row: in a pattern 8 wide, the pixel at x 2, y 1 is element 10.
  b->pattern.resize((size_t)bm->width * bm->height);
  for (int y = 0; y < bm->height; ++y)
    for (int x = 0; x < bm->width; ++x) b->pattern[(size_t)y * bm->width + x] = v.Row(y)[x] & 0xFFFFFF;
  return (HBRUSH)Insert(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  // The style decides what lbHatch carries: a hatch number for BS_HATCHED, a bitmap handle for the
  // pattern styles.
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8: return CreatePatternBrush((HBITMAP)lb->lbHatch);
    case BS_NULL: {
      auto b = std::make_unique<Brush>();
      b->type = OBJ_BRUSH;
      b->style = BS_NULL;
      return (HBRUSH)Insert(std::move(b));
    }
    default: return nullptr;
  }
}

int GetObjectA(HANDLE h, int c, LPVOID pv) {
  Object* o = Lookup((HGDIOBJ)h);
  if (!o) return 0;
  // With no buffer the answer is the size needed. Otherwise at most c bytes are copied and their
  // number returned, so a short buffer gets the leading part; a c of 0 or less gives 0.
  auto give = [&](const void* src, int size) {
    if (!pv) return size;
    int n = c < size ? c : size;
    if (n <= 0) return 0;
    std::memcpy(pv, src, (size_t)n);
    return n;
  };
  switch (o->type) {
    case OBJ_PEN: {
      auto* p = static_cast<Pen*>(o);
      LOGPEN lp{p->style, {p->width, 0}, p->color};
      return give(&lp, sizeof lp);
    }
    case OBJ_EXTPEN: {
      auto* p = static_cast<Pen*>(o);
      std::vector<char> buf(sizeof(EXTLOGPEN) + p->user.size() * sizeof(DWORD));
      auto* e = reinterpret_cast<EXTLOGPEN*>(buf.data());
      e->elpPenStyle = p->style;
      e->elpWidth = (DWORD)p->width;
      e->elpBrushStyle = (p->style & PS_STYLE_MASK) == PS_NULL ? BS_NULL : BS_SOLID;
      e->elpColor = p->color;
      e->elpNumEntries = (DWORD)p->user.size();
      for (size_t i = 0; i < p->user.size(); ++i) e->elpStyleEntry[i] = p->user[i];
      // EXTLOGPEN already includes one style entry, so the size is counted from where the entries
      // begin: a pen without any reports only the fields before them.
      int size = (int)(offsetof(EXTLOGPEN, elpStyleEntry) + p->user.size() * sizeof(DWORD));
      return give(buf.data(), size);
    }
    case OBJ_BRUSH: {
      auto* b = static_cast<Brush*>(o);
      LOGBRUSH lb{b->style, b->color, b->hatch};
      return give(&lb, sizeof lb);
    }
    case OBJ_FONT: return give(&static_cast<Font*>(o)->lf, sizeof(LOGFONTA));
    case OBJ_PAL: {
      WORD n = (WORD)static_cast<Palette*>(o)->entries.size();
      // A palette reports only its number of entries, as a WORD.
      return give(&n, sizeof n);
    }
    case OBJ_BITMAP: {
      auto* b = static_cast<Bitmap*>(o);
      BITMAP bm{};
      bm.bmWidth = b->width;
      bm.bmHeight = b->height;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = (WORD)b->bpp;
      // Rows of an ordinary bitmap are rounded up to 16 bits: 17 pixels at 1 bit take 4 bytes. A
      // DIB reports its stored stride.
      bm.bmWidthBytes = b->dib ? b->dibStride : ((b->width * b->bpp + 15) / 16) * 2;
      // Points into the object's own pixels, so it is good only while the bitmap exists.
      bm.bmBits = b->dib ? b->dibStore.data() : nullptr;
      // The fuller DIBSECTION is given only when the buffer holds all of it; a smaller or null
      // buffer is answered as for BITMAP.
      if (b->dib && pv && c >= (int)sizeof(DIBSECTION)) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->width;
        // In a DIB header a negative height marks rows stored from the top down.
        ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = (WORD)b->bpp;
        ds.dsBmih.biCompression = b->compression;
        ds.dsBmih.biSizeImage = (DWORD)(b->dibStride * b->height);
        ds.dsBmih.biClrUsed = (DWORD)b->colors.size();
        std::memcpy(ds.dsBitfields, b->masks, sizeof ds.dsBitfields);
        return give(&ds, sizeof ds);
      }
      return give(&bm, sizeof bm);
    }
    default: return 0;
  }
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT) {
  // The caller's packed DIB does not say its length: it is read as far as its header says.
  if (!packedDib) return nullptr;
  const auto* h = static_cast<const BITMAPINFOHEADER*>(packedDib);
  if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biWidth <= 0 || h->biWidth > 4096 || h->biHeight == 0 ||
      h->biHeight > 4096 || h->biHeight < -4096)
    return nullptr;
  size_t rows = (size_t)(h->biHeight < 0 ? -h->biHeight : h->biHeight);
  // DIB rows are padded to 4 bytes: 17 pixels at 24 bits are 408 bits, so 52 bytes.
  size_t stride = (((size_t)h->biWidth * h->biBitCount + 31) / 32) * 4;
  // Up to 8 bits a colour table follows, where a biClrUsed of 0 means the full one: 256 entries at
  // 8 bits.
  size_t colors = h->biBitCount <= 8 ? (h->biClrUsed ? h->biClrUsed : (1u << h->biBitCount)) : 0;
  size_t masks = h->biCompression == BI_BITFIELDS ? 12 : 0;
  size_t size = h->biSize + masks + colors * 4 + stride * rows;
  HBITMAP bm = platform::BitmapFromPackedDib(packedDib, size, false);
  if (!bm) return nullptr;
  HBRUSH b = CreatePatternBrush(bm);
  // The brush has its own copy of the pixels, so the temporary bitmap goes whether or not the
  // brush was made.
  DeleteObject(bm);
  return b;
}
