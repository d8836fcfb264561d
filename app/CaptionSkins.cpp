/*
 * Paints a caption inside the menu bar and turns mouse input there into window commands.
 * MenuBarPaintHook lays out strip, title, sub-title and version, while MenuBarTopButtonsPaintHook
 * draws either the configured buttons or three plain window squares. The top-button mouse hook
 * relies on what that painting left behind: the loaded button set and the squares' rectangles, so
 * a click before the first paint finds nothing. Bitmaps are loaded on first use and shared by the
 * main caption and the page title strips. Page titles travel through the open-page link, which
 * UpdateMainWindowTitle updates before it has the caption redrawn.
 */
#include "app/CaptionSkins.h"

#include <algorithm>

#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "app/TopTitleBar.h"
#include "chartbase/PublicData.h"
#include "docking/UiFaceImage.h"
#include "docking/UiMenuControlBar.h"
#include "foundation/ProgramPaths.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "win32/ShlObj.h"

CString g_strClientTitle;

namespace {

// Narrower than this the caption strip shows no title: an ellipsis alone says nothing.
constexpr int kMinCaptionWidth = 24;

struct CaptionBitmaps {
  CBitmap mid, leftRight, caption, chart, chartMax, chartNormal;
};

CaptionBitmaps& Bitmaps() {
  static CaptionBitmaps bitmaps;
  return bitmaps;
}

// Loads a settings-folder bitmap once; a failed load is tried again next time.
BOOL EnsureBitmap(CBitmap& bitmap, LPCSTR name) {
  if (bitmap.GetSafeHandle()) return TRUE;
  return LoadBitmapFile(&bitmap, GetSpecialPath(4) + name) ? TRUE : FALSE;
}

// The zeroed BITMAP makes a bitmap that is not loaded measure 0 x 0.
SIZE BitmapSize(CBitmap& bitmap) {
  BITMAP bm{};
  if (bitmap.GetSafeHandle()) bitmap.GetBitmap(&bm);
  return SIZE{bm.bmWidth, bm.bmHeight};
}

void StretchOver(CDC* dc, CBitmap& bitmap, int x, int y, int cx, int cy) {
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* old = memory.SelectObject(&bitmap);
  const SIZE size = BitmapSize(bitmap);
  const int oldMode = dc->SetStretchBltMode(HALFTONE);
  // HALFTONE stretching needs the brush origin set again after the mode is chosen, or the brush
  // pattern can be misaligned.
  dc->SetBrushOrg(0, 0);
  dc->StretchBlt(x, y, cx, cy, &memory, 0, 0, size.cx, size.cy, SRCCOPY);
  dc->SetStretchBltMode(oldMode);
  // The old bitmap goes back in before the memory DC is destroyed, so the cached bitmap is not
  // left selected in it.
  memory.SelectObject(old);
}

void DrawAt(CDC* dc, CBitmap& bitmap, int x, int y) {
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* old = memory.SelectObject(&bitmap);
  const SIZE size = BitmapSize(bitmap);
  dc->BitBlt(x, y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

int ReadSubTitleHidden() {
  // Read from the profile once and kept until the process ends, so a changed setting shows only
  // after a restart.
  static const int hidden = AfxGetApp() ? (int)AfxGetApp()->GetProfileInt("system", "子标题不显示", 0) : 0;
  return hidden;
}

CFont& SubTitleFont() {
  static CFont font;
  if (!font.GetSafeHandle()) font.CreatePointFont(90, "宋体");
  return font;
}

CString ClientTitle() {
  if (!g_strClientTitle.IsEmpty()) return g_strClientTitle;
  char text[128] = {};
  ::LoadString(AfxGetResourceHandle(), IDR_MAINFRAME, text, sizeof text);
  return text;
}

}  // namespace

void InstallMenuBarHooks(CMainFrame* frame) { InstallMainMenuBarHooks(frame); }

// Both texts are trimmed as copies. A caption title of "  " with the page name "Quotes" gives
// "[Quotes]"; two blank texts give an empty string.
CString MakeCaptionSubTitle(const CString& captionTitle, const CString& pageName) {
  // A title of blanks says nothing: the page name stands in, and without one there are no brackets.
  CString text = captionTitle;
  text.Trim();
  if (text.IsEmpty()) {
    text = pageName;
    text.Trim();
  }
  if (text.IsEmpty()) return CString();
  CString sub;
  sub.Format("[%s]", (LPCSTR)text);
  return sub;
}

int MenuBarPaintHook(CDC* dc, RECT* caption, void*, LPCSTR*, LPCSTR*) {
  if (!caption) return 0;
  // The strip is extended to the top of the bar even when no DC is passed, so a call without one
  // still adjusts the caller's rectangle.
  caption->top = 0;
  if (!dc) return 0;
  CRect rect(*caption);
  DrawFaceImage(dc, 0, 0, rect.right, rect.Height(), "menu_back.bmp", 2);
  CaptionBitmaps& b = Bitmaps();
  // Without the strip bitmaps the texts still go on the bar's own background, in dark colours,
  // so the window keeps a visible title; the answer then says the strip was not drawn.
  const BOOL strip = EnsureBitmap(b.mid, "title_Mid.bmp") && EnsureBitmap(b.leftRight, "title_LeftRight.bmp");
  // The picture in title_Caption.bmp replaces the title text, and it is tried only when the strip
  // itself can be drawn. With it, no sub-title is built.
  const BOOL captionBitmap = strip && EnsureBitmap(b.caption, "title_Caption.bmp");
  if (strip) {
    StretchOver(dc, b.mid, rect.left, rect.top, rect.Width(), rect.Height());
    const SIZE ends = BitmapSize(b.leftRight);
    StretchOver(dc, b.leftRight, rect.left, rect.top, ends.cx, rect.Height());
    StretchOver(dc, b.leftRight, rect.right - ends.cx, rect.top, ends.cx, rect.Height());
  }

  const CString title = ClientTitle();
  CString subTitle;
  CFrameWnd* page = GetActiveChildFrame(nullptr);
  if (page && !ReadSubTitleHidden() && !captionBitmap) {
    OpenPageLink& link = GetOpenPageLink();
    subTitle = MakeCaptionSubTitle(link.getCaptionTitle ? link.getCaptionTitle(page) : CString(),
                                   link.getPageName ? link.getPageName(page) : CString());
  }
  CFont* titleFont = SharedTitleFont;
  CFont* old = titleFont ? dc->SelectObject(titleFont) : nullptr;
  // Widths are measured in the same fonts that draw the texts below; the layout would not fit them
  // if the two differed.
  const int titleWidth = captionBitmap ? BitmapSize(b.caption).cx : dc->GetTextExtent(title).cx;
  if (old) dc->SelectObject(old);
  old = dc->SelectObject(&SubTitleFont());
  const int subWidth = subTitle.IsEmpty() ? 0 : dc->GetTextExtent(subTitle).cx;
  dc->SelectObject(old);
  dc->SetBkMode(TRANSPARENT);

  const int width = rect.Width();
  // The space left over is split evenly on both sides. With a strip of 600, a title of 150 and a
  // sub-title of 80, free is 370, so 185 goes from each side and 230 remains for the two texts.
  // With a strip of 200, free is -30: the sub-title is dropped and 25 goes from each side, leaving
  // the title its 150.
  const int free = width - titleWidth - subWidth;
  BOOL withSub = TRUE;
  const BOOL cut = width <= titleWidth;
  if (free > 0) {
    rect.DeflateRect(free / 2, 0);
  } else {
    // Too narrow for both: the title alone, centred, or cut with an ellipsis to the strip.
    if (width > titleWidth) rect.DeflateRect((width - titleWidth) / 2, 0);
    withSub = FALSE;
  }
  // A picture cannot be shortened with an ellipsis as text can, so it is left out when it does not
  // fit. The background already painted stays, and the answer still reports whether the strip was
  // drawn.
  if (rect.Width() < kMinCaptionWidth || (captionBitmap && rect.Width() < titleWidth)) return strip ? 1 : 0;
  // The end image serves again as a backing for the texts, reaching 2 pixels past them on either
  // side.
  if (strip) StretchOver(dc, b.leftRight, rect.left - 2, rect.top, rect.Width() + 4, rect.Height());
  CRect text(rect.left + 1, rect.top, rect.right, rect.bottom);
  if (captionBitmap) {
    const SIZE size = BitmapSize(b.caption);
    DrawAt(dc, b.caption, text.left, text.top + (text.Height() - size.cy) / 2);
  } else {
    old = titleFont ? dc->SelectObject(titleFont) : nullptr;
    dc->SetTextColor(strip ? RGB(255, 255, 255) : RGB(0, 0, 0));
    dc->DrawText(title, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | (cut ? DT_END_ELLIPSIS : 0));
    if (old) dc->SelectObject(old);
  }
  if (withSub && !subTitle.IsEmpty()) {
    old = dc->SelectObject(&SubTitleFont());
    dc->SetTextColor(strip ? RGB(255, 255, 0) : RGB(0, 0, 160));
    // The sub-title starts where the measured title ends. Its right edge is pushed out by its own
    // width so that the 1 pixel inset of the text area does not clip it.
    CRect sub(text.left + titleWidth, text.top, text.right + subWidth, text.bottom);
    dc->DrawText(subTitle, &sub, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    dc->SelectObject(old);
  }
  // The version appears only with more than 100 pixels free to the right of the centred texts, and
  // not when the strip was too narrow for title and sub-title together. An empty sub-title does
  // not suppress it.
  if (withSub && rect.right + 100 < caption->right) {
    char version[64] = {};
    ::LoadString(AfxGetResourceHandle(), IDS_VERSION_TEXT, version, sizeof version);
    old = dc->SelectObject(&SubTitleFont());
    dc->SetTextColor(RGB(0, 0, 0));
    // A few pixels of room keep the version apart from the texts before it.
    CRect area(rect.right + 6, rect.top, rect.right + 100, rect.bottom);
    dc->DrawText(version, &area, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    dc->SelectObject(old);
  }
  return strip ? 1 : 0;
}

namespace {

// The menu bar's top buttons: loaded by the first paint, which also enables their mouse hook.
TitleButtonSet* g_pTopButtons = nullptr;

// Without configured top buttons the bar shows the main window's own minimise, maximise (or
// restore) and close squares: the frame covers its system caption, so these are its only ones.
struct WindowSquare {
  // SC_MAXIMIZE stays in the table even while the window is zoomed; painting and clicking each
  // work out the restore case for themselves.
  UINT command;
  // Bar coordinates of the last paint, empty while the square is not shown.
  CRect rect;
};
WindowSquare g_squares[3] = {{SC_MINIMIZE, {}}, {SC_MAXIMIZE, {}}, {SC_CLOSE, {}}};

// The menu bar of the MDI main window ends with its own caption-button group once its menu has
// been rebuilt (the first page switch): the squares then step aside, so one set shows.
bool MenuBarHasCaptionButtons() {
  CMainFrame* frame = GetMainFrame();
  const CUiMenuControlBar* bar = frame ? GetMainMenuBar(frame) : nullptr;
  return bar && ::IsWindow(AfxHwndOf(bar)) && bar->HasMdiRightButtons();
}

// Draws the squares from the right edge inwards and returns the width they take up, 0 when none
// are drawn.
int PaintWindowSquares(CDC* dc, const CRect& area) {
  CWnd* main = AfxGetMainWnd();
  // The side is the strip height less 4, at most 18. A strip 22 high gives 18, one 16 high gives
  // 12, and one below 12 gives no squares.
  const int side = std::max(0, std::min<int>(area.Height() - 4, 18));
  if (!main || side < 8 || MenuBarHasCaptionButtons()) {
    // Emptying the rectangles keeps WindowSquareAt from matching squares that are no longer on
    // screen.
    for (WindowSquare& square : g_squares) square.rect.SetRectEmpty();
    return 0;
  }
  const BOOL zoomed = ::IsZoomed(main->m_hWnd);
  const int top = area.top + (area.Height() - side) / 2;
  int right = area.right - 2;
  // With area.right at 800 and a side of 18, close covers 778 to 796, maximise 756 to 774 and
  // minimise 736 to 754. The returned width is then 64.
  for (int i = 2; i >= 0; --i) {
    WindowSquare& square = g_squares[i];
    square.rect = CRect(right - side - 2, top, right - 2, top + side);
    right = square.rect.left - (i == 2 ? 2 : 0);
    UINT glyph = DFCS_CAPTIONCLOSE;
    if (square.command == SC_MINIMIZE) glyph = DFCS_CAPTIONMIN;
    else if (square.command != SC_CLOSE) glyph = zoomed ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX;
    ::DrawFrameControl(AfxHdcOf(dc), &square.rect, DFC_CAPTION, glyph);
  }
  return area.right - right;
}

const WindowSquare* WindowSquareAt(int x, int y) {
  for (const WindowSquare& square : g_squares)
    if (!square.rect.IsRectEmpty() && square.rect.PtInRect(CPoint(x, y))) return &square;
  return nullptr;
}

}  // namespace

int MenuBarTopButtonsPaintHook(CDC* dc, RECT* caption) {
  if (!caption) return 0;
  caption->top = 0;
  // The set is loaded before the DC is checked, so a call without a DC is enough to make the mouse
  // hook active.
  if (!g_pTopButtons) {
    static TitleButtonSet set;
    LoadTitleButtonSet(set, "Top");
    g_pTopButtons = &set;
  }
  if (!dc) return 0;
  const CRect rect(*caption);
  if (g_pTopButtons->buttons.empty()) return PaintWindowSquares(dc, rect);
  g_pTopButtons->SetArea(rect.left, rect.top, rect.right, rect.bottom, TRUE);
  return g_pTopButtons->PaintRightToLeft(dc, rect.right, rect.top, rect.bottom, rect.left);
}

// Returns 1 when the message has been dealt with and 0 when it is left to the caller. Moves are
// reported as 0 even though they update the hover state.
int MenuBarTopButtonsMouseHook(CWnd* wnd, void*, int x, int y, RECT*, UINT message) {
  if (!g_pTopButtons) return 0;
  if (g_pTopButtons->buttons.empty()) {
    const WindowSquare* square = WindowSquareAt(x, y);
    if (!square) return 0;
    if (message == WM_LBUTTONDOWN) {
      CWnd* main = AfxGetMainWnd();
      UINT command = square->command;
      if (command == SC_MAXIMIZE && main && ::IsZoomed(main->m_hWnd)) command = SC_RESTORE;
      // The command is posted rather than sent, so this hook has returned before the window starts
      // to close or change size.
      if (main) main->PostMessage(WM_SYSCOMMAND, command, 0);
      return 1;
    }
    // The first press of a double-click has already posted the command; claiming the second
    // message keeps it from acting again.
    return message == WM_LBUTTONDBLCLK ? 1 : 0;
  }
  switch (message) {
    case WM_MOUSEMOVE: g_pTopButtons->Hover(x, y, wnd); return 0;
    case WM_LBUTTONDOWN: {
      TitleButton* button = g_pTopButtons->HitTest(x, y);
      if (!button) return 0;
      // The lower left corner of the button, turned into screen coordinates, is where whatever the
      // button opens can be placed.
      CPoint at(button->rect.left, button->rect.bottom);
      if (wnd) wnd->ClientToScreen(&at);
      RunTitleButton(button, GetActiveChildFrame(nullptr), at.x, at.y);
      return 1;
    }
    case WM_LBUTTONDBLCLK: return g_pTopButtons->HitTest(x, y) ? 1 : 0;
    default: return 0;
  }
}

int MenuBarCaptionMouseHook(CWnd* bar, void*, int x, int y, RECT*, UINT message) {
  CWnd* main = AfxGetMainWnd();
  if (!main) return 0;
  if (message == WM_LBUTTONDOWN) {
    // A maximised window is not dragged, so the press is left unclaimed.
    if (::IsZoomed(main->m_hWnd)) return 0;
    CPoint at(x, y);  // non-client messages carry screen points
    if (bar) bar->ClientToScreen(&at);
    // Reporting the press as one on HTCAPTION lets the system run its own window move, although
    // the click landed in the menu bar.
    main->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
    return 1;
  }
  if (message == WM_LBUTTONDBLCLK) {
    main->ShowWindow(::IsZoomed(main->m_hWnd) ? SW_RESTORE : SW_MAXIMIZE);
    // The maximise square is drawn according to the zoomed state, so the bar must be painted again
    // after the switch.
    if (bar) bar->Invalidate(FALSE);
    return 1;
  }
  return 0;
}

// Returns 0 with nothing drawn when the DC, the rectangle or the background bitmap is missing, and
// 1 otherwise. The texts use the font currently selected in the DC.
int DrawChartTitleStrip(CDC* dc, RECT* rect, int flags, LPCSTR title, LPCSTR subTitle) {
  CaptionBitmaps& b = Bitmaps();
  if (!dc || !rect || !EnsureBitmap(b.chart, "title_Chart.bmp")) return 0;
  CRect r(*rect);
  StretchOver(dc, b.chart, r.left, r.top, r.Width(), r.Height());
  CBitmap* button = nullptr;
  // When both flags are set, 0x2000 wins. A button image that fails to load is simply left out.
  if (flags & 0x2000) {
    if (EnsureBitmap(b.chartMax, "title_Chart_Max.bmp")) button = &b.chartMax;
  } else if (flags & 0x1000) {
    if (EnsureBitmap(b.chartNormal, "title_Chart_Normal.bmp")) button = &b.chartNormal;
  }
  if (button) {
    const SIZE size = BitmapSize(*button);
    // The image is centred in the last 32 pixels of the strip: one 16 wide starts 24 pixels from
    // the right edge.
    DrawAt(dc, *button, r.right - 32 + (32 - size.cx) / 2, r.top + (r.Height() - size.cy) / 2);
  }
  dc->SetBkMode(TRANSPARENT);
  const CString t(title ? title : ""), s(subTitle ? subTitle : "");
  const int tw = dc->GetTextExtent(t).cx;
  const int sw = dc->GetTextExtent(s).cx;
  CRect area(r.left + 1, r.top, r.right, r.bottom);
  // With a title of 120 and a sub-title of 60, a strip of 200 shows both, one of 150 the title
  // alone, and one of 100 neither.
  if (r.Width() - tw - sw > 0) {
    dc->DrawText(t, &area, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    CRect sub(area.left + tw, area.top, area.right, area.bottom);
    dc->DrawText(s, &sub, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  } else if (r.Width() - tw > 0) {
    dc->DrawText(t, &area, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  return 1;
}

void UpdateMainWindowTitle(CString text, int keep) {
  CFrameWnd* page = GetActiveChildFrame(nullptr);
  if (!page) return;
  OpenPageLink& link = GetOpenPageLink();
  (void)keep;
  const CString name = link.getPageName ? link.getPageName(page) : CString();
  CString title;
  // A page name without text leaves the title empty, and MakeCaptionSubTitle answers an empty
  // caption title with the page name.
  if (!name.IsEmpty() && !text.IsEmpty())
    title.Format("%s-%s", (LPCSTR)name, (LPCSTR)text);
  else if (name.IsEmpty())
    title = text;
  if (CMainFrame* main = GetMainFrame()) {
    if (link.setCaptionTitle) link.setCaptionTitle(page, title);
    main->RedrawCaption(page, title);
  }
}

CString BrowseForFolder(LPCSTR title, UINT flags) {
  BROWSEINFO info{};
  CWnd* main = AfxGetMainWnd();
  info.hwndOwner = AfxHwndOf(main);
  info.lpszTitle = title;
  info.ulFlags = flags;
  LPITEMIDLIST chosen = SHBrowseForFolder(&info);
  if (!chosen) return CString();
  char path[MAX_PATH] = {};
  const BOOL known = SHGetPathFromIDList(chosen, path);
  LPMALLOC malloc = nullptr;
  // The item list belongs to the caller and came from the shell's allocator, so it is freed there
  // before either return below.
  if (SUCCEEDED(SHGetMalloc(&malloc)) && malloc) {
    malloc->Free(chosen);
    malloc->Release();
  }
  if (!known) return CString();
  CString folder(path);
  if (folder.Right(1) != "\\") folder += "\\";  // a drive's root already ends with it
  return folder;
}
