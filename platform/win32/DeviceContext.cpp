/*
 * Keeps the state of device contexts for windows, memory bitmaps, printer pages and plain
 * information queries, and works out which pixels and which clip region drawing may use. Calls
 * turn a handle into a DC through AsDC and give a failure value if that finds none; Target then
 * picks the pixels for the DC's kind and DeviceClip the area within them. Pens, brushes, fonts and
 * bitmaps carry a selected count with one hold for each current or saved state that refers to
 * them. Creating, selecting, saving, restoring and destroying must keep those holds balanced;
 * palettes are not counted.
 */
#include <cmath>
#include <cstring>
#include <atomic>
#include <mutex>

#include "win32/GdiObjects.h"
#include "win32/Printing.h"
#include "win32/WinUser.h"

using namespace platform::gdi;

namespace platform::gdi {

// The base is the top row and the stride is in pixels, so callers can ignore the row order. A
// bottom-up DIB starts at its last stored row and steps backwards: at width 4 and height 3 the
// base is pixel 8 and the stride -4, which puts row 2 at pixel 0. The view points into the
// bitmap's own storage and must not outlive it.
PixelView Bitmap::View() {
  PixelView v;
  v.width = width;
  v.height = height;
  v.mono = bpp == 1;
  if (inPlace()) {
    auto* bits = reinterpret_cast<uint32_t*>(dibStore.data());
    if (topDown) {
      v.base = bits;
      v.stride = width;
    } else {
      v.base = bits + (ptrdiff_t)(height - 1) * width;
      v.stride = -(ptrdiff_t)width;
    }
  } else {
    v.base = own.data();
    v.stride = width;
  }
  return v;
}

// An empty view means there is nothing to draw on: a window without a sized surface, a printer
// without a page, or an information DC.
PixelView DC::Target() {
  switch (kind) {
    case DcKind::Window:
      if (surface && surface->width > 0 && surface->height > 0)
        return {surface->pixels.data(), surface->width, surface->height, surface->width, false};
      return {};
    case DcKind::Memory: {
      Bitmap* b = SelectedBitmap();
      return b ? b->View() : PixelView{};
    }
    case DcKind::Printer: return page ? page->View() : PixelView{};
    case DcKind::Info: return {};
  }
  return {};
}

// The looked-up object is cached with the handle it came from, which saves a lookup on each
// drawing call. A lookup that found nothing is not cached but tried again.
Bitmap* DC::SelectedBitmap() {
  if (bitmapHandle != st.bitmap || bitmapObject == nullptr) {
    bitmapHandle = st.bitmap;
    bitmapObject = AsBitmap(st.bitmap);
  }
  return bitmapObject;
}

Pen* DC::SelectedPen() {
  if (penHandle != st.pen || penObject == nullptr) {
    penHandle = st.pen;
    penObject = AsPen(st.pen);
  }
  return penObject;
}

// Stamps only need to differ from one another, so relaxed ordering is enough.
uint64_t NewClipStamp() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The cached region is reused while the pixels, their size and the clip stamp are the same. The
// origin and the visible region are not part of that test, so code that changes them must call
// ForgetDeviceClip, as CreateSurfaceDC does.
const Region& DC::DeviceClip(const PixelView& v) {
  ClipCache& c = clipCache;
  if (c.valid && c.base == v.base && c.width == v.width && c.height == v.height && c.stamp == st.clipStamp)
    return c.region;
  // The order matters: the surface bounds and the visible region are in surface coordinates, while
  // st.clip is in the DC's own. With origin (100, 50), an 800 by 600 surface becomes (-100, -50)
  // to (700, 550) before the clip is applied.
  Region r(RECT{0, 0, v.width, v.height});
  if (hasVisible) r.Intersect(visible);
  r.Offset(-origin.x, -origin.y);
  if (st.clip) r.Intersect(*st.clip);
  c.region = std::move(r);
  c.bounds = c.region.Bounds();
  c.valid = true;
  c.base = v.base;
  c.width = v.width;
  c.height = v.height;
  c.stamp = st.clipStamp;
  return c.region;
}

// Gives back one hold for every slot of the current state and of each state still saved, so a DC
// may be destroyed without matching RestoreDC calls.
DC::~DC() {
  auto release = [](HGDIOBJ h) {
    if (Object* o = Lookup(h)) --o->selected;
  };
  release(st.pen), release(st.brush), release(st.font), release(st.bitmap);
  for (DcState& s : saved) release(s.pen), release(s.brush), release(s.font), release(s.bitmap);
}

}  // namespace platform::gdi

