/*
 * Cuts equally wide cells out of one bitmap and copies them to a device context, directly or by
 * way of a scratch bitmap when stretching or a transparent colour is needed. The calls go Load,
 * BeginDraw, any number of Draw, EndDraw, with the cell size set before Load. All strips share one
 * source DC, so while one strip is between BeginDraw and EndDraw another must not call Draw
 * outside its own pair. DrawGlyph wraps the whole sequence for the shared glyph strip, which is
 * built and recoloured on first use.
 */
#include "uikit/TevImageStrip.h"

#include <cstring>
#include <string>
#include <vector>

#include "uikit/UikitBitmaps.h"

namespace {

HDC g_imageDC = nullptr;  // the strip's bitmap while drawing
HDC g_monoDC = nullptr;   // a monochrome scratch

void EnsureModuleDCs() {
  if (g_imageDC && g_monoDC) return;
  // Each DC is created on its own, so if one creation fails the other is kept and the next strip
  // constructed tries again for the missing one.
  if (!g_imageDC) g_imageDC = ::CreateCompatibleDC(nullptr);
  if (!g_monoDC) g_monoDC = ::CreateCompatibleDC(nullptr);
  if (!g_imageDC || !g_monoDC) AfxThrowResourceException();
}

// The glyphs, 9 x 9 each on magenta ('.'): down, up, left and right arrows, a cross, a check
// mark, an ellipsis, a plus and a minus.
const char* const kGlyphRows[9] = {
    "......... ......... ......... ......... ......... ......... ......... ......... .........",
    "......... ......... ....#.... ....#.... .#.....#. .......#. ......... ....#.... .........",
    "......... ....#.... ...##.... ....##... ..#...#.. ......##. ......... ....#.... .........",
    ".#######. ...###... ..###.... ....###.. ...#.#... .#...##.. ......... ....#.... .........",
    "..#####.. ..#####.. .####.... ....####. ....#.... .##.##... ......... .#######. .#######.",
    "...###... .#######. ..###.... ....###.. ...#.#... ..###.... ......... ....#.... .........",
    "....#.... ......... ...##.... ....##... ..#...#.. ...#..... .#..#..#. ....#.... .........",
    "......... ......... ....#.... ....#.... .#.....#. ......... ......... ....#.... .........",
    "......... ......... ......... ......... ......... ......... ......... ......... .........",
};

}  // namespace

void RegisterGlyphBitmap() {
  RegisterUikitBitmaps();  // also makes bitmap resources loadable by id
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDB_GLYPHS), RT_BITMAP)) return;
  const int count = 9, width = 9 * count, height = 9;
  // DIB rows are padded to a multiple of four bytes: 81 pixels take 243 bytes, rounded up to 244.
  const int stride = (width * 3 + 3) & ~3;
  static std::vector<BYTE> dib;  // resource data lives as long as the program
  // The zero fill also sets the header fields not assigned below, among them biCompression, where
  // 0 is BI_RGB.
  dib.assign(sizeof(BITMAPINFOHEADER) + (size_t)stride * height, 0);
  BITMAPINFOHEADER* header = (BITMAPINFOHEADER*)dib.data();
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = 24;
  for (int y = 0; y < height; ++y) {
    // A positive biHeight means the rows are stored bottom-up, so picture row 0 goes into the last
    // stored row, 8.
    BYTE* row = dib.data() + sizeof(BITMAPINFOHEADER) + (size_t)(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      // Each cell takes ten characters in the text, nine pixels and a space. For x = 20 that is
      // cell 2, column 2, so character 22.
      bool ink = kGlyphRows[y][(x / 9) * 10 + x % 9] == '#';
      row[x * 3] = ink ? 0 : 0xFF;  // blue
      row[x * 3 + 1] = 0;
      row[x * 3 + 2] = ink ? 0 : 0xFF;  // red
    }
  }
  platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(IDB_GLYPHS), dib.data(), dib.size());
}

CTevImageStrip::CTevImageStrip()
    : m_cxImage(16),
      m_cyImage(15),
      m_cxDest(0),
      m_cyDest(0),
      m_hBitmap(nullptr),
      m_hInstance(nullptr),
      m_nCount(0),
      m_bStretch(FALSE),
      m_crTransparent((COLORREF)-1) {
  EnsureModuleDCs();
}

CTevImageStrip::~CTevImageStrip() {
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
}

