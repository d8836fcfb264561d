/*
 * Hosts a rich edit control as the text window of a page, filling it from server answers and
 * handing most keys and commands to the page or frame around it. An answer enters through
 * OnCommData, which either sets the text here or lets a CViewInfo parent lay it out. Colour
 * changes also record the shared character format, and the scrolling code derives its line height
 * from that. A scroll command sets a step and a timer, and ScrollTick moves the text until a limit
 * is reached. Margins are loaded with the object, used in printing and stored again when it is
 * destroyed.
 */
#include "info/web/InfoTextCtrl.h"

#include <cstdlib>
#include <cstring>

#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/SettingsFiles.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/InfoItems.h"
#include "foundation/RequesterIds.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "info/web/MemoInfoDataBrowseDlg.h"
#include "app/QvControlApp.h"
#include "pageframe/PageEditPermission.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageFrameLink.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewInfo.h"
#include "tabs/QvSplitViewBase.h"
#include "uikit/MemoBrowser.h"

namespace {

// SetForeColorF10 overwrites this on each call that finds a window, so the last view to set its
// colours decides the line height for every other one.
CHARFORMAT g_infoTextFormat{};  // shared by every text view: its line height drives scrolling
constexpr UINT_PTR kInfoScrollTimer = 0x1F10;
constexpr char kMarginSection[] = "信息浏览-设置";
constexpr char kMarginKey[] = "szPageMargin";
// Left, top, right and bottom in 1/1440 inch, the unit OnPrint converts from: 1440 is one inch,
// and 612 becomes 255 device pixels at 600 dpi.
const CRect kDefaultMargins(612, 1440, 1179, 1440);

// Null when the active page frame is not a CQvChildFrame, so callers test the result. It is the
// active frame, not necessarily the one this view sits in; ReadF10Color asks for the view's own
// parent frame instead.
CQvChildFrame* InfoTextActiveFrame() { return DYNAMIC_DOWNCAST(CQvChildFrame, GetActivePageFrameWnd()); }

// The profile holds the four ints as 32 hex letters, two for each of 16 bytes. Text of a different
// length, including a missing key, gives the default margins.
CRect InfoTextReadMargins() {
  const CString path = GetProfileIniPath();
  char text[64] = {};
  ::GetPrivateProfileString(kMarginSection, kMarginKey, "", text, sizeof text, path);
  const size_t length = std::strlen(text);
  if (length == 0 || length % 2 != 0 || length != 32) return kDefaultMargins;
  BYTE bytes[17] = {};
  TextDecodeHexLetters(text, (int)length, bytes, 16);
  int values[4];
  std::memcpy(values, bytes, 16);
  return CRect(values[0], values[1], values[2], values[3]);
}

// The order left, top, right, bottom must match the one InfoTextReadMargins unpacks, because the
// 16 bytes carry no field names.
void InfoTextWriteMargins(const CRect& margins) {
  const int values[4] = {margins.left, margins.top, margins.right, margins.bottom};
  ::WritePrivateProfileString(kMarginSection, kMarginKey, TextEncodeHexLetters(values, 16), GetProfileIniPath());
}

// Falls back to one second without public data or the option. Text that is not a number gives 0
// through atof, which StartAutoScroll replaces by its own default.
double InfoTextAutoPageSeconds() {
  CPublicData* data = GetPublicData();
  if (!data) return 1.0;
  for (INT_PTR i = 0; i < data->GetOptionItems().GetSize(); ++i) {
    auto* item = static_cast<COptionItem*>(data->GetOptionItems()[i]);
    if (item && item->name == "自动换页时间") return std::atof(item->text);
  }
  return 1.0;
}

}  // namespace

int InfoTextLineTwips() { return (int)(g_infoTextFormat.yHeight + g_infoTextFormat.yOffset); }

IMPLEMENT_DYNCREATE(CInfoTextCtrl, CRichEditView)

