/*
 * Shows the interval statistics of one stock in a modal dialog that has two kinds, one for the
 * day's ticks and one for a range of K-line bars. The tick kind asks the server for ticks when it
 * opens; the answer comes back as a message, replaces m_ticks and leads to Refresh, which computes
 * m_stats, fills the fields and the large-trade list and causes the pie to be painted. The K-line
 * kind works at once on the caller's bars, and RefreshKLine recomputes m_kline whenever a picker
 * changes. SetRange belongs before the dialog opens, since the pickers take over from it
 * afterwards. The painting and list code reads the last computed result, so a recomputation must
 * come before it.
 */
#include "tools/AreaStatisticsDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/CodeInfo.h"
#include "foundation/RequesterIds.h"
#include "globals/Messages.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Packets.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/QvChildFrame.h"
#include "settings/DateRangeDlg.h"
#include "win32/Dialogs.h"
#include "win32/PickerControls.h"

namespace {

// Serves both as the type of the request and as the type TakeAnswer expects in the answer.
constexpr WORD kTickRequest = 0x0601;
// The option whose text holds the large-order threshold in lots.
constexpr int kThresholdOption = 26177;

using platform::DialogItem;
using platform::DialogTemplate;

constexpr const char* kListView = "SysListView32";
constexpr const char* kTabs = "SysTabControl32";
constexpr DWORD kValue = SS_RIGHT | SS_SUNKEN;

// The labels of the value fields, two columns of nine.
const char* const kLabels[kAreaTickValueCount] = {
    "起始时间", "终止时间", "分钟数",   "起始价",   "最高价",   "最低价",   "最新价",   "均价",     "每笔手数",
    "涨跌",     "振幅",     "区间内盘", "区间外盘", "成交笔数", "总成交量", "大单成交", "大单主买", "大单主卖"};

// The order of kLabels, the control ids counted up from IDC_AREA_FIRST_VALUE and the order in
// which BuildTickTexts pushes its texts must stay the same, because they are matched by index
// alone.
std::vector<DialogItem> MakeItems() {
  std::vector<DialogItem> items;
  items.push_back({kTabs, IDC_AREA_TABS, 7, 5, 266, 14, WS_TABSTOP, ""});
  for (int i = 0; i < kAreaTickValueCount; ++i) {
    // Nine rows to a column: field 10 has x = 142 and y = 24 + 14 * 1 = 38.
    const short x = (short)(i < 9 ? 10 : 142), y = (short)(24 + 14 * (i % 9));
    items.push_back({WC_STATIC, -1, x, (short)(y + 2), 40, 8, SS_LEFT, kLabels[i]});
    items.push_back({WC_STATIC, IDC_AREA_FIRST_VALUE + i, (short)(x + 42), y, 82, 12, kValue, ""});
  }
  // The list lies over the value fields, so only one of the two tabs' contents can be seen at a
  // time.
  items.push_back({kListView, IDC_AREA_LARGE_LIST, 7, 22, 266, 128, LVS_REPORT | LVS_SINGLESEL | WS_BORDER, ""});
  items.push_back({WC_STATIC, IDC_AREA_PIE, 10, 154, 128, 64, SS_ETCHEDFRAME, ""});
  items.push_back({WC_STATIC, -1, 148, 158, 56, 8, SS_LEFT, "大单门限(手):"});
  items.push_back({WC_EDIT, IDC_AREA_THRESHOLD, 206, 156, 36, 12, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, ""});
  items.push_back({WC_BUTTON, IDC_AREA_MODIFY, 244, 155, 29, 14, WS_TABSTOP, "修改"});
  items.push_back({WC_BUTTON, IDCANCEL, 223, 204, 50, 14, WS_TABSTOP, "关闭"});
  return items;
}

// The K-line kind: the range (pickers for dates, texts for minute times), the bar count and the
// ten value fields in two columns.
const char* const kKLineLabels[kAreaKLineValueCount] = {"起始价", "最高价", "最低价",   "终止价",   "成交量",
                                                        "成交额", "加权均价", "区间涨跌", "区间振幅", "换手率"};

// Each picker shares its place with a text field, and OnInitDialog shows one of the two. The value
// fields reuse the ids of the tick kind from IDC_AREA_FIRST_VALUE on, which is possible because a
// dialog is made from one template only.
std::vector<DialogItem> MakeKLineItems() {
  std::vector<DialogItem> items;
  items.push_back({WC_STATIC, -1, 10, 9, 28, 8, SS_LEFT, "起始:"});
  items.push_back({DATETIMEPICK_CLASS, IDC_AREA_KLINE_START_PICK, 40, 7, 72, 12, WS_TABSTOP, ""});
  items.push_back({WC_STATIC, IDC_AREA_KLINE_START_TEXT, 40, 9, 72, 8, SS_LEFT, ""});
  items.push_back({WC_STATIC, -1, 122, 9, 28, 8, SS_LEFT, "终止:"});
  items.push_back({DATETIMEPICK_CLASS, IDC_AREA_KLINE_END_PICK, 152, 7, 72, 12, WS_TABSTOP, ""});
  items.push_back({WC_STATIC, IDC_AREA_KLINE_END_TEXT, 152, 9, 72, 8, SS_LEFT, ""});
  for (int i = 0; i < kAreaKLineValueCount; ++i) {
    const short x = (short)(i < 5 ? 10 : 124), y = (short)(26 + 14 * (i % 5));
    items.push_back({WC_STATIC, -1, x, (short)(y + 2), 36, 8, SS_LEFT, kKLineLabels[i]});
    items.push_back({WC_STATIC, IDC_AREA_FIRST_VALUE + i, (short)(x + 38), y, 70, 12, kValue, ""});
  }
  items.push_back({WC_STATIC, -1, 10, 100, 36, 8, SS_LEFT, "K线数目"});
  items.push_back({WC_STATIC, IDC_AREA_KLINE_COUNT, 48, 98, 70, 12, kValue, ""});
  items.push_back({WC_BUTTON, IDC_AREA_STAGE_RANK, 124, 116, 50, 14, WS_TABSTOP, "阶段排名"});
  items.push_back({WC_BUTTON, IDCANCEL, 182, 116, 50, 14, WS_TABSTOP, "关闭"});
  return items;
}

// Runs inside the constructors' base initializer, so the templates are known before the base class
// gets the id. Both are registered together, so finding the tick template means that the K-line
// one is there too.
void RegisterTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_AREA_STATISTICS_TICKS))) return;
  // The templates hold raw pointers into these vectors, so the vectors are static and are built
  // before the array that refers to them.
  static const std::vector<DialogItem> items = MakeItems();
  static const std::vector<DialogItem> klineItems = MakeKLineItems();
  static const DialogTemplate templates[] = {
      {IDD_AREA_STATISTICS_TICKS, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0,
       280, 224, "区间统计", items.data(), (int)items.size(), "宋体", 9},
      {IDD_AREA_STATISTICS_KLINE, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0,
       240, 136, "区间统计", klineItems.data(), (int)klineItems.size(), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

// YYMMDDHHMM (YY from 1990) of a minute bar as "MM/DD HH:MM".
CString MinuteStampText(int time) {
  // Unsigned, since stamps from 2012 on are negative as int: 2203051030 becomes "03/05 10:30".
  const DWORD stamp = (DWORD)time;
  CString text;
  text.Format("%02u/%02u %02u:%02u", stamp / 1000000u % 100, stamp / 10000u % 100, stamp / 100u % 100, stamp % 100);
  return text;
}

CString Price(const char* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAreaStatisticsDlg, CTevBaseDialog)
  ON_WM_PAINT()
  ON_BN_CLICKED(IDC_AREA_MODIFY, OnModify)
  ON_BN_CLICKED(IDC_AREA_STAGE_RANK, OnStageRank)
  ON_NOTIFY(TCN_SELCHANGE, IDC_AREA_TABS, OnTabChange)
  ON_NOTIFY(DTN_DATETIMECHANGE, IDC_AREA_KLINE_START_PICK, OnStartPicked)
  ON_NOTIFY(DTN_DATETIMECHANGE, IDC_AREA_KLINE_END_PICK, OnEndPicked)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

CAreaStatisticsDlg::CAreaStatisticsDlg(const CStockInfo* stock, CWnd* parent)
    : CTevBaseDialog((RegisterTemplate(), (UINT)IDD_AREA_STATISTICS_TICKS), parent) {
  // Without a stock m_bHasStock is not set here, and then no ticks are requested and the value
  // texts stay blank.
  if (stock) {
    m_stock = *stock;
    m_bHasStock = TRUE;
    const WORD market = (WORD)(stock->m_code.wMarketType & 0xFFF0);
    if (GetMarketInfoOfMarket(market)) {
      // The market's trading minutes (its points of the day less one) and its first and last.
      m_nMinutesPerDay = std::max(0, GetDayMinuteCount(stock->m_code.wMarketType) - 1);
      CTime time;
      // Kept as HHMM like the tick range, so 9:30 is 930 and BuildTickTexts can show either
      // through the same stamp.
      if (TradingMinuteToTime(time, stock->m_code.wMarketType, 0, FALSE))
        m_nTradingStart = time.GetHour() * 100 + time.GetMinute();
      if (TradingMinuteToTime(time, stock->m_code.wMarketType, m_nMinutesPerDay, FALSE))
        m_nTradingEnd = time.GetHour() * 100 + time.GetMinute();
    }
  }
  m_nThreshold = 500;
  // A text that is no number reads as 0, and the check below then brings back 500.
  if (COptionItem* option = GetPublicData()->GetOptionItem(kThresholdOption)) m_nThreshold = atol(option->text);
  if (m_nThreshold <= 0) m_nThreshold = 500;
  RegisterCommDataWindow(this);
}

CAreaStatisticsDlg::CAreaStatisticsDlg(const CStockInfo* stock, const KLineRecord* bars, int count, BOOL dayBased,
                                       CWnd* parent)
    : CTevBaseDialog((RegisterTemplate(), (UINT)IDD_AREA_STATISTICS_KLINE), parent),
      m_nTemplate(IDD_AREA_STATISTICS_KLINE),
      m_pBars(bars),
      m_nBarCount(bars ? std::max(0, count) : 0),
      m_bDayBased(dayBased) {
  // The bars are not copied: the caller's array has to outlive the dialog, because every picker
  // change reads it again. A null array is held with a count of 0.
  if (stock) {
    m_stock = *stock;
    m_bHasStock = TRUE;
  }
  RegisterCommDataWindow(this);
}

// Both constructors register this object for communication data, so it has to leave the
// registration before it is gone.
CAreaStatisticsDlg::~CAreaStatisticsDlg() { UnregisterCommDataWindow(this); }

// Each kind takes only its own pair of bounds from the record. Nothing is refreshed here, and once
// the pickers of a day-based chart are set their dates replace these values.
void CAreaStatisticsDlg::SetRange(const StatRangeRecord& range) {
  if (IsKLineKind()) {
    m_nKLineStart = range.klineStart;
    m_nKLineEnd = range.klineEnd;
    return;
  }
  m_nTickStart = range.tickStart;
  m_nTickEnd = range.tickEnd;
}

// Recomputes m_kline from the current bounds even when there is no stock, because the bar count,
// the minute texts and the stage ranking read it. Without a stock or bars the result is ten empty
// texts, so callers can index it without a check.
std::vector<CString> CAreaStatisticsDlg::BuildKLineTexts() {
  m_kline = ComputeKLineStatistics(m_pBars, m_nBarCount, m_nKLineStart, m_nKLineEnd);
  if (!m_bHasStock || m_kline.count <= 0) return std::vector<CString>((size_t)kAreaKLineValueCount);
  const CodeInfo& code = m_stock.m_code;
  KLineStatFormat format;
  format.priceUnit = GetPriceUnitOfCode(&code);
  format.decimals = GetDisplayPriceDecimals(&code);
  format.lotSize = GetHandSize(&code) > 0 ? GetHandSize(&code) : 100;
  format.market = code.wMarketType;
  const WORD type = code.wMarketType;
  // True for category 0x1000 with some bit set in 0x0FF0 and a low digit of 0 or 0xE: 0x1100 is an
  // index here, 0x1101 is not. It leaves the average and the turnover blank.
  format.index = (type & 0xF000) == 0x1000 && (type & 0x0FF0) && ((type & 0xF) == 0 || (type & 0xF) == 0xE);
  if (CurrentFinance* finance = FindFinanceRecord(&code)) {
    format.hasFinance = TRUE;
    const double capital = GetScaledShareField(finance, &code);
    // An invalid capital becomes 0, for which the turnover is shown as 0.00% instead of being
    // divided by a marker value.
    format.capital = capital == INVALID_FIELD_VALUE ? 0 : capital;
  }
  return BuildKLineStatTexts(m_kline, format);
}

void CAreaStatisticsDlg::SetPicker(int id, int date) {
  CWnd* picker = GetDlgItem(id);
  // A date such as 0 from an unset bound or from PickedDate leaves the picker as it is.
  if (!picker || date < 19000101) return;
  SYSTEMTIME time{};
  time.wYear = (WORD)(date / 10000), time.wMonth = (WORD)(date / 100 % 100), time.wDay = (WORD)(date % 100);
  picker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&time);
}

// Returns YYYYMMDD, or 0 when the control is missing or holds no valid date; callers take 0 as no
// choice made.
int CAreaStatisticsDlg::PickedDate(int id) const {
  CWnd* picker = GetDlgItem(id);
  SYSTEMTIME time{};
  if (!picker || picker->SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)&time) != GDT_VALID) return 0;
  return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
}

