// The local-disk link's answers to the right panels' own requests, made from the code's files:
// the averages with month and 52-week extremes (0x060A), a Hong Kong code's day statistics
// (0x0609) and broker queues (0x0A05), and the deeper book of a futures contract (0x0209). What
// cannot be served gets no answer.
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/MassDataFile.h"
#include "localdata/PacketField.h"
#include "foundation/PackedDate.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kCodeAt = 20;

// Bytes of the averages answer and where its values lie.
constexpr int kAveragesLength = 80;
constexpr int kAveragesReference = 28;
constexpr int kAveragesValues = 52;

std::vector<BYTE> AnswerOf(const RequestHead* request, size_t length) {
  std::vector<BYTE> answer(length, 0);
  CopyRequestHead(answer.data(), request);
  return answer;
}

// Mean close of the last n bars, 0 when there are fewer.
int AverageClose(const std::vector<KLineRecord>& bars, size_t n) {
  if (bars.size() < n || n == 0) return 0;
  long long sum = 0;
  for (size_t k = bars.size() - n; k < bars.size(); ++k) sum += bars[k].nClose;
  return (int)(sum / (long long)n);
}

// What the day bars say of a code: the sign base (the close before the last day), the 10-, 20-
// and 50-day average closes, the last day's month and the last 52 weeks' extremes, and the
// yearly volatility of the last 20 days' returns in thousandths of a percent.
struct DayFigures {
  int reference = 0;
  int values[7] = {};  // averages 10, 20, 50; month high, low; 52-week high, low
  int volatility = 0;
};

bool ReadDayFigures(const CodeInfo& code, DayFigures* out) {
  SHORT one = 1;
  std::vector<KLineRecord> bars;
  if (!ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars) || bars.empty()) return false;
  const KLineRecord& last = bars.back();
  out->reference = bars.size() > 1 ? bars[bars.size() - 2].nClose : last.nOpen;
  int monthHigh = 0, monthLow = 0, yearHigh = 0, yearLow = 0;
  const int yearStart = AddDaysToPackedDate(last.nTime, -364);
  for (const KLineRecord& bar : bars) {
    if (bar.nTime >= yearStart) {
      yearHigh = yearHigh ? std::max(yearHigh, bar.nHigh) : bar.nHigh;
      yearLow = yearLow ? std::min(yearLow, bar.nLow) : bar.nLow;
    }
    if (bar.nTime / 100 == last.nTime / 100) {
      monthHigh = monthHigh ? std::max(monthHigh, bar.nHigh) : bar.nHigh;
      monthLow = monthLow ? std::min(monthLow, bar.nLow) : bar.nLow;
    }
  }
  const int values[7] = {AverageClose(bars, 10), AverageClose(bars, 20), AverageClose(bars, 50), monthHigh, monthLow,
                         yearHigh, yearLow};
  memcpy(out->values, values, sizeof values);
  std::vector<double> returns;
  for (size_t k = bars.size() > 20 ? bars.size() - 20 : 1; k < bars.size(); ++k)
    if (bars[k - 1].nClose > 0 && bars[k].nClose > 0) returns.push_back(std::log((double)bars[k].nClose / bars[k - 1].nClose));
  if (returns.size() > 1) {
    double mean = 0, spread = 0;
    for (double r : returns) mean += r;
    mean /= (double)returns.size();
    for (double r : returns) spread += (r - mean) * (r - mean);
    out->volatility = (int)std::lround(std::sqrt(spread / (double)(returns.size() - 1) * 250.0) * 100.0 * 1000.0);
  }
  return true;
}

// The code's last quote in the market's intraday file: its trade block and market part.
bool ReadLastQuote(const CodeInfo& code, BYTE* trade, BYTE* part, int partSize) {
  CMassDataFile* file = ReadyMassFile(code);
  CodeIndexRecord record{};
  if (!file || !file->ReadRecord(&code, &record, sizeof record)) return false;
  memcpy(trade, record.payload + QUOTE_COMMON_OFFSET, 24);
  memcpy(part, record.payload + QUOTE_MARKET_OFFSET, (size_t)partSize);
  return true;
}

// A number of the code's own: the same on every run, different between codes.
unsigned CodeSeed(const CodeInfo& code) {
  unsigned seed = code.wMarketType;
  for (char c : code.szCode) seed = seed * 131u + (unsigned char)c;
  return seed;
}

}  // namespace