namespace {

HBITMAP g_defaultBitmap = nullptr;

// One monochrome 1 by 1 bitmap serves every new memory DC. Its stock flag is what lets
// SelectObject put it into several DCs at once.
HBITMAP DefaultBitmapHandle() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto b = std::make_unique<Bitmap>();
    b->type = OBJ_BITMAP;
    b->stock = true;
    b->width = b->height = 1;
    b->bpp = 1;
    b->own.assign(1, 0xFFFFFF);
    g_defaultBitmap = (HBITMAP)Insert(std::move(b));
  });
  return g_defaultBitmap;
}

void Hold(HGDIOBJ h) {
  if (Object* o = Lookup(h)) ++o->selected;
}
void Release(HGDIOBJ h) {
  if (Object* o = Lookup(h)) --o->selected;
}

HDC NewDC(DcKind kind) {
  auto dc = std::make_unique<DC>();
  dc->type = kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  dc->kind = kind;
  dc->st.pen = (HPEN)GetStockObject(BLACK_PEN);
  dc->st.brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
  dc->st.font = (HFONT)GetStockObject(SYSTEM_FONT);
  dc->st.palette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
  if (kind == DcKind::Memory) dc->st.bitmap = DefaultBitmapHandle();
  Hold(dc->st.pen), Hold(dc->st.brush), Hold(dc->st.font), Hold(dc->st.bitmap);
  // The raw pointer is taken before the move, which leaves dc empty; the handle exists only once
  // Insert returns.
  DC* raw = dc.get();
  raw->self = (HDC)Insert(std::move(dc));
  return raw->self;
}

}  // namespace

namespace platform {

// The surface is kept as a plain pointer, so it must outlive the DC or its last use for drawing.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& visible, HWND owner) {
  HDC h = NewDC(gdi::DcKind::Window);
  DC* dc = AsDC(h);
  dc->surface = surface;
  dc->origin = origin;
  dc->visible = visible;
  dc->hasVisible = true;
  dc->ForgetDeviceClip();
  dc->owner = owner;
  return h;
}

void DestroySurfaceDC(HDC h) {
  if (AsDC(h)) Erase(h);
}

namespace gdi {
HDC NewMemoryDC() { return NewDC(DcKind::Memory); }
HDC NewInfoDC() { return NewDC(DcKind::Info); }
HDC NewPrinterDC(int dpi) {
  HDC h = NewDC(DcKind::Printer);
  AsDC(h)->dpi = dpi;
  return h;
}
}  // namespace gdi

}  // namespace platform

// Only the resolution is taken from the source DC; the new one starts with the default objects and
// the 1 by 1 bitmap.
HDC CreateCompatibleDC(HDC hdc) {
  HDC h = NewDC(DcKind::Memory);
  if (DC* src = AsDC(hdc)) AsDC(h)->dpi = src->dpi;
  return h;
}

BOOL DeleteDC(HDC hdc) {
  DC* dc = AsDC(hdc);
  if (!dc || dc->kind == DcKind::Window) return FALSE;  // window DCs go back through ReleaseDC
  Erase(hdc);
  return TRUE;
}

HWND WindowFromDC(HDC hdc) {
  DC* dc = AsDC(hdc);
  return dc ? dc->owner : nullptr;
}

BOOL GdiFlush() { return TRUE; }

