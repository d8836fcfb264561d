/*
 * Shows Hong Kong option series as a 15-column sheet: records of kind 'P' on the right, the others
 * on the left, the strike between them. Choosing an underlying sends a numbered request;
 * OnCommData accepts the answer to the latest one, LoadOptionBlock splits its records into months,
 * and ShowSheet draws the chosen month with the chosen set of columns. The dialog is modeless,
 * deletes itself with its window and clears the holder pointer through which it is found.
 */
#include "tools/WumQZReportDlg.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "chartbase/MainDataObject.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/RequesterIds.h"
#include "globals/Messages.h"
#include "market/MarketTable.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "mfc/DataExchange.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/QvChildFrame.h"
#include "uikit/TevButtonSkinMap.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr int kRecentMax = 20;
constexpr COLORREF kLabelColour = 0xFF0000;

const DialogItem kItemsQZ[] = {
    {WC_BUTTON, IDC_QZ_KIND, 4, 4, 44, 14, WS_TABSTOP, "指数期权"},
    {WC_COMBOBOX, IDC_QZ_UNDERLYING, 52, 5, 90, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_BUTTON, IDC_QZ_PICK, 146, 4, 36, 14, WS_TABSTOP, "<<选择"},
    {WC_STATIC, -1, 188, 7, 30, 8, 0, "资料表 :"},
    {WC_COMBOBOX, IDC_QZ_SET, 220, 5, 76, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_STATIC, -1, 300, 7, 34, 8, 0, "合约月份:"},
    {WC_COMBOBOX, IDC_QZ_MONTH, 336, 5, 54, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_BUTTON, IDC_QZ_SHOW, 394, 4, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "指数期货报价"},
    {WC_STATIC, IDC_QZ_LINE, 0, 22, 450, 1, SS_ETCHEDHORZ, ""},
    {WC_STATIC, IDC_QZ_BUY_LABEL, 60, 26, 20, 8, 0, "买入"},
    {WC_STATIC, IDC_QZ_SELL_LABEL, 300, 26, 20, 8, 0, "卖出"},
    {WC_LISTVIEW, IDC_QZ_LIST, 0, 36, 450, 205, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, ""},
};

const DialogTemplate kTemplatesQZ[] = {
    {IDD_HK_OPTIONS, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 450, 241, "港股期权", kItemsQZ,
     (int)(sizeof kItemsQZ / sizeof kItemsQZ[0]), "宋体", 9},
};

void RegisterTemplateQZ() {
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesQZ), true);
  (void)registered;
}

const char* const kSetNames[] = {"标准", "开/高/低", "前收盘价/最新 1", "前未平仓合约/前成交", "分析 1", "分析 2"};

// The titles of columns 0, 1 and 2 of a set (14, 13 and 12 mirror them).
const char* const kSetTitles[6][3] = {{"成交", "最新", "(张数)"},        {"开盘价", "最高价", "最低价"},
                                      {"前收盘价", "最新 1", "最新"},      {"前未平仓合约", "前成交", "成交"},
                                      {"Gamma", "对冲值", "引伸波幅"},     {"%时间值", "时间值", "Theta"}};
// Titles of columns 3 to 11, indexed by column - 3: the strike at index 4 lands in column 7, and
// the sides mirror around it.
const char* const kMiddleTitles[] = {"买入价", "(张数)", "卖出价", "(张数)", "行使价", "(张数)", "卖出价", "(张数)", "买入价"};

int ColumnWidth(int set, int column) {
  const bool outer = column == 0 || column == 14, inner = column == 2 || column == 12;
  if (set == 2 && outer) return 70;
  if (set == 3 && outer) return 100;
  if (set == 4 && inner) return 60;
  if (set == 5 && outer) return 60;
  return 50;
}

// The values of columns 0 and 1 of a set.
void SetValues(const OptionRecord& r, int set, float& first, float& second) {
  if (set == 0) {
    first = r.bid;
    second = r.set0Second;
  } else if (set == 1) {
    first = r.set1First;
    second = r.set1Second;
  } else {
    first = r.setsFirst;
    second = r.setsSecond;
  }
}

// The combo searches in AddUnderlying match this exact text, so entries must be both added and
// looked up through it.
CString EntryText(CStockInfo* stock) { return GetStockCodeText(stock) + " " + GetStockNameText(stock); }

