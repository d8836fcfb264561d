// Answers that go into the market intraday files: quotes into the codes' records, ticks into the
// tick ring, minute points merged into the day's points, field by field.
#include "localdata/AnswerSaver.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/MarketIntraday.h"
#include "localdata/PacketField.h"
#include "localdata/StoreFile.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "companions/RecvSend/PacketTypes.h"

namespace {

constexpr char kSaverSource[] = "DiVaduWriteData";
constexpr int kQuoteRecordHead = 32;   // code and trade block before the market part
constexpr int kSaverTradeBlockSize = 24;
constexpr int kTickDayQuoteAt = 40;

void ReportCut(int line, WORD type, int length) {
  CString text;
  text.Format("answer 0x%04X of %d bytes shorter than its count", (int)type, length);
  ReportStoreError(STORE_MODULE, kSaverSource, line, text);
}

// 0x0201 and 0x0203: code, trade block and market part per record.
int SaveQuotes(const BYTE* answer, int length) {
  const SHORT count = Field<SHORT>(answer, 16);
  BOOL written = FALSE;
  int at = 20;
  for (int i = 0; i < count; ++i) {
    const CodeInfo code = length - at >= kQuoteRecordHead ? Field<CodeInfo>(answer, at) : CodeInfo{};
    const int size = QuotePartSize(code.wMarketType);
    if (length - at < kQuoteRecordHead + size) {
      ReportCut(__LINE__, Field<WORD>(answer, 0), length);
      break;
    }
    // A sorted page sends codes it cannot rank as the code alone: that is no quote, and the
    // stored one stays.
    const BYTE* parts = answer + at + sizeof(CodeInfo);
    const int partsSize = kQuoteRecordHead - (int)sizeof(CodeInfo) + size;
    if (std::any_of(parts, parts + partsSize, [](BYTE b) { return b != 0; })) {
      if (size > 0) written |= WriteQuotePart(&code, answer + at + kQuoteRecordHead, QUOTE_MARKET_OFFSET, (SHORT)size);
      written |= WriteQuotePart(&code, parts, QUOTE_COMMON_OFFSET, kSaverTradeBlockSize);
    }
    // A record without a market part has no size to step by.
    if (size == 0) break;
    at += kQuoteRecordHead + size;
  }
  return written ? 1 : 0;
}

// 0x0305: the code's last quote; its ticks go to the tick file.
int SaveTickDayQuote(const BYTE* answer, int length) {
  const CodeInfo code = Field<CodeInfo>(answer, 8);
  const int size = QuotePartSize(code.wMarketType);
  if (length < kTickDayQuoteAt + size) {
    ReportCut(__LINE__, DATA_TICKS, length);
    return 0;
  }
  if (size > 0 && !WriteQuotePart(&code, answer + kTickDayQuoteAt, QUOTE_MARKET_OFFSET, (SHORT)size)) return 0;
  return WriteQuotePart(&code, answer + 16, QUOTE_COMMON_OFFSET, kSaverTradeBlockSize) ? 1 : 0;
}

// 0x0603: the latest ticks into the ring; the day's points stay.
int SaveLastTicks(const BYTE* answer, int length) {
  const int count = Field<int>(answer, 16);
  if (count <= 0) return 0;
  if ((length - 20) / (int)sizeof(TickItem) < count) {
    ReportCut(__LINE__, 0x0603, length);
    return 0;
  }
  const CodeInfo code = Field<CodeInfo>(answer, 8);
  return StoreCodeIntraday(&code, nullptr, nullptr, reinterpret_cast<const TickItem*>(answer + 20), count, nullptr, 0);
}

}  // namespace

int StoreTrendAnswer(const BYTE* answer, int length) {
  if (answer == nullptr || length < (int)sizeof(RequestHead)) return 0;
  const RequestHead* head = reinterpret_cast<const RequestHead*>(answer);
  if (FindStockOrLog(head) == nullptr) return 0;
  if (head->wType == 0x0603) return SaveLastTicks(answer, length);
  const TrendItemLayout* layout = FindTrendItemLayout(head->wType);
  if (layout == nullptr) return 0;
  if (length < layout->nItemsAt) {
    ReportCut(__LINE__, head->wType, length);
    return 0;
  }
  const int count = Field<SHORT>(answer, layout->nCountAt);
  if (count <= 0) return 0;
  if ((length - layout->nItemsAt) / layout->nItemSize < count) {
    ReportCut(__LINE__, head->wType, length);
    return 0;
  }
  // Each answer carries some fields of the points; the others keep what earlier answers stored.
  const CodeInfo code = head->code;
  CDataBuffer data;
  int stored = 0;
  const TrendPoint* old = ReadTrendPoints(&code, &data, &stored);
  std::vector<TrendPoint> points((size_t)count, TrendPoint{});
  for (int i = 0; i < count; ++i) {
    if (old && i < stored) points[i] = old[i];
    const BYTE* item = answer + layout->nItemsAt + (size_t)layout->nItemSize * i;
    BYTE* point = reinterpret_cast<BYTE*>(&points[i]);
    for (const TrendItemLayout::Field& f : layout->fields)
      if (f.bySize) memcpy(point + f.byPoint, item + f.byItem, f.bySize);
  }
  if (layout->nTradeAt)
    return StoreCodeIntraday(&code, answer + layout->nQuoteAt, answer + layout->nTradeAt, nullptr, 0, points.data(),
                             count);
  if (layout->nQuoteSize) WriteQuotePart(&code, answer + layout->nQuoteAt, QUOTE_MARKET_OFFSET, (SHORT)layout->nQuoteSize);
  return StoreCodeIntraday(&code, nullptr, nullptr, nullptr, 0, points.data(), count);
}

int SaveIntradayAnswer(const BYTE* answer, int length) {
  if (answer == nullptr || length < (int)sizeof(RequestHead)) return 0;
  switch (Field<WORD>(answer, 0)) {
    case PACKET_QUOTES:
    case PACKET_SORTED_PAGE:
      return length >= 20 ? SaveQuotes(answer, length) : 0;
    case PACKET_FIELD_QUOTES:
      return ApplyMaskedQuotes(answer, length) ? 1 : 0;
    case DATA_TICKS:
      return FindStockOrLog(reinterpret_cast<const RequestHead*>(answer)) ? SaveTickDayQuote(answer, length) : 0;
    default:
      return StoreTrendAnswer(answer, length);
  }
}
