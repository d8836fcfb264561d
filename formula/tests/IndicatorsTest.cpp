// Whole indicators written in the formula language, against values worked out by hand.
#include <cmath>

#include "BuiltinTestSupport.h"

namespace builtin_test {
namespace {

class IndicatorsTest : public BuiltinTest {
 protected:
  // Comparing the counts first catches extra or missing lines, which the lookup by name would
  // otherwise pass over or fill in as empty series.
  void ExpectLines(const char* text, const std::map<std::string, Series>& expected) {
    auto lines = RunLines(text);
    ASSERT_EQ(expected.size(), lines.size()) << text;
    for (const auto& [name, series] : expected) ExpectSeries(series, lines[name], name);
  }
};

// EMA starts from the first close but stays invalid until bar N-1: EMA2 at bar 1 is (10+2*12)/3 =
// 34/3. DEA starts one bar after DIF, at (1/3+2*1/9)/3 = 5/27.
TEST_F(IndicatorsTest, MovingAveragesAndMacd) {
  SetCloses({10, 12, 11, 13, 14});
  ExpectLines("MA3:MA(C,3);EMA2:EMA(C,2);",
              {{"MA3", {X, X, 11, 12, 38.0 / 3}}, {"EMA2", {X, 34.0 / 3, 100.0 / 9, 334.0 / 27, 1090.0 / 81}}});
  ExpectLines("DIF:EMA(CLOSE,2)-EMA(CLOSE,3);DEA:EMA(DIF,2);MACD:(DIF-DEA)*2;",
              {
                  {"DIF", {X, 1.0 / 3, 1.0 / 9, 10.0 / 27, 37.0 / 81}},
                  {"DEA", {X, X, 5.0 / 27, 25.0 / 81, 11.0 / 27}},
                  {"MACD", {X, X, -4.0 / 27, 10.0 / 81, 8.0 / 81}},
              });
}

// LLV and HHV use the bars there are, so RSV is valid from bar 0: (9-8)/(10-8)*100 = 50. K then
// starts at bar 1 with (200/3+2*50)/3 = 500/9.
TEST_F(IndicatorsTest, Kdj) {
  SetBars({{9, 10, 8, 9}, {10, 11, 9, 10}, {11, 12, 9, 11}, {10, 12, 10, 10}, {12, 13, 11, 12}});
  ExpectLines(
      "RSV:=(CLOSE-LLV(LOW,3))/(HHV(HIGH,3)-LLV(LOW,3))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;",
      {
          {"RSV", {50, 200.0 / 3, 75, 100.0 / 3, 75}},
          {"K", {X, 500.0 / 9, 1675.0 / 27, 4250.0 / 81, 14575.0 / 243}},
          {"D", {X, X, 4675.0 / 81, 13600.0 / 243, 41775.0 / 729}},
          {"J", {X, X, 5725.0 / 81, 11050.0 / 243, 47625.0 / 729}},
      });
}

TEST_F(IndicatorsTest, RsiAndBollinger) {
  SetCloses({10, 12, 11, 13, 14});
  ExpectLines("LC:=REF(CLOSE,1);RSI:SMA(MAX(CLOSE-LC,0),3,1)/SMA(ABS(CLOSE-LC),3,1)*100;",
              {{"LC", {X, 10, 12, 11, 13}}, {"RSI", {X, X, 80, 87.5, 3700.0 / 41}}});
  // The deviation divides by N-1: closes 11, 13 and 14 have squared distances summing to 14/3, and
  // half of that is 7/3.
  const double spread = 2 * std::sqrt(7.0 / 3);
  ExpectLines("BOLL:MA(CLOSE,3);UB:BOLL+2*STD(CLOSE,3);LB:BOLL-2*STD(CLOSE,3);",
              {
                  {"BOLL", {X, X, 11, 12, 38.0 / 3}},
                  {"UB", {X, X, 13, 14, 38.0 / 3 + spread}},
                  {"LB", {X, X, 9, 10, 38.0 / 3 - spread}},
              });
}

TEST_F(IndicatorsTest, SelectionCondition) {
  // CROSS needs both averages on the previous bar too, so bar 3 is the first valid position.
  SetCloses({10, 9, 8, 9, 11, 12});
  // MA2 {-, 9.5, 8.5, 8.5, 10, 11.5} crosses MA3 {-, -, 9, 8.67, 9.33, 10.67} at bar 4 only.
  ExpectLines("PICK:CROSS(MA(C,2),MA(C,3)) AND C>REF(C,1);", {{"PICK", {X, X, X, 0, 1, 0}}});
}

}  // namespace
}  // namespace builtin_test