// The copy takes its own hold on each object, so an object selected at the time of saving stays
// counted after another replaces it. The returned depth can be passed to RestoreDC.
int SaveDC(HDC hdc) {
  DC* dc = AsDC(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  DcState& s = dc->saved.back();
  Hold(s.pen), Hold(s.brush), Hold(s.font), Hold(s.bitmap);
  return (int)dc->saved.size();
}

BOOL RestoreDC(HDC hdc, int n) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  int depth = (int)dc->saved.size();
  // A negative n counts back from the latest save: with three saved states, -1 becomes 3 and -3
  // becomes 1, while -4 becomes 0 and is refused.
  if (n < 0) n = depth + 1 + n;
  if (n <= 0 || n > depth) return FALSE;
  Release(dc->st.pen), Release(dc->st.brush), Release(dc->st.font), Release(dc->st.bitmap);
  dc->st = dc->saved[(size_t)n - 1];
  // The cached pen and bitmap pointers belong to the state just replaced.
  dc->ForgetSelected();
  // The restored state keeps the holds it took when saved; later saves are dropped.
  for (size_t i = (size_t)n; i < dc->saved.size(); ++i) {
    DcState& s = dc->saved[i];
    Release(s.pen), Release(s.brush), Release(s.font), Release(s.bitmap);
  }
  // Slot n goes too, without a release, because its holds now belong to the current state.
  dc->saved.resize((size_t)n - 1);
  return TRUE;
}

// Returns the object that was replaced so the caller can select it back. Regions are the
// exception: they set the clip and return the kind of region that results, not a handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DC* dc = AsDC(hdc);
  Object* o = Lookup(h);
  if (!dc || !o) return nullptr;
  auto swap = [&](auto& slot) -> HGDIOBJ {
    HGDIOBJ old = slot;
    // A painter selects its font again for every cell: the same object keeps its hold as it is.
    if (old == h) return old;
    dc->ForgetSelected();
    Release(old);
    // The hold moves with the slot: the old object was released above and the new one is counted
    // below.
    slot = (std::remove_reference_t<decltype(slot)>)h;
    ++o->selected;
    return old;
  };
  switch (o->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return swap(dc->st.pen);
    case OBJ_BRUSH: return swap(dc->st.brush);
    case OBJ_FONT: return swap(dc->st.font);
    case OBJ_BITMAP: {
      if (dc->kind != DcKind::Memory) return nullptr;
      // A bitmap lives in one memory DC at a time.
      if (o->selected > 0 && dc->st.bitmap != h && !o->stock) return nullptr;
      return swap(dc->st.bitmap);
    }
    case OBJ_REGION: {
      SelectClipRgn(hdc, (HRGN)h);
      platform::Region r = dc->DeviceClip();
      if (r.IsEmpty()) return (HGDIOBJ)(UINT_PTR)NULLREGION;
      return (HGDIOBJ)(UINT_PTR)(r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION);
    }
    default: return nullptr;
  }
}

// The palette handle is swapped without touching any selected count, so selection does not mark a
// palette as in use.
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
  DC* dc = AsDC(hdc);
  if (!dc || !As<Palette>(pal, OBJ_PAL)) return nullptr;
  HPALETTE old = dc->st.palette;
  dc->st.palette = pal;
  return old;
}

UINT RealizePalette(HDC hdc) { return AsDC(hdc) ? 0 : GDI_ERROR; }

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DC* dc = AsDC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->st.bitmap;
    case OBJ_PAL: return dc->st.palette;
    default: return nullptr;
  }
}

// Defines a setter that returns the previous value and a matching getter. Values are stored
// unchecked; the bad value is returned only when the handle is not a DC.
#define DC_ATTRIBUTE(Set, Get, Type, field, bad)   \
  Type Set(HDC hdc, Type v) {                       \
    DC* dc = AsDC(hdc);                             \
    if (!dc) return bad;                            \
    Type old = dc->st.field;                        \
    dc->st.field = v;                               \
    return old;                                     \
  }                                                 \
  Type Get(HDC hdc) {                               \
    DC* dc = AsDC(hdc);                             \
    return dc ? dc->st.field : bad;                 \
  }

DC_ATTRIBUTE(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID)
DC_ATTRIBUTE(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR)
DC_ATTRIBUTE(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, (int)0x80000000)
DC_ATTRIBUTE(SetDCBrushColor, GetDCBrushColor, COLORREF, dcBrushColor, CLR_INVALID)
DC_ATTRIBUTE(SetDCPenColor, GetDCPenColor, COLORREF, dcPenColor, CLR_INVALID)
#undef DC_ATTRIBUTE

