// The local-disk link's answers to the intraday requests: trend and index trend points and the
// last ticks from the market intraday file, whole tick days and stored days from the history
// files. Each answer has the bytes a server sends; what cannot be served gets no answer.
#include "localdata/EtfFile.h"
#include "localdata/HisDataBaseFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/MarketIntraday.h"
#include "localdata/PacketField.h"
#include "localdata/ReportServing.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "companions/RecvSend/PacketTypes.h"

namespace {

constexpr int kIntradayCodeAt = 20;
constexpr int kServingTradeBlockSize = 24;
constexpr int kStockPartSize = 112;
// The number of whole ticks the ring can hold, used to cap a request for the last ticks.
constexpr int kRingTicks = TICK_RING_SIZE / (int)sizeof(TickItem);

// The type T decides how many bytes are written, so callers name it where the field's width
// matters. The answer must already be long enough for offset plus that size. Copying bytes also
// avoids any demand on the offset's alignment.
template <class T>
void Put(std::vector<BYTE>& answer, int offset, T value) {
  memcpy(answer.data() + offset, &value, sizeof value);
}

// The request must reach past the code at byte 20; callers check the length first.
CodeInfo RequestCode(const RequestHead* request) { return Field<CodeInfo>(request, kIntradayCodeAt); }

// Gives 0 for an unknown market, which callers treat as having no date and so no answer.
int MarketDate(const CodeInfo& code) {
  const MarketInfo* info = GetMarketInfoOfMarket(code.wMarketType);
  return info ? info->nDate : 0;
}

// One stored day of the code's history file of `kind`. A missing file is not made, and a file of
// another kind is refused, never started over by a read.
bool ReadHistoryDay(const CodeInfo& code, WORD fileType, int kind, CDataBuffer* day, void* entry, int selector,
                    int skip, int count) {
  // The market's date is needed even when the selector names a date, because ReadDay takes it as
  // the current day.
  const int date = MarketDate(code);
  if (date == 0) return false;
  const CString path = GetLocalDataFileName(&code, fileType, NAME_NORMAL, "", nullptr);
  CFileStatus status;
  // The test for existence has to come first, since constructing the file object would create a
  // missing file.
  if (path.IsEmpty() || !CFile::GetStatus(path, status)) return false;
  // Holds the store's disk lock until the object is destroyed on return, so the day is copied out
  // before another writer can get in.
  CHisDataBaseFile file(path, kind);
  return file.LoadIndex(TRUE) && file.ReadDay(day, entry, selector, skip, count, date);
}

// Bytes that no one fills later stay 0. The length must at least cover the request head copied in
// here.
std::vector<BYTE> IntradayAnswerOf(const RequestHead* request, size_t length) {
  std::vector<BYTE> answer(length, 0);
  CopyRequestHead(answer.data(), request);
  return answer;
}

}  // namespace

// Sends each request type on its way: ETF types are answered here, the two day types by
// ServeTrendDay, and the rest by ServeTrendPoints.
void CLocalDiskLink::ServeTrendRequest(const RequestHead* request, int length) {
  if (request->wType == PACKET_ETF_TREND || request->wType == PACKET_ETF_TREND2 || request->wType == PACKET_ETF_QUOTE) {
    // An ETF's lines and its quote with the basket: from its ETF file, the fund's own values from
    // the intraday cache.
    if (length < kIntradayCodeAt + (int)sizeof(CodeInfo)) return;
    const CodeInfo code = RequestCode(request);
    EtfDayLines lines;
    // Without an ETF file there is no answer, but a missing intraday cache is tolerated: the
    // builders then get null points.
    if (!ReadEtfFile(code, &lines)) return;
    CDataBuffer data;
    CodeIndexRecord record;
    int count = 0;
    const TrendPoint* points = ReadTrendPoints(&code, &data, &count, &record);
    // The record is passed on only when points were found, because otherwise nothing shows that it
    // was filled.
    const std::vector<BYTE> answer = request->wType == PACKET_ETF_QUOTE
                                         ? BuildEtfQuoteAnswer(request, points ? record.payload : nullptr, lines)
                                         : BuildEtfLineAnswer(request, length, lines, points, count);
    if (!answer.empty()) DeliverAnswer(answer.data(), (int)answer.size());
    return;
  }
  // Day requests of a stock (0x0304) and of the two leading indices (0x0309).
  if (request->wType == DATA_TREND || request->wType == DATA_TREND_DAYS)
    ServeTrendDay(request, length);
  else
    ServeTrendPoints(request, length);
}

