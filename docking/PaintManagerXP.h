/*
 * Declares two paint managers, the second derived from the first. The base class paints from a
 * table of colour ids, with flags and gradient ids as public members that change its look without
 * new code. The derived class replaces the colour table and the bar, docking and combo painting,
 * and adds background bitmaps. What it does not override is inherited, and inherited painters
 * reach its overrides through virtual calls: DrawMenuItem, for example, draws an in-place edit
 * with the derived DrawComboBoxFrame.
 */
#pragma once
// The flat XP style (the default) and the Office 2003 style built on it.
#include "docking/PaintManager.h"

class CUiPaintManagerXP : public CUiPaintManager {
  DECLARE_DYNCREATE(CUiPaintManagerXP)
public:
  CUiPaintManagerXP();

  COLORREF GetMenuFillColor() override;
  // Has to run before anything is painted, and again when the system colours change, because the
  // derived shades are stored as computed values.
  void BuildColorTable() override;
  CSize GetPressShift() override;
  void DrawToolbarChevron(CDC& dc, const CRect& rc, bool bHorz, bool bNoHiddenButtons, bool bEnabled, bool bPushed,
                          bool bHover, CControlBar* pBar, LPARAM lParam, bool bTransparent) override;
  void DrawMenuExpandRow(CDC& dc, const CRect& rc, bool bPushed, LPARAM lParam, CWnd* pPopup,
                         LPARAM lParam2) override;
  void DrawTabItem(CDC& dc, LPARAM lParam, bool bTopLeft, bool bHorz, bool bHighlighted, bool bCenteredText,
                   bool bSelected, bool bKeepIconCentered, bool bInvertText, const CRect& rcTab, int nTextBaseline,
                   int nTextShift, CFont* pFont, LPCSTR sText, CUiCommandIcon* pIcon, LPARAM lParam2,
                   LPARAM lParam3) override;
  void DrawTabClientArea(CDC& dc, const CRect& rc, LPARAM lParam, const CRect& rcTabLine, UINT nEdge, bool bGroup,
                         LPARAM lParam2, LPARAM lParam3) override;
  COLORREF GetTabTextColors(LPARAM a1, LPARAM a2, LPARAM a3, LPARAM a4, LPARAM a5, LPARAM a6, LPARAM a7,
                            bool bDisabled, LPARAM a9, LPARAM a10, LPARAM a11) override;
  void DrawTabAreaFrame(CDC& dc, const CRect& rc, LPARAM lParam, LPARAM lParam2) override;
  // rcText is an output: the space left for the caption, or all of rc when there is no icon.
  void DrawButtonIcon(CDC& dc, bool bHorz, LPCSTR sText, CUiCommandIcon* pIcon, const CRect& rc, CRect& rcText,
                      bool bPushed, bool bEnabled, bool bHover, UINT nAlignment) override;
  void DrawCaptionButton(CDC& dc, CaptionButtonDrawInfo& info) override;
  void DrawSystemGlyph(CDC& dc, UINT nCmd, const CRect& rc, bool bHover, bool bPushed, bool bEnabled) override;
  // info is changed for a disabled button, so a caller that reuses the struct has to set hover and
  // focus again.
  void DrawPushButton(CDC& dc, PushButtonDrawInfo& info) override;
  void DrawMenuItem(CDC& dc, MenuItemDrawInfo& info) override;
  void DrawMenuSeparator(CDC& dc, const CRect& rc, int nIconAreaWidth, bool bRarelyUsed, LPARAM lParam,
                         LPARAM lParam2) override;
  void DrawBarSeparator(CDC& dc, const CRect& rc, bool bHorz, bool bTransparent, CObject* pBar,
                        LPARAM lParam) override;
  void DrawGripper(CDC& dc, GripperDrawInfo& info) override;
  void DrawDockingFrame(CDC& dc, DockingFrameDrawInfo& info) override;
  void DrawControlFrame(CDC& dc, ControlFrameDrawInfo& info) override;
  void DrawComboBoxFrame(CDC& dc, ComboFrameDrawInfo& info) override;
  int GetMenuShadowDepth() override { return 5; }
  int GetMenuBorderMetrics() override;
  void DrawMenuBorder(CDC& dc, const CRect& rc, CWnd* pPopup, LPARAM lParam) override;
  bool JoinsMenuToOwner() override;
  void DrawMenuJoinArea(CDC& dc, const CRect& rc, const CRect& rcExclude, int nSide, CWnd* pPopup,
                        LPARAM lParam) override;
  void DrawBarBorders(CDC& dc, BarBordersDrawInfo& info) override;
  void DrawBarClientArea(CDC& dc, const CRect& rc, CControlBar* pBar, LPARAM lParam) override;
  void DrawDockBarClientArea(CDC& dc, const CRect& rc, CControlBar* pDockBar, LPARAM lParam) override;
  CSize GetBarRoundedCornerSize() override;
  void DrawControlField(CDC& dc, ControlFieldDrawInfo& info) override;

