#include "pages/ViewInfo.h"

#include <algorithm>
#include <cstring>

#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "chartbase/SettingsFiles.h"
#include "companions/RecvSend/CommNotice.h"
#include "formula/ColorSetting.h"
#include "formula/FontItem.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "foundation/IniAccess.h"
#include "globals/Messages.h"
#include "market/StockFind.h"
#include "pages/BrowseWnd.h"
#include "pages/PageFrameLink.h"

namespace {

constexpr int kInfoBack = 83;   // "资讯背景颜色"
constexpr int kInfoText = 84;   // "资讯前景颜色"
constexpr int kInfoFont = 2009; // "资讯浏览"
constexpr UINT kTextId = 0x100;
constexpr UINT kWebId = 1001;
constexpr int kContentBrowser = 28490;
constexpr int kContentNone = 104;
constexpr int kDropAddress = 4105;
constexpr size_t kAddressLimit = 2048;

// Text pasted into a page head; names come from servers and must not open tags.
CString EscapeHtml(const CString& text) {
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

COLORREF ColourOf(int id, COLORREF fallback) {
  CPublicData* settings = GetPublicData();
  ColorSetting* item = settings ? settings->GetColorItem(id) : nullptr;
  return item ? item->color : fallback;
}

}  // namespace

// ---- web pane

IMPLEMENT_DYNCREATE(CInfoHtmlView, CHtmlView)

CWnd* CInfoHtmlView::CreateBrowserWindow() { return new CQvBrowseWnd; }

void CInfoHtmlView::OnDocumentComplete(LPCSTR url) {
  if (CInfoWebPane* pane = dynamic_cast<CInfoWebPane*>(GetParent())) pane->ShowLocation(url);
}

namespace {

constexpr UINT kHtmlId = AFX_IDW_PANE_FIRST;
constexpr UINT kAddressId = 1002;
constexpr int kAddressHeight = 22;

// The address bar: Enter navigates the pane.
class CAddressEdit : public CEdit {
 public:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
      if (CInfoWebPane* pane = dynamic_cast<CInfoWebPane*>(GetParent())) pane->NavigateFromAddressBar();
      return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
  }
};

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
    delete bar;
  }
  CInfoHtmlView* html = new CInfoHtmlView;  // deletes itself with its window
  if (html->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kHtmlId)) m_pHtml = html;
  PlaceChildren();
  return 0;
}

void CInfoWebPane::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  PlaceChildren();
}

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

void CInfoWebPane::OpenUrl(LPCSTR url) {
  if (!url) return;
  if (m_strAddress == url && !(IsLocalAddress(m_strAddress) && !m_strAddress.IsEmpty())) return;
  m_strAddress = url;
  if (m_pAddressBar) m_pAddressBar->SetWindowText(m_strAddress);
  if (m_pHtml && !m_strAddress.IsEmpty()) m_pHtml->Navigate2(m_strAddress);
}

void CInfoWebPane::ShowLocation(LPCSTR url) {
  if (m_pAddressBar && url) m_pAddressBar->SetWindowText(url);
}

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
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CViewInfo::CViewInfo() = default;

CViewInfo::~CViewInfo() { ResetFigures(); }

void CViewInfo::CreateChildren() {
  if (m_pText || !m_hWnd) return;
  CEdit* text = new CEdit;
  if (!text->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, CRect(0, 0, 0, 0),
                    this, kTextId)) {
    delete text;
    return;
  }
  m_pText = text;
  CPublicData* settings = GetPublicData();
  if (CFontItem* font = settings ? settings->GetFontItem(kInfoFont) : nullptr)
    if (font->font) m_pText->SetFont(font->font);
}

