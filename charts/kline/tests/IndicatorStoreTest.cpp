// Every technical indicator of the formula store, put on the K-line page over every period of the
// sample, against the same indicators computed here from their textbook definitions with plain
// loops (and the engine's rules for the first bars, which the recursive averages carry forward).
// The page computes its lines through the formula engine; this is the guard that the page feeds
// it right (hidden ":=" variables included) and that the engine computes what users expect.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/TechAnalysisObj.h"
#include "charts/kline/tests/KLinePageFixture.h"
#include "formulastore/FormulaStore.h"
#include "formula/FormulaLibrary.h"
#include "formula/FormulaLine.h"
#include "formula/Values.h"
#include "market/MarketTable.h"

namespace {

// ---- series with NaN for "no value"

using Series = std::vector<double>;
// NaN compares unequal to everything, itself included, so a missing value has to be tested with
// Has and never with ==.
const double kNone = std::numeric_limits<double>::quiet_NaN();
bool Has(double v) { return !std::isnan(v); }

Series Const(size_t n, double v) { return Series(n, v); }

// Returns the size when no bar has a value, so loops that start here simply don't run on an empty
// or all-missing series.
int FirstValid(const Series& x) {
  for (size_t i = 0; i < x.size(); ++i)
    if (Has(x[i])) return (int)i;
  return (int)x.size();
}

// Arithmetic bar by bar: a bar without both operands (or a zero divisor) gets no value before the
// first computed bar and 0 after it.
Series Apply(const Series& a, const Series& b, const std::function<bool(double, double, double*)>& op) {
  // Starts at 0 because holes after the first result count as 0; only the bars before that result
  // are turned back into kNone below. With 10 / 0, 10 / 5 and 10 / 0 the result is none, 2, 0.
  Series out(a.size(), 0.0);
  int first = -1;
  for (size_t i = 0; i < a.size(); ++i) {
    double r;
    if (Has(a[i]) && Has(b[i]) && op(a[i], b[i], &r)) {
      out[i] = r;
      if (first < 0) first = (int)i;
    }
  }
  // When no bar could be computed, first is still -1, this loop does nothing and the whole result
  // stays 0.
  for (int i = 0; i < first; ++i) out[i] = kNone;
  return out;
}
Series operator+(const Series& a, const Series& b) {
  return Apply(a, b, [](double x, double y, double* r) { return *r = x + y, true; });
}
Series operator-(const Series& a, const Series& b) {
  return Apply(a, b, [](double x, double y, double* r) { return *r = x - y, true; });
}
Series operator*(const Series& a, const Series& b) {
  return Apply(a, b, [](double x, double y, double* r) { return *r = x * y, true; });
}
Series operator/(const Series& a, const Series& b) {
  // A zero divisor makes the lambda return false before r is written, so Apply treats that bar
  // like one with a missing operand.
  return Apply(a, b, [](double x, double y, double* r) { return y != 0.0 && (*r = x / y, true); });
}
Series operator*(double k, const Series& a) { return Const(a.size(), k) * a; }
Series operator*(const Series& a, double k) { return a * Const(a.size(), k); }
Series operator/(const Series& a, double k) { return a / Const(a.size(), k); }
// Negation goes through Apply as 0 - a, so it follows the same rule for holes as the other
// arithmetic.
Series operator-(const Series& a) { return Const(a.size(), 0.0) - a; }
Series Greater(const Series& a, const Series& b) {
  // The comma expression stores 1 or 0 and then returns true: a comparison that fails is still a
  // computed bar with the value 0, not a missing one.
  return Apply(a, b, [](double x, double y, double* r) { return *r = x > y, true; });
}
Series Less(const Series& a, const Series& b) {
  return Apply(a, b, [](double x, double y, double* r) { return *r = x < y, true; });
}
Series Equal(const Series& a, const Series& b) {
  return Apply(a, b, [](double x, double y, double* r) { return *r = x == y, true; });
}
Series And(const Series& a, const Series& b) {
  return Apply(a, b, [](double x, double y, double* r) { return *r = x != 0 && y != 0, true; });
}

// ---- the functions, from their definitions

Series REF(const Series& x, int n) {
  Series out(x.size(), kNone);
  // Missing values are copied along, and the first n bars stay without a value, which makes a
  // REF(x, 1) term start at bar 1.
  for (int i = n; i < (int)x.size(); ++i) out[i] = x[i - n];
  return out;
}

// Sum of the last n bars (n <= 1: of all bars so far), from the first full window.
Series SUM(const Series& x, int n) {
  const int p = n > 1 ? n : 1;
  Series out(x.size(), kNone);
  // The first full window is counted from the first valid bar, not from bar 0. With values from
  // bar 1 and n = 5, the first sum stands at bar 5 and covers bars 1 to 5.
  for (int i = FirstValid(x) + p - 1; i < (int)x.size(); ++i) {
    double sum = 0;
    bool any = false;
    // For n of 1 or less the window always opens at bar 0, which turns the sum into a running
    // total; OBV relies on this with n = 0.
    for (int j = p > 1 ? i - p + 1 : 0; j <= i; ++j)
      if (Has(x[j])) sum += x[j], any = true;
    if (any) out[i] = sum;
  }
  return out;
}

Series MA(const Series& x, int n) {
  const int p = n > 1 ? n : 1;
  Series out(x.size(), kNone);
  for (int i = FirstValid(x) + p - 1; i < (int)x.size(); ++i) {
    double sum = 0;
    bool any = false;
    for (int j = i - p + 1; j <= i; ++j)
      if (Has(x[j])) sum += x[j], any = true;
    // The divisor is the full window length even when some bars in the window had no value, so
    // holes weigh as zeros.
    if (any) out[i] = sum / p;
  }
  return out;
}

// Bars counted in the window where the condition holds; no value for none.
Series COUNT(const Series& x, int n) {
  const int p = n > 1 ? n : 1;
  Series out(x.size(), kNone);
  for (int i = FirstValid(x) + p - 1; i < (int)x.size(); ++i) {
    int count = 0;
    for (int j = p > 1 ? i - p + 1 : 0; j <= i; ++j)
      if (Has(x[j]) && x[j] != 0) ++count;
    // A window without a hit stays missing here, but arithmetic on the result turns it into 0 once
    // an earlier bar has been computed. PSY therefore reads 0, not a gap, in such a stretch.
    if (count > 0) out[i] = count;
  }
  return out;
}

// Exponential average: seeded with the first value, which itself shows nothing.
Series EMA(const Series& x, int n) {
  Series out(x.size(), kNone);
  bool seeded = false;
  double y = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!Has(x[i])) continue;
    if (!seeded) {
      // The seed bar gives no output, so each EMA pass starts one bar later than its input. With n
      // = 3 and inputs 10, 12, 11 the results are none, (24 + 20) / 4 = 11 and (22 + 22) / 4 = 11.
      y = x[i], seeded = true;
      continue;
    }
    y = (2 * x[i] + (n - 1) * y) / (n + 1);
    out[i] = y;
  }
  return out;
}

