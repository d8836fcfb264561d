/*
 * Runs the information page: a strip of titles above a text window or a web pane, and a list that
 * can take the whole area. A new stock clears the titles and Redraw asks for a list; the answer
 * fills the strip, and the selected title leads to a second request for its content. BuildRequests
 * decides from the target's content number whether a packet is needed or an address is opened
 * instead. m_nWebMode, m_nInfoMode, m_bListMode and m_pListFocus together say which child is in
 * front, so Layout has to run after a change to them. Title items and list records are owned here,
 * while the strip and the list hold bare pointers to them.
 */
#include "pages/ViewInfo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "chartbase/MainDataObject.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "chartbase/SettingsFiles.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRequests.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "market/StockFind.h"
#include "pageframe/FrameUtilities.h"
#include "pages/BrowseWnd.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "pages/TitleStrip.h"
#include "uikit/SettingsListBox.h"
#include "resources/Resource.h"

namespace {

constexpr UINT kTextId = 0x100;
constexpr UINT kWebId = 1001;
constexpr UINT kListId = 1002;
constexpr int kContentBrowser = 28490;
constexpr int kContentNone = 104;
// The content numbers served by BuildEntryRequest, which subtracts 28514 to get the entry's place:
// 28514 is place 0 and 28690 is place 176.
constexpr int kFirstEntry = 28513, kLastEntry = 28690;
constexpr int kDropAddress = 4105;
constexpr size_t kAddressLimit = 2048;
constexpr UINT kListActivate = WM_USER + 10;
constexpr DWORD kStripStyle = 0x88000;
// The bytes AddListLine copies for a link and for a title item. OnListActivate reads the copy back
// as the matching struct, so the size must cover the fields used there.
constexpr int kLinkRecordSize = 520, kTitleItemSize = 256;

// Text pasted into a page head; names come from servers and must not open tags.
CString EscapeHtml(const CString& text) {
  // One pass over the bytes, so the "&" of an escape just written is not escaped again: "a<b&c"
  // becomes "a&lt;b&amp;c". The trail bytes of GBK and BIG5 start at 0x40, above all three
  // characters, so no half of a Chinese character is taken for one of them. Quotes stay as they
  // are: the result suits element text, not an attribute value.
  CString out;
  for (int i = 0; i < text.GetLength(); i++) {
    const char c = text[i];
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

CString InfoPathFile() { return GetSpecialPath(SF_SETTING) + "infopath.ini"; }

void LogListError(int line, LPCSTR text) { WriteErrorReport("Corvanex", ".\\ViewInfo", line, text); }

// For fixed character fields that may be filled to the last byte with no terminator: the search
// for the end stops at size.
CString BoundedText(const char* text, size_t size) { return CString(text, (int)strnlen(text, size)); }

// Tests the window's own style bit, so a child counts as shown even while its parent is hidden.
BOOL IsShown(CWnd* window) { return window && ::IsWindow(window->m_hWnd) && (window->GetStyle() & WS_VISIBLE); }

}  // namespace

// ---- web pane

IMPLEMENT_DYNCREATE(CInfoHtmlView, CHtmlView)

CWnd* CInfoHtmlView::CreateBrowserWindow() { return new CQvBrowseWnd; }

// Reports the address of the loaded document, which after a redirect differs from the one asked
// for.
void CInfoHtmlView::OnDocumentComplete(LPCSTR url) {
  if (CInfoWebPane* pane = dynamic_cast<CInfoWebPane*>(GetParent())) pane->ShowLocation(url);
}

namespace {

constexpr UINT kHtmlId = AFX_IDW_PANE_FIRST;
// The same number as kListId, but this is a child of the web pane and the list a child of the
// information view, so the two do not meet.
constexpr UINT kAddressId = 1002;
constexpr int kAddressHeight = 22;

// The address bar: Enter navigates the pane.
class CAddressEdit : public CEdit {
 public:
  // Enter is taken before the message is dispatched, and TRUE ends its handling, so the edit
  // control does not see the key.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
      if (CInfoWebPane* pane = dynamic_cast<CInfoWebPane*>(GetParent())) pane->NavigateFromAddressBar();
      return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
  }
};

// Anything without "://" counts as local: a plain file path, but also an empty text or a bare host
// name. OpenUrl therefore tests for the empty text separately.
BOOL IsLocalAddress(const CString& url) {
  CString lower = url;
  lower.MakeLower();
  return lower.Find("://") < 0 || lower.Left(5) == "file:";
}

}  // namespace

IMPLEMENT_DYNCREATE(CInfoWebPane, CViewCutPage)

BEGIN_MESSAGE_MAP(CInfoWebPane, CViewCutPage)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// The address bar is an owned object; the HTML view deletes itself with its window.
CInfoWebPane::~CInfoWebPane() {
  // The window goes first, while the edit object that receives its messages still exists.
  if (m_pAddressBar && ::IsWindow(m_pAddressBar->m_hWnd)) m_pAddressBar->DestroyWindow();
  delete m_pAddressBar;
}

int CInfoWebPane::OnCreate(LPCREATESTRUCT lpcs) {
  if (CViewCutPage::OnCreate(lpcs) == -1) return -1;
  CAddressEdit* bar = new CAddressEdit;
  if (bar->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), this, kAddressId)) {
    m_pAddressBar = bar;
    m_pAddressBar->SetFont(CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT)));
  } else {
    // An edit control does not delete itself when its creation fails, so it is deleted here; the
    // pane then works without an address bar.
    delete bar;
  }
  CInfoHtmlView* html = new CInfoHtmlView;  // deletes itself with its window
  // m_pHtml is set only on success. After a failure the view has already deleted itself and the
  // pointer must not be used.
  if (html->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kHtmlId)) m_pHtml = html;
  PlaceChildren();
  return 0;
}

void CInfoWebPane::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  PlaceChildren();
}

// The bar takes 22 pixels when it is wanted and exists, and the page gets the rest: a client
// height of 200 leaves 178. In a client lower than the bar the page's height stays at 0 instead of
// going negative.
void CInfoWebPane::PlaceChildren() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int bar = m_bAddressBar && m_pAddressBar ? kAddressHeight : 0;
  if (m_pAddressBar) {
    m_pAddressBar->ShowWindow(bar ? SW_SHOW : SW_HIDE);
    if (bar) m_pAddressBar->MoveWindow(0, 0, client.Width(), bar);
  }
  if (m_pHtml) m_pHtml->MoveWindow(0, bar, client.Width(), std::max(0, client.Height() - bar));
}

void CInfoWebPane::SetAddressBar(BOOL show) {
  if (m_bAddressBar == show) return;
  m_bAddressBar = show;
  PlaceChildren();
}

// An empty address is remembered and clears the bar but does not navigate, so the document already
// loaded stays.
void CInfoWebPane::OpenUrl(LPCSTR url) {
  if (!url) return;
  // The same remote address is not loaded twice. A local file is loaded again, because
  // ShowInfoPage writes new content under the same file name.
  if (m_strAddress == url && !(IsLocalAddress(m_strAddress) && !m_strAddress.IsEmpty())) return;
  m_strAddress = url;
  if (m_pAddressBar) m_pAddressBar->SetWindowText(m_strAddress);
  if (m_pHtml && !m_strAddress.IsEmpty()) m_pHtml->Navigate2(m_strAddress);
}

// Only the bar's text changes. m_strAddress keeps the address that was asked for, so a redirect
// does not upset the repeat test in OpenUrl.
void CInfoWebPane::ShowLocation(LPCSTR url) {
  if (m_pAddressBar && url) m_pAddressBar->SetWindowText(url);
}

