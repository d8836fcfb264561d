#pragma once
// The paint manager: every bar, button, menu, caption and frame of the docking framework draws
// through the one installed object, asked for anew on each paint (GetPaintManager), because the
// installed object can be replaced. Three styles: classic 3D, XP (the default) and Office 2003.
#include "docking/PaintRecords.h"
#include "docking/UiPaintGlyph.h"

class CUiCommandIcon;

// The named glyphs of toolbar chevrons, drop-down buttons and menus.
enum class NamedGlyph {
  ChevronArrow,
  ChevronArrowWithBar,
  HiddenButtonsMark,
  SmallHiddenButtonsMark,
  ChevronArrowVert,
  ChevronArrowWithBarTurned,
  DropDownArrowVert,
  ChevronArrowWithBarVert,
  DoubleChevron,
  SmallDoubleChevron,
  SubmenuArrow,
  SubmenuArrowWithBar,
};

struct MonitorAreas {
  CRect m_rcMonitor;
  CRect m_rcWork;
  BYTE m_bPrimary = 0;
};

// Colour ids of the styles' roles; values below 50 are system colour indices.
enum : int {
  kClrFace = 1000, kClrFaceHover = 1001, kClrLight = 1004, kClrLightSunken = 1005, kClrShadow = 1006,
  kClrShadowSunken = 1007, kClrDarkShadow = 1008, kClrText = 1010, kClrTextHover = 1011,
  kClrXpFace = 2000, kClrXpMenuBack = 2001, kClrXpDisabledIcon = 2002, kClrXpHoverFace = 2003,
  kClrXpHoverBorder = 2004, kClrXpRarely = 2005, kClrXpShadow = 2006, kClrXpMenuBorder = 2007,
  kClrXpDarkShadow = 2008, kClrXpFaceCopy = 2009, kClrXpSeparator = 2010,
};

class CUiPaintManager : public CObject {
  DECLARE_DYNCREATE(CUiPaintManager)
public:
  CUiPaintManager();
  ~CUiPaintManager() override;
  CUiPaintManager(const CUiPaintManager&) = delete;
  CUiPaintManager& operator=(const CUiPaintManager&) = delete;

