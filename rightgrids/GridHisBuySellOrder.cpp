/*
 * Keeps the bid and ask snapshots of one stock for one day and shows each as a grid row of
 * four-line cells. Reload builds a request through BuildRequests and sends it; OnAnswer replaces
 * the records with those received, or hands a pushed quote to OnPushSnapshot, which appends one.
 * Both paths lay out the rows through ApplyRowList, and FillDetailRow writes a row's texts from
 * its record. m_historyDate ties this together: it goes into the request, admits pushes only while
 * it equals the market's date, and words the caption. The date commands change it and call Reload
 * again.
 */
#include "rightgrids/GridHisBuySellOrder.h"

#include <algorithm>
#include <cstring>

#include "chartbase/NumberText.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/PackedDate.h"
#include "foundation/RunLog.h"
#include "grid/table/PacketFields.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "pageframe/HostRoles.h"
#include "pages/PageMenus.h"
#include "pages/ViewCutPage.h"
#include "rightgrids/GridBuySellOrder.h"
#include "uikit/TevButton.h"

IMPLEMENT_DYNCREATE(CGridHisBuySellOrder, CGridTrendDetail)

BEGIN_MESSAGE_MAP(CGridHisBuySellOrder, CGridTrendDetail)
  ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

constexpr WORD kBookAnswer = 0x0602;
constexpr WORD kBookAnswerOther = 0x0607;
constexpr WORD kFuturesBook = 0x0608;
// Must equal sizeof(HisBookRecord), because OnAnswer copies the records of a packet straight into
// the vector.
constexpr int kBookRecord = 96;
// The first of six consecutive column ids: 11082 holds the trade, 11083 to 11087 the five levels.
constexpr int kTradeColumn = 11082;

// Packet fields can lie at odd offsets, so the value is copied out instead of read through a cast
// pointer. The caller must already know that sizeof(T) bytes are there.
template <class T>
T BookField(const BYTE* at) {
  T value;
  memcpy(&value, at, sizeof value);
  return value;
}

// Keeps the top four bits of the market type, by which requests and row texts are chosen: 0x1234
// gives 0x1000.
WORD BookClassOf(const CStockInfo& stock) { return (WORD)(stock.m_code.wMarketType & 0xF000); }

CString BookPrice(int price, int previousClose, int unit, int decimals) {
  char text[48];
  FormatLongText(price, previousClose, unit, (short)decimals, text);
  return text;
}

CString BookVolume(long long shares, int hand) {
  char text[48];
  FormatDoubleText((double)shares, 0, std::max(1, hand), 0, text);
  text[0] = '?';
  return text;
}

CString BookLines(const CString& a, const CString& b, const CString& c, const CString& d) {
  return a + "\r\n" + b + "\r\n" + c + "\r\n" + d;
}

// Goes through a time value so that month and year ends carry over: 20241231 and 1 give 20250101.
// A date that does not convert gives 0, which OnDateCommand refuses.
int BookAddDays(int date, int days) {
  const CTime day = PackedDateToTime((UINT)date);
  if (day.GetTime() <= 0) return 0;
  const CTime moved(day.GetTime() + (time_t)days * 86400);
  return moved.GetYear() * 10000 + moved.GetMonth() * 100 + moved.GetDay();
}

}  // namespace

CGridHisBuySellOrder::CGridHisBuySellOrder(CWnd* owner) : CGridTrendDetail(owner) {
  SetColumnGroups(2);
  SetDisplayName("[买卖盘明细]");
}

CGridHisBuySellOrder::~CGridHisBuySellOrder() {
  UnregisterCommDataWindow(this);  // the window may be gone already; the list must still forget it
}

int CGridHisBuySellOrder::OnCreate(LPCREATESTRUCT cs) {
  if (CGridTrendDetail::OnCreate(cs) == -1) return -1;
  RegisterCommDataWindow(this);
  // Four lines of the grid's font a row.
  int height = 70;
  // A row is four text lines plus 4 pixels, so a font 16 pixels high gives 68. The 70 above stays
  // when no device context is to be had.
  if (CDC* dc = GetDC()) {
    CFont* old = dc->SelectObject(GetCellFont(1, 0));
    height = 4 * (int)dc->GetTextExtent("A", 1).cy + 4;
    dc->SelectObject(old);
    ReleaseDC(dc);
  }
  m_nDefRowHeight = height;
  return 0;
}

