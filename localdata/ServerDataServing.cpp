/*
 * Answers data-server requests from the local store. The request's operation decides between the
 * market list, a change to stored bars, a download of bars or trend days and a market's
 * current-day files. Packets are laid out by fixed byte offsets and handed to the caller's sink
 * one by one; once the sink refuses one, no later packet is passed on. Apart from the market list,
 * an accepted request is closed by a finished packet even when nothing was found. A request with a
 * bad head gets no answer.
 */
#include "localdata/ServerDataServing.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include "localdata/HisDataBaseFile.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/PacketField.h"
#include "localdata/Records.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"

namespace {

using Packet = std::vector<uint8_t>;

constexpr uint16_t kServerData = 0x0403, kNotice = 0x0104;
constexpr uint16_t kOpDownload = 1, kOpModify = 2, kOpCurrentDay = 4, kOpList = 0x80;
constexpr uint16_t kAnswerDayBars = 1, kAnswerBars = 8, kAnswerMarkets = 0x80, kAnswerFile = 4, kAnswerFinished = 0x1000;
constexpr uint32_t kPeriodTrend = 0x304;
// A history trend record: the day head's first 120 bytes, the rest of a 170-byte head with the
// point count at 168, then the points.
constexpr size_t kServerTrendHead = 170, kServerTrendPoint = 20, kServerTrendCountAt = 168, kServerDayHeadKept = 120;
// A current-day file answer: its length at 22, its name in 256 bytes at 26, the bytes from 282.
constexpr size_t kServerFileNameAt = 26, kServerFileNameSize = 256, kServerFileDataAt = 282;
// The operation is at 20, the period at 22, the first and last time at 26 and 30 and the entry
// count at 42; 8-byte entries follow from 46.
constexpr size_t kRequestHead = 46;
// The most entries one request may name.
constexpr uint32_t kMaxEntries = 4096;

// The size must be at least 18, as the sub-code fills bytes 16 and 17. The four bytes at 4 are
// taken over from the request, so the request needs at least 8 bytes.
Packet AnswerHead(const uint8_t* request, size_t size, uint16_t subCode) {
  Packet answer(size, 0);
  PutField<uint16_t>(answer.data(), 0, kServerData);
  PutField<uint32_t>(answer.data(), 4, Field<uint32_t>(request, 4));
  PutField<uint16_t>(answer.data(), 16, subCode);
  return answer;
}

Packet Notice(const uint8_t* request, const char* text) {
  const size_t length = strlen(text);
  Packet answer(20 + length, 0);
  PutField<uint16_t>(answer.data(), 0, kNotice);
  PutField<uint32_t>(answer.data(), 4, Field<uint32_t>(request, 4));
  PutField<uint32_t>(answer.data(), 16, (uint32_t)length);
  memcpy(answer.data() + 20, text, length);
  return answer;
}

// Markets with stocks, sector indices included (their bars are the store's too).
Packet MarketList(const uint8_t* request) {
  Packet answer = AnswerHead(request, 26, kAnswerMarkets);
  uint32_t count = 0;
  ForEachMarket([&](int, CStockList* list) {
    if (!list || list->GetCount() <= 0 || count >= kMaxEntries) return false;
    uint8_t entry[66] = {};
    PutField<uint16_t>(entry, 0, list->m_wType);
    memcpy(entry + 2, list->m_info.szName, std::min(sizeof list->m_info.szName, (size_t)63));
    answer.insert(answer.end(), entry, entry + sizeof entry);
    ++count;
    return false;
  });
  PutField<uint32_t>(answer.data(), 22, count);
  return answer;
}

// The file of a code's bars for the request's period, as the terminal's store names it.
CString BarFile(const CodeInfo& code, uint32_t period) {
  const SHORT one = 1;
  // A period without a bar file gives an empty path, which AddBars takes as nothing to send and
  // ModifyBars as a request to refuse.
  switch (period) {
    case 0x10:
      return GetLocalDataFileName(&code, 16, NAME_NORMAL, "", nullptr);
    case 0x30:
      return GetLocalDataFileName(&code, 48, NAME_NORMAL, "", nullptr);
    case 0xC0:
      return GetLocalDataFileName(&code, 192, NAME_NORMAL, "", &one);
    default:
      return CString();
  }
}

using Sink = std::function<bool(Packet&&)>;

// Answers go to the sink; false once it wants no more.
struct Answers {
  const Sink& take;
  bool open = true;
  // After the first refusal open stays false, and later packets are dropped without calling the
  // sink. The loops over entries and stocks test open to stop reading files for nobody.
  void push_back(Packet&& answer) {
    if (open) open = take(std::move(answer));
  }
};

// Sends one packet for the code, or none when the file is missing, unreadable or has no bar in the
// range. Both ends are inclusive and are compared with nTime as the file holds it. For day bars,
// 20240102 to 20240105 keeps both of those days.
void AddBars(const uint8_t* request, const CodeInfo& code, uint32_t period, int start, int end, Answers& out) {
  const CString path = BarFile(code, period);
  std::vector<KLineRecord> bars;
  if (path.IsEmpty() || !ReadKLineFile(path, bars) || bars.empty()) return;
  // -1 at both ends: all the bars there are.
  if (!(start == -1 && end == -1))
    bars.erase(std::remove_if(bars.begin(), bars.end(), [&](const KLineRecord& r) { return r.nTime < start || r.nTime > end; }),
               bars.end());
  if (bars.empty()) return;
  const size_t bytes = bars.size() * sizeof(KLineRecord);
  Packet answer = AnswerHead(request, 26, kAnswerBars);
  PutField<CodeInfo>(answer.data(), 8, code);
  PutField<uint16_t>(answer.data(), 18, (uint16_t)period);
  PutField<uint32_t>(answer.data(), 22, (uint32_t)bytes);
  answer.reserve(26 + bytes);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(bars.data());
  answer.insert(answer.end(), raw, raw + bytes);
  out.push_back(std::move(answer));
}

// The stock's stored trend days, oldest first, each as one history trend record.
void AddTrendDays(const uint8_t* request, const CodeInfo& code, Answers& out) {
  CHisDataBaseFile file(GetLocalDataFileName(&code, DATA_TREND, NAME_NORMAL, "", nullptr), HISDB_TREND);
  if (!file.LoadIndex(TRUE)) return;
  std::vector<uint8_t> records;
  // Counts back from the oldest day to the newest: with three stored days it reads -3, -2 and -1.
  // A day that cannot be read is left out and the others still go.
  for (int back = file.GetHeader().nDayCount; back >= 1; --back) {
    CDataBuffer points;
    uint8_t entry[sizeof(HisDbIndexEntry) + HISDB_DAY_HEAD_SIZE] = {};
    // A current date past every stored day counts the newest as one day back.
    if (!file.ReadDay(&points, entry, -back, -1, 0, INT_MAX) || !points.IsValid()) continue;
    // Counts whole points only and stops at 65535, the most the 16-bit count can hold. 4820 bytes
    // make 241 points, and the record then takes 170 + 4820 = 4990 bytes.
    const size_t count = std::min<size_t>((size_t)points.Length / kServerTrendPoint, 0xFFFF);
    const size_t at = records.size();
    records.resize(at + kServerTrendHead + count * kServerTrendPoint, 0);
    memcpy(records.data() + at, entry + sizeof(HisDbIndexEntry), kServerDayHeadKept);
    memcpy(records.data() + at + kServerDayHeadKept, entry + sizeof(HisDbIndexEntry) + kServerDayHeadKept,
           HISDB_DAY_HEAD_SIZE - kServerDayHeadKept);
    PutField<uint16_t>(records.data(), (int)(at + kServerTrendCountAt), (uint16_t)count);
    memcpy(records.data() + at + kServerTrendHead, points.Data, count * kServerTrendPoint);
  }
  if (records.empty()) return;
  Packet answer = AnswerHead(request, 26 + records.size(), kAnswerDayBars);
  PutField<CodeInfo>(answer.data(), 8, code);
  PutField<uint16_t>(answer.data(), 18, (uint16_t)kPeriodTrend);
  PutField<uint32_t>(answer.data(), 22, (uint32_t)records.size());
  memcpy(answer.data() + 26, records.data(), records.size());
  out.push_back(std::move(answer));
}

// The name is cut to 255 bytes, so its 256-byte field always ends in a zero. The data may be
// empty; the answer is then only the 282 bytes before it.
Packet ServerFileAnswer(const uint8_t* request, const CString& name, const std::vector<uint8_t>& data) {
  Packet answer = AnswerHead(request, kServerFileDataAt + data.size(), kAnswerFile);
  PutField<uint32_t>(answer.data(), 22, (uint32_t)data.size());
  memcpy(answer.data() + kServerFileNameAt, (LPCSTR)name, std::min<size_t>(name.GetLength(), kServerFileNameSize - 1));
  if (!data.empty()) memcpy(answer.data() + kServerFileDataAt, data.data(), data.size());
  return answer;
}

template <class T>
void AppendRecord(std::vector<uint8_t>& bytes, const T& value, size_t size = sizeof(T)) {
  // Copies the value's raw bytes into a slot of the given size: a shorter value is padded with
  // zeros and a longer one is cut, so records keep a fixed stride.
  const size_t at = bytes.size();
  bytes.resize(at + size, 0);
  memcpy(bytes.data() + at, &value, std::min(size, sizeof(T)));
}

// A market's current-day files as the station keeps them, named "<market>-<kind>.<type>": a
// 112-byte quote record a stock ("real", the code and its last day bar), the newest trend day of
// each stock ("trend"), a 712-byte record a stock ("stockinfo", its stock record), the market's
// information block ("bourseinfo"), the 32-byte initial records ("initinfo") and the stock types
// ("other", 24 bytes each).
void AddCurrentDayFiles(const uint8_t* request, const CStockList* list, Answers& out) {
  // The quote, stock and initial records are added once per stock in the list's order, so the same
  // position in each means the same stock.
  std::vector<uint8_t> real, trend, stockInfo, initInfo, other;
  for (int k = 0; k < list->GetCount(); ++k) {
    const CStockInfo* stock = list->GetStock(k);
    if (!stock) continue;
    std::vector<KLineRecord> bars;
    const CString dayFile = BarFile(stock->m_code, 0x10);
    KLineRecord last{};
    if (!dayFile.IsEmpty() && ReadKLineFile(dayFile, bars) && !bars.empty()) last = bars.back();
    std::vector<uint8_t> quote;
    AppendRecord(quote, stock->m_code);
    AppendRecord(quote, last);
    quote.resize(112, 0);
    real.insert(real.end(), quote.begin(), quote.end());
    AppendRecord(stockInfo, *stock, 712);
    std::vector<uint8_t> init(32, 0);
    memcpy(init.data(), &stock->m_code.wMarketType, 2);
    memcpy(init.data() + 2, stock->m_code.szCode, 6);
    memcpy(init.data() + 8, stock->m_szName, std::min<size_t>(sizeof stock->m_szName, 24));
    initInfo.insert(initInfo.end(), init.begin(), init.end());
    CHisDataBaseFile file(GetLocalDataFileName(&stock->m_code, DATA_TREND, NAME_NORMAL, "", nullptr), HISDB_TREND);
    CDataBuffer points;
    if (file.LoadIndex(TRUE) && file.ReadDay(&points, nullptr, -1, -1, 0, INT_MAX) && points.IsValid())
      trend.insert(trend.end(), points.Data, points.Data + points.Length);
  }
  // Bounded by the array as well as by the stated count, so a count that is too large cannot read
  // past the types.
  for (int t = 0; t < list->m_info.nTypeCount && t < (int)(sizeof list->m_info.types / sizeof list->m_info.types[0]); ++t) {
    std::vector<uint8_t> entry(24, 0);
    memcpy(entry.data(), list->m_info.types[t].szName, std::min<size_t>(sizeof list->m_info.types[t].szName, 20));
    memcpy(entry.data() + 20, &list->m_info.types[t].wType, 2);
    memcpy(entry.data() + 22, &list->m_info.types[t].nCount, 2);
    other.insert(other.end(), entry.begin(), entry.end());
  }
  if (real.empty()) return;
  // A file without content gets one zero record, so that neither of these two goes out empty.
  if (trend.empty()) trend.assign(kServerTrendPoint, 0);
  if (other.empty()) other.assign(24, 0);
  std::vector<uint8_t> bourse;
  AppendRecord(bourse, list->m_info);
  const WORD type = list->m_wType;
  const CString market = GetMarketDisplayName(type);
  auto name = [&](const char* kind) {
    CString text;
    // The type is printed in hexadecimal, so the quote file of market 0x1100 ends in -real.1100.
    text.Format("%s-%s.%hx", (LPCSTR)market, kind, type);
    return text;
  };
  out.push_back(ServerFileAnswer(request, name("real"), real));
  out.push_back(ServerFileAnswer(request, name("trend"), trend));
  out.push_back(ServerFileAnswer(request, name("stockinfo"), stockInfo));
  out.push_back(ServerFileAnswer(request, name("bourseinfo"), bourse));
  out.push_back(ServerFileAnswer(request, name("initinfo"), initInfo));
  out.push_back(ServerFileAnswer(request, name("other"), other));
}

// A modify request: the code at 46, the byte count at 304 and the bars from 308 replace (or join)
// the bars of the same time in the code's file, which is written whole.
constexpr size_t kModifyBars = 308;
// Merges the request's bars into the stored ones in memory and writes the file once at the end.
// Each outcome is a notice; the caller adds the finished packet.
Packet ModifyBars(const uint8_t* request, size_t length) {
  const uint32_t period = Field<uint32_t>(request, 22);
  const CodeInfo code = Field<CodeInfo>(request, 46);
  const uint32_t bytes = Field<uint32_t>(request, 304);
  const CString path = BarFile(code, period);
  if (path.IsEmpty() || bytes == 0 || bytes % sizeof(KLineRecord) != 0 || bytes > kMaxEntries * sizeof(KLineRecord) ||
      kModifyBars + bytes > length)
    return Notice(request, "修改服务器数据的请求不完整，未作修改。");
  const CStockInfo* stock = FindStockByCode(&code, FALSE);
  if (!stock || stock->m_code.wMarketType != code.wMarketType) return Notice(request, "没有这个代码，未作修改。");
  std::vector<KLineRecord> bars;
  // A file that cannot be read whole is left as it is rather than replaced by the new bars alone.
  if (::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES && !ReadKLineFile(path, bars))
    return Notice(request, "服务器数据文件已损坏，未作修改。");
  for (uint32_t i = 0; i < bytes / sizeof(KLineRecord); ++i) {
    KLineRecord bar = Field<KLineRecord>(request, (int)(kModifyBars + i * sizeof(KLineRecord)));
    if (bar.nTime <= 0) continue;
    // The search needs bars in ascending time, and inserting at the place found keeps them so for
    // the next one. With 20240102 and 20240104 stored, a bar of 20240103 goes between them and one
    // of 20240104 replaces the old. Of two bars with the same time in one request the later wins.
    auto at = std::lower_bound(bars.begin(), bars.end(), bar.nTime,
                               [](const KLineRecord& r, int time) { return r.nTime < time; });
    if (at != bars.end() && at->nTime == bar.nTime) *at = bar;
    else bars.insert(at, bar);
  }
  if (!WriteKLineFile(path, bars.data(), (int)bars.size())) return Notice(request, "服务器数据写入失败，未作修改。");
  return Notice(request, "服务器数据已修改。");
}

}  // namespace

