/*
 * Shows recent bid/ask snapshots of one stock as grid rows whose cells hold four lines each.
 * Answers in three record layouts are decoded into BidAskSnapshot and rebuild the grid through
 * ShowSnapshots, while a pushed quote is decoded into the same struct and appended; both end in
 * WriteRow. The first character of a line is a colour marker, which DrawMarkedLines strips and
 * MeasureRow leaves out of the widths. m_currentStock holds the stock last requested, so asking
 * for it again scrolls instead of fetching. m_lastOpenInterest is the base for the change on a
 * pushed futures row.
 */
#include "rightgrids/GridBuySellOrder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "app/MainFrm.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/RunLog.h"
#include "foundation/SharedUtils.h"
#include "grid/ctrl/GridLook.h"
#include "grid/table/PacketFields.h"
#include "localdata/LocalDiskLink.h"
#include "market/HKStaticData.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/QvChildFrame.h"

namespace {

// Positions come from the station: their difference is taken wide and kept in an int's range.
int InterestChange(int now, int before) {
  // With now at 2000000000 and before at -2000000000 the difference is 4000000000, cut to
  // 2147483647 instead of wrapping to a negative change.
  const long long change = (long long)now - before;
  return (int)std::clamp<long long>(change, INT_MIN, INT_MAX);
}

enum : WORD { SNAPSHOT_STOCK = 0x0602, SNAPSHOT_HK = 0x0607, SNAPSHOT_FUTURES = 0x0608 };
// Bytes per record in an answer. The parsers step by these sizes and cap the record count with
// them, so they must cover the offsets read: a stock record's last field starts at 60 + 8 * 4 = 92
// and ends at 96.
constexpr int kStockRecord = 96, kHKRecord = 84, kFuturesRecord = 58;
// Bytes of a pushed record the grid reads, by market class.
constexpr int kStockPush = 136, kHKPush = 140, kFuturesPush = 124;

// Copies the bytes instead of casting the pointer because fields may lie unaligned, such as the
// int at offset 6 of a futures record. It has no bounds check: callers compare the length first.
template <class T>
T At(const BYTE* p, int offset) {
  T v;
  memcpy(&v, p + offset, sizeof v);
  return v;
}

// The market class is the top four bits of the type, so 0x1201 and 0x1300 both give 0x1000.
WORD ClassOf(const CStockInfo& stock) { return (WORD)(stock.m_code.wMarketType & 0xF000); }

// Zero means the class has no snapshot request; BuildSnapshotRequest then sends nothing.
WORD SnapshotType(const CStockInfo& stock) {
  switch (ClassOf(stock)) {
    case 0x1000: return SNAPSHOT_STOCK;
    case 0x4000:
    case 0x5000: return SNAPSHOT_FUTURES;
    case 0x2000: return SNAPSHOT_HK;
    default: return 0;
  }
}

CString Price(const CStockInfo& stock, int value) {
  char text[48];
  FormatLongText(value, stock.m_nPrevClose, std::max(1, GetPriceUnitOfCode(&stock.m_code)),
                 GetDisplayPriceDecimals(&stock.m_code), text, 0);
  return text;
}

// A volume line: '?' in place of the sign.
CString Volume(int value, int hand) {
  char text[48];
  FormatLongText(value, 0, std::max(1, hand), 0, text, 0);
  text[0] = '?';
  return text;
}

// The placeholder for a value that does not exist. On a volume line its first character becomes
// the volume marker; the empty test is there because SetAt needs an existing character.
CString Missing(bool volume) {
  CString text = GetInvalidValueText();
  if (volume && !text.IsEmpty()) text.SetAt(0, '?');
  return text;
}

// The separator must stay the one that DrawMarkedLines and MeasureRow split on.
CString Lines(const CString& a, const CString& b, const CString& c, const CString& d) {
  return a + "\r\n" + b + "\r\n" + c + "\r\n" + d;
}

// The price steps of a Hong Kong stock's levels, in price units.
int StepAt(const CStockInfo& stock, int price) {
  // The step lookup takes a real price, the grid works in scaled integers. With a unit of 1000,
  // price 25000 is looked up as 25.0, and a step of 0.5 comes back as 500.
  const int unit = std::max(1, GetPriceUnitOfCode(&stock.m_code));
  return (int)(GetPriceStep((float)price / unit, stock.m_code.wMarketType) * unit);
}

// Hong Kong records carry just the best bid and ask price, so the deeper levels are counted out
// from them. The step is looked up once per side, at the best price: a best ask of 1000 with step
// 10 gives 1000, 1010, 1020, 1030, 1040, and the bids go down in the same way.
void FillHKLevels(const CStockInfo& stock, BidAskSnapshot& s, int bestBid, int bestAsk) {
  const int askStep = StepAt(stock, bestAsk), bidStep = StepAt(stock, bestBid);
  // The best prices come from the station: steps away from an extreme one stay within an int.
  auto clamped = [](long long v) { return (int)std::clamp<long long>(v, INT_MIN, INT_MAX); };
  for (int k = 0; k < 5; ++k) {
    s.askPrice[k] = clamped((long long)bestAsk + (long long)k * askStep);
    s.bidPrice[k] = clamped((long long)bestBid - (long long)k * bidStep);
  }
}

void LogBadPacket(LPCSTR what) {
  CString text;
  text.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Corvanex", "GridBuySellOrder", __LINE__, what);
  WriteRunLog(text);
}

}  // namespace