int CGridHisBuySellOrder::GetMarketDate() const {
  // Without a stock the date is 0, so OnDateCommand finds every positive date too late and changes
  // nothing.
  if (m_stock == nullptr) return 0;
  const MarketInfo* market = GetMarketInfoOfMarket(m_stock->m_code.wMarketType);
  // A market without its block stands for today as 1: pushes still enter today's page.
  return market ? market->nDate : 1;
}

void CGridHisBuySellOrder::SetupColumns(LPCSTR name) {
  // Clearing first keeps a second call from doubling the columns.
  DeleteColumns(-1, -1);
  for (int id = 11082; id <= 11087; ++id) AddColumnById(id);
  CGridTableDetailBase::SetupColumns(name);
}

int CGridHisBuySellOrder::SetScope(const ReportScope& scope, int flags) {
  const CStockInfo* before = m_stock;
  const int result = CGridTrendDetail::SetScope(scope, flags);
  // The page hands the grid its stock only: without its columns the rows would have no cells to
  // paint and the page would stay black.
  if (m_columns.GetSize() == 0) SetupColumns("");
  // The shown day returns to the market's date when the stock changes or no day is set yet.
  // Setting the scope again for the same stock keeps the day the user went to.
  if (m_stock && (m_stock != before || m_historyDate == 0))
    if (const MarketInfo* market = GetMarketInfoOfMarket(m_stock->m_code.wMarketType)) m_historyDate = market->nDate;
  return result;
}

void CGridHisBuySellOrder::ApplyRowList() { InitializeRows(0x200000, (int)m_records.size()); }

// Null means there is nothing to send: no stock, or a market class other than the four handled
// below. The output counts are zeroed first, so the caller reads 0 in that case. Otherwise the
// packet is a new[] buffer of 36 bytes.
BYTE* CGridHisBuySellOrder::BuildRequests(int* count, BYTE serial, SHORT* length, int, CPtrArray* stocksOut,
                                          CPtrArray*, CShortArray*) {
  if (count) *count = 0;
  if (length) *length = 0;
  if (m_stock == nullptr) return nullptr;
  const WORD cls = BookClassOf(*m_stock);
  WORD type;
  if (cls == 0x1000 || cls == 0x2000)
    type = kBookAnswer;
  else if (cls == 0x4000 || cls == 0x5000)
    type = kFuturesBook;
  else
    return nullptr;
  // OnAnswer compares the serial of an answer with this one, so a later request makes the answers
  // to earlier ones stale.
  m_nLastSerial = serial;
  // The trailing parentheses zero the buffer; bytes 3, 18 and 19 are written by no copy below and
  // go out as 0.
  BYTE* packet = new BYTE[BID_ASK_REQUEST_SIZE]();
  const DWORD requester = RequesterId();
  const SHORT units = (SHORT)0xFFF0, skip = -1, take = 0;
  // Today travels as 0, a past day as its number, such as 20241230. Reload has to know both forms
  // when it compares requests.
  const int date = m_historyDate == GetMarketDate() ? 0 : m_historyDate;
  memcpy(packet, &type, 2);
  packet[2] = serial;
  memcpy(packet + 4, &requester, 4);
  memcpy(packet + 8, &m_stock->m_code, 8);
  memcpy(packet + 16, &units, 2);
  memcpy(packet + 20, &m_stock->m_code, 8);
  memcpy(packet + 28, &skip, 2);
  memcpy(packet + 30, &take, 2);
  memcpy(packet + 32, &date, 4);
  if (length) *length = BID_ASK_REQUEST_SIZE;
  AddListedStock(stocksOut, m_stock);
  return packet;
}

CString CGridHisBuySellOrder::GetCaption() const {
  if (m_historyDate == GetMarketDate()) return "今日买卖盘明细";
  CString text;
  // For 20241230 the month comes from 202412 % 100 = 12.
  text.Format("%d年%d月%d日买卖盘明细", m_historyDate / 10000, m_historyDate / 100 % 100, m_historyDate % 100);
  return text;
}

