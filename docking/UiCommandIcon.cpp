/*
 * Keeps a command picture as a bitmap with a key colour or as an icon, and derives the other forms
 * when asked. An icon made from the bitmap is cached beside it, and while both exist the bitmap
 * decides size, colours and what is stored. The tinted icon is a second cache, dropped when the
 * picture, tint or lightness changes and rebuilt at the next request. Tinting and scaling both
 * start from ExtractDib, which delivers a separate copy whose transparent pixels carry one key
 * colour. Archives hold a kind byte followed by bitmap file images, whose sizes are checked before
 * memory is allocated.
 */
#include "docking/UiCommandIcon.h"

#include <algorithm>

#include "docking/PaintManager.h"
#include "docking/PaintManagerXP.h"
#include "docking/UiBufferedDC.h"

namespace {

const ULONGLONG kMaxStoredBitmap = 16u << 20;  // no command picture comes near this

// The pixels of a bitmap as COLORREF, row by row from the top.
std::vector<COLORREF> ReadPixels(HBITMAP hBitmap, int* pcx = nullptr, int* pcy = nullptr) {
  std::vector<COLORREF> out;
  BITMAP bm{};
  if (!hBitmap || !::GetObject(hBitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return out;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bm.bmWidth;
  // A negative height asks for rows from the top; callers index the result as y * width + x.
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<DWORD> px((size_t)bm.bmWidth * bm.bmHeight);
  HDC screen = ::GetDC(nullptr);
  int rows = ::GetDIBits(screen, hBitmap, 0, bm.bmHeight, px.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (rows <= 0) return out;
  out.reserve(px.size());
  // DIB pixels keep red in the high byte and COLORREF keeps it in the low one: 0x00FF8000 becomes
  // RGB(255, 128, 0). The unused top byte is dropped.
  for (DWORD p : px) out.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  if (pcx) *pcx = bm.bmWidth;
  if (pcy) *pcy = bm.bmHeight;
  return out;
}

// A key colour the picture does not use: the usual candidates first, else the first free value.
bool ChooseFreeKey(const std::set<COLORREF>& used, COLORREF& key) {
  for (COLORREF c : {RGB(255, 0, 255), RGB(0, 255, 0), RGB(192, 192, 192)})
    if (!used.count(c)) {
      key = c;
      return true;
    }
  // Black is not offered, as counting starts at 1. The search fails only if the picture uses every
  // value up to the limit.
  for (COLORREF c = 1; c <= 16777213; ++c)
    if (!used.count(c)) {
      key = c;
      return true;
    }
  return false;
}

// The reverse of the conversion in ReadPixels: RGB(255, 128, 0) gives 0x00FF8000, with a zero top
// byte.
DWORD ToDibPixel(COLORREF c) { return ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c); }

void WriteBitmapImage(CArchive& ar, HBITMAP hBitmap) {
  int cx = 0, cy = 0;
  std::vector<COLORREF> px = ReadPixels(hBitmap, &cx, &cy);
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = cx;
  ih.biHeight = cy;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  ih.biSizeImage = (DWORD)px.size() * 4;
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  // A 16 by 16 picture has 1024 bytes of pixels after 54 bytes of headers, 1078 in all. Rows of
  // 32-bit pixels need no padding.
  fh.bfSize = fh.bfOffBits + ih.biSizeImage;
  ar.Write(&fh, sizeof fh);
  ar.Write(&ih, sizeof ih);
  for (int y = cy - 1; y >= 0; --y)  // bottom-up rows
    for (int x = 0; x < cx; ++x) {
      DWORD p = ToDibPixel(px[(size_t)y * cx + x]);
      ar.Write(&p, 4);
    }
}

HBITMAP ReadBitmapImage(CArchive& ar) {
  BITMAPFILEHEADER fh{};
  if (ar.Read(&fh, sizeof fh) != sizeof fh) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  // Both bounds must hold before the allocation: the lower one keeps the subtraction below from
  // wrapping, the upper one limits how much a damaged size field can request.
  if (fh.bfType != 0x4D42 || fh.bfSize < sizeof fh + sizeof(BITMAPCOREHEADER) || fh.bfSize > kMaxStoredBitmap)
    AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
  std::vector<BYTE> dib(fh.bfSize - sizeof fh);
  if (ar.Read(dib.data(), (UINT)dib.size()) != dib.size())
    AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  HBITMAP h = platform::BitmapFromPackedDib(dib.data(), dib.size(), false);
  if (!h) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
  return h;
}

CSize BitmapSize(HBITMAP h) {
  BITMAP bm{};
  if (!h || !::GetObject(h, sizeof bm, &bm)) return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight);
}

}  // namespace

// GetIconInfo hands out new bitmaps that belong to the caller, so both are deleted here once
// measured.
CSize GetCommandIconSize(HICON hIcon) {
  ICONINFO ii{};
  if (!hIcon || !::GetIconInfo(hIcon, &ii)) return CSize(0, 0);
  // The bitmap tells the size; twice the hot spot would lose a row or column of odd sizes.
  CSize size = BitmapSize(ii.hbmColor ? ii.hbmColor : ii.hbmMask);
  if (!ii.hbmColor) size.cy /= 2;  // a mask alone holds the AND and the XOR halves
  if (size.cx == 0 || size.cy == 0) size = CSize((BYTE)(ii.xHotspot * 2), (BYTE)(ii.yHotspot * 2));
  if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
  if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  return size;
}

CUiCommandIcon::~CUiCommandIcon() {
  FreeBitmap();
  FreeIcon();
  FreeTinted();
}

void CUiCommandIcon::FreeIcon() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  m_hIcon = nullptr;
  m_sizeIcon = CSize(0, 0);
}