// Needs no code of its own: the layout found by the request's type accounts for the differences
// between these answers.
void CLocalDiskLink::ServeIndexTrendRequest(const RequestHead* request, int length) {
  ServeTrendPoints(request, length);
}

void CLocalDiskLink::ServeMinuteValueRequest(const RequestHead* request, int length) {
  ServeTrendPoints(request, length);
}

// The mirror image of StoreTrendAnswer: the same layout table that spread an answer's items over
// stored points gathers them back, so each answer type carries just its own fields.
void CLocalDiskLink::ServeTrendPoints(const RequestHead* request, int length) {
  const TrendItemLayout* layout = FindTrendItemLayout(request->wType);
  if (layout == nullptr || !RequestSizeOk(request, 8, 0) || length < kIntradayCodeAt + (int)sizeof(CodeInfo)) return;
  const CodeInfo code = RequestCode(request);
  CDataBuffer data;
  CodeIndexRecord record;
  int count = 0;
  const TrendPoint* points = ReadTrendPoints(&code, &data, &count, &record);
  if (points == nullptr) return;
  // The count travels as a signed 16-bit value, so 32767 is the highest that does not turn
  // negative.
  count = std::min(count, 0x7FFF);
  // Sized before any field is written: with items at byte 20 of 8 bytes each, 240 points would
  // need 20 + 1920 = 1940 bytes.
  std::vector<BYTE> answer = IntradayAnswerOf(request, (size_t)layout->nItemsAt + (size_t)layout->nItemSize * count);
  Put<SHORT>(answer, layout->nCountAt, (SHORT)count);
  // An offset of 0 in the layout means that this answer type has no such block.
  if (layout->nTradeAt) memcpy(&answer[layout->nTradeAt], record.payload + QUOTE_COMMON_OFFSET, kServingTradeBlockSize);
  if (layout->nQuoteAt) memcpy(&answer[layout->nQuoteAt], record.payload + QUOTE_MARKET_OFFSET, layout->nQuoteSize);
  for (int i = 0; i < count; ++i) {
    const BYTE* point = reinterpret_cast<const BYTE*>(points + i);
    BYTE* item = &answer[layout->nItemsAt + (size_t)layout->nItemSize * i];
    // Entries of size 0 are unused places in the table and copy nothing.
    for (const TrendItemLayout::Field& f : layout->fields)
      if (f.bySize) memcpy(item + f.byItem, point + f.byPoint, f.bySize);
  }
  DeliverAnswer(answer.data(), (int)answer.size());
}

