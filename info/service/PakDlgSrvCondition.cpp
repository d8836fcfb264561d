/*
 * Runs a modeless stock screening window whose tabs and conditions are the sections and keys of
 * condition.ini. Selecting a condition clears the results and requests the pool of that name; the
 * answer reaches OnCommData, and FillResults turns its codes into rows and asks for their quotes.
 * Later quote notices only rewrite the price columns through UpdatePrices. Each result row carries
 * its CStockInfo pointer, which the price update and the chart commands read back. Show keeps the
 * one window in g_screening, and the object deletes itself when that window is destroyed.
 */
#include "info/service/PakDlgSrvCondition.h"

#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "localdata/MarketIntraday.h"
#include "market/MarketTable.h"
#include "market/QuoteRequests.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ViewCutPage.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

// The result list and the explanation box take the same rectangle; Layout shows one and hides the
// other.
const DialogItem kItemsScreening[] = {
    {"SysTabControl32", IDC_SCREENING_TABS, 0, 0, 358, 14, WS_TABSTOP, ""},
    {"SysListView32", IDC_SCREENING_CONDITIONS, 0, 16, 100, 178, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_BORDER | WS_TABSTOP, ""},
    {"SysTreeView32", IDC_SCREENING_TREE, 0, 16, 10, 10, 0, ""},
    {"SysListView32", IDC_SCREENING_RESULTS, 102, 16, 256, 178, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_EDIT, IDC_SCREENING_TEXT, 102, 16, 256, 178, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, ""},
    {WC_BUTTON, IDC_SCREENING_EXPLAIN, 102, 198, 50, 14, WS_TABSTOP, "说明"},
    {WC_BUTTON, IDC_SCREENING_TREND, 156, 198, 50, 14, WS_TABSTOP, "走势"},
    {WC_BUTTON, IDC_SCREENING_TECH, 210, 198, 50, 14, WS_TABSTOP, "技术"},
    {WC_BUTTON, IDCANCEL, 306, 198, 50, 14, WS_TABSTOP, "关闭"},
};
const DialogTemplate kTemplatesScreening[] = {
    {IDD_SERVER_SCREENING, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 358, 215, "系统选股",
     kItemsScreening, (int)(sizeof kItemsScreening / sizeof kItemsScreening[0]), "宋体", 9},
};

void RegisterTemplateScreening() {
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesScreening), true);
  (void)registered;
}

// Set only after Create has succeeded, so it is still null while OnInitDialog runs; the destructor
// clears it.
PakDlgSrvCondition* g_screening = nullptr;
constexpr UINT WM_OPEN_RESULT_CHART = WM_USER + 10;

CString ConditionFile() { return GetSpecialPath(SF_SETTING) + "condition.ini"; }

// The names of a buffer of zero-terminated names ended by an empty one.
CStringArray& Names(const char* buffer, DWORD length, CStringArray& out) {
  out.RemoveAll();
  // Each step skips a name and its zero. With "AB", zero, "C", zero and a length of 5, the names
  // start at 0 and 3, and the loop ends at 5.
  for (DWORD at = 0; at < length && buffer[at];) {
    const CString name(buffer + at);
    out.Add(name);
    at += (DWORD)name.GetLength() + 1;
  }
  return out;
}

}  // namespace

// The packet holds the type at 0, the low byte of a serial at 2, the requester at 4, its own size
// at 16 and the pool's name at 24. OnCommData finds the requester at the same offset of the answer
// and so knows its own. Without an active page frame nothing is sent.
BOOL RequestServerStockPool(LPCSTR name, DWORD requester) {
  CQvChildFrame* frame = GetActivePageFrame();
  if (!frame) return FALSE;
  BYTE request[64] = {};
  const WORD type = 0x0408;
  memcpy(request, &type, 2);
  request[2] = (BYTE)NextRequestSerial(1);
  memcpy(request + 4, &requester, 4);
  const SHORT size = 64;
  memcpy(request + 16, &size, 2);
  // At most 32 bytes are copied, to offsets 24 to 55. The buffer was zeroed, so even a name of
  // full length is followed by a zero.
  if (name) memcpy(request + 24, name, strnlen(name, 32));
  // The pool is the quote server's: its head names no stock to take a connection class from.
  return frame->SendRequestOnLink(request, sizeof request, 0, 1) > 0;
}