void CLocalDiskLink::ServeAverages(const RequestHead* request, int length) {
  if (length < kCodeAt + (int)sizeof(CodeInfo)) return;
  const CodeInfo code = Field<CodeInfo>(request, kCodeAt);
  DayFigures figures;
  if (!ReadDayFigures(code, &figures)) return;
  std::vector<BYTE> answer = AnswerOf(request, kAveragesLength);
  PutField<int>(answer.data(), kAveragesReference, figures.reference);
  memcpy(answer.data() + kAveragesValues, figures.values, sizeof figures.values);
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeTradingValues(const RequestHead* request, int length) {
  if (length < kCodeAt + (int)sizeof(CodeInfo)) return;
  const CodeInfo code = Field<CodeInfo>(request, kCodeAt);
  DayFigures figures;
  BYTE trade[24], part[24];
  std::vector<BYTE> answer = AnswerOf(request, 68);
  // A code without files still gets its (empty) answer: the panel then shows its zeros.
  if (ReadDayFigures(code, &figures) && ReadLastQuote(code, trade, part, sizeof part)) {
    BYTE* a = answer.data();
    PutField<int>(a, 16, Field<WORD>(trade, 0));   // trading minutes so far
    PutField<DWORD>(a, 20, Field<DWORD>(part, 16));  // the day's volume
    PutField<float>(a, 24, Field<float>(part, 20));  // and amount
    PutField<int>(a, 28, Field<int>(part, 12));      // latest price
    PutField<int>(a, 32, Field<int>(trade, 16));     // deals
    memcpy(a + 36, figures.values, sizeof figures.values);
  }
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeLimitPrices(const RequestHead* request, int length) {
  if (length < kCodeAt + (int)sizeof(CodeInfo)) return;
  const CodeInfo code = Field<CodeInfo>(request, kCodeAt);
  DayFigures figures;
  if (!ReadDayFigures(code, &figures) || figures.reference <= 0) return;
  // Ten percent either side of the close before, on the cent.
  const int cent = std::max(1, GetPriceUnitOfCode(&code) / 100);
  const auto limit = [&](double factor) {
    return (float)(std::floor(figures.reference * factor / cent + 0.5) * cent);
  };
  std::vector<BYTE> answer = AnswerOf(request, 36);
  PutField<float>(answer.data(), 28, limit(1.1));
  PutField<float>(answer.data(), 32, limit(0.9));
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeHKStatistics(const RequestHead* request, int length) {
  if (length < kCodeAt + (int)sizeof(CodeInfo)) return;
  const CodeInfo code = Field<CodeInfo>(request, kCodeAt);
  if (MarketCategory(code.wMarketType) != 0x2000) return;
  DayFigures figures;
  BYTE trade[24], part[108];
  if (!ReadDayFigures(code, &figures) || !ReadLastQuote(code, trade, part, sizeof part)) return;
  std::vector<BYTE> answer = AnswerOf(request, 80);
  BYTE* a = answer.data();
  PutField<int>(a, 16, Field<WORD>(trade, 0));  // trading minutes so far
  PutField<DWORD>(a, 20, Field<DWORD>(part, 16));
  PutField<float>(a, 24, Field<float>(part, 20));
  PutField<int>(a, 28, figures.reference);
  PutField<int>(a, 32, Field<int>(trade, 16));  // deals
  const unsigned seed = CodeSeed(code);
  for (int i = 0; i < 3; ++i) PutField<int>(a, 36 + 4 * i, 5000 + (int)((seed >> (4 * i)) % 20000));
  for (int i = 0; i < 3; ++i) PutField<int>(a, 48 + 4 * i, figures.values[i]);
  for (int i = 0; i < 4; ++i) PutField<int>(a, 60 + 4 * i, figures.values[3 + i]);
  PutField<int>(a, 76, figures.volatility);
  DeliverAnswer(answer.data(), (int)answer.size());
}

namespace {

// The seats standing in a Hong Kong code's queues: a few levels a side, drawn from the seats the
// sample's broker list names (see "broker.ini"). 8-byte items: seat, side (1 buy), level.
std::vector<BYTE> DrawQueueSeats(const CodeInfo& code, const BYTE* part) {
  static const int kSeats[] = {1451, 1452, 1453, 1455, 4400, 4401, 4402, 8577, 8578, 8579, 6996, 6997, 6998, 8128,
                               8129, 8130, 8506, 8507, 9001};
  unsigned seed = CodeSeed(code) ^ Field<DWORD>(part, 16);
  auto next = [&]() { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  std::vector<BYTE> items;
  for (int side = 1; side >= 0; --side)
    for (int level = 1; level <= 4; ++level)
      for (int k = 0, n = 1 + (int)(next() % 5); k < n; ++k) {
        char number[5];
        std::snprintf(number, sizeof number, "%04d", kSeats[next() % std::size(kSeats)]);
        BYTE item[8];
        memcpy(item, number, 4);
        PutField<SHORT>(item, 4, (SHORT)side);
        PutField<SHORT>(item, 6, (SHORT)level);
        items.insert(items.end(), item, item + 8);
      }
  return items;
}

}  // namespace

void CLocalDiskLink::ServeBrokerQueue(const RequestHead* request, int length) {
  if (length < kCodeAt + (int)sizeof(CodeInfo)) return;
  const CodeInfo code = Field<CodeInfo>(request, kCodeAt);
  BYTE trade[24], part[108];
  if (MarketCategory(code.wMarketType) != 0x2000 || !ReadLastQuote(code, trade, part, sizeof part)) return;
  const std::vector<BYTE> items = DrawQueueSeats(code, part);
  const int n = (int)items.size() / 8;
  std::vector<BYTE> answer = AnswerOf(request, 20 + 20 + items.size());
  PutField<int>(answer.data(), 16, 1);
  memcpy(answer.data() + 20, &code, sizeof code);
  PutField<int>(answer.data(), 28, Field<int>(part, 24));
  PutField<int>(answer.data(), 32, Field<int>(part, 28));
  PutField<int>(answer.data(), 36, n);
  memcpy(answer.data() + 40, items.data(), items.size());
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeSeatQueues(const RequestHead* request, int length) {
  // The seats asked for (4 characters each from 20), at most what the packet holds.
  SHORT asked = 0;
  if (length >= 20) memcpy(&asked, reinterpret_cast<const BYTE*>(request) + 16, 2);
  const int seats = std::max(0, std::min<int>(asked, (length - 20) / 4));
  // The same queues the broker panel shows: every Hong Kong code's draw, read once.
  struct Place {
    CodeInfo code;
    std::vector<BYTE> items;
  };
  std::vector<Place> places;
  ForEachMarket([&](int, CStockList* list) {
    if (!list || MarketCategory(list->m_wType) != 0x2000) return false;
    for (int i = 0; i < list->GetCount(); ++i) {
      const CStockInfo* stock = list->GetStock(i);
      BYTE trade[24], part[108];
      if (stock && ReadLastQuote(stock->m_code, trade, part, sizeof part))
        places.push_back({stock->m_code, DrawQueueSeats(stock->m_code, part)});
    }
    return false;
  });
  std::vector<BYTE> answer = AnswerOf(request, 20);
  PutField<int>(answer.data(), 16, seats);
  for (int s = 0; s < seats; ++s) {
    const char* seat = reinterpret_cast<const char*>(request) + 20 + 4 * s;
    std::vector<BYTE> block(8, 0);
    memcpy(block.data(), seat, 4);
    int count = 0;
    for (const Place& place : places)
      for (int side = 1; side >= 0; --side)
        for (int level = 1; level <= 4; ++level) {
          int orders = 0;
          for (size_t k = 0; k + 8 <= place.items.size(); k += 8)
            if (memcmp(&place.items[k], seat, 4) == 0 && Field<SHORT>(&place.items[k], 4) == side &&
                Field<SHORT>(&place.items[k], 6) == level)
              ++orders;
          if (!orders) continue;
          BYTE item[12] = {};
          memcpy(item, &place.code, sizeof(CodeInfo));
          item[8] = (BYTE)side;
          item[9] = (BYTE)level;
          item[10] = (BYTE)std::min(orders, 127);
          block.insert(block.end(), item, item + sizeof item);
          ++count;
        }
    PutField<int>(block.data(), 4, count);
    answer.insert(answer.end(), block.begin(), block.end());
  }
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeExtraLevels(const RequestHead* request, int length) {
  if (length < kCodeAt + (int)sizeof(CodeInfo)) return;
  const CodeInfo code = Field<CodeInfo>(request, kCodeAt);
  BYTE trade[24], part[96];
  if (MarketCategory(code.wMarketType) != 0x4000 || !ReadLastQuote(code, trade, part, sizeof part)) return;
  // Five levels a side around the best bid and ask, one price step apart.
  const int step = std::max(1, GetPriceUnitOfCode(&code) / 10);
  const int bid = Field<int>(part, 24), ask = Field<int>(part, 32);
  std::vector<BYTE> answer = AnswerOf(request, 20 + 88);
  BYTE* item = answer.data() + 20;
  PutField<int>(answer.data(), 16, 1);
  memcpy(item, &code, sizeof code);
  for (int level = 0; level < 5; ++level) {
    PutField<int>(item, 8 + 8 * level, bid > 0 ? std::max(step, bid - step * level) : 0);
    PutField<DWORD>(item, 12 + 8 * level, bid > 0 ? 3u + (unsigned)level * 4u : 0u);
    PutField<int>(item, 48 + 8 * level, ask > 0 ? ask + step * level : 0);
    PutField<DWORD>(item, 52 + 8 * level, ask > 0 ? 2u + (unsigned)level * 5u : 0u);
  }
  DeliverAnswer(answer.data(), (int)answer.size());
}
