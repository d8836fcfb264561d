// The paint manager's state (colours, brushes, fonts, palette), its installation in the holder,
// system detection, the theme binding and the routing of system notifications.
#include "docking/PaintManager.h"

#include "docking/PaintManagerXP.h"
#include "docking/UiBarQueries.h"

// Keeps the drawing resources of the installed paint style and decides when they are rebuilt.
// GetPaintManager asks the single holder for the installed object and lets it create the XP style
// if there is none. Installing a manager first reads the system colours and fonts, then builds the
// colour id table, and system notifications repeat that sequence. The holder filters those
// notifications, because several bars of one frame can report the same change. Drawing code
// reaches colours through ids that a map turns into positions in the colour table, so a style can
// change a role without touching its callers.
IMPLEMENT_DYNCREATE(CUiPaintManager, CObject)

// ---- records ----

PushButtonDrawInfo::PushButtonDrawInfo(CObject* pHelperSrc, bool bHorz, const RECT& rcItem, LPCSTR sText,
                                       CUiCommandIcon* pIcon, bool bFlat, bool bHover, bool bPushed, bool bSpare,
                                       bool bEnabled, bool bDrawBorder, bool bFocus, bool bDefault,
                                       UINT nContentAlignment, HFONT hFont, bool bDropDown, UINT nSysCmd,
                                       bool bTransparent)
    : m_pHelperSrc(pHelperSrc), m_rcItem(rcItem), m_sText(sText ? sText : ""), m_pIcon(pIcon),
      m_nContentAlignment(nContentAlignment), m_hFont(hFont), m_nSysCmd(nSysCmd), m_bHorz(bHorz), m_bFlat(bFlat),
      m_bHover(bHover), m_bPushed(bPushed), m_bSpare(bSpare), m_bEnabled(bEnabled), m_bDrawBorder(bDrawBorder),
      m_bFocus(bFocus), m_bDefault(bDefault), m_bDropDown(bDropDown), m_bTransparent(bTransparent) {}

// A null label or accelerator text becomes an empty string, so code that draws from the record
// needs no null test for either.
MenuItemDrawInfo::MenuItemDrawInfo(CObject* pHelperSrc, const RECT& rcItem, int nIconAreaWidth, LPCSTR sText,
                                   LPCSTR sAccelText, CUiCommandIcon* pIcon, bool bPopup, bool bSelected,
                                   bool bChecked, bool bRadio, bool bSpare, bool bEnabled, bool bRarelyUsed,
                                   bool bRarelyUsedPrev, bool bRarelyUsedNext, UINT nCmdID)
    : m_pHelperSrc(pHelperSrc), m_rcItem(rcItem), m_nIconAreaWidth(nIconAreaWidth), m_sText(sText ? sText : ""),
      m_sAccelText(sAccelText ? sAccelText : ""), m_pIcon(pIcon), m_nCmdID(nCmdID), m_bPopup(bPopup),
      m_bSelected(bSelected), m_bChecked(bChecked), m_bRadio(bRadio), m_bSpare(bSpare), m_bEnabled(bEnabled),
      m_bRarelyUsed(bRarelyUsed), m_bRarelyUsedPrev(bRarelyUsedPrev), m_bRarelyUsedNext(bRarelyUsedNext) {}

CaptionButtonDrawInfo::CaptionButtonDrawInfo(CObject* pHelperSrc, const RECT& rcItem, int nGlyph, bool bHover,
                                             bool bPushed, bool bEnabled, bool bOnFilledCaption,
                                             bool bCaptionActive, bool bFloatingFrame)
    : m_pHelperSrc(pHelperSrc), m_rcItem(rcItem), m_nGlyph(nGlyph), m_bHover(bHover), m_bPushed(bPushed),
      m_bEnabled(bEnabled), m_bOnFilledCaption(bOnFilledCaption), m_bCaptionActive(bCaptionActive),
      m_bFloatingFrame(bFloatingFrame) {}

GripperDrawInfo::GripperDrawInfo(CObject* pHelperSrc, const RECT& rcBar, const RECT& rcGripper, bool bActive,
                                 bool bFloating, bool bHorz, bool bSideBar, LPCSTR sText)
    : m_pHelperSrc(pHelperSrc), m_rcBar(rcBar), m_rcGripper(rcGripper), m_bActive(bActive),
      m_bFloating(bFloating), m_bHorz(bHorz), m_bSideBar(bSideBar), m_sText(sText ? sText : "") {}