BEGIN_MESSAGE_MAP(CInfoTextCtrl, CRichEditView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE(kInfoTextTitleMessage, OnTitleMessage)
  ON_MESSAGE(WM_USER + 10002, OnZero)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_COMMAND(ID_INFOTEXT_BACK, OnBack)
  ON_COMMAND(ID_INFOTEXT_COPY, OnCopy)
  ON_COMMAND(ID_INFOTEXT_SELECT_ALL, OnSelectAll)
  ON_COMMAND_RANGE(ID_INFOTEXT_STOP_SCROLL, ID_INFOTEXT_PAGE_DOWN, OnScrollCommand)
  ON_COMMAND(ID_INFOTEXT_MEMO, OnMemo)
  ON_COMMAND(ID_INFOTEXT_FORE_COLOR, OnForeColor)
  ON_COMMAND(ID_INFOTEXT_BACK_COLOR, OnBackColor)
  ON_COMMAND(ID_INFOTEXT_FULL_SCREEN, OnFullScreen)
  ON_COMMAND_RANGE(29982, 29986, OnHostPageCommand)
  ON_COMMAND_RANGE(40500, 40820, OnHostPageCommand)
  ON_COMMAND_RANGE(28464, 28489, OnQuotePageCommand)
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CInfoTextCtrl::CInfoTextCtrl() {
  m_rectMargin = InfoTextReadMargins();
}

CInfoTextCtrl::~CInfoTextCtrl() {
  // Written back even when nothing changed the margins, so with several views the last one
  // destroyed decides what the profile keeps. Without an application object nothing is written.
  if (AfxGetApp()) InfoTextWriteMargins(m_rectMargin);
}

BOOL CInfoTextCtrl::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= 0x01000000;  // ES_SELECTIONBAR
  return CRichEditView::PreCreateWindow(cs);
}

int CInfoTextCtrl::OnCreate(LPCREATESTRUCT lpcs) {
  if (CRichEditView::OnCreate(lpcs) == -1) return -1;
  ModifyStyleEx(0, WS_EX_ACCEPTFILES);
  // Read-only stops typing by the user, while SetWindowText from the program still replaces the
  // text.
  GetRichEditCtrl().SetReadOnly(TRUE);
  ModifyStyle(0, WS_BORDER);
  ::SetWindowLong(m_hWnd, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  SetBackColorF10(0);
  SetForeColorF10(0);
  return 0;
}

void CInfoTextCtrl::OnSize(UINT nType, int cx, int cy) {
  // Default() passes the message to the control first, so that the rectangle set below is not
  // overwritten by the control's own resizing. The inset is 10 pixels at the left and 5 at the
  // top; right and bottom follow the client area.
  Default();
  CRect format(10, 5, cx, cy);
  GetRichEditCtrl().SetRect(format);
  GetRichEditCtrl().SetRect(format);
  (void)nType;
}

// ---- text and colours

void CInfoTextCtrl::SetText(const CString& text) {
  // Without a window the call does nothing and the text is not kept for later, so the view must be
  // created before it is filled.
  if (!::IsWindow(m_hWnd)) return;
  SetWindowText(text);
  // Puts the caret at the start with nothing selected, so a new text begins at its first line.
  GetRichEditCtrl().SetSel(0, 0);
}

// Only the direct parent counts, and it must be a CViewCutPage or derived from it. Callers use
// null to mean that the text sits elsewhere, for example in a dialog, and skip their page actions.
CWnd* CInfoTextCtrl::GetHostPage() const {
  CWnd* parent = GetParent();
  return parent && parent->IsKindOf(RUNTIME_CLASS(CViewCutPage)) ? parent : nullptr;
}

// The profile colour applies only in a frame showing page kInfoPageId; other places get the
// fallback. The value is "r,g,b" in decimal. Missing parts stay 0 and each part is cut to its low
// byte, so "255,128" gives (255, 128, 0) and a part of 300 becomes 44.
COLORREF CInfoTextCtrl::ReadF10Color(LPCSTR section, LPCSTR key, COLORREF fallback) const {
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetParentFrame());
  if (!frame || frame->GetPageStyle() != kInfoPageId) return fallback;
  char text[128] = {};
  ::GetPrivateProfileString(section, key, "", text, sizeof text, GetProfileIniPath());
  if (!*text) return fallback;
  CStringArray parts;
  if (SplitStringByText(text, ",", parts) < 1) return fallback;
  int rgb[3] = {};
  for (int i = 0; i < 3 && i < parts.GetSize(); ++i) rgb[i] = std::atoi(parts[i]) & 0xFF;
  return RGB(rgb[0], rgb[1], rgb[2]);
}