void CUiCommandIcon::FreeTinted() {
  if (m_hTinted) ::DestroyIcon(m_hTinted);
  m_hTinted = nullptr;
  m_sizeTinted = CSize(0, 0);
}

void CUiCommandIcon::FreeBitmap() {
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
  m_sizeBitmap = CSize(0, 0);
}

// Takes ownership without freeing an earlier icon; the callers make sure that none is held.
void CUiCommandIcon::StoreIcon(HICON hIcon) {
  m_hIcon = hIcon;
  m_sizeIcon = GetCommandIconSize(hIcon);
}

// Resets the tint settings as well as the handles, but leaves the key colour as it was.
void CUiCommandIcon::Empty() {
  FreeBitmap();
  FreeIcon();
  FreeTinted();
  m_clrTint = (COLORREF)-1;
  m_dLightness = 1.4;
}

void CUiCommandIcon::AssignBitmap(HBITMAP hBitmap, COLORREF clrKey, const RECT* pRect) {
  // A cached icon was built from the old bitmap and key, so it goes even when only the key
  // changes.
  FreeIcon();
  FreeTinted();
  if (!hBitmap) {
    FreeBitmap();
    return;
  }
  // The bitmap already held needs no copy; the next GetIcon builds an icon with the new key.
  if (hBitmap == m_hBitmap && !pRect) {
    m_clrKey = clrKey;
    return;
  }
  CRect part = pRect ? CRect(*pRect) : CRect();
  // Copied before the old bitmap is freed, since the source may be that very bitmap with a part
  // cut out. If copying fails, the old bitmap and key stay.
  HBITMAP copy = CUiPaintManager::CopyBitmapToDIB32(hBitmap, pRect ? &part : nullptr, nullptr);
  if (!copy) return;
  FreeBitmap();
  m_hBitmap = copy;
  m_clrKey = clrKey;
  m_sizeBitmap = BitmapSize(copy);
}

void CUiCommandIcon::AssignBitmapPart(HBITMAP hBitmap, COLORREF clrKey, const CRect& rcPart) {
  if (!hBitmap || rcPart.IsRectEmpty()) {
    Empty();
    return;
  }
  AssignBitmap(hBitmap, clrKey, &rcPart);
}

