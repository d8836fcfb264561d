#include "localdata/ServerDataServing.h"

#include <algorithm>
#include <cstring>

#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/PacketField.h"
#include "localdata/Records.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"

namespace {

using Packet = std::vector<uint8_t>;

constexpr uint16_t kServerData = 0x0403, kNotice = 0x0104;
constexpr uint16_t kOpDownload = 1, kOpModify = 2, kOpList = 0x80;
constexpr uint16_t kAnswerBars = 8, kAnswerMarkets = 0x80, kAnswerFinished = 0x1000;
constexpr size_t kRequestHead = 46;
// The most entries one request may name.
constexpr uint32_t kMaxEntries = 4096;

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

void AddBars(const uint8_t* request, const CodeInfo& code, uint32_t period, int start, int end, std::vector<Packet>& out) {
  const CString path = BarFile(code, period);
  std::vector<KLineRecord> bars;
  if (path.IsEmpty() || !ReadKLineFile(path, bars) || bars.empty()) return;
  // -1 at both ends: all the bars there are.
  if (!(start == -1 && end == -1))
    bars.erase(std::remove_if(bars.begin(), bars.end(), [&](const KLineRecord& r) { return r.nTime < start || r.nTime > end; }),
               bars.end());
  if (bars.empty()) return;
  const size_t bytes = bars.size() * sizeof(KLineRecord);
  Packet answer = AnswerHead(request, 26 + bytes, kAnswerBars);
  PutField<CodeInfo>(answer.data(), 8, code);
  PutField<uint16_t>(answer.data(), 18, (uint16_t)period);
  PutField<uint32_t>(answer.data(), 22, (uint32_t)bytes);
  memcpy(answer.data() + 26, bars.data(), bytes);
  out.push_back(std::move(answer));
}

// A modify request: the code at 46, the byte count at 304 and the bars from 308 replace (or join)
// the bars of the same time in the code's file, which is written whole.
constexpr size_t kModifyBars = 308;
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
    auto at = std::lower_bound(bars.begin(), bars.end(), bar.nTime,
                               [](const KLineRecord& r, int time) { return r.nTime < time; });
    if (at != bars.end() && at->nTime == bar.nTime) *at = bar;
    else bars.insert(at, bar);
  }
  if (!WriteKLineFile(path, bars.data(), (int)bars.size())) return Notice(request, "服务器数据写入失败，未作修改。");
  return Notice(request, "服务器数据已修改。");
}

}  // namespace

std::vector<Packet> ServeServerData(const uint8_t* request, size_t length) {
  std::vector<Packet> out;
  if (!request || length < 22 || Field<uint16_t>(request, 0) != kServerData) return out;
  const uint16_t op = Field<uint16_t>(request, 20);
  if (op == kOpList) {
    out.push_back(MarketList(request));
    return out;
  }
  if (length < kRequestHead) return out;
  const uint32_t period = Field<uint32_t>(request, 22);
  const uint32_t n = Field<uint32_t>(request, 42);
  if (n > kMaxEntries || kRequestHead + 8 * (size_t)n > length) return out;
  if (op == kOpModify && (period == 0x10 || period == 0x30 || period == 0xC0)) {
    out.push_back(ModifyBars(request, length));
    out.push_back(AnswerHead(request, 18, kAnswerFinished));
    return out;
  }
  if (op != kOpDownload || (period != 0x10 && period != 0x30 && period != 0xC0)) {
    out.push_back(Notice(request, "本站只提供日线、5分钟和1分钟历史数据的下载与修改，不接受删除数据。"));
    out.push_back(AnswerHead(request, 18, kAnswerFinished));
    return out;
  }
  const int start = Field<int>(request, 26), end = Field<int>(request, 30);
  for (uint32_t i = 0; i < n; ++i) {
    const CodeInfo entry = Field<CodeInfo>(request, (int)(kRequestHead + 8 * i));
    if (entry.szCode[0] != 0) {
      AddBars(request, entry, period, start, end, out);
      continue;
    }
    CStockList* list = GetMarketList(entry.wMarketType);
    if (!list || list->m_wType != entry.wMarketType) continue;
    for (int k = 0; k < list->GetCount(); ++k)
      if (const CStockInfo* stock = list->GetStock(k)) AddBars(request, stock->m_code, period, start, end, out);
  }
  out.push_back(AnswerHead(request, 18, kAnswerFinished));
  return out;
}