IMPLEMENT_DYNCREATE(CGridBuySellOrder, CGridRightBase)

BEGIN_MESSAGE_MAP(CGridBuySellOrder, CGridRightBase)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CGridBuySellOrder::CGridBuySellOrder() {
  // Cleared bytewise, padding included, because BuildSnapshotRequest compares the whole struct
  // with memcmp.
  memset(static_cast<void*>(&m_currentStock), 0, sizeof m_currentStock);
  SetDisplayName("[个股-右小图盘]");
  RegisterCommDataWindow(this);
}

CGridBuySellOrder::~CGridBuySellOrder() { UnregisterCommDataWindow(this); }

int CGridBuySellOrder::OnCreate(LPCREATESTRUCT cs) {
  if (CGridRightBase::OnCreate(cs) == -1) return -1;
  // A starting height; DrawDataCellItem replaces it once the font's real line height is known.
  m_nDefRowHeight = 86;
  SetFixedRowCount(0);
  return 0;
}

// The order of the ids fixes the column indexes used elsewhere: 0 for the time cell, 1 to 5 for
// the levels. The count must equal kBidAskColumns, or the fitting below falls back to the base
// class.
void CGridBuySellOrder::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  for (int id = 11082; id <= 11087; ++id) AddColumnById(id);
  CGridRightBase::SetupColumns(name);
}

// The stock is reported in stocksOut even when no packet results, as happens when the same stock
// is asked for again.
BYTE* CGridBuySellOrder::BuildRequests(int*, BYTE serial, SHORT* length, int, CPtrArray* stocksOut, CPtrArray*,
                                       CShortArray*) {
  CStockInfo* stock = GetContainerStock();
  if (stocksOut && stock) stocksOut->Add(stock);
  return BuildSnapshotRequest(stock, serial, length);
}