// Unlike OpenUrl this navigates even when the address is the current one, so Enter also works as a
// reload.
void CInfoWebPane::NavigateFromAddressBar() {
  if (!m_pAddressBar || !m_pHtml) return;
  CString text;
  m_pAddressBar->GetWindowText(text);
  text.Trim();
  if (text.IsEmpty()) return;
  m_strAddress = text;
  m_pHtml->Navigate2(text);
}

// ---- information view

IMPLEMENT_DYNCREATE(CViewInfo, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewInfo, CViewCutPage)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_CHAR()
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
  ON_REGISTERED_MESSAGE(g_nMsgChangeActiveTab, OnStripNotify)
  ON_REGISTERED_MESSAGE(g_nMsgFoldTabList, OnFoldTabList)
  ON_MESSAGE(kListActivate, OnListActivate)
  ON_COMMAND_RANGE(ID_INDEX_TREND_FIRST, ID_INDEX_TREND_LAST, OnTextCommand)
  ON_COMMAND_RANGE(16130, 16133, OnIgnoredCommand)
  ON_UPDATE_COMMAND_UI_RANGE(16130, 16133, OnUpdateIgnored)
  ON_COMMAND_RANGE(33161, 33162, OnIgnoredCommand)
  ON_COMMAND_RANGE(33165, 33166, OnIgnoredCommand)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnPrintPreview)
  ON_NOTIFY(LVN_ITEMACTIVATE, kListId, OnListItemActivate)
END_MESSAGE_MAP()

CViewInfo::CViewInfo() = default;

// OnDestroy has normally run ResetFigures already. The second run finds null pointers and empty
// arrays and has nothing left to free.
CViewInfo::~CViewInfo() { ResetFigures(); }

CWnd* CViewInfo::GetTextWindow() const { return m_pText ? m_pText->GetWnd() : nullptr; }

void CViewInfo::CreateChildren() {
  // Both OnCreate and OnInitialUpdate call this; whichever comes second finds the children there
  // and leaves them.
  if (m_pStrip || m_pText || !m_hWnd) return;
  m_pStrip = CreateTitleStrip(kStripStyle, CRect(0, 0, 80, 100), this);
  if (m_pStrip) {
    m_pStrip->AddGroupTabs(STRIP_GROUP_TAB);
    // A button for the server menu only when there is more than one information server.
    CStringArray servers;
    if (ReadProfileSectionKeys(nullptr, servers, InfoPathFile()) && servers.GetSize() > 1) {
      m_pStrip->AddGroupTabs(STRIP_RIGHT_BUTTON);
      m_pStrip->SetItemText(STRIP_RIGHT_BUTTON, "配置^");
    }
    m_pStrip->SetOptions(0x4000);
  }
  // The key is a format whose "%s" takes the name of the stock's information source. GetListKind
  // compares the whole text, so this literal and the ones in SetTargetStock and GetListKind must
  // stay the same letter for letter.
  m_strPathKey = "%sF10资讯路径";
  m_pText = CreateInfoTextWindow(WS_CHILD | WS_VISIBLE, this, kTextId);
}

int CViewInfo::OnCreate(LPCREATESTRUCT lpcs) {
  if (CViewCutPage::OnCreate(lpcs) == -1) return -1;
  CreateChildren();
  return 0;
}

// The base class's initial update is not called; the page sets its own empty scroll size, caption
// and children.
void CViewInfo::OnInitialUpdate() {
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  UpdateCaption();
  CreateChildren();
  Layout();
}

void CViewInfo::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  // A size of 0 x 0, as when the window is minimised, leaves the children where they are.
  if (cx || cy) Layout();
}

void CViewInfo::OnDestroy() {
  // WM_DESTROY reaches a parent before its children, so here the child windows can still be taken
  // down in order.
  ResetFigures();
  CViewCutPage::OnDestroy();
}

void CViewInfo::DestroyStrip() {
  if (!m_pStrip) return;
  CTitleStrip* strip = m_pStrip;
  // The member is cleared before the strip is destroyed, so a message arriving meanwhile finds no
  // strip instead of one half gone.
  m_pStrip = nullptr;
  strip->Destroy();
}

// The strip's items point to these records. Whoever calls this must also empty or destroy the
// strip, or SelectedTitle would return a freed item.
void CViewInfo::FreeTitleItems() { FreeInfoItems(m_titleItems); }

// The lines of the list carry these pointers as their data, so the lines have to go before the
// records.
void CViewInfo::FreeListRecords() {
  for (INT_PTR i = 0; i < m_listRecords.GetSize(); i++) delete[] static_cast<BYTE*>(m_listRecords[i]);
  m_listRecords.RemoveAll();
}

// Each child's pointer is cleared as the child goes, which lets this run again from the
// destructor. The base class's part comes last.
void CViewInfo::ResetFigures() {
  FreeTitleItems();
  DestroyStrip();
  if (m_pText) {
    CInfoTextWindow* text = m_pText;
    m_pText = nullptr;
    text->Destroy();
  }
  if (m_pWeb) {
    if (::IsWindow(m_pWeb->m_hWnd)) m_pWeb->DestroyWindow();
    m_pWeb = nullptr;  // a view deletes itself when its window goes
    m_pWebLink = nullptr;
  }
  if (m_pList) {
    if (::IsWindow(m_pList->m_hWnd)) m_pList->DestroyWindow();
    // A list control, unlike the web view above, does not delete itself with its window.
    delete m_pList;
    m_pList = nullptr;
  }
  FreeListRecords();
  m_pListFocus = nullptr;
  m_pCurrentRecord = nullptr;
  CViewCutPage::ResetFigures();
}

// The pane is made on first need and then kept. It is created hidden and without a size; Layout
// shows and places it.
CInfoWebLink* CViewInfo::GetWebView() {
  if (m_pWeb && ::IsWindow(m_pWeb->m_hWnd)) return m_pWebLink;
  if (!m_hWnd) return nullptr;
  // The tabbed browser view when the program has it.
  CRuntimeClass* browser = CRuntimeClass::FromName("CQvHtmlManView");
  // The class found by name is taken only if it is a page view and also offers the CInfoWebLink
  // interface. Otherwise the object is dropped and the plain CInfoWebPane used.
  CObject* object = browser && browser->IsDerivedFrom(RUNTIME_CLASS(CViewCutPage)) ? browser->CreateObject() : nullptr;
  CViewCutPage* web = DYNAMIC_DOWNCAST(CViewCutPage, object);
  if (!web || !dynamic_cast<CInfoWebLink*>(web)) {
    delete object;
    web = new CInfoWebPane;
  }
  CCreateContext context;
  // A view whose creation fails deletes itself, so there is nothing to free here.
  if (!web->Create(nullptr, "[个股资料]", WS_CHILD, CRect(0, 0, 0, 0), this, kWebId, &context)) return nullptr;
  web->OnInitialUpdate();
  // Both members refer to the same object through different types, so they must be set and cleared
  // together.
  m_pWeb = web;
  m_pWebLink = dynamic_cast<CInfoWebLink*>(web);
  return m_pWebLink;
}

// Makes the list once and hidden. The column width of 200 is only a start, as Layout fits it to
// the page.
void CViewInfo::CreateListView() {
  if (m_pList || !m_hWnd) return;
  auto* list = new CListCtrl;
  const DWORD style = WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER;
  if (!list->Create(style, CRect(0, 0, 0, 0), this, kListId)) {
    delete list;
    return;
  }
  list->InsertColumn(0, "", LVCFMT_LEFT, 200);
  list->SetBkColor(GetInfoColour(INFO_BACK_COLOUR));
  list->SetTextBkColor(GetInfoColour(INFO_BACK_COLOUR));
  list->SetTextColor(GetInfoColour(INFO_TEXT_COLOUR));
  if (CFont* font = GetInfoFont()) list->SetFont(font);
  m_pList = list;
}