BOOL CTevImageStrip::Load(UINT resourceId, HINSTANCE instance) {
  if (!instance) instance = AfxGetResourceHandle();
  HBITMAP bmp = (HBITMAP)::LoadImage(instance, MAKEINTRESOURCE(resourceId), IMAGE_BITMAP, 0, 0,
                                     LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS);
  // The null module is where RegisterGlyphBitmap puts its picture, so this second try finds it
  // when the given module has none. The old bitmap is released further down, after a successful
  // load, so a failure leaves the strip as it was.
  if (!bmp) bmp = (HBITMAP)::LoadImage(nullptr, MAKEINTRESOURCE(resourceId), IMAGE_BITMAP, 0, 0,
                                       LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS);
  if (!bmp) return FALSE;
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hBitmap = bmp;
  m_hInstance = instance;
  BITMAP bm{};
  ::GetObject(bmp, sizeof(bm), &bm);
  // Counts whole cells with the width valid at this moment: 81 pixels at 9 give 9. Changing
  // m_cxImage later leaves the count stale.
  m_nCount = m_cxImage > 0 ? bm.bmWidth / m_cxImage : 0;
  return TRUE;
}

void CTevImageStrip::MapSystemColours() {
  if (!m_hBitmap) return;
  static const struct {
    COLORREF file;
    int sys;
  } kMap[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
              {RGB(128, 128, 128), COLOR_BTNSHADOW},
              {RGB(192, 192, 192), COLOR_BTNFACE},
              {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
  BITMAP bm{};
  ::GetObject(m_hBitmap, sizeof(bm), &bm);
  HDC screen = ::GetDC(nullptr);
  HBITMAP copy = ::CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
  ::ReleaseDC(nullptr, screen);
  HDC src = ::CreateCompatibleDC(nullptr), dst = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldSrc = ::SelectObject(src, m_hBitmap), oldDst = ::SelectObject(dst, copy);
  ::BitBlt(dst, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
  for (int x = 0; x < bm.bmWidth; ++x)
    for (int y = 0; y < bm.bmHeight; ++y) {
      // px keeps the colour read before any change, so one pass cannot map a pixel twice. A second
      // call would, because it starts from the recoloured bitmap; call this once after each Load.
      COLORREF px = ::GetPixel(dst, x, y);
      for (const auto& m : kMap)
        if (px == m.file) {
          COLORREF to = ::GetSysColor(m.sys);
          if (to != px) ::SetPixel(dst, x, y, to);
          break;
        }
    }
  ::SelectObject(src, oldSrc);
  ::SelectObject(dst, oldDst);
  ::DeleteDC(src);
  ::DeleteDC(dst);
  ::DeleteObject(m_hBitmap);
  // The strip now owns the screen-compatible copy. Magenta is not in the table, so the glyphs'
  // transparent colour is not replaced.
  m_hBitmap = copy;
}

void CTevImageStrip::BeginDraw(DrawState& state, int width, int height) {
  state.oldImage = ::SelectObject(g_imageDC, m_hBitmap);
  state.mono = ::CreateBitmap(m_cxImage + 2, m_cyImage + 2, 1, 1, nullptr);
  state.oldMono = ::SelectObject(g_monoDC, state.mono);
  // One missing size resets both: a width of 20 with height 0 draws at the cell's own size.
  if (width <= 0 || height <= 0) {
    width = m_cxImage;
    height = m_cyImage;
  }
  m_cxDest = width;
  m_cyDest = height;
  m_bStretch = width != m_cxImage || height != m_cyImage;
  // The scratch DC exists just for these two cases. Draw repeats the test, so the transparent
  // colour must not change until EndDraw.
  if (m_bStretch || m_crTransparent != (COLORREF)-1) {
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    m_memDC.CreateCompatibleDC(&screen);
    m_memBitmap.CreateCompatibleBitmap(&screen, m_cxImage + 2, m_cyImage + 2);
    ::ReleaseDC(nullptr, screen.Detach());
    // In MFC the returned pointer may be a temporary object that idle processing deletes, so
    // EndDraw has to follow within the same message handler.
    m_pOldMemBitmap = m_memDC.SelectObject(&m_memBitmap);
  }
}

void CTevImageStrip::Draw(CDC* dc, int x, int y, int index) {
  // The index is not checked here; cell 3 of a 9-pixel strip starts at x = 27, and a caller must
  // stay below m_nCount.
  bool viaMemory = m_bStretch || m_crTransparent != (COLORREF)-1;
  if (!viaMemory) {
    ::BitBlt(AfxHdcOf(dc), x, y, m_cxImage, m_cyImage, g_imageDC, index * m_cxImage, 0, SRCCOPY);
    return;
  }
  ::BitBlt(m_memDC.GetSafeHdc(), 0, 0, m_cxImage, m_cyImage, g_imageDC, index * m_cxImage, 0, SRCCOPY);
  if (m_crTransparent != (COLORREF)-1)
    TransparentTransfer(AfxHdcOf(dc), x, y, m_cxDest, m_cyDest);
  else
    ::StretchBlt(AfxHdcOf(dc), x, y, m_cxDest, m_cyDest, m_memDC.GetSafeHdc(), 0, 0, m_cxImage, m_cyImage,
                 SRCCOPY);
}

void CTevImageStrip::TransparentTransfer(HDC dest, int x, int y, int cx, int cy) {
  HDC src = m_memDC.GetSafeHdc();
  HDC a = ::CreateCompatibleDC(dest), m = ::CreateCompatibleDC(dest);
  // Made compatible with src, which has a colour bitmap selected. A fresh memory DC holds a
  // monochrome one, and a bitmap compatible with it would lose the colours.
  HBITMAP colour = ::CreateCompatibleBitmap(src, cx, cy);
  HBITMAP mask = ::CreateBitmap(cx, cy, 1, 1, nullptr);
  HGDIOBJ oldA = ::SelectObject(a, colour), oldM = ::SelectObject(m, mask);
  ::StretchBlt(a, 0, 0, cx, cy, src, 0, 0, m_cxImage, m_cyImage, SRCCOPY);
  // The mask: 1 where the picture has the key colour.
  COLORREF oldBk = ::SetBkColor(a, m_crTransparent);
  ::BitBlt(m, 0, 0, cx, cy, a, 0, 0, SRCCOPY);
  // Key pixels of the picture become black...
  ::SetBkColor(a, RGB(0, 0, 0));
  // When a monochrome bitmap is copied to a colour DC, 0 bits take the text colour and 1 bits the
  // background colour. White under opaque pixels leaves them unchanged in the AND; black wipes the
  // key pixels.
  COLORREF oldText = ::SetTextColor(a, RGB(255, 255, 255));
  ::BitBlt(a, 0, 0, cx, cy, m, 0, 0, SRCAND);
  ::SetBkColor(a, oldBk);
  ::SetTextColor(a, oldText);
  // ...the destination is cleared where the picture is opaque, and the picture ORed in.
  COLORREF destBk = ::SetBkColor(dest, RGB(255, 255, 255)), destText = ::SetTextColor(dest, RGB(0, 0, 0));
  ::BitBlt(dest, x, y, cx, cy, m, 0, 0, SRCAND);
  ::BitBlt(dest, x, y, cx, cy, a, 0, 0, SRCPAINT);
  ::SetBkColor(dest, destBk);
  ::SetTextColor(dest, destText);
  ::SelectObject(a, oldA);
  ::SelectObject(m, oldM);
  ::DeleteObject(colour);
  ::DeleteObject(mask);
  ::DeleteDC(a);
  ::DeleteDC(m);
}

void CTevImageStrip::EndDraw(DrawState& state) {
  ::SelectObject(g_imageDC, state.oldImage);
  ::SelectObject(g_monoDC, state.oldMono);
  // GDI does not delete a bitmap that is selected into a DC, hence the reselecting above comes
  // first.
  if (state.mono) ::DeleteObject(state.mono);
  state = DrawState();
  m_cxDest = m_cyDest = 0;
  if (m_memDC.GetSafeHdc()) {
    m_memDC.SelectObject(m_pOldMemBitmap);
    m_memBitmap.DeleteObject();
    m_memDC.DeleteDC();
  }
}

CTevImageStrip& GetGlyphList() {
  // Built on the first call, so the DCs its constructor needs are not created during program
  // start.
  static CTevImageStrip glyphs;
  return glyphs;
}

BOOL EnsureGlyphList() {
  CTevImageStrip& g = GetGlyphList();
  if (g.m_hBitmap) return TRUE;
  RegisterGlyphBitmap();
  // Must precede Load, which divides by the width: with the default of 16 the 81-pixel strip would
  // count 5 cells instead of 9.
  g.m_cxImage = g.m_cyImage = 9;
  if (!g.Load(IDB_GLYPHS)) return FALSE;
  g.m_crTransparent = RGB(255, 0, 255);
  g.MapSystemColours();
  return TRUE;
}

void DrawGlyph(CDC* dc, int index, POINT* at) {
  if (!EnsureGlyphList()) return;
  CTevImageStrip& g = GetGlyphList();
  // Checked after the loading step because m_nCount is 0 until then.
  if (index < 0 || index >= g.m_nCount) return;
  CTevImageStrip::DrawState state;
  g.BeginDraw(state);
  g.Draw(dc, at->x, at->y, index);
  g.EndDraw(state);
}