BYTE* CGridBuySellOrder::BuildSnapshotRequest(const CStockInfo* stock, BYTE serial, SHORT* size) {
  // Zeroed ahead of the early returns, so a null packet comes with size 0.
  if (size) *size = 0;
  if (!stock) return nullptr;
  const WORD type = SnapshotType(*stock);
  if (type == 0) return nullptr;
  // Rows must exist too: while no answer has filled the grid, the same stock is requested again.
  // The comparison covers the whole record, so a changed field such as the previous close also
  // leads to a new request.
  if (GetRowCount() > GetFixedRowCount() && memcmp(stock, &m_currentStock, sizeof m_currentStock) == 0) {
    // The same stock again: its newest snapshot comes into view.
    ScrollCellsBy(GetRowCount() - 1, 0, 0, 0);
    InvalidateGrid();
    return nullptr;
  }
  // The old stock's rows and open interest go now, before the answer arrives, so that pushes in
  // between do not mix with them.
  memcpy(static_cast<void*>(&m_currentStock), stock, sizeof m_currentStock);
  DeleteNonFixedRows();
  m_lastOpenInterest = 0;
  CRect grid;
  GetGridRect(grid);
  const int rowHeight = std::max(1, GetDefaultRowHeight(0));
  // Asks for as many snapshots as fit plus one partly visible row, at least 5. A grid 600 high
  // with rows of 86 gives 6 + 1 = 7.
  SHORT wanted = (SHORT)(grid.Height() / rowHeight + 1);
  if (wanted < 5) wanted = 5;
  BYTE* packet = NewCodeRequest(type, serial, RequesterId(), stock->m_code, 2, 36);
  memcpy(packet + 30, &wanted, 2);
  if (size) *size = 36;
  return packet;
}

// Takes two kinds of packet: pushed quotes, which append a row, and snapshot answers, which must
// match the latest serial and replace the rows.
void CGridBuySellOrder::OnAnswer(const CommNotice* notice) {
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nTotal < 20) return;
  const BYTE* packet = notice->pData;
  const int total = notice->nTotal;
  const WORD type = PacketWord(packet);
  if (type == 0x0A01) {
    const BYTE* record = nullptr;
    if (FindStockRecords(packet, total, &record, nullptr, nullptr) >= 0 && record) {
      CodeInfo code;
      memcpy(&code, record, sizeof code);
      // The record's nominal length is cut to the bytes left in the packet. AppendPushedSnapshot
      // relies on this to refuse a truncated record.
      const int length = (int)std::min<long long>(32 + QuotePartSize(code.wMarketType), packet + total - record);
      AppendPushedSnapshot(record, length);
    }
    return;
  }
  if (type != SNAPSHOT_STOCK && type != SNAPSHOT_HK && type != SNAPSHOT_FUTURES) return;
  // The serial drops late answers to an earlier request, which would otherwise overwrite the rows
  // of the stock now shown. The count field and the start of the records need 28 bytes.
  if ((BYTE)packet[2] != m_nLastSerial || !AcceptAnswer(packet) || total < 28) return;
  // The count is four bytes wide in stock answers and two in the others, yet the records start at
  // offset 28 in each.
  const int count = type == SNAPSHOT_STOCK ? PacketInt(packet + 24) : PacketShort(packet + 24);
  if (count <= 0) return;
  if (type == SNAPSHOT_STOCK) ParseStockSnapshots(packet + 28, count, total - 28);
  if (type == SNAPSHOT_HK) ParseHKSnapshots(packet + 28, count, total - 28);
  if (type == SNAPSHOT_FUTURES) ParseFuturesSnapshots(packet + 28, count, total - 28);
}

// Price and volume alternate, bids from offset 16 and asks from 56. For k = 2 the bid price is at
// 32, its volume at 36, the ask price at 72 and its volume at 76.
void CGridBuySellOrder::ParseStockSnapshots(const BYTE* records, int count, int bytes) {
  if (!records) return LogBadPacket("右小图\"盘\"收到不合法的BuySellOrderData数据包");
  CStockInfo* stock = GetContainerStock();
  if (!stock) return;
  // Never more records than came.
  count = std::min(count, bytes / kStockRecord);
  if (count <= 0) return;
  std::vector<BidAskSnapshot> rows((size_t)count);
  for (int i = 0; i < count; ++i) {
    const BYTE* r = records + (size_t)i * kStockRecord;
    BidAskSnapshot& s = rows[(size_t)i];
    s.minute = At<SHORT>(r, 0);
    s.volume = At<DWORD>(r, 4);
    s.price = At<int>(r, 8);
    for (int k = 0; k < 5; ++k) {
      s.bidPrice[k] = At<int>(r, 16 + 8 * k), s.bidVolume[k] = At<int>(r, 20 + 8 * k);
      s.askPrice[k] = At<int>(r, 56 + 8 * k), s.askVolume[k] = At<int>(r, 60 + 8 * k);
    }
  }
  // The hand size is read from the first record and applied to all rows.
  ShowSnapshots(rows.data(), count, GetHandSize(&stock->m_code, At<SHORT>(records, 2)), FALSE);
}