#define DC_MODE(Set, Get, field, lo, hi)    \
  int Set(HDC hdc, int v) {                 \
    DC* dc = AsDC(hdc);                     \
    if (!dc || v < (lo) || v > (hi)) return 0; \
    int old = dc->st.field;                 \
    dc->st.field = v;                       \
    return old;                             \
  }                                         \
  int Get(HDC hdc) {                        \
    DC* dc = AsDC(hdc);                     \
    return dc ? dc->st.field : 0;           \
  }

DC_MODE(SetBkMode, GetBkMode, bkMode, TRANSPARENT, OPAQUE)
DC_MODE(SetROP2, GetROP2, rop2, R2_BLACK, R2_WHITE)
DC_MODE(SetPolyFillMode, GetPolyFillMode, fillMode, ALTERNATE, WINDING)
DC_MODE(SetStretchBltMode, GetStretchBltMode, stretchMode, BLACKONWHITE, HALFTONE)
DC_MODE(SetArcDirection, GetArcDirection, arcDirection, AD_COUNTERCLOCKWISE, AD_CLOCKWISE)
#undef DC_MODE

int SetGraphicsMode(HDC hdc, int) { return AsDC(hdc) ? GM_COMPATIBLE : 0; }

COLORREF GetNearestColor(HDC hdc, COLORREF c) {
  DC* dc = AsDC(hdc);
  if (!dc) return CLR_INVALID;
  c = ResolveColor(dc, c);
  PixelView v = dc->Target();
  // A monochrome target has two colours, chosen by the mean of the channels: RGB(200, 100, 90)
  // averages 130 and becomes white, RGB(200, 100, 80) averages 126 and becomes black.
  if (v.mono) return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 >= 128 ? RGB(255, 255, 255) : 0;
  return c;
}

namespace {
std::atomic<int> g_displayBpp{32};
}  // namespace

// Any depth other than 8 is taken as 32. The setting affects what GetDeviceCaps reports, not how
// pixels are stored here.
void platform::SetDisplayBitsPerPixel(int bpp) { g_displayBpp = bpp == 8 ? 8 : 32; }

int GetDeviceCaps(HDC hdc, int index) {
  DC* dc = AsDC(hdc);
  if (!dc) return 0;
  PixelView v = dc->Target();
  bool printer = dc->kind == DcKind::Printer;
  // The size starts as that of the target pixels, which is what a memory DC reports; the other
  // kinds replace it below. A new memory DC therefore reports 1 by 1 until a bitmap is selected.
  int w = v.width, h = v.height;
  if (dc->kind == DcKind::Window && dc->surface) w = dc->surface->width, h = dc->surface->height;
  if (dc->kind == DcKind::Info) w = GetSystemMetrics(0 /*SM_CXSCREEN*/), h = GetSystemMetrics(1 /*SM_CYSCREEN*/);
  if (printer) w = PrinterPageWidth(dc->dpi), h = PrinterPageHeight(dc->dpi);
  // The 8-bit setting applies to window and information DCs; memory and printer DCs do not report
  // a palette.
  bool palette = (dc->kind == DcKind::Window || dc->kind == DcKind::Info) && g_displayBpp == 8;
  switch (index) {
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return w;
    case VERTRES: return h;
    // Pixels are converted to millimetres through the DC's resolution: 800 pixels at 96 dpi give
    // 211.67, rounded to 212.
    case HORZSIZE: return (int)std::lround(w * 25.4 / dc->dpi);
    case VERTSIZE: return (int)std::lround(h * 25.4 / dc->dpi);
    // Monochrome is tested first, so a 1-bit bitmap reports 1 whatever the display setting.
    case BITSPIXEL: return v.mono ? 1 : (palette ? 8 : 32);
    case PLANES: return 1;
    case NUMCOLORS: return palette ? 20 : -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return dc->dpi;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return 20;
    case COLORRES: return palette ? 18 : 24;
    case PHYSICALWIDTH: return printer ? w : 0;
    case PHYSICALHEIGHT: return printer ? h : 0;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (palette ? RC_PALETTE : 0);
    case VREFRESH: return 60;
    case DESKTOPHORZRES: return w;
    case DESKTOPVERTRES: return h;
    default: return 0;
  }
}

BOOL GetDCOrgEx(HDC hdc, LPPOINT pt) {
  DC* dc = AsDC(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->origin;
  return TRUE;
}