BEGIN_MESSAGE_MAP(PakDlgSrvCondition, CTevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_NOTIFY(TCN_SELCHANGE, IDC_SCREENING_TABS, OnTabChange)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_SCREENING_CONDITIONS, OnConditionChanged)
  ON_BN_CLICKED(IDC_SCREENING_EXPLAIN, OnExplain)
  ON_BN_CLICKED(IDC_SCREENING_TREND, OnTrend)
  ON_BN_CLICKED(IDC_SCREENING_TECH, OnTech)
  ON_MESSAGE(WM_OPEN_RESULT_CHART, OnOpenChart)
  ON_WM_SIZE()
END_MESSAGE_MAP()

PakDlgSrvCondition* PakDlgSrvCondition::Current() { return g_screening; }

// Later calls bring the existing window to the front, and their parent is then ignored.
PakDlgSrvCondition* PakDlgSrvCondition::Show(CWnd* parent) {
  if (!g_screening) {
    auto* dialog = new PakDlgSrvCondition(parent);
    if (!dialog->Create(IDD_SERVER_SCREENING, parent)) {
      delete dialog;
      return nullptr;
    }
    g_screening = dialog;
  }
  g_screening->CenterWindow();
  g_screening->ShowWindow(SW_SHOW);
  g_screening->SetForegroundWindow();
  return g_screening;
}

PakDlgSrvCondition::PakDlgSrvCondition(CWnd* parent) : CTevBaseDialog((RegisterTemplateScreening(), IDD_SERVER_SCREENING), parent) {}

PakDlgSrvCondition::~PakDlgSrvCondition() {
  UnregisterCommDataWindow(this);
  ReleaseRequesterId(this);
  if (g_screening == this) g_screening = nullptr;
}

// The window owns its object, which therefore has to be made with new, as Show does.
void PakDlgSrvCondition::PostNcDestroy() { delete this; }

// The base version would call EndDialog, which only hides a modeless dialog. Destroying the window
// leads on to PostNcDestroy and so frees the object.
void PakDlgSrvCondition::OnCancel() { DestroyWindow(); }

