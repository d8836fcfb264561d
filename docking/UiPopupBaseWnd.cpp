/*
 * Paints a popup's shadow and runs its opening animation. StartAnimation picks a kind and starts a
 * timer; OnTimer raises the step and invalidates; OnPaint then draws either the finished content
 * or, through PaintAnimated, a frame built from three images of equal size: the screen under the
 * popup, the finished popup and a work image. The images are made at the first animated paint,
 * while the device context still shows the screen below, and are freed when the animation ends.
 * ShadowBuffer darkens pixels already on the screen and can keep the result to put it back later.
 */
#include "docking/UiPopupBaseWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "docking/PaintManager.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiSoundPlayer.h"

// Tick count of the latest animation start or step, written by StartAnimation and OnTimer.
DWORD g_dwLastAnimationTick = 0;

namespace {

// A 32-bit top-down DIB section; its pixels are 0x00RRGGBB.
HBITMAP CreateDib32(int w, int h, DWORD** ppBits) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = w;
  bmi.bmiHeader.biHeight = -h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP hbm = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  *ppBits = hbm ? (DWORD*)bits : nullptr;
  return hbm;
}

// Darkens one pixel to t percent, tinted toward the shadow colour when one is given.
DWORD Darken(DWORD px, int t, COLORREF tint) {
  int c[3] = {(int)(px >> 16) & 0xFF, (int)(px >> 8) & 0xFF, (int)px & 0xFF};
  if (tint == (COLORREF)-1) {
    for (int& v : c) v = v * t / 100;
  } else {
    const int tc[3] = {GetRValue(tint), GetGValue(tint), GetBValue(tint)};
    // A tint channel lifts the percentage in proportion to its brightness: with t 60, a channel of
    // 255 gives 60 + 40 = 100 and changes nothing, while one of 0 gives 60.
    for (int k = 0; k < 3; ++k) c[k] = c[k] * std::min(t + ::MulDiv(100 - t, tc[k], 255), 100) / 100;
  }
  return (DWORD)(c[0] << 16 | c[1] << 8 | c[2]);
}

}  // namespace

// ---- shadow

