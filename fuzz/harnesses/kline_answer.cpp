// K-line answers of the server and the quotes that extend the live bar: whatever the bytes, bars
// are read only within them, early stamps move a day on, merged bars stay sorted and the live bar
// takes any quote and session table without reading past them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "charts/kline/KLineBars.h"
#include "charts/kline/KLineTimes.h"
#include "localdata/Records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CodeInfo code{};
  std::vector<BarWords> bars;
  int start = 0;
  if (ParseKLineAnswer(data, (int)size, &code, bars, &start)) {
    if (bars.size() * KLINE_ANSWER_RECORD_SIZE > size) __builtin_trap();
    std::vector<BarWords> seconds = bars;
    TrimServerDayBars(bars);
    RestampEarlyBars(bars, 930, FALSE, 2024);
    RestampEarlyBars(seconds, 2359, TRUE, 2024);
    std::vector<BarWords> base;
    MergeBaseBars(base, bars);
    MergeBaseBars(base, seconds);
    for (size_t i = 1; i < base.size(); ++i)
      if (!BarStampLess(base[i - 1].v[0], base[i].v[0])) __builtin_trap();
  }
  // The same bytes as a session table, a quote and a last bar for every period.
  LiveBarState state;
  KLineRecord bar{};
  LiveQuote quote;
  const size_t need = sizeof(short) * 22 + sizeof bar + 8 + 16;
  if (size < need) return 0;
  const uint8_t* p = data;
  state.sessions.count = p[0] % 12;
  for (int i = 0; i < 11; ++i) {
    short open, close;
    memcpy(&open, p + 2 + i * 4, 2);
    memcpy(&close, p + 4 + i * 4, 2);
    state.sessions.open[i] = open;
    state.sessions.close[i] = close;
  }
  p += sizeof(short) * 22;
  memcpy(&bar, p, sizeof bar);
  p += sizeof bar;
  int64_t when;
  memcpy(&when, p, 8);
  quote.time = (__time64_t)(when % 4102444800LL);
  memcpy(&quote.open, p + 8, 4);
  memcpy(&quote.price, p + 12, 4);
  memcpy(&quote.volume, p + 16, 4);
  quote.high = quote.low = quote.price;
  state.multiKind = data[1] % 3;
  state.multiLength = data[2];
  for (int period = 1; period <= 10; ++period) {
    KLineRecord work = bar;
    LiveBarState copy = state;
    UpdateLastBarFromQuote(&work, quote, period, &copy);
  }
  return 0;
}