// Unlike the stock layout, the volumes are two plain arrays: five bids from offset 24, then five
// asks from 44. The prices come from FillHKLevels.
void CGridBuySellOrder::ParseHKSnapshots(const BYTE* records, int count, int bytes) {
  if (!records) return LogBadPacket("右小图\"盘\"收到不合法的HKBuySellOrderData数据包");
  CStockInfo* stock = GetContainerStock();
  if (!stock) return;
  count = std::min(count, bytes / kHKRecord);
  if (count <= 0) return;
  std::vector<BidAskSnapshot> rows((size_t)count);
  for (int i = 0; i < count; ++i) {
    const BYTE* r = records + (size_t)i * kHKRecord;
    BidAskSnapshot& s = rows[(size_t)i];
    s.minute = At<SHORT>(r, 0);
    s.volume = At<DWORD>(r, 4);
    s.price = At<int>(r, 8);
    FillHKLevels(*stock, s, At<int>(r, 16), At<int>(r, 20));
    for (int k = 0; k < 5; ++k) s.bidVolume[k] = At<int>(r, 24 + 4 * k), s.askVolume[k] = At<int>(r, 44 + 4 * k);
  }
  // Hong Kong volumes are shown in shares.
  ShowSnapshots(rows.data(), count, 1, FALSE);
}

// Futures records have one level, so the deeper levels of the struct stay zero and WriteRow does
// not read them. The reference interest is the base for rows whose open interest did not rise.
void CGridBuySellOrder::ParseFuturesSnapshots(const BYTE* records, int count, int bytes) {
  if (!records) return LogBadPacket("右小图\"盘\"收到不合法的FuturesBuySellOrderData数据包");
  if (!GetContainerStock()) return;
  count = std::min(count, bytes / kFuturesRecord);
  if (count <= 0) return;
  std::vector<BidAskSnapshot> rows((size_t)count);
  for (int i = 0; i < count; ++i) {
    const BYTE* r = records + (size_t)i * kFuturesRecord;
    BidAskSnapshot& s = rows[(size_t)i];
    s.minute = At<SHORT>(r, 0);
    s.volume = At<DWORD>(r, 2);
    s.price = At<int>(r, 6);
    s.openInterest = At<int>(r, 18);
    s.bidPrice[0] = At<int>(r, 22), s.bidVolume[0] = At<int>(r, 26);
    s.askPrice[0] = At<int>(r, 30), s.askVolume[0] = At<int>(r, 34);
    s.referenceInterest = At<int>(r, 38);
    for (int k = 0; k < 4; ++k) s.values[k] = At<int>(r, 42 + 4 * k);
  }
  ShowSnapshots(rows.data(), count, 1, TRUE);
}