// Without bCopy the object takes over the handle and destroys it later; with bCopy it owns a
// duplicate and the caller keeps the original.
void CUiCommandIcon::AssignIcon(HICON hIcon, bool bCopy) {
  FreeTinted();
  FreeBitmap();
  // Taking over the handle already held must not reach FreeIcon, which would destroy it.
  if (!bCopy && hIcon && hIcon == m_hIcon) return;
  FreeIcon();
  if (!hIcon) return;
  if (!bCopy) {
    StoreIcon(hIcon);
    return;
  }
  ICONINFO ii{};
  if (!::GetIconInfo(hIcon, &ii)) return;
  HICON copy = ::CreateIconIndirect(&ii);
  if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
  if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  if (copy) StoreIcon(copy);
}

void CUiCommandIcon::Assign(const CUiCommandIcon& other) {
  // Freeing first would destroy the source when an object is assigned to itself.
  if (this == &other) return;
  FreeTinted();
  if (other.m_hBitmap) {
    FreeIcon();
    // An icon cached in the source is not copied; this object makes its own when needed.
    AssignBitmap(other.m_hBitmap, other.m_clrKey);
  } else {
    FreeBitmap();
    FreeIcon();
    if (other.m_hIcon) AssignIcon(other.m_hIcon, true);
  }
  m_clrTint = other.m_clrTint;
  m_dLightness = other.m_dLightness;
}

CSize CUiCommandIcon::GetSize() const {
  if (m_hBitmap) return m_sizeBitmap;
  if (m_hIcon) return m_sizeIcon;
  return CSize(0, 0);
}

// The object keeps ownership of the returned handle. The icon is cached, so bMapSysColors counts
// only in the call that builds it.
HICON CUiCommandIcon::GetIcon(bool bMapSysColors) {
  if (m_hIcon) return m_hIcon;
  if (!m_hBitmap) return nullptr;
  if (HICON h = CUiPaintManager::BitmapToIcon(m_hBitmap, m_clrKey, nullptr, bMapSysColors)) StoreIcon(h);
  return m_hIcon;
}

// The caller must destroy the returned icon. The object is left without a picture, even if the
// conversion yields null.
HICON CUiCommandIcon::DetachIcon(bool bMapSysColors) {
  if (IsEmpty()) return nullptr;
  FreeTinted();
  HICON h = m_hIcon;
  if (h) {
    m_hIcon = nullptr;
    m_sizeIcon = CSize(0, 0);
  } else {
    h = CUiPaintManager::BitmapToIcon(m_hBitmap, m_clrKey, nullptr, bMapSysColors);
  }
  FreeBitmap();
  return h;
}