// Shows or hides the children first, then divides the page area among them. It does nothing before
// the window exists, so the modes may be set earlier.
void CViewInfo::Layout() {
  if (!m_hWnd) return;
  CRect area;
  GetPageRect(&area);
  CWnd* text = GetTextWindow();
  CWnd* strip = m_pStrip ? m_pStrip->GetWnd() : nullptr;
  const BOOL listFocused = m_bListMode && m_pList && m_pListFocus == m_pList;
  const BOOL stripList = m_pStrip && m_pStrip->IsListMode();
  if (m_pList) m_pList->ShowWindow(listFocused ? SW_SHOW : SW_HIDE);
  // The strip is hidden behind the list, and also for a web page opened by address alone, where
  // m_nInfoMode is 0.
  if (strip) strip->ShowWindow(m_bListMode || (m_nWebMode && m_nInfoMode == 0) ? SW_HIDE : SW_SHOW);
  if (text) text->ShowWindow(!m_nWebMode && !listFocused ? SW_SHOW : SW_HIDE);
  if (m_pWeb && ::IsWindow(m_pWeb->m_hWnd)) {
    m_pWeb->ShowWindow(m_nWebMode && !listFocused ? SW_SHOW : SW_HIDE);
    m_pWebLink->SetAddressBar(m_bShowAddressBar);
  }
  // The strip on top: the whole area while its list is spread, else the height it needs.
  CRect below = area;
  if (strip && !m_bListMode && (m_nWebMode == 0 || m_nInfoMode != 0)) {
    CRect top = area;
    // A strip in list mode is all or nothing: spread, it covers the area and leaves the content no
    // height; folded, it gets no height and the content has the whole area.
    if (stripList) {
      if (m_bStripFolded) top.bottom = top.top;
      below.top = m_bStripFolded ? area.top : area.bottom;
    } else {
      // The strip gets the full width first, without a repaint, so the size it then asks for is
      // the one for that width.
      strip->MoveWindow(&top, FALSE);
      const CSize need = m_pStrip->GetNeededSize();
      top.bottom = top.top + std::max<LONG>(0, need.cy);
      below.top = top.bottom;
    }
    strip->MoveWindow(&top);
  }
  // A strip that needs more height than the page has would give the content a negative height;
  // this makes it 0.
  if (below.top > below.bottom) below.top = below.bottom;
  if (m_nWebMode) {
    // With titles in use the web pane lies below the strip, otherwise it takes the whole area.
    if (m_pWeb && ::IsWindow(m_pWeb->m_hWnd)) m_pWeb->MoveWindow(m_nInfoMode ? &below : &area);
  } else if (text) {
    text->MoveWindow(&below);
  }
  if (m_pList) {
    m_pList->MoveWindow(&area);
    m_pList->SetColumnWidth(0, std::max<LONG>(0, area.Width() - 20));
  }
}

// Mode 0 spreads the list and other modes fold it. A strip that is not in list mode accepts only
// mode 2. The result is 1 when the state was set and 0 when the call was ignored.
int CViewInfo::FoldTabList(int mode) {
  if (!m_pStrip || (!m_pStrip->IsListMode() && mode != 2)) return 0;
  m_bStripFolded = mode != 0;
  Layout();
  return 1;
}

void CViewInfo::SetShowAddressBar(BOOL show) {
  // The wish is kept even without a web pane; Layout and OpenInfoItem pass it on once there is
  // one.
  m_bShowAddressBar = show;
  if (m_pWebLink) m_pWebLink->SetAddressBar(show);
  if (m_hWnd) Layout();
}

// Content number 96 gives "96.htm"; 0 or less gives "content.htm". Each content number thus has
// one file, which is overwritten by the next page of that kind.
CString CViewInfo::PageFileName(int kind) {
  CString name;
  if (kind > 0)
    name.Format("%d.htm", kind);
  else
    name = "content.htm";
  return name;
}

BOOL CViewInfo::IsHtmlText(const CString& text) {
  // Only the second letter is tested, so "<pre>" passes as well as "<p>". A text of three
  // characters or fewer does not.
  if (text.GetLength() > 3 && text[0] == '<' && (text[1] == 'P' || text[1] == 'p')) return TRUE;
  // A whole page (the multi-part items are) is a page too: in the text window it reads as its source.
  CString start = text.Left(64);
  start.TrimLeft();
  start.MakeLower();
  // Leading blanks are skipped, but the tag has to start within the first 64 characters.
  return start.Find("<html") == 0 || start.Find("<!doctype html") == 0;
}

// Tests the first letters only, in either case. ShowInfoPage adds the tests on length and line
// breaks before it takes a text for an address.
BOOL CViewInfo::IsAddressText(const CString& text) {
  if (text.GetLength() > 4 && text.Left(4).CompareNoCase("http") == 0) return TRUE;
  return text.GetLength() >= 3 && text.Left(3).CompareNoCase("www") == 0;
}

void CViewInfo::UpdateCaption() { OnCompanyInfo(0); }

// Turns the page into a browser page: category 80, and content kContentBrowser unless it was
// kContentNone, which is kept. An empty url brings the pane to the front without navigating.
void CViewInfo::OpenInfoItem(LPCSTR url, int showAddressBar) {
  m_bShowAddressBar = showAddressBar;
  StockItemInfo* target = GetItem();
  target->category = 80;
  if ((int)target->flags != kContentNone) target->flags = kContentBrowser;
  m_nWebMode = 1;
  CInfoWebLink* web = GetWebView();
  if (!web) return;
  web->SetAddressBar(showAddressBar);
  web->OpenUrl(url ? url : "");
  Layout();
  UpdateCaption();
}

// The pointer belongs to m_titleItems and holds only until the titles are freed. Null means no
// strip or no selection.
const InfoItem* CViewInfo::SelectedTitle() {
  if (!m_pStrip) return nullptr;
  const int selected = m_pStrip->GetCurSel();
  return selected >= 0 ? static_cast<const InfoItem*>(m_pStrip->GetItemData(selected)) : nullptr;
}

// Shows a text in the web pane or the text window. webFlag -1 lets the text decide; another value
// applies only when the text is not recognised as a page, so 0 does not force HTML into the text
// window.
void CViewInfo::ShowInfoPage(LPCSTR textArg, int webFlag, LPCSTR title) {
  const CString text = textArg ? textArg : "";
  // The file name is taken before OpenInfoItem changes the content number, so content 96 still
  // writes "96.htm".
  const CString file = GetSpecialPath(SF_HTML) + PageFileName((int)GetItem()->flags);
  BOOL html = IsHtmlText(text);
  const BOOL address = IsAddressText(text);
  // An address has to be one line of fewer than 256 characters to switch to the web pane by
  // itself. An article that merely begins with "www" stays text.
  if (address && text.GetLength() < 256 && text.Find("\r\n") < 0) html = TRUE;
  m_nWebMode = html ? 1 : (webFlag != -1 ? webFlag : 0);
  if (m_nWebMode && address) {
    OpenInfoItem(text, 0);
    return;
  }
  if (m_nWebMode) {
    const COLORREF fore = GetInfoColour(INFO_TEXT_COLOUR), back = GetInfoColour(INFO_BACK_COLOUR);
    CString page;
    page.Format("<BODY text=RGB(%i,%i,%i) bgColor=RGB(%i,%i,%i) ></body>", GetRValue(fore), GetGValue(fore),
                GetBValue(fore), GetRValue(back), GetGValue(back), GetBValue(back));
    if (title) page = "<title>" + EscapeHtml(title) + "</title>" + page;
    // The head is built from back to front, each part being put before what is there already:
    // body, title, closing head tag, base font, charset and opening head tag. Moving one of these
    // steps changes the order in the file. The content itself is added last.
    page = "</HEAD>" + page;
    if (CFont* font = GetInfoFont()) {
      LOGFONT lf{};
      font->GetLogFont(&lf);
      CString base;
      // The size comes from the font's height less 12: a height of -16 gives size 4.
      base.Format("<BASEFONT face=%s size=%d >", lf.lfFaceName, abs((int)lf.lfHeight) - 12);
      page = base + page;
    }
    if (const InfoItem* item = SelectedTitle()) {
      // Byte 199 of the title's record chooses the charset. The text is written byte for byte, so
      // the declaration must match the bytes and nothing is converted.
      const BOOL big5 = reinterpret_cast<const BYTE*>(item)[199] != 0;
      page = CString(big5 ? "<meta http-equiv=Content-Type content=text/html;charset=BIG5>"
                          : "<meta http-equiv=Content-Type content=text/html;charset=gb2312>") + page;
      page = "<HEAD>" + page;
    }
    page += text;
    // A page that cannot be written whole leaves the view as it was.
    if (!WriteFileWhole(file, (LPCSTR)page, page.GetLength())) return;
    OpenInfoItem(file, 0);
    return;
  }
  if (CWnd* window = GetTextWindow()) {
    // Outside the information mode a plain text has no titles, so the strip goes. CreateChildren
    // does not bring it back while the text window exists.
    if (m_pStrip && m_nInfoMode == 0) DestroyStrip();
    Layout();
    window->SetWindowText(text);
  }
}