void CInfoTextCtrl::SetForeColorF10(int printing) {
  if (!::IsWindow(m_hWnd)) return;
  CFont* font = GetInfoFont();
  // The font goes first, because the default format read next must already describe it. A null
  // handle selects the system font.
  SendMessage(WM_SETFONT, (WPARAM)(font ? font->GetSafeHandle() : nullptr), TRUE);
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  GetRichEditCtrl().GetDefaultCharFormat(format);
  // Recorded before the mask is narrowed below, so InfoTextLineTwips sees the height and offset of
  // the font just set.
  g_infoTextFormat = format;
  format.dwMask = CFM_COLOR | CFM_BOLD;
  // Zero effects with CFM_BOLD turn bold off, and with CFM_COLOR they clear the automatic colour,
  // without which crTextColor would be ignored.
  format.dwEffects = 0;
  format.crTextColor = printing ? RGB(0, 0, 0) : ReadF10Color("system", "F10前景颜色", GetInfoColour(84));
  GetRichEditCtrl().SetDefaultCharFormat(format);
  CString text;
  // Writing the text back rebuilds it under the new default format. It passes through as plain
  // text, so the selection and any formatting inside it are lost.
  GetWindowText(text);
  SetWindowText(text);
}

void CInfoTextCtrl::SetBackColorF10(int printing) {
  if (!::IsWindow(m_hWnd)) return;
  GetRichEditCtrl().SetBackgroundColor(FALSE, printing ? RGB(255, 255, 255) : ReadF10Color("system", "F10背景颜色", GetInfoColour(83)));
}

int CInfoTextCtrl::ApplyColors(WPARAM, LPARAM) {
  SetBackColorF10(0);
  SetForeColorF10(0);
  return 0;
}

// A nonzero print switches the control itself to black on white, not just the printout. The screen
// colours return with a call passing FALSE or with ApplyColors.
void CInfoTextCtrl::SetF10Colours(BOOL print) {
  SetBackColorF10(print);
  SetForeColorF10(print);
}

// ---- the host's messages and answers

LRESULT CInfoTextCtrl::OnTitleMessage(WPARAM wParam, LPARAM lParam) {
  if (wParam == 11027) {
    SetText(CString());
    if (auto* view = dynamic_cast<CViewInfo*>(GetParent())) view->FoldTabList(0);
    return 0;
  }
  if (!lParam || !GetHostPage()) return 0;
  if (wParam == 11028) return 0;  // the page's own strip shows its stock
  // The information page hands the title text itself.
  m_strTitle.Format("%s", reinterpret_cast<LPCSTR>(lParam));
  return 1;
}

LRESULT CInfoTextCtrl::OnCommData(WPARAM, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  // Only stage 4 with data is handled; other notices are left alone.
  if (!notice || notice->nStage != 4 || !notice->pData) return 0;
  auto* view = dynamic_cast<CViewInfo*>(GetParent());
  WORD type = 0;
  CString text;
  // Only the answer to the program's latest request is shown.
  const InfoAnswerKind kind = ReadInfoAnswer(notice->pData, notice->nReceived, (BYTE)NextRequestSerial(0),
                                             view ? view->GetListKind() : INFO_KIND_F10, &type, &text);
  if (kind == INFO_ANSWER_NONE) return 0;
  DWORD requester = 0;
  // The requester id is the four bytes at offset 4 of the answer; memcpy reads them without
  // needing alignment.
  std::memcpy(&requester, notice->pData + 4, sizeof requester);
  // A 0x0503 answer must carry the id of this very page, otherwise another page's text would
  // appear here. Without a CViewInfo parent the expected id is 0.
  if (type == 0x0503 && requester != (view ? GetRequesterId(view) : 0)) return 0;
  // Lists and 0x0502 answers go to the page with the whole notice, as it keeps the list. Type
  // 0x0504, or a missing page, puts the text straight into the control; the remaining answers pass
  // through ShowInfoPage.
  if (kind == INFO_ANSWER_LIST || type == 0x0502) {
    if (view)
      view->OnInfoDataMessage(0x50, const_cast<CommNotice*>(notice));
    else
      SetText(text);
  } else if (type == 0x0504 || !view) {
    SetText(text);
  } else {
    view->ShowInfoPage(text, -1, nullptr);
  }
  return 0;
}

// ---- automatic scrolling