DockingFrameDrawInfo::DockingFrameDrawInfo(CObject* pHelperSrc, const RECT& rcWindow, const RECT& rcClient,
                                           bool bFloating, bool bSideBar, bool bSpare)
    : m_pHelperSrc(pHelperSrc), m_rcWindow(rcWindow), m_rcClient(rcClient), m_bFloating(bFloating),
      m_bSideBar(bSideBar), m_bSpare(bSpare) {}

ControlFrameDrawInfo::ControlFrameDrawInfo(CObject* pHelperSrc, const RECT& rcItem, bool bHover, bool bEnabled,
                                           bool bFocus)
    : m_pHelperSrc(pHelperSrc), m_rcItem(rcItem), m_bHover(bHover), m_bEnabled(bEnabled), m_bFocus(bFocus) {}

ComboFrameDrawInfo::ComboFrameDrawInfo(CObject* pHelperSrc, const RECT& rcItem, bool bHover, bool bPushed,
                                       bool bEnabled)
    : m_pHelperSrc(pHelperSrc), m_rcItem(rcItem), m_bHover(bHover), m_bPushed(bPushed), m_bEnabled(bEnabled) {}

BarBordersDrawInfo::BarBordersDrawInfo(CObject* pHelperSrc, int nKind, DWORD dwStyle, const RECT& rcItem)
    : m_pHelperSrc(pHelperSrc), m_nKind(nKind), m_dwStyle(dwStyle), m_rcItem(rcItem) {}

ControlFieldDrawInfo::ControlFieldDrawInfo(CObject* pHelperSrc, const RECT& rcItem, const RECT& rcText,
                                           LPCSTR sText, bool bComboBox, bool bHover, bool bPushed, bool bEnabled,
                                           UINT nDrawTextFlags)
    : m_pHelperSrc(pHelperSrc), m_nDrawTextFlags(nDrawTextFlags), m_sText(sText ? sText : ""), m_rcItem(rcItem),
      m_rcText(rcText), m_bComboBox(bComboBox), m_bHover(bHover), m_bPushed(bPushed), m_bEnabled(bEnabled) {}

// ---- the paint manager's state ----

CUiPaintManager::CUiPaintManager() {
  // The bucket count has to be set while the map is still empty, so this precedes any MapColor
  // call.
  m_mapColorIndex.InitHashTable(17);
  // 252 colours: 7 levels of red, 6 of green and 6 of blue, red outermost.
  struct {
    // Has the layout of LOGPALETTE, whose own entry array has only one element, which is what lets
    // the cast below pass all 252 entries.
    WORD version, count;
    PALETTEENTRY entries[252];
  } pal{};
  pal.version = 0x300;
  pal.count = 252;
  const BYTE reds[7] = {0, 42, 85, 127, 170, 212, 255};
  const BYTE levels[6] = {0, 51, 102, 153, 204, 255};
  int i = 0;
  // The position of a colour is red step * 36 + green step * 6 + blue step. Red 85 (step 2), green
  // 0 and blue 51 (step 1) land at 73, and the last entry, white, at 251.
  for (BYTE r : reds)
    for (BYTE g : levels)
      for (BYTE b : levels) pal.entries[i++] = PALETTEENTRY{r, g, b, 0};
  m_palette.CreatePalette((LOGPALETTE*)&pal);
}

// Inside a destructor the virtual call resolves to this class's own version, so an override in a
// derived style does not run here.
CUiPaintManager::~CUiPaintManager() { ReleaseCachedDCs(); }

// Empties both slots; the next GetCachedDC creates its DC again. Both parameters are ignored here.
// Slots that were never used are skipped.
void CUiPaintManager::ReleaseCachedDCs(CObject*, LPARAM) {
  for (int i = 0; i < 2; ++i) {
    if (!m_dcCached[i].GetSafeHdc()) continue;
    ::SelectObject(m_dcCached[i].GetSafeHdc(), m_hbmpCachedOld[i]);
    // The original bitmap goes back in before the DC is deleted, which frees the caller's bitmap
    // for selection into another DC.
    m_dcCached[i].DeleteDC();
    m_hbmpCachedOld[i] = nullptr;
  }
}