CString CViewInfo::GetContentText(int* webMode) {
  if (webMode) *webMode = m_nWebMode;
  if (!m_nWebMode) {
    CString text;
    if (CWnd* window = GetTextWindow()) window->GetWindowText(text);
    return text;
  }
  CFile file;
  if (!file.Open(GetSpecialPath(SF_SETTING) + "temp.htm", CFile::modeRead | CFile::shareDenyNone)) return CString();
  const ULONGLONG length = file.GetLength();
  // An empty file, or one over 16 MB (16,777,216 bytes), gives an empty text before any buffer is
  // taken.
  if (length == 0 || length > 16 * 1024 * 1024) return CString();
  CString text;
  const UINT got = file.Read(text.GetBuffer((int)length), (UINT)length);
  // The length is set from the bytes really read, so a short read leaves no stray end and a zero
  // byte does not cut the text.
  text.ReleaseBuffer((int)got);
  return text;
}

// The first case that fits wins: the page style, then the browser without titles, then the title
// set by the last request or list, then a general name.
CString CViewInfo::GetTableState() {
  if (TestStyle(0x20000)) return "基本面分析";
  if ((int)GetItem()->flags == kContentBrowser && m_nInfoMode == 0) return "浏览器";
  if (!m_strPageTitle.IsEmpty()) return m_strPageTitle;
  return "信息浏览";
}

void CViewInfo::SerializeFigures(CArchive& ar) {
  CViewCutPage::SerializeFigures(ar);
  if (ar.IsStoring()) {
    // The web mode is in the low byte and the information mode in the next: web 1 and information
    // 2 are stored as 0x0201. Reading takes them apart the same way, and a value over 255 would
    // lose its upper bits.
    ar << (DWORD)((m_nWebMode & 0xFF) | ((m_nInfoMode & 0xFF) << 8));
    if (m_nWebMode)
      if (GetWebView()) m_pWeb->SerializeFigures(ar);
    return;
  }
  DWORD modes = 0;
  ar >> modes;
  m_nWebMode = (int)(modes & 0xFF);
  m_nInfoMode = (int)(modes >> 8 & 0xFF);
  if (m_nWebMode) {
    // The web pane's record follows; without a pane the rest of the file cannot be read.
    if (!GetWebView()) AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
    m_pWeb->SerializeFigures(ar);
  }
  // The modes have just changed, so the children are shown and placed anew.
  Layout();
}

// ---- answers, titles and requests

LRESULT CViewInfo::OnCommData(WPARAM, LPARAM lParam) {
  // An information page serves only itself, never the other views of its page.
  DispatchAnswer(0, reinterpret_cast<CommNotice*>(lParam));
  return -2;
}

LRESULT CViewInfo::DispatchAnswer(WPARAM, CommNotice* notice) {
  // The notice goes to the text window as it came. It is sent, not posted, so it only has to last
  // for the call.
  if (CWnd* text = GetTextWindow()) text->SendMessage(g_nMsgTevCommData, 0, (LPARAM)notice);
  return 0;
}

// The kind is read from the path key in use; a key that is neither of the two named here counts as
// F10.
int CViewInfo::GetListKind() const {
  if (m_strPathKey == "%s分时资讯路径") return INFO_KIND_TREND;
  if (m_strPathKey == "%s盘后资讯路径") return INFO_KIND_AFTER;
  return INFO_KIND_F10;
}

int CViewInfo::OnInfoDataMessage(int, CommNotice* notice) {
  // The list is read against the key the page asked with: intraday and after-hours lists too.
  if (!notice || !notice->pData) return 0;
  // The strip is emptied before the parser gets m_titleItems, because its tabs point to the
  // records in that array.
  if (m_pStrip) m_pStrip->DeleteAllItems();
  if (ParseInfoListAnswer(GetListKind(), (int)notice->nStage, notice->pData, notice->nReceived, &m_titleItems, nullptr,
                          FALSE)) {
    FillTitleStrip(TRUE);
    Layout();
  } else {
    // When the answer is not taken as a list, the titles still held go back on the strip, but none
    // of them is opened.
    FillTitleStrip(FALSE);
  }
  if (m_titleItems.GetSize() == 0) ShowNoInformation();
  return 0;
}

void CViewInfo::ShowNoInformation(LPCSTR words) {
  // A list spread over the page would hide the words: it folds away for the text.
  if (m_pStrip && m_pStrip->IsListMode()) FoldTabList(1);
  if (CWnd* text = GetTextWindow()) text->SetWindowText(words);
}

// With open set, the selected title is also requested, unless the strip is in list mode: there the
// page waits for a choice.
void CViewInfo::FillTitleStrip(BOOL open) {
  if (!m_pStrip) return;
  m_pStrip->DeleteAllItems();
  for (INT_PTR i = 0; i < m_titleItems.GetSize(); i++) {
    auto* item = static_cast<InfoItem*>(m_titleItems[i]);
    if (item) m_pStrip->InsertItem(BoundedText(item->szTitle, sizeof item->szTitle), item);
  }
  const int count = m_pStrip->GetItemCount();
  if (count == 0) return;
  // The tab chosen last is kept from stock to stock. With 5 remembered and 3 titles, tab 0 is
  // selected and remembered. With a single title tab 0 is selected but 5 stays remembered for the
  // next stock with more titles.
  int selected = m_nRememberedTitle;
  if (selected < 0 || selected >= count) {
    selected = 0;
    if (count > 1) m_nRememberedTitle = 0;
  }
  m_pStrip->SetCurSel(selected, FALSE);
  if (open && !m_pStrip->IsListMode()) OpenSelectedTitle();
}

void CViewInfo::OpenSelectedTitle() {
  if (!m_pStrip || m_pStrip->GetCurSel() < 0) return;
  // A title's content is shown as text first; ShowInfoPage returns to the web pane if a page
  // comes.
  if (m_nWebMode && m_pWeb && ::IsWindow(m_pWeb->m_hWnd)) {
    m_nWebMode = 0;
    m_pWeb->ShowWindow(SW_HIDE);
    if (CWnd* text = GetTextWindow()) text->ShowWindow(SW_SHOW);
  }
  // Mode 2 is used up by one call: it becomes 1 with the web pane on and no tab selected, and
  // nothing is requested.
  if (m_nInfoMode == 2) {
    m_nInfoMode = 1;
    m_nWebMode = 1;
    m_pStrip->SetCurSel(-1, FALSE);
    return;
  }
  if (!SelectedTitle()) return;
  if (CWnd* text = GetTextWindow()) text->SendMessage(0x2B13, 0x2B13, 0);
  SendOwnRequest();
}

