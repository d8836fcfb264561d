// Every indicator of the formula store, and the expressions of the formula tests, over the
// sample's day, 1-minute and 5-minute bars. The tree walk must give, to the bit, what it gave when
// this test was written (IndicatorGolden.inc holds a hash of every line); the compiled engine must
// give what the tree walk gives.
//
// QV_GOLDEN_OUT=<file> writes the hashes of the current engine into that file instead of testing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formulastore/FormulaStore.h"
#include "formulastore/tests/FormulaLines.h"
#include "formula/CompiledFormula.h"
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/MarketTable.h"

namespace {

// Rows of expected results, and three ways of checking the evaluators that produce them. A shared
// fixture loads every series and formula once per test, then each test points one data source at a
// series and evaluates over it. The first test compares the tree walk with the stored rows, the
// second compares the compiled engine with the tree walk, and the third compares the compiled
// engine with plain loops that use neither. Load has to run before an evaluation, because the
// evaluators see the bars only through the shared source.
struct GoldenLine {
  const char* formula;
  const char* series;
  const char* line;
  int count;
  int first;  // first valid bar, count when none
  uint64_t hash;
};

// The rows are aggregate initialisers in the field order of GoldenLine, as the snprintf of the
// first test prints them. A change to the struct needs the same change there and a regenerated
// include.
const GoldenLine kGolden[] = {
#include "IndicatorGolden.inc"
};

// The formula tests' expressions that read bars only (no quotes, finance or other stocks).
const char* const kTestExpressions[] = {
    "MA3:MA(C,3);EMA2:EMA(C,2);",
    "DIF:EMA(CLOSE,2)-EMA(CLOSE,3);DEA:EMA(DIF,2);MACD:(DIF-DEA)*2;",
    "RSV:=(CLOSE-LLV(LOW,3))/(HHV(HIGH,3)-LLV(LOW,3))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;",
    "LC:=REF(CLOSE,1);RSI:SMA(MAX(CLOSE-LC,0),3,1)/SMA(ABS(CLOSE-LC),3,1)*100;",
    "BOLL:MA(CLOSE,3);UB:BOLL+2*STD(CLOSE,3);LB:BOLL-2*STD(CLOSE,3);",
    "PICK:CROSS(MA(C,2),MA(C,3)) AND C>REF(C,1);",
    "PICK:CROSS(MA(C,5),MA(C,10)) AND V>MA(V,5);",
    "XA:0-C;XB:1+C;XD:8/(C*C)*C/4;XE:C*VOL+C;XF:C+1;XG:C/0;XH:VOL>C AND C>0;XI:LOGX(C);XJ:O*(-3);",
    "XA:ABS(C-4);XB:AVEDEV(C,1);XD:AVEDEV(C,2);XE:BARSCOUNT(C);XF:BARSLAST(C>O);XG:BARSSINCE(C>O);",
    "XA:COUNT(2,C>2);XB:COUNT(C>0,0);XD:COUNT(C>2,3);XE:COUNT(C>9,3);XF:CROSS(10,C);XG:CROSS(C,10);"
    "XH:CROSS(C,REF(C,1));",
    "XA:DEVSQ(C,1);XB:DEVSQ(C,2);XD:DMA(0.5,C);XE:DMA(C,0);XF:DMA(C,0.5);XG:DMA(C,1);XH:DMA(C,VOL*0+0.5);",
    "XA:EMA(C,1);XB:EMA(C,3);XD:FORCAST(C,3);XE:HHV(C,10);XF:HHV(C,2);XG:HHV(C,VOL*0+2);",
    "XA:HHVBARS(C,0);XB:HHVBARS(C,10);XD:HHVBARS(C,3);XE:LLV(C,0);XF:LLV(C,2);XG:LLVBARS(C,3);"
    "XH:LLVBARS(C,VOL*0+2);",
    "XA:IF(C>O,7,8);XB:IF(C>O,7,L);XD:IF(C>O,H,0);XE:IF(C>O,H,L);XF:IF(ISUP,H,L);XG:IF(2,H,L);",
    "XA:LOG(C*50);XB:LOG(C-2);XD:MA(3,C);XE:MA(C,-3);XF:MA(C,0);XG:MA(C,1);XH:MA(C,10);XI:MA(C,2.5);"
    "XJ:MA(C,VOL*0+1);XK:MA(C,VOL*0+3);",
    "XA:MAX(C,2.5);XB:MAX(C,O);XD:MIN(3,H);XE:MIN(C,O);XF:MOD(7,C);XG:MOD(C,0.5);XH:MOD(H*2,3);XI:MOD(H,2);",
    "XA:NOT(C-2);XB:REF(C,0);XD:REF(C,1);XE:REF(C,VOL*0+2);XF:REF(C,VOL-101);XG:REVERSE(C);XH:SGN(C-3);",
    "XA:SLOPE(3,C);XB:SLOPE(C,3);XD:SLOPE(C,VOL*0+1);XE:SLOPE(C,VOL*0+3);XF:SMA(C,2,2);XG:SMA(C,3,1);",
    "XA:STD(C,1);XB:STD(C,3);XD:STD(C,7);XE:STDP(C,1);XF:STDP(C,3);XG:STDP(C,7);XH:VAR(C,3);XI:VARP(C,3);",
    "XA:SUM(3,C);XB:SUM(C,0);XD:SUM(C,1);XE:SUM(C,2.5);XF:SUM(C,3);XG:SUM(C,VOL*0+3);XH:SUMBARS(C,100);"
    "XI:SUMBARS(C,5);XJ:SUMBARS(C,VOL*0);",
    "XA:MA(C,250);XB:SUM(V,120);XD:STD(C,60);XE:HHV(H,120);XF:LLV(L,250);XG:REF(C,30);",
};

// Folds each 64-bit word in byte by byte, xor first and multiply second, lowest byte first by
// shifting, so the result does not depend on the machine's byte order. The seed, the multiplier
// and the order are part of the stored rows: changing one of them changes every hash.
uint64_t HashLine(const std::vector<double>& values) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t word) {
    for (int b = 0; b < 8; ++b) {
      h ^= (word >> (8 * b)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  // The length goes in before the values, so it takes part in the hash as well as the bits of the
  // bars.
  mix(values.size());
  for (double v : values) {
    uint64_t bits;
    // The bit pattern is hashed, not the number: 0.0 and -0.0 compare equal but give different
    // hashes.
    std::memcpy(&bits, &v, sizeof bits);
    mix(bits);
  }
  return h;
}

// Finds only the end of the leading invalid stretch; invalid bars further on show up in the hash
// alone. Three invalid bars followed by a price give 3, and an empty line gives 0, which equals
// its count.
int FirstValid(const std::vector<double>& values) {
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] != FORMULA_INVALID) return (int)i;
  return (int)values.size();
}