CWumQZReportDlg* g_options = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CWumQZReportDlg, CTevBaseDialog)
  ON_BN_CLICKED(IDC_QZ_KIND, OnKindSwitch)
  ON_BN_CLICKED(IDC_QZ_PICK, OnPick)
  ON_BN_CLICKED(IDC_QZ_SHOW, OnShow)
  ON_CBN_SELCHANGE(IDC_QZ_UNDERLYING, OnUnderlyingChange)
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_MESSAGE(WUM_LIST_HSCROLL, OnListScroll)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

CWumQZReportDlg::CWumQZReportDlg(CWnd* parent, CWumQZReportDlg** holder)
    : CTevBaseDialog((RegisterTemplateQZ(), IDD_HK_OPTIONS), parent), m_holder(holder) {
  // OnInitDialog runs inside this call, so still within the constructor; the initialiser list has
  // already registered the template that Create needs.
  Create(IDD_HK_OPTIONS, parent);
  RegisterCommDataWindow(this);
}

CWumQZReportDlg::~CWumQZReportDlg() {
  UnregisterCommDataWindow(this);
  ReleaseRequesterId(this);
  // The holder is cleared only if it still names this object: OnCancel may have cleared it
  // already, and it may name a newer dialog.
  if (m_holder && *m_holder == this) *m_holder = nullptr;
}

void CWumQZReportDlg::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_TevControl(pDX, IDC_QZ_LIST, m_list);
}

void CWumQZReportDlg::PostNcDestroy() {
  CTevBaseDialog::PostNcDestroy();
  // The object frees itself once its window is gone, so it has to come from new.
  delete this;
}

BOOL CWumQZReportDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The combo has no sort style, so an entry's index equals the set number that ShowSheet and
  // kSetTitles expect.
  for (const char* name : kSetNames) SendDlgItemMessage(IDC_QZ_SET, CB_ADDSTRING, 0, (LPARAM)name);
  SendDlgItemMessage(IDC_QZ_SET, CB_SETCURSEL, 0);
  // The recent underlyings start with the first stocks of the stock-option market; without one,
  // with those of the Hong Kong main board.
  CStockList* stocks = GetMarketList(0x2200);
  if (!stocks || stocks->GetCount() == 0) stocks = GetMarketList(0x2100);
  for (int i = 0; stocks && i < stocks->GetCount() && i < kRecentMax; ++i) m_recent.Add(stocks->GetStock(i));
  CStockList* indices = GetMarketList(0x2300);
  for (int i = 0; indices && i < indices->GetCount(); ++i) m_indexUnderlyings.Add(indices->GetStock(i));
  FillUnderlyings();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  ShowSheet(0);
  Layout();
  UpdateWindow();
  return TRUE;
}

void CWumQZReportDlg::FillUnderlyings() {
  const CPtrArray& source = m_kind == 0 ? m_indexUnderlyings : m_recent;
  SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_RESETCONTENT);
  for (INT_PTR i = 0; i < source.GetSize(); ++i) {
    auto* stock = static_cast<CStockInfo*>(source[i]);
    const int entry = (int)SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)EntryText(stock));
    SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_SETITEMDATA, entry, (LPARAM)stock);
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so a caller that wants the new selection's options has to
  // call RequestOptions itself, as OnKindSwitch does.
  SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_SETCURSEL, 0);
}

void CWumQZReportDlg::OnKindSwitch() {
  CString caption;
  GetDlgItemText(IDC_QZ_KIND, caption);
  // The button caption is the state and names the kind on display: a click on 指数期权 sets m_kind to
  // 1, shows 股票期权 and fills the combo from m_recent; the next click goes back.
  if (caption != "指数期权") {
    m_kind = 0;
    SetDlgItemText(IDC_QZ_KIND, "指数期权");
    SetDlgItemText(IDC_QZ_SHOW, "指数期权报价");
  } else {
    m_kind = 1;
    SetDlgItemText(IDC_QZ_KIND, "股票期权");
    SetDlgItemText(IDC_QZ_SHOW, "股票期权报价");
  }
  FillUnderlyings();
  RequestOptions();
}

void CWumQZReportDlg::OnPick() {
  // The keyboard wizard picks the underlying; its choice comes back as a dropped code.
  MSG key = {};
  key.hwnd = GetDlgItem(IDC_QZ_UNDERLYING) ? GetDlgItem(IDC_QZ_UNDERLYING)->m_hWnd : m_hWnd;
  key.message = WM_KEYDOWN;
  OpenKeyboardWizardOnKey(this, &key);
}

