/*
 * Draws rows of picture buttons read from a configuration file, follows the mouse over them and
 * turns a click into an action. Creation fills three button sets or, in the other mode, makes a
 * single web view. Painting lays the sets out and stores each painted button's rectangle, which
 * hovering and hit testing rely on, so a button that was never painted cannot be hit. A click goes
 * through the registered URL message for web buttons and to RunTitleButton for the others. The
 * selection record is shared by all bars and carries the last hit and the highlighted command
 * between handlers.
 */
#include "app/TopTitleBar.h"

#include <algorithm>

#include "app/BarServices.h"
#include "app/DlgToolBarInfoTree.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "chartbase/MainDataObject.h"
#include "docking/UiFaceImage.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "mfc/DC.h"
#include "win32/Dialogs.h"
#include "win32/ProcessApi.h"

namespace {

constexpr int kTitleSkin = 3;
constexpr int kBarInfoTree = 4101;

// Selection memory shared by every bar and set.
struct TitleSelection {
  int lastHit = -1;       // index of the last hit button
  int lastSet = 0;        // 1 left, 2 middle, 3 right
  BOOL leftHolds = FALSE;
  BOOL middleHolds = FALSE;
  int middleIndex = -1;
  int highlighted = 0;    // command last highlighted by the page
  BOOL clicked = FALSE;   // cleared by the page frame's command handling
};
TitleSelection g_selection;

const platform::DialogTemplate kTopTitleTemplates[] = {
    {30883, WS_CHILD | DS_SETFONT, 0, 0, 400, 16, "", nullptr, 0, "宋体", 9},
};

CString TitleConfigPath() { return GetSpecialPath(4) + "TopTitleButton.cfg"; }

// Gives 0 by 0 for a bitmap without a handle, because bm starts cleared.
SIZE SizeOf(CBitmap& bitmap) {
  BITMAP bm{};
  if (bitmap.GetSafeHandle()) bitmap.GetBitmap(&bm);
  return SIZE{bm.bmWidth, bm.bmHeight};
}

void DrawButton(CDC* dc, TitleButton& button, int x, int y) {
  const BOOL hot = (button.flags & TITLE_BUTTON_HOT) != 0;
  CBitmap& image = hot && button.hot.GetSafeHandle() ? button.hot : button.normal;
  const SIZE size = SizeOf(image);
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* old = memory.SelectObject(&image);
  dc->BitBlt(x, y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
  // A bitmap can be selected into only one device context at a time, so the image is released here
  // for the next paint.
  memory.SelectObject(old);
  // Painting is what places a button. The rectangle has the image's size, not the cell's: a
  // 20-wide image in a 30-wide cell leaves 10 pixels that do not react to the mouse.
  button.rect = CRect(x, y, x + size.cx, y + size.cy);
  if (hot && !button.hot.GetSafeHandle()) {
    CBrush red(RGB(255, 0, 0));
    dc->FrameRect(&button.rect, &red);
  }
}

// Characters that stand for themselves in a URL query value.
BOOL IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

CString UrlEscape(const CString& text) {
  static const char kHex[] = "0123456789ABCDEF";
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    // The unsigned cast keeps bytes above 127 from turning negative and indexing kHex out of
    // range. A space becomes %20, and a multi-byte character is escaped byte by byte.
    const unsigned char c = (unsigned char)text[i];
    if (IsUnreserved(c)) {
      out += (char)c;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

BOOL StartsWithNoCase(const CString& text, LPCSTR prefix) {
  const int n = (int)strlen(prefix);
  return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

// Hands a named scope to the active page, or does nothing without one. The scope lives on this
// stack frame and the message is sent, not posted, so the pointer is valid only while the receiver
// handles the message.
void SendScope(int id, const CString& name) {
  CFrameWnd* page = GetActiveChildFrame(nullptr);
  if (!page) return;
  StockScope scope;
  scope.id = id;
  scope.SetName(name);
  ::SendMessage(page->m_hWnd, g_nMsgCompileDragData, (WPARAM)id, (LPARAM)&scope);
}

}  // namespace

// ---- button sets ----

TitleButton* TitleButtonSet::Add(LPCSTR image, WORD flags, int command, LPCSTR text1, LPCSTR text2) {
  auto button = std::make_unique<TitleButton>();
  button->flags = flags;
  button->command = command;
  button->text1 = text1 ? text1 : "";
  button->text2 = text2 ? text2 : "";
  const CString path = GetFaceImagePath(image, kTitleSkin);
  if (!LoadBitmapFile(&button->normal, path)) return nullptr;
  LoadBitmapFile(&button->hot, path + ".bmp");  // without it the hot look is a red frame
  const SIZE size = SizeOf(button->normal);
  // The widest and the tallest normal image set one common cell, so buttons of different sizes
  // still advance in even steps.
  cellWidth = std::max<int>(cellWidth, size.cx);
  cellHeight = std::max<int>(cellHeight, size.cy);
  buttons.push_back(std::move(button));
  // The vector holds pointers, so the returned address stays valid when later buttons make it
  // grow.
  return buttons.back().get();
}

int TitleButtonSet::PaintLeftToRight(CDC* dc, int x, int top, int, int limit) {
  int used = 0;
  for (auto& button : buttons) {
    // With cells 30 wide, a gap of 1, x = 0 and a limit of 100, buttons start at 0, 31 and 62; a
    // fourth at 93 would end at 123 and is left out.
    if (x + cellWidth > limit) break;
    DrawButton(dc, *button, x, top + offset);
    x += cellWidth + gap;
    used += cellWidth + offset;
  }
  return used;
}

// Walks the set backwards: the last button sits at the right edge and the configured order still
// reads from left to right. When room runs out, the first buttons are the ones left out.
int TitleButtonSet::PaintRightToLeft(CDC* dc, int right, int top, int, int limit) {
  int used = 0;
  int x = right - cellWidth;
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    if (x < limit) break;
    DrawButton(dc, **it, x, top + offset);
    x -= cellWidth + gap;
    used += cellWidth + offset;
  }
  return used;
}

void TitleButtonSet::SetArea(int left, int top, int right, int bottom, BOOL vertical) {
  area = CRect(left, top, right, bottom);
  if (vertical) {
    // Centres the cell in the height: a band from 0 to 40 with cells 24 high gives an offset of 8.
    // A set with no loaded image keeps its offset.
    if (cellHeight > 0) offset = (bottom - cellHeight - top) / 2;
  } else if (cellWidth > 0) {
    offset = (right - cellHeight - left) / 2;
  }
}

TitleButton* TitleButtonSet::HitTest(int x, int y) const {
  for (const auto& button : buttons)
    if (button->command > 0 && !button->rect.IsRectEmpty() && button->rect.PtInRect(CPoint(x, y))) return button.get();
  return nullptr;
}

BOOL TitleButtonSet::Hover(int x, int y, CWnd* wnd) {
  BOOL over = FALSE;
  for (auto& button : buttons) {
    if (button->command <= 0 || button->rect.IsRectEmpty()) continue;
    const BOOL inside = button->rect.PtInRect(CPoint(x, y));
    if (inside) {
      over = TRUE;
      ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
      if (!button->tip.IsEmpty() && GetBarServices().showDataTip) {
        CPoint screen(x, y);
        if (wnd) wnd->ClientToScreen(&screen);
        GetBarServices().showDataTip(screen.x, screen.y + 20, "提示", button->tip);
      }
    }
    const BOOL hot = (button->flags & TITLE_BUTTON_HOT) != 0;
    // Acting only on a change keeps moves within one button from repainting it each time. A move
    // elsewhere also clears the mark of a clicked or highlighted button; AfterLeave puts it back
    // once the mouse has gone.
    if (inside != hot) {
      button->flags = inside ? (WORD)(button->flags | TITLE_BUTTON_HOT) : (WORD)(button->flags & ~TITLE_BUTTON_HOT);
      if (wnd && ::IsWindow(AfxHwndOf(wnd))) wnd->InvalidateRect(&button->rect, FALSE);
    }
  }
  return over;
}

// Changes the flags only; the caller has to repaint.
void TitleButtonSet::ClearHot() {
  for (auto& button : buttons)
    if (button->command > 0 && !button->rect.IsRectEmpty()) button->flags &= ~TITLE_BUTTON_HOT;
}

CRect TitleButtonSet::Bounds() const {
  if (buttons.empty()) return CRect();
  CRect bounds;
  // The two ends are enough because the buttons are painted in order along one row. An end that
  // was never painted has an empty rectangle, which the union ignores.
  bounds.UnionRect(&buttons.front()->rect, &buttons.back()->rect);
  return bounds;
}

int TitleButtonSet::IndexOf(const TitleButton* button) const {
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].get() == button) return (int)i;
  return -1;
}

void LoadTitleButtonSet(TitleButtonSet& set, LPCSTR section) {
  const CString file = TitleConfigPath();
  if (::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return;
  CStringArray keys;
  if (!ReadProfileSectionKeys(section, keys, file)) return;
  for (int i = 0; i < keys.GetSize(); ++i) {
    char value[1024] = {};
    ::GetPrivateProfileString(section, keys[i], "", value, sizeof value, file);
    CStringArray fields;
    // The fields are image, flags, command, then up to four texts. "a.bmp,2,500,x,y,hint" loads
    // a.bmp as a market-menu button with command 500, texts x and y and the tip "hint". Flags are
    // read in decimal, so a web button carries 128. Fields after the seventh are ignored.
    SplitStringByText(value, ",", fields);
    if (fields.GetSize() < 3) continue;
    TitleButton* button = set.Add(fields[0], (WORD)atoi(fields[1]), atoi(fields[2]), "", "");
    // A line whose normal image cannot be loaded is skipped and the rest of the section still
    // loads.
    if (!button) continue;
    CString* texts[] = {&button->text1, &button->text2, &button->tip, &button->text4};
    for (int f = 3; f < fields.GetSize() && f < 7; ++f) *texts[f - 3] = fields[f];
  }
}

// ---- actions ----

int ShowInformationTreeBar(int key) {
  CMainFrame* main = GetMainFrame();
  if (!main) return 0;
  CWnd* existing = nullptr;
  void* value = nullptr;
  // A table entry counts as existing only while its window lives; otherwise a new bar is asked
  // for.
  if (main->GetBarTable().Lookup(kBarInfoTree, value) && value && ::IsWindow(AfxHwndOf((CWnd*)value)))
    existing = (CWnd*)value;
  CWnd* bar = existing;
  if (!bar && GetToolBarDialogLink().createToolBarDialog) bar = GetToolBarDialogLink().createToolBarDialog(main, kBarInfoTree);
  if (!bar || !::IsWindow(AfxHwndOf(bar))) return 0;
  bar->ShowWindow(SW_SHOW);
  if (bar->IsWindowVisible()) {
    // Button texts reach this through atoi, so an empty or non-numeric text arrives as 0 and opens
    // page 1.
    if (auto* tree = DYNAMIC_DOWNCAST(CDlgToolBarInfoTree, bar)) tree->ShowPageByKey(key > 0 ? key : 1);
    // Posted rather than sent, so the bar handles it from the message loop, after the layout
    // below.
    bar->PostMessage(g_nMsgTevCommData, g_nMsgTevCommData, 0);
  }
  main->RecalcLayout();
  return existing ? 1 : 0;
}

// The tests run in a fixed order and the first match ends the call: market menu, information,
// workspace, tree bar, plain command. A market-menu button without a page falls through to the
// later tests. A command of 0 sends nothing.
int RunTitleButton(TitleButton* button, CFrameWnd* page, int x, int y) {
  if (!button) return 0;
  BarServices& services = GetBarServices();
  if ((button->flags & TITLE_BUTTON_MARKET_MENU) && page)
    return services.showMarketMenu && services.showMarketMenu(page, button->command, x, y) ? 1 : 0;
  if (button->flags & TITLE_BUTTON_INFO) {
    if (page && services.infoTreeMenu) services.infoTreeMenu(page, button->text1);
    return 0;
  }
  if (button->flags & TITLE_BUTTON_WORKSPACE) {
    PageTabLink& link = GetPageTabLink();
    if (link.getTabManager && link.getTabManager() && link.openWorkspace) link.openWorkspace(button->text1, 1);
    // A workspace button may show the tree bar as well. Its page number is in text2, because text1
    // already names the workspace; the plain tree button below keeps the number in text1.
    if (button->command == (int)ID_SHOW_INFO_TREE && (button->flags & TITLE_BUTTON_WITH_INFO_TREE))
      return ShowInformationTreeBar(atoi(button->text2));
    return 0;
  }
  if (button->command == (int)ID_SHOW_INFO_TREE) return ShowInformationTreeBar(atoi(button->text1));
  if (page && button->command != 0) return (int)::SendMessage(page->m_hWnd, WM_COMMAND, (WPARAM)button->command, 0);
  return 0;
}

BOOL IsWebAddress(const CString& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

CString FillLoginIntoUrl(const CString& url, const CString& user, const CString& password) {
  const BOOL asks = url.Find("%username%") >= 0 || url.Find("%password%") >= 0;
  // An address without placeholders comes back unchanged whatever its scheme, so a caller that
  // opens it must still test IsWebAddress.
  if (!asks) return url;
  // A login goes only over an encrypted connection.
  if (!StartsWithNoCase(url, "https://")) return CString();
  CString filled = url;
  // Escaping turns a percent sign into %25, so a user name that itself reads %password% becomes
  // %25password%25 and the second replacement does not touch it.
  filled.Replace("%username%", UrlEscape(user));
  filled.Replace("%password%", UrlEscape(password));
  return filled;
}

// ---- the bar ----

IMPLEMENT_DYNAMIC(CMainFrmTopTitle, CDialogBarBase)

BEGIN_MESSAGE_MAP(CMainFrmTopTitle, CDialogBarBase)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
  ON_REGISTERED_MESSAGE(g_nMsgHtmlClickUrl, OnClickUrl)
END_MESSAGE_MAP()

CMainFrmTopTitle::CMainFrmTopTitle(int mode, LPCSTR source) : m_mode(mode), m_source(source ? source : "") {}

CMainFrmTopTitle::~CMainFrmTopTitle() = default;

BOOL CMainFrmTopTitle::Create(CWnd* frame, UINT templateId, UINT style, UINT controlId) {
  // The template is registered by the first bar; later bars find it and skip this.
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(kTopTitleTemplates[0].id)) == nullptr)
    platform::RegisterDialogTemplates(kTopTitleTemplates);
  return CDialogBar::Create(frame, templateId, style | WS_CHILD, controlId);
}

BOOL CMainFrmTopTitle::IsEmpty() const {
  return m_left.buttons.empty() && m_middle.buttons.empty() && m_right.buttons.empty() && m_webView == nullptr;
}

int CMainFrmTopTitle::OnCreate(LPCREATESTRUCT cs) {
  if (CDialogBarBase::OnCreate(cs) == -1) return -1;
  BarServices& services = GetBarServices();
  if (m_mode == 0) {
    LoadTitleButtonSet(m_left, "Left");
    LoadTitleButtonSet(m_middle, "Middle");
    LoadTitleButtonSet(m_right, "Right");
    char url[1024] = {};
    const CString file = TitleConfigPath();
    if (::GetFileAttributes(file) != INVALID_FILE_ATTRIBUTES)
      ::GetPrivateProfileString("WebButton", "Url", "", url, sizeof url, file);
    if (url[0] && services.createInfoView) m_webView = services.createInfoView(this, url);
  } else if (services.createInfoView) {
    m_webView = services.createInfoView(this, m_source);
    CRect client;
    GetClientRect(&client);
    // Called by hand so that the new view is placed at once instead of waiting for the next size
    // change.
    OnSize(0, client.Width(), client.Height());
  }
  return 0;
}

void CMainFrmTopTitle::OnSize(UINT type, int cx, int cy) {
  CDialogBarBase::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  if (m_mode == 0) {
    const int w = client.Width() / 2;
    // Each outer set gets half of the width. The middle set's area is left to PaintButtons, since
    // it depends on where the left set ends.
    m_left.SetArea(client.left, client.top, w, client.bottom, TRUE);
    m_right.SetArea(w, client.top, client.right, client.bottom, TRUE);
    Invalidate(FALSE);
  } else if (m_webView && ::IsWindow(AfxHwndOf(m_webView))) {
    CWnd* parent = GetParent();
    CRect area = client;
    if (parent) parent->GetClientRect(&area);
    // The view is larger than the parent's client area: with a width of 1000 and a scroll bar 17
    // wide it becomes 1017 wide and starts 4 pixels above the top, so its last 17 columns lie
    // beyond that area.
    area.right += ::GetSystemMetrics(SM_CXVSCROLL);
    area.top -= 4;
    m_webView->MoveWindow(area);
  }
}

// The order of steps matters. The middle set starts at the right end of the left one, the right
// set may not pass the end of the middle one, and the web view gets what remains between them.
void CMainFrmTopTitle::PaintButtons(CDC* dc, const CRect& client) {
  DrawFaceImage(dc, client.left, client.top, client.Width(), client.Height(), "toolbar_back.bmp", kTitleSkin);
  m_left.PaintLeftToRight(dc, client.left, client.top, client.bottom, client.right);
  const CRect left = m_left.Bounds();
  m_middle.SetArea(left.right, left.top, client.right, left.bottom, TRUE);
  // Without left buttons Bounds is empty and would give the middle set no height, so it takes the
  // whole client area.
  if (m_left.buttons.empty()) m_middle.SetArea(0, 0, client.right, client.bottom, TRUE);
  const int m = m_middle.PaintLeftToRight(dc, m_middle.area.left, m_middle.area.top, m_middle.area.bottom, client.right);
  const int r = m_right.PaintRightToLeft(dc, client.right, client.top, client.bottom, m_middle.area.left + m);
  if (m_webView && ::IsWindow(AfxHwndOf(m_webView))) {
    const int x = m_middle.area.left + m;
    // In a client 1000 wide, with the middle set ending at 300 and 200 used on the right, the view
    // is 500 wide. The maximum with 0 prevents a negative width when no room is left.
    m_webView->MoveWindow(x, m_middle.area.top, std::max(0, client.right - r - x), m_middle.area.Height());
  }
}

void CMainFrmTopTitle::OnPaint() {
  // Made before the mode test so that the update region is validated in web view mode too.
  CPaintDC dc(this);
  if (m_mode != 0) return;
  CRect client;
  GetClientRect(&client);
  PaintButtons(&dc, client);
}

void CMainFrmTopTitle::OnMouseMove(UINT, CPoint point) {
  if (m_mode != 0) return;
  // All three sets must see the move, so that a button just left in one set cools down when the
  // mouse enters another.
  m_left.Hover(point.x, point.y, this);
  m_middle.Hover(point.x, point.y, this);
  m_right.Hover(point.x, point.y, this);
  // Windows drops the request once the leave message has been delivered, so it is renewed on each
  // move.
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
  ::TrackMouseEvent(&track);
}

// Puts the lasting marks back after hovering: it clears all three sets, then lights the last
// clicked button and the middle button of the page's command.
void CMainFrmTopTitle::AfterLeave() {
  m_left.ClearHot();
  m_middle.ClearHot();
  m_right.ClearHot();
  TitleButtonSet& holder = g_selection.leftHolds ? m_left : m_middle;
  // The index may come from a click in another bar, so it is checked against this bar's own set.
  if ((g_selection.leftHolds || g_selection.middleHolds) && g_selection.lastHit >= 0 &&
      g_selection.lastHit < (int)holder.buttons.size())
    holder.buttons[g_selection.lastHit]->flags |= TITLE_BUTTON_HOT;
  // While clicked is set, the fresh click outranks the command the page highlighted earlier.
  if (!g_selection.clicked && g_selection.highlighted > 0)
    for (auto& button : m_middle.buttons)
      if (button->command == g_selection.highlighted) button->flags |= TITLE_BUTTON_HOT;
  if (m_webView) {
    CRect client;
    GetClientRect(&client);
    CRect part(client.left, client.top, m_middle.Bounds().right, client.bottom);
    InvalidateRect(&part, FALSE);
  } else {
    Invalidate(FALSE);
  }
}

LRESULT CMainFrmTopTitle::OnMouseLeave(WPARAM, LPARAM) {
  if (m_mode == 0) AfterLeave();
  return 0;
}

void CMainFrmTopTitle::HighlightCommand(int command) {
  for (auto& button : m_middle.buttons) {
    if (button->command == command)
      button->flags |= TITLE_BUTTON_HOT;
    else if (button->command == g_selection.highlighted)
      button->flags &= ~TITLE_BUTTON_HOT;
  }
  // The last clicked button loses its mark when the page reports another command: after a click on
  // command 500 and a report of 600, 500 goes dark and 600 lights up.
  if (g_selection.middleIndex >= 0 && g_selection.middleIndex < (int)m_middle.buttons.size() &&
      m_middle.buttons[g_selection.middleIndex]->command != command)
    m_middle.buttons[g_selection.middleIndex]->flags &= ~TITLE_BUTTON_HOT;
  g_selection.highlighted = command;
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CMainFrmTopTitle::OnLButtonDown(UINT, CPoint point) {
  if (m_mode != 0) return;
  const int previous = g_selection.lastHit;
  // Reset before the hit tests, so a click beside the buttons also forgets the last hit.
  g_selection.lastHit = -1;
  TitleButton* hit = nullptr;
  int set = 0;
  if ((hit = m_left.HitTest(point.x, point.y)) != nullptr) {
    set = 1;
    g_selection.leftHolds = TRUE;
    g_selection.middleHolds = FALSE;
    g_selection.clicked = TRUE;
    g_selection.lastHit = m_left.IndexOf(hit);
  } else if ((hit = m_middle.HitTest(point.x, point.y)) != nullptr) {
    set = 2;
    g_selection.middleHolds = TRUE;
    g_selection.leftHolds = FALSE;
    g_selection.clicked = TRUE;
    g_selection.middleIndex = g_selection.lastHit = m_middle.IndexOf(hit);
  } else if ((hit = m_right.HitTest(point.x, point.y)) != nullptr) {
    // Buttons on the right act without being held: lastHit stays -1, so AfterLeave does not light
    // them again.
    set = 3;
  }
  if (!hit) return;
  // Runs after the new index is stored, so the old button goes dark and a new one on the left or
  // in the middle is lit in the same pass.
  if (previous >= 0) AfterLeave();
  g_selection.lastSet = set;
  // The button's lower left corner in screen coordinates, where a menu can drop down.
  CPoint at(hit->rect.left, hit->rect.bottom);
  ClientToScreen(&at);
  if (hit->flags & TITLE_BUTTON_WEB)
    SendMessage(g_nMsgHtmlClickUrl, 0, (LPARAM)hit);
  else
    RunTitleButton(hit, GetActiveChildFrame(nullptr), at.x, at.y);
}

LRESULT CMainFrmTopTitle::OnClickUrl(WPARAM, LPARAM lParam) {
  auto* record = reinterpret_cast<TitleButton*>(lParam);
  if (!record) return 0;
  const int code = atoi(record->text1);
  if (code == -104) {
    // Changes the button's own text, "a.b" to "a,b", so a later click finds nothing left to
    // replace.
    record->text2.Replace('.', ',');
    SendScope(4114, record->text2);
    return 0;
  }
  // Other codes are ignored, including the 0 that atoi gives for a text that is no number.
  if (code != 100 && code != 101) return 0;
  CString user, password;
  BarServices& services = GetBarServices();
  // Without a login service both strings stay empty and the placeholders are replaced by nothing.
  if (services.infoServiceLogin) services.infoServiceLogin(user, password);
  const CString url = FillLoginIntoUrl(record->text2, user, password);
  if (url.IsEmpty()) return 0;
  // Code 100 passes the address to the active page as a scope. Code 101 gives it to the system,
  // and only after the scheme test, because ShellExecute would also open files and start programs.
  if (code == 100) {
    SendScope(4115, url);
  } else if (IsWebAddress(url)) {
    ::ShellExecute(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL);
  }
  return 0;
}

void CMainFrmTopTitle::SetTitleText(LPCSTR text) {
  if (m_webView && GetBarServices().setInfoViewText) GetBarServices().setInfoViewText(m_webView, text);
}