using GoldenLines = OrderedLines;


struct SeriesSet {
  std::string name;
  std::vector<KLineRecord> bars;
  int priceUnit;
};

// Copies share the raw pointer, and the struct deletes nothing itself; TearDown frees each value
// once through m_formulas.
struct NamedFormula {
  std::string name;
  CExpValue* value;  // owned by the test
};

class IndicatorGoldenTest : public SampleTreeTest {
 protected:
  // Builds four codes times three periods, twelve series, then the built-in formulas and the test
  // expressions. A failed ASSERT here leaves SetUp and the test body is not run, but TearDown
  // still frees the formulas added so far.
  void SetUp() override {
    SampleTreeTest::SetUp();
    InitFormulaLibrary();
    const CodeInfo codes[] = {SampleStockCode(0x1100, 3), SampleStockCode(0x1200, 4), SampleStockCode(0x1200, 8),
                              SampleIndexCode(0x1100)};
    const struct {
      int period;
      const char* name;
    } periods[] = {{PERIOD_DAY, "day"}, {PERIOD_MIN1, "min1"}, {PERIOD_MIN5, "min5"}};
    for (const CodeInfo& code : codes)
      for (const auto& period : periods) {
        SeriesSet set;
        // This name is the middle part of the golden key, so its format must stay as the stored
        // rows have it. Exactly six characters of the code are taken, without looking for a
        // terminator.
        set.name = std::string(period.name) + " " + std::to_string(code.wMarketType) + " " +
                   std::string(code.szCode, 6);
        SHORT one = 1;
        ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, period.period, 0, "", &one), set.bars)) << set.name;
        ASSERT_FALSE(set.bars.empty());
        set.priceUnit = GetPriceUnitOfCode(&code);
        m_sets.push_back(std::move(set));
      }
    for (const ruzizev::BuiltinFormula& builtin : ruzizev::BuiltinFormulas())
      m_formulas.push_back({builtin.name, ruzizev::MakeBuiltinValue(builtin)});
    // The test expressions are named by position, T0, T1 and so on, and the name is part of the
    // golden key. A new expression belongs at the end of the array; one put in the middle renames
    // all that follow and their rows no longer match.
    int k = 0;
    for (const char* text : kTestExpressions) {
      auto* formula = new CExpression;
      formula->SetName(("T" + std::to_string(k)).c_str());
      formula->SetSource(CString(text));
      auto* value = new CExpValue;
      value->SetHeldObject(formula);
      m_formulas.push_back({"T" + std::to_string(k++), value});
    }
  }
  void TearDown() override {
    for (NamedFormula& f : m_formulas) delete f.value;
    SampleTreeTest::TearDown();
  }
  // Hands the source a raw pointer into the set's bars, so m_sets must not grow or change while a
  // test evaluates.
  void Load(const SeriesSet& set) {
    m_source.SetData(set.bars.data(), (int)set.bars.size(), 1, 1, 0, set.priceUnit, 2, 0, FALSE);
  }

  std::vector<SeriesSet> m_sets;
  std::vector<NamedFormula> m_formulas;
  // Declared after m_sets and therefore destroyed before the bars it was pointed at.
  CQvDataSource m_source;
};