void CGridHisBuySellOrder::Reload() {
  if (m_stock == nullptr) return;
  // Compares the stock code at offset 8 and the day at offset 32 of the last request, the places
  // where BuildRequests puts them. An asked day of 0 means today and so matches only while the
  // shown day is the market's date.
  if (m_lastRequest.size() == BID_ASK_REQUEST_SIZE && memcmp(m_lastRequest.data() + 8, &m_stock->m_code, 8) == 0) {
    const int asked = BookField<int>(m_lastRequest.data() + 32);
    if (asked == m_historyDate || (asked == 0 && m_historyDate == GetMarketDate())) return;
  }
  // The old rows go before the request is built, so the former day does not stand under the new
  // date while the answer is awaited, nor when no request can be built.
  m_records.clear();
  m_firstVolume = 0;
  DeleteNonFixedRows();
  ApplyRowList();
  const BYTE serial = (BYTE)NextRequestSerial(1);
  SHORT size = 0;
  BYTE* packet = BuildRequests(nullptr, serial, &size, 0, nullptr, nullptr, nullptr);
  if (packet == nullptr) return;
  m_lastRequest.assign(packet, packet + size);
  CPtrArray packets, stocks;
  CShortArray lengths;
  packets.Add(packet);
  lengths.Add(size);
  SendPackets(serial, packets, lengths, stocks, 2);
}

void CGridHisBuySellOrder::OnAnswer(const CommNotice* notice) {
  if (notice == nullptr || notice->nStage != 4 || notice->pData == nullptr || notice->nTotal < 20) return;
  const BYTE* packet = notice->pData;
  const int total = notice->nTotal;
  const WORD type = PacketWord(packet);
  // Pushes branch off here, ahead of the serial check that answers have to pass.
  if (type == 0x0A01) {
    int length = 0;
    if (const BYTE* record = FindQuoteRecord(packet, total, &length)) OnPushSnapshot(record, length);
    return;
  }
  if (type != kBookAnswer && type != kBookAnswerOther) return;
  // Only the answer to its own latest request: the 盘 pane of the same stock asks for today's
  // list, which would replace the past day's shown here.
  if (!AcceptAnswer(packet) || (BYTE)packet[2] != m_nLastSerial) return;
  if (!IsStockAnswer(packet) || total < 28) return;
  const int count = BookField<int>(packet + 24);
  // An answer without records leaves the present rows and date as they are.
  if (count < 1) return;
  m_records.clear();
  m_firstVolume = 0;
  const int date = BookField<int>(packet + 20);
  // A date in the answer replaces the one asked for, so that the caption and the test for pushes
  // follow the data that came.
  if (date != 0) m_historyDate = date;
  // Never more records than came.
  const int n = std::min(count, (total - 28) / kBookRecord);
  // With 220 bytes received, (220 - 28) / 96 gives 2 records even if the packet's count says 5.
  m_records.resize((size_t)std::max(n, 0));
  if (n > 0) memcpy(m_records.data(), packet + 28, (size_t)n * kBookRecord);
  DeleteNonFixedRows();
  ApplyRowList();
}