// Weighted recursive average Y = (M·X + (N − M)·Y') / N, seeded like EMA.
Series SMA(const Series& x, int n, int m) {
  Series out(x.size(), kNone);
  bool seeded = false;
  double y = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!Has(x[i])) continue;
    if (!seeded) {
      y = x[i], seeded = true;
      continue;
    }
    // With n = 3 and m = 1, a seed of 30 followed by 60 gives (60 + 2 * 30) / 3 = 40. Missing bars
    // are skipped above and leave y as it was.
    y = (m * x[i] + (n - m) * y) / n;
    out[i] = y;
  }
  return out;
}

// Highest and lowest over the last n bars; the first bars look back as far as there are bars.
Series Extreme(const Series& x, int n, bool highest) {
  Series out(x.size(), kNone);
  for (int i = FirstValid(x); i < (int)x.size(); ++i) {
    // The window is cut at bar 0 while fewer than n bars exist. For n = 9, bar 8 looks at bars 0
    // to 8 and bar 9 at bars 1 to 9; n of 0 or less takes all bars so far.
    const int j0 = n <= 0 || n > i ? 0 : i - n + 1;
    double best = kNone;
    // Records a missing bar inside the window, including bars before the first valid one that a
    // window still reaches back to.
    bool hole = false;
    for (int j = j0; j <= i; ++j) {
      if (!Has(x[j])) {
        hole = true;
        continue;
      }
      if (!Has(best) || (highest ? x[j] > best : x[j] < best)) best = x[j];
    }
    // A hole makes the highest unknown; the lowest is taken over what there is.
    out[i] = highest && hole ? kNone : best;
  }
  return out;
}
Series HHV(const Series& x, int n) { return Extreme(x, n, true); }
Series LLV(const Series& x, int n) { return Extreme(x, n, false); }