// Gathers the packets in order by running the other overload with a sink that accepts each one, so
// a whole market's files are in memory at once.
std::vector<Packet> ServeServerData(const uint8_t* request, size_t length) {
  std::vector<Packet> answers;
  ServeServerData(request, length, [&](Packet&& answer) {
    answers.push_back(std::move(answer));
    return true;
  });
  return answers;
}

void ServeServerData(const uint8_t* request, size_t length, const Sink& take) {
  Answers out{take};
  if (!request || length < 22 || Field<uint16_t>(request, 0) != kServerData) return;
  const uint16_t op = Field<uint16_t>(request, 20);
  // Comes before the longer length check because a list request needs only the 22 bytes up to the
  // operation.
  if (op == kOpList) {
    out.push_back(MarketList(request));
    return;
  }
  if (length < kRequestHead) return;
  const uint32_t period = Field<uint32_t>(request, 22);
  const uint32_t n = Field<uint32_t>(request, 42);
  // With the count capped, the entries must all fit in the request: two need 46 + 16 = 62 bytes. A
  // request that fails here gets no answer, not even a finished packet.
  if (n > kMaxEntries || kRequestHead + 8 * (size_t)n > length) return;
  if (op == kOpModify && (period == 0x10 || period == 0x30 || period == 0xC0)) {
    out.push_back(ModifyBars(request, length));
    out.push_back(AnswerHead(request, 18, kAnswerFinished));
    return;
  }
  const bool bars = op == kOpDownload && (period == 0x10 || period == 0x30 || period == 0xC0);
  const bool trends = op == kOpDownload && period == kPeriodTrend;
  if (!bars && !trends && op != kOpCurrentDay) {
    out.push_back(Notice(request, "本站只提供历史数据和当日数据的下载，不接受删除数据。"));
    out.push_back(AnswerHead(request, 18, kAnswerFinished));
    return;
  }
  // Read as signed so that -1 at both ends can mean all bars. Trend downloads do not use this
  // range.
  const int start = Field<int>(request, 26), end = Field<int>(request, 30);
  auto serve = [&](const CodeInfo& code) {
    if (trends)
      AddTrendDays(request, code, out);
    else
      AddBars(request, code, period, start, end, out);
  };
  for (uint32_t i = 0; i < n && out.open; ++i) {
    const CodeInfo entry = Field<CodeInfo>(request, (int)(kRequestHead + 8 * i));
    // A code starting with a zero byte stands for its whole market; otherwise the entry names one
    // stock.
    if (entry.szCode[0] != 0) {
      // The current-day files are a whole market's.
      if (op != kOpCurrentDay) serve(entry);
      continue;
    }
    CStockList* list = GetMarketList(entry.wMarketType);
    if (!list || list->m_wType != entry.wMarketType) continue;
    if (op == kOpCurrentDay) {
      AddCurrentDayFiles(request, list, out);
      continue;
    }
    for (int k = 0; k < list->GetCount() && out.open; ++k)
      if (const CStockInfo* stock = list->GetStock(k)) serve(stock->m_code);
  }
  // Tells the asker that no more packets follow; it is dropped if the sink has refused one before.
  out.push_back(AnswerHead(request, 18, kAnswerFinished));
}