  // Slots in the order of the interface.
  virtual void ReleaseCachedDCs(CObject* pObj = nullptr, LPARAM lParam = 0);
  virtual HBRUSH GetBrush(int nIndex);
  virtual COLORREF GetColor(int nId);
  virtual COLORREF GetMenuFillColor();
  virtual COLORREF GetMenuShadowColor();
  virtual void AdjustToolbarClientRect(CControlBar* pBar, CRect& rc);
  virtual int GetToolbarRowGap(CControlBar* pBar);
  virtual bool HasToolbarRowBackground(CControlBar* pBar);
  virtual void BuildColorTable();
  virtual CSize GetPressShift();
  virtual void DrawGlyph(CDC& dc, int x, int y, const CUiPaintGlyph& glyph, const COLORREF* pColors);
  virtual void DrawGlyphCentered(CDC& dc, const CRect& rc, const CUiPaintGlyph& glyph, const COLORREF* pColors);
  virtual void DrawToolbarRowBackground(CDC& dc, CControlBar* pBar, int nRow, const CRect& rc);
  virtual void DrawToolbarChevron(CDC& dc, const CRect& rc, bool bHorz, bool bNoHiddenButtons, bool bEnabled,
                                  bool bPushed, bool bHover, CControlBar* pBar, LPARAM lParam, bool bTransparent);
  virtual void DrawMenuExpandRow(CDC& dc, const CRect& rc, bool bPushed, LPARAM lParam, CWnd* pPopup,
                                 LPARAM lParam2);
  virtual int GetMenuCheckCellSize();
  virtual void DrawTabItem(CDC& dc, LPARAM lParam, bool bTopLeft, bool bHorz, bool bHighlighted, bool bCenteredText,
                           bool bSelected, bool bKeepIconCentered, bool bInvertText, const CRect& rcTab,
                           int nTextBaseline, int nTextShift, CFont* pFont, LPCSTR sText, CUiCommandIcon* pIcon,
                           LPARAM lParam2, LPARAM lParam3);
  virtual void DrawTabClientArea(CDC& dc, const CRect& rc, LPARAM lParam, const CRect& rcTabLine, UINT nEdge,
                                 bool bGroup, LPARAM lParam2, LPARAM lParam3);
  virtual COLORREF GetTabTextColors(LPARAM a1, LPARAM a2, LPARAM a3, LPARAM a4, LPARAM a5, LPARAM a6, LPARAM a7,
                                    bool bDisabled, LPARAM a9, LPARAM a10, LPARAM a11);
  virtual void DrawTabAreaFrame(CDC& dc, const CRect& rc, LPARAM lParam, LPARAM lParam2);
  virtual void DrawTabButtonFrame(CDC& dc, const CRect& rc, LPARAM lParam, LPARAM lParam2);
  virtual void DrawButtonIcon(CDC& dc, bool bHorz, LPCSTR sText, CUiCommandIcon* pIcon, const CRect& rc,
                              CRect& rcText, bool bPushed, bool bEnabled, bool bHover, UINT nAlignment);
  virtual void DrawCaptionButton(CDC& dc, CaptionButtonDrawInfo& info);
  virtual void DrawSystemGlyph(CDC& dc, UINT nCmd, const CRect& rc, bool bHover, bool bPushed, bool bEnabled);
  virtual void DrawPushButton(CDC& dc, PushButtonDrawInfo& info);
  virtual CSize GetDropDividerWidth();
  virtual void DrawDropDivider(CDC& dc, const CRect& rc, bool bBefore, bool bHorz);
  virtual void DrawDragMarker(CDC& dc, const CRect& rc);
  virtual void DrawMenuItem(CDC& dc, MenuItemDrawInfo& info);
  virtual void DrawMenuSeparator(CDC& dc, const CRect& rc, int nIconAreaWidth, bool bRarelyUsed, LPARAM lParam,
                                 LPARAM lParam2);
  virtual void DrawBarSeparator(CDC& dc, const CRect& rc, bool bHorz, bool bTransparent, CObject* pBar,
                                LPARAM lParam);
  virtual void DrawGripper(CDC& dc, GripperDrawInfo& info);
  virtual void DrawDockingFrame(CDC& dc, DockingFrameDrawInfo& info);
  virtual void DrawControlFrame(CDC& dc, ControlFrameDrawInfo& info);
  virtual void DrawComboBoxFrame(CDC& dc, ComboFrameDrawInfo& info);
  virtual int GetTextHeight(bool bHorz);
  virtual int GetMenuShadowDepth();
  virtual int GetMenuBorderMetrics();
  virtual void DrawMenuBorder(CDC& dc, const CRect& rc, CWnd* pPopup, LPARAM lParam);
  virtual bool JoinsMenuToOwner();
  // nSide: the button edge the menu touches: 1 bottom, 2 top, 3 left, 4 right.
  virtual void DrawMenuJoinArea(CDC& dc, const CRect& rc, const CRect& rcExclude, int nSide, CWnd* pPopup,
                                LPARAM lParam);
  virtual void DrawBarBorders(CDC& dc, BarBordersDrawInfo& info);
  virtual bool HasDockerBackground(CWnd* pWnd, LPARAM lParam = 0);
  virtual bool DrawDockerBackground(CDC& dc, CWnd* pWnd, LPARAM lParam = 0);
  virtual void DrawBarClientArea(CDC& dc, const CRect& rc, CControlBar* pBar, LPARAM lParam);
  virtual void DrawDockBarClientArea(CDC& dc, const CRect& rc, CControlBar* pDockBar, LPARAM lParam);
  virtual void OnSysColorChange();
  virtual void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);
  virtual CSize GetBarRoundedCornerSize();
  virtual void DrawControlField(CDC& dc, ControlFieldDrawInfo& info);
  virtual COLORREF GetIconBlendColor();
  virtual double GetIconBlendRatio();

  // Rebuilds fonts, the fifty system colours and brushes and the half-tone brush.
  void ReadSystemColors();
  // A memory DC compatible with the screen holding the bitmap, kept across paint calls (slot 0 or 1).
  CDC* GetCachedDC(int nSlot, CBitmap* pBitmap);

  // Shared helpers of the styles.
  static void DrawCheckMark(CDC& dc, int x, int y, COLORREF clr);
  static void DrawRadioDot(CDC& dc, int x, int y, COLORREF clr);
  static void DrawCutCornerFrame(CDC& dc, int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  static void DrawCutCornerFrame(CDC& dc, const CRect& rc, COLORREF clrTopLeft, COLORREF clrBottomRight);
  static void DrawBarBordersByStyle(CDC& dc, const BarBordersDrawInfo& info, COLORREF clrLight, COLORREF clrDark);
  void DrawTabItemWithColors(CDC& dc, bool bTopLeft, bool bHorz, bool bHighlighted, bool bCenteredText,
                             bool bSelected, bool bKeepIconCentered, bool bInvertText, const CRect& rcTab,
                             int nTextBaseline, int nTextShift, CFont* pFont, LPCSTR sText, CUiCommandIcon* pIcon,
                             COLORREF clrText, COLORREF clrFace, COLORREF clrLight, COLORREF clrDark,
                             COLORREF clrSeparator);
  void DrawTabClientAreaWithColors(CDC& dc, const CRect& rc, const CRect& rcTabLine, UINT nEdge, bool bGroup,
                                   COLORREF clrArea, COLORREF clrLine, COLORREF clrEdge);

  // Colour arithmetic (hue, luminance, saturation in 0..1).
  static COLORREF InvertRGB(COLORREF clr);
  static void RgbToHls(COLORREF clr, double& h, double& s, double& l);
  static COLORREF HlsToRgb(double h, double l, double s);
  static COLORREF HlsDegreesToRgb(double h, double l, double s);
  static COLORREF AdjustHls(COLORREF clr, double dh, double dl, double ds);

  static void FillGradientRect(CDC& dc, const CRect& rc, COLORREF clrStart, COLORREF clrEnd, bool bVertical,
                               int nSteps = 256);
  static void BlitTransparentBitmap(CDC& dc, int x, int y, int cx, int cy, CDC& dcSrc, int xSrc, int ySrc,
                                    int cxSrc, int cySrc, COLORREF clrTransparent);
  static int GetScreenBitsPerPixel();
  static HBITMAP CreateHalftonePatternBitmap();
  static HFONT CreateMenuFont(bool bPreferTahoma);
  static void ExcludeChildWindowsFromClip(CDC& dc, CWnd* pWnd, bool (*pfnFilter)(HWND, LPARAM) = nullptr,
                                          LPARAM lParam = 0);
  static LRESULT DrawParentBackground(CWnd* pWnd, CDC& dc, const CRect* pClip = nullptr);
  static bool IsTransparentChildClass(HWND hWnd);
  static void PassPaintMessages(bool bNcPaint = true, bool bErase = true, bool bPaint = true);
  static CRect MeasureText(CDC& dc, LPCSTR sText, CFont* pFont);
  static int MeasureTextWidth(CDC& dc, LPCSTR sText, CFont* pFont) { return MeasureText(dc, sText, pFont).Width(); }

  static HICON CreateColorIcon(COLORREF clr);
  static HICON CreateColorFrameIcon(COLORREF clr);
  static HICON CreateTextColorIcon(COLORREF clr, CFont* pFont, LPCSTR sText);
  static HICON BitmapToIcon(HBITMAP hBitmap, COLORREF clrTransparent, const CRect* pPart, bool bMapToolbarColors);
  static HBITMAP CopyBitmapToDIB32(HBITMAP hBitmap, const CRect* pPart, DWORD** ppBits);
  static HGLOBAL BitmapToPackedDIB(HBITMAP hBitmap, HPALETTE hPalette = nullptr);
  // Stores the bitmap as a bitmap file, or loads one into a new DIB section (nByteCount: the size of
  // a packed DIB without file header, 0 to read the header).
  static bool SerializeBitmap(CArchive& ar, HBITMAP* phBitmap, DWORD nByteCount = 0);
  static bool SaveBitmapToFile(LPCSTR lpszPath, bool bLoad, HBITMAP* phBitmap);
  static HBITMAP LoadBitmapFromResource(LPCSTR lpszName, LPCSTR lpszType, HMODULE hModule = nullptr);
  static bool ReplaceBitmapWithPadding(CBitmap& bitmap, int cx, int cy, CBrush& brush);
  // The colour table, or every distinct pixel colour above 8 bits; answers the bits per pixel.
  static int CollectBitmapColors(HBITMAP hBitmap, CArray<COLORREF, COLORREF>& colors, bool bRemoveDuplicates);

  static MonitorAreas GetMonitorAreas(POINT pt);
  static MonitorAreas GetMonitorAreas(const RECT& rc);
  static MonitorAreas GetMonitorAreas(HWND hWnd);
  static MonitorAreas GetMonitorAreas();
  static CRect FitRectToMonitor(const CRect& rc, bool bUseWorkArea);

  static CString GetProgramFolder();
  static CString GetSkinFaceFolder(int nFace);
  static CString GetSkinImagePath(int nFace, LPCSTR sFileName);
  static bool DrawSkinBitmap(CDC& dc, int x, int y, int cx, int cy, LPCSTR sFileName, int nFace);

  // The glyph table (36 entries) and the named glyphs.
  static const CUiPaintGlyph& GetGlyph(int nIndex);
  static const CUiPaintGlyph& GetNamedGlyph(NamedGlyph which);
  // Glyph of a system command (SC_CLOSE ...), null for other commands.
  static const CUiPaintGlyph* GetSystemCommandGlyph(UINT nCmd);

  CPalette m_palette;
  CBrush m_brushHalftone;
  CFont m_FontNormal, m_FontNormalVert, m_FontNormalVertX, m_FontBold, m_FontBoldVert, m_FontBoldVertX;
  CFont m_FontNormalBC, m_FontNormalVertBC, m_FontNormalVertXBC, m_FontBoldBC, m_FontBoldVertBC,
      m_FontBoldVertXBC;
  CFont m_FontMarlett;
  // The glyph font at the size of a menu row, for the submenu arrow (the check-mark size leaves it
  // a speck).
  CFont* GetMenuArrowFont(int nRowHeight);
  CFont m_FontMarlettMenu;
  int m_nMarlettMenuHeight = 0;
  DWORD m_nDisabledTextState = DSS_DISABLED;
  BYTE m_nStyleFlags = 1;  // bit 0: prefer "Tahoma" for the menu font

protected:
  // The colour table grows at its end; ids 1000 and up point into it.
  int AppendColor(COLORREF clr);
  void MapColor(int nId, int nIndex) { m_mapColorIndex.SetAt(nId, nIndex); }
  void BuildClassicColorMap();
  HFONT MakeTextFont(CFont& model, bool bVertical, int nEscapement);
  // Where an icon goes in a button and the room left for the text.
  CRect PlaceButtonIcon(bool bHorz, LPCSTR sText, CSize size, const CRect& rc, CRect& rcText, bool bPushed,
                        UINT nAlignment);
  // The inside of a text field and its text.
  void FillControlFieldText(CDC& dc, const ControlFieldDrawInfo& info);
  void DrawTextOfPushButton(CDC& dc, PushButtonDrawInfo& info, const CRect& rcText, COLORREF clrText);
  void DrawVerticalText(CDC& dc, const CString& sText, const CRect& rcText, CFont* pFont, COLORREF clrText,
                        bool bEmboss);

  CArray<COLORREF, COLORREF> m_colors;
  CArray<HBRUSH, HBRUSH> m_brushes;
  CMap<int, int, int, int> m_mapColorIndex;
  CDC m_dcCached[2];
  HBITMAP m_hbmpCachedOld[2] = {};
};

