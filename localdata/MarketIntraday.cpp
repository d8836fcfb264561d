/*
 * Keeps a code's latest quote, ticks and minute points in its market's intraday file and reads
 * them back. Quote parts go into the payload of the code's record, while the tick ring and the
 * day's points form one data block. Reads and writes for a code get their file through
 * OpenMarketIntradayFile, so without a ready market file nothing is read or stored.
 * StoreCodeIntraday and FillStockQuoteRecord work in static buffers, so two calls of the same one
 * must not overlap.
 */
#include "localdata/MarketIntraday.h"

#include "foundation/RunLog.h"
#include "foundation/SharedUtils.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/StoreFile.h"
#include "market/CodeHashTable.h"
#include "market/CodeListFile.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include "companions/RecvSend/PacketTypes.h"

namespace {

// Bounds the static block in StoreCodeIntraday, so IntradayDayPoints must not return more than
// this.
constexpr int kMaxDayPoints = 1441;
// Must stay 4 * kMainFields, as kTradeBlockSize must stay 4 * kExtraFields: ApplyMaskedQuotes
// writes its int arrays back with these byte sizes.
constexpr int kQuoteStockPart = 112;
constexpr int kTradeBlockSize = 24;
constexpr int kMaskedItemsAt = 28;
constexpr int kMainFields = 28;   // the market part's 32-bit slots
constexpr int kExtraFields = 6;   // the trade block's

double FinanceValueOrZero(double value) { return value == INVALID_FIELD_VALUE ? 0.0 : value; }

// The offsets of a row fit together: for 0x0301 the 24-byte trade block at 20 ends at 44, where
// the 112-byte market part starts, and that ends at 156, the first item. A field {24, 8, 2} pairs
// two bytes at 24 of the stored point with offset 8 of the item.
const TrendItemLayout kTrendLayouts[] = {
    {0x0301, 16, 156, 8, 44, 112, 20, {{0, 0, 4}, {4, 4, 4}}},
    {PACKET_OVERLAY_TREND, 16, 156, 8, 44, 112, 20, {{0, 0, 4}, {4, 4, 4}}},
    {PACKET_BUY_SELL_FORCE, 16, 20, 8, 0, 0, 0, {{12, 0, 4}, {16, 4, 4}}},
    {0x060B, 16, 20, 4, 0, 0, 0, {{20, 0, 4}}},
    {0x0702, 96, 100, 16, 16, 80, 0, {{0, 0, 4}, {4, 4, 4}, {24, 8, 2}, {26, 10, 2}, {28, 12, 2}}},
    {0x0703, 96, 100, 8, 16, 80, 0, {{0, 0, 4}, {4, 4, 4}}},
    {0x0704, 96, 100, 12, 16, 80, 0, {{0, 0, 4}, {4, 4, 4}, {32, 8, 4}}},
    {0x0705, 96, 100, 16, 16, 80, 0, {{0, 0, 4}, {4, 4, 4}, {24, 8, 2}, {26, 10, 2}, {28, 12, 2}}},
    {0x0706, 96, 100, 16, 16, 80, 0, {{0, 0, 4}, {4, 4, 4}, {12, 8, 4}, {16, 12, 4}}},
};

}  // namespace

const TrendItemLayout* FindTrendItemLayout(WORD type) {
  for (const TrendItemLayout& layout : kTrendLayouts)
    if (layout.wType == type) return &layout;
  return nullptr;
}

// The result points into `data`, so it is valid only as long as that buffer. A block that holds
// just the ring gives a non-null result with a count of 0, so callers must look at the count too.
const TrendPoint* ReadTrendPoints(const CodeInfo* code, CDataBuffer* data, int* count, CodeIndexRecord* record) {
  if (count) *count = 0;
  CMassDataFile* file;
  if (code == nullptr || data == nullptr || !OpenMarketIntradayFile(code, &file)) return nullptr;
  const CodeIndexLocator* locator = file->FindLocator(code);
  // Kept from the locator so that a read which comes back shorter can be told from a whole block.
  const int promised = locator ? locator->nDataLength : 0;
  // A kill inside the last block written leaves its file short: the minutes that arrived whole
  // are read, the torn one is not.
  const bool read = file->ReadDataAsFarAsStored(code, data, record, record ? (int)sizeof *record : 0) != nullptr;
  if (read && data->Length >= TICK_RING_SIZE) {
    const int points = TrendPointCount(data->Length);
    if (data->Length < promised) {
      CString why;
      why.Format("block of %s cut at %d of %d bytes: %d whole minutes read", (LPCSTR)GetCodeText(code), data->Length,
                 promised, points);
      ReportRefusedFile("MassDataFile", __LINE__, GetMarketFileName(GetMarketList(MarketOfType(code->wMarketType)), "fen", TRUE), why);
    }
    // Drops the bytes of a torn last point, so the length agrees with the count.
    data->Length = TICK_RING_SIZE + points * (int)sizeof(TrendPoint);
    if (count) *count = points;
    return reinterpret_cast<const TrendPoint*>(data->Data + TICK_RING_SIZE);
  }
  // A zero offset counts as no block stored for the code, which is no fault and is not logged.
  if (locator && locator->nDataOffset != 0) {
    CString why;
    why.Format("block of %s cut short (%d bytes)", (LPCSTR)GetCodeText(code), locator->nDataLength);
    ReportRefusedFile("MassDataFile", __LINE__, GetMarketFileName(GetMarketList(MarketOfType(code->wMarketType)), "fen", TRUE), why);
  }
  data->Free();
  return nullptr;
}

