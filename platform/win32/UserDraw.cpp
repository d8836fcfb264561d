/*
 * Paints rectangles, 3D edges, window and button controls, regions and disabled-looking items onto
 * a DC. The rectangle calls turn logical coordinates into device ones with ToDevice, report the
 * shape to the recorder, and then paint through Fill, which opens a DrawScope and a Canvas for
 * each piece. Larger shapes are built from smaller ones: DrawFrameControl uses DrawEdge, FrameRect
 * and pixel glyphs, and FrameRgn hands a computed region to FillRgn. DrawStateA stands apart: it
 * renders an item into a scratch bitmap and stamps its ink onto the DC in other colours.
 */
#include <algorithm>
#include <cstring>

#include "win32/Coordinates.h"
#include "win32/Recording.h"
#include "win32/Stroke.h"

using namespace platform::gdi;
using platform::DrawKind;

namespace {

// Indexes as GetSysColor takes them. To pass one as a brush handle add one: kShadow3D + 1 is 17,
// which BrushArg turns back into 16.
enum { kShadow3D = 16, kFace3D = 15, kHilight3D = 20, kDkShadow3D = 21, kLight3D = 22, kWindowFrame = 6,
       kBtnText = 18, kGrayText = 17, kWindow = 5 };

// A brush handle of 1..31 means a system colour index plus one, as window classes give it.
struct BrushArg {
  HBRUSH handle = nullptr;
  bool temporary = false;
  explicit BrushArg(HBRUSH h) : handle(h) {
    auto v = (UINT_PTR)h;
    // Handle 6 becomes a new brush of system colour 5, which this object owns and deletes at the
    // end of the call. Other handles, null included, pass through and stay the caller's. A copy of
    // a temporary BrushArg would delete the same brush twice, so it must not be copied.
    if (v >= 1 && v <= 31) {
      handle = CreateSolidBrush(GetSysColor((int)v - 1));
      temporary = true;
    }
  }
  ~BrushArg() {
    if (temporary) DeleteObject(handle);
  }
};

// The rectangle is in device pixels, and rop2 says how the brush mixes with what is there. When
// the canvas is not Ok nothing is painted and the caller is not told.
void Fill(DC* dc, const RECT& dev, HBRUSH br, int rop2) {
  DrawScope scope(dc);
  Canvas cv(dc);
  if (cv.Ok()) cv.FillRect(dev, PaintOf(dc, br), rop2);
}

void FillColor(DC* dc, const RECT& dev, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  Fill(dc, dev, b, R2_COPYPEN);
  DeleteObject(b);
}

}  // namespace

int FillRect(HDC hdc, const RECT* rc, HBRUSH br) {
  DC* dc = AsDC(hdc);
  BrushArg b(br);
  // The check looks at b.handle, not br, because br may be a colour index that is no brush by
  // itself.
  if (!dc || !rc || !AsBrush(b.handle)) return FALSE;
  RECT dev = ToDevice(dc->st, *rc);
  if (platform::RecordingActive()) {
    platform::DrawCall c = platform::CallFrom(dc, DrawKind::Fill);
    c.rect = dev;
    c.brushColor = AsBrush(b.handle)->color;
    platform::RecordCall(std::move(c));
  }
  Fill(dc, dev, b.handle, R2_COPYPEN);
  return TRUE;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH br) {
  DC* dc = AsDC(hdc);
  BrushArg b(br);
  if (!dc || !rc || !AsBrush(b.handle)) return FALSE;
  RECT d = ToDevice(dc->st, *rc);
  if (d.right <= d.left || d.bottom <= d.top) return TRUE;
  if (platform::RecordingActive()) {
    platform::DrawCall c = platform::CallFrom(dc, DrawKind::Frame);
    c.rect = d;
    c.brushColor = AsBrush(b.handle)->color;
    platform::RecordCall(std::move(c));
  }
  // The top and bottom rows span the full width and the sides fill the rows between. For 0,0,10,10
  // the rows are 0 and 9, and the sides cover rows 1 to 8 in columns 0 and 9.
  Fill(dc, {d.left, d.top, d.right, d.top + 1}, b.handle, R2_COPYPEN);
  Fill(dc, {d.left, d.bottom - 1, d.right, d.bottom}, b.handle, R2_COPYPEN);
  Fill(dc, {d.left, d.top + 1, d.left + 1, d.bottom - 1}, b.handle, R2_COPYPEN);
  Fill(dc, {d.right - 1, d.top + 1, d.right, d.bottom - 1}, b.handle, R2_COPYPEN);
  return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
  DC* dc = AsDC(hdc);
  if (!dc || !rc) return FALSE;
  RECT d = ToDevice(dc->st, *rc);
  platform::RecordShape(dc, DrawKind::Invert, d);
  // R2_NOT flips the pixels and ignores the brush colour; the black brush is there only because
  // Fill needs one. A second call restores the pixels.
  Fill(dc, d, (HBRUSH)GetStockObject(BLACK_BRUSH), R2_NOT);
  return TRUE;
}