void CAreaStatisticsDlg::RefreshKLine() {
  if (m_bDayBased && m_nBarCount > 0) {
    // The whole-series marks are turned into real dates first, as SetPicker would ignore them.
    if (IsWholeSeriesTime(m_nKLineStart)) m_nKLineStart = m_pBars[0].nTime, m_nKLineEnd = m_pBars[m_nBarCount - 1].nTime;
    // The pickers are filled only once per opening; doing it on each refresh would overwrite what
    // the user has just chosen.
    if (!m_bPickersSet) {
      SetPicker(IDC_AREA_KLINE_START_PICK, m_nKLineStart);
      SetPicker(IDC_AREA_KLINE_END_PICK, m_nKLineEnd);
      m_bPickersSet = TRUE;
    }
    // From here on the pickers decide. A result of 0 keeps the stored bound. Day bars carry
    // YYYYMMDD as their time, so a picked date compares with them directly.
    if (const int start = PickedDate(IDC_AREA_KLINE_START_PICK)) m_nKLineStart = start;
    if (const int end = PickedDate(IDC_AREA_KLINE_END_PICK)) m_nKLineEnd = end;
  }
  const std::vector<CString> texts = BuildKLineTexts();
  // Must follow BuildKLineTexts, as must the lines below, which read the m_kline it has set.
  for (int i = 0; i < kAreaKLineValueCount; ++i) SetDlgItemText(IDC_AREA_FIRST_VALUE + i, texts[(size_t)i]);
  CString count;
  if (m_kline.count > 0) count.Format("%d个", m_kline.count);
  SetDlgItemText(IDC_AREA_KLINE_COUNT, count);
  if (!m_bDayBased && m_kline.count > 0) {
    SetDlgItemText(IDC_AREA_KLINE_START_TEXT, MinuteStampText(m_kline.start));
    SetDlgItemText(IDC_AREA_KLINE_END_TEXT, MinuteStampText(m_kline.end));
  }
}