TEST_F(IndicatorGoldenTest, TheTreeWalkGivesWhatItGaveBefore) {
  std::map<std::string, const GoldenLine*> golden;
  // Keys have the form formula|series|line, the same string the lookup below builds. Rows with
  // equal keys would collapse into one, the last.
  for (const GoldenLine& g : kGolden) golden[std::string(g.formula) + "|" + g.series + "|" + g.line] = &g;
  const char* out = std::getenv("QV_GOLDEN_OUT");
  std::ofstream file;
  if (out) {
    file.open(out);
    ASSERT_TRUE(file.good()) << out;
  }
  size_t checked = 0;
  for (const SeriesSet& set : m_sets) {
    Load(set);
    for (const NamedFormula& f : m_formulas) {
      CExpression* formula = f.value->GetCompiledExpression();
      ASSERT_NE(formula, nullptr) << f.name;
      const GoldenLines lines = EvaluateLines(formula, &m_source);
      ASSERT_FALSE(lines.empty()) << f.name << " has no lines";
      for (const auto& [line, values] : lines) {
        const uint64_t hash = HashLine(values);
        if (out) {
          char row[256];
          std::snprintf(row, sizeof row, "{\"%s\", \"%s\", \"%s\", %d, %d, 0x%016llxull},\n", f.name.c_str(),
                        set.name.c_str(), line.c_str(), (int)values.size(), FirstValid(values), (unsigned long long)hash);
          file << row;
          // When writing, nothing is looked up or counted, so the run does not depend on the old
          // rows.
          continue;
        }
        auto it = golden.find(f.name + "|" + set.name + "|" + line);
        ASSERT_NE(it, golden.end()) << f.name << " " << set.name << " " << line << " is not in the golden file";
        const GoldenLine& g = *it->second;
        // Count and first valid bar are checked beside the hash because a hash alone cannot say
        // what changed: if only the hash differs, the length and the warm-up are intact and the
        // values moved.
        EXPECT_EQ(g.count, (int)values.size()) << f.name << " " << set.name << " " << line;
        EXPECT_EQ(g.first, FirstValid(values)) << f.name << " " << set.name << " " << line;
        EXPECT_EQ(g.hash, hash) << f.name << " " << set.name << " " << line;
        ++checked;
      }
    }
  }
  if (out) {
    file.close();
    // Leaves the test here, before the final count, which would fail with checked still at 0.
    GTEST_SKIP() << "golden hashes written to " << out;
  }
  // The lookup catches computed lines that have no row; this catches the reverse, rows whose
  // formula, series or line is no longer produced.
  EXPECT_EQ(checked, golden.size()) << "a line of the golden file was not computed";
}

}  // namespace