bool ShadowBuffer::Paint(CDC& dc, const CRect& rc, const CRect& rcExclude1, const CRect& rcExclude2, UINT nSize,
                         UINT nDarkest, UINT nLightest, bool bSave, bool bTint) {
  if (nSize == 0 || rc.IsRectEmpty()) return false;
  const int s = (int)nSize, W = rc.Width(), H = rc.Height();
  // Strips saved by an earlier call are put back without darkening anything again. They hold s by
  // H + s and W + s by s pixels, so the depth and the rectangle's size must be those of the saving
  // call.
  if (m_bmpRight.GetSafeHandle() && m_bmpBottom.GetSafeHandle()) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&m_bmpRight);
    dc.BitBlt(rc.right, rc.top, s, H + s, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(&m_bmpBottom);
    dc.BitBlt(rc.left, rc.bottom, W + s, s, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    return true;
  }
  m_rcShadowed = rc;
  m_rcExclude1 = rcExclude1;
  m_rcExclude2 = rcExclude2;
  m_nSize = nSize;
  m_nDarkest = nDarkest;
  m_nLightest = nLightest;
  m_bFlags = (BYTE)((bSave ? 1 : 0) | (bTint ? 2 : 0));
  const int dark = (int)nDarkest, light = (int)nLightest;
  if (CUiPaintManager::GetScreenBitsPerPixel() <= 8) {
    // Dithered: AND a checker pattern over the two strips.
    static const WORD rows[8] = {0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF};
    // Scan lines passed to CreateBitmap are word aligned, so each row of eight one-bit pixels
    // takes a whole WORD.
    CBitmap pattern;
    pattern.CreateBitmap(8, 8, 1, 1, rows);
    CBrush brush;
    brush.CreatePatternBrush(&pattern);
    CBrush* oldBrush = dc.SelectObject(&brush);
    const int m = std::min(s, 4);
    dc.PatBlt(rc.right, rc.top + m, m, H - m, 0xA000C9);
    dc.PatBlt(rc.left + m, rc.bottom, W, m, 0xA000C9);
    dc.SelectObject(oldBrush);
  } else {
    // The image covers the rectangle plus s pixels to the right and below; the loops count from
    // its top left corner.
    const int cw = W + s, ch = H + s;
    DWORD* bits = nullptr;
    HBITMAP hbm = CreateDib32(cw, ch, &bits);
    if (hbm == nullptr) return false;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    HGDIOBJ old = ::SelectObject(mem, hbm);
    mem.BitBlt(0, 0, cw, ch, &dc, rc.left, rc.top, SRCCOPY);
    const COLORREF tint = bTint ? GetPaintManager()->GetMenuShadowColor() : (COLORREF)-1;
    auto at = [&](int x, int y) -> DWORD* {
      return (x >= 0 && y >= 0 && x < cw && y < ch) ? &bits[(size_t)y * cw + x] : nullptr;
    };
    auto darken = [&](int x, int y, int t) {
      if (DWORD* p = at(x, y)) *p = Darken(*p, t, tint);
    };
    // Where the strips start and end, changed by the joins so no shadow falls into the seam.
    int rightFrom[64], rightSkipA[64], rightSkipB[64], bottomFrom[64];
    const int layers = std::min(s, 64);
    int rightExtra = 0, bottomExtra = 0;
    bool endBottomRight = true, endBottomLeft = true, endTopRight = true;
    // By default the strips start at row 2 * s and column 2 * s + 1, and the rounded ends fill the
    // s pixels before that. A skip range of -1 to -1 matches no row.
    for (int i = 0; i < layers; ++i) {
      rightFrom[i] = 2 * s;
      bottomFrom[i] = 2 * s + 1;
      rightSkipA[i] = rightSkipB[i] = -1;
    }
    const CRect& O = rcExclude1;
    const CRect& P = rcExclude2;
    // Both rectangles must be non-empty for a join to count. Where a join moves the start or end
    // of a strip, the rounded end there is switched off, since drawing both would darken pixels
    // twice or put shadow at the seam.
    if (!O.IsRectEmpty() && !P.IsRectEmpty()) {
      if (O.right == P.right) {
        if (O.top < P.top) {
          rightExtra = s;
          endBottomRight = false;
        } else {
          for (int i = 0; i < layers; ++i) rightFrom[i] = s;
          endTopRight = false;
        }
      } else {
        bool matched = false;
        if (O.left == P.left) {
          if (P.bottom >= O.top - 1 && P.top < O.top && P.right >= O.right) {
            // Layer i starts i rows down, which gives the strip a slanted end at the joint.
            for (int i = 0; i < layers; ++i) rightFrom[i] = i;
            endTopRight = false;
            matched = true;
          } else if (O.bottom >= P.top - 1 && O.top < P.top && O.right >= P.right) {
            // With rc from 0 to 100, rcExclude1 ending at 400 and rcExclude2 at 340, d is 340 -
            // 400 + 100 = 40, so layer 0 starts at column 41 and layer 3 at 44.
            const int d = P.right - O.right + rc.right;
            for (int i = 0; i < layers; ++i) bottomFrom[i] = d + i + 1;
            endBottomLeft = false;
            matched = true;
          }
        }
        if (!matched) {
          if (O.bottom == P.bottom) {
            if (O.left < P.left) {
              bottomExtra = s;
              endBottomRight = false;
            } else {
              for (int i = 0; i < layers; ++i) bottomFrom[i] = s + 1;
              endBottomLeft = false;
            }
          } else if (O.right == P.left + 1) {
            const int e = P.bottom - O.top + rc.top;
            for (int i = 0; i < layers; ++i) {
              // With e at 40, layer 3 leaves out rows 39 to 41 and layer 0 none: the gap widens by
              // one row per layer.
              rightSkipA[i] = e - 1;
              rightSkipB[i] = e + i - 2;
            }
          } else if (P.right == O.left + 1) {
            for (int i = 0; i < layers; ++i) bottomFrom[i] = i + 1;
            endBottomLeft = false;
          }
        }
      }
    }
    for (int i = 0; i < layers; ++i) {
      // Percent of brightness kept, darkest next to the rectangle: 50 and 90 with s 4 give 50, 60,
      // 70 and 80.
      const int t = i * (light - dark) / s + dark;
      // Darken works on what is already in the image, so a pixel must not be visited twice.
      // Without a join, the right layers stop at row H - 2 and leave the rows below to the corner.
      for (int x = bottomFrom[i]; x <= W - 1 + bottomExtra; ++x) darken(x, H + i - 1, t);
      for (int y = rightFrom[i]; y <= H - 2 + rightExtra; ++y) {
        if (y >= rightSkipA[i] && y <= rightSkipB[i]) continue;
        darken(W + i, y, t);
      }
    }
    // Each rounded end is a quarter disc of radius s, shaded by the distance from its centre so
    // that it meets the strips without a step.
    for (int i = 0; i < s; ++i)
      for (int k = 0; k < s; ++k) {
        if (i * i + k * k > s * s) continue;
        const int t = (int)(std::sqrt((double)(i * i + k * k)) * (light - dark) / s + dark);
        if (endBottomRight) darken(W + i, H + k - 1, t);
        if (endBottomLeft) darken(2 * s - i, H + k - 1, t);
        if (endTopRight) darken(W + i, 2 * s - k - 1, t);
      }
    dc.BitBlt(rc.left, rc.top, cw, ch, &mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteObject(hbm);
  }
  // Taken from the device context after either way of drawing, so a later call puts back these
  // pixels, background included.
  if (bSave) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    m_bmpRight.DeleteObject();
    m_bmpBottom.DeleteObject();
    m_bmpRight.CreateCompatibleBitmap(&dc, s, H + s);
    m_bmpBottom.CreateCompatibleBitmap(&dc, W + s, s);
    CBitmap* old = mem.SelectObject(&m_bmpRight);
    mem.BitBlt(0, 0, s, H + s, &dc, rc.right, rc.top, SRCCOPY);
    mem.SelectObject(&m_bmpBottom);
    mem.BitBlt(0, 0, W + s, s, &dc, rc.left, rc.bottom, SRCCOPY);
    mem.SelectObject(old);
  }
  return true;
}