void CAreaStatisticsDlg::OnStartPicked(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  if (m_nBarCount <= 0) return;
  // The start stays between the first bar's date and the end.
  const int start = PickedDate(IDC_AREA_KLINE_START_PICK), end = PickedDate(IDC_AREA_KLINE_END_PICK);
  // If the end picker has no date, end is 0 and SetPicker does nothing.
  if (start > end) SetPicker(IDC_AREA_KLINE_START_PICK, end);
  if (start < m_pBars[0].nTime) SetPicker(IDC_AREA_KLINE_START_PICK, m_pBars[0].nTime);
  // Reads the pickers again, so it works with the corrected date and not with the local start.
  RefreshKLine();
  Invalidate();
}

// The mirror of OnStartPicked: the end is held between the start and the date of the last bar.
void CAreaStatisticsDlg::OnEndPicked(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  if (m_nBarCount <= 0) return;
  const int start = PickedDate(IDC_AREA_KLINE_START_PICK), end = PickedDate(IDC_AREA_KLINE_END_PICK);
  if (end < start) SetPicker(IDC_AREA_KLINE_END_PICK, start);
  if (end > m_pBars[m_nBarCount - 1].nTime) SetPicker(IDC_AREA_KLINE_END_PICK, m_pBars[m_nBarCount - 1].nTime);
  RefreshKLine();
  Invalidate();
}