// Sample standard deviation over n bars; an all-zero window has none.
Series STD(const Series& x, int n) {
  Series out(x.size(), kNone);
  for (int i = FirstValid(x) + n - 1; i < (int)x.size(); ++i) {
    double sum = 0, squares = 0;
    int k = 0;
    for (int j = i - n + 1; j <= i; ++j)
      if (Has(x[j])) sum += x[j], squares += x[j] * x[j], ++k;
    // Needs a value on each of the n bars, since the second loop reads x[j] without testing it. A
    // sum of exactly 0 also leaves the bar without a value.
    if (k < n || sum == 0 || squares == 0) continue;
    const double mean = sum / n;
    double dev = 0;
    for (int j = i - n + 1; j <= i; ++j) dev += (x[j] - mean) * (x[j] - mean);
    // Divides by n - 1, the sample form. For 2, 4, 6 the mean is 4, the squared deviations add up
    // to 8, and the result is the root of 8 / 2, which is 2.
    out[i] = std::sqrt(dev / (n - 1));
  }
  return out;
}

// Mean absolute deviation over n bars; none where it is 0.
Series AVEDEV(const Series& x, int n) {
  Series out(x.size(), kNone);
  // Starts at bar n - 1 whatever the first valid bar is, unlike STD; the window never reaches
  // below bar 0.
  for (int i = n - 1; i < (int)x.size(); ++i) {
    if (!Has(x[i])) continue;
    double sum = 0;
    for (int j = i - n + 1; j <= i; ++j)
      if (Has(x[j])) sum += x[j];
    const double mean = sum / n;
    double dev = 0;
    for (int j = i - n + 1; j <= i; ++j)
      if (Has(x[j])) dev += std::fabs(x[j] - mean);
    // For 1, 2, 6 the mean is 3 and the deviations 2 + 1 + 3 = 6 give 2. A flat window stays
    // missing so that CCI doesn't take it as a divisor.
    if (dev != 0) out[i] = dev / n;
  }
  return out;
}

Series ABS(const Series& x) {
  Series out(x.size(), kNone);
  for (size_t i = 0; i < x.size(); ++i)
    if (Has(x[i])) out[i] = std::fabs(x[i]);
  return out;
}
Series MAX(const Series& a, const Series& b) {
  // Bars missing in either input stay missing, also after the first result; this differs from
  // Apply, which fills such bars with 0.
  Series out(a.size(), kNone);
  for (size_t i = 0; i < a.size(); ++i)
    if (Has(a[i]) && Has(b[i])) out[i] = std::max(a[i], b[i]);
  return out;
}
Series MAX(const Series& a, double k) { return MAX(a, Const(a.size(), k)); }
Series MAX(double k, const Series& a) { return MAX(a, Const(a.size(), k)); }
// A condition without a value is false.
Series IF(const Series& c, const Series& a, const Series& b) {
  Series out(c.size());
  // Because a missing condition picks b, the result can have a value on bar 0 even where the
  // condition looks one bar back. DMI, OBV and VR depend on that for where their sums begin.
  for (size_t i = 0; i < c.size(); ++i) out[i] = Has(c[i]) && c[i] != 0 ? a[i] : b[i];
  return out;
}

// ---- the indicators of the store, as their definitions read

struct Bars {
  Series open, high, low, close, vol;
  size_t n() const { return close.size(); }
  // A constant line as long as the bars, for the places where a function takes only series.
  Series K(double v) const { return Const(n(), v); }
};
using Lines = std::map<std::string, Series>;
using Params = std::map<std::string, int>;
using Reference = std::function<Lines(const Bars&, const Params&)>;