// ---- window

IMPLEMENT_DYNCREATE(CUiPopupBaseWnd, CWnd)

BEGIN_MESSAGE_MAP(CUiPopupBaseWnd, CWnd)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_NCPAINT()
  ON_WM_NCCALCSIZE()
  ON_WM_SIZE()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CUiPopupBaseWnd::CUiPopupBaseWnd() : m_nAnimationKind(CUiPopupMenuWnd::g_nMenuDefaultAnimation) {
  m_rcExclude.SetRectEmpty();
}

CUiPopupBaseWnd::~CUiPopupBaseWnd() {
  ReleaseAnimationImages();
  m_shadow.Release();
  m_shadowExclude.Release();
  // A window still alive would otherwise go on receiving messages for an object that no longer
  // exists.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) CWnd::DestroyWindow();
}

BOOL CUiPopupBaseWnd::DestroyWindow() {
  // Destroying a popup that has no window counts as success.
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return TRUE;
  return CWnd::DestroyWindow();
}

bool CUiPopupBaseWnd::UsesItemPainter() const {
  const CUiPopupMenuWnd* pMenu = DYNAMIC_DOWNCAST(CUiPopupMenuWnd, const_cast<CUiPopupBaseWnd*>(this));
  return pMenu != nullptr && m_pfnCombinedAreaPainter == &CUiPopupMenuWnd::PaintJoinedItem;
}

bool CUiPopupBaseWnd::IsShadowsEnabled() const { return CUiPopupMenuWnd::g_bMenuShadowsEnabled; }

int CUiPopupBaseWnd::GetShadowSize() const {
  // Zero while shadows are off, so code that grows a rectangle by this size leaves it unchanged.
  return IsShadowsEnabled() ? GetPaintManager()->GetMenuShadowDepth() : 0;
}