BOOL OpenMarketIntradayFile(const CodeInfo* code, CMassDataFile** file) {
  CMassDataFile* found = code ? ReadyMassFile(*code) : nullptr;
  if (file) *file = found;
  return found != nullptr;
}

// A rebuild deletes the old file object and its locators before anything is opened again. With an
// empty list the new object stays attached although the result is FALSE, so a later call finds it
// and goes straight on to Load.
BOOL OpenMarketMassFile(CStockList* list, BOOL rebuild) {
  if (list == nullptr || GetMarketFileName(list, "fen", TRUE).IsEmpty()) return FALSE;
  if (rebuild) {
    // The codes changed: the old locators go with the old file.
    ReleaseMassDataFile(list, TRUE);
    DeleteStaleMassFile(list);
  }
  auto* file = static_cast<CMassDataFile*>(list->m_pMassFile);
  if (file == nullptr) {
    file = new CMassDataFile(list, FALSE);
    list->m_pMassFile = file;
  }
  if (list->GetCount() <= 0) return FALSE;
  return file->Load(list, rebuild) == 1;
}

void OpenAllMassFiles() {
  ForEachMarket([](int, CStockList* list) {
    // The result is ignored and the walk goes on, so one market that does not open leaves the
    // others unaffected.
    OpenMarketMassFile(list, FALSE);
    return false;
  });
}

BOOL WriteQuotePart(const CodeInfo* code, const void* data, SHORT offset, SHORT length) {
  CMassDataFile* file;
  return OpenMarketIntradayFile(code, &file) && file->WritePayload(code, data, offset, length);
}

BOOL WriteCodeData(const CodeInfo* code, const void* block, int length, int capacity) {
  CMassDataFile* file;
  return OpenMarketIntradayFile(code, &file) && file->WriteData(code, block, length, capacity);
}

// A day of n minutes has n + 1 points: 330 gives 331, and 2000 is held to 1441. An unknown type
// counts as 0 minutes and gets TREND_DAY_POINTS.
int IntradayDayPoints(const CodeInfo* code) {
  const StockTypeInfo* entry = code ? GetStockTypeEntry(code->wMarketType) : nullptr;
  const int minutes = entry ? entry->nDayMinutes : 0;
  return minutes > TREND_DAY_POINTS ? std::min(minutes, kMaxDayPoints - 1) + 1 : TREND_DAY_POINTS;
}

// Ticks win when both ticks and points are given; the points are then not stored. The result
// speaks for the data block alone: quote parts are written first and stay written even when FALSE
// follows.
BOOL StoreCodeIntraday(const CodeInfo* code, const void* quotePart, const void* tradeBlock, const TickItem* ticks,
                       int tickCount, const TrendPoint* points, int pointCount) {
  if (!OpenMarketIntradayFile(code, nullptr)) return FALSE;
  if (quotePart) {
    const int size = QuotePartSize(code->wMarketType);
    if (size > 0) WriteQuotePart(code, quotePart, QUOTE_MARKET_OFFSET, (SHORT)size);
    if (tradeBlock) WriteQuotePart(code, tradeBlock, QUOTE_COMMON_OFFSET, kTradeBlockSize);
  }
  // One block of a whole day at most; a new block is reserved at that size so that the day's
  // later points are written in place.
  static BYTE block[TICK_RING_SIZE + sizeof(TrendPoint) * kMaxDayPoints];
  const int dayPoints = IntradayDayPoints(code);
  const int capacity = IntradayBlockCapacity(dayPoints);
  // The buffer still holds the previous code's bytes, which would otherwise show up in a ring that
  // is only partly filled.
  memset(block, 0, (size_t)capacity);
  int length = TICK_RING_SIZE;
  if (ticks && tickCount > 0) {
    // Keeps the newest ticks: of 30 with room for 18, items 12 to 29 are copied. Fewer than 18
    // fill the ring from its front and leave zeros behind them.
    const int kept = std::min(tickCount, TICK_RING_SIZE / (int)sizeof(TickItem));
    memcpy(block, ticks + (tickCount - kept), kept * sizeof(TickItem));
  } else {
    if (points == nullptr || pointCount < 1) return FALSE;
    // Points are cut at the other end: the first dayPoints are kept, and the length covers just
    // those.
    const int kept = std::min(pointCount, dayPoints);
    memcpy(block + TICK_RING_SIZE, points, kept * sizeof(TrendPoint));
    length += kept * (int)sizeof(TrendPoint);
  }
  return WriteCodeData(code, block, length, capacity);
}