// Maps a store formula's name to a function that returns its visible lines by name. Both the keys
// and the line names must match the store's spelling, because the test looks them up as they
// stand. The table is built once, on the first call.
const std::map<std::string, Reference>& References() {
  static const std::map<std::string, Reference> table = {
      {"MA",
       [](const Bars& b, const Params& p) {
         return Lines{{"MA1", MA(b.close, p.at("M1"))},
                      {"MA2", MA(b.close, p.at("M2"))},
                      {"MA3", MA(b.close, p.at("M3"))},
                      {"MA4", MA(b.close, p.at("M4"))}};
       }},
      {"VOL",
       [](const Bars& b, const Params& p) {
         return Lines{{"VOLUME", b.vol}, {"MAVOL1", MA(b.vol, p.at("M1"))}, {"MAVOL2", MA(b.vol, p.at("M2"))}};
       }},
      {"MACD",
       [](const Bars& b, const Params& p) {
         const Series dif = EMA(b.close, p.at("SHORT")) - EMA(b.close, p.at("LONG"));
         // DIF has its first value on bar 1, which only seeds this average, so DEA and MACD begin
         // on bar 2.
         const Series dea = EMA(dif, p.at("MID"));
         return Lines{{"DIF", dif}, {"DEA", dea}, {"MACD", (dif - dea) * 2}};
       }},
      {"KDJ",
       [](const Bars& b, const Params& p) {
         const int n = p.at("N");
         // Where the highest equals the lowest the division has no result: the bar is missing at
         // the start of the series and 0 later, and that 0 goes on into K and D.
         const Series rsv = (b.close - LLV(b.low, n)) / (HHV(b.high, n) - LLV(b.low, n)) * 100;
         const Series k = SMA(rsv, p.at("M1"), 1);
         const Series d = SMA(k, p.at("M2"), 1);
         return Lines{{"K", k}, {"D", d}, {"J", 3 * k - 2 * d}};
       }},
      {"RSI",
       [](const Bars& b, const Params& p) {
         const Series lc = REF(b.close, 1);
         Lines out;
         for (const char* name : {"N1", "N2", "N3"}) {
           const int n = p.at(name);
           // The digit of the parameter name becomes that of the line, so N1 gives RSI1.
           out[std::string("RSI") + name[1]] =
               SMA(MAX(b.close - lc, 0), n, 1) / SMA(ABS(b.close - lc), n, 1) * 100;
         }
         return out;
       }},
      {"BOLL",
       [](const Bars& b, const Params& p) {
         const int n = p.at("N");
         const Series boll = MA(b.close, n);
         return Lines{{"BOLL", boll},
                      {"UB", boll + p.at("P") * STD(b.close, n)},
                      {"LB", boll - p.at("P") * STD(b.close, n)}};
       }},
      {"DMI",
       [](const Bars& b, const Params& p) {
         const int n = p.at("N"), mm = p.at("MM");
         const Series lc = REF(b.close, 1);
         // The previous close is missing on bar 0, so the true range starts on bar 1 and its sum
         // over n bars on bar n.
         const Series mtr = SUM(MAX(MAX(b.high - b.low, ABS(b.high - lc)), ABS(lc - b.low)), n);
         const Series hd = b.high - REF(b.high, 1), ld = REF(b.low, 1) - b.low;
         // A bar counts for the larger of the two moves only, and for neither when they are equal.
         // Bar 0 has no previous bar, so IF gives it 0 and this sum starts one bar before mtr.
         const Series dmp = SUM(IF(And(Greater(hd, b.K(0)), Greater(hd, ld)), hd, b.K(0)), n);
         const Series dmm = SUM(IF(And(Greater(ld, b.K(0)), Greater(ld, hd)), ld, b.K(0)), n);
         const Series pdi = dmp * 100 / mtr, mdi = dmm * 100 / mtr;
         // With n = 14 and mm = 6, PDI and MDI start at bar 14, ADX at bar 19 at the earliest, and
         // ADXR, which looks back another 6 bars, at bar 25.
         const Series adx = MA(ABS(mdi - pdi) / (mdi + pdi) * 100, mm);
         return Lines{{"PDI", pdi}, {"MDI", mdi}, {"ADX", adx}, {"ADXR", (adx + REF(adx, mm)) / 2}};
       }},
      {"WR",
       [](const Bars& b, const Params& p) {
         // The result is a positive percentage measured down from the high: a high of 12, a low of
         // 10 and a close of 11.5 give 25.
         auto wr = [&](int n) { return 100 * (HHV(b.high, n) - b.close) / (HHV(b.high, n) - LLV(b.low, n)); };
         return Lines{{"WR1", wr(p.at("N"))}, {"WR2", wr(p.at("N1"))}};
       }},
      {"BIAS",
       [](const Bars& b, const Params& p) {
         auto bias = [&](int n) { return (b.close - MA(b.close, n)) / MA(b.close, n) * 100; };
         return Lines{{"BIAS1", bias(p.at("L1"))}, {"BIAS2", bias(p.at("L2"))}, {"BIAS3", bias(p.at("L3"))}};
       }},
      {"CCI",
       [](const Bars& b, const Params& p) {
         const int n = p.at("N");
         const Series typ = (b.high + b.low + b.close) / 3;
         return Lines{{"CCI", (typ - MA(typ, n)) / (0.015 * AVEDEV(typ, n))}};
       }},
      {"ATR",
       [](const Bars& b, const Params& p) {
         const Series lc = REF(b.close, 1);
         const Series mtr = MAX(MAX(b.high - b.low, ABS(lc - b.high)), ABS(lc - b.low));
         return Lines{{"MTR", mtr}, {"ATR", MA(mtr, p.at("N"))}};
       }},
      {"TRIX",
       [](const Bars& b, const Params& p) {
         const int n = p.at("N");
         // Each of the three passes uses up one bar as its seed, so the first value is on bar 3
         // and TRIX, which needs the bar before, starts on bar 4.
         const Series mtr = EMA(EMA(EMA(b.close, n), n), n);
         const Series trix = (mtr - REF(mtr, 1)) / REF(mtr, 1) * 100;
         return Lines{{"TRIX", trix}, {"MATRIX", MA(trix, p.at("M"))}};
       }},
      {"OBV",
       [](const Bars& b, const Params& p) {
         const Series lc = REF(b.close, 1);
         const Series va = IF(Greater(b.close, lc), b.vol, -b.vol);
         // Bar 0 has no previous close, so both conditions are false and it enters as minus its
         // volume. Closes 10, 11, 11 with volumes 100, 50, 70 give -100, -50, -50.
         const Series obv = SUM(IF(Equal(b.close, lc), b.K(0), va), 0);
         return Lines{{"OBV", obv}, {"MAOBV", MA(obv, p.at("M"))}};
       }},
      {"PSY",
       [](const Bars& b, const Params& p) {
         const int n = p.at("N");
         const Series psy = COUNT(Greater(b.close, REF(b.close, 1)), n) / n * 100;
         return Lines{{"PSY", psy}, {"PSYMA", MA(psy, p.at("M"))}};
       }},
      {"BRAR",
       [](const Bars& b, const Params& p) {
         const int n = p.at("N");
         const Series lc = REF(b.close, 1);
         return Lines{{"BR", SUM(MAX(0, b.high - lc), n) / SUM(MAX(0, lc - b.low), n) * 100},
                      {"AR", SUM(b.high - b.open, n) / SUM(b.open - b.low, n) * 100}};
       }},
      {"DMA",
       [](const Bars& b, const Params& p) {
         const Series dif = MA(b.close, p.at("N1")) - MA(b.close, p.at("N2"));
         return Lines{{"DIF", dif}, {"DIFMA", MA(dif, p.at("M"))}};
       }},
      {"ROC",
       [](const Bars& b, const Params& p) {
         const int n = p.at("N");
         const Series roc = 100 * (b.close - REF(b.close, n)) / REF(b.close, n);
         return Lines{{"ROC", roc}, {"MAROC", MA(roc, p.at("M"))}};
       }},
      {"MTM",
       [](const Bars& b, const Params& p) {
         const Series mtm = b.close - REF(b.close, p.at("N"));
         return Lines{{"MTM", mtm}, {"MTMMA", MA(mtm, p.at("M"))}};
       }},
      {"EMV",
       [](const Bars& b, const Params& p) {
         const int n = p.at("N");
         const Series volume = MA(b.vol, n) / b.vol;
         const Series hl = b.high + b.low;
         const Series mid = 100 * (hl - REF(hl, 1)) / hl;
         // The moving average of the ranges and the volume ratio both need n bars, and the outer
         // average n more, so for n = 14 the line starts at bar 26 at the earliest.
         const Series emv = MA(mid * volume * (b.high - b.low) / MA(b.high - b.low, n), n);
         return Lines{{"EMV", emv}, {"MAEMV", MA(emv, p.at("M"))}};
       }},
      {"EXPMA",
       [](const Bars& b, const Params& p) {
         return Lines{{"EXP1", EMA(b.close, p.at("M1"))}, {"EXP2", EMA(b.close, p.at("M2"))}};
       }},
      {"VR",
       [](const Bars& b, const Params& p) {
         const int n = p.at("N");
         const Series lc = REF(b.close, 1);
         const Series th = SUM(IF(Greater(b.close, lc), b.vol, b.K(0)), n);
         const Series tl = SUM(IF(Less(b.close, lc), b.vol, b.K(0)), n);
         const Series tq = SUM(IF(Equal(b.close, lc), b.vol, b.K(0)), n);
         // Volume on unchanged closes counts half on both sides. With 300 up, 100 down and 100
         // unchanged the result is 100 * 700 / 300, about 233.3.
         const Series vr = 100 * (th * 2 + tq) / (tl * 2 + tq);
         return Lines{{"VR", vr}, {"MAVR", MA(vr, p.at("M"))}};
       }},
  };
  return table;
}

