/*
 * Keeps image lists and icons as objects in the shared GDI handle table, with their pixels held in
 * plain 0x00RRGGBB arrays plus optional byte masks rather than in bitmaps. Bitmaps coming in are
 * read into such arrays, and strips are cut into images of the list's size. Drawing of both lists
 * and icons ends in one routine that paints through the DC's clip. Icons made from bitmaps or from
 * a list image pass through a 32-bit form whose top byte says opaque or transparent. The entry
 * points look their handle up first and report failure when it is not of the expected kind.
 */
#include "win32/ImageList.h"

#include <algorithm>
#include <cstring>

#include "win32/Coordinates.h"
#include "win32/Raster.h"
#include "win32/Recording.h"

using namespace platform::gdi;

namespace platform::gdi {

// Both values must differ from each other and from the OBJ_ types, because As<T> compares the type
// and then casts without any further check.
constexpr DWORD kImageListType = 0x49;  // private kind in the GDI table
constexpr DWORD kIconType = 0x4A;

// The arrays of an image are sized by cx * cy as they stood when it was added, so the size may not
// change while images remain.
struct ImageListObject : Object {
  int cx = 16, cy = 16;
  UINT flags = 0;
  COLORREF bk = CLR_NONE;
  struct Image {
    std::vector<uint32_t> px;   // cx * cy, 0x00RRGGBB
    std::vector<uint8_t> mask;  // 1 = transparent; empty when the list has no masks
  };
  std::vector<Image> images;
  // Image index per overlay number, -1 for none. Slot 0 stays unused, since overlay number 0 in a
  // draw style means no overlay.
  int overlay[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool Masked() const { return flags & ILC_MASK; }
};

// px and mask both hold width * height entries, row by row from the top, and are indexed with the
// same offset.
struct IconObject : Object {
  bool isIcon = true;
  int hotX = 0, hotY = 0;
  int width = 0, height = 0;
  std::vector<uint32_t> px;   // colour
  std::vector<uint8_t> mask;  // 1 = transparent
};

IconObject* AsIcon(HICON h) { return As<IconObject>((HGDIOBJ)h, kIconType); }

}  // namespace platform::gdi

namespace {

ImageListObject* AsList(HIMAGELIST h) { return As<ImageListObject>((HGDIOBJ)h, kImageListType); }

// The copy has its own pixel arrays and gets its own handle, so either one can be destroyed
// without touching the other. The selection count restarts at 0 because no DC holds the new
// handle.
template <class T>
HGDIOBJ Clone(const T* o) {
  if (!o) return nullptr;
  auto copy = std::make_unique<T>(*o);
  copy->selected = 0;
  return Insert(std::move(copy));
}

// Reads a bitmap's pixels (mono ones as 0 / 0xFFFFFF).
bool PixelsOf(HBITMAP hb, int& w, int& h, std::vector<uint32_t>& out) {
  Bitmap* b = AsBitmap(hb);
  if (!b) return false;
  // DIB sections that are not 32-bpp are drawn on through `own`; without this step the view could
  // miss what the caller last wrote to the DIB bits.
  if (b->dib && !b->inPlace()) b->PullFromDib();
  PixelView v = b->View();
  w = b->width, h = b->height;
  out.resize((size_t)w * h);
  // Going through Row() makes the output top-down even where the memory is bottom-up. The top byte
  // is dropped so that a later comparison with a colour key sees colour alone.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[(size_t)y * w + x] = v.Row(y)[x] & 0xFFFFFF;
  return true;
}

// A mask bitmap as flags over an image of w x h: set where the mask is white (transparent).
std::vector<uint8_t> MaskFlags(HBITMAP maskBm, int w, int h) {
  // Starts as all opaque, so image pixels beyond the edge of a smaller mask, or with no readable
  // mask at all, stay opaque.
  std::vector<uint8_t> mask((size_t)w * h, 0);
  std::vector<uint32_t> mpx;
  int mw, mh;
  if (maskBm && PixelsOf(maskBm, mw, mh, mpx))
    for (int y = 0; y < std::min(h, mh); ++y)
      for (int x = 0; x < std::min(w, mw); ++x) mask[(size_t)y * w + x] = mpx[(size_t)y * mw + x] != 0;
  return mask;
}

// Cuts a strip bitmap into images; the mask is white where transparent.
int AddStrip(ImageListObject* l, const std::vector<uint32_t>& px, int w, int h, const std::vector<uint8_t>* mask,
             int at = -1) {
  // Leftover columns are ignored: a strip 40 wide with cx 16 gives 40 / 16 = 2 images and drops
  // the last 8 columns. A strip narrower than cx still gives one image, filled up with black.
  int n = std::max(1, w / l->cx);
  int first = at >= 0 ? at : (int)l->images.size();
  for (int k = 0; k < n; ++k) {
    ImageListObject::Image img;
    img.px.assign((size_t)l->cx * l->cy, 0);
    if (l->Masked()) img.mask.assign((size_t)l->cx * l->cy, 0);
    for (int y = 0; y < l->cy && y < h; ++y)
      for (int x = 0; x < l->cx && k * l->cx + x < w; ++x) {
        size_t s = (size_t)y * w + (size_t)(k * l->cx + x), d = (size_t)y * l->cx + x;
        img.px[d] = px[s];
        if (l->Masked() && mask) img.mask[d] = (*mask)[s];
      }
    // With `at` given, images overwrite the list from that index on, and those falling past its
    // end are appended.
    if (at >= 0 && at + k < (int)l->images.size()) l->images[(size_t)(at + k)] = std::move(img);
    else l->images.push_back(std::move(img));
  }
  // Index of the first image stored, which is what the adding calls return.
  return first;
}

// Draws image i of a list at device (x, y), w x h of it, clipped by the DC.
BOOL DrawImage(HDC hdc, const std::vector<uint32_t>& px, const std::vector<uint8_t>& mask, int iw, int ih, int x,
               int y, int w, int h, COLORREF bk, COLORREF fg, UINT style) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  DrawScope scope(dc);
  Canvas cv(dc);
  POINT p = ToDevice(dc->st, x, y);
  // The size can only shrink the drawn part, never stretch it. This also keeps the source index
  // below inside px and mask.
  w = w > 0 ? std::min(w, iw) : iw;
  h = h > 0 ? std::min(h, ih) : ih;
  // Recorded before the canvas is checked, so the call is recorded even when there is nothing to
  // paint on.
  platform::RecordShape(dc, platform::DrawKind::Image, {p.x, p.y, p.x + w, p.y + h});
  if (!cv.Ok()) return TRUE;
  bool hasMask = !mask.empty();
  // With a background colour the transparent parts are painted with it; CLR_NONE or
  // ILD_TRANSPARENT leaves them alone.
  bool transparent = hasMask && ((style & ILD_TRANSPARENT) || bk == CLR_NONE);
  uint32_t bkPx = bk == CLR_NONE || bk == CLR_DEFAULT ? 0 : ToPixel(bk & 0xFFFFFF);
  COLORREF blendColor = fg == CLR_DEFAULT || fg == CLR_NONE ? GetSysColor(13 /*COLOR_HIGHLIGHT*/) : fg;
  uint32_t blendPx = ToPixel(blendColor);
  // The highlight's weight out of 256. With 128, a channel of 200 blended with 100 gives (200 *
  // 128 + 100 * 128) >> 8 = 150; with 64 it gives 175.
  int blend = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
  for (int yy = 0; yy < h; ++yy)
    cv.Spans(p.y + yy, p.x, p.x + w, [&](int a, int b) {
      for (int xx = a; xx < b; ++xx) {
        // Spans hands over device columns, so p.x is taken off to get back to the image's own
        // column.
        size_t k = (size_t)yy * iw + (size_t)(xx - p.x);
        bool clear = hasMask && mask[k];
        uint32_t* d = cv.Pixel(xx, p.y + yy);
        // Mask drawing comes first and skips the rest: background colour and blending have no
        // effect on it.
        if (style & ILD_MASK) {
          *d = clear ? 0xFFFFFF : 0;
          continue;
        }
        if (clear) {
          if (!transparent) *d = cv.Fit(bkPx);
          continue;
        }
        uint32_t c = px[k];
        if (blend) {
          uint32_t out = 0;
          // Blends blue, green and red in turn, at shifts 0, 8 and 16, so no channel carries into
          // the next.
          for (int sh = 0; sh <= 16; sh += 8) {
            unsigned s = (c >> sh) & 0xFF, t = (blendPx >> sh) & 0xFF;
            out |= ((s * (256 - blend) + t * blend) >> 8) << sh;
          }
          c = out;
        }
        *d = cv.Fit(c);
      }
    });
  return TRUE;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto l = std::make_unique<ImageListObject>();
  l->type = kImageListType;
  l->cx = cx, l->cy = cy, l->flags = flags;
  return (HIMAGELIST)Insert(std::move(l));
}

BOOL ImageList_Destroy(HIMAGELIST h) {
  // The type check keeps a handle of some other GDI object from being erased through this call.
  if (!AsList(h)) return FALSE;
  Erase((HGDIOBJ)h);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST h) {
  ImageListObject* l = AsList(h);
  return l ? (int)l->images.size() : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST h, UINT n) {
  ImageListObject* l = AsList(h);
  if (!l) return FALSE;
  // Growing adds black images, opaque in a masked list; shrinking drops images from the end.
  ImageListObject::Image blank;
  blank.px.assign((size_t)l->cx * l->cy, 0);
  if (l->Masked()) blank.mask.assign((size_t)l->cx * l->cy, 0);
  l->images.resize(n, blank);
  return TRUE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP maskBm) {
  ImageListObject* l = AsList(h);
  int w, hh;
  std::vector<uint32_t> px;
  if (!l || !PixelsOf(image, w, hh, px)) return -1;
  std::vector<uint8_t> mask = MaskFlags(maskBm, w, hh);
  return AddStrip(l, px, w, hh, maskBm ? &mask : nullptr);
}

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF key) {
  ImageListObject* l = AsList(h);
  int w, hh;
  std::vector<uint32_t> px;
  if (!l || !PixelsOf(image, w, hh, px)) return -1;
  // The key is a COLORREF with red in the low byte, so it is turned into pixel order before
  // comparing. In a list without masks the matching pixels still turn black, but AddStrip discards
  // the flags.
  uint32_t k = ToPixel(key & 0xFFFFFF);
  std::vector<uint8_t> mask((size_t)w * hh, 0);
  for (size_t i = 0; i < px.size(); ++i)
    if (px[i] == k) mask[i] = 1, px[i] = 0;  // the key colour turns black in the image, as Windows leaves it
  return AddStrip(l, px, w, hh, &mask);
}