// TRUE means that a packet was built, even if there was no frame link to send it through; Redraw
// relies on this. FALSE may also mean that BuildRequests has already shown something itself. The
// packet is freed here in either case.
BOOL CViewInfo::SendOwnRequest() {
  SHORT length = 0;
  BYTE* packet = BuildRequests(nullptr, NextRequestSerial(0), &length, nullptr, nullptr);
  if (!packet) return FALSE;
  CPageFrameLink* link = GetPageFrameLink(::GetActivePageFrameWnd());
  if (link && length > 0) link->SendPageRequest(packet, length, 1);
  delete[] packet;
  return TRUE;
}

void CViewInfo::ResetTitles(BOOL keep) {
  if (!keep && m_pStrip) {
    // The tabs go before the records they point to.
    m_pStrip->DeleteAllItems();
    FreeTitleItems();
  }
  if (CWnd* text = GetTextWindow()) text->SendMessage(0x2B13, 0x2B13, 0);
}

// Handles an entry of the user's menu file. The value "1,address" opens the address in the web
// pane and needs no request, "0,file" asks for the file, and a value without a comma is the file
// name itself. The caller frees the packet with delete[].
BYTE* CViewInfo::BuildEntryRequest(const StockItemInfo* target, int serial, SHORT* length) {
  CString key;
  const CString value = FindMenuIniEntry("userdefinfo.ini", (int)target->flags - 28514, &key, nullptr, nullptr);
  m_strPageTitle = key;
  if (value.IsEmpty()) return nullptr;
  CString file = value;
  CStringArray fields;
  SplitStringByText(value, ",", fields);
  if (fields.GetSize() >= 2) {
    file = fields[1];
    if (fields[0] == "1") {
      m_nWebMode = 1;
      if (CInfoWebLink* web = GetWebView()) web->OpenUrl(file);
      Layout();
      return nullptr;
    }
  }
  m_nWebMode = 0;
  Layout();
  WORD packetLength = 0;
  BYTE* packet = BuildInfoRequest(&target->code, (BYTE)serial, &packetLength, 0x504, file, GetRequesterId(this),
                                  SelectedTitle(), "", "", "infopath.ini");
  if (length) *length = (SHORT)packetLength;
  UpdateCaption();
  return packet;
}

// Asks for the page's own target, not for the code passed in. The length is set to 0 first, so the
// returns without a packet leave it at 0. Null is also the result when the content is opened by
// address instead of being requested.
BYTE* CViewInfo::BuildRequests(const CodeInfo*, int serial, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  if (!::GetActivePageFrameWnd()) return nullptr;
  StockItemInfo* target = GetItem();
  const int content = (int)target->flags;
  // Stock information is asked for by contents 96 and 101, and by any content while an information
  // mode is on.
  if (content == 96 || content == 101 || m_nInfoMode != 0) {
    const InfoItem* item = SelectedTitle();
    // The code field is read as six characters at most, since it need not end in a zero, and
    // padding is trimmed for the search.
    CString code(target->code.szCode, 6);
    code.Trim();
    CStockInfo* stock = FindStock(code, target->code.wMarketType, FIND_CODE | FIND_NO_DEFAULT, FALSE);
    if (!stock) {
      // Nothing to ask for: a blank page would look broken.
      if (!item) ShowNoInformation(kNoStockText);
      return nullptr;
    }
    m_strPageTitle = BoundedText(stock->m_szName, sizeof stock->m_szName);
    m_nWebMode = 0;
    Layout();
    // Without a selected title the list of titles is asked for (0x502), with one its content
    // (0x503).
    const WORD type = item ? 0x503 : 0x502;
    CString key;
    // The key serves as a format here, so it must hold one "%s" and no other conversion.
    key.Format(m_strPathKey, (LPCSTR)GetInfoSourceName(stock->m_code.wMarketType));
    const CString value = ReadProfileStringCopy(GetCurrentInfoServer(), key, "", InfoPathFile());
    CString lower = value;
    lower.MakeLower();
    // A server entry with both "http:" and "%s" is an address to open, not a path to request. The
    // search runs on the lowered copy, whose positions are the same as in the value itself.
    if (lower.Find("http:") >= 0 && lower.Find("%s") >= 0) {
      m_nWebMode = 1;
      Layout();
      // Only the code is put in; any other conversion of the server's text stays as text.
      const int at = lower.Find("%s");
      // With code 600000 an address ending in "c=%s&t=1" ends in "c=600000&t=1".
      const CString address = value.Left(at) + CString(stock->m_code.szCode, 6) + value.Mid(at + 2);
      // Kept as the address SetTargetStock falls back on when the web pane has none of its own.
      m_strLastWebAddress = address;
      OpenInfoItem(address, 0);
      if (CWnd* text = GetTextWindow()) text->SendMessage(0x2B13, 0, (LPARAM)(LPCSTR)m_strPageTitle);
      return nullptr;
    }
    WORD packetLength = 0;
    BYTE* packet = BuildInfoRequest(&stock->m_code, (BYTE)serial, &packetLength, type, m_strPathKey,
                                    GetRequesterId(this), item, "", "", "infopath.ini");
    if (length) *length = (SHORT)packetLength;
    UpdateCaption();
    // No information source names this kind for the stock's market: no answer will come.
    if (packet == nullptr && item == nullptr) ShowNoInformation();
    return packet;
  }
  if (content == kContentNone) return nullptr;
  if (content == kContentBrowser) {
    // A browser page has nothing to request; making the pane and bringing it to the front is all
    // that is done.
    m_nWebMode = 1;
    GetWebView();
    Layout();
    return nullptr;
  }
  if (content >= kFirstEntry && content <= kLastEntry) return BuildEntryRequest(target, serial, length);
  return nullptr;
}

// Tries a request first and falls back on the web pane only when none was built. kContentNone
// counts as a browser page only when there is no text window.
void CViewInfo::Redraw() {
  if (SendOwnRequest()) return;
  const int content = (int)GetItem()->flags;
  const BOOL browser = content == kContentBrowser || (content == kContentNone && !m_pText);
  if (browser && m_nInfoMode == 0) OpenInfoItem("", content == kContentNone ? 0 : m_bShowAddressBar);
}

// ---- stock changes

int CViewInfo::SetTargetStock(const void* entry, DWORD flags, INT_PTR kind, CPtrArray*) {
  if (!entry) return 0;
  if (m_pStrip && m_pStrip->IsListMode()) {
    if (kind) {
      // kind carries a pointer to text, of which the first letter matters: "i" or "$" chooses the
      // after-hours list, other letters the intraday one. A kind of 0 keeps the key in use.
      const char letter = *reinterpret_cast<const char*>(kind);
      m_strPathKey = letter == 'i' || letter == '$' ? "%s盘后资讯路径" : "%s分时资讯路径";
    }
  } else {
    // Without the list mode the page always returns to the F10 titles, and those of the last stock
    // go, tabs before records.
    m_strPathKey = "%sF10资讯路径";
    if (m_pStrip) m_pStrip->DeleteAllItems();
    FreeTitleItems();
  }
  CodeInfo code;
  // The code starts 4 bytes into the entry and is copied out by bytes.
  std::memcpy(&code, static_cast<const BYTE*>(entry) + 4, sizeof code);
  StockItemInfo* target = GetItem();
  target->code = code;
  const int content = (int)target->flags;
  if (content != kContentBrowser && content != kContentNone) {
    ResetTitles(FALSE);
    // Whatever was shown before becomes stock information. The request goes out only if the low 16
    // bits of flags are not all 0; otherwise the stock is just stored for a later Redraw.
    target->flags = 96;
    if (flags & 0xFFFF) Redraw();
    return 1;
  }
  // A browser page keeps its address and goes there again for the new stock. With no address known
  // it leaves the page alone.
  CInfoWebLink* web = GetWebView();
  CString address = web ? web->GetAddress() : CString();
  if (address.IsEmpty()) address = m_strLastWebAddress;
  if (address.IsEmpty()) return 0;
  // The address is never used as a format: only its "%s" takes the code.
  const int at = address.Find("%s");
  if (at >= 0) address = address.Left(at) + CString(code.szCode, 6) + address.Mid(at + 2);
  OpenInfoItem(address, m_bShowAddressBar);
  return 0;
}