void CWumQZReportDlg::AddUnderlying(CStockInfo* stock, WORD marketType) {
  if (!stock) return;
  // The market decides which list takes the stock; the combo changes only when that list is the
  // one on display.
  const bool indexList = MarketWithoutKind(marketType) == 0x2300;
  CPtrArray& list = indexList ? m_indexUnderlyings : m_recent;
  const bool shown = indexList == (m_kind == 0);
  INT_PTR found = -1;
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i] == stock) found = i;
  const CString text = EntryText(stock);
  if (found < 0) list.Add(stock);
  if (shown) {
    int entry = (int)SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCSTR)text);
    if (entry < 0) {
      entry = (int)SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)text);
      SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_SETITEMDATA, entry, (LPARAM)stock);
    }
    SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_SETCURSEL, entry);
  }
  // One call adds at most one stock, so dropping one restores the limit: with 20 held, the 21st
  // pushes out index 0, the earliest added.
  if (m_recent.GetSize() > kRecentMax) {
    void* oldest = m_recent[0];
    m_recent.RemoveAt(0);
    if (m_kind == 1) {
      const int entry = (int)SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_FINDSTRINGEXACT, (WPARAM)-1,
                                                (LPARAM)(LPCSTR)EntryText(static_cast<CStockInfo*>(oldest)));
      if (entry >= 0) SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_DELETESTRING, entry);
    }
  }
  // The request follows the combo's selection, which is the new stock only when its list is on
  // display; otherwise the current selection is requested again.
  RequestOptions();
}

LRESULT CWumQZReportDlg::OnCompileDragData(WPARAM, LPARAM lParam) {
  const StockScope* scope = reinterpret_cast<const StockScope*>(lParam);
  if (!scope) return 0;
  if (MarketCategory(scope->code.wMarketType) != 0x2000) {
    MessageBox("请选择港股市场");
    return 0;
  }
  m_code = scope->code;
  AddUnderlying(FindStockByCode(&m_code, TRUE), m_code.wMarketType);
  if (CWnd* combo = GetDlgItem(IDC_QZ_UNDERLYING)) combo->SetFocus();
  return 0;
}

void CWumQZReportDlg::OnUnderlyingChange() { RequestOptions(); }

void CWumQZReportDlg::RequestOptions() {
  const int entry = (int)SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_GETCURSEL);
  auto* stock = entry >= 0 ? (CStockInfo*)SendDlgItemMessage(IDC_QZ_UNDERLYING, CB_GETITEMDATA, entry) : nullptr;
  CQvChildFrame* frame = GetActivePageFrame();
  if (!stock || !frame) return;
  BYTE packet[28] = {};
  RequestHead head{};
  head.wType = PACKET_OPTION_SERIES;
  // Each request takes a new serial, and OnCommData compares against the latest, so a late answer
  // for an earlier underlying is dropped.
  head.bySerial = ++m_serial;
  head.dwRequester = GetRequesterId(this);
  CopyCodeOfStock(&head.code, stock);
  memcpy(packet, &head, sizeof head);
  const SHORT one = 1;
  // These writes follow the head copy because they fill fixed offsets: a 16-bit 1 at byte 16 and
  // the code at byte 20, where it must fit the 8 bytes left of 28.
  memcpy(packet + 16, &one, 2);
  memcpy(packet + 20, &head.code, sizeof head.code);
  frame->SendRequest(packet, sizeof packet, 2, 5);
}

LRESULT CWumQZReportDlg::OnCommData(WPARAM, LPARAM lParam) {
  const CommNotice* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nReceived < 20) return 0;
  RequestHead head;
  memcpy(&head, notice->pData, sizeof head);
  if (head.wType != PACKET_OPTION_SERIES || head.dwRequester != FindRequesterId(this) || head.bySerial != m_serial)
    return 0;
  int count;
  memcpy(&count, notice->pData + 16, 4);
  // The records that arrived, at most as many as the answer says.
  const int whole = (notice->nReceived - 20) / OPTION_RECORD_SIZE;
  // Both limits matter: a count of 5 with three and a half records received gives 3, and a
  // negative count gives 0, so the copy stays within nReceived.
  LoadOptionBlock(notice->pData + 20, std::max(0, std::min(count, whole)) * OPTION_RECORD_SIZE);
  ShowSheet((int)SendDlgItemMessage(IDC_QZ_SET, CB_GETCURSEL));
  return 1;
}