// Rebuilds everything from an answer. `row` counts the rows really written, and the trimming and
// scrolling at the end depend on it.
void CGridBuySellOrder::ShowSnapshots(const BidAskSnapshot* snapshots, int count, int hand, BOOL futures) {
  CStockInfo* stock = GetContainerStock();
  if (!stock) return;
  DeleteNonFixedRows();
  const int first = GetFixedRowCount();
  int row = first;
  // Answer volumes are cumulative, rows show the part traded since the snapshot before: 1000,
  // 1500, 1200 become 1000, 500 and 1200.
  for (int i = 0; i < count; ++i, ++row) {
    const BidAskSnapshot& s = snapshots[i];
    // A smaller cumulative volume than the snapshot before starts the count again.
    const DWORD interval = i > 0 && s.volume > snapshots[i - 1].volume ? s.volume - snapshots[i - 1].volume : s.volume;
    int change = 0;
    if (futures) {
      // With a reference of 480, open interests of 500, 520 and 510 give changes of 20 (to the
      // reference), 20 (to the row before) and 30 (to the reference again).
      if (i > 0 && snapshots[i - 1].openInterest < s.openInterest) {
        change = InterestChange(s.openInterest, snapshots[i - 1].openInterest);
        m_lastOpenInterest = s.openInterest;
      } else {
        change = InterestChange(s.openInterest, s.referenceInterest);
      }
    }
    // When a row cannot be inserted, the loop stops with `row` still at the number written, so the
    // code below stays right.
    if (row >= GetRowCount() && InsertRow("", -1) < 0) break;
    WriteRow(row, *stock, s, (double)interval, hand, futures, change);
  }
  // Falls below `first` when nothing was written, which the scroll test below checks.
  const int last = row - 1;
  while (GetRowCount() > row) DeleteRow(GetRowCount() - 1);
  FitColumnsToWidth();
  if (last >= first) ScrollCellsBy(last, 0, 0, 0);
  InvalidateGrid();
}

void CGridBuySellOrder::WriteRow(int row, const CStockInfo& stock, const BidAskSnapshot& s, double interval, int hand,
                                 BOOL futures, int interestChange) {
  char volume[48];
  FormatDoubleText(interval, 0, std::max(1, hand), 0, volume, 0);
  volume[0] = '?';
  // A trade at the best bid counts as a sale; any other price, one between bid and ask included,
  // counts as a purchase.
  const bool sold = s.price == s.bidPrice[0];
  SetItemTextEx(row, 0,
                Lines(FormatSnapshotTime(&stock, s.minute), Price(stock, s.price), volume, sold ? "-卖" : "+买"), 9,
                FALSE);
  const int levels = futures ? 1 : 5;
  for (int k = 0; k < levels; ++k)
    SetItemTextEx(row, k + 1,
                  Lines(Price(stock, s.askPrice[k]), Volume(s.askVolume[k], futures ? 1 : hand),
                        Price(stock, s.bidPrice[k]), Volume(s.bidVolume[k], futures ? 1 : hand)),
                  9, FALSE);
  // Futures fill one level, so their columns 2 to 5 are free for open interest, the four extra
  // values and placeholders.
  if (!futures) return;
  char interest[48];
  FormatLongText(s.openInterest, 0, 1, 0, interest, 0);
  char change[48];
  FormatLongText(interestChange, 0, 1, 0, change, 0);
  change[0] = '?';
  SetItemTextEx(row, 2, Lines(interest, change, Missing(false), Missing(true)), 9, FALSE);
  // Volume puts '?' in front; a space there instead makes these two lines paint in the plain
  // colour. A marker has to remain, since drawing strips it.
  CString plain[2] = {Volume(s.values[0], 1), Volume(s.values[2], 1)};
  for (CString& text : plain) text.SetAt(0, ' ');
  SetItemTextEx(row, 3, Lines(plain[0], Volume(s.values[1], 1), plain[1], Volume(s.values[3], 1)), 9, FALSE);
  // Unused columns still get four lines. DrawDataCellItem derives the row height from a cell's
  // line count, so a shorter cell would keep changing the height against its neighbours.
  for (int c = 4; c <= 5; ++c)
    SetItemTextEx(row, c, Lines(Missing(false), Missing(true), Missing(false), Missing(true)), 9, FALSE);
}