// The text window shows the information colours of the display settings.
HBRUSH CViewInfo::OnCtlColor(CDC* dc, CWnd* window, UINT) {
  const COLORREF back = ColourOf(kInfoBack, RGB(0, 0, 0));
  if (!m_textBrush.GetSafeHandle() || m_textBrushColour != back) {
    m_textBrush.DeleteObject();
    m_textBrush.CreateSolidBrush(back);
    m_textBrushColour = back;
  }
  dc->SetTextColor(ColourOf(kInfoText, RGB(255, 255, 0)));
  dc->SetBkColor(back);
  return (HBRUSH)m_textBrush.GetSafeHandle();
}

int CViewInfo::OnCreate(LPCREATESTRUCT lpcs) {
  if (CViewCutPage::OnCreate(lpcs) == -1) return -1;
  CreateChildren();
  return 0;
}

void CViewInfo::OnInitialUpdate() {
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  CreateChildren();
  Layout();
}

void CViewInfo::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  if (cx || cy) Layout();
}

void CViewInfo::OnDestroy() {
  ResetFigures();
  CViewCutPage::OnDestroy();
}

void CViewInfo::ResetFigures() {
  if (m_pText) {
    if (::IsWindow(m_pText->m_hWnd)) m_pText->DestroyWindow();
    delete m_pText;
    m_pText = nullptr;
  }
  if (m_pWeb) {
    if (::IsWindow(m_pWeb->m_hWnd)) m_pWeb->DestroyWindow();
    m_pWeb = nullptr;  // a view deletes itself when its window goes
  }
  CViewCutPage::ResetFigures();
}

CInfoWebPane* CViewInfo::GetWebView() {
  if (m_pWeb && ::IsWindow(m_pWeb->m_hWnd)) return m_pWeb;
  if (!m_hWnd) return nullptr;
  CInfoWebPane* web = new CInfoWebPane;
  CCreateContext context;
  if (!web->Create(nullptr, "[个股资料]", WS_CHILD, CRect(0, 0, 0, 0), this, kWebId, &context)) return nullptr;
  web->OnInitialUpdate();
  m_pWeb = web;
  return m_pWeb;
}

void CViewInfo::Layout() {
  if (!m_hWnd) return;
  CRect area;
  GetPageRect(&area);
  if (m_pText && ::IsWindow(m_pText->m_hWnd)) {
    m_pText->ShowWindow(m_nWebMode ? SW_HIDE : SW_SHOW);
    if (!m_nWebMode) m_pText->MoveWindow(&area);
  }
  if (m_pWeb && ::IsWindow(m_pWeb->m_hWnd)) {
    m_pWeb->ShowWindow(m_nWebMode ? SW_SHOW : SW_HIDE);
    m_pWeb->SetAddressBar(m_bShowAddressBar);
    if (m_nWebMode) m_pWeb->MoveWindow(&area);
  }
}

void CViewInfo::SetShowAddressBar(BOOL show) {
  m_bShowAddressBar = show;
  if (m_pWeb) m_pWeb->SetAddressBar(show);
  if (m_hWnd) Layout();
}

CString CViewInfo::PageFileName(int kind) {
  CString name;
  if (kind > 0)
    name.Format("%d.htm", kind);
  else
    name = "content.htm";
  return name;
}

BOOL CViewInfo::IsHtmlText(const CString& text) {
  return text.GetLength() > 3 && text[0] == '<' && (text[1] == 'P' || text[1] == 'p');
}

BOOL CViewInfo::IsAddressText(const CString& text) {
  if (text.GetLength() > 4 && text.Left(4).CompareNoCase("http") == 0) return TRUE;
  return text.GetLength() >= 3 && text.Left(3).CompareNoCase("www") == 0;
}

void CViewInfo::OpenInfoItem(LPCSTR url, int showAddressBar) {
  m_bShowAddressBar = showAddressBar;
  StockItemInfo* target = GetItem();
  target->category = 80;
  if ((int)target->flags != kContentNone) target->flags = kContentBrowser;
  m_nWebMode = 1;
  CInfoWebPane* web = GetWebView();
  if (!web) return;
  web->SetAddressBar(showAddressBar);
  web->OpenUrl(url ? url : "");
  Layout();
}