BOOL CAreaStatisticsDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (m_bHasStock) SetWindowText(GetStockNameText(&m_stock) + " 区间统计");
  if (IsKLineKind()) {
    // Dates in the pickers, minute times in the texts beside them.
    for (int id : {IDC_AREA_KLINE_START_PICK, IDC_AREA_KLINE_END_PICK})
      if (CWnd* picker = GetDlgItem(id)) picker->ShowWindow(m_bDayBased ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_AREA_KLINE_START_TEXT, IDC_AREA_KLINE_END_TEXT})
      if (CWnd* text = GetDlgItem(id)) text->ShowWindow(m_bDayBased ? SW_HIDE : SW_SHOW);
    // A fresh window has fresh pickers, which RefreshKLine has to fill from the stored range.
    m_bPickersSet = FALSE;
    RefreshKLine();
    return TRUE;
  }
  m_list.SubclassDlgItem(IDC_AREA_LARGE_LIST, this);
  m_tabs.SubclassDlgItem(IDC_AREA_TABS, this);
  // The list is set up only if the subclassing gave it a window.
  if (CListCtrl* list = m_list.m_hWnd ? &m_list : nullptr) {
    list->SetExtendedStyle(0x21);
    CRect client;
    list->GetClientRect(&client);
    const int w = client.Width() / 5;
    const char* titles[] = {"方向", "成交价", "成交量", "日期", "时间"};
    // The corrections cancel out: 10 - 5 - 5 = 0, so the five columns together take 5 * w and fit
    // the client width.
    const int widths[] = {w, w, w + 10, w - 5, w - 5};
    for (int i = 0; i < 5; ++i) list->InsertColumn(i, titles[i], LVCFMT_LEFT, widths[i]);
    // Hidden because the first tab, with the value fields and the pie, is the one selected below.
    list->ShowWindow(SW_HIDE);
  }
  if (CTabCtrl* tabs = m_tabs.m_hWnd ? &m_tabs : nullptr) {
    tabs->InsertItem(0, "统计信息");
    tabs->InsertItem(1, "大单成交");
    tabs->SetCurSel(0);
  }
  SetDlgItemInt(IDC_AREA_THRESHOLD, (UINT)m_nThreshold, FALSE);
  // The answer arrives later through OnCommData; until then Refresh finds no ticks and leaves the
  // fields blank.
  RequestTicks();
  Refresh();
  return TRUE;
}