// Decodes one pushed record by the class of the container's stock and appends it as the newest
// row. The volume is that of the last deal, so it is written as it stands, not subtracted from the
// row before.
void CGridBuySellOrder::AppendPushedSnapshot(const BYTE* record, int length) {
  CStockInfo* stock = GetContainerStock();
  if (!record || !stock || length < 16) return;
  const DWORD volume = At<DWORD>(record, 12);
  // Without a deal volume there is no trade to show.
  if (volume == 0) return;
  const WORD cls = ClassOf(*stock);
  const bool futures = cls == 0x4000 || cls == 0x5000, hk = cls == 0x2000;
  if (cls != 0x1000 && !futures && !hk) return;
  // Checked before the deeper fields are read. The last stock field, ask volume 5, starts at 100 +
  // 32 = 132 and ends at 136, the length required.
  if (length < (futures ? kFuturesPush : hk ? kHKPush : kStockPush)) return;
  BidAskSnapshot s;
  s.minute = At<SHORT>(record, 8);
  s.volume = volume;
  s.price = At<int>(record, 44);
  if (hk) {
    FillHKLevels(*stock, s, At<int>(record, 56), At<int>(record, 60));
    for (int k = 0; k < 5; ++k) s.bidVolume[k] = At<int>(record, 68 + 4 * k), s.askVolume[k] = At<int>(record, 88 + 4 * k);
    // Happens before the duplicate test, so the entry is updated even when the push adds no row.
    SetHKStaticEntry(&stock->m_code, At<int>(record, 136));
  } else if (futures) {
    s.openInterest = At<int>(record, 52);
    s.bidPrice[0] = At<int>(record, 56), s.bidVolume[0] = At<int>(record, 60);
    s.askPrice[0] = At<int>(record, 64), s.askVolume[0] = At<int>(record, 68);
    for (int k = 0; k < 4; ++k) s.values[k] = At<int>(record, 108 + 4 * k);
  } else {
    for (int k = 0; k < 5; ++k) {
      s.bidPrice[k] = At<int>(record, 56 + 8 * k), s.bidVolume[k] = At<int>(record, 60 + 8 * k);
      s.askPrice[k] = At<int>(record, 96 + 8 * k), s.askVolume[k] = At<int>(record, 100 + 8 * k);
    }
  }
  // Shares per hand of the stock's type, as for answers: where a quote answer's record keeps its
  // hand size, a push record of this layout keeps its ask 2 price.
  const int hand = hk || futures ? 1 : GetHandSize(&stock->m_code, 0);
  // Identical pushes add nothing: compare the column-0 text with the last row's.
  char shown[48];
  FormatDoubleText((double)volume, 0, std::max(1, hand), 0, shown, 0);
  shown[0] = '?';
  // Must be built exactly as WriteRow builds column 0, or repeated pushes would no longer match.
  // Changes in the deeper levels alone do not alter this text and so add no row.
  const CString head = Lines(FormatSnapshotTime(stock, s.minute), Price(*stock, s.price), shown,
                             s.price == s.bidPrice[0] ? "-卖" : "+买");
  const int rows = GetRowCount();
  if (rows > GetFixedRowCount() && GetItemText(rows - 1, 0) == head) return;
  int change = 0;
  if (futures) {
    // Rises alone are shown: 500 to 520 gives 20, then 510 gives 0. The base follows each appended
    // push, so a next value of 515 gives 5.
    change = m_lastOpenInterest < s.openInterest ? s.openInterest - m_lastOpenInterest : 0;
    m_lastOpenInterest = s.openInterest;
  }
  const int row = InsertRow("", -1);
  if (row < 0) return;
  WriteRow(row, *stock, s, (double)volume, hand, futures, change);
  FitPushedRow(row);
  ScrollCellsBy(row, 0, 0, 0);
  InvalidateGrid();
}

namespace {

constexpr int kCellPadding = 6;  // the text band's 2 + 3 pixels and the grid line
// Has to match the number of ids added in SetupColumns.
constexpr int kBidAskColumns = 6;

}  // namespace