int CInfoTextCtrl::FirstVisibleLine() const { return GetRichEditCtrl().GetFirstVisibleLine(); }

// Estimates whether the lines from the first visible one to the end fit in the client area. With a
// line of 240 twips and 20 lines left, 240 * 20 / 16 = 300, so the rest fits when the client is
// higher than 300 pixels. A recorded height of 0 makes it true for a client of any height above 0.
BOOL CInfoTextCtrl::RestFits() const {
  CRect client;
  GetClientRect(client);
  const int lines = GetRichEditCtrl().GetLineCount() - FirstVisibleLine();
  return InfoTextLineTwips() * lines / 16 < client.Height();
}

BOOL CInfoTextCtrl::IsAtScrollLimit(BOOL up) const { return up ? FirstVisibleLine() == 0 : RestFits(); }

// Divides the rectangle by a tenth of the line's twips: 240 gives 24, and a height of 480 gives
// 20, plus one, so 21. A rectangle lower than one line gives 10. The result is thus never 1, which
// StartAutoScroll relies on to tell page steps from line steps.
int CInfoTextCtrl::LinesPerPage(int rectHeight) const {
  unsigned lineHeight = (unsigned)InfoTextLineTwips() / 10;
  if (lineHeight == 0) {
    // No text view has recorded its format yet, or the line is under 10 twips: the font's height.
    TEXTMETRIC metrics{};
    CClientDC dc(const_cast<CInfoTextCtrl*>(this));
    CFont* font = GetInfoFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    dc.GetTextMetrics(&metrics);
    // The old font must go back before dc is released, since the information font belongs to
    // someone else and outlives this call.
    if (old) dc.SelectObject(old);
    lineHeight = metrics.tmHeight > 0 ? (unsigned)metrics.tmHeight : 16u;
  }
  const unsigned count = rectHeight > 0 ? (unsigned)rectHeight / lineHeight : 0u;
  return count == 0 ? 10 : (int)count + 1;
}

// A negative step scrolls up. Steps of one line tick each second; larger ones use the automatic
// paging option, so "2.5" gives 2500 ms. An interval that truncates to 0 would make the timer run
// at its minimum period, so it becomes 1000.
void CInfoTextCtrl::StartAutoScroll(int step) {
  m_nScrollStep = step;
  if (step == 1 || step == -1) {
    m_nInterval = 1000;
  } else {
    double seconds = InfoTextAutoPageSeconds();
    m_nInterval = (UINT)(seconds * 1000);
    if (m_nInterval < 1) m_nInterval = 1000;
  }
  KillTimer(kInfoScrollTimer);
  SetTimer(kInfoScrollTimer, m_nInterval, nullptr);
}

void CInfoTextCtrl::OnScrollCommand(UINT id) {
  CRect format;
  GetRichEditCtrl().GetRect(format);
  switch (id) {
    // Stopping clears only the step. ScrollTick then skips the scrolling, and the timer goes when
    // a tick finds the text at a limit or the window is destroyed.
    case ID_INFOTEXT_STOP_SCROLL: m_nScrollStep = 0; break;
    case ID_INFOTEXT_LINE_UP: StartAutoScroll(-1); break;
    case ID_INFOTEXT_LINE_DOWN: StartAutoScroll(1); break;
    case ID_INFOTEXT_PAGE_UP: StartAutoScroll(-LinesPerPage(format.Height())); break;
    case ID_INFOTEXT_PAGE_DOWN: StartAutoScroll(LinesPerPage(format.Height())); break;
    default: break;
  }
}

void CInfoTextCtrl::ScrollTick() {
  // A hidden view keeps both step and timer, so scrolling goes on once it is shown again.
  if (!IsWindowVisible()) return;
  if (m_nScrollStep) GetRichEditCtrl().LineScroll(m_nScrollStep);
  // Tested after the move, so the tick that reaches the top or the end also ends the scrolling.
  // Either limit stops it, whatever the direction.
  if (FirstVisibleLine() == 0 || RestFits()) {
    m_nScrollStep = 0;
    KillTimer(kInfoScrollTimer);
  }
}

void CInfoTextCtrl::OnTimer(UINT_PTR id) {
  if (id == kInfoScrollTimer) ScrollTick();
}