BOOL ApplyMaskedQuotes(const void* answer, int length) {
  if (answer == nullptr || length < kMaskedItemsAt) return FALSE;
  const BYTE* bytes = static_cast<const BYTE*>(answer);
  DWORD mainMask, extraMask;
  int dataLength;
  memcpy(&mainMask, bytes + 16, 4);
  memcpy(&extraMask, bytes + 20, 4);
  memcpy(&dataLength, bytes + 24, 4);
  if (dataLength <= 0) return FALSE;
  // Bits beyond the 28 and 6 slots are dropped, since the arrays below have no place for them.
  mainMask &= (1u << kMainFields) - 1;
  extraMask &= (1u << kExtraFields) - 1;
  // The masks are shared by the whole answer, so its items have one size: 5 main bits and 2 extra
  // bits give 8 + 4 * 7 = 36 bytes.
  const int itemSize = (int)sizeof(CodeInfo) + 4 * (std::popcount(mainMask) + std::popcount(extraMask));
  // Takes the shorter of the length the answer declares and the bytes that arrived.
  const BYTE* end = bytes + kMaskedItemsAt + std::min(dataLength, length - kMaskedItemsAt);
  for (const BYTE* item = bytes + kMaskedItemsAt; end - item >= itemSize; item += itemSize) {
    CodeInfo code;
    memcpy(&code, item, sizeof code);
    if (CategoryNibble(code.wMarketType) != CATEGORY_DOMESTIC || IsIndexKind(code.wMarketType)) continue;
    CMassDataFile* file;
    CodeIndexRecord record;
    if (!OpenMarketIntradayFile(&code, &file) || !file->ReadRecord(&code, &record, sizeof record)) continue;
    int market[kMainFields], trade[kExtraFields];
    // Starting from the stored values is what preserves the fields absent from the masks, because
    // both parts are written back whole.
    memcpy(market, record.payload + QUOTE_MARKET_OFFSET, sizeof market);
    memcpy(trade, record.payload + QUOTE_COMMON_OFFSET, sizeof trade);
    UnpackMaskedValues(item, mainMask, extraMask, market, trade, nullptr);
    file->WritePayload(&code, market, QUOTE_MARKET_OFFSET, kQuoteStockPart);
    file->WritePayload(&code, trade, QUOTE_COMMON_OFFSET, kTradeBlockSize);
  }
  return TRUE;
}

// The snapshot is cleared before the quote is read, so a failed read also wipes what an earlier
// caller still points to.
StockQuoteRecord* FillStockQuoteRecord(const CStockInfo* stock) {
  static StockQuoteRecord snapshot;
  if (stock == nullptr) return nullptr;
  memset(static_cast<void*>(&snapshot), 0, sizeof snapshot);
  if (const CurrentFinance* finance = FindFinanceRecord(&stock->m_code)) {
    snapshot.dShares = FinanceValueOrZero(GetScaledShareField(finance, &stock->m_code));
    snapshot.dEarnings = FinanceValueOrZero(GetExtraFieldValue(finance, 11195));
  }
  snapshot.nDayMinutes = GetDayMinuteCount(stock->m_code.wMarketType);
  CMassDataFile* file;
  CodeIndexRecord record;
  if (!OpenMarketIntradayFile(&stock->m_code, &file) || !file->ReadRecord(&stock->m_code, &record, sizeof record))
    return nullptr;
  BYTE* out = reinterpret_cast<BYTE*>(&snapshot);
  memcpy(out, stock, sizeof(CStockInfo));
  // These two copies run on over the fields after nMinute and nOpen, so the order and sizes of
  // those fields must match the stored bytes.
  memcpy(out + offsetof(StockQuoteRecord, nMinute), record.payload + QUOTE_COMMON_OFFSET, kTradeBlockSize);
  memcpy(out + offsetof(StockQuoteRecord, nOpen), record.payload + QUOTE_MARKET_OFFSET, kQuoteStockPart);
  return &snapshot;
}

CStockInfo* FindStockOrLog(const RequestHead* packet) {
  if (packet == nullptr) {
    WriteRunLog("实时数据保存:数据头错误");
    return nullptr;
  }
  if (packet->code.wMarketType == 0) return nullptr;
  return FindStockByCode(&packet->code, FALSE);
}

CurrentFinance* FindFinanceRecordOfCode(const CodeInfo* code, int) { return FindFinanceRecord(code); }

int GetExRightsFwd(const CodeInfo* code, CExRightsList& items) { return GetExRights(code, items); }

CCodeHashTable& GetStoreCodeTable() {
  // Built on the first call and shared by all callers until the process ends.
  static CCodeHashTable table;
  return table;
}

int* FindStoreCodeIndex(const CodeInfo* code) { return GetStoreCodeTable().LookupCode(code); }