BOOL ImageList_Replace(HIMAGELIST h, int i, HBITMAP image, HBITMAP maskBm) {
  ImageListObject* l = AsList(h);
  if (!l || i < 0 || i >= (int)l->images.size()) return FALSE;
  int w, hh;
  std::vector<uint32_t> px;
  if (!PixelsOf(image, w, hh, px)) return FALSE;
  std::vector<uint8_t> mask = MaskFlags(maskBm, w, hh);
  AddStrip(l, px, w, hh, &mask, i);
  return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST h, int i, HICON icon) {
  ImageListObject* l = AsList(h);
  IconObject* ic = AsIcon(icon);
  // A negative index is let through here and means append; one at or past the end fails.
  if (!l || !ic || i >= (int)l->images.size()) return -1;
  ImageListObject::Image img;
  img.px.assign((size_t)l->cx * l->cy, 0);
  img.mask.assign((size_t)l->cx * l->cy, 1);
  // Scaled to the list's size by nearest pixel.
  for (int y = 0; y < l->cy; ++y)
    for (int x = 0; x < l->cx; ++x) {
      // For a 32-wide icon in a 16-wide list, column 5 reads source column 5 * 32 / 16 = 10.
      // Rounding down keeps the source inside the icon.
      int sx = x * ic->width / l->cx, sy = y * ic->height / l->cy;
      size_t s = (size_t)sy * ic->width + sx, d = (size_t)y * l->cx + x;
      img.px[d] = ic->px[s];
      img.mask[d] = ic->mask[s];
    }
  // An unmasked list keeps its masks empty, which is how DrawImage knows to paint every pixel.
  if (!l->Masked()) img.mask.clear();
  if (i < 0) {
    l->images.push_back(std::move(img));
    return (int)l->images.size() - 1;
  }
  l->images[(size_t)i] = std::move(img);
  return i;
}