void CInfoTextCtrl::OnDestroy() {
  // The window handle stays valid until WM_NCDESTROY, so the timer can still be killed after the
  // base handler has run.
  CRichEditView::OnDestroy();
  m_nScrollStep = 0;
  KillTimer(kInfoScrollTimer);
}

// ---- commands

void CInfoTextCtrl::OnBack() {
  CWnd* parent = GetParent();
  if (!parent) return;
  CWnd* grand = parent->GetParent();
  auto* dialog = grand ? DYNAMIC_DOWNCAST(CDialog, grand) : nullptr;
  // The parent gets Escape when there is no dialog above it, or when that dialog answers 30872 to
  // the query. A dialog giving another answer is closed instead.
  if (!grand || !dialog || grand->SendMessage(WM_USER + 10, 30872, 0) == 30872)
    parent->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  else
    grand->SendMessage(WM_CLOSE);
}

void CInfoTextCtrl::OnCopy() { GetRichEditCtrl().Copy(); }

void CInfoTextCtrl::OnSelectAll() { GetRichEditCtrl().SetSel(0, -1); }

void CInfoTextCtrl::OnMemo() {
  auto* host = DYNAMIC_DOWNCAST(CViewCutPage, GetHostPage());
  CStockInfo* stock = host ? host->GetViewStock() : nullptr;
  if (!stock) return;
  CodeInfo code{};
  CopyCodeOfStock(&code, stock);
  // The selection is read before the memo browser opens. An empty one still opens the book but
  // adds no entry.
  const CString selected = GetRichEditCtrl().GetSelText();
  CTevBaseDialog* memo = ShowMemoBrowser(host, &code, 0, false);
  if (auto* book = DYNAMIC_DOWNCAST(CMemoInfoDataBrowseDlg, memo); book && !selected.IsEmpty()) book->AddNewMemo("", selected);
}

void CInfoTextCtrl::OnFullScreen() {
  if (CQvChildFrame* frame = InfoTextActiveFrame()) frame->SendMessage(WM_COMMAND, ID_INFOTEXT_FULL_SCREEN, 0);
}

void CInfoTextCtrl::OnHostPageCommand(UINT id) {
  CQvChildFrame* frame = InfoTextActiveFrame();
  auto* host = DYNAMIC_DOWNCAST(CView, GetHostPage());
  if (!frame || !host) return;
  // The frame's current view must be the host before the command arrives, since the frame would
  // otherwise run it for whichever view was current.
  frame->SetCurrentView(host);
  frame->SendMessage(WM_COMMAND, id, 0);
}

void CInfoTextCtrl::OnQuotePageCommand(UINT id) {
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, OpenTemplatePage(-1, 1, nullptr, 0, 0));
  if (!frame) return;
  frame->SendMessage(WM_COMMAND, id, 0);
  frame->SetFocusToView();
}

void CInfoTextCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  // The information page's own double-click switches its list layout; then the text keeps it.
  if (auto* info = DYNAMIC_DOWNCAST(CViewInfo, GetHostPage()); info && info->OnLButtonDblClk(flags, point)) return;
  Default();
}

namespace {
// Must list every command GetContextMenu appends itself. In a split page an id left out here would
// go to the split view instead of this view's message map.
BOOL IsTextMenuCommand(UINT id) {
  static const UINT kOwn[] = {ID_INFOTEXT_BACK,      ID_INFOTEXT_COPY,      ID_INFOTEXT_SELECT_ALL, ID_INFOTEXT_LINE_UP,
                              ID_INFOTEXT_LINE_DOWN, ID_INFOTEXT_PAGE_UP,   ID_INFOTEXT_PAGE_DOWN,  ID_INFOTEXT_STOP_SCROLL,
                              ID_INFOTEXT_MEMO};
  for (UINT own : kOwn)
    if (own == id) return TRUE;
  return FALSE;
}
}  // namespace