// A dotted frame drawn in XOR, so a second call takes it away.
BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
  DC* dc = AsDC(hdc);
  if (!dc || !rc) return FALSE;
  RECT d = ToDevice(dc->st, *rc);
  if (d.right <= d.left || d.bottom <= d.top) return TRUE;
  platform::RecordShape(dc, DrawKind::Frame, d);
  DrawScope scope(dc);
  Canvas cv(dc);
  if (!cv.Ok()) return TRUE;
  // The dots are gathered in a mask and plotted once. Both loops set the top-left corner, and
  // XORing it twice would wipe it out again.
  Mask m;
  RECT v = cv.Visible(d);
  m.Reset(v);
  // Dots are counted from the frame's own corner, not from the visible part, so a call under
  // another clip hits the same pixels and can erase them. With d.left 5 and v.left 8, the first
  // dot is at 9.
  for (int x = v.left; x < v.right; ++x)
    if ((x - d.left) % 2 == 0) m.Set(x, d.top), m.Set(x, d.bottom - 1);
  for (int y = v.top; y < v.bottom; ++y)
    if ((y - d.top) % 2 == 0) m.Set(d.left, y), m.Set(d.right - 1, y);
  cv.PlotMask(m, 0xFFFFFF, R2_XORPEN);
  return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags) {
  DC* dc = AsDC(hdc);
  if (!dc || !rc) return FALSE;
  RECT r = ToDevice(dc->st, *rc);
  if (platform::RecordingActive()) {
    platform::DrawCall c = platform::CallFrom(dc, DrawKind::Edge);
    c.rect = r;
    // The edge goes in the high 16 bits and the flags in the low 16: edge 5 with flags 0xF is
    // recorded as 0x0005000F.
    c.flags = (edge << 16) | (flags & 0xFFFF);
    platform::RecordCall(std::move(c));
  }
  // Each border is a pair of colours: top-left and bottom-right, outer ring then inner ring.
  struct Ring {
    UINT raised, sunken;
    int tlRaised, brRaised, tlSunken, brSunken;
  };
  // Soft swaps the top-left colours of the two raised rings; the sunken colours stay the same.
  bool soft = flags & BF_SOFT;
  const Ring rings[2] = {
      {BDR_RAISEDOUTER, BDR_SUNKENOUTER, soft ? kHilight3D : kLight3D, kDkShadow3D, kShadow3D, kHilight3D},
      {BDR_RAISEDINNER, BDR_SUNKENINNER, soft ? kLight3D : kHilight3D, kShadow3D, kDkShadow3D, kLight3D},
  };
  bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
  for (const Ring& ring : rings) {
    int tl = -1, br = -1;
    // Raised wins when both bits of a ring are set. A ring with neither bit is skipped without
    // shrinking r, so an inner ring alone sits at the outer edge.
    if (edge & ring.raised) tl = ring.tlRaised, br = ring.brRaised;
    else if (edge & ring.sunken) tl = ring.tlSunken, br = ring.brSunken;
    else continue;
    // Mono beats flat, and both give the ring a single colour on all sides.
    if (mono) tl = br = kWindowFrame;
    else if (flat) tl = br = (&ring == &rings[0]) ? kShadow3D : kFace3D;
    if (r.right - r.left < 1 || r.bottom - r.top < 1) break;
    COLORREF ctl = GetSysColor(tl), cbr = GetSysColor(br);
    // The order decides the shared corners: bottom and right are painted last, so the top-right
    // and bottom-left pixels take the bottom-right colour.
    if (flags & BF_TOP) FillColor(dc, {r.left, r.top, r.right, r.top + 1}, ctl);
    if (flags & BF_LEFT) FillColor(dc, {r.left, r.top, r.left + 1, r.bottom}, ctl);
    if (flags & BF_BOTTOM) FillColor(dc, {r.left, r.bottom - 1, r.right, r.bottom}, cbr);
    if (flags & BF_RIGHT) FillColor(dc, {r.right - 1, r.top, r.right, r.bottom}, cbr);
    // Only sides that were drawn move inwards, so the next ring and the middle reach the full edge
    // on the open sides.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
    FillColor(dc, r, GetSysColor(mono ? kWindow : kFace3D));
  // The caller gets back what is left inside the rings, in logical units. With an unscaled DC,
  // 0,0,100,100 with both rings on all four sides comes back as 2,2,98,98.
  if (flags & BF_ADJUST) {
    POINT a = ToLogical(dc->st, r.left, r.top), b = ToLogical(dc->st, r.right, r.bottom);
    *rc = {a.x, a.y, b.x, b.y};
  }
  return TRUE;
}

namespace {

// Glyphs of the frame controls as small pixel pictures, centred in the rectangle.
void DrawFrameGlyph(DC* dc, const RECT& r, const char* const* rows, int h, COLORREF color) {
  // The first row sets the width for all, so the rows of a picture must be equally long, and h
  // must not exceed the number of rows.
  int w = (int)strlen(rows[0]);
  // In a rectangle 16 wide, a 7-wide glyph starts 4 pixels in. A glyph larger than the rectangle
  // hangs over its edges, as nothing here clips it to r.
  int x0 = r.left + (r.right - r.left - w) / 2, y0 = r.top + (r.bottom - r.top - h) / 2;
  HBRUSH b = CreateSolidBrush(color);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[y][x] == '#') Fill(dc, {x0 + x, y0 + y, x0 + x + 1, y0 + y + 1}, b, R2_COPYPEN);
  DeleteObject(b);
}

// In these pictures '#' is ink and other characters are left unpainted. DrawFrameControl passes
// each row count by hand, so a change of height here needs a change there.
const char* const kClose[] = {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"};
// The blank rows count in the centring and so keep the bar low in the button.
const char* const kMin[] = {"......", "......", "......", "......", "......", "######", "######"};
const char* const kMax[] = {"#########", "#########", "#.......#", "#.......#", "#.......#", "#.......#", "#########"};
const char* const kRestore[] = {"..######", "..######", "..#....#", "######.#", "######.#", "#....###", "#....#..", "######.."};
const char* const kHelp[] = {"..###..", ".##.##.", ".....##", "....##.", "...##..", "...##..", ".......", "...##..", "...##.."};
const char* const kUp[] = {"...#...", "..###..", ".#####.", "#######"};
const char* const kDown[] = {"#######", ".#####.", "..###..", "...#..."};
const char* const kLeft[] = {"...#", "..##", ".###", "####", ".###", "..##", "...#"};
const char* const kRight[] = {"#...", "##..", "###.", "####", "###.", "##..", "#..."};
const char* const kCheck[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
const char* const kBullet[] = {".##.", "####", "####", ".##."};

}  // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state) {
  DC* dc = AsDC(hdc);
  if (!dc || !rc) return FALSE;
  RECT r = *rc;
  bool pushed = state & DFCS_PUSHED;
  COLORREF ink = GetSysColor((state & DFCS_INACTIVE) ? kGrayText : kBtnText);
  // A flat button gets only a one-pixel frame and its inside is not painted. Otherwise DrawEdge
  // also fills the face, and a pushed button uses the flat ring colours.
  auto button = [&] {
    if (state & DFCS_FLAT) FrameRect(hdc, &r, (HBRUSH)(UINT_PTR)(kShadow3D + 1));
    else DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | (pushed ? BF_FLAT : 0));
  };
  RECT g = r;
  // A pushed glyph moves one pixel right and down, while the border keeps to r.
  if (pushed) g.left += 1, g.right += 1, g.top += 1, g.bottom += 1;
  switch (type) {
    case DFC_CAPTION: {
      button();
      // The low byte picks the picture; the state bits such as pushed and inactive lie above it.
      // An unlisted kind leaves a bare button.
      UINT kind = state & 0xFF;
      if (kind == DFCS_CAPTIONCLOSE) DrawFrameGlyph(dc, g, kClose, 7, ink);
      else if (kind == DFCS_CAPTIONMIN) DrawFrameGlyph(dc, g, kMin, 7, ink);
      else if (kind == DFCS_CAPTIONMAX) DrawFrameGlyph(dc, g, kMax, 7, ink);
      else if (kind == DFCS_CAPTIONRESTORE) DrawFrameGlyph(dc, g, kRestore, 8, ink);
      else if (kind == DFCS_CAPTIONHELP) DrawFrameGlyph(dc, g, kHelp, 9, ink);
      return TRUE;
    }
    case DFC_SCROLL: {
      UINT kind = state & 0xFF;
      if (kind == DFCS_SCROLLSIZEGRIP) return TRUE;
      button();
      if (kind == DFCS_SCROLLUP) DrawFrameGlyph(dc, g, kUp, 4, ink);
      else if (kind == DFCS_SCROLLDOWN || kind == DFCS_SCROLLCOMBOBOX) DrawFrameGlyph(dc, g, kDown, 4, ink);
      else if (kind == DFCS_SCROLLLEFT) DrawFrameGlyph(dc, g, kLeft, 7, ink);
      else if (kind == DFCS_SCROLLRIGHT) DrawFrameGlyph(dc, g, kRight, 7, ink);
      return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      UINT kind = state & 0xFF;
      // Menu marks are black even when inactive, do not shift when pushed, and are drawn over
      // whatever background is there. Any kind but check and bullet gives the arrow.
      COLORREF menuInk = RGB(0, 0, 0);
      if (kind == DFCS_MENUCHECK) DrawFrameGlyph(dc, r, kCheck, 7, menuInk);
      else if (kind == DFCS_MENUBULLET) DrawFrameGlyph(dc, r, kBullet, 4, menuInk);
      else DrawFrameGlyph(dc, r, kRight, 7, menuInk);
      return TRUE;
    }
    case DFC_BUTTON: {
      if (state & DFCS_BUTTONPUSH) {
        button();
        return TRUE;
      }
      // Check boxes and radio buttons: a sunken white square or circle with the mark.
      bool radio = state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE);
      // The box is a square on the shorter side, set in the top-left corner: a 20 by 13 rectangle
      // gives a 13-pixel box at its left.
      int side = std::min(r.right - r.left, r.bottom - r.top);
      RECT box{r.left, r.top, r.left + side, r.top + side};
      if (radio) {
        HBRUSH face = CreateSolidBrush(GetSysColor((state & DFCS_INACTIVE) ? kFace3D : kWindow));
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(kShadow3D));
        HGDIOBJ ob = SelectObject(hdc, face), op = SelectObject(hdc, pen);
        Ellipse(hdc, box.left, box.top, box.right, box.bottom);
        // The old brush and pen go back first, since GDI objects must not be deleted while
        // selected into a DC.
        SelectObject(hdc, ob), SelectObject(hdc, op);
        DeleteObject(face), DeleteObject(pen);
        if (state & DFCS_CHECKED) DrawFrameGlyph(dc, box, kBullet, 4, ink);
      } else {
        DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
        // The two rings of the sunken edge take two pixels on each side. In a 13-pixel box this
        // leaves 9, and the 7-wide check mark is centred one pixel further in.
        RECT in{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
        FillRect(hdc, &in, (HBRUSH)(UINT_PTR)(((state & DFCS_INACTIVE) ? kFace3D : kWindow) + 1));
        if (state & DFCS_CHECKED) DrawFrameGlyph(dc, in, kCheck, 7, ink);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

// ---- Regions painted ----

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH br) {
  DC* dc = AsDC(hdc);
  Rgn* g = AsRgn(rgn);
  BrushArg b(br);
  if (!dc || !g || !AsBrush(b.handle)) return FALSE;
  DrawScope scope(dc);
  Canvas cv(dc);
  // A copy is moved to the DC's device origin, so the caller's region keeps its place.
  platform::Region dev = g->rgn;
  POINT o = ToDevice(dc->st, 0, 0);
  dev.Offset(o.x, o.y);
  platform::RecordShape(dc, DrawKind::Fill, dev.Bounds());
  // The call counts as done once recorded, even when there is no canvas to paint on.
  if (!cv.Ok()) return TRUE;
  BrushPaint p = PaintOf(dc, b.handle);
  for (const RECT& r : dev.Rects()) cv.FillRect(r, p, R2_COPYPEN);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  DC* dc = AsDC(hdc);
  return dc && FillRgn(hdc, rgn, dc->st.brush);
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  DC* dc = AsDC(hdc);
  Rgn* g = AsRgn(rgn);
  if (!dc || !g) return FALSE;
  // Goes through InvertRect, so each rectangle is converted and recorded on its own. The
  // rectangles must not overlap, since pixels inverted twice come back unchanged.
  for (const RECT& r : g->rgn.Rects()) InvertRect(hdc, &r);
  return TRUE;
}

// The frame is the region less itself shrunk by w and h (each pixel kept whose neighbours at that
// distance are not all inside).
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH br, int w, int h) {
  DC* dc = AsDC(hdc);
  Rgn* g = AsRgn(rgn);
  if (!dc || !g || w <= 0 || h <= 0) return FALSE;
  // For a 10 by 10 square with w and h of 1, the four shifts leave columns and rows 1 to 8 as
  // inner, so a one-pixel border remains. Only straight neighbours count: at an inward corner, the
  // pixel that touches the outside just diagonally is not framed.
  platform::Region inner = g->rgn;
  for (int dx : {-w, w}) {
    platform::Region s = g->rgn;
    s.Offset(dx, 0);
    inner.Intersect(s);
  }
  for (int dy : {-h, h}) {
    platform::Region s = g->rgn;
    s.Offset(0, dy);
    inner.Intersect(s);
  }
  platform::Region frame = g->rgn;
  frame.Subtract(inner);
  auto o = std::make_unique<Rgn>();
  o->type = OBJ_REGION;
  o->rgn = frame;
  // FillRgn takes a handle, so the frame goes into the handle table for this one call and is
  // deleted whatever the result.
  HRGN tmp = (HRGN)Insert(std::move(o));
  BOOL ok = FillRgn(hdc, tmp, br);
  DeleteObject(tmp);
  return ok;
}

// ---- DrawState: an item drawn plain, in one colour, or embossed as disabled ----

BOOL DrawStateA(HDC hdc, HBRUSH fore, DRAWSTATEPROC proc, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  UINT kind = flags & 0xF;
  const char* text = reinterpret_cast<const char*>(lData);
  // For text, wData is the length; 0 means zero-terminated text to be measured here, and null text
  // counts as empty.
  int len = kind == DST_TEXT || kind == DST_PREFIXTEXT ? (wData ? (int)wData : (text ? (int)strlen(text) : 0)) : 0;
  UINT textFmt = DT_SINGLELINE | DT_NOCLIP | (kind == DST_TEXT ? DT_NOPREFIX : 0) |
                 ((flags & DSS_HIDEPREFIX) ? DT_HIDEPREFIX : 0) | ((flags & DSS_PREFIXONLY) ? DT_PREFIXONLY : 0);
  // Only the missing dimension is measured: with cx 40 and cy 0, the width stays 40 and the height
  // comes from the item.
  if (cx == 0 || cy == 0) {
    SIZE sz{0, 0};
    if (kind == DST_TEXT || kind == DST_PREFIXTEXT) {
      RECT r{0, 0, 0, 0};
      DrawTextA(hdc, text, len, &r, textFmt | DT_CALCRECT);
      sz = {r.right, r.bottom};
    } else if (kind == DST_BITMAP) {
      BITMAP bm{};
      if (GetObjectA((HANDLE)lData, sizeof bm, &bm)) sz = {bm.bmWidth, bm.bmHeight};
    } else if (kind == DST_ICON) {
      ICONINFO ii{};
      if (GetIconInfo((HICON)lData, &ii)) {
        BITMAP bm{};
        GetObjectA(ii.hbmColor, sizeof bm, &bm);
        sz = {bm.bmWidth, bm.bmHeight};
        // GetIconInfo hands out new bitmaps that the caller must delete.
        DeleteObject(ii.hbmColor), DeleteObject(ii.hbmMask);
      }
    } else {
      sz = {(LONG)wData, (LONG)(lData & 0xFFFF)};
    }
    if (cx == 0) cx = sz.cx;
    if (cy == 0) cy = sz.cy;
  }
  if (cx <= 0 || cy <= 0) return TRUE;
  // The item is drawn once into a white scratch bitmap in black; its ink then becomes the mask.
  auto drawItem = [&](HDC target, int ox, int oy, bool plain) -> BOOL {
    switch (kind) {
      case DST_TEXT:
      case DST_PREFIXTEXT: {
        RECT r{ox, oy, ox + cx, oy + cy};
        return DrawTextA(target, text, len, &r, textFmt | ((flags & DSS_RIGHT) ? DT_RIGHT : 0)) != 0;
      }
      case DST_ICON: return DrawIconEx(target, ox, oy, (HICON)lData, cx, cy, 0, nullptr, DI_NORMAL);
      case DST_BITMAP: {
        HDC mem = CreateCompatibleDC(target);
        HGDIOBJ old = SelectObject(mem, (HBITMAP)lData);
        BOOL ok = BitBlt(target, ox, oy, cx, cy, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        return ok;
      }
      default: {
        if (!proc) return FALSE;
        POINT org;
        // The proc is told the size but not the position, so the origin is moved for it and put
        // back afterwards.
        SetViewportOrgEx(target, ox, oy, &org);
        BOOL ok = proc(target, lData, wData, cx, cy);
        SetViewportOrgEx(target, org.x, org.y, nullptr);
        (void)plain;
        return ok;
      }
    }
  };
  // A plain item needs no mask and is drawn straight onto the DC; the other states go through the
  // scratch bitmap.
  if ((flags & (DSS_MONO | DSS_DISABLED | DSS_UNION)) == 0) return drawItem(hdc, x, y, true);
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP scratch = CreateBitmap(cx, cy, 1, 32, nullptr);
  HGDIOBJ oldBm = SelectObject(mem, scratch);
  // White marks the pixels the item leaves alone, as stamp takes only darker ones for ink.
  PatBlt(mem, 0, 0, cx, cy, WHITENESS);
  // A new memory DC starts with the default font, so the caller's font is borrowed to match the
  // measured size.
  HGDIOBJ oldFont = SelectObject(mem, GetCurrentObject(hdc, OBJ_FONT));
  SetTextColor(mem, RGB(0, 0, 0));
  SetBkMode(mem, TRANSPARENT);
  drawItem(mem, 0, 0, false);
  SelectObject(mem, oldFont);
  Bitmap* b = AsBitmap(scratch);
  PixelView v = b->View();
  auto stamp = [&](int ox, int oy, COLORREF color, bool dither) {
    DrawScope scope(dc);
    Canvas cv(dc);
    if (!cv.Ok()) return;
    // Only the corner is converted; after that one scratch pixel covers one device pixel.
    POINT p = ToDevice(dc->st, ox, oy);
    uint32_t c = cv.Fit(ToPixel(color));
    for (int yy = 0; yy < cy; ++yy)
      for (int xx = 0; xx < cx; ++xx) {
        uint32_t s = v.Row(yy)[xx] & 0xFFFFFF;
        // Antialiased ink counts from a quarter's cover on: thin strokes of CJK glyphs are mostly
        // partly covered pixels, and a mid-grey cut loses them.
        int lum = (int)((s >> 16) & 0xFF) + (int)((s >> 8) & 0xFF) + (int)(s & 0xFF);
        // The channels are summed against 576: grey 191 gives 573 and is stamped, grey 192 gives
        // 576 and is skipped. Dither also drops every second pixel in a checkerboard.
        if (lum >= 3 * 192 || (dither && (xx + yy) % 2)) continue;
        if (cv.Visible(p.x + xx, p.y + yy)) *cv.Pixel(p.x + xx, p.y + yy) = c;
      }
  };
  if (flags & DSS_DISABLED) {
    // The light copy goes first, one unit right and down, and the shadow copy then covers it,
    // leaving a light rim. In the other order the light copy would hide parts of the shadow.
    // Disabled wins over mono and union.
    stamp(x + 1, y + 1, GetSysColor(kHilight3D), false);
    stamp(x, y, GetSysColor(kShadow3D), false);
  } else {
    Brush* br = AsBrush(fore);
    COLORREF c = br ? br->color : GetSysColor(kBtnText);
    if (flags & DSS_UNION) {
      // The item is drawn in its own colours, then half of its ink pixels are tinted with the
      // highlight colour.
      drawItem(hdc, x, y, true);
      stamp(x, y, GetSysColor(13 /*COLOR_HIGHLIGHT*/), true);
    } else {
      stamp(x, y, c, false);
    }
  }
  // stamp reads the scratch pixels through v, so all stamping must be over before the bitmap is
  // deselected and deleted.
  SelectObject(mem, oldBm);
  DeleteObject(scratch);
  DeleteDC(mem);
  return TRUE;
}