// The base class makes the change first; what follows only fits the web pane and its address bar
// to the item's content. An item of category 80 with kContentNone ends as a blank text page.
SHORT CViewInfo::ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) {
  const SHORT result = CViewCutPage::ChangeStock(item, lookUp, notify, extra, forceTrend);
  if (!item) return result;
  if ((int)item->flags == kContentBrowser) {
    if (CInfoWebLink* web = GetWebView()) web->SetAddressBar(TRUE);
    m_bShowAddressBar = 1;
  }
  if (item->category == 80 && (int)item->flags == kContentNone) {
    if (m_pWeb) m_pWeb->SetStyle(0x20006, 1);
    SetShowAddressBar(FALSE);
    ShowInfoPage("", -1, nullptr);
  }
  return result;
}

void CViewInfo::SetItem(const StockItemInfo* item) {
  CViewCutPage::SetItem(item);
  if (!item) return;
  // Content 101 turns the strip into a list, and nothing here turns it back for another content.
  if (m_pStrip && (int)item->flags == 101 && !m_pStrip->IsListMode()) m_pStrip->SetListMode(TRUE);
  ResetTitles(FALSE);
}

// Applies font and colours again to whichever children exist. The list gets the same settings as
// in CreateListView, so a change there belongs here too.
void CViewInfo::RefreshContent(int, int) {
  if (m_pStrip) m_pStrip->ApplyFont();
  if (m_pText) m_pText->SetF10Colours(FALSE);
  if (m_pList) {
    m_pList->SetBkColor(GetInfoColour(INFO_BACK_COLOUR));
    m_pList->SetTextBkColor(GetInfoColour(INFO_BACK_COLOUR));
    m_pList->SetTextColor(GetInfoColour(INFO_TEXT_COLOUR));
    if (CFont* font = GetInfoFont()) m_pList->SetFont(font);
  }
}

// ---- title strip, keys and menus

LRESULT CViewInfo::OnStripNotify(WPARAM wParam, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const TitleStripNotice*>(lParam);
  CWnd* strip = m_pStrip ? m_pStrip->GetWnd() : nullptr;
  // A notice from some other strip is not for this page.
  if (!notice || !strip || notice->strip != strip) return 0;
  const int index = (int)wParam;
  if (notice->code == STRIP_CHOSEN) {
    // A tab or a line of the list chosen (the list's notice carries no hit record).
    if (index < 0) return 0;
    // The strip's selection must be right before OpenSelectedTitle, which reads the title from it
    // and not from the notice.
    if (m_pStrip->GetCurSel() != index) m_pStrip->SetCurSel(index, FALSE);
    m_nRememberedTitle = index;
    OpenSelectedTitle();
    // The list covers the content, so it folds away once a line is chosen.
    if (m_pStrip->IsListMode()) FoldTabList(1);
    return 1;
  }
  const TitleStripHit* hit = notice->hit;
  if ((notice->code == STRIP_RCLICK || notice->code == STRIP_DBLCLK) && hit) {
    // The menu moves the strip's selection itself, so the new place is read back from the strip.
    if (hit->part == STRIP_GROUP_TAB && m_pStrip->ChooseTabByMenu()) {
      m_nRememberedTitle = m_pStrip->GetCurSel();
      OpenSelectedTitle();
    } else if (hit->part == STRIP_RIGHT_BUTTON) {
      CMenu menu;
      if (BuildServerMenu(menu)) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        // The menu returns the chosen id instead of sending a command; 0 means it was closed
        // without a choice.
        const int id = (int)menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
        if (id > 0) OnServerChoice(id);
      }
    }
    return 0;
  }
  if (notice->code == STRIP_RDBLCLK) return 0;
  if (!hit || hit->part == STRIP_HIT_NONE) return 0;
  if (notice->code == STRIP_CLICK) return 1;
  // Any other notice on a real part of the strip opens the tab that is now selected.
  m_nRememberedTitle = m_pStrip->GetCurSel();
  OpenSelectedTitle();
  return 1;
}

BOOL CViewInfo::BuildServerMenu(CMenu& menu) {
  CStringArray servers;
  if (!ReadProfileSectionKeys(nullptr, servers, InfoPathFile())) return FALSE;
  if (!menu.CreatePopupMenu()) return FALSE;
  const CString current = GetCurrentInfoServer();
  // Ids are the place plus one, because 0 means no choice. The limit of 1000 servers keeps them in
  // 1 to 1000, below the 1024 of the settings item.
  for (INT_PTR i = 0; i < servers.GetSize() && i < 1000; i++) {
    CString text;
    text.Format("%i、%s", (int)i + 1, (LPCSTR)servers[i]);
    menu.AppendMenu(MF_STRING | (servers[i].CompareNoCase(current) == 0 ? MF_CHECKED : 0), (UINT)i + 1, text);
  }
  menu.AppendMenu(MF_SEPARATOR, 0, (LPCSTR) nullptr);
  menu.AppendMenu(MF_STRING, 1024, "设置...");
  return TRUE;
}

void CViewInfo::OnServerChoice(int id) {
  if (id == 1024) {
    auto run = GetPageLayerServices().runInfoProviderSettings;
    if (!run || !run()) return;
  } else {
    CStringArray servers;
    // The server list is read anew, so the id is checked against its present length; id 3 is
    // servers[2].
    if (!ReadProfileSectionKeys(nullptr, servers, InfoPathFile()) || id < 1 || id > servers.GetSize()) return;
    SaveInfoServerSelection(servers[id - 1], TRUE);
  }
  // The titles came from the server used before, so they are dropped before the new one is asked.
  ResetTitles(FALSE);
  Redraw();
}

// Switches between the list and the content in front, the web pane or the text. Layout comes
// before the focus, because a hidden window should not receive it.
void CViewInfo::ToggleListFocus() {
  if (!m_pList) return;
  CWnd* content = m_nWebMode && m_pWeb ? static_cast<CWnd*>(m_pWeb) : GetTextWindow();
  m_pListFocus = m_pListFocus == m_pList ? content : m_pList;
  Layout();
  if (m_pListFocus && ::IsWindow(m_pListFocus->m_hWnd)) m_pListFocus->SetFocus();
}

int CViewInfo::OnLButtonDblClk(UINT flags, CPoint point) {
  if (m_bListMode) {
    ToggleListFocus();
    return 1;
  }
  return CViewCutPage::OnLButtonDblClk(flags, point);
}