// The caller owns the returned menu and must destroy it, as ShowContextMenu does. The scroll
// entries are greyed by the limits ScrollTick stops at, so a direction that cannot move is not
// offered.
HMENU CInfoTextCtrl::GetContextMenu(WORD selectionType, void*, CHARRANGE*) {
  CMenu menu;
  menu.CreatePopupMenu();
  const UINT up = FirstVisibleLine() != 0 ? 0 : MF_GRAYED;
  const UINT down = !RestFits() ? 0 : MF_GRAYED;
  menu.AppendMenu(MF_STRING, ID_INFOTEXT_BACK, "返回");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | (selectionType == SEL_EMPTY ? MF_GRAYED : 0), ID_INFOTEXT_COPY, "复制(&C)");
  menu.AppendMenu(MF_STRING, ID_INFOTEXT_SELECT_ALL, "全选(&A)");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | up, ID_INFOTEXT_LINE_UP, "向上自动翻行");
  menu.AppendMenu(MF_STRING | down, ID_INFOTEXT_LINE_DOWN, "向下自动翻行");
  menu.AppendMenu(MF_STRING | up, ID_INFOTEXT_PAGE_UP, "向上自动翻页");
  menu.AppendMenu(MF_STRING | down, ID_INFOTEXT_PAGE_DOWN, "向下自动翻页");
  menu.AppendMenu(MF_STRING, ID_INFOTEXT_STOP_SCROLL, "停止自动翻屏");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | (GetHostPage() ? 0 : MF_GRAYED), ID_INFOTEXT_MEMO, "备忘录...");
  GetPageEditPermission(&menu, nullptr, GetSplitViewAbove() != nullptr);
  return menu.Detach();
}

void CInfoTextCtrl::ShowContextMenu(CPoint at) {
  // The host is the page the menu's commands are for.
  if (auto* host = DYNAMIC_DOWNCAST(CView, GetHostPage()))
    if (CQvChildFrame* frame = InfoTextActiveFrame()) frame->SetCurrentView(host);
  HMENU menu = GetContextMenu(GetRichEditCtrl().GetSelectionType(), nullptr, nullptr);
  if (!menu) return;
  // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND, which lets the code
  // below pick the receiver; 0 means the menu was dismissed. The point is in screen coordinates.
  const UINT chosen = (UINT)::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
  if (!chosen) return;
  // The split page's own entries (window operations, contents) are the split view's to run.
  CQvSplitViewBase* split = GetSplitViewAbove();
  if (split && !IsTextMenuCommand(chosen)) split->OnSplitCommand(chosen, 0, 0);
  else SendMessage(WM_COMMAND, chosen, 0);
}

CQvSplitViewBase* CInfoTextCtrl::GetSplitViewAbove() const {
  for (CWnd* parent = GetParent(); parent; parent = parent->GetParent())
    if (auto* split = DYNAMIC_DOWNCAST(CQvSplitViewBase, parent)) return split;
  return nullptr;
}

// The pointer is invalid after this call in both branches. A view without a window gets no final
// window message that would delete it, hence the explicit delete.
void CInfoTextCtrl::Destroy() {
  if (::IsWindow(m_hWnd)) DestroyWindow();  // the view deletes itself after its window
  else delete this;
}

// ---- keys and mouse

BOOL CInfoTextCtrl::PreTranslateMessage(MSG* pMsg) {
  // Runs before accelerators are translated, so a frame shortcut cannot take Ctrl+A, Ctrl+C or
  // Escape from the text. Only keys meant for this window count.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && pMsg->hwnd == m_hWnd) {
    const BOOL ctrl = ::GetKeyState(VK_CONTROL) < 0;
    const WPARAM key = pMsg->wParam;
    if (pMsg->message == WM_KEYDOWN && ctrl && (key == 'A' || key == 'C')) {
      if (key == 'A') OnSelectAll();
      else OnCopy();
      return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && key == VK_ESCAPE) {
      OnBack();
      return TRUE;
    }
  }
  return CRichEditView::PreTranslateMessage(pMsg);
}

void CInfoTextCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_RETURN) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    return;
  }
  // PreTranslateMessage already consumes a queued Escape; this branch serves one that is sent
  // directly to the window.
  if (nChar == VK_ESCAPE) {
    OnBack();
    return;
  }
  if (nChar == VK_F12) {
    if (CQvChildFrame* frame = InfoTextActiveFrame()) frame->SendMessage(WM_COMMAND, 28912, 0);
    return;
  }
  // F1 to F6 are swallowed even without a host page, so the control never sees them.
  if (nChar >= VK_F1 && nChar <= VK_F6) {
    // The quote pages' keys: the page of the page's stock.
    if (CWnd* host = GetHostPage()) host->SendMessage(WM_KEYDOWN, nChar, 0);
    return;
  }
  Default();
  (void)nRepCnt;
  (void)nFlags;
}