// The keys are swallowed in the threshold edit as well, so Enter does not apply a new number
// there; the 修改 button does.
BOOL CAreaStatisticsDlg::PreTranslateMessage(MSG* msg) {
  // The dialog closes through its buttons only.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
  return CTevBaseDialog::PreTranslateMessage(msg);
}

// Lays out a packet of 36 bytes by fixed offsets: type at 0, serial at 2, requester at 4, the code
// at 8 and again at 20, and two 16-bit counts at 16 and 28. Bytes not written stay zero.
std::vector<BYTE> CAreaStatisticsDlg::BuildTickRequest(int serial) const {
  std::vector<BYTE> packet(36, 0);
  const WORD type = kTickRequest;
  memcpy(&packet[0], &type, 2);
  packet[2] = (BYTE)serial;
  // The same id is looked for at offset 4 of an answer, which is how TakeAnswer knows its own
  // data.
  const DWORD requester = GetRequesterId(this);
  memcpy(&packet[4], &requester, 4);
  memcpy(&packet[8], &m_stock.m_code, 8);
  const SHORT count = -16, all = -1;
  memcpy(&packet[16], &count, 2);
  memcpy(&packet[20], &m_stock.m_code, 8);
  memcpy(&packet[28], &all, 2);
  return packet;
}

// Returns 0 without sending when there is no stock or no active page frame, since the request goes
// out over that frame's link.
int CAreaStatisticsDlg::RequestTicks() {
  if (!m_bHasStock) return 0;
  CQvChildFrame* frame = GetActivePageFrame();
  if (!frame) return 0;
  m_nSerial = (BYTE)NextRequestSerial(1);
  const std::vector<BYTE> packet = BuildTickRequest(m_nSerial);
  // Market class 0x2000 has its own Hong Kong link; other markets use the quotes link.
  const int commClass = IsSameMarketClass(m_stock.m_code.wMarketType, 0x2000) ? COMM_CLASS_HONGKONG : COMM_CLASS_QUOTES;
  return frame->SendRequestOnLink(packet.data(), (int)packet.size(), 0, commClass);
}