void CUiPopupBaseWnd::InitAnimation() {
  m_nAnimStep = m_nAnimPrevStep = 0;
  AdjustAnimationKind(&m_nAnimationKind);
  // AdjustAnimationKind gets a pointer to the kind and can change it, so the range check comes
  // after it.
  if (m_nAnimationKind < AnimUnfoldRows || m_nAnimationKind > AnimShrinkingHoles) m_nAnimationKind = AnimNone;
  if (m_nAnimationKind == AnimRandom) {
    // Rolls of 0 and 1 both give AnimFade; 2 to 10 are used as the kind itself.
    const int r = std::rand() % 11;
    m_nAnimationKind = (r == 0 || r == 1) ? AnimFade : r;
  }
  // With 8 bits per pixel or fewer, the kinds other than AnimInstant and AnimUnfoldRows are
  // dropped, and bit 1 marks the animation as over from the start.
  if (CUiPaintManager::GetScreenBitsPerPixel() <= 8 && m_nAnimationKind != AnimInstant &&
      m_nAnimationKind != AnimUnfoldRows) {
    m_nAnimationKind = AnimNone;
    m_bAnimFlags |= 1;
    return;
  }
  if (m_nAnimationKind == AnimNone)
    m_bAnimFlags |= 1;
  else
    m_bAnimFlags &= ~1;
}

void CUiPopupBaseWnd::StartAnimation() {
  InitAnimation();
  if (m_nAnimationKind != AnimNone && m_hWnd != nullptr) {
    SetTimer(kTimerAnimation, 30, nullptr);
    g_dwLastAnimationTick = ::GetTickCount();
  }
}

void CUiPopupBaseWnd::ReleaseAnimationImages() {
  // The bit pointers point into the memory of these bitmaps, so both go together. A null
  // m_pFinalBits also tells PaintAnimated to build new images.
  m_bmpSnapshot.DeleteObject();
  m_bmpFinal.DeleteObject();
  m_bmpWork.DeleteObject();
  m_pSnapshotBits = m_pFinalBits = m_pWorkBits = nullptr;
}

void CUiPopupBaseWnd::EndAnimation() { ReleaseAnimationImages(); }

void CUiPopupBaseWnd::OnTimer(UINT_PTR nIDEvent) {
  // The tip delay fires once; SW_SHOWNA shows the window without activating it.
  if (nIDEvent == kTimerTipDelay) {
    KillTimer(kTimerTipDelay);
    ShowWindow(SW_SHOWNA);
    Invalidate(FALSE);
    UpdateWindow();
    return;
  }
  if (nIDEvent != kTimerAnimation) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  bool finished = IsAnimationFinished();
  if (!finished) {
    if (m_nAnimationKind == AnimUnfoldRows || m_nAnimationKind >= AnimSlideTopLeft) {
      m_nAnimPrevStep = m_nAnimStep;
      // Steps run 20, 40, 60, 80, 100. The step at 100 is still painted; the sixth tick reaches
      // 120 and ends the animation.
      m_nAnimStep += 20;
      if (m_nAnimStep > 100) finished = true;
    } else if (m_nAnimationKind == AnimInstant) {
      finished = true;
    }
    if (finished) {
      // A pending sound is cleared whether or not it was played, so it cannot sound at a later
      // opening. The kind goes back to the menu default for the next start.
      m_bAnimFlags |= 1;
      if (!IsNoTracking() && m_nPendingSound != 0) GetSoundPlayer()->PlayMenuSound(m_nPendingSound);
      m_nPendingSound = 0;
      KillTimer(kTimerAnimation);
      m_nAnimationKind = CUiPopupMenuWnd::g_nMenuDefaultAnimation;
    }
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
      if (finished)
        EndAnimation();
      else
        Invalidate(FALSE);
    }
    g_dwLastAnimationTick = ::GetTickCount();
  } else {
    KillTimer(kTimerAnimation);
  }
  // Also reached when the animation was already over before this tick, so m_pAnimating is cleared
  // in both cases.
  if (finished && IsKindOf(RUNTIME_CLASS(CUiPopupMenuWnd))) CUiPopupMenuWnd::GetTrackingState().m_pAnimating = nullptr;
}

void CUiPopupBaseWnd::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even for a hidden window, since they validate the region; without
  // that WM_PAINT would keep coming.
  CDC* pDC = BeginPaint(&ps);
  if (IsWindowVisible()) {
    CUiPaintManager::ExcludeChildWindowsFromClip(*pDC, this);
    if (IsAnimationFinished())
      PaintContent(*pDC, true);
    else
      PaintAnimated(*pDC);
  }
  EndPaint(&ps);
}