// Characters go to the frame and not to the control, as Default() is not called. A tab reaches the
// host page first and then the frame as well.
void CInfoTextCtrl::OnChar(UINT nChar, UINT, UINT) {
  if (nChar == 9) {
    if (CWnd* host = GetHostPage()) host->SendMessage(WM_CHAR, 9, 0);
  }
  if (CQvChildFrame* frame = InfoTextActiveFrame()) frame->SendMessage(WM_CHAR, nChar, (LPARAM)0xFFFF0000);
}

void CInfoTextCtrl::OnLButtonDown(UINT, CPoint) {
  CQvChildFrame* frame = InfoTextActiveFrame();
  // A click makes the host page the frame's active view in place of the text, so frame commands
  // keep going to the page. FALSE leaves out the activation notice to the host.
  if (auto* host = DYNAMIC_DOWNCAST(CView, GetHostPage()); frame && host) frame->SetActiveView(host, FALSE);
  Default();
}

int CInfoTextCtrl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // The base handler makes this view the frame's active one, so it runs only if the window passed
  // in is itself a view.
  if (pDesktopWnd && pDesktopWnd->IsKindOf(RUNTIME_CLASS(CView))) return CRichEditView::OnMouseActivate(pDesktopWnd, nHitTest, message);
  return 0;
}

// ---- printing

BOOL CInfoTextCtrl::OnPreparePrinting(CPrintInfo* info) {
  // One page matches OnPrint, which draws the text into a single rectangle.
  if (info) info->SetMaxPage(1);
  return TRUE;
}

void CInfoTextCtrl::OnPrint(CDC* dc, CPrintInfo* info) {
  if (!dc) return;
  CString text;
  GetWindowText(text);
  const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
  CRect page = info ? info->m_rectDraw : CRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  // Margins become device pixels by dpi / 1440: at 600 dpi the default right margin of 1179 gives
  // 491. DeflateRect moves each side inwards by its own margin.
  page.DeflateRect(::MulDiv(m_rectMargin.left, dpiX, 1440), ::MulDiv(m_rectMargin.top, dpiY, 1440),
                   ::MulDiv(m_rectMargin.right, dpiX, 1440), ::MulDiv(m_rectMargin.bottom, dpiY, 1440));
  dc->SetTextColor(RGB(0, 0, 0));
  dc->SetBkMode(TRANSPARENT);
  // DT_NOPREFIX prints an ampersand as it is instead of underlining the next character.
  dc->DrawText(text, &page, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  if (info && info->m_bPreview) DrawMarginLines(dc);
}

void CInfoTextCtrl::DrawMarginLines(CDC* dc) {
  if (!dc || !dc->m_hAttribDC) return;
  const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
  const int left = ::MulDiv(m_rectMargin.left, dpiX, 1440);
  // The paper size shares the margins' unit, so the right line lies at paper width less margin:
  // (11906 - 1179) * 600 / 1440 gives 4470.
  const int right = ::MulDiv(m_sizePaper.cx - m_rectMargin.right, dpiX, 1440);
  const int top = ::MulDiv(m_rectMargin.top, dpiY, 1440);
  const int bottom = ::MulDiv(m_sizePaper.cy - m_rectMargin.bottom, dpiY, 1440);
  CPen pen(PS_DOT, 0, dc->GetTextColor());
  CPen* old = dc->SelectObject(&pen);
  for (int y : {top, bottom}) {
    dc->MoveTo(0, y);
    dc->LineTo(10000, y);
  }
  for (int x : {left, right}) {
    dc->MoveTo(x, 0);
    dc->LineTo(x, 10000);
  }
  // The pen must be deselected before it is destroyed at the end of the function.
  dc->SelectObject(old);
}

CInfoTextWindow* CreateInfoTextCtrl(DWORD style, CWnd* parent, UINT id) {
  auto* view = new CInfoTextCtrl;
  // No delete on failure: MFC's failed creation ends in PostNcDestroy, where a view deletes
  // itself, so a delete here would free it twice.
  if (!view->Create(nullptr, nullptr, style | WS_VSCROLL, CRect(0, 0, 0, 0), parent, id, nullptr)) return nullptr;
  return view;
}