// Expects a header of 20 bytes with the record count at offset 16, followed by the ticks. The
// result is 0 for data that is too short, meant for another requester or without ticks, and 1 for
// data addressed to this dialog, even if it is of another type and is left unused.
int CAreaStatisticsDlg::TakeAnswer(const BYTE* data, int received) {
  if (!data || received < 20) return 0;
  DWORD requester;
  memcpy(&requester, data + 4, 4);
  if (requester != GetRequesterId(this)) return 0;
  WORD type;
  memcpy(&type, data, 2);
  if (type != kTickRequest) return 1;
  int count;
  memcpy(&count, data + 16, 4);
  if (count < 1) return 0;
  // The answer's own length bounds what it can hold.
  count = std::min({count, (received - 20) / (int)sizeof(TickItem), kAreaMaxTicks});
  if (count < 1) return 0;
  m_ticks.assign((size_t)count, TickItem{});
  memcpy(m_ticks.data(), data + 20, sizeof(TickItem) * (size_t)count);
  // Set before Refresh, because the flag makes the computation collect large trades and then lets
  // the list be filled.
  m_bRefillList = TRUE;
  Refresh();
  return 1;
}

LRESULT CAreaStatisticsDlg::OnCommData(WPARAM, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  // Only a completed transfer is read; notices of other stages and those without data are passed
  // over.
  if (!notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData) return 0;
  return TakeAnswer(notice->pData, notice->nReceived);
}

// Gives either an empty vector or exactly one text per entry of kLabels, in that order. As a side
// effect it replaces m_stats, which FillLargeList, OnPaint and DrawPie use.
std::vector<CString> CAreaStatisticsDlg::BuildTickTexts() {
  std::vector<CString> texts;
  if (!m_bHasStock || m_ticks.empty()) return texts;
  const CodeInfo& code = m_stock.m_code;
  const BOOL ownVolumes = IsSameMarketClass(code.wMarketType, 0x2000);
  // A share's tick carries the day's deals so far; futures keep their open interest there.
  const BOOL dealCounts = (code.wMarketType & 0xF000) == 0x1000;
  const int lot = GetHandSize(&code) > 0 ? GetHandSize(&code) : 100;
  // Large trades are collected only while a refill is due; otherwise m_stats.large is empty and
  // the rows already in the list stay.
  m_stats = ComputeTickStatistics(m_ticks.data(), (int)m_ticks.size(), m_nTickStart, m_nTickEnd, lot, ownVolumes,
                                  dealCounts, m_nThreshold, m_bRefillList);
  const TickStatistics& s = m_stats;
  // This also protects the division by s.trades further down.
  if (s.trades == 0) return texts;
  const float u = (float)std::max(1, GetPriceUnitOfCode(&code));
  CString format;
  format.Format("%%.%df", (int)GetDisplayPriceDecimals(&code));
  const int day = TradingDayOfTicks();
  const BOOL ranged = m_nTickStart > 0 && m_nTickEnd > 0;
  auto stamp = [&](int hhmm) {
    CString text;
    text.Format("%02d/%02d %02d:%02d", day / 100 % 100, day % 100, hhmm / 100, hhmm % 100);
    return text;
  };
  auto change = [&](int a, int b) {
    CString text;
    text.Format(format + "(%.2f%%)", (double)((float)(a - b) / u), b ? (double)((float)(a - b) * 100 / (float)b) : 0.0);
    return text;
  };
  texts.push_back(stamp(ranged ? m_nTickStart : m_nTradingStart));
  texts.push_back(stamp(ranged ? m_nTickEnd : m_nTradingEnd));
  CString minutes;
  minutes.Format("%d个", RangeMinuteCount(m_nTickStart, m_nTickEnd, m_nMinutesPerDay));
  texts.push_back(minutes);
  // The order is that of the labels: first, highest, lowest, latest.
  for (int price : {s.first, s.high, s.low, s.last}) texts.push_back(Price(format, (float)price / u));
  // Weighted by lots and brought from price units to a price; when no full lot was traded the
  // first price stands in.
  const double average = s.lotsTimesPrice > 0 && s.totalLots > 0 ? s.lotsTimesPrice / s.totalLots / u : (float)s.first / u;
  texts.push_back(Price(format, average));
  CString perTrade;
  perTrade.Format("%d", s.totalLots / s.trades);
  texts.push_back(perTrade);
  texts.push_back(change(s.last, s.first));
  texts.push_back(change(s.high, s.low));
  // 内盘 is what was sold into the bids, 外盘 what was bought at the asks.
  CString inner, outer, total;
  FormatBigValue(inner, s.largeSell + s.smallSell, 1, 0);
  FormatBigValue(outer, s.largeBuy + s.smallBuy, 1, 0);
  texts.push_back(inner);
  texts.push_back(outer);
  CString trades;
  trades.Format("%d", s.trades);
  texts.push_back(trades);
  // 123456789 lots are passed as 123456 with a multiplier of 1000 and appear as 1.23亿.
  if (s.totalLots > 100000000) FormatBigValue(total, s.totalLots / 1000, 1000, 0);
  else FormatBigValue(total, s.totalLots, 1, 0);
  texts.push_back(total);
  auto large = [&](int volume, int count) {
    CString text, counted;
    FormatBigValue(text, volume, 1, 0);
    counted.Format("[%d个]", count);
    return text + counted;
  };
  texts.push_back(large(s.largeBuy + s.largeSell, s.largeBuyCount + s.largeSellCount));
  texts.push_back(large(s.largeBuy, s.largeBuyCount));
  texts.push_back(large(s.largeSell, s.largeSellCount));
  return texts;
}