namespace {

// The compiled engine against the tree walk on every formula it compiles, in blocks and over all
// bars at once: the same bits, or for a program with running window sums within 10^-12 of the
// value (never a bar valid in one and invalid in the other).
TEST_F(IndicatorGoldenTest, TheCompiledEngineGivesWhatTheTreeWalkGives) {
  int compiled = 0, exact = 0;
  std::string left;
  // One arena serves every program, series and block size, so results left by an earlier run would
  // show up as differences here.
  SeriesArena arena;
  for (const NamedFormula& f : m_formulas) {
    CExpression* formula = f.value->GetCompiledExpression();
    ASSERT_NE(formula, nullptr) << f.name;
    CCompiledFormula program;
    if (!program.Compile(formula)) {
      left += " " + f.name + " (" + program.Reason() + ")";
      continue;
    }
    ++compiled;
    // Counts the programs that are held to bit equality, not those measured to be equal.
    exact += !program.HasRunningSums();
    for (const SeriesSet& set : m_sets) {
      Load(set);
      const GoldenLines tree = EvaluateLines(formula, &m_source);
      ASSERT_EQ((int)tree.size(), program.GetLineCount()) << f.name;
      // The tree result is computed once and compared with all three block sizes. Windows and
      // recursive averages must carry over each block's edge, and the small blocks put many more
      // edges into the same bars.
      for (int blockBars : {256, 64, 0}) {
        program.SetBlockBars(blockBars);
        program.Run(arena, &m_source);
        for (int l = 0; l < program.GetLineCount(); ++l) {
          const auto& [name, values] = tree[l];
          ASSERT_EQ(name, (LPCSTR)program.GetLineName(l));
          ASSERT_EQ((int)values.size(), arena.Bars());
          const double* got = program.Line(arena, l);
          int wrong = 0;
          // Stops after three wrong bars of a line, so that one broken operation does not flood
          // the log with a listing per bar.
          for (size_t i = 0; i < values.size() && wrong < 3; ++i) {
            const double want = values[i];
            const bool same = std::memcmp(&want, &got[i], sizeof want) == 0;
            // The tolerance is relative above 1 and absolute below it: 2500 allows 2.5e-9, while
            // 0.3 allows 1e-12. Without the floor, a result near zero would be held to almost no
            // rounding error at all.
            const bool close = program.HasRunningSums() && want != FORMULA_INVALID && got[i] != FORMULA_INVALID &&
                               std::fabs(want - got[i]) <= 1e-12 * std::max(1.0, std::fabs(want));
            if (!same && !close) {
              ++wrong;
              ADD_FAILURE() << f.name << " " << set.name << " " << name << " bar " << i << " blocks of " << blockBars
                            << ": tree " << want << ", compiled " << got[i] << "\n"
                            << program.Listing();
            }
          }
        }
      }
    }
  }
  std::printf("compiled %d formulas (%d to the bit); left to the tree walk:%s\n", compiled, exact, left.c_str());
  // Formulas that do not compile are only listed, so without this floor the test would pass with
  // nothing compared.
  EXPECT_GE(compiled, 20);
}

}  // namespace