  // The numbers are bit positions: the default 3 turns on bits 0 and 1 and leaves bit 2, value 4,
  // off. Bit 2 is also a condition of IsThemedOffice.
  BYTE m_nXpFlags = 3;  // 0 shadow under hovered icons, 1 square dotted frames, 2 Office 2003 chevrons
  // Points at the glyphs returned by GetNamedGlyph; this class does not free them. Entries 0 and 1
  // serve horizontal bars, 2 and 3 vertical ones.
  const CUiPaintGlyph* m_pChevronGlyphs[4] = {};
  // Colour ids to be resolved by GetColor, not colour values. FillIconColumn reads the first two
  // and needs both to be 0 or more for a gradient.
  int m_nIdGradient[4] = {-1, -1, -1, -1};  // horizontal start, end; vertical start, end
  // Three start and end pairs, used for buttons and menu check cells alike: entries 0 and 1 for
  // hover or a ticked extra box, 2 and 3 for pushed or checked, 4 and 5 for both pushed and
  // hovered, or for a check on a selected row.
  int m_nIdCheckArea[6] = {-1, -1, -1, -1, -1, -1};

protected:
  // The Marlett "6" drop-down button of a combo frame.
  void DrawComboDropButton(CDC& dc, const CRect& rcButton, bool bHover, bool bPushed, bool bEnabled);
  // Draws only the face of the row; DrawMenuExpandRow puts the expand glyph on top.
  void DrawExpandRowFace(CDC& dc, const CRect& rc, bool bPushed, CWnd* pPopup);
  // Shared by menu rows and separators so that the shaded column runs through both.
  void FillIconColumn(CDC& dc, const CRect& rc, bool bRarelyUsed);
  // Makes the icon column gradient span the full width instead of the first 70%.
  bool IsThemedOffice() const;
};

class CUiPaintManagerOffice2003 : public CUiPaintManagerXP {
  DECLARE_DYNCREATE(CUiPaintManagerOffice2003)
public:
  CUiPaintManagerOffice2003();
  ~CUiPaintManagerOffice2003() override;

  COLORREF GetMenuShadowColor() override;
  void AdjustToolbarClientRect(CControlBar* pBar, CRect& rc) override;
  int GetToolbarRowGap(CControlBar* pBar) override;
  bool HasToolbarRowBackground(CControlBar* pBar) override;
  void BuildColorTable() override;
  void DrawToolbarRowBackground(CDC& dc, CControlBar* pBar, int nRow, const CRect& rc) override;
  void DrawToolbarChevron(CDC& dc, const CRect& rc, bool bHorz, bool bNoHiddenButtons, bool bEnabled, bool bPushed,
                          bool bHover, CControlBar* pBar, LPARAM lParam, bool bTransparent) override;
  void DrawMenuExpandRow(CDC& dc, const CRect& rc, bool bPushed, LPARAM lParam, CWnd* pPopup,
                         LPARAM lParam2) override;
  int GetMenuCheckCellSize() override;
  void DrawBarSeparator(CDC& dc, const CRect& rc, bool bHorz, bool bTransparent, CObject* pBar,
                        LPARAM lParam) override;
  void DrawGripper(CDC& dc, GripperDrawInfo& info) override;
  void DrawDockingFrame(CDC& dc, DockingFrameDrawInfo& info) override;
  void DrawComboBoxFrame(CDC& dc, ComboFrameDrawInfo& info) override;
  void DrawMenuJoinArea(CDC& dc, const CRect& rc, const CRect& rcExclude, int nSide, CWnd* pPopup,
                        LPARAM lParam) override;
  void DrawBarBorders(CDC& dc, BarBordersDrawInfo& info) override;
  bool HasDockerBackground(CWnd* pWnd, LPARAM lParam = 0) override;
  bool DrawDockerBackground(CDC& dc, CWnd* pWnd, LPARAM lParam = 0) override;
  void DrawBarClientArea(CDC& dc, const CRect& rc, CControlBar* pBar, LPARAM lParam) override;
  void DrawDockBarClientArea(CDC& dc, const CRect& rc, CControlBar* pDockBar, LPARAM lParam) override;
  CSize GetBarRoundedCornerSize() override;
  // Used by the inherited DrawButtonIcon for disabled icons: any value other than -1 makes it
  // paint them blended, at the ratio given by the method below.
  COLORREF GetIconBlendColor() override;
  double GetIconBlendRatio() override;

  // Indexes of the parallel arrays m_bmpBack, m_sizeBack and m_pBackBits. Their length of 3 has to
  // follow any value added here.
  enum { kBmpHorzBar, kBmpVertBar, kBmpDockArea };
  bool BitmapsReady() const;
  // Pixel (x, y) of a background bitmap, for tests and for the painters.
  COLORREF GetBackgroundPixel(int nBitmap, int x, int y) const;

  CBitmap m_bmpBack[3];
  CSize m_sizeBack[3];
  // Each pointer is null until its bitmap's pixel memory exists.
  DWORD* m_pBackBits[3] = {};
  CSize m_sizeCheckCell{16, 16};
  CRgn m_rgnButton;
  // Starts at -1, like the gradient ids of the base class.
  int m_nIdSeparator = -1;
  CSize m_sizeCorner{4, 4};

private:
  void BuildBackgrounds(bool bThemed);
  void StretchBackground(CDC& dc, int nBitmap, const CRect& rcDest);
  // Paints a bar's bitmap background over its window area with the trailing corners rounded.
  void PaintBarBackground(CDC& dc, CControlBar* pBar, bool bHorz);
  void PaintFrameBackground(CDC& dc, CWnd* pWnd, CFrameWnd* pFrame);
};