BOOL PakDlgSrvCondition::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  RegisterCommDataWindow(this);
  // The three controls are attached first, because the columns, the tabs and Layout all work
  // through these members.
  m_tabs.SubclassDlgItem(IDC_SCREENING_TABS, this);
  m_conditions.SubclassDlgItem(IDC_SCREENING_CONDITIONS, this);
  m_results.SubclassDlgItem(IDC_SCREENING_RESULTS, this);
  if (CWnd* tree = GetDlgItem(IDC_SCREENING_TREE)) tree->ShowWindow(SW_HIDE);
  m_results.SetExtendedStyle(m_results.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_conditions.SetExtendedStyle(m_conditions.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  const char* titles[] = {"代码", "名称", "现价", "开盘", "涨幅"};
  const int widths[] = {60, 80, 60, 60, 60};
  for (int i = 0; i < 5; ++i) m_results.InsertColumn(i, titles[i], i < 2 ? LVCFMT_LEFT : LVCFMT_RIGHT, widths[i]);
  m_conditions.InsertColumn(0, "条件", LVCFMT_LEFT, 150);
  char sections[4096] = {};
  CStringArray names;
  Names(sections, GetPrivateProfileSectionNames(sections, sizeof sections, ConditionFile()), names);
  // The tab index is the current count, not i, so the skipped section leaves no gap: if it is the
  // second of three, the third becomes tab 1.
  for (int i = 0; i < names.GetSize(); ++i)
    if (names[i] != "说明") m_tabs.InsertItem(m_tabs.GetItemCount(), names[i]);
  // Comes after the tabs are filled, since the height of the tab bar is measured on the first tab.
  Layout();
  if (m_tabs.GetItemCount() > 0) {
    // SetCurSel sends no TCN_SELCHANGE, so the category has to be loaded by an explicit call.
    m_tabs.SetCurSel(0);
    SelectCategory(0);
  }
  return TRUE;
}

// A tab's caption is also its section name in the INI file, so it serves as the key for reading
// conditions. A tab that cannot be read gives an empty string, at which SelectCategory stops.
CString PakDlgSrvCondition::CategoryName(int tab) const {
  char text[128] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  return const_cast<CTabCtrl&>(m_tabs).GetItem(tab, &item) ? CString(text) : CString();
}

void PakDlgSrvCondition::OnTabChange(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  SelectCategory(m_tabs.GetCurSel());
}

void PakDlgSrvCondition::SelectCategory(int tab) {
  m_conditions.DeleteAllItems();
  const CString category = CategoryName(tab);
  if (category.IsEmpty()) return;
  char keys[8192] = {};
  CStringArray names;
  // With a null key the call returns the names of all keys in the section, in the zero-separated
  // form Names takes apart.
  Names(keys, GetPrivateProfileString(category, nullptr, "", keys, sizeof keys, ConditionFile()), names);
  for (int i = 0; i < names.GetSize(); ++i) m_conditions.InsertItem(i, names[i]);
  // Selecting the first row raises LVN_ITEMCHANGED, so opening the window or changing the tab
  // already requests a pool if that condition has a value.
  if (m_conditions.GetItemCount() > 0) SelectCondition(0);
}

void PakDlgSrvCondition::SelectCondition(int row) {
  // Both states are set together because OnConditionChanged acts only on a row that has both.
  m_conditions.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void PakDlgSrvCondition::OnConditionChanged(NMHDR* notify, LRESULT* result) {
  if (result) *result = 0;
  auto* change = reinterpret_cast<NMLISTVIEW*>(notify);
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  // Lets through only the step into selected and focused together. With focused 1 and selected 2,
  // a change from 0 to 3 or from 1 to 3 goes on, while 3 to 0 or 3 to 3 is ignored, so one choice
  // does not ask twice.
  if (!change || change->iItem < 0 || (change->uNewState & both) != both || (change->uOldState & both) == both) return;
  // Cleared before the request, so that the stocks of the previous condition do not stand under
  // the new one while the answer is on its way.
  m_results.DeleteAllItems();
  m_stocks.clear();
  const CString category = CategoryName(m_tabs.GetCurSel());
  const CString condition = m_conditions.GetItemText(change->iItem, 0);
  m_explanation = category + "-" + condition;
  char value[128] = {};
  GetPrivateProfileString(category, condition, "", value, sizeof value, ConditionFile());
  // The value is the explanation text. A condition without one sends no request and is explained
  // by its category and name joined with a dash.
  if (value[0]) {
    m_explanation = value;
    if (RequestServerStockPool(condition, GetRequesterId(this))) ++m_nRequests;
  }
  SetDlgItemText(IDC_SCREENING_TEXT, m_explanation);
}

// The count at offset 48 is in bytes and runs from offset 52: four bytes, then 8 for each code
// from offset 56. A count of 28 means (28 - 4) / 8 = 3 codes. Returns the number of rows, 0 for an
// answer shorter than 56 bytes.
int PakDlgSrvCondition::FillResults(const BYTE* answer, int received) {
  m_results.DeleteAllItems();
  m_stocks.clear();
  if (!answer || received < 56) return 0;
  int count;
  memcpy(&count, answer + 48, 4);
  // The list the count announces must lie inside what came.
  if (count < 4 || count > received - 52) {
    if (count != 4) WriteRunLog("stock pool answer: count past the answer");
    // With 76 bytes received and a count of 100, the count becomes 24, which gives two codes; a
    // negative count becomes 4, which gives none.
    count = std::max(4, std::min(count, received - 52));
  }
  const int codes = std::min((count - 4) / 8, (received - 56) / 8);
  CPtrArray stocks;
  for (int i = 0; i < codes; ++i) {
    CodeInfo code;
    memcpy(&code, answer + 56 + 8 * i, sizeof code);
    // Codes not found are left out, so a row's number can be lower than its code's place in the
    // answer.
    CStockInfo* stock = FindStockInfo(&code, 0);
    if (!stock) continue;
    // The code is taken as exactly six characters, without looking for a terminator; the name
    // below ends at its first zero or after 16 bytes.
    const int row = m_results.InsertItem(m_results.GetItemCount(), CString(stock->m_code.szCode, 6));
    m_results.SetItemText(row, 1, CString(stock->m_szName, (int)strnlen(stock->m_szName, 16)));
    // The row only borrows the pointer; clearing the list does not delete the stock.
    m_results.SetItemData(row, (DWORD_PTR)stock);
    m_stocks.push_back(stock);
    stocks.Add(stock);
  }
  if (!stocks.IsEmpty()) {
    m_nSerial = NextRequestSerial(1);
    SHORT length = 0;
    // If no request can be built, the rows stay and show whatever prices are already held.
    if (BYTE* request = BuildRealtimeRequest(&stocks, m_nSerial, &length, GetRequesterId(this), nullptr)) {
      CPtrArray packets;
      CShortArray lengths;
      packets.Add(request);
      lengths.Add(length);
      SendRequestBatch(m_nSerial, &packets, &lengths, nullptr, 0, this);
      // The packet is freed here with delete[], after SendRequestBatch has returned.
      for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
    }
  }
  // Shows the quotes already at hand at once; the answer to the request above brings another
  // update through OnCommData.
  UpdatePrices();
  return m_results.GetItemCount();
}

// Rewrites columns 2 to 4 in place, so rows and selection stay. A stock without a market type or a
// quote record keeps the text it has.
void PakDlgSrvCondition::UpdatePrices() {
  for (int row = 0; row < m_results.GetItemCount(); ++row) {
    auto* stock = reinterpret_cast<CStockInfo*>(m_results.GetItemData(row));
    if (!stock || stock->m_code.wMarketType == 0) continue;
    const StockQuoteRecord* quote = FillStockQuoteRecord(stock);
    if (!quote) continue;
    // Prices are integers in units of the stock. 1234 with a unit of 100 and two decimals shows as
    // 12.34; the lower bound of 1 prevents a division by zero.
    const int unit = std::max(1, GetPriceUnitOfCode(&stock->m_code));
    const int decimals = GetDisplayPriceDecimals(&stock->m_code);
    CString text;
    text.Format("%.*f", decimals, (double)quote->nLast / unit);
    m_results.SetItemText(row, 2, text);
    text.Format("%.*f", decimals, (double)quote->nOpen / unit);
    m_results.SetItemText(row, 3, text);
    const int previous = stock->m_nPrevClose;
    // The unit cancels out, so the raw integers do: a last price of 1050 after a close of 1000
    // gives 5.00%. Without a last price or a previous close the cell shows 0.
    if (quote->nLast > 0 && previous > 0) text.Format("%.2f%%", (quote->nLast - previous) * 100.0 / previous);
    else text = "0";
    m_results.SetItemText(row, 4, text);
  }
}

LRESULT PakDlgSrvCondition::OnCommData(WPARAM, LPARAM lParam) {
  auto* notice = reinterpret_cast<CommNotice*>(lParam);
  if (!notice || notice->nEvent != 32 || notice->nStage != 4 || !notice->pData || notice->nReceived < 16) return 0;
  WORD type;
  DWORD requester;
  memcpy(&type, notice->pData, 2);
  memcpy(&requester, notice->pData + 4, 4);
  // The tests below require a nonzero id, so a dialog that has none does not take an answer whose
  // requester field is 0.
  const DWORD self = FindRequesterId(this);
  if (type == 0x0408 && self && requester == self) return FillResults(notice->pData, notice->nReceived), 1;
  // A 0x0A02 notice is used whoever its requester is, while 0x0201 has to be this dialog's own.
  // Both return 0 even after updating; only the pool answer returns 1.
  if ((type == 0x0201 && self && requester == self) || type == 0x0A02) UpdatePrices();
  return 0;
}

void PakDlgSrvCondition::OnExplain() {
  m_bExplain = !m_bExplain;
  Layout();
}

// Null when no row is selected; each caller tests for that before using the stock.
CStockInfo* PakDlgSrvCondition::SelectedStock() const {
  const int row = const_cast<CListCtrl&>(m_results).GetNextItem(-1, LVNI_SELECTED);
  return row < 0 ? nullptr : reinterpret_cast<CStockInfo*>(m_results.GetItemData(row));
}

void PakDlgSrvCondition::OnTrend() {
  CStockInfo* stock = SelectedStock();
  CQvChildFrame* frame = GetActivePageFrame();
  // The cast gives null if the active page shows another kind of view, and the button then does
  // nothing.
  auto* view = frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr;
  if (stock && view) view->SetStockFromCode(stock, 0, frame);
}

void PakDlgSrvCondition::OnTech() {
  // The technical-analysis page of the stock, opened when the active page is not one.
  if (CStockInfo* stock = SelectedStock()) Host<CPageRegistryHost>().OpenStockPage(stock);
}

LRESULT PakDlgSrvCondition::OnOpenChart(WPARAM, LPARAM) {
  CStockInfo* stock = SelectedStock();
  if (!stock) return 0;
  CWnd* page = Host<CPageTemplateHost>().OpenTemplatePage(-1, TRUE);
  if (!page) return 0;
  StockScope scope;
  scope.SetCode(&stock->m_code);
  // Sent, not posted: scope lives on this stack frame, and the page must have finished with it
  // before the function returns.
  page->SendMessage(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  return 1;
}

void PakDlgSrvCondition::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  // WM_SIZE can arrive while the window is being created, before OnInitDialog has attached the tab
  // control.
  if (m_tabs.GetSafeHwnd()) Layout();
}

void PakDlgSrvCondition::Layout() {
  CRect client;
  GetClientRect(&client);
  // Without tabs a height of 20 is assumed, which puts the lists at 24.
  CRect tabItem(0, 0, 0, 20);
  if (m_tabs.GetItemCount() > 0) m_tabs.GetItemRect(0, &tabItem);
  const int top = tabItem.Height() + 4, buttons = 26;
  m_tabs.MoveWindow(0, 0, client.Width(), top);
  CRect conditions;
  m_conditions.GetWindowRect(&conditions);
  // Only the width of the screen rectangle is used, so it needs no conversion. In a client area
  // 600 wide, a condition list of 350 is cut to 300, and the results start at 302 with a width of
  // 298.
  const int left = std::min(conditions.Width(), client.Width() / 2);
  // Keeps the lists at least 10 high when the window is smaller than the tab bar and button row
  // together.
  const int height = std::max(10, client.Height() - top - buttons);
  m_conditions.MoveWindow(0, top, left, height);
  m_results.MoveWindow(left + 2, top, client.Width() - left - 2, height);
  if (CWnd* text = GetDlgItem(IDC_SCREENING_TEXT)) {
    text->MoveWindow(left + 2, top, client.Width() - left - 2, height);
    text->ShowWindow(m_bExplain ? SW_SHOW : SW_HIDE);
  }
  m_results.ShowWindow(m_bExplain ? SW_HIDE : SW_SHOW);
  // The order here is the order on screen. The buttons stand 80 apart and are 72 wide; with left
  // at 150 they start at 152, 232, 312 and 392.
  const int ids[] = {IDC_SCREENING_EXPLAIN, IDC_SCREENING_TREND, IDC_SCREENING_TECH, IDCANCEL};
  for (int i = 0; i < 4; ++i)
    if (CWnd* button = GetDlgItem(ids[i]))
      button->MoveWindow(left + 2 + i * 80, client.Height() - buttons + 3, 72, 20);
}