void CGridHisBuySellOrder::OnPushSnapshot(const BYTE* record, int length) {
  // The reads below reach the hand size at body + 104, hence 32 bytes of head and 106 of body as
  // the least length. A record whose DWORD at offset 12 is 0 is refused as well.
  if (record == nullptr || m_stock == nullptr || length < 32 + 106 || BookField<DWORD>(record + 12) == 0) {
    CString text;
    text.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Corvanex", ".\\GridHisBuySellOrder", 597,
                "历史买卖盘收到错误的主推实时数据包");
    WriteRunLog(text);
    return;
  }
  // Pushes never enter a past day.
  if (m_historyDate != GetMarketDate()) return;
  if (m_records.empty()) m_firstVolume = BookField<DWORD>(record + 12);
  const BYTE* body = record + 32;
  HisBookRecord r{};
  r.minute = BookField<SHORT>(record + 8);
  r.previousClose = m_stock->m_nPrevClose;
  // The body's latest price (the first word of the body is the day's open, not the trade).
  r.price = BookField<int>(body + 12);
  r.volume = BookField<int>(body + 16);
  // Each side is 40 bytes, five levels of a 4-byte price and a 4-byte volume: buy at body bytes 24
  // to 63, sell at 64 to 103.
  memcpy(r.buy, body + 24, sizeof r.buy);
  memcpy(r.sell, body + 64, sizeof r.sell);
  r.hand = BookField<SHORT>(body + 104);
  // The bytewise comparison works because the struct is packed and has no padding. Only the last
  // record is compared, so an equal snapshot further back does not matter.
  if (!m_records.empty() && memcmp(&m_records.back(), &r, sizeof r) == 0) return;
  m_records.push_back(r);
  // Without a window, or while the row count is fixed, the record is stored but the rows are not
  // laid out again.
  if (::IsWindow(m_hWnd) && !IsRowCountFixed()) ApplyRowList();
}

BOOL CGridHisBuySellOrder::FillDetailRow(int row, int index, int unit, int decimals, int) {
  // The index counts the fixed rows, while FillSnapshotRow counts records from 1: with one fixed
  // row, index 1 becomes record 1.
  return FillSnapshotRow(row, index - m_nFixedRows + 1, unit, decimals) != 0;
}

int CGridHisBuySellOrder::FillSnapshotRow(int row, int n, int unit, int decimals) {
  if (m_stock == nullptr || n < 1 || n > (int)m_records.size()) return 0;
  const WORD cls = BookClassOf(*m_stock);
  // Other market classes get no cell texts here, yet the row counts as written.
  if (cls != 0x1000 && cls != 0x2000) return 1;
  const HisBookRecord& r = m_records[(size_t)n - 1];
  const int hand = r.hand > 0 ? r.hand : 100;
  // Volumes are cumulative for the day, so a row shows the growth over the record before it: 1500
  // after 1200 gives 300. The first record has none before it and shows its whole volume.
  const long long before = n > 1 ? m_records[(size_t)n - 2].volume : 0;
  const CString trade = BookLines(CGridBuySellOrder::FormatSnapshotTime(m_stock, r.minute),
                                  BookPrice(r.price, r.previousClose, unit, decimals), BookVolume(r.volume - before, hand),
                                  r.price == r.buy[0] ? "-卖" : "+买");
  // A row number past the end appends a row, and the cells then go to the number InsertRow gave.
  if (row >= m_nRows) row = InsertRow("", -1);
  if (row < 0) return 0;
  SetCellText(row, kTradeColumn, trade, 5, nullptr);
  // Level k has its price at entry 2k and its volume at 2k + 1; k = 2 takes entries 4 and 5 into
  // column 11085.
  for (int k = 0; k < 5; ++k)
    SetCellText(row, kTradeColumn + 1 + k,
                BookLines(BookPrice(r.sell[2 * k], r.previousClose, unit, decimals), BookVolume(r.sell[2 * k + 1], hand),
                          BookPrice(r.buy[2 * k], r.previousClose, unit, decimals), BookVolume(r.buy[2 * k + 1], hand)),
                5, nullptr);
  return 1;
}

void CGridHisBuySellOrder::SortDetailRecords(int id) {
  auto key = [id](const HisBookRecord& r) -> double {
    if (id == kTradeColumn) return r.minute;
    // A level column sorts by its sell price: id 11084 is level 1 and reads sell[2]. Other ids
    // give equal keys, and the stable sort then keeps the order.
    if (id > kTradeColumn && id <= kTradeColumn + 5) return r.sell[2 * (id - kTradeColumn - 1)];
    return 0;
  };
  std::stable_sort(m_records.begin(), m_records.end(), [&](const HisBookRecord& a, const HisBookRecord& b) {
    return m_bSortAscending ? key(a) < key(b) : key(a) > key(b);
  });
  FillRange(GetCurrentPage());
}

