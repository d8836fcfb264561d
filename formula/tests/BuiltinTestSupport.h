#pragma once
// Built-in tests: bars made from plain numbers (X for a missing value), a formula compiled from
// text and evaluated over them, and series compared with the invalid value kept exact.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula/Expression.h"
#include "formula/Values.h"
#include "FormulaTestSupport.h"

namespace builtin_test {

using Series = std::vector<double>;

// A formula text and the series it must give (empty: no series at all).
struct Case {
  const char* text;
  std::vector<double> expected;
};

struct Ohlc {
  double open, high, low, close;
};

class BuiltinTest : public ::testing::Test {
 protected:
  void SetUp() override { FormulaMaps(); }

  // Prices in hundredths (price unit 100), so two decimals are exact; volumes as given.
  void SetBars(const std::vector<Ohlc>& rows, const Series& volumes = {}) {
    bars.clear();
    int date = 20050613;
    for (size_t i = 0; i < rows.size(); ++i) {
      KLineRecord r{};
      r.nTime = date++;
      r.nOpen = Field(rows[i].open);
      r.nHigh = Field(rows[i].high);
      r.nLow = Field(rows[i].low);
      r.nClose = Field(rows[i].close);
      r.nAmount = r.nClose;
      r.nVolume = i < volumes.size() ? (DWORD)volumes[i] : 100;
      bars.push_back(r);
    }
    source.SetData(bars.data(), (int)bars.size(), 1, 1, 0, 100, 2, 0, FALSE);
  }
  // Every price of a bar the same number.
  void SetCloses(const Series& closes) {
    std::vector<Ohlc> rows;
    for (double c : closes) rows.push_back({c, c, c, c});
    SetBars(rows);
  }

  // The formula's value as a chart computes it: its root into one line.
  Series Run(const char* text) {
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text))) << text;
    return EvaluateLine(f, &source);
  }
  // Every output line of a formula of statements, by name.
  std::map<std::string, Series> RunLines(const char* text) {
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text))) << text;
    std::map<std::string, Series> result;
    std::vector<std::unique_ptr<FormulaLine>> lines;
    CFormulaNameMap* variables = f.GetVariableMap();
    CPtrList* order = variables ? variables->GetOrderList() : nullptr;
    for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
      auto* value = static_cast<CValue*>(order->GetNext(pos));
      lines.push_back(std::make_unique<FormulaLine>());
      lines.back()->source = &source;
      value->CalcLines(lines.back().get(), 0, 0, nullptr);
      Series s;
      for (int i = 0; i < lines.back()->count; ++i) s.push_back(lines.back()->values[i].value);
      result[(LPCSTR)variables->FindKeyOf(value)] = s;
    }
    for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;)
      if (auto* v = DYNAMIC_DOWNCAST(CExpValue, static_cast<CObject*>(order->GetNext(pos)))) v->ResetCalcState();
    return result;
  }
  // A formula whose value is one number (no series), in the given evaluation mode.
  double Scalar(const char* text, UINT flags = 0, int index = 0) {
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text))) << text;
    CalcSeries slot(flags);
    slot.source = &source;
    slot.index = index;
    double result = 0;
    f.EvaluateRoot(&result, &slot);
    EXPECT_EQ(nullptr, slot.data) << text;
    return result;
  }

  // Each formula over the current bars against its expected series.
  void CheckCases(std::initializer_list<Case> cases);
  void Check(const Series& closes, std::initializer_list<Case> cases) {
    SetCloses(closes);
    CheckCases(cases);
  }

  std::vector<KLineRecord> bars;
  CQvDataSource source;

 private:
  static int Field(double v) { return v == X ? 0x7FFFFFFF : (int)std::lround(v * 100); }
};

// 23 closes with two decimals and a few missing bars: long enough for every window to slide.
inline Series IrregularCloses() {
  Series closes;
  for (int i = 0; i < 23; ++i) closes.push_back(i == 0 || i == 9 || i == 10 ? X : (1000 + (i * 7919) % 613) / 100.0);
  return closes;
}

// Same length, the invalid value where expected, other values within a relative 1e-9.
inline void ExpectSeries(const Series& expected, const Series& actual, const std::string& what) {
  ASSERT_EQ(expected.size(), actual.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == X || actual[i] == X) {
      EXPECT_EQ(expected[i], actual[i]) << what << " at bar " << i;
    } else {
      EXPECT_NEAR(expected[i], actual[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << what << " at bar " << i;
    }
  }
}

inline void BuiltinTest::CheckCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) ExpectSeries(c.expected, Run(c.text), c.text);
}

}  // namespace builtin_test