void CWumQZReportDlg::LoadOptionBlock(const BYTE* block, int length) {
  m_block.SetSize(std::max(0, length));
  if (length > 0) memcpy(m_block.GetData(), block, length);
  if (length <= 0) return;
  m_options.RemoveAll();
  m_months.RemoveAll();
  for (int i = 0; i < length / OPTION_RECORD_SIZE; ++i) {
    OptionRecord record;
    memcpy(&record, block + i * OPTION_RECORD_SIZE, sizeof record);
    const int index = (int)m_options.Add(record);
    // Dividing by 100 drops the last two digits: 20240315 and 20240328 both give 202403 and share
    // a month, 20240429 opens the next. Only the neighbour is compared, so the records must arrive
    // grouped by month.
    if (index == 0 || m_options[index - 1].key / 100 != record.key / 100)
      m_months.Add(OptionMonth{record.key, index, index});
    else
      m_months[m_months.GetSize() - 1].last = index;
  }
  SendDlgItemMessage(IDC_QZ_MONTH, CB_RESETCONTENT);
  for (INT_PTR m = 0; m < m_months.GetSize(); ++m) {
    CString key, text;
    key.Format("%d", m_months[m].key);
    text = key.Left(4) + " - " + key.Mid(4, 2);
    SendDlgItemMessage(IDC_QZ_MONTH, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)text);
  }
  SendDlgItemMessage(IDC_QZ_MONTH, CB_SETCURSEL, 0);
}

void CWumQZReportDlg::ShowSheet(int set) {
  // CB_GETCURSEL gives -1 when nothing is selected; that falls back to set 0, as does an index
  // beyond the title tables.
  if (set < 0 || set > 5) set = 0;
  m_list.DeleteAllItems();
  while (m_list.DeleteColumn(0)) {
  }
  for (int c = 0; c < 15; ++c) {
    CString title;
    if (c <= 2) title = kSetTitles[set][c];
    else if (c >= 12) title = kSetTitles[set][14 - c];
    else title = kMiddleTitles[c - 3];
    m_list.InsertColumn(c, title, LVCFMT_RIGHT, ColumnWidth(set, c));
  }
  const int month = (int)SendDlgItemMessage(IDC_QZ_MONTH, CB_GETCURSEL);
  if (month < 0 || month >= m_months.GetSize()) {
    Layout();
    return;
  }
  int row = -1;
  for (int i = m_months[month].first; i <= m_months[month].last && i < m_options.GetSize(); ++i) {
    const OptionRecord& r = m_options[i];
    // Neighbouring records with the same key share a row, so a 'P' record lands beside its
    // counterpart. Testing row < 0 first opens a row for the month's first record and keeps i - 1
    // from going below index 0.
    if (row < 0 || r.key != m_options[i - 1].key) row = m_list.InsertItem(m_list.GetItemCount(), "");
    float first, second;
    SetValues(r, set, first, second);
    // This side also fills the strike in column 7; the other branch mirrors the rest, column c
    // becoming 14 - c, so the bid moves from 3 to 11 and the ask from 5 to 9.
    if (r.kind != 'P') {
      m_list.SetItemFloat(row, 0, first, 2);
      m_list.SetItemFloat(row, 1, second, 2);
      m_list.SetItemFloat(row, 3, r.bid, 2);
      m_list.SetItemFloat(row, 4, r.bidQuantity, 0);
      m_list.SetItemFloat(row, 5, r.ask, 2);
      m_list.SetItemFloat(row, 6, r.askQuantity, 0);
      m_list.SetItemFloat(row, 7, r.strike, 2);
    } else {
      m_list.SetItemFloat(row, 14, first, 2);
      m_list.SetItemFloat(row, 13, second, 2);
      m_list.SetItemFloat(row, 11, r.bid, 2);
      m_list.SetItemFloat(row, 10, r.bidQuantity, 0);
      m_list.SetItemFloat(row, 9, r.ask, 2);
      m_list.SetItemFloat(row, 8, r.askQuantity, 0);
    }
  }
  Layout();
}