// The screen below stays visible until the popup has painted.
BOOL CUiPopupBaseWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CUiPopupBaseWnd::OnNcPaint() {}

// Leaving the proposed rectangle untouched makes the client area cover the whole window, so there
// is no frame for OnNcPaint to draw.
void CUiPopupBaseWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {}

void CUiPopupBaseWnd::OnSize(UINT, int, int) { Invalidate(FALSE); }

BOOL CUiPopupBaseWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (IsHelpMode()) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// The click does not activate the popup, and its mouse message is discarded.
int CUiPopupBaseWnd::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATEANDEAT; }

bool CUiPopupBaseWnd::CreateAnimationImages(CDC& dc, int w, int h) {
  HBITMAP a = CreateDib32(w, h, &m_pSnapshotBits);
  HBITMAP b = CreateDib32(w, h, &m_pFinalBits);
  HBITMAP c = CreateDib32(w, h, &m_pWorkBits);
  // No bitmap is attached yet, so those that were made are deleted by hand. The null pointers make
  // the next animated paint try again.
  if (!a || !b || !c) {
    if (a) ::DeleteObject(a);
    if (b) ::DeleteObject(b);
    if (c) ::DeleteObject(c);
    m_pSnapshotBits = m_pFinalBits = m_pWorkBits = nullptr;
    return false;
  }
  m_bmpSnapshot.Attach(a);
  m_bmpFinal.Attach(b);
  m_bmpWork.Attach(c);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  // Both images start as a copy of the screen below. The finished content is painted over the
  // second, so places that PaintContent leaves alone keep the background.
  CBitmap* old = mem.SelectObject(&m_bmpSnapshot);
  mem.BitBlt(0, 0, w, h, &dc, 0, 0, SRCCOPY);
  mem.SelectObject(&m_bmpFinal);
  mem.BitBlt(0, 0, w, h, &dc, 0, 0, SRCCOPY);
  PaintContent(mem, false);
  mem.SelectObject(old);
  return true;
}

void CUiPopupBaseWnd::CopyJoinedAreaUnanimated(CDC& dc, CDC& dcFinal, CRgn* pClip) {
  if ((m_bPlacementFlags & 2) == 0 || m_rcExclude.IsRectEmpty()) return;
  CRect rc = m_rcExclude;
  // m_rcExclude is kept in screen coordinates, while the images and the device context use client
  // ones.
  ScreenToClient(&rc);
  const int s = GetShadowSize();
  const int side = GetJoinedSide();
  // The shadow size is added on each side but the joined one. With s 4 and side 2, a rectangle of
  // 0, 0, 60, 20 becomes -4, 0, 64, 24.
  CRect grown = rc;
  if (side != 2) grown.top -= s;
  if (side != 1) grown.bottom += s;
  if (side != 4) grown.left -= s;
  if (side != 3) grown.right += s;
  dc.BitBlt(grown.left, grown.top, grown.Width(), grown.Height(), &dcFinal, grown.left, grown.top, SRCCOPY);
  if (pClip != nullptr) {
    CRgn cut;
    // Taken out of the caller's region so that the moving image drawn next cannot cover this part.
    cut.CreateRectRgnIndirect(&grown);
    pClip->CombineRgn(pClip, &cut, RGN_DIFF);
  }
}