bool CUiCommandIcon::ExtractDib(HBITMAP* phBitmap, COLORREF* pclrKey, std::vector<COLORREF>* pColors,
                                DWORD** ppBits) const {
  if (IsEmpty()) return false;
  COLORREF key = m_clrKey;
  HBITMAP result = nullptr;
  DWORD* bits = nullptr;
  std::vector<COLORREF> colors;
  if (m_hBitmap) {
    std::vector<COLORREF> px = ReadPixels(m_hBitmap);
    std::set<COLORREF> used(px.begin(), px.end());
    for (COLORREF c : px)
      if (std::find(colors.begin(), colors.end(), c) == colors.end() && colors.size() < used.size()) colors.push_back(c);
    if (ppBits) {
      // A caller that asks for pixels gets a key the picture does not use at all. Otherwise the
      // bitmap's own key is kept, and having none is a failure.
      if (!ChooseFreeKey(used, key)) return false;
    } else if (key == (COLORREF)-1) {
      return false;
    }
    result = CUiPaintManager::CopyBitmapToDIB32(m_hBitmap, nullptr, ppBits ? &bits : nullptr);
    if (!result) return false;
    // Moves transparent pixels to the new key. A bitmap keyed on RGB(192, 192, 192) that has no
    // magenta gets magenta in place of each such grey pixel.
    if (key != m_clrKey && used.count(m_clrKey)) {
      HDC mem = ::CreateCompatibleDC(nullptr);
      HGDIOBJ old = ::SelectObject(mem, result);
      for (int y = 0; y < m_sizeBitmap.cy; ++y)
        for (int x = 0; x < m_sizeBitmap.cx; ++x)
          if (px[(size_t)y * m_sizeBitmap.cx + x] == m_clrKey) ::SetPixel(mem, x, y, key);
      ::SelectObject(mem, old);
      ::DeleteDC(mem);
    }
    if (pColors) {
      // The key is placed first in the list, and only once, as in the icon branch below.
      colors.erase(std::remove(colors.begin(), colors.end(), key), colors.end());
      colors.insert(colors.begin(), key);
    }
  } else {
    std::set<COLORREF> used;
    CollectColors(used);
    if (!ChooseFreeKey(used, key)) return false;
    CSize size = m_sizeIcon;
    if (size.cx <= 0 || size.cy <= 0) return false;
    result = CreateDib32(nullptr, size.cx, size.cy, (void**)&bits);
    if (!result) return false;
    HDC mem = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(mem, result);
    CRect all(0, 0, size.cx, size.cy);
    // The icon is drawn over a surface filled with the key, so its transparent parts keep that
    // colour.
    HBRUSH brush = ::CreateSolidBrush(key);
    ::FillRect(mem, &all, brush);
    ::DeleteObject(brush);
    ::DrawIconEx(mem, 0, 0, m_hIcon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
    ICONINFO ii{};
    if (::GetIconInfo(m_hIcon, &ii)) {
      // White mask pixels are transparent. They are set to the key again, because a non-black
      // colour beneath them would have been combined with the fill. A mask without a colour bitmap
      // has two stacked halves and cannot be read this way.
      if (ii.hbmColor && ii.hbmMask) {
        int mcx = 0, mcy = 0;
        std::vector<COLORREF> mask = ReadPixels(ii.hbmMask, &mcx, &mcy);
        for (int y = 0; y < std::min<int>(size.cy, mcy); ++y)
          for (int x = 0; x < std::min<int>(size.cx, mcx); ++x)
            if (mask[(size_t)y * mcx + x] == RGB(255, 255, 255)) ::SetPixel(mem, x, y, key);
      }
      if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
      if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    if (pColors) {
      colors.push_back(key);
      for (COLORREF c : used)
        if (c != key) colors.push_back(c);
    }
  }
  if (phBitmap) *phBitmap = result;
  else ::DeleteObject(result);
  if (pclrKey) *pclrKey = key;
  // The pixels live in the bitmap's memory, so the pointer is given out only together with the
  // bitmap and is valid as long as that exists.
  if (ppBits) *ppBits = phBitmap ? bits : nullptr;
  if (pColors) *pColors = std::move(colors);
  return true;
}

// Reduces each opaque pixel to a brightness, shifts it by the lightness and mixes in the tint. On
// failure m_hTinted stays null, and Draw then paints in one colour.
void CUiCommandIcon::BuildTintedIcon() {
  FreeTinted();
  if (m_clrTint == (COLORREF)-1 || IsEmpty()) return;
  HBITMAP dib = nullptr;
  COLORREF key = 0;
  DWORD* bits = nullptr;
  if (!ExtractDib(&dib, &key, nullptr, &bits) || !bits) {
    if (dib) ::DeleteObject(dib);
    return;
  }
  CSize size = BitmapSize(dib);
  DWORD keyPixel = ToDibPixel(key);
  double d = m_dLightness;
  const int tint[3] = {GetRValue(m_clrTint), GetGValue(m_clrTint), GetBValue(m_clrTint)};
  for (size_t i = 0, n = (size_t)size.cx * size.cy; i < n; ++i) {
    DWORD p = bits[i] & 0xFFFFFF;
    if (p == keyPixel) continue;
    double e = 0.3 * ((p >> 16) & 0xFF) / 255.0 + 0.5 * ((p >> 8) & 0xFF) / 255.0 + 0.2 * (p & 0xFF) / 255.0;
    // A positive lightness moves toward white and a negative one scales toward black: -0.5 halves
    // the brightness. Values above 1 can overshoot, as 0.5 with 1.4 gives 1.2, hence the clamp.
    if (d > 0) e += d * (1 - e);
    else if (d < 0) e *= d + 1;
    e = std::min(1.0, std::max(0.0, e));
    int n8 = (int)(e * 255);
    int out[3];
    // One part brightness to three parts scaled tint. Grey 128 at lightness 0.7 gives n8 = 216; a
    // tint channel of 200 scales to 169, and (216 + 507) / 4 = 180.
    for (int c = 0; c < 3; ++c) out[c] = (n8 + 3 * ::MulDiv(tint[c], n8, 255)) / 4;
    DWORD q = ((DWORD)out[0] << 16) | ((DWORD)out[1] << 8) | (DWORD)out[2];
    // A tinted pixel that lands on the key colour would turn transparent.
    if (q == keyPixel) q ^= 1;
    bits[i] = q;
  }
  if (HICON h = CUiPaintManager::BitmapToIcon(dib, key, nullptr, false)) {
    m_hTinted = h;
    m_sizeTinted = GetCommandIconSize(h);
  }
  ::DeleteObject(dib);
}

HICON CUiCommandIcon::GetTintedIcon() {
  if (m_clrTint == (COLORREF)-1) return nullptr;
  if (!m_hTinted) BuildTintedIcon();
  return m_hTinted;
}

// Takes the tint from the button face colour under an Office 2003 paint manager or one derived
// from it, and switches tinting off under others.
void CUiCommandIcon::SyncWithPaintManager() {
  CUiPaintManager* pm = GetPaintManager();
  bool office = dynamic_cast<CUiPaintManagerOffice2003*>(pm) != nullptr;
  COLORREF tint = office ? pm->GetColor(COLOR_BTNFACE) : (COLORREF)-1;
  double light = office ? 0.7 : 0.0;
  // An icon keeps its tinted image while both values are unchanged; a picture with a bitmap drops
  // it at each call.
  if (tint != m_clrTint || light != m_dLightness || (m_hBitmap && !IsEmpty())) FreeTinted();
  m_clrTint = tint;
  m_dLightness = light;
}

COLORREF CUiCommandIcon::SetTintColor(COLORREF clr) {
  COLORREF old = m_clrTint;
  // The image is only dropped here; GetTintedIcon rebuilds it with the new colour.
  if (clr != old) FreeTinted();
  m_clrTint = clr;
  return old;
}

double CUiCommandIcon::SetLightness(double d) {
  double old = m_dLightness;
  if (d != old) FreeTinted();
  m_dLightness = d;
  return old;
}

bool CUiCommandIcon::Draw(CDC& dc, POINT pt, int nState, HBRUSH hBrush) {
  if (nState == 3) {
    // Tinting needs more than 256 colours. On other displays, or when no tinted icon can be had,
    // state 3 is drawn as state 2.
    int bpp = dc.GetDeviceCaps(BITSPIXEL) * dc.GetDeviceCaps(PLANES);
    HICON tinted = bpp > 8 ? GetTintedIcon() : nullptr;
    if (tinted)
      return ::DrawState(dc.GetSafeHdc(), nullptr, nullptr, (LPARAM)tinted, 0, pt.x, pt.y, m_sizeTinted.cx,
                         m_sizeTinted.cy, DST_ICON | DSS_NORMAL) != FALSE;
    nState = 2;
  }
  HICON icon = GetIcon(true);
  if (!icon) return false;
  UINT flags = DST_ICON | (nState == 1 ? DSS_DISABLED : nState == 2 ? DSS_MONO : DSS_NORMAL);
  CSize size = GetSize();
  // The brush colours only the one-colour state, so the other states pass none.
  return ::DrawState(dc.GetSafeHdc(), nState == 2 ? hBrush : nullptr, nullptr, (LPARAM)icon, 0, pt.x, pt.y, size.cx,
                     size.cy, flags) != FALSE;
}

// Replaces the contents of the set. For a bitmap the key colour is counted too.
int CUiCommandIcon::CollectColors(std::set<COLORREF>& colors) const {
  colors.clear();
  if (m_hBitmap) {
    std::vector<COLORREF> px = ReadPixels(m_hBitmap);
    colors.insert(px.begin(), px.end());
  } else if (m_hIcon) {
    ICONINFO ii{};
    if (::GetIconInfo(m_hIcon, &ii)) {
      std::vector<COLORREF> px = ReadPixels(ii.hbmColor ? ii.hbmColor : ii.hbmMask);
      colors.insert(px.begin(), px.end());
      if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
      if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
    }
  }
  return (int)colors.size();
}

int CUiCommandIcon::GetBitsPerPixel() const {
  BITMAP bm{};
  if (m_hBitmap) return ::GetObject(m_hBitmap, sizeof bm, &bm) ? bm.bmBitsPixel : 0;
  if (!m_hIcon) return 0;
  ICONINFO ii{};
  if (!::GetIconInfo(m_hIcon, &ii)) return 0;
  // An icon without a colour bitmap consists of its mask alone, which has one bit per pixel.
  int bpp = 1;
  if (ii.hbmColor && ::GetObject(ii.hbmColor, sizeof bm, &bm)) bpp = bm.bmBitsPixel;
  if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
  if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  return bpp;
}

bool CUiCommandIcon::Scale(const CUiCommandIcon& source, int cx, int cy) {
  // Empty below would clear the source, so scaling an object from itself goes through a copy.
  if (&source == this) {
    CUiCommandIcon copy(source);
    return Scale(copy, cx, cy);
  }
  if (source.IsEmpty() || cx < 1 || cy < 1) return false;
  // Invalid arguments have returned by now with the object untouched; a failure after this point
  // leaves it empty.
  Empty();
  if (source.GetSize() == CSize(cx, cy)) {
    Assign(source);
    return !IsEmpty();
  }
  HBITMAP dib = nullptr;
  COLORREF key = 0;
  if (!source.ExtractDib(&dib, &key)) return false;
  CSize from = BitmapSize(dib);
  HDC screen = ::GetDC(nullptr);
  HBITMAP scaled = ::CreateCompatibleBitmap(screen, cx, cy);
  if (scaled) {
    HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen);
    HGDIOBJ os = ::SelectObject(src, dib), od = ::SelectObject(dst, scaled);
    ::StretchBlt(dst, 0, 0, cx, cy, src, 0, 0, from.cx, from.cy, SRCCOPY);
    ::SelectObject(src, os);
    ::SelectObject(dst, od);
    ::DeleteDC(src);
    ::DeleteDC(dst);
  }
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(dib);
  if (!scaled) return false;
  // The result has the same kind as the source: a bitmap stays a bitmap, an icon becomes an icon
  // again.
  if (source.IsBitmapBased()) {
    m_hBitmap = scaled;
    m_clrKey = key;
    m_sizeBitmap = CSize(cx, cy);
  } else {
    // The temporary owns the scaled bitmap and frees it, while the detached icon passes to this
    // object without another copy.
    CUiCommandIcon temp;
    temp.m_hBitmap = scaled;
    temp.m_clrKey = key;
    temp.m_sizeBitmap = CSize(cx, cy);
    if (HICON h = temp.DetachIcon(true)) AssignIcon(h, false);
  }
  return !IsEmpty();
}

void CUiCommandIcon::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Tested first, so an icon cached from the bitmap is not stored.
    if (m_hBitmap) {
      ar << (BYTE)1;
      WriteBitmapImage(ar, m_hBitmap);
      ar << (DWORD)m_clrKey;
    } else if (m_hIcon) {
      ICONINFO ii{};
      if (!::GetIconInfo(m_hIcon, &ii)) {
        ar << (BYTE)0;
        return;
      }
      // The flags tell the reader which images follow, colour before mask. An icon with both gives
      // 1 + 2 + 4 = 7.
      BYTE flags = (BYTE)((ii.fIcon ? 1 : 0) | (ii.hbmColor ? 2 : 0) | (ii.hbmMask ? 4 : 0));
      ar << (BYTE)2 << flags << (DWORD)ii.xHotspot << (DWORD)ii.yHotspot;
      if (ii.hbmColor) WriteBitmapImage(ar, ii.hbmColor);
      if (ii.hbmMask) WriteBitmapImage(ar, ii.hbmMask);
      if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
      if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
    } else {
      ar << (BYTE)0;
    }
    return;
  }
  Empty();
  BYTE kind = 0;
  ar >> kind;
  if (kind == 1) {
    HBITMAP h = ReadBitmapImage(ar);
    DWORD key = 0;
    // No member owns the bitmap yet, so a failed read must delete it before the exception moves
    // on. The object then stays empty.
    try {
      ar >> key;
    } catch (CException*) {
      ::DeleteObject(h);
      throw;
    }
    m_hBitmap = h;
    m_clrKey = key;
    m_sizeBitmap = BitmapSize(h);
  } else if (kind == 2) {
    BYTE flags = 0;
    DWORD x = 0, y = 0;
    ar >> flags >> x >> y;
    HBITMAP color = nullptr, mask = nullptr;
    try {
      if (flags & 2) color = ReadBitmapImage(ar);
      if (flags & 4) mask = ReadBitmapImage(ar);
    } catch (CException*) {
      // The mask is read last, so when a read throws only the colour bitmap can exist.
      if (color) ::DeleteObject(color);
      throw;
    }
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.xHotspot = x;
    ii.yHotspot = y;
    ii.hbmColor = color;
    ii.hbmMask = mask;
    if (HICON h = (color || mask) ? ::CreateIconIndirect(&ii) : nullptr) StoreIcon(h);
    // CreateIconIndirect copies the bitmaps, so both are deleted whether or not an icon was made.
    if (color) ::DeleteObject(color);
    if (mask) ::DeleteObject(mask);
  }
}