int CAreaStatisticsDlg::TradingDayOfTicks() const {
  // The ticks are of the market's trading day, which is not the machine's date after a close or
  // on a holiday.
  if (const MarketInfo* info = GetMarketInfoOfMarket((WORD)(m_stock.m_code.wMarketType & 0xFFF0)))
    if (info->nDate > 19000101) return info->nDate;
  // Used only when the market is unknown or carries no usable date.
  const CTime now = CTime::GetCurrentTime();
  return now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
}

void CAreaStatisticsDlg::Refresh() {
  // Computed before the window check, so m_stats is brought up to date even if there is no window
  // to show it.
  const std::vector<CString> texts = BuildTickTexts();
  if (!::IsWindow(m_hWnd)) return;
  for (int i = 0; i < kAreaTickValueCount; ++i)
    SetDlgItemText(IDC_AREA_FIRST_VALUE + i, i < (int)texts.size() ? (LPCSTR)texts[(size_t)i] : "");
  // With no texts the flag stays set, and a later refresh that has trades fills the list.
  if (m_bRefillList && !texts.empty()) FillLargeList();
  Invalidate();
}

// Needs an m_stats computed while m_bRefillList was set. The flag is cleared only at the end, so a
// missing list window leaves the refill due.
void CAreaStatisticsDlg::FillLargeList() {
  CListCtrl* list = &m_list;
  if (!list->m_hWnd) return;
  list->DeleteAllItems();
  const int day = TradingDayOfTicks();
  const float u = (float)std::max(1, GetPriceUnitOfCode(&m_stock.m_code));
  int row = 0;
  for (const LargeTradeItem& item : m_stats.large) {
    CString price, lots, date, time;
    price.Format("%.2f", (double)((float)item.price / u));
    FormatBigValue(lots, item.lots, 1, 0);
    date.Format("%02d/%02d", day / 100 % 100, day % 100);
    // The clock is in minutes after midnight: 781 gives 13:01.
    time.Format(" %02d:%02d", item.clock / 60, item.clock % 60);
    list->InsertItem(row, item.buy ? "主买" : "主卖");
    // The columns 1 to 4 follow the titles inserted in OnInitDialog; column 0 is the side.
    list->SetItemText(row, 1, price);
    list->SetItemText(row, 2, lots);
    list->SetItemText(row, 3, date);
    list->SetItemText(row, 4, time);
    ++row;
  }
  m_bRefillList = FALSE;
}

void CAreaStatisticsDlg::ApplyThreshold() {
  BOOL ok = FALSE;
  // Read as unsigned. Zero is refused like a text without a number, and the old value is written
  // back into the edit.
  const UINT value = GetDlgItemInt(IDC_AREA_THRESHOLD, &ok, FALSE);
  // A text that is no number keeps the old threshold.
  if (ok && value > 0) m_nThreshold = (int)std::min<UINT>(value, 0x7FFFFFFF);
  else SetDlgItemInt(IDC_AREA_THRESHOLD, (UINT)m_nThreshold, FALSE);
  // A new threshold moves trades between large and small, so the list has to be collected again.
  m_bRefillList = TRUE;
  Refresh();
}

void CAreaStatisticsDlg::OnModify() { ApplyThreshold(); }

