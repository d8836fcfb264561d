#pragma once
// The layer's own GDI objects behind the handles: pens, brushes, fonts, bitmaps, regions, palettes
// and device contexts. Only the GDI implementation files include this.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32/Surface.h"
#include "win32/WinGdi.h"

namespace platform::gdi {

struct DrawRecord;

struct Object {
  DWORD type = 0;
  bool stock = false;
  int selected = 0;  // how many DCs hold it; DeleteObject of a selected object fails
  void* owner = nullptr;  // the class-library wrapper holding the handle (GdiHandleOwner.h)
  virtual ~Object() = default;
};

struct Pen : Object {
  UINT style = PS_SOLID;  // full style word, type and caps included
  int width = 1;
  COLORREF color = 0;
  std::vector<DWORD> user;  // PS_USERSTYLE dashes
  bool extended = false;
  int Kind() const { return (int)(style & PS_STYLE_MASK); }
};

struct Bitmap;

struct Brush : Object {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  ULONG_PTR hatch = 0;
  // BS_PATTERN: a copy of the pattern taken when the brush was made; mono patterns use the DC's
  // text and background colours at paint time.
  int patW = 0, patH = 0;
  bool patMono = false;
  std::vector<uint32_t> pattern;  // 0x00RRGGBB; for mono 0 or 0xFFFFFF
};

class FontFace;

struct Font : Object {
  LOGFONTA lf{};
  // The face last resolved for it and the device height it was resolved at (under the font lock).
  std::shared_ptr<FontFace> face;
  int faceHeight = 0;
};

// Pixels of a bitmap, a window surface or a printer page as a drawing target.
struct PixelView {
  uint32_t* base = nullptr;  // row 0
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;  // in pixels; negative for bottom-up memory
  bool mono = false;     // a 1-bpp bitmap: pixels are 0 or 0xFFFFFF
  uint32_t* Row(int y) const { return base + (ptrdiff_t)y * stride; }
  bool Valid() const { return base && width > 0 && height > 0; }
};

struct Bitmap : Object {
  ~Bitmap() override;  // hands a large pixel buffer on to the next bitmap of its size
  int width = 0, height = 0;
  int bpp = 32;  // as created; 1 means monochrome
  std::vector<uint32_t> own;  // 0x00RRGGBB, top-down, unless the DIB bits are used directly
  // DIB sections: the bits the caller writes. 32-bpp ones are drawn on in place; others are
  // converted to `own` before and back after each drawing call.
  bool dib = false;
  bool topDown = false;
  std::vector<uint8_t> dibStore;
  std::vector<RGBQUAD> colors;  // DIB colour table
  int dibStride = 0;            // bytes per row, DWORD aligned
  DWORD compression = BI_RGB;
  DWORD masks[3] = {0, 0, 0};
  bool inPlace() const { return dib && bpp == 32; }
  PixelView View();
  void PullFromDib();  // dib bits -> own
  void PushToDib();    // own -> dib bits
};

struct Rgn : Object {
  Region rgn;
};

struct Palette : Object {
  std::vector<PALETTEENTRY> entries;
};

enum class DcKind { Window, Memory, Printer, Info };

struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF textColor = 0;
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int fillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int charExtra = 0;
  int arcDirection = AD_COUNTERCLOCKWISE;
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0}, viewportOrg{0, 0};
  SIZE windowExt{1, 1}, viewportExt{1, 1};
  POINT current{0, 0};
  POINT brushOrg{0, 0};
  std::optional<Region> clip;  // device coordinates; none = whole surface
  // Changes with every change of `clip` (NewClipStamp), so a DC knows its cached clip is current.
  uint64_t clipStamp = 0;
};

// A stamp never handed out before: what a changed clip region is told apart by.
uint64_t NewClipStamp();

struct Page;

struct DC : Object {
  DcKind kind = DcKind::Window;
  HDC self = nullptr;
  Surface* surface = nullptr;  // window DCs
  POINT origin{0, 0};          // surface position of device (0,0)
  Region visible;              // surface coordinates
  bool hasVisible = false;     // memory and printer DCs have no window clipping
  HWND owner = nullptr;
  DcState st;
  std::vector<DcState> saved;
  int dpi = 96;
  std::unique_ptr<Page> page;  // printer DCs: the document being printed

  // The current target, and the clip in device coordinates within it. The clip is worked out
  // again only when the target, the clip region or the window's visible part has changed since the
  // last call: drawing calls take it by reference and copy nothing.
  PixelView Target();
  const Region& DeviceClip() { return DeviceClip(Target()); }
  const Region& DeviceClip(const PixelView& target);
  // Its bounding box, as of the last DeviceClip call.
  const RECT& DeviceClipBounds() const { return clipCache.bounds; }
  // Call after changing `visible` or `origin`.
  void ForgetDeviceClip() { clipCache.valid = false; }
  // The clip rectangle a drawing call last found for its row, tried first by the next one (a
  // report's cells are drawn row by row through a clip of thousands of rectangles).
  size_t clipBandHint = 0;
  // The objects st.bitmap and st.pen name, looked up once while the same handle stays selected (a
  // selected object cannot be deleted, and a handle never names a later object).
  Bitmap* SelectedBitmap();
  Pen* SelectedPen();
  // Call whenever st.pen or st.bitmap changes.
  void ForgetSelected() { bitmapHandle = penHandle = nullptr, bitmapObject = nullptr, penObject = nullptr; }
  ~DC() override;

 private:
  HGDIOBJ bitmapHandle = nullptr, penHandle = nullptr;
  Bitmap* bitmapObject = nullptr;
  Pen* penObject = nullptr;
  struct ClipCache {
    bool valid = false;
    const uint32_t* base = nullptr;
    int width = 0, height = 0;
    uint64_t stamp = 0;
    Region region;
    RECT bounds{0, 0, 0, 0};  // the region's, worked out once (a clip of changed cells has thousands)
  } clipCache;
};

// The handle table.
HGDIOBJ Insert(std::unique_ptr<Object> obj);
Object* Lookup(HGDIOBJ h);
template <class T>
T* As(HGDIOBJ h, DWORD type) {
  Object* o = Lookup(h);
  return (o && o->type == type) ? static_cast<T*>(o) : nullptr;
}
DC* AsDC(HDC h);
inline Pen* AsPen(HGDIOBJ h) {
  Object* o = Lookup(h);
  return (o && (o->type == OBJ_PEN || o->type == OBJ_EXTPEN)) ? static_cast<Pen*>(o) : nullptr;
}
inline Brush* AsBrush(HGDIOBJ h) { return As<Brush>(h, OBJ_BRUSH); }
inline Font* AsFont(HGDIOBJ h) { return As<Font>(h, OBJ_FONT); }
inline Bitmap* AsBitmap(HGDIOBJ h) { return As<Bitmap>(h, OBJ_BITMAP); }
inline Rgn* AsRgn(HGDIOBJ h) { return As<Rgn>(h, OBJ_REGION); }
void Erase(HGDIOBJ h);

// Colours: COLORREF keeps red in the low byte, pixels keep it in bits 16-23.
inline uint32_t ToPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ToColorRef(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
// What a palette-relative or explicit colour means on a true-colour device.
COLORREF ResolveColor(DC* dc, COLORREF c);
inline uint32_t MonoOf(uint32_t px, uint32_t bk) { return px == bk ? 0xFFFFFF : 0; }

}  // namespace platform::gdi