// The bitmap stays selected after the call, and the DC belongs to the manager, so callers must not
// delete it. A second call for the same slot swaps the bitmap under the first caller; code that
// needs two bitmaps at once has to use both slots. Returns null if the DC cannot be created.
CDC* CUiPaintManager::GetCachedDC(int nSlot, CBitmap* pBitmap) {
  CDC& dc = m_dcCached[nSlot & 1];
  if (dc.GetSafeHdc()) {
    // The bitmap replaced here is an earlier caller's, so it is not recorded; m_hbmpCachedOld must
    // go on holding the one the DC was created with.
    dc.SelectObject(pBitmap);
    return &dc;
  }
  if (!dc.CreateCompatibleDC(nullptr)) return nullptr;
  m_hbmpCachedOld[nSlot & 1] = (HBITMAP)::SelectObject(dc.GetSafeHdc(), AfxHandleOf(pBitmap));
  return &dc;
}

// An index outside the table gives the button face brush, and so does any index before
// ReadSystemColors has filled the table. The brushes belong to the system, so callers must not
// delete them.
HBRUSH CUiPaintManager::GetBrush(int nIndex) {
  if (nIndex < 0 || nIndex >= m_brushes.GetSize()) nIndex = COLOR_BTNFACE;
  return nIndex < m_brushes.GetSize() ? m_brushes[nIndex] : ::GetSysColorBrush(COLOR_BTNFACE);
}

// Ids up to 999 are table positions themselves, while larger ones go through the map. After
// BuildClassicColorMap, 1006 maps to 16, the button shadow; 2001 has no entry and falls back to
// the button face. Before the table is filled, the face colour comes straight from the system.
COLORREF CUiPaintManager::GetColor(int nId) {
  int index = nId;
  if (nId > 999 && !m_mapColorIndex.Lookup(nId, index)) index = COLOR_BTNFACE;
  if (index < 0 || index >= m_colors.GetSize()) index = COLOR_BTNFACE;
  return index < m_colors.GetSize() ? m_colors[index] : ::GetSysColor(COLOR_BTNFACE);
}

// Returns the position of the new entry, which is the value to hand to MapColor.
int CUiPaintManager::AppendColor(COLORREF clr) { return (int)m_colors.Add(clr); }

// Clears the map first, so a style that adds its own ids has to do so after this call or they are
// lost. Ids left out, such as 2003, resolve to the button face in GetColor.
void CUiPaintManager::BuildClassicColorMap() {
  m_mapColorIndex.RemoveAll();
  const struct {
    int id, sys;
  } map[] = {{1000, 15}, {1001, 15}, {2000, 15}, {1002, 22}, {1003, 22}, {2002, 22}, {1004, 20}, {1005, 20},
             {2004, 20}, {1006, 16}, {1007, 16}, {2006, 16}, {1008, 21}, {1009, 21}, {2008, 21}, {1010, 18},
             {1011, 18}, {2010, 16}};
  for (auto& m : map) MapColor(m.id, m.sys);
}

void CUiPaintManager::BuildColorTable() { BuildClassicColorMap(); }

COLORREF CUiPaintManager::GetMenuFillColor() { return GetColor(kClrFace); }
COLORREF CUiPaintManager::GetMenuShadowColor() { return (COLORREF)-1; }

// Takes 3 pixels off each end of the bar and 1 off each long side. A horizontal 100 x 26 rectangle
// becomes 94 x 24; a vertically docked bar swaps the two amounts.
void CUiPaintManager::AdjustToolbarClientRect(CControlBar* pBar, CRect& rc) {
  if (UiBar::IsDockedVertically(pBar)) rc.DeflateRect(1, 3);
  else rc.DeflateRect(3, 1);
}