void CViewInfo::ShowInfoPage(LPCSTR textArg, int webFlag, LPCSTR title) {
  const CString text = textArg ? textArg : "";
  const CString file = GetSpecialPath(SF_HTML) + PageFileName((int)GetItem()->flags);
  BOOL html = IsHtmlText(text);
  const BOOL address = IsAddressText(text);
  if (address && text.GetLength() < 256 && text.Find("\r\n") < 0) html = TRUE;
  m_nWebMode = html ? 1 : (webFlag != -1 ? webFlag : 0);
  if (m_nWebMode && address) {
    OpenInfoItem(text, 0);
    return;
  }
  if (m_nWebMode) {
    const COLORREF fore = ColourOf(kInfoText, RGB(255, 255, 0)), back = ColourOf(kInfoBack, RGB(0, 0, 0));
    CString page;
    page.Format("<BODY text=RGB(%i,%i,%i) bgColor=RGB(%i,%i,%i) ></body>", GetRValue(fore), GetGValue(fore),
                GetBValue(fore), GetRValue(back), GetGValue(back), GetBValue(back));
    if (title) page = "<title>" + EscapeHtml(title) + "</title>" + page;
    page = "</HEAD>" + page;
    CPublicData* settings = GetPublicData();
    CFontItem* font = settings ? settings->GetFontItem(kInfoFont) : nullptr;
    if (font && font->font) {
      LOGFONT lf{};
      font->font->GetLogFont(&lf);
      CString base;
      base.Format("<BASEFONT face=%s size=%d >", lf.lfFaceName, abs((int)lf.lfHeight) - 12);
      page = base + page;
    }
    page += text;
    // A page that cannot be written whole leaves the view as it was.
    if (!WriteFileWhole(file, (LPCSTR)page, page.GetLength())) return;
    OpenInfoItem(file, 0);
    return;
  }
  if (m_pText && ::IsWindow(m_pText->m_hWnd)) {
    Layout();
    m_pText->SetWindowText(text);
  }
}

CString CViewInfo::GetContentText(int* webMode) {
  if (webMode) *webMode = m_nWebMode;
  if (!m_nWebMode) {
    CString text;
    if (m_pText && ::IsWindow(m_pText->m_hWnd)) m_pText->GetWindowText(text);
    return text;
  }
  CFile file;
  if (!file.Open(GetSpecialPath(SF_SETTING) + "temp.htm", CFile::modeRead | CFile::shareDenyNone)) return CString();
  const ULONGLONG length = file.GetLength();
  if (length == 0 || length > 16 * 1024 * 1024) return CString();
  CString text;
  const UINT got = file.Read(text.GetBuffer((int)length), (UINT)length);
  text.ReleaseBuffer((int)got);
  return text;
}

CString CViewInfo::GetTableState() {
  if (TestStyle(0x20000)) return "基本面分析";
  if ((int)GetItem()->flags == kContentBrowser && m_nInfoMode == 0) return "浏览器";
  if (!m_strPageTitle.IsEmpty()) return m_strPageTitle;
  return "信息浏览";
}

void CViewInfo::SerializeFigures(CArchive& ar) {
  CViewCutPage::SerializeFigures(ar);
  if (ar.IsStoring()) {
    ar << (DWORD)((m_nWebMode & 0xFF) | ((m_nInfoMode & 0xFF) << 8));
    if (m_nWebMode)
      if (CInfoWebPane* web = GetWebView()) web->SerializeFigures(ar);
    return;
  }
  DWORD modes = 0;
  ar >> modes;
  m_nWebMode = (int)(modes & 0xFF);
  m_nInfoMode = (int)(modes >> 8 & 0xFF);
  if (m_nWebMode) {
    CInfoWebPane* web = GetWebView();
    // The web pane's record follows; without a pane the rest of the file cannot be read.
    if (!web) AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
    web->SerializeFigures(ar);
  }
  Layout();
}