int CViewInfo::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (m_pStrip && m_pStrip->IsListMode())
    if (CListBox* list = m_pStrip->GetListBox()) {
      CRect client;
      m_pStrip->GetWnd()->GetClientRect(&client);
      // A folded list has no height and so an empty client area; keys go to the list only while it
      // is spread.
      if (!client.IsRectEmpty()) {
        // The lParam of the key message is put together again: the repeat count in the low word
        // and the flags in the high word.
        list->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
        return 1;
      }
    }
  if (key == VK_RETURN || key == VK_ESCAPE) {
    if (m_bListMode) {
      // Esc from the list leaves the page for the one the user came from; the frame ignores it as a character.
      if (key == VK_ESCAPE && m_pListFocus == m_pList) {
        OnEscape(1);
        return 1;
      }
      // Enter in the list, or either key in the content, changes sides between the two.
      ToggleListFocus();
      return 1;
    }
    if (key == VK_RETURN)
      CQvBaseView::OnChar(key, repeat, flags);
    else
      OnEscape(1);
    return 1;
  }
  if (CWnd* text = GetTextWindow()) {
    // Other keys are the text window's, for scrolling and the like; it gets the focus so that the
    // keys after this one go there directly.
    text->SetFocus();
    text->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
  }
  if (repeat == 4096 && flags == 0) m_nInfoMode = 1;
  return 1;
}

void CViewInfo::OnChar(UINT key, UINT repeat, UINT flags) {
  CWnd* strip = m_pStrip ? m_pStrip->GetWnd() : nullptr;
  // Tab with flags 0xFFFF is meant for the strip. It is dropped when the strip is hidden instead
  // of going on to the base class.
  if (key == VK_TAB && flags == 0xFFFF) {
    if (IsShown(strip)) strip->SendMessage(WM_CHAR, key, (LPARAM)0xFFFF0000);
    return;
  }
  CQvBaseView::OnChar(key, repeat, flags);
}

void CViewInfo::OnTextCommand(UINT id) {
  if (CWnd* text = GetTextWindow()) text->SendMessage(WM_COMMAND, id, 0);
}

void CViewInfo::OnContextMenuView(CWnd*, CPoint point) {
  const int content = (int)GetItem()->flags;
  // A browser page has no menu from here. Otherwise the text window shows its own, and the list
  // mode uses the menu resource.
  if (content == kContentBrowser || content == kContentNone) return;
  if (!m_bListMode) {
    if (CWnd* text = GetTextWindow()) {
      text->SetFocus();
      m_pText->ShowContextMenu(point);
    }
    return;
  }
  RegisterPageMenus();
  CMenu menu;
  if (menu.LoadMenu(7003)) TrackViewMenu(menu.GetSubMenu(0));
}

void CViewInfo::OnRButtonUp(UINT, CPoint point) {
  // The menus are placed in screen coordinates, while the mouse message gives client ones.
  ClientToScreen(&point);
  OnContextMenuView(this, point);
}

LRESULT CViewInfo::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  if (wParam == kDropAddress) {
    if (!lParam) return 0;
    // The address begins 4 bytes into the dropped record.
    const char* text = reinterpret_cast<const char*>(lParam) + 4;
    // The address is bounded: a text without its end is not taken past the limit.
    const size_t length = strnlen(text, kAddressLimit);
    OpenInfoItem(CString(text, (int)length), 0);
    // The opened address belongs to none of the titles, so no tab stays selected.
    if (m_pStrip) m_pStrip->SetCurSel(-1, FALSE);
    return 1;
  }
  return CViewCutPage::OnCompileDragData(wParam, lParam);
}

// ---- printing and export

BOOL CViewInfo::OnPreparePrinting(CPrintInfo* pInfo) { return m_pText ? m_pText->OnPreparePrinting(pInfo) : FALSE; }

void CViewInfo::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  if (m_pText) m_pText->OnBeginPrinting(pDC, pInfo);
}

void CViewInfo::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  if (m_pText) m_pText->OnPrint(pDC, pInfo);
}

void CViewInfo::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
  if (m_pText) m_pText->OnEndPrinting(pDC, pInfo);
}

LRESULT CViewInfo::OnPrintMessage(WPARAM dc, LPARAM info) {
  // Two zero arguments are the sign that the preview has ended; anything else is real printing and
  // goes to the base class.
  if (dc || info) return CViewCutPage::OnPrintMessage(dc, info);
  // The preview ended: the text takes its screen colours back.
  m_bPrinting = 0;
  if (m_pText) {
    m_pText->SetF10Colours(FALSE);
    m_pText->OnEndPrinting(nullptr, nullptr);
  }
  return 0;
}

void CViewInfo::OnPrintPreview() {
  if (!m_pText) return;
  m_bPrinting = 1;
  // The print colours stay on for as long as the preview is open; OnPrintMessage takes them back
  // at its end.
  m_pText->SetF10Colours(TRUE);
  CView::OnFilePrintPreview();
}

// Handles kind 2 only: 0 means another kind, 1 written, -1 failed after a message to the user. An
// empty content is still written, as an empty file.
int CViewInfo::Export(LPCSTR path, int kind, INT_PTR) {
  if (kind != 2) return 0;
  const CString text = GetContentText(nullptr);
  if (!path || !*path || !WriteFileWhole(path, (LPCSTR)text, text.GetLength())) {
    AfxMessageBox("导出文件失败!", MB_OK | MB_ICONWARNING);
    return -1;
  }
  return 1;
}

// ---- the information list mode

CString CViewInfo::FormatListLine(int date, int time, LPCSTR title) {
  // The date is year, month and day in decimal places, the time likewise: 93005 gives 09:30:05. A
  // value of 0 is left out, so a time of exactly midnight does not show.
  CString day, clock;
  if (date) day.Format("%04d年%02d月%02d日", date / 10000, date / 100 % 100, date % 100);
  if (time) clock.Format("%02d:%02d:%02d", time / 10000, time / 100 % 100, time % 100);
  if (day.IsEmpty() && clock.IsEmpty()) return title;
  return day + clock + "   " + title;
}