// The one holder of the installed paint manager; also detects the system and binds the theme
// library.
class CUiPaintManagerHolder {
public:
  CUiPaintManagerHolder();
  ~CUiPaintManagerHolder();
  CUiPaintManagerHolder(const CUiPaintManagerHolder&) = delete;
  CUiPaintManagerHolder& operator=(const CUiPaintManagerHolder&) = delete;

  CUiPaintManager* GetPaintManager() { return m_pPaintManager; }
  bool SetPaintManagerClass(CRuntimeClass* pClass);
  bool SetPaintManagerObject(CUiPaintManager* pManager);
  bool EnsureInstalled();
  void OnSysColorChange(CWnd* pWnd);
  void OnSettingChange(CWnd* pWnd, UINT uFlags, LPCSTR lpszSection);
  void OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, int cx, int cy);
  void OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam);
  static bool IsNotificationSource(CWnd* pWnd);
  int GetWheelScrollLines();
  void BindThemeLibrary();

  enum { kThemeBound = 1, kAppThemed = 2, kTaskbandRead = 4, kThemeColorsAllowed = 8 };
  enum TaskbandColor { EdgeLight, EdgeHighlight, EdgeShadow, EdgeDkShadow, EdgeFill, FillColorHint, AccentColorHint };

  CString m_sSystemDescription;
  OSVERSIONINFOA m_version{};
  BYTE m_nSystemFlags = 0;  // 0 Win32s, 1 95 family, 2 98, 3 95 family newer than 4.0, 4 NT, 5 NT4, 6 2000, 7 XP
  BYTE m_nNTFlags = 0;      // 0 NT 4 or later, 1 NT 5 or later, 2 later than 5.0
  BYTE m_nThemeFlags = kThemeColorsAllowed;
  COLORREF m_clrTaskband[7] = {};
  FARPROC m_pfnTheme[48] = {};
  HMODULE m_hThemeModule = nullptr;

private:
  CUiPaintManager* m_pPaintManager = nullptr;
  BYTE m_nCacheFlags = 0;
  int m_nWheelScrollLines = 3;
};

CUiPaintManagerHolder& GetPaintManagerHolder();
CUiPaintManager* GetPaintManager();