BOOL ImageList_Remove(HIMAGELIST h, int i) {
  ImageListObject* l = AsList(h);
  if (!l) return FALSE;
  if (i == -1) {
    l->images.clear();
    return TRUE;
  }
  if (i < 0 || i >= (int)l->images.size()) return FALSE;
  l->images.erase(l->images.begin() + i);
  return TRUE;
}

BOOL ImageList_DrawEx(HIMAGELIST h, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style) {
  ImageListObject* l = AsList(h);
  if (!l || i < 0 || i >= (int)l->images.size()) return FALSE;
  // The list's own colour may be CLR_NONE too, in which case transparent pixels are left alone.
  if (bk == CLR_DEFAULT) bk = l->bk;
  const auto& img = l->images[(size_t)i];
  BOOL ok = DrawImage(hdc, img.px, img.mask, l->cx, l->cy, x, y, dx, dy, bk, fg, style);
  // The overlay number sits in bits 8-11 of the style: 0x0200 selects overlay 2. Its image index
  // is checked here, at draw time, because the list may have shrunk since it was set.
  int ov = (int)((style & ILD_OVERLAYMASK) >> 8);
  if (ok && ov > 0 && ov < 16 && l->overlay[ov] >= 0 && l->overlay[ov] < (int)l->images.size()) {
    const auto& o = l->images[(size_t)l->overlay[ov]];
    DrawImage(hdc, o.px, o.mask, l->cx, l->cy, x, y, dx, dy, CLR_NONE, fg, ILD_TRANSPARENT);
  }
  return ok;
}