// The list keeps a copy, so the caller's record only has to last for the call, but size bytes must
// be readable from it. FALSE means memory ran out and the caller should stop; a line that could
// not be inserted is logged and the rest go on. The image number is also the record's type: 1 for
// a link, 0 for a title item.
BOOL CViewInfo::AddListLine(const CString& line, const void* record, int size, int image) {
  BYTE* copy = new (std::nothrow) BYTE[size];
  if (!copy) {
    LogListError(2375, "malloc memory fail");
    return FALSE;
  }
  std::memcpy(copy, record, size);
  const int at = m_pList->InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_pList->GetItemCount(), line, 0, 0, image,
                                     (LPARAM)copy);
  if (at < 0) {
    LogListError(2367, "插入失败");
    delete[] copy;
    return TRUE;
  }
  m_listRecords.Add(copy);
  // This compares the caller's own pointer, not the copy, so the document's current record must be
  // one of the very records it lists.
  if (record == m_pCurrentRecord) {
    m_pList->EnsureVisible(at, FALSE);
    m_pList->SetItemState(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  return TRUE;
}

// Switches the page to the list mode and fills the list from one source: the links if there are
// any, else the title items, else the date groups. A document with none of them leaves an empty
// list on show.
void CViewInfo::ShowInfoDocument(const InfoListDocument& list) {
  CreateListView();
  if (!m_pList) return;
  m_bListMode = 1;
  m_nInfoMode = 0;
  m_pListFocus = m_pList;
  // The lines go before FreeListRecords frees the records they point to.
  m_pList->DeleteAllItems();
  m_strPathKey = list.name;
  m_pCurrentRecord = list.current;
  m_strListTitle = list.listTitle;
  m_strListKind = list.listKind;
  m_strListPathFile = list.listPathFile;
  FreeListRecords();
  // Brings the list into view before it is given the focus.
  Layout();
  m_pList->SetFocus();
  if (!(list.links && list.linkCount > 0) && !list.titleItems && !list.dateGroups) return;
  if (list.code && ::GetActivePageFrameWnd()) {
    m_pListStock = FindStockInfo(list.code, 1);
    // A code that is not found leaves the list empty; opening a line needs the stock for its
    // request.
    if (!m_pListStock) return;
  }
  if (list.title.IsEmpty() && m_pListStock)
    m_strPageTitle.Format("%s-资讯信息", (LPCSTR)m_pListStock->GetName());
  else
    m_strPageTitle = list.title;

  if (list.links && list.linkCount > 0) {
    for (int i = 0; i < list.linkCount; i++) {
      const InfoItem& item = list.links[i].item;
      const CString line = FormatListLine(item.nDate, item.nKey2, BoundedText(item.szTitle, sizeof item.szTitle));
      // The whole link record is kept, not just its title item, because OnListActivate needs its
      // link text and code.
      if (!AddListLine(line, &list.links[i], kLinkRecordSize, 1)) return;
    }
    return;
  }
  if (list.titleItems) {
    // Newest first; the caller's array is put in that order.
    std::vector<void*> items(list.titleItems->GetData(), list.titleItems->GetData() + list.titleItems->GetSize());
    auto key = [](void* p) {
      const auto* item = static_cast<const InfoItem*>(p);
      // Date and time make one number, the date times 1,000,000 plus the time, which needs more
      // than 32 bits. An empty entry gets -1 and so sorts last.
      return item ? (long long)item->nDate * 1000000 + item->nKey2 : -1;
    };
    std::stable_sort(items.begin(), items.end(), [&](void* a, void* b) { return key(a) > key(b); });
    for (size_t i = 0; i < items.size(); i++) list.titleItems->SetAt((INT_PTR)i, items[i]);
    for (void* p : items) {
      if (!p) continue;
      const auto* item = static_cast<const InfoItem*>(p);
      const CString line = FormatListLine(item->nDate, item->nKey2, BoundedText(item->szTitle, sizeof item->szTitle));
      if (!AddListLine(line, item, kTitleItemSize, 0)) return;
    }
    return;
  }
  std::vector<InfoDateGroup*> groups;
  for (POSITION pos = list.dateGroups->GetHeadPosition(); pos;)
    if (auto* group = static_cast<InfoDateGroup*>(list.dateGroups->GetNext(pos))) groups.push_back(group);
  // Groups run from the newest date down, but the items inside a group keep their order. The date
  // comes from the group and the time from the item.
  std::stable_sort(groups.begin(), groups.end(), [](InfoDateGroup* a, InfoDateGroup* b) { return a->nDate > b->nDate; });
  for (InfoDateGroup* group : groups)
    for (INT_PTR i = 0; i < group->items.GetSize(); i++) {
      const auto* item = static_cast<const InfoItem*>(group->items[i]);
      if (!item) continue;
      const CString line = FormatListLine(group->nDate, item->nKey2, BoundedText(item->szTitle, sizeof item->szTitle));
      if (!AddListLine(line, item, kTitleItemSize, 0)) return;
    }
}

void CViewInfo::OpenCurrentListItem() {
  if (!m_bListMode || !m_pList) return;
  const int at = m_pList->GetNextItem(-1, LVNI_SELECTED);
  if (at < 0) return;
  // OnListActivate finds the line through the selection mark, so the mark must be on the selected
  // line before the message goes out.
  m_pList->SetSelectionMark(at);
  SendMessage(kListActivate, 0x203, (LPARAM)m_pList->GetItemData(at));
  // The text in front; Enter, Esc or a double click bring the list back.
  if (m_pListFocus == m_pList) ToggleListFocus();
}

void CViewInfo::OnListItemActivate(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!m_pList) return;
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // The notice may carry no line; then the marked one is taken.
  const int at = activate && activate->iItem >= 0 ? activate->iItem : m_pList->GetSelectionMark();
  if (at < 0) return;
  SendMessage(kListActivate, 0x203, (LPARAM)m_pList->GetItemData(at));
}

// Shows a waiting text and asks for the content of the line's record. The result is 0 once the
// request step is reached and -1 when something it needs is absent.
LRESULT CViewInfo::OnListActivate(WPARAM wParam, LPARAM lParam) {
  const BYTE* record = reinterpret_cast<const BYTE*>(lParam);
  if (!record || wParam != 0x203) return -1;
  // The record is now the list's own copy, which lives until FreeListRecords.
  m_pCurrentRecord = record;
  CFrameWnd* frame = ::GetActivePageFrameWnd();
  if (!frame || !m_pList) return -1;
  ShowInfoPage("数据传输中,请稍候...", -1, nullptr);
  const int at = m_pList->GetSelectionMark();
  if (at < 0) return -1;
  LVITEM line{};
  line.mask = LVIF_IMAGE;
  line.iItem = at;
  if (!m_pList->GetItem(&line)) return -1;
  // The record of the line is one of ours: a link record or a title item.
  CString file, title, kind, pathFile;
  CodeInfo code{};
  // Image 1 marks a link, which carries its own path, title and code. A title item has none of
  // these, so they come from the document the list was made from.
  if (line.iImage == 1) {
    const auto* link = reinterpret_cast<const InfoItemRecord*>(record);
    ParseInfoLink(BoundedText(link->szLink, sizeof link->szLink), file, title, kind, pathFile);
    code = link->code;
  } else {
    file = m_strPathKey;
    title = m_strListTitle;
    kind = m_strListKind;
    pathFile = m_strListPathFile;
    if (m_pListStock) code = m_pListStock->m_code;
  }
  const BYTE serial = (BYTE)NextRequestSerial(1);
  WORD length = 0;
  BYTE* packet = BuildInfoRequest(&code, serial, &length, 0x503, file, GetRequesterId(this),
                                  reinterpret_cast<const InfoItem*>(record), title, kind, pathFile);
  if (packet && length) {
    // Lists from these two files are sent with 5 as the last argument, others with 1.
    const BOOL secret = pathFile.CompareNoCase("secrettree.ini") == 0 || pathFile.CompareNoCase("baseinfotree.ini") == 0;
    if (CPageFrameLink* link = GetPageFrameLink(frame)) link->SendPageRequest(packet, length, secret ? 5 : 1);
  }
  delete[] packet;
  // The focus stays on the list, so the arrow keys go on from the same line.
  m_pList->SetFocus();
  return 0;
}

BOOL OpenInfoListInInfoPage(std::vector<InfoItem> items, size_t current, const CodeInfo& code, const CString& title,
                            LPCSTR pathKey) {
  // This also turns away an empty vector, for which no index is valid.
  if (current >= items.size() || !::GetActivePageFrameWnd()) return FALSE;
  CFrameWnd* frame = OpenTemplatePageFrame(28491, 1, 0, nullptr);
  CPageFrameLink* link = frame ? GetPageFrameLink(frame) : nullptr;
  auto* view = link ? DYNAMIC_DOWNCAST(CViewInfo, link->GetCutPageView()) : nullptr;
  if (!view || !::IsWindow(view->m_hWnd)) return FALSE;
  CPtrArray list;
  // The pointers refer to the function's own vector, which must not grow from here on. They are
  // needed only during ShowInfoDocument, which copies the records.
  for (InfoItem& item : items) list.Add(&item);
  InfoListDocument document;
  document.name = pathKey;
  document.current = &items[current];
  document.code = &code;
  document.titleItems = &list;
  document.title = title;
  document.listPathFile = "infopath.ini";
  view->ShowInfoDocument(document);
  // The current line was selected while the list was filled, so its content is requested before
  // the page comes to the front.
  view->OpenCurrentListItem();
  link->ActivatePage(-1);
  return TRUE;
}