// Builds the day from the intraday cache in the same form ServeTrendDay gives a stored day. Each
// point takes 20 bytes, of which only the first 8 are filled; the other 12 stay 0. For 240 points
// the answer is 140 + 4800 = 4940 bytes, and point 2 has its price at 180 and its volume at 184.
void CLocalDiskLink::ServeCurrentDay(const RequestHead* request, const CodeInfo& code) {
  CDataBuffer data;
  CodeIndexRecord record;
  int count = 0;
  const TrendPoint* points = ReadTrendPoints(&code, &data, &count, &record);
  const int date = MarketDate(code);
  if (points == nullptr || count <= 0 || date == 0) return;
  count = std::min(count, 0x7FFF);
  // The day head: date, previous close, the quote block, the point count; then price and volume a point.
  std::vector<BYTE> answer = IntradayAnswerOf(request, 140 + 20 * (size_t)count);
  Put<int>(answer, 16, date);
  const CStockInfo* stock = FindStockByCode(&code, FALSE);
  // A code missing from the stock table still gets its day, with a previous close of 0.
  Put<int>(answer, 20, stock ? stock->m_nPrevClose : 0);
  // These 112 bytes run from 24 to 135, right up to the count at 136.
  memcpy(&answer[24], record.payload + QUOTE_MARKET_OFFSET, kStockPartSize);
  Put<WORD>(answer, 136, (WORD)count);
  for (int i = 0; i < count; ++i) {
    Put<int>(answer, 140 + 20 * i, points[i].nValue);
    Put<DWORD>(answer, 144 + 20 * i, points[i].dwVolume);
  }
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeTrendDay(const RequestHead* request, int length) {
  // 32 bytes are needed: the code at 20 and the 4-byte day selector at 28.
  if (!RequestSizeOk(request, 12, 0) || length < kIntradayCodeAt + 12) return;
  const CodeInfo code = RequestCode(request);
  CDataBuffer day;
  // Room for the index entry and for the day head that follows it in a trend file.
  BYTE entry[sizeof(HisDbIndexEntry) + HISDB_DAY_HEAD_SIZE] = {};
  const int selector = Field<int>(request, 28);
  if (!ReadHistoryDay(code, DATA_TREND, HISDB_TREND, &day, entry, selector, -1, 0)) {
    // The current day is not stored yet: it is the intraday cache's.
    if (selector == 0) ServeCurrentDay(request, code);
    return;
  }
  // The day's snapshot names the entry's date and its point count; anything else is not a day.
  const HisDbIndexEntry head = Field<HisDbIndexEntry>(entry, 0);
  const BYTE* snapshot = entry + sizeof(HisDbIndexEntry);
  if (Field<int>(snapshot, 0) != head.nDate || Field<int>(snapshot, 120) <= 0) return;
  // Counts the points really read, at 20 bytes each: 4800 bytes make 240.
  const int count = day.Length / 20;
  std::vector<BYTE> answer = IntradayAnswerOf(request, 140 + 20 * (size_t)count);
  // The snapshot's own count, at its byte 120, lands on 16 + 120 = 136. The next line puts the
  // number of points read there, so the count agrees with the data that follows.
  memcpy(&answer[16], snapshot, HISDB_DAY_HEAD_SIZE);
  Put<WORD>(answer, 136, (WORD)count);
  memcpy(&answer[140], day.Data, 20 * (size_t)count);
  DeliverAnswer(answer.data(), (int)answer.size());
}

// One entry for several request types, each with its own answer layout; a type not listed gets no
// answer.
void CLocalDiskLink::ServeTickRequest(const RequestHead* request, int length) {
  switch (request->wType) {
    case 0x0603:
      return ServeLastTicks(request, length);
    case 0x0606:
      return ServeTradingValues(request, length);
    case DATA_TICKS:
    case PACKET_TICKS:
    case 0x0604:
      return ServeTickDay(request, length);
    case DATA_DAY_RECORDS:
      return ServeDayRecords(request, length);
    case 0x0605:
      return ServeDayRecords16(request, length);
    default:
      return;
  }
}

void CLocalDiskLink::ServeLastTicks(const RequestHead* request, int length) {
  // 30 bytes take in the 16-bit tick count at 28.
  if (length < 30) return;
  const CodeInfo code = RequestCode(request);
  CDataBuffer data;
  int points = 0;
  // The call is made for the buffer it fills, which starts with the tick ring; the returned points
  // only tell whether the code has a record.
  if (ReadTrendPoints(&code, &data, &points) == nullptr) return;
  // The ring's capacity keeps the copy from running on past the ring, and the buffer's length
  // keeps it inside what was read. A request for zero or fewer ticks gets no answer.
  const int count = std::min({(int)Field<SHORT>(request, 28), kRingTicks, data.Length / (int)sizeof(TickItem)});
  if (count <= 0) return;
  std::vector<BYTE> answer = IntradayAnswerOf(request, 20 + sizeof(TickItem) * (size_t)count);
  Put<int>(answer, 16, count);
  memcpy(&answer[20], data.Data, sizeof(TickItem) * (size_t)count);
  DeliverAnswer(answer.data(), (int)answer.size());
}

// Serves three types from one file. Type 0x0604 may choose a part of a day and a date; the other
// two take the whole current day, for which `skip` stays -1.
void CLocalDiskLink::ServeTickDay(const RequestHead* request, int length) {
  if (length < kIntradayCodeAt + (int)sizeof(CodeInfo)) return;
  const CodeInfo code = RequestCode(request);
  int date = MarketDate(code), skip = -1, count = 0;
  if (request->wType == 0x0604) {
    if (!RequestSizeOk(request, 16, 0) || length < 36) return;
    // With a start of 100 and a count of 50 on a day of 4000 ticks, the answer holds ticks 3850 to
    // 3899, counted from 0.
    skip = Field<SHORT>(request, 28);
    count = Field<SHORT>(request, 30);
    // A date of 0 or less leaves the market's current date in place.
    if (Field<int>(request, 32) > 0) date = Field<int>(request, 32);
  }
  CDataBuffer day;
  if (!ReadHistoryDay(code, DATA_TICKS, HISDB_TICK, &day, nullptr, date, skip, count)) return;
  const int ticks = day.Length / (int)sizeof(TickItem);
  const size_t tickBytes = sizeof(TickItem) * (size_t)ticks;
  // These types carry the ticks alone, after a 4-byte count at 16.
  if (request->wType != DATA_TICKS) {
    std::vector<BYTE> answer = IntradayAnswerOf(request, 20 + tickBytes);
    Put<int>(answer, 16, ticks);
    memcpy(&answer[20], day.Data, tickBytes);
    return DeliverAnswer(answer.data(), (int)answer.size());
  }
  // The whole day comes with the code's last quote.
  CMassDataFile* file;
  CodeIndexRecord record;
  if (!OpenMarketIntradayFile(&code, &file) || !file->ReadRecord(&code, &record, sizeof record)) return;
  const BYTE* quote = record.payload + QUOTE_MARKET_OFFSET;
  // Without ticks, the answer is worth sending only if one of these three quote fields holds
  // something. The float is compared with a small limit, not with 0, so a tiny remainder counts as
  // empty.
  if (ticks <= 0 && Field<float>(quote, 20) <= 0.0005f && Field<DWORD>(quote, 16) == 0 && Field<int>(quote, 12) <= 0)
    return;
  // The trade block fills 16 to 39, the quote 40 to 151, the count 152 to 155, and the ticks start
  // at 156. SaveTickDayQuote reads the two quote parts from the same offsets, 16 and 40.
  std::vector<BYTE> answer = IntradayAnswerOf(request, 156 + tickBytes);
  memcpy(&answer[16], record.payload + QUOTE_COMMON_OFFSET, kServingTradeBlockSize);
  memcpy(&answer[40], quote, kStockPartSize);
  Put<int>(answer, 152, ticks);
  memcpy(&answer[156], day.Data, tickBytes);
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeDayRecords(const RequestHead* request, int length) {
  // 36 bytes cover the first record at 28, the count at 30 and the day selector at 32.
  if (!RequestSizeOk(request, 16, 0) || length < 36) return;
  const CodeInfo code = RequestCode(request);
  CDataBuffer day;
  HisDbIndexEntry entry{};
  // A first record of -1 asks for the whole day (the detail page's request), else the newest ones.
  if (!ReadHistoryDay(code, DATA_DAY_RECORDS, HISDB_DAY_RECORDS, &day, &entry, Field<int>(request, 32),
                      Field<SHORT>(request, 28), Field<WORD>(request, 30)))
    return;
  std::vector<BYTE> answer = IntradayAnswerOf(request, 28 + (size_t)day.Length);
  // The start and count go back as they were asked; the number of records actually read stands
  // separately at 24 and can differ.
  Put<SHORT>(answer, 16, Field<SHORT>(request, 28));
  Put<SHORT>(answer, 18, Field<SHORT>(request, 30));
  // Taken from the index entry, so a request that counted days back learns which date it got.
  Put<int>(answer, 20, entry.nDate);
  Put<int>(answer, 24, day.Length / 96);
  memcpy(&answer[28], day.Data, (size_t)day.Length);
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeDayRecords16(const RequestHead* request, int length) {
  if (!RequestSizeOk(request, 8, 0) || length < kIntradayCodeAt + (int)sizeof(CodeInfo)) return;
  const CodeInfo code = RequestCode(request);
  CDataBuffer day;
  // Shares its file type with the ordinary ticks but asks for another kind. LoadIndex refuses a
  // file whose header names a different kind, so records of one size are not read as the other.
  if (!ReadHistoryDay(code, DATA_TICKS, HISDB_TICK16, &day, nullptr, MarketDate(code), -1, 0)) return;
  const int records = day.Length / 16;
  std::vector<BYTE> answer = IntradayAnswerOf(request, 20 + 16 * (size_t)records);
  Put<SHORT>(answer, 16, (SHORT)records);
  memcpy(&answer[20], day.Data, 16 * (size_t)records);
  DeliverAnswer(answer.data(), (int)answer.size());
}