namespace {

// The compiled windows and averages over the sample's bars against loops written here from their
// textbook definitions: the window functions to the bit (MA of 60 bars, whose sum runs, within
// 10^-12 of its window's magnitude), the recursive averages, seeded by their first bar as the
// textbook seeds them, within 10^-12.
TEST_F(IndicatorGoldenTest, TheCompiledWindowsMatchTextbookLoops) {
  CExpression formula;
  // The position of each statement is its line index below: T1 is line(0) and T10 is line(9).
  ASSERT_EQ(0, formula.Compile(CString("T1:MA(C,5);T2:MA(C,60);T3:EMA(C,12);T4:SMA(C,3,1);T5:SUM(V,30);"
                                       "T6:HHV(H,9);T7:LLV(L,9);T8:REF(C,3);T9:COUNT(C>O,12);"
                                       "T10:CROSS(MA(C,5),MA(C,10));")));
  CCompiledFormula program;
  ASSERT_TRUE(program.Compile(&formula)) << program.Reason();
  SeriesArena arena;
  for (const SeriesSet& set : m_sets) {
    SCOPED_TRACE(set.name);
    Load(set);
    program.Run(arena, &m_source);
    const int n = arena.Bars();
    std::vector<double> c(n), o(n), h(n), l(n), v(n);
    for (int i = 0; i < n; ++i) {
      c[i] = set.bars[i].nClose / (double)set.priceUnit;
      o[i] = set.bars[i].nOpen / (double)set.priceUnit;
      h[i] = set.bars[i].nHigh / (double)set.priceUnit;
      l[i] = set.bars[i].nLow / (double)set.priceUnit;
      v[i] = set.bars[i].nVolume;
    }
    auto line = [&](int k) { return std::vector<double>(program.Line(arena, k), program.Line(arena, k) + n); };
    // Adds each window afresh from the oldest bar to the newest. The order matters for the exact
    // comparison of MA5, since floating-point sums depend on it. Bars before p - 1 stay invalid.
    auto ma = [&](int p) {
      std::vector<double> out(n, FORMULA_INVALID);
      for (int i = p - 1; i < n; ++i) {
        double sum = 0;
        for (int k = i - p + 1; k <= i; ++k) sum += c[k];
        out[i] = sum / p;
      }
      return out;
    };
    // The first close only seeds y; bar 0 itself stays invalid. With weights 2, 1 and divisor 3,
    // closes of 10 and 13 give (13 + 2 * 10) / 3 = 11 at bar 1.
    auto recursive = [&](double older, double weight, double divisor) {
      std::vector<double> out(n, FORMULA_INVALID);
      double y = c[0];
      for (int i = 1; i < n; ++i) out[i] = y = (weight * c[i] + older * y) / divisor;
      return out;
    };
    auto expectNear = [&](const std::vector<double>& want, const std::vector<double>& got, double scale, const char* what) {
      for (int i = 0; i < n; ++i) {
        // An invalid bar must be invalid on both sides; the tolerance never applies to the marker
        // value.
        if (want[i] == FORMULA_INVALID || got[i] == FORMULA_INVALID) {
          ASSERT_EQ(want[i], got[i]) << what << " bar " << i;
          continue;
        }
        ASSERT_LE(std::fabs(want[i] - got[i]), 1e-12 * scale) << what << " bar " << i;
      }
    };
    // Rounding left in a running sum follows the size of the prices that passed through it, so the
    // largest close sets the scale: 25 allows 2.5e-11.
    const double top = *std::max_element(c.begin(), c.end());
    const std::vector<double> ma5 = ma(5), ma10 = ma(10);
    EXPECT_EQ(ma5, line(0));
    expectNear(ma(60), line(1), top, "MA60");
    expectNear(recursive(11, 2, 13), line(2), top, "EMA12");
    expectNear(recursive(2, 1, 3), line(3), top, "SMA3");
    std::vector<double> sum(n, FORMULA_INVALID), high(n), low(n), ref(n, FORMULA_INVALID), count(n, FORMULA_INVALID),
        cross(n, FORMULA_INVALID);
    for (int i = 0; i < n; ++i) {
      if (i >= 29) {
        sum[i] = 0;
        for (int k = i - 29; k <= i; ++k) sum[i] += v[k];
      }
      // Highs and lows have no warm-up: the window is cut at the first bar, so bar 0 sees one bar
      // and bar 8 is the first to see nine.
      high[i] = *std::max_element(h.begin() + std::max(0, i - 8), h.begin() + i + 1);
      low[i] = *std::min_element(l.begin() + std::max(0, i - 8), l.begin() + i + 1);
      if (i >= 3) ref[i] = c[i - 3];
      if (i >= 11) {
        int rising = 0;
        for (int k = i - 11; k <= i; ++k) rising += c[k] > o[k];
        // A full window without a rising bar stays invalid; it does not become 0.
        if (rising > 0) count[i] = rising;
      }
      // Bar 10 is the first with a previous MA10, which starts at bar 9. Both comparisons are
      // strict: MA5 going from 9.9 to 10.1 across an MA10 of 10 gives 1, but starting from exactly
      // 10 gives 0.
      if (i >= 10) cross[i] = ma5[i - 1] < ma10[i - 1] && ma5[i] > ma10[i] ? 1.0 : 0.0;
    }
    EXPECT_EQ(sum, line(4));
    EXPECT_EQ(high, line(5));
    EXPECT_EQ(low, line(6));
    EXPECT_EQ(ref, line(7));
    EXPECT_EQ(count, line(8));
    EXPECT_EQ(cross, line(9));
  }
}

}  // namespace
