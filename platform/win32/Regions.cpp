/*
 * Serves the GDI region and clipping calls on top of Region. A handle is first turned into its
 * object, and one that gives none usually ends the call with an error value. The region calls then
 * build or change the Region inside that object, while the clipping calls work on the clip in the
 * DC's state, where no clip at all differs from an empty one. The clip is in device units, so
 * logical coordinates are converted on the way in and the clip box on the way out. A call that
 * changes the clip also takes a new clip stamp.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "win32/Coordinates.h"
#include "win32/ShapeMasks.h"

using namespace platform::gdi;
using platform::Region;

namespace {

// One rectangle is simple, two or more are complex: cutting a full-height strip out of the middle
// of a rectangle leaves two, so COMPLEXREGION.
int Complexity(const Region& r) {
  if (r.IsEmpty()) return NULLREGION;
  return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN NewRegion(Region r) {
  auto o = std::make_unique<Rgn>();
  o->type = OBJ_REGION;
  o->rgn = std::move(r);
  return (HRGN)Insert(std::move(o));
}

// The corners may come in either order: (30, 5, 10, 20) becomes (10, 5, 30, 20). Left as given,
// Region would take it for empty and drop it.
RECT Normal(int l, int t, int r, int b) {
  return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(Region(Normal(l, t, r, b))); }
HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN ExtCreateRegion(const XFORM* xf, DWORD size, const RGNDATA* data) {
  if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.dwSize < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES)
    return nullptr;
  // The count is the caller's word: it must fit the size given.
  const DWORD count = data->rdh.nCount;
  if (count > (size - data->rdh.dwSize) / sizeof(RECT)) return nullptr;
  // Rotation or shear would turn rectangles into shapes that a list of rectangles cannot hold.
  if (xf && (xf->eM12 != 0 || xf->eM21 != 0)) return nullptr;
  std::vector<RECT> rects(count);
  if (count) std::memcpy(rects.data(), reinterpret_cast<const char*>(data) + data->rdh.dwSize, count * sizeof(RECT));
  // A mirroring transform turns rectangles inside out: they are set right again. Rectangles given
  // inside out cover nothing.
  if (xf) {
    // Rounds to the nearest unit. With scale -1 and move 0, x from 10 to 30 maps to -10 and -30,
    // which Normal then swaps.
    const auto map = [](float scale, float move, LONG v) { return (LONG)std::lround(scale * (float)v + move); };
    for (RECT& r : rects)
      if (r.left < r.right && r.top < r.bottom)
        r = Normal(map(xf->eM11, xf->eDx, r.left), map(xf->eM22, xf->eDy, r.top), map(xf->eM11, xf->eDx, r.right),
                   map(xf->eM22, xf->eDy, r.bottom));
  }
  return NewRegion(Region::FromRects(rects.data(), rects.size()));
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  RECT n = Normal(l, t, r, b);
  return NewRegion(RegionFromRows(n, EllipseRows(n)));
}
HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  RECT n = Normal(l, t, r, b);
  return NewRegion(RegionFromRows(n, RoundRectRows(n, std::abs(w), std::abs(h))));
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int c, int mode) {
  if (!pts || !counts || c <= 0) return nullptr;
  std::vector<std::vector<POINT>> polys;
  const POINT* p = pts;
  // The points of all polygons lie end to end: counts of 3 and 4 take pts[0] to pts[2], then
  // pts[3] to pts[6]. A zero count passes as a polygon without points.
  for (int i = 0; i < c; ++i) {
    if (counts[i] < 0) return nullptr;
    polys.emplace_back(p, p + counts[i]);
    p += counts[i];
  }
  return NewRegion(RegionFromRows(PolygonBox(polys), PolygonRows(polys, mode == WINDING)));
}

HRGN CreatePolygonRgn(const POINT* pts, int c, int mode) {
  INT n = c;
  return CreatePolyPolygonRgn(pts, &n, 1, mode);
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  Rgn* d = AsRgn(dst);
  Rgn* a = AsRgn(src1);
  if (!d || !a) return ERROR;
  if (mode == RGN_COPY) {
    d->rgn = a->rgn;
    return Complexity(d->rgn);
  }
  Rgn* b = AsRgn(src2);
  if (!b) return ERROR;
  // Worked out in a copy, so dst may be the same handle as a source and an unknown mode leaves dst
  // as it was.
  Region r = a->rgn;
  switch (mode) {
    case RGN_AND: r.Intersect(b->rgn); break;
    case RGN_OR: r.Union(b->rgn); break;
    case RGN_XOR: r.Xor(b->rgn); break;
    case RGN_DIFF: r.Subtract(b->rgn); break;
    default: return ERROR;
  }
  d->rgn = std::move(r);
  return Complexity(d->rgn);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Rgn *ra = AsRgn(a), *rb = AsRgn(b);
  if (!ra || !rb) return ERROR;
  return ra->rgn == rb->rgn;
}

int OffsetRgn(HRGN h, int dx, int dy) {
  Rgn* r = AsRgn(h);
  if (!r) return ERROR;
  r->rgn.Offset(dx, dy);
  return Complexity(r->rgn);
}

int GetRgnBox(HRGN h, LPRECT rc) {
  Rgn* r = AsRgn(h);
  if (!r || !rc) return ERROR;
  *rc = r->rgn.Bounds();
  return Complexity(r->rgn);
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  Rgn* g = AsRgn(h);
  if (!g) return FALSE;
  g->rgn = Region(Normal(l, t, r, b));
  return TRUE;
}

BOOL PtInRegion(HRGN h, int x, int y) {
  Rgn* r = AsRgn(h);
  return r && r->rgn.Contains(x, y);
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
  Rgn* r = AsRgn(h);
  if (!r || !rc) return FALSE;
  Region probe(Normal(rc->left, rc->top, rc->right, rc->bottom));
  probe.Intersect(r->rgn);
  return !probe.IsEmpty();
}

DWORD GetRegionData(HRGN h, DWORD size, LPRGNDATA data) {
  Rgn* r = AsRgn(h);
  if (!r) return 0;
  const auto& rects = r->rgn.Rects();
  DWORD need = (DWORD)(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  // Without a buffer the call gives the size to allocate: two rectangles need a 32-byte header and
  // 2 * 16 bytes of data, 64 in all.
  if (!data) return need;
  if (size < need) return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = (DWORD)rects.size();
  data->rdh.nRgnSize = (DWORD)(rects.size() * sizeof(RECT));
  data->rdh.rcBound = r->rgn.Bounds();
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return need;
}

// ---- Clipping. The clip region is kept in device coordinates, as Windows keeps it. ----

int ExtSelectClipRgn(HDC hdc, HRGN h, int mode) {
  DC* dc = AsDC(hdc);
  if (!dc) return ERROR;
  dc->st.clipStamp = NewClipStamp();
  if (!h) {
    // A null region with RGN_COPY takes the clip away altogether; the other modes need a region to
    // combine with.
    if (mode != RGN_COPY) return ERROR;
    dc->st.clip.reset();
  } else {
    Rgn* r = AsRgn(h);
    if (!r) return ERROR;
    // Region coordinates are device units relative to the DC's origin.
    if (mode == RGN_COPY || !dc->st.clip) {
      // With no clip set yet, AND and OR give the same as COPY: the region itself becomes the
      // clip. DIFF and XOR need an area to work on, so they start from the whole target.
      if (mode == RGN_COPY || mode == RGN_AND || mode == RGN_OR) {
        dc->st.clip = r->rgn;
      } else {
        PixelView v = dc->Target();
        // The target's rectangle relative to the DC's origin: a 100 by 80 target with its origin
        // at (10, 20) gives (-10, -20, 90, 60).
        Region all(RECT{-dc->origin.x, -dc->origin.y, v.width - dc->origin.x, v.height - dc->origin.y});
        if (mode == RGN_DIFF) all.Subtract(r->rgn);
        else if (mode == RGN_XOR) all.Xor(r->rgn);
        else return ERROR;
        dc->st.clip = all;
      }
    } else {
      Region& c = *dc->st.clip;
      switch (mode) {
        case RGN_AND: c.Intersect(r->rgn); break;
        case RGN_OR: c.Union(r->rgn); break;
        case RGN_XOR: c.Xor(r->rgn); break;
        case RGN_DIFF: c.Subtract(r->rgn); break;
        default: return ERROR;
      }
    }
  }
  return Complexity(dc->DeviceClip());
}

int SelectClipRgn(HDC hdc, HRGN h) { return ExtSelectClipRgn(hdc, h, RGN_COPY); }

namespace {
int ClipRect(HDC hdc, int l, int t, int r, int b, bool exclude) {
  DC* dc = AsDC(hdc);
  if (!dc) return ERROR;
  Region rect(ToDevice(dc->st, RECT{l, t, r, b}));
  dc->st.clipStamp = NewClipStamp();
  // Having no clip means the whole target is open, so that rectangle is made the clip first; there
  // would otherwise be nothing to cut from.
  if (!dc->st.clip) {
    PixelView v = dc->Target();
    dc->st.clip = Region(RECT{-dc->origin.x, -dc->origin.y, v.width - dc->origin.x, v.height - dc->origin.y});
  }
  if (exclude) dc->st.clip->Subtract(rect);
  else dc->st.clip->Intersect(rect);
  return Complexity(dc->DeviceClip());
}
}  // namespace

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) { return ClipRect(hdc, l, t, r, b, false); }
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) { return ClipRect(hdc, l, t, r, b, true); }

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DC* dc = AsDC(hdc);
  if (!dc) return ERROR;
  dc->st.clipStamp = NewClipStamp();
  if (dc->st.clip) dc->st.clip->Offset(LengthX(dc->st, dx) * (dx < 0 ? -1 : 1), LengthY(dc->st, dy) * (dy < 0 ? -1 : 1));
  return Complexity(dc->DeviceClip());
}

int GetClipBox(HDC hdc, LPRECT rc) {
  DC* dc = AsDC(hdc);
  if (!dc || !rc) return ERROR;
  Region r = dc->DeviceClip();
  RECT b = r.Bounds();
  // A mapping that flips an axis swaps the corners on the way back to logical units, hence Normal
  // below.
  POINT a = ToLogical(dc->st, b.left, b.top), z = ToLogical(dc->st, b.right, b.bottom);
  *rc = Normal(a.x, a.y, z.x, z.y);
  return Complexity(r);
}

int GetClipRgn(HDC hdc, HRGN h) {
  DC* dc = AsDC(hdc);
  Rgn* r = AsRgn(h);
  if (!dc || !r) return -1;
  // Without a clip the answer is 0 and the caller's region keeps its old contents.
  if (!dc->st.clip) return 0;
  r->rgn = *dc->st.clip;
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DC* dc = AsDC(hdc);
  if (!dc) return -1;
  POINT p = ToDevice(dc->st, x, y);
  return dc->DeviceClip().Contains(p.x, p.y);
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
  DC* dc = AsDC(hdc);
  if (!dc || !rc) return FALSE;
  Region r(ToDevice(dc->st, *rc));
  r.Intersect(dc->DeviceClip());
  return !r.IsEmpty();
}