BOOL CGridHisBuySellOrder::DrawDataCellItem(CDC* dc, int row, int, CRect rect, BOOL erase, int, CQvGridColumn*,
                                            CQvColumnDef*, CFont* font, CFont*, const GridHighlightStyle*,
                                            CQvGridItem* item) {
  if (!dc || !item) return FALSE;
  CFont* old = dc->SelectObject(font ? font : GetCellFont(row, 0));
  DrawMarkedLines(dc, rect, item->text, (item->state & GVIS_HIGHLIGHT) != 0, erase);
  dc->SelectObject(old);
  return TRUE;
}

// TRUE says the command was one of the three, even when the day stays the same; FALSE lets
// OnCommand pass it to the base class.
BOOL CGridHisBuySellOrder::OnDateCommand(int id) {
  if (id != ID_BID_ASK_CHOOSE_DATE && id != ID_BID_ASK_PREVIOUS_DAY && id != ID_BID_ASK_NEXT_DAY) return FALSE;
  if (PackedDateToTime((UINT)m_historyDate).GetTime() <= 0) return TRUE;
  int date = m_historyDate;
  if (id == ID_BID_ASK_CHOOSE_DATE) {
    if (!Host<CDialogHost>().ChooseBidAskDate(this, date) || date == m_historyDate) return TRUE;
  } else {
    date = BookAddDays(m_historyDate, id == ID_BID_ASK_PREVIOUS_DAY ? -1 : 1);
  }
  // Stops the step to the next day at the market's date, so on today's page that command does
  // nothing.
  if (date <= 0 || date > GetMarketDate()) return TRUE;
  m_historyDate = date;
  Reload();
  return TRUE;
}

BOOL CGridHisBuySellOrder::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Menu and accelerator commands come with lParam 0; a control's notification carries its window
  // handle and goes to the base class.
  if (lParam == 0 && OnDateCommand(LOWORD(wParam))) return TRUE;
  return CGridTrendDetail::OnCommand(wParam, lParam);
}

void CGridHisBuySellOrder::AddPageMenuItems(CMenu* popup, BOOL backMenu) {
  if (!popup) return;
  // The day before, the day after (never past the market's day) and a chosen day; in the short
  // menu of an empty day below 返回, in the table menu under its first entries.
  const BOOL later = m_historyDate < GetMarketDate();
  const int count = popup->GetMenuItemCount();
  // A table menu of seven entries takes the new ones from position 3, one of two entries at its
  // end. Each insertion moves the position on, which keeps the entries in order.
  int at = backMenu ? count : std::min(3, count);
  if (backMenu) popup->InsertMenu(at++, MF_BYPOSITION | MF_SEPARATOR, 0, (LPCSTR) nullptr);
  popup->InsertMenu(at++, MF_BYPOSITION | MF_STRING, ID_BID_ASK_PREVIOUS_DAY, "前一日");
  if (later) popup->InsertMenu(at++, MF_BYPOSITION | MF_STRING, ID_BID_ASK_NEXT_DAY, "后一日");
  popup->InsertMenu(at++, MF_BYPOSITION | MF_STRING, ID_BID_ASK_CHOOSE_DATE, "选择日期");
  if (!backMenu) popup->InsertMenu(at, MF_BYPOSITION | MF_SEPARATOR, 0, (LPCSTR) nullptr);
}

void CGridHisBuySellOrder::ShowContextMenu(int x, int y, const CQvCellId&) {
  // The page's menu, the short one while the day has no snapshots.
  for (CWnd* up = GetParent(); up; up = up->GetParent()) {
    if (auto* view = DYNAMIC_DOWNCAST(CViewCutPage, up)) {
      view->OnTableContextMenu(GetRowCount() > GetFixedRowCount() ? 0 : IDR_BACK_MENU, x, y);
      return;
    }
  }
  // Alone (no page around it) the grid offers its date entries itself.
  CTevMenu menu;
  menu.CreatePopupMenu();
  AddPageMenuItems(&menu, FALSE);
  CPoint at(x, y);
  ClientToScreen(&at);
  // TPM_RETURNCMD hands back the chosen id and TPM_NONOTIFY keeps the menu from sending
  // notifications, so the command is carried out below; 0 means the menu was dismissed.
  const int chosen = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y, this);
  if (chosen > 0) OnDateCommand(chosen);
}