int CUiPaintManager::GetToolbarRowGap(CControlBar* pBar) { return IsUiKindOf(pBar, "CUiMenuControlBar") ? 0 : 6; }
// Goes with the empty DrawToolbarRowBackground below: a style that answers true here needs its own
// version of that method too.
bool CUiPaintManager::HasToolbarRowBackground(CControlBar*) { return false; }
CSize CUiPaintManager::GetPressShift() { return CSize(1, 1); }
void CUiPaintManager::DrawToolbarRowBackground(CDC&, CControlBar*, int, const CRect&) {}
int CUiPaintManager::GetMenuCheckCellSize() { return ::GetSystemMetrics(SM_CYMENUCHECK); }
CSize CUiPaintManager::GetDropDividerWidth() { return CSize(6, 6); }
int CUiPaintManager::GetMenuShadowDepth() { return 5; }
int CUiPaintManager::GetMenuBorderMetrics() { return 4; }
bool CUiPaintManager::JoinsMenuToOwner() { return false; }
bool CUiPaintManager::HasDockerBackground(CWnd*, LPARAM) { return false; }
bool CUiPaintManager::DrawDockerBackground(CDC&, CWnd*, LPARAM) { return false; }
CSize CUiPaintManager::GetBarRoundedCornerSize() { return CSize(0, 0); }
COLORREF CUiPaintManager::GetIconBlendColor() { return (COLORREF)-1; }
double CUiPaintManager::GetIconBlendRatio() { return 0.0; }

// Fills with a role id, so a style can recolour bars through the map. DrawDockBarClientArea uses
// the system index directly and is not affected by such a mapping.
void CUiPaintManager::DrawBarClientArea(CDC& dc, const CRect& rc, CControlBar*, LPARAM) {
  if (!rc.IsRectEmpty() && dc.RectVisible(&rc)) dc.FillSolidRect(&rc, GetColor(kClrFace));
}

void CUiPaintManager::DrawDockBarClientArea(CDC& dc, const CRect& rc, CControlBar*, LPARAM) {
  if (!rc.IsRectEmpty() && dc.RectVisible(&rc)) dc.FillSolidRect(&rc, GetColor(COLOR_BTNFACE));
}

// Measures the normal font on a screen DC and adds 2 pixels, so a font 13 pixels high gives 15.
// The direction argument has no effect in this version.
int CUiPaintManager::GetTextHeight(bool) {
  CWindowDC dc(nullptr);
  CFont* old = dc.SelectObject(&m_FontNormal);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  return tm.tmHeight + 2;
}

// The three handlers below come here through a virtual call, so a style that overrides this method
// covers them as well. The colours have to be read before BuildColorTable, because a style may
// derive its own colours from the system entries.
void CUiPaintManager::OnSysColorChange() {
  ReleaseCachedDCs();
  ReadSystemColors();
  BuildColorTable();
}
void CUiPaintManager::OnSettingChange(UINT, LPCSTR) { OnSysColorChange(); }
void CUiPaintManager::OnDisplayChange(int, int, int) { OnSysColorChange(); }
void CUiPaintManager::OnThemeChanged(WPARAM, LPARAM) { OnSysColorChange(); }

// Makes a rotated copy of the model font; the angle is in tenths of a degree, so 2700 is 270
// degrees. The caller owns the returned handle.
HFONT CUiPaintManager::MakeTextFont(CFont& model, bool bVertical, int nEscapement) {
  LOGFONT lf{};
  model.GetLogFont(&lf);
  lf.lfEscapement = lf.lfOrientation = nEscapement;
  BYTE flags = GetPaintManagerHolder().m_nSystemFlags;
  // Bits 0x02 and 0x20 stand for the Windows 95 family and NT 4; only there does vertical text
  // switch to Arial.
  if (bVertical && (flags & 0x22)) strcpy(lf.lfFaceName, "Arial");
  return ::CreateFontIndirect(&lf);
}