void CUiCommandIcon::Paint(CDC& dc, const CRect& rc, int nMode, HBRUSH hBrush, COLORREF clrBlend,
                           double dBlendRatio) {
  HICON icon = GetIcon(false);
  if (!icon) return;
  CSize size = GetSize();
  int cx = size.cx, cy = size.cy;
  if (nMode == 0) {
    ::DrawIconEx(dc.GetSafeHdc(), rc.left, rc.top, icon, cx, cy, 0, nullptr, DI_NORMAL);
    return;
  }
  // Mode 3 without a blend colour is painted like modes 1 and 2.
  if (nMode != 3 || clrBlend == (COLORREF)-1) {
    ::DrawState(dc.GetSafeHdc(), hBrush, nullptr, (LPARAM)icon, 0, rc.left, rc.top, cx, cy, DST_ICON | DSS_MONO);
    return;
  }
  // Grey of the picture, moved toward the blend colour by the ratio, opaque pixels only.
  ICONINFO ii{};
  if (!::GetIconInfo(icon, &ii)) return;
  HDC screen = ::GetDC(nullptr);
  HDC color = ::CreateCompatibleDC(screen), mask = ::CreateCompatibleDC(screen);
  HGDIOBJ oc = ::SelectObject(color, ii.hbmColor), om = ::SelectObject(mask, ii.hbmMask);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      // Black in the mask marks an opaque pixel; others leave the target as it is.
      if (::GetPixel(mask, x, y) != RGB(0, 0, 0)) continue;
      COLORREF c = ::GetPixel(color, x, y);
      int grey = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
      // Ratio 0 gives plain grey and 1 the blend colour. RGB(200, 100, 50) has grey 124; with a
      // blend channel of 240 and ratio 0.25 the result is 124 + 29 = 153.
      auto mix = [&](int ch) { return (BYTE)(grey + (ch - grey) * dBlendRatio); };
      ::SetPixel(dc.GetSafeHdc(), rc.left + x, rc.top + y,
                 RGB(mix(GetRValue(clrBlend)), mix(GetGValue(clrBlend)), mix(GetBValue(clrBlend))));
    }
  ::SelectObject(color, oc);
  ::SelectObject(mask, om);
  ::DeleteDC(color);
  ::DeleteDC(mask);
  ::ReleaseDC(nullptr, screen);
  // Deleted only now, because a bitmap still selected into a device context cannot be deleted.
  if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
  if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
}
