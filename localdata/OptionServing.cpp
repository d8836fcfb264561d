// The option series of a Hong Kong underlying (0x020E): calls and puts of the trading month and
// the next, at strikes around the underlying's last price, valued at what is in the money plus a
// time value that grows with the month. 83-byte records grouped by month, a call and a put a key.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "localdata/LocalDiskLink.h"
#include "localdata/MassDataFile.h"
#include "localdata/PacketField.h"
#include "localdata/Records.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"

namespace {

constexpr int kOptionRecordSize = 83;
constexpr int kStrikesAMonth = 7;

// A strike step of one or two significant figures, about 4 % of the price.
double StrikeStep(double price) {
  const double raw = std::max(0.01, price * 0.04);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double scaled = raw / power;
  return (scaled < 1.5 ? 1 : scaled < 3.5 ? 2.5 : scaled < 7.5 ? 5 : 10) * power;
}

void PutFloat(BYTE* record, int at, double value) { PutField<float>(record, at, (float)value); }

}  // namespace

void CLocalDiskLink::ServeOptionSeries(const RequestHead* request, int length) {
  if (length < 28) return;
  const CodeInfo code = Field<CodeInfo>(request, 20);
  if (MarketCategory(code.wMarketType) != 0x2000) return;
  CMassDataFile* file = ReadyMassFile(code);
  CodeIndexRecord quote{};
  if (!file || !file->ReadRecord(&code, &quote, sizeof quote)) return;
  const int unit = std::max(1, GetPriceUnitOfCode(&code));
  const double price = (double)Field<int>(quote.payload + QUOTE_MARKET_OFFSET, 12) / unit;
  const MarketInfo* market = GetMarketInfoOfMarket(MarketWithoutKind(code.wMarketType));
  const int date = market && market->nDate > 0 ? market->nDate : 20250101;
  if (price <= 0) return;
  const double step = StrikeStep(price);
  const double centre = std::round(price / step) * step;
  std::vector<BYTE> answer(20, 0);
  CopyRequestHead(answer.data(), request);
  int count = 0;
  int year = date / 10000, month = date / 100 % 100;
  for (int m = 0; m < 2; ++m) {
    for (int k = 0; k < kStrikesAMonth; ++k) {
      const double strike = centre + (k - kStrikesAMonth / 2) * step;
      if (strike <= 0) continue;
      const int key = (year * 100 + month) * 100 + k + 1;
      for (char kind : {'C', 'P'}) {
        BYTE record[kOptionRecordSize] = {};
        PutField<int>(record, 0, key);
        memcpy(record + 4, code.szCode, 6);
        record[14] = (BYTE)kind;
        PutFloat(record, 15, strike);
        const double inside = kind == 'C' ? std::max(0.0, price - strike) : std::max(0.0, strike - price);
        const double value = inside + price * 0.015 * (m + 1) + step * 0.1;
        const double bid = std::floor(value * 0.98 * 100) / 100, ask = std::ceil(value * 1.02 * 100) / 100;
        const double previous = std::round(value * 0.97 * 100) / 100;
        PutFloat(record, 23, previous);                          // open
        PutFloat(record, 27, ask);                               // high
        PutFloat(record, 31, (bid + ask) / 2);                   // latest
        PutFloat(record, 39, (bid + ask) / 2);                   // last trade
        PutFloat(record, 43, bid);
        PutFloat(record, 47, ask);
        PutFloat(record, 51, 10 + 5 * ((k + m) % 4));            // bid contracts
        PutFloat(record, 55, 8 + 6 * ((k + 2 * m) % 3));         // ask contracts
        PutFloat(record, 59, previous);                          // previous close
        PutField<SHORT>(record, 80, (SHORT)(k + 1));
        answer.insert(answer.end(), record, record + sizeof record);
        ++count;
      }
    }
    if (++month > 12) month = 1, ++year;
  }
  PutField<int>(answer.data(), 16, count);
  DeliverAnswer(answer.data(), (int)answer.size());
}