// The set and month combos have no change handler, so a new choice in them waits for this button
// or for Enter.
void CWumQZReportDlg::OnShow() { ShowSheet((int)SendDlgItemMessage(IDC_QZ_SET, CB_GETCURSEL)); }
// The base OnOK is not called, so Enter redraws the sheet instead of closing the dialog.
void CWumQZReportDlg::OnOK() { OnShow(); }

void CWumQZReportDlg::Layout() {
  if (!m_list.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (CWnd* line = GetDlgItem(IDC_QZ_LINE)) line->MoveWindow(0, 35, client.Width(), 2);
  const int n = m_list.GetColumnCount();
  const int scroll = m_list.GetScrollPos(SB_HORZ);
  int half = 0, after = 0, middle = 0;
  // Of 15 columns, 0 to 6 make half, 7 middle and 8 to 14 after. At 50 pixels each that is 350, 50
  // and 350, so a label 40 wide goes to x 155 or to 400 + 155 = 555, less the scroll position.
  for (int c = 0; c < n; ++c) {
    const int width = m_list.GetColumnWidth(c);
    if (c < n / 2) half += width;
    else if (c == n / 2) middle = width;
    else after += width;
  }
  int labelHeight = 12;
  for (auto [id, left, width] : {std::tuple{IDC_QZ_BUY_LABEL, 0, half}, std::tuple{IDC_QZ_SELL_LABEL, half + middle, after}}) {
    CWnd* label = GetDlgItem(id);
    if (!label) continue;
    CRect r;
    label->GetWindowRect(&r);
    labelHeight = r.Height();
    label->MoveWindow(left + (width - r.Width()) / 2 - scroll, 40, r.Width(), r.Height());
  }
  // The labels sit at y 40, so 44 leaves a gap of 4 below them: a label height of 12 puts the list
  // at 56.
  const int top = labelHeight + 44;
  m_list.MoveWindow(0, top, client.Width(), std::max(0, (int)client.Height() - top));
}

void CWumQZReportDlg::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout();
}

LRESULT CWumQZReportDlg::OnListScroll(WPARAM, LPARAM) {
  Layout();
  return 0;
}

HBRUSH CWumQZReportDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  HBRUSH brush = CTevBaseDialog::OnCtlColor(dc, wnd, kind);
  const int id = wnd ? wnd->GetDlgCtrlID() : 0;
  if (id == IDC_QZ_BUY_LABEL || id == IDC_QZ_SELL_LABEL) {
    dc->SetTextColor(kLabelColour);
    dc->SetBkMode(TRANSPARENT);
  }
  return brush;
}

BOOL CWumQZReportDlg::PreTranslateMessage(MSG* msg) {
  CWnd* combo = GetDlgItem(IDC_QZ_UNDERLYING);
  // Returning TRUE withholds a key the wizard took from the combo, which could otherwise use it to
  // change its selection.
  if (msg->message == WM_KEYDOWN && combo && (msg->hwnd == combo->m_hWnd || ::IsChild(combo->m_hWnd, msg->hwnd)) &&
      OpenKeyboardWizardOnKey(this, msg))
    return TRUE;
  return CTevBaseDialog::PreTranslateMessage(msg);
}

void CWumQZReportDlg::OnCancel() {
  if (!m_holder) {
    CTevBaseDialog::OnCancel();
    return;
  }
  *m_holder = nullptr;
  // DestroyWindow leads to PostNcDestroy, which deletes the object, so the holder is cleared
  // beforehand and no member may be used afterwards.
  DestroyWindow();
}

CWnd* ShowHKOptionsDialog(CWnd* frame) {
  if (!g_options || !::IsWindow(g_options->m_hWnd)) {
    auto* dialog = new CWumQZReportDlg(nullptr, &g_options);
    if (!::IsWindow(dialog->m_hWnd)) {
      delete dialog;
      return nullptr;
    }
    // The constructor only stores the holder's address, so the pointer is set here, once the
    // window is known to exist.
    g_options = dialog;
  }
  if (frame) g_options->CenterWindow(frame);
  g_options->ShowWindow(SW_SHOW);
  return g_options;
}

// Unlike ShowHKOptionsDialog, this creates nothing: null means there is no live dialog.
CWumQZReportDlg* GetHKOptionsDialog() { return g_options && ::IsWindow(g_options->m_hWnd) ? g_options : nullptr; }
