#pragma once
// The window under every framework popup (menus, the colour menu, the menu tip): the area it
// drops from, its appearance animation and the soft shadow at its right and bottom edges. It
// paints nothing itself; subclasses paint through PaintContent.
#include "mfc/Afx.h"

class CUiPopupMenuWnd;

// Timer ids of the popups.
enum : UINT_PTR {
  kTimerAnimation = 666,
  kTimerSubMenuDelay = 667,
  kTimerAutoScroll = 668,
  kTimerTipDelay = 669,
  kTimerExpandHover = 670,
};

// The shadow of one rectangle: computed from the screen at the first paint, replayed from the two
// saved strips afterwards (darkening its own pixels again would deepen it).
struct ShadowBuffer {
  CBitmap m_bmpRight;
  CBitmap m_bmpBottom;
  DWORD* m_pWorkBits = nullptr;
  CRect m_rcShadowed;
  CRect m_rcExclude1;
  CRect m_rcExclude2;
  UINT m_nSize = 0;
  UINT m_nDarkest = 70;
  UINT m_nLightest = 100;
  BYTE m_bFlags = 0;  // bit 0 save the result, bit 1 tint with the style's shadow colour

  void Release() {
    m_bmpRight.DeleteObject();
    m_bmpBottom.DeleteObject();
    m_pWorkBits = nullptr;
  }
  // Paints (or replays) the shadow of the client rectangle; the exclusions are screen rectangles
  // of a joined pair (see the join cases), empty for a lone popup.
  bool Paint(CDC& dc, const CRect& rc, const CRect& rcExclude1, const CRect& rcExclude2, UINT nSize,
             UINT nDarkest = 70, UINT nLightest = 100, bool bSave = true, bool bTint = true);
};

class CUiPopupBaseWnd : public CWnd {
  DECLARE_DYNCREATE(CUiPopupBaseWnd)
public:
  enum AnimationKind {
    AnimUnfoldRows = -2,
    AnimInstant = -1,
    AnimNone = 0,
    AnimRandom = 1,
    AnimSlideTopLeft = 2,
    AnimSlideTop = 3,
    AnimFade = 4,
    AnimGrowCorner = 5,
    AnimUnfoldDown = 6,
    AnimNoise = 7,
    AnimStripes = 8,
    AnimGrowingDots = 9,
    AnimShrinkingHoles = 10,
  };

  CUiPopupBaseWnd();
  ~CUiPopupBaseWnd() override;

  BOOL DestroyWindow() override;
  void PostNcDestroy() override {}

  virtual CObject* GetCookieObject() const { return m_bCookieIsObject ? (CObject*)m_lCookie : nullptr; }
  virtual bool UsesItemPainter() const;
  virtual bool IsNoTracking() const { return false; }
  virtual void InitAnimation();
  virtual void StartAnimation();
  virtual void AdjustAnimationKind(int* /*pKind*/) {}
  virtual void EndAnimation();
  virtual bool IsShadowsEnabled() const;
  virtual int GetShadowSize() const;
  virtual void PaintAnimated(CDC& dc);
  virtual void PaintContent(CDC& /*dc*/, bool /*bUseBackBuffer*/) {}
  virtual void GetContentRect(CRect& rc) const { GetClientRect(&rc); }
  virtual bool IsHelpMode() const { return false; }

  bool IsAnimationFinished() const { return (m_bAnimFlags & 1) != 0; }
  void ReleaseAnimationImages();

  // Paints the joined area (Part of the menus); the painter gets the cookie, the DC, the menu,
  // the exclude area (screen) and the joined side.
  typedef void (*CombinedAreaPainter)(LPARAM lCookie, CDC& dc, CUiPopupBaseWnd* pPopup, const CRect& rcExclude,
                                      int nSide);

  CRect m_rcExclude;
  CPoint m_ptTrack;
  BYTE m_bPlacementFlags = 0;  // bit 0 exclude area valid, bit 1 joined with it
  LPARAM m_lCookie = 0;
  CombinedAreaPainter m_pfnCombinedAreaPainter = nullptr;
  BYTE m_bCookieIsObject = 0;
  int m_nAnimationKind;
  int m_nPendingSound = 0;  // 1 expanded, 2 shown
  DWORD* m_pSnapshotBits = nullptr;
  DWORD* m_pFinalBits = nullptr;
  DWORD* m_pWorkBits = nullptr;
  int m_nAnimStep = 0;
  int m_nAnimPrevStep = 0;
  BYTE m_bAnimFlags = 1;  // bit 0 finished (or none)
  int m_nContentWidth = 1;
  int m_nContentHeight = 1;
  ShadowBuffer m_shadow;
  ShadowBuffer m_shadowExclude;
  CBitmap m_bmpSnapshot;
  CBitmap m_bmpFinal;
  CBitmap m_bmpWork;

  // The unfold animation asks the menu for its rows: (top, height, rarely used) in client units.
  struct AnimRow {
    int top;
    int height;
    bool rarelyUsed;
  };
  virtual void CollectAnimationRows(CArray<AnimRow, const AnimRow&>& rows) { rows.RemoveAll(); }
  // The joined side of a menu (1 below its area, 2 above, 3 left, 4 right); 0 for other popups.
  virtual int GetJoinedSide() const { return 0; }

protected:
  DECLARE_MESSAGE_MAP()
  void OnTimer(UINT_PTR nIDEvent);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnNcPaint();
  void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  void OnSize(UINT nType, int cx, int cy);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);

  // Per-step work of the kinds that mix the two images.
  bool CreateAnimationImages(CDC& dc, int w, int h);
  void CopyJoinedAreaUnanimated(CDC& dc, CDC& dcFinal, CRgn* pClip);
};

// The last animation tick, on the layer's clock.
extern DWORD g_dwLastAnimationTick;