// The store's formulas stand where the charts look formulas up while the test runs; whatever
// stood there before comes back after it.
class StoreFormulasInstalled {
 public:
  // Puts the store's values into the map shared with the charts, under their own keys. For each
  // key the value found there before, or null, is noted first, so the destructor can tell a
  // replaced entry from a new one.
  StoreFormulasInstalled() : m_map(InitFormulaLibrary().formulas) {
    ruzizev::AddBuiltinFormulas(&m_store);
    CPtrList* order = m_store.GetOrderList();
    for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
      auto* value = static_cast<CValue*>(order->GetNext(pos));
      // The order list holds only values, so the key has to be looked up backwards from the value.
      const CString key = m_store.FindKeyOf(value);
      m_saved.push_back({key, m_map->LookupValue(key)});
      m_map->SetAtKeepOld(key, value);
    }
  }
  ~StoreFormulasInstalled() {
    // The shared map holds the same pointers as m_store, so its entries are taken out and the
    // earlier ones put back before m_store is torn down.
    for (auto& [key, old] : m_saved) {
      m_map->RemoveKey(key);
      if (old) m_map->SetAt(key, old);
    }
    DestroyNameMap(&m_store, FALSE);
  }
  CValue* Lookup(const CString& key) const { return m_store.LookupValue(key); }

 private:
  CFormulaNameMap* m_map;
  CFormulaNameMap m_store;
  std::vector<std::pair<CString, CValue*>> m_saved;
};