BOOL ImageList_Draw(HIMAGELIST h, int i, HDC hdc, int x, int y, UINT style) {
  // Zero width and height mean the whole image.
  return ImageList_DrawEx(h, i, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  ImageListObject* l = AsList(h);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx, *cy = l->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST h, int cx, int cy) {
  ImageListObject* l = AsList(h);
  if (!l || cx <= 0 || cy <= 0) return FALSE;
  l->cx = cx, l->cy = cy;
  l->images.clear();  // Windows empties the list when the size changes
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF bk) {
  ImageListObject* l = AsList(h);
  if (!l) return CLR_NONE;
  COLORREF old = l->bk;
  l->bk = bk;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST h) {
  ImageListObject* l = AsList(h);
  return l ? l->bk : CLR_NONE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST h, int image, int overlay) {
  ImageListObject* l = AsList(h);
  if (!l || overlay < 1 || overlay > 15) return FALSE;
  // The image index is stored unchecked, so an overlay can be named before its image is added.
  l->overlay[overlay] = image;
  return TRUE;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST h) { return (HIMAGELIST)Clone(AsList(h)); }

BOOL ImageList_GetImageInfo(HIMAGELIST h, int i, IMAGEINFO* info) {
  ImageListObject* l = AsList(h);
  if (!l || !info || i < 0 || i >= (int)l->images.size()) return FALSE;
  *info = {};
  // The rectangle is placed as if the images lay side by side in one strip: image 2 of a 16 x 16
  // list gets {32, 0, 48, 16}. The bitmap handles stay null.
  info->rcImage = {i * l->cx, 0, (i + 1) * l->cx, l->cy};
  return TRUE;
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE inst, LPCSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags) {
  if (type != IMAGE_BITMAP) return nullptr;
  HBITMAP bm = (HBITMAP)LoadImageA(inst, name, type, 0, 0, flags);
  Bitmap* b = AsBitmap(bm);
  if (!b) return nullptr;
  // Without a width the images are taken as square, as wide as the bitmap is high.
  HIMAGELIST l = ImageList_Create(cx > 0 ? cx : b->height, b->height, mask == CLR_NONE ? 0 : ILC_MASK, 0, grow);
  if (mask == CLR_NONE) ImageList_Add(l, bm, nullptr);
  else ImageList_AddMasked(l, bm, mask);
  // The list holds copies of the pixels by now, so the bitmap is no longer needed.
  DeleteObject(bm);
  return l;
}

// ---- Icons ----

namespace platform {

HICON IconFromArgb(int w, int h, const uint32_t* argb, bool isIcon, int hotX, int hotY) {
  if (w <= 0 || h <= 0 || !argb) return nullptr;
  auto ic = std::make_unique<IconObject>();
  ic->type = kIconType;
  ic->isIcon = isIcon;
  ic->hotX = hotX, ic->hotY = hotY;
  ic->width = w, ic->height = h;
  ic->px.resize((size_t)w * h);
  ic->mask.resize((size_t)w * h);
  for (size_t i = 0; i < ic->px.size(); ++i) {
    ic->px[i] = argb[i] & 0xFFFFFF;
    // Alpha is reduced to a yes or no: 127 becomes transparent, 128 opaque. The colour is kept
    // either way.
    ic->mask[i] = (argb[i] >> 24) < 128;
  }
  return (HICON)Insert(std::move(ic));
}

}  // namespace platform

HICON CreateIconIndirect(PICONINFO info) {
  if (!info || !info->hbmMask) return nullptr;
  int mw, mh, cw = 0, ch = 0;
  std::vector<uint32_t> mask, color;
  if (!PixelsOf(info->hbmMask, mw, mh, mask)) return nullptr;
  // Without a colour bitmap the mask holds both halves: AND mask on top, XOR image below.
  bool split = !info->hbmColor;
  if (!split && !PixelsOf(info->hbmColor, cw, ch, color)) return nullptr;
  // A 32 x 64 mask without a colour bitmap makes a 32 x 32 icon, where row y takes its flags from
  // mask row y and its colour from row y + 32.
  int w = split ? mw : cw, h = split ? mh / 2 : ch;
  if (w <= 0 || h <= 0) return nullptr;
  std::vector<uint32_t> argb((size_t)w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool clear = y < mh && x < mw && mask[(size_t)y * mw + x] != 0;
      uint32_t c = split ? mask[(size_t)(y + h) * mw + x] : color[(size_t)y * cw + x];
      // PixelsOf cleared the top byte of c, so the opacity can simply be put there for
      // IconFromArgb to read.
      argb[(size_t)y * w + x] = (clear ? 0 : 0xFF000000u) | c;
    }
  return platform::IconFromArgb(w, h, argb.data(), info->fIcon != 0, (int)info->xHotspot, (int)info->yHotspot);
}

BOOL GetIconInfo(HICON icon, PICONINFO info) {
  IconObject* ic = AsIcon(icon);
  if (!ic || !info) return FALSE;
  info->fIcon = ic->isIcon;
  // Icons report their centre as hotspot; the stored one is used for cursors.
  info->xHotspot = ic->isIcon ? (DWORD)ic->width / 2 : (DWORD)ic->hotX;
  info->yHotspot = ic->isIcon ? (DWORD)ic->height / 2 : (DWORD)ic->hotY;
  // Both bitmaps are new and are left to the caller to delete.
  info->hbmMask = CreateBitmap(ic->width, ic->height, 1, 1, nullptr);
  info->hbmColor = CreateBitmap(ic->width, ic->height, 1, 32, nullptr);
  PixelView m = AsBitmap(info->hbmMask)->View(), c = AsBitmap(info->hbmColor)->View();
  for (int y = 0; y < ic->height; ++y)
    for (int x = 0; x < ic->width; ++x) {
      size_t k = (size_t)y * ic->width + x;
      m.Row(y)[x] = ic->mask[k] ? 0xFFFFFF : 0;
      c.Row(y)[x] = ic->mask[k] ? 0 : ic->px[k];
    }
  return TRUE;
}

HICON CopyIcon(HICON icon) { return (HICON)Clone(AsIcon(icon)); }

BOOL DestroyIcon(HICON icon) {
  if (!AsIcon(icon)) return FALSE;
  Erase((HGDIOBJ)icon);
  return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  IconObject* ic = AsIcon(icon);
  if (!ic) return FALSE;
  int w = cx > 0 ? cx : ic->width, h = cy > 0 ? cy : ic->height;
  // The icon is scaled by nearest pixel into temporary arrays first, since DrawImage itself does
  // not stretch.
  std::vector<uint32_t> px((size_t)w * h);
  std::vector<uint8_t> mask((size_t)w * h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      size_t s = (size_t)(yy * ic->height / h) * ic->width + (size_t)(xx * ic->width / w);
      px[(size_t)yy * w + xx] = ic->px[s];
      mask[(size_t)yy * w + xx] = ic->mask[s];
    }
  if ((flags & DI_NORMAL) == DI_MASK) return DrawImage(hdc, px, mask, w, h, x, y, w, h, CLR_NONE, CLR_NONE, ILD_MASK);
  // An all-zero mask of the same size makes every pixel count as opaque, so the whole rectangle is
  // painted.
  if ((flags & DI_NORMAL) == DI_IMAGE) mask.assign(mask.size(), 0);
  return DrawImage(hdc, px, mask, w, h, x, y, w, h, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

HICON ImageList_GetIcon(HIMAGELIST h, int i, UINT) {
  ImageListObject* l = AsList(h);
  if (!l || i < 0 || i >= (int)l->images.size()) return nullptr;
  const auto& img = l->images[(size_t)i];
  std::vector<uint32_t> argb(img.px.size());
  for (size_t k = 0; k < argb.size(); ++k)
    argb[k] = ((!img.mask.empty() && img.mask[k]) ? 0 : 0xFF000000u) | img.px[k];
  return platform::IconFromArgb(l->cx, l->cy, argb.data());
}