void CAreaStatisticsDlg::OnStageRank() {
  if (!IsKLineKind()) return;
  int start = 0, end = 0;
  // Read while the dialog's controls still exist. If either date is missing, both are replaced by
  // the range below.
  if (m_bDayBased) start = PickedDate(IDC_AREA_KLINE_START_PICK), end = PickedDate(IDC_AREA_KLINE_END_PICK);
  // Minute bars (and pickers not yet shown) give the range the statistics used.
  if (start <= 0 || end <= 0) {
    start = BarTimeToDate(m_kline.start, m_bDayBased);
    end = BarTimeToDate(m_kline.end, m_bDayBased);
  }
  ::ShowWindow(m_hWnd, SW_HIDE);
  // Ends only the modal loop: this handler goes on, and the dialog object stays until the ranking
  // dialog returns. That dialog therefore belongs to the main window and not to this hidden one.
  EndDialog(IDCANCEL);
  CDateRangeDlg ranking(AfxGetMainWnd());
  ranking.m_startDate = start;
  ranking.m_endDate = end;
  ranking.DoModal();
}

void CAreaStatisticsDlg::OnTabChange(NMHDR*, LRESULT* result) {
  // Tab 1 holds the large trades. OnPaint makes the same test, so the pie is not drawn behind the
  // list.
  const BOOL listShown = m_tabs.m_hWnd && m_tabs.GetCurSel() == 1;
  if (m_list.m_hWnd) m_list.ShowWindow(listShown ? SW_SHOW : SW_HIDE);
  if (result) *result = 0;
  Invalidate();
}

void CAreaStatisticsDlg::OnPaint() {
  // Created before the early returns because it validates the update region; without it Windows
  // would keep sending WM_PAINT. The K-line kind has no ticks and leaves at the next line.
  CPaintDC dc(this);
  if (m_ticks.empty() || m_stats.trades == 0) return;
  if (m_tabs.m_hWnd && m_tabs.GetCurSel() == 1) return;
  DrawPie(&dc);
}

void CAreaStatisticsDlg::DrawPie(CDC* dc) {
  CWnd* frame = GetDlgItem(IDC_AREA_PIE);
  if (!frame) return;
  CRect area;
  frame->GetWindowRect(&area);
  // The frame's rectangle comes in screen coordinates, while the drawing uses those of the
  // dialog's client area.
  ScreenToClient(&area);
  area.DeflateRect(4, 4);
  int shares[5];
  VolumeClassShares(m_stats, shares);
  static const COLORREF colours[6] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0),
                                      RGB(0, 255, 255), RGB(255, 0, 255)};
  static const char* const names[5] = {"主买大单", "主买小单", "主卖大单", "主卖小单", "不明成交"};
  // The pie takes at most half the width, which leaves the other half to the legend.
  const int side = std::min(area.Height(), area.Width() / 2);
  const CRect pie(area.left, area.top, area.left + side, area.top + side);
  const CPoint centre = pie.CenterPoint();
  dc->SetBkMode(TRANSPARENT);
  CFont* old = dc->SelectObject(GetFont());
  double angle = 0;
  for (int i = 0; i < 5; ++i) {
    CBrush brush(colours[i]);
    CBrush* previous = dc->SelectObject(&brush);
    if (shares[i] > 0) {
      // A percent is 3.6 degrees, so a share of 25 spans 90. Each slice starts where the last one
      // ended, and a share of 0 gets no slice but keeps its legend row.
      const double from = angle, to = angle + shares[i] * 3.6;
      angle = to;
      auto at = [&](double degrees) {
        const double r = degrees * 3.14159265358979 / 180;
        // Screen y grows downward, so the sine is subtracted and the angles run counterclockwise,
        // as Pie draws them. The points lie outside the circle, which does no harm because Pie
        // uses only their direction from the centre.
        return CPoint(centre.x + (int)(side * std::cos(r)), centre.y - (int)(side * std::sin(r)));
      };
      const CPoint a = at(from), b = at(to);
      // At 100 percent both end points fall in the same direction, so the full circle is drawn as
      // an ellipse.
      if (shares[i] >= 100) dc->Ellipse(&pie);
      else dc->Pie(pie.left, pie.top, pie.right, pie.bottom, a.x, a.y, b.x, b.y);
    }
    // The legend beside the pie.
    const int y = area.top + i * (area.Height() / 5);
    // Filled with the brush of the slice, which is why the brush is selected even for a share of
    // 0.
    dc->Rectangle(pie.right + 6, y + 2, pie.right + 14, y + 10);
    CString text;
    text.Format("%s %d%%", names[i], shares[i]);
    dc->TextOut(pie.right + 18, y, text);
    // The brush is destroyed at the end of each pass and must not be selected in the device
    // context then.
    dc->SelectObject(previous);
  }
  dc->SelectObject(old);
}