// The order matters: the bold, glyph and vertical fonts are derived from the normal one, and the
// small fonts from those, so each model must be rebuilt before its copies. Fonts are replaced
// inside the same CFont members, so pointers to the members stay valid while handles taken from
// them earlier do not.
void CUiPaintManager::ReadSystemColors() {
  GetPaintManagerHolder().BindThemeLibrary();
  // The old font is deleted before the new handle is attached, since a CFont can own just one
  // handle. If creation failed, the member is left empty.
  auto replace = [](CFont& font, HFONT h) {
    font.DeleteObject();
    if (h) font.Attach(h);
  };
  // If no menu font can be made, the default GUI font and then the system font are copied. Copies
  // are needed because m_FontNormal deletes its handle, and stock objects are shared.
  HFONT normal = CreateMenuFont((m_nStyleFlags & 1) != 0);
  if (!normal) {
    LOGFONT lf{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    normal = ::CreateFontIndirect(&lf);
  }
  if (!normal) {
    LOGFONT lf{};
    ::GetObject(::GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    normal = ::CreateFontIndirect(&lf);
  }
  replace(m_FontNormal, normal);
  LOGFONT lf{};
  m_FontNormal.GetLogFont(&lf);
  lf.lfWeight = 900;
  replace(m_FontBold, ::CreateFontIndirect(&lf));
  // The window-control glyphs.
  LOGFONT glyph{};
  m_FontNormal.GetLogFont(&glyph);
  // A positive height asks for the whole character cell, here one pixel less than the menu check
  // mark.
  glyph.lfHeight = ::GetSystemMetrics(SM_CYMENUCHECK) - 1;
  glyph.lfWidth = 0;
  glyph.lfWeight = FW_NORMAL;
  glyph.lfItalic = glyph.lfUnderline = glyph.lfStrikeOut = 0;
  glyph.lfCharSet = 0;
  glyph.lfPitchAndFamily = 2;
  strcpy(glyph.lfFaceName, "Marlett");
  replace(m_FontMarlett, ::CreateFontIndirect(&glyph));
  // Makes GetMenuArrowFont rebuild its font, which was derived from the previous glyph font.
  m_nMarlettMenuHeight = 0;
  replace(m_FontNormalVert, MakeTextFont(m_FontNormal, true, 2700));
  replace(m_FontNormalVertX, MakeTextFont(m_FontNormal, true, 900));
  replace(m_FontBoldVert, MakeTextFont(m_FontBold, true, 2700));
  replace(m_FontBoldVertX, MakeTextFont(m_FontBold, true, 900));
  // The small fonts are no taller than 11 pixels.
  auto small = [&](CFont& target, CFont& model) {
    LOGFONT s{};
    model.GetLogFont(&s);
    // Negative heights measure the character itself, so -13 becomes -11 while -9 stays as it is.
    if (s.lfHeight < -11) s.lfHeight = -11;
    replace(target, ::CreateFontIndirect(&s));
  };
  small(m_FontNormalBC, m_FontNormal);
  small(m_FontNormalVertBC, m_FontNormalVert);
  small(m_FontNormalVertXBC, m_FontNormalVertX);
  small(m_FontBoldBC, m_FontBold);
  small(m_FontBoldVertBC, m_FontBoldVert);
  small(m_FontBoldVertXBC, m_FontBoldVertX);

  while (m_colors.GetSize() < 50) m_colors.Add(::GetSysColor(COLOR_BTNFACE));
  while (m_brushes.GetSize() < 50) m_brushes.Add(::GetSysColorBrush(COLOR_BTNFACE));
  // Only the first 50 entries are refreshed, in place; colours appended after them keep their
  // positions and values here. An index without a system brush gets the face brush, so the table
  // holds no null for it.
  for (int i = 0; i < 50; ++i) {
    m_colors[i] = ::GetSysColor(i);
    HBRUSH b = ::GetSysColorBrush(i);
    m_brushes[i] = b ? b : ::GetSysColorBrush(COLOR_BTNFACE);
  }

  m_brushHalftone.DeleteObject();
  // With 256 colours or fewer the mix is made from a pixel pattern. The pattern bitmap can be
  // deleted right after, because the brush keeps its own copy.
  if (GetScreenBitsPerPixel() <= 8) {
    HBITMAP pattern = CreateHalftonePatternBitmap();
    CBitmap* bmp = CBitmap::FromHandle(pattern);
    m_brushHalftone.CreatePatternBrush(bmp);
    ::DeleteObject(pattern);
  } else {
    // Reads the table refreshed just above, so this must stay after the loop. Each channel is the
    // midpoint of face and highlight: 192 and 255 give 192 + 63 / 2 = 223.
    COLORREF c15 = GetColor(COLOR_BTNFACE), c20 = GetColor(COLOR_BTNHIGHLIGHT);
    auto mean = [](int a, int b) { return a + (b - a) / 2; };
    m_brushHalftone.CreateSolidBrush(RGB(mean(GetRValue(c15), GetRValue(c20)), mean(GetGValue(c15), GetGValue(c20)),
                                         mean(GetBValue(c15), GetBValue(c20))));
  }
}

// ---- the holder ----

CUiPaintManagerHolder& GetPaintManagerHolder() {
  // Built on the first call, so code that runs during static initialisation can already use it.
  static CUiPaintManagerHolder holder;
  return holder;
}

// The pointer is good only until another manager is installed, which deletes this one; ask again
// for each paint instead of storing it.
CUiPaintManager* GetPaintManager() {
  CUiPaintManagerHolder& h = GetPaintManagerHolder();
  h.EnsureInstalled();
  return h.GetPaintManager();
}

// Turns the reported version into flag bits and a readable description. It must not install a
// paint manager: ReadSystemColors calls GetPaintManagerHolder, which would re-enter the
// initialisation of the static object still being built.
CUiPaintManagerHolder::CUiPaintManagerHolder() {
  m_sSystemDescription = "Unknown";
  // The system call fails unless the structure size is set beforehand.
  m_version.dwOSVersionInfoSize = sizeof m_version;
  ::GetVersionExA(&m_version);
  const DWORD major = m_version.dwMajorVersion, minor = m_version.dwMinorVersion;
  CString name;
  switch (m_version.dwPlatformId) {
    case 0:
      m_nSystemFlags |= 0x01;
      name = "Win32s";
      break;
    case 1:
      m_nSystemFlags |= 0x02;
      // Any version of this family above 4.0 gets bit 0x08; 4.x versions among them also get 0x04
      // and the name Windows 98.
      if (major > 4 || (major == 4 && minor > 0)) m_nSystemFlags |= 0x08;
      if (!(m_nSystemFlags & 0x08)) {
        name = "Windows 95";
      } else if (major == 4 && minor > 0) {
        m_nSystemFlags |= 0x04;
        name = "Windows 98";
      } else {
        name = "Windows 98 or later";
      }
      break;
    case 2:
      // Windows 2000 (5.0) ends with system flags 0x50 and NT flags 0x03, XP (5.1) with 0x90 and
      // 0x07. Major versions above 5 get no bit of their own in the system flags, just 0x10, and
      // are told apart by NT flag 0x04.
      m_nSystemFlags |= 0x10;
      if (major == 5) {
        if (minor == 0) {
          m_nSystemFlags |= 0x40;
          name = "Windows 2000";
        } else if (minor == 1) {
          m_nSystemFlags |= 0x80;
          name = "Windows XP";
        }
      } else {
        name = "Windows NT";
        if (major == 4) m_nSystemFlags |= 0x20;
      }
      if (major >= 4) m_nNTFlags |= 0x01;
      if (major >= 5) m_nNTFlags |= 0x02;
      if (major > 5 || (major == 5 && minor != 0)) m_nNTFlags |= 0x04;
      break;
  }
  m_sSystemDescription.Format("%s v.%lu.%lu (build %lu) %s", (LPCSTR)name, (unsigned long)major,
                              (unsigned long)minor, (unsigned long)m_version.dwBuildNumber, m_version.szCSDVersion);
  BindThemeLibrary();
}

CUiPaintManagerHolder::~CUiPaintManagerHolder() { delete m_pPaintManager; }

// Null means "make sure there is one": an installed manager stays, otherwise the default is
// created. An object of an unrelated class is deleted and refused, and the present manager is
// kept.
bool CUiPaintManagerHolder::SetPaintManagerClass(CRuntimeClass* pClass) {
  if (!pClass) return m_pPaintManager ? true : SetPaintManagerObject(nullptr);
  CObject* obj = pClass->CreateObject();
  if (!obj) return false;
  if (!obj->IsKindOf(RUNTIME_CLASS(CUiPaintManager))) {
    delete obj;
    return false;
  }
  return SetPaintManagerObject((CUiPaintManager*)obj);
}

// Takes ownership of the object, which must therefore come from new. Unlike SetPaintManagerClass,
// null here replaces even an installed manager with a fresh XP one. Passing the installed object
// again changes nothing; without that test it would be deleted and then used.
bool CUiPaintManagerHolder::SetPaintManagerObject(CUiPaintManager* pManager) {
  if (pManager && pManager == m_pPaintManager) return true;
  delete m_pPaintManager;
  m_pPaintManager = pManager ? pManager : new CUiPaintManagerXP;
  // Runs after the pointer is set and before the colour table is built, the same order as in
  // OnSysColorChange.
  m_pPaintManager->ReadSystemColors();
  m_pPaintManager->BuildColorTable();
  return true;
}

bool CUiPaintManagerHolder::EnsureInstalled() {
  return m_pPaintManager ? true : SetPaintManagerObject(nullptr);
}

// Chooses one window per frame to answer for it, so that a change sent to many bars does not
// rebuild everything each time. The frame's status bar comes first, then the first dock bar found
// in the order top, bottom, left, right. With top and left dock bars and no such status bar, only
// the top one gets true. Windows for which no frame or no such bar is found answer for themselves.
bool CUiPaintManagerHolder::IsNotificationSource(CWnd* pWnd) {
  if (IsUiKindOf(pWnd, "CUiStatusControlBar")) return true;
  if (!pWnd) return true;
  CFrameWnd* frame = pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? (CFrameWnd*)pWnd : pWnd->GetParentFrame();
  if (!frame) return true;
  // A floating bar's own small frame is skipped, so the bar is judged by the frame that owns it.
  if (IsUiKindOf(frame, "CUiMiniDockFrameWnd")) {
    frame = frame->GetParentFrame();
    if (!frame) return true;
  }
  if (UiBar::IsMiniFrame(frame)) return true;
  CControlBar* status = frame->GetControlBar(AFX_IDW_STATUS_BAR);
  if (status && IsUiKindOf(status, "CUiStatusControlBar")) return status == pWnd;
  for (UINT id : {UiBar::kDockTop, UiBar::kDockBottom, UiBar::kDockLeft, UiBar::kDockRight}) {
    CControlBar* bar = frame->GetControlBar(id);
    if (bar && IsUiKindOf(bar, "CUiDockOuterBar")) return bar == pWnd;
  }
  return true;
}

void CUiPaintManagerHolder::OnSysColorChange(CWnd* pWnd) {
  if (IsNotificationSource(pWnd) && EnsureInstalled()) m_pPaintManager->OnSysColorChange();
}

void CUiPaintManagerHolder::OnSettingChange(CWnd* pWnd, UINT uFlags, LPCSTR lpszSection) {
  // The cached wheel setting is dropped before the source test, so it is read again even if this
  // window's notification goes no further. The two handlers below do the same.
  m_nCacheFlags &= ~1;
  if (IsNotificationSource(pWnd) && EnsureInstalled()) m_pPaintManager->OnSettingChange(uFlags, lpszSection);
}

void CUiPaintManagerHolder::OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, int cx, int cy) {
  m_nCacheFlags &= ~1;
  if (IsNotificationSource(pWnd) && EnsureInstalled()) m_pPaintManager->OnDisplayChange(nBitsPerPixel, cx, cy);
}

void CUiPaintManagerHolder::OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam) {
  m_nCacheFlags &= ~1;
  if (IsNotificationSource(pWnd) && EnsureInstalled()) m_pPaintManager->OnThemeChanged(wParam, lParam);
}