class IndicatorStoreTest : public KLinePageFixture {};

// Applies each technical formula of the store to one pane, switches the page through the periods
// and compares each line with the reference computed from the same bars. The formulas are
// installed before the page is built, and since locals are destroyed in reverse order, the page is
// gone before the map is restored.
TEST_F(IndicatorStoreTest, EveryIndicatorOnThePageMatchesItsDefinitionOnEveryPeriod) {
  StoreFormulasInstalled installed;
  CStockInfo* stock = Stock(3);
  ASSERT_NE(stock, nullptr);
  // The bars hold prices as multiples of the stock's unit; dividing by it below gives the
  // reference the price scale its results are compared in.
  const double unit = GetPriceUnitOfCode(&stock->m_code);
  CCutTechAnalysis page(nullptr, stock, 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* pane = page.GetPane(2)[0];

  int tested = 0;
  for (const ruzizev::BuiltinFormula& builtin : ruzizev::BuiltinFormulas()) {
    if (builtin.kind != FORMULA_KIND_TECH) continue;
    const auto reference = References().find(builtin.name);
    // A technical formula added to the store fails here until References() gets an entry for it.
    ASSERT_NE(reference, References().end()) << builtin.name << ": the store has it, the test has no definition of it";
    // Makes sure the charts' lookup ends at this store's own compiled expression, not at another
    // formula of the same name; otherwise the comparison would test the wrong formula.
    ASSERT_EQ(FindIndicatorFormula(builtin.name, FORMULA_KIND_TECH),
              installed.Lookup(MakeFormulaKey(builtin.name, builtin.kind))->GetCompiledExpression())
        << builtin.name;
    Params params;
    // The references take whole numbers, so a default with a fraction would be cut here and differ
    // from what the page uses.
    for (const ruzizev::BuiltinParam& param : builtin.params) params[param.name] = (int)param.value;
    ASSERT_EQ(page.ApplyIndicator(builtin.name, pane, FALSE), 1) << builtin.name;
    // Fetched once per indicator and used through all period changes, so it relies on the pane
    // keeping the same object while ChangePeriod recomputes it.
    CTechAnalysisObj* object = pane->GetTechObj();
    ASSERT_EQ(object->m_Label.name, builtin.name);
    ++tested;

    for (int period = KPERIOD_MIN1; period <= KPERIOD_MIN180; ++period) {
      page.ChangePeriod(period);
      const int n = page.GetShownCount();
      if (n == 0) continue;
      Bars bars;
      for (int i = 0; i < n; ++i) {
        const BarWords& bar = page.GetBars()[i];
        bars.open.push_back(bar.v[1] / unit);
        bars.high.push_back(bar.v[2] / unit);
        bars.low.push_back(bar.v[3] / unit);
        bars.close.push_back(bar.v[4] / unit);
        // The cast to unsigned keeps a volume with its top bit set large and positive instead of
        // negative.
        bars.vol.push_back((double)(unsigned)bar.v[6]);
      }
      const Lines expected = reference->second(bars, params);
      // Equal counts catch a line the page lacks, and the lookup by name below catches one the
      // definition doesn't know.
      ASSERT_EQ(object->GetLineCount(), (int)expected.size()) << builtin.name;
      for (int l = 0; l < object->GetLineCount(); ++l) {
        const FormulaLine* line = object->GetOutputLine(l);
        const std::string name = (LPCSTR)line->name;
        const auto want = expected.find(name);
        ASSERT_NE(want, expected.end()) << builtin.name << "." << name;
        ASSERT_NE(line->values, nullptr) << builtin.name << "." << name << " period " << period;
        // Both series must cover the same n bars, as the loop below uses one index for the two.
        ASSERT_EQ(line->count, n) << builtin.name << "." << name;
        int compared = 0;
        for (int i = 0; i < n; ++i) {
          const double w = want->second[i];
          if (!Has(w)) continue;  // still warming up (or nothing to show by definition)
          const double got = line->values[i].value;
          ASSERT_NE(got, FORMULA_INVALID) << builtin.name << "." << name << " period " << period << " bar " << i;
          // The tolerance is relative above 1 and absolute below: a volume of 5,000,000 may differ
          // by 5, a value of 0.2 by 0.000001.
          ASSERT_NEAR(got, w, 1e-6 * std::max(1.0, std::fabs(w)))
              << builtin.name << "." << name << " period " << period << " bar " << i;
          ++compared;
        }
        // Day bars are years of them: every line has shown values there, past its warm-up.
        if (period == KPERIOD_DAY) {
          // Guards against a line that passes merely because its reference had almost no values to
          // compare.
          EXPECT_GT(compared, n / 2) << builtin.name << "." << name;
        }
      }
    }
    // Brings the page back to day bars so that the next indicator is applied from the same state
    // as the first.
    page.ChangePeriod(KPERIOD_DAY);
  }
  // Keeps the test from passing when the store's list is empty or has lost most of its technical
  // formulas.
  EXPECT_GE(tested, 20);
}

}  // namespace