// Raises the entries of `widths` and does not lower them, so calls for several rows gather the
// maximum. The caller sets the starting values.
void CGridBuySellOrder::MeasureRow(CDC* dc, int row, int* widths) {
  for (int c = 0; c < kBidAskColumns && c < GetColumnCount(); ++c) {
    const CString text = GetItemText(row, c);
    // `<=` lets a final empty line count, as in DrawMarkedLines. For "a\r\nb" start runs 0, 3, 6
    // and stops beyond the length of 4.
    for (int start = 0; start <= text.GetLength();) {
      int end = text.Find("\r\n", start);
      if (end < 0) end = text.GetLength();
      CString line = text.Mid(start, end - start);
      if (!line.IsEmpty() && (line[0] == '+' || line[0] == '-' || line[0] == ' ' || line[0] == '?')) line = line.Mid(1);
      if (!line.IsEmpty()) widths[c] = std::max(widths[c], (int)dc->GetTextExtent(line).cx + kCellPadding);
      start = end + 2;
    }
  }
}

// Measures all rows, shows as many levels as fit whole and gives the others zero width. The base
// class handles the case where the columns or the window are not there yet.
void CGridBuySellOrder::FitColumnsToWidth() {
  if (GetColumnCount() != kBidAskColumns || !::IsWindow(m_hWnd)) return CGridRightBase::FitColumnsToWidth();
  CRect client;
  GetClientRect(&client);
  const int width = std::max(0, client.Width() - 2);
  int need[kBidAskColumns] = {};
  {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetCellFont(GetFixedRowCount(), 0));
    // Empty rows still want room for a time and a price.
    need[0] = (int)dc.GetTextExtent("00:00").cx + kCellPadding;
    for (int c = 1; c < kBidAskColumns; ++c) need[c] = (int)dc.GetTextExtent("00.00").cx + kCellPadding;
    for (int r = 0; r < GetRowCount(); ++r) MeasureRow(&dc, r, need);
    dc.SelectObject(old);
  }
  // Adds levels while they still fit. With a width of 300, 60 for column 0 and 70 per level, the
  // sum goes 60, 130, 200, 270; a fourth level would make 340, so three are shown.
  int used = need[0], shown = 0;
  while (shown < kBidAskColumns - 1 && used + need[shown + 1] <= width) used += need[++shown];
  // Level 1 stays even where it does not fit, hence the sum is taken anew.
  shown = std::max(shown, 1);
  used = need[0];
  for (int c = 1; c <= shown; ++c) used += need[c];
  // What is left over goes to the shown columns alike.
  const int spare = std::max(0, width - used);
  // Pixels left by the division go one each to the first columns, so the widths add up exactly: 30
  // spare over 4 columns gives 8, 8, 7, 7.
  for (int c = 0; c < kBidAskColumns; ++c) {
    const int share = c <= shown ? spare / (shown + 1) + (c < spare % (shown + 1) ? 1 : 0) : 0;
    SetColumnWidth(c, c <= shown ? need[c] + share : 0);
  }
  m_shownLevels = shown;
  InvalidateGrid();
}

// Measures just the new row, which keeps frequent pushes cheap; the full fit over all rows runs
// when a visible column is too narrow.
void CGridBuySellOrder::FitPushedRow(int row) {
  if (GetColumnCount() != kBidAskColumns || !::IsWindow(m_hWnd)) return;
  int need[kBidAskColumns] = {};
  {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetCellFont(GetFixedRowCount(), 0));
    MeasureRow(&dc, row, need);
    dc.SelectObject(old);
  }
  for (int c = 0; c <= m_shownLevels; ++c)
    if (need[c] > GetColumnWidth(c)) return FitColumnsToWidth();
}