// Reads the setting once and keeps it until a handler clears bit 0. The value 3 stands if the
// query fails, and on the Windows 95 family, where no query is made. The system's "one page"
// setting, UINT_MAX, shows up as -1 in this int.
int CUiPaintManagerHolder::GetWheelScrollLines() {
  if (m_nCacheFlags & 1) return m_nWheelScrollLines;
  m_nCacheFlags |= 1;
  m_nWheelScrollLines = 3;
  if (!(m_nSystemFlags & 0x02)) ::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &m_nWheelScrollLines, 0);
  return m_nWheelScrollLines;
}

namespace {
// The order is fixed: the index of a name is also its slot in m_pfnTheme, and the constants below
// point at slots 0, 1, 15 and 37. Inserting a name in the middle would make those calls go through
// the wrong function pointer.
const char* const kThemeEntries[48] = {
    "OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeText", "GetThemeBackgroundContentRect",
    "GetThemeBackgroundExtent", "GetThemePartSize", "GetThemeTextExtent", "GetThemeTextMetrics",
    "GetThemeBackgroundRegion", "HitTestThemeBackground", "DrawThemeEdge", "DrawThemeIcon", "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent", "GetThemeColor", "GetThemeMetric", "GetThemeString", "GetThemeBool",
    "GetThemeInt", "GetThemeEnumValue", "GetThemePosition", "GetThemeFont", "GetThemeRect", "GetThemeMargins",
    "GetThemeIntList", "GetThemePropertyOrigin", "SetWindowTheme", "GetThemeFilename", "GetThemeSysColor",
    "GetThemeSysColorBrush", "GetThemeSysBool", "GetThemeSysSize", "GetThemeSysFont", "GetThemeSysString",
    "GetThemeSysInt", "IsThemeActive", "IsAppThemed", "GetWindowTheme", "EnableThemeDialogTexture",
    "IsThemeDialogTextureEnabled", "GetThemeAppProperties", "SetThemeAppProperties", "GetCurrentThemeName",
    "GetThemeDocumentationProperty", "DrawThemeParentBackground", "EnableTheming", "DrawThemeBackgroundEx"};
enum { kOpenThemeData = 0, kCloseThemeData = 1, kGetThemeColor = 15, kIsAppThemed = 37 };
// These signatures must match the library exactly, calling convention included, because the casts
// below switch off the compiler's checks. Looking the functions up at run time lets the program
// start where the library is absent.
typedef HANDLE(WINAPI* OpenThemeDataFn)(HWND, const wchar_t*);
typedef HRESULT(WINAPI* CloseThemeDataFn)(HANDLE);
typedef HRESULT(WINAPI* GetThemeColorFn)(HANDLE, int, int, int, COLORREF*);
typedef BOOL(WINAPI* IsAppThemedFn)();
}  // namespace