void CUiPopupBaseWnd::PaintAnimated(CDC& dc) {
  CUiPaintManager* pm = GetPaintManager();
  CPalette* oldPal = nullptr;
  if (dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) {
    oldPal = dc.SelectPalette(&pm->m_palette, FALSE);
    dc.RealizePalette();
  }
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  const int kind = m_nAnimationKind;
  // Null bits mean that no images exist yet for this animation. Kinds that need none get the
  // finished content directly.
  if (m_pFinalBits == nullptr) {
    const bool needsImages = kind != AnimNone && kind != AnimRandom;
    if (!needsImages || !CreateAnimationImages(dc, w, h)) {
      if (!needsImages) PaintContent(dc, true);
      if (oldPal) dc.SelectPalette(oldPal, FALSE);
      return;
    }
  }
  CDC dcFinal, dcSnap, dcWork;
  dcFinal.CreateCompatibleDC(&dc);
  dcSnap.CreateCompatibleDC(&dc);
  dcWork.CreateCompatibleDC(&dc);
  CBitmap* o1 = dcFinal.SelectObject(&m_bmpFinal);
  CBitmap* o2 = dcSnap.SelectObject(&m_bmpSnapshot);
  CBitmap* o3 = dcWork.SelectObject(&m_bmpWork);
  const int p = std::clamp(m_nAnimStep, 0, 100), q = m_nAnimPrevStep;
  CRect content;
  GetContentRect(content);
  // Rows of a 32-bit DIB have no padding, so each image can be walked as one array of w * h
  // pixels.
  const size_t n = (size_t)w * h;
  // Shows the work image inside the content rectangle alone; the joined area is drawn in its final
  // state first and cut out of the clip.
  auto copyWorkExcludingStrips = [&]() {
    CRgn clip;
    clip.CreateRectRgnIndirect(&content);
    CopyJoinedAreaUnanimated(dc, dcFinal, &clip);
    dc.SelectClipRgn(&clip);
    dc.BitBlt(0, 0, w, h, &dcWork, 0, 0, SRCCOPY);
    dc.SelectClipRgn(nullptr);
  };
  // The clip stays selected for the drawing that follows, so each case that calls this has to
  // reset it before it ends.
  auto joinedFirst = [&]() {
    CRgn clip;
    clip.CreateRectRgnIndirect(&client);
    CopyJoinedAreaUnanimated(dc, dcFinal, &clip);
    dc.SelectClipRgn(&clip);
  };
  switch (kind) {
    case AnimFade:
      for (size_t i = 0; i < n; ++i) {
        const DWORD f = m_pFinalBits[i], s = m_pSnapshotBits[i];
        DWORD out = 0;
        for (int sh = 0; sh <= 16; sh += 8) {
          const int cf = (int)(f >> sh) & 0xFF, cs = (int)(s >> sh) & 0xFF;
          // With p 40, a final 200 over a snapshot 100 gives (40 * 200 + 60 * 100) / 100 = 140.
          out |= (DWORD)((p * cf + (100 - p) * cs) / 100) << sh;
        }
        m_pWorkBits[i] = out;
      }
      dc.BitBlt(0, 0, w, h, &dcWork, 0, 0, SRCCOPY);
      break;
    case AnimNoise:
      if (p != q) {
        // A normal step has d 20, so rolls of 12 to 19 pass and about 8 in 20 pixels change per
        // paint. Chance leaves gaps, hence the full copy at 100.
        const int d = std::max(p - q, 1);
        for (size_t i = 0; i < n; ++i)
          if (d / 2 + 1 < std::rand() % d) m_pWorkBits[i] = m_pFinalBits[i];
        if (p >= 100) std::copy_n(m_pFinalBits, n, m_pWorkBits);
      }
      copyWorkExcludingStrips();
      break;
    case AnimStripes:
      if (p != q)
        for (int y = 0; y < h; ++y) {
          // Each 32 pixel cell fills with whole rows from its bottom and with columns from its
          // left. At p 40 these are rows 20 to 31 and columns 0 to 12.
          const bool whole = 100 - (y % 32) * 100 / 32 < p;
          for (int x = 0; x < w; ++x) {
            const size_t i = (size_t)y * w + x;
            m_pWorkBits[i] = (whole || (x % 32) * 100 / 32 < p) ? m_pFinalBits[i] : m_pSnapshotBits[i];
          }
        }
      copyWorkExcludingStrips();
      break;
    case AnimGrowingDots:
    case AnimShrinkingHoles:
      if (p != q) {
        // Radius around the centre of each 32 pixel cell: at p 20 a dot reaches 3.2, while a hole
        // still measures 12.8.
        const double rho = kind == AnimGrowingDots ? 16.0 * p / 100 : 16.0 * (100 - p) / 100;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const int a = std::abs(y % 32 - 16), c = std::abs(x % 32 - 16);
            const double dist = std::sqrt((double)(a * a + c * c));
            const bool fin = kind == AnimGrowingDots ? dist < rho : dist >= rho;
            const size_t i = (size_t)y * w + x;
            m_pWorkBits[i] = fin ? m_pFinalBits[i] : m_pSnapshotBits[i];
          }
      }
      copyWorkExcludingStrips();
      break;
    case AnimUnfoldRows: {
      joinedFirst();
      CArray<AnimRow, const AnimRow&> rows;
      CollectAnimationRows(rows);
      if (rows.GetSize() == 0) {
        dc.StretchBlt(0, 0, w, h * p / 100, &dcFinal, 0, 0, w, h, SRCCOPY);
      } else {
        // Rows of rarely used items grow from nothing, pushing the rows below down.
        int total = 0;
        for (INT_PTR i = 0; i < rows.GetSize(); ++i)
          total += rows[i].rarelyUsed ? rows[i].height * p / 100 : rows[i].height;
        // The first and last rows give the extent of the list, so the rows have to be collected
        // from top to bottom.
        const int contentTop = rows[0].top;
        const int fullBottom = rows[rows.GetSize() - 1].top + rows[rows.GetSize() - 1].height;
        int y = contentTop;
        // With side 2 the bottom edge stays put and the top moves. Two rows of 20 filling 0 to 40,
        // one of them rarely used, total 28 at p 40, so drawing starts at 12.
        if (GetJoinedSide() == 2) y = fullBottom - total;
        // The snapshot goes first to wipe the previous step; the band above the rows and the rows
        // themselves are then laid over it.
        dc.BitBlt(0, 0, w, h, &dcSnap, 0, 0, SRCCOPY);
        dc.BitBlt(0, 0, w, contentTop, &dcFinal, 0, 0, SRCCOPY);
        for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
          const int rh = rows[i].rarelyUsed ? rows[i].height * p / 100 : rows[i].height;
          if (rh > 0) dc.BitBlt(0, y, w, rh, &dcFinal, 0, rows[i].top, SRCCOPY);
          y += rh;
        }
        // The band below the rows follows at y, so it moves down as they grow; with side 2 it is
        // already in its final place.
        dc.BitBlt(0, y, w, h - fullBottom, &dcFinal, 0, fullBottom, SRCCOPY);
      }
      dc.SelectClipRgn(nullptr);
      break;
    }
    case AnimInstant:
      dc.BitBlt(0, 0, w, h, &dcFinal, 0, 0, SRCCOPY);
      break;
    case AnimSlideTopLeft:
    case AnimSlideTop: {
      joinedFirst();
      // At p 40, content of 200 by 100 is drawn 60 higher and, for AnimSlideTopLeft, 120 further
      // left; both offsets reach 0 at p 100.
      const int k = kind == AnimSlideTopLeft ? (100 - p) * content.Width() / 100 : 0;
      dc.BitBlt(0, 0, w, h, &dcSnap, 0, 0, SRCCOPY);
      dc.BitBlt(content.left - k, content.top - (100 - p) * content.Height() / 100, content.Width(),
                content.Height(), &dcFinal, content.left, content.top, SRCCOPY);
      dc.SelectClipRgn(nullptr);
      break;
    }
    case AnimGrowCorner:
      joinedFirst();
      dc.BitBlt(0, 0, w, h, &dcSnap, 0, 0, SRCCOPY);
      // The top left corner stays fixed while the whole content, squeezed rather than cropped,
      // grows to full size.
      dc.StretchBlt(content.left, content.top, p * content.Width() / 100, p * content.Height() / 100, &dcFinal,
                    content.left, content.top, content.Width(), content.Height(), SRCCOPY);
      dc.SelectClipRgn(nullptr);
      break;
    case AnimUnfoldDown:
      joinedFirst();
      dc.BitBlt(0, 0, w, h, &dcSnap, 0, 0, SRCCOPY);
      // The width is full from the start; the height alone follows p.
      dc.StretchBlt(content.left, content.top, content.Width(), p * content.Height() / 100, &dcFinal, content.left,
                    content.top, content.Width(), content.Height(), SRCCOPY);
      dc.SelectClipRgn(nullptr);
      break;
    default:
      break;
  }
  // The bitmaps must leave the device contexts here, because DeleteObject fails on a bitmap that
  // is still selected.
  dcFinal.SelectObject(o1);
  dcSnap.SelectObject(o2);
  dcWork.SelectObject(o3);
  if (oldPal) dc.SelectPalette(oldPal, FALSE);
}