// Turns an offset into clock time using the market's first two sessions. For sessions 9:30-11:30
// and 13:00-15:00 the length is 121: offset 0 gives 09:30, 120 gives 11:30 and 121 gives 121 + 781
// - 121 = 781, or 13:01. Without a session table the offset itself is taken as the minute of the
// day.
CString CGridBuySellOrder::FormatSnapshotTime(const CStockInfo* stock, int minute) {
  int count = 0;
  const TradingSession* sessions = stock ? GetTradingSessions(stock->m_code.wMarketType, &count) : nullptr;
  int clock = minute;
  if (sessions && count > 0) {
    const int first = sessions[0].nOpen, length = sessions[0].nClose - sessions[0].nOpen + 1;
    const int second = count > 1 ? sessions[1].nOpen + 1 : first + length;
    // Offset `length` is the second session's first minute (13:01), not past the first's close.
    clock = minute >= length && count > 1 ? minute + second - length : minute + first;
  }
  // Wraps into one day, negatives too: 1500 becomes 01:00 and -30 becomes 23:30.
  clock = ((clock % 1440) + 1440) % 1440;
  CString text;
  text.Format("%02d:%02d", clock / 60, clock % 60);
  return text;
}

void CGridBuySellOrder::OnLButtonDblClk(UINT, CPoint) {
  // The full bid/ask detail page of the stock (Ctrl+P).
  if (CFrameWnd* frame = GetActiveChildFrame()) frame->SendMessage(WM_COMMAND, 26233, 0);
}

int DrawMarkedLines(CDC* dc, const CRect& rect, const CString& cell, BOOL highlight, BOOL erase) {
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  if (highlight)
    dc->FillSolidRect(rect, GridRowBarColor());
  else if (erase || GridColor("背景") != 0)
    dc->FillSolidRect(rect, GridColor("背景"));
  const int height = std::max(1, (int)dc->GetTextExtent("A", 1).cy);
  // An empty cell shows the placeholder and so counts as one line.
  const CString text = cell.IsEmpty() ? GetInvalidValueText() : cell;
  int lines = 0, top = rect.top + 2;
  for (int start = 0; start <= text.GetLength(); ++lines) {
    int end = text.Find("\r\n", start);
    if (end < 0) end = text.GetLength();
    CString line = text.Mid(start, end - start);
    const char marker = line.IsEmpty() ? ' ' : line[0];
    const COLORREF colour = marker == '+' ? GridColor("上涨") : marker == '-' ? GridColor("下跌")
                            : marker == '?'                    ? GridColor("现手")
                                                               : GridColor("平盘");
    if (marker == '+' || marker == '-' || marker == ' ' || marker == '?') line = line.Mid(1);
    dc->SetTextColor(colour);
    // The 2 and 3 pixels left free here are part of kCellPadding; change them together.
    CRect band(rect.left + 2, top, rect.right - 3, top + height);
    // A column that gave way (no width) shows nothing: right-aligned, its text would fall over
    // the column before it.
    if (band.right > band.left) dc->DrawText(line, line.GetLength(), &band, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    top += height;
    start = end + 2;
  }
  dc->SetBkMode(oldMode);
  return lines;
}

// Paints the cell, then corrects the row height from what was painted: four lines of 16 pixels
// want 4 * 16 + 4 = 68. A mismatch resizes the non-fixed rows and repaints; once the height
// agrees, no further repaint is asked for.
BOOL CGridBuySellOrder::DrawDataCellItem(CDC* dc, int row, int, CRect rect, BOOL erase, int, CQvGridColumn*,
                                         CQvColumnDef*, CFont* font, CFont*, const GridHighlightStyle*,
                                         CQvGridItem* item) {
  if (!dc || !item) return FALSE;
  CFont* oldFont = dc->SelectObject(font ? font : GetCellFont(row, 0));
  const int height = std::max(1, (int)dc->GetTextExtent("A", 1).cy);
  const int lines = DrawMarkedLines(dc, rect, item->text, (item->state & GVIS_HIGHLIGHT) != 0, erase);
  dc->SelectObject(oldFont);
  // Rows fit their four lines.
  const int wanted = lines * height + 4;
  if (wanted != GetRowHeight(row) && row >= GetFixedRowCount()) {
    m_nDefRowHeight = wanted;
    SetRowHeights(wanted, GetFixedRowCount(), -1);
    InvalidateGrid();
  }
  return TRUE;
}