LRESULT CViewInfo::OnCommData(WPARAM, LPARAM lParam) {
  // An information page serves only itself, never the other views of its page.
  DispatchAnswer(0, reinterpret_cast<CommNotice*>(lParam));
  return -2;
}

LRESULT CViewInfo::DispatchAnswer(WPARAM, CommNotice* notice) {
  if (m_pText && ::IsWindow(m_pText->m_hWnd)) m_pText->SendMessage(g_nMsgTevCommData, 0, (LPARAM)notice);
  return 0;
}

LRESULT CViewInfo::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  if (wParam == kDropAddress) {
    if (!lParam) return 0;
    const char* text = reinterpret_cast<const char*>(lParam) + 4;
    // The address is bounded: a text without its end is not taken past the limit.
    const size_t length = strnlen(text, kAddressLimit);
    OpenInfoItem(CString(text, (int)length), 0);
    return 1;
  }
  return CViewCutPage::OnCompileDragData(wParam, lParam);
}

int CViewInfo::SetTargetStock(const void* entry, DWORD flags, INT_PTR kind, CPtrArray*) {
  if (!entry) return 0;
  CodeInfo code;
  std::memcpy(&code, static_cast<const BYTE*>(entry) + 4, sizeof code);
  StockItemInfo* target = GetItem();
  target->code = code;
  const int content = (int)target->flags;
  if (content != kContentBrowser && content != kContentNone) {
    target->flags = 96;
    if (flags & 0xFFFF) Redraw();
    return 1;
  }
  CInfoWebPane* web = GetWebView();
  CString address = web ? web->GetAddress() : CString();
  if (address.IsEmpty()) address = m_strLastWebAddress;
  if (address.IsEmpty()) return 0;
  // The address is never used as a format: only its "%s" takes the code.
  const int at = address.Find("%s");
  if (at >= 0) address = address.Left(at) + CString(code.szCode, 6) + address.Mid(at + 2);
  OpenInfoItem(address, m_bShowAddressBar);
  (void)kind;
  return 0;
}

BYTE* CViewInfo::BuildRequests(const CodeInfo*, int serial, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  if (!::GetActivePageFrameWnd()) return nullptr;
  StockItemInfo* target = GetItem();
  const int content = (int)target->flags;
  if (content == kContentNone) return nullptr;
  if (content == kContentBrowser) {
    m_nWebMode = 1;
    GetWebView();
    Layout();
    return nullptr;
  }
  if (content != 96 && content != 101 && m_nInfoMode == 0) return nullptr;
  CString code(target->code.szCode, 6);
  code.Trim();
  CStockInfo* stock = FindStock(code, target->code.wMarketType, 0, FALSE);
  if (!stock) return nullptr;
  m_strPageTitle = CString(stock->m_szName, (int)strnlen(stock->m_szName, sizeof stock->m_szName));
  m_nWebMode = 0;
  Layout();
  CString key;
  key.Format(m_strPathKey, (LPCSTR)GetInfoSourceName(stock->m_code.wMarketType));
  const CString value = ReadProfileStringCopy(GetCurrentInfoServer(), key, "", GetSpecialPath(SF_SETTING) + "infopath.ini");
  CString lower = value;
  lower.MakeLower();
  if (lower.Find("http:") >= 0 && lower.Find("%s") >= 0) {
    m_nWebMode = 1;
    Layout();
    // Only the code is put in; any other conversion of the server's text stays as text.
    const int at = lower.Find("%s");
    const CString address = value.Left(at) + CString(stock->m_code.szCode, 6) + value.Mid(at + 2);
    m_strLastWebAddress = address;
    OpenInfoItem(address, 0);
    return nullptr;
  }
  WORD packetLength = 0;
  BYTE* packet = BuildInfoRequest(&stock->m_code, (BYTE)serial, &packetLength, 0x502, m_strPathKey, GetRequesterId(this),
                                  nullptr, "", "", "infopath.ini");
  if (length) *length = (SHORT)packetLength;
  return packet;
}