// Does nothing once both the functions and the taskband colours are in hand. Until then, each call
// tries again, so an attempt made while no theme was available does not settle the matter.
void CUiPaintManagerHolder::BindThemeLibrary() {
  if ((m_nThemeFlags & kThemeBound) && (m_nThemeFlags & kTaskbandRead)) return;
  m_nThemeFlags &= ~(kAppThemed | kTaskbandRead);
  if (!m_hThemeModule) {
    m_hThemeModule = ::GetModuleHandleA("uxtheme.dll");
    if (!m_hThemeModule) m_hThemeModule = ::LoadLibraryA("uxtheme.dll");
  }
  if (!m_hThemeModule) return;
  int found = 0;
  for (int i = 0; i < 48; ++i) {
    m_pfnTheme[i] = ::GetProcAddress(m_hThemeModule, kThemeEntries[i]);
    if (m_pfnTheme[i]) ++found;
  }
  // Only these four functions are required. Other slots may be null even when kThemeBound is set,
  // so test a slot before calling through it.
  if (!found || !m_pfnTheme[kIsAppThemed] || !m_pfnTheme[kOpenThemeData] || !m_pfnTheme[kCloseThemeData] ||
      !m_pfnTheme[kGetThemeColor])
    return;
  m_nThemeFlags |= kThemeBound;
  if (((IsAppThemedFn)m_pfnTheme[kIsAppThemed])()) m_nThemeFlags |= kAppThemed;
  HANDLE theme = ((OpenThemeDataFn)m_pfnTheme[kOpenThemeData])(::GetDesktopWindow(), L"taskband");
  if (!theme) return;
  const int props[7] = {3804, 3805, 3806, 3807, 3808, 3821, 3823};
  bool all = true;
  // Stops at the first colour that fails. Slots before it have already been overwritten, so
  // m_clrTaskband is a complete set only while kTaskbandRead is set. The theme handle is closed in
  // either case.
  for (int i = 0; i < 7 && all; ++i)
    all = ((GetThemeColorFn)m_pfnTheme[kGetThemeColor])(theme, 2, 0, props[i], &m_clrTaskband[i]) >= 0;
  if (all) m_nThemeFlags |= kTaskbandRead;
  ((CloseThemeDataFn)m_pfnTheme[kCloseThemeData])(theme);
}

// Keeps one font and rebuilds it when the height changes. With a check mark metric of 15, a row of
// 22 gives max(14, 20) = 20. Rows of different heights share the same CFont, so the result should
// be used before the next call.
CFont* CUiPaintManager::GetMenuArrowFont(int nRowHeight) {
  int height = std::max<int>(::GetSystemMetrics(SM_CYMENUCHECK) - 1, nRowHeight - 2);
  // The handle test covers an earlier failed creation, which leaves the old height recorded but no
  // font behind it.
  if (height == m_nMarlettMenuHeight && m_FontMarlettMenu.GetSafeHandle()) return &m_FontMarlettMenu;
  LOGFONT lf{};
  m_FontMarlett.GetLogFont(&lf);
  lf.lfHeight = height;
  m_FontMarlettMenu.DeleteObject();
  // On failure the ordinary glyph font serves instead, and the next call tries again.
  if (!m_FontMarlettMenu.CreateFontIndirect(&lf)) return &m_FontMarlett;
  m_nMarlettMenuHeight = height;
  return &m_FontMarlettMenu;
}
