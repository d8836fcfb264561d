// What every series, average, condition, statistics and drawing built-in owes its caller, whatever
// it computes: an empty argument list clears the status, and a call without a slot or without bars
// yields no value and touches nothing.
#include "formula/BuiltinsAverages.h"
#include "formula/BuiltinsConditions.h"
#include "formula/BuiltinsDrawing.h"
#include "formula/BuiltinsSeries.h"
#include "formula/BuiltinsStatistics.h"
#include "BuiltinTestSupport.h"

namespace builtin_test {
namespace {

struct Body {
  const char* name;
  BuiltinFunction body;
  int args;
  double emptyResult;  // the value of a call with an empty argument list (its status is then 0)
};

const Body kBodies[] = {
    {"REF", FnRef, 2, X},          {"SUM", FnSum, 2, X},           {"COUNT", FnCount, 2, X},
    {"HHV", FnHhv, 2, X},          {"LLV", FnLlv, 2, X},           {"HHVBARS", FnHhvBars, 2, X},
    {"LLVBARS", FnLlvBars, 2, X},  {"SUMBARS", FnSumBars, 2, X},   {"BARSCOUNT", FnBarsCount, 1, X},
    {"BARSLAST", FnBarsLast, 1, X}, {"BARSSINCE", FnBarsSince, 1, X}, {"MA", FnMa, 2, X},
    {"EMA", FnEma, 2, X},          {"SMA", FnSma, 3, X},           {"DMA", FnDma, 2, X},
    {"IF", FnIf, 3, X},            {"CROSS", FnCross, 2, X},       {"ABS", FnAbs, 1, X},
    {"MAX", FnMax, 2, X},          {"MIN", FnMin, 2, X},           {"MOD", FnMod, 2, X},
    {"NOT", FnNot, 1, X},          {"REVERSE", FnReverse, 1, X},   {"SGN", FnSgn, 1, X},
    {"LN", FnLn, 1, X},            {"LOG", FnLog, 1, X},           {"AVEDEV", FnAveDev, 2, X},
    {"DEVSQ", FnDevSq, 2, X},      {"STD", FnStd, 2, X},           {"STDP", FnStdP, 2, X},
    {"VAR", FnVar, 2, X},          {"VARP", FnVarP, 2, X},         {"SLOPE", FnSlope, 2, X},
    {"FORCAST", FnForcast, 2, X},  {"RGB", FnRgb, 3, 0.0},         {"DRAWLINE", FnDrawLine, 5, 0.0},
    {"DRAWTEXT", FnDrawText, 3, 0.0}, {"POLYLINE", FnPolyline, 2, X},
};

class BuiltinContractTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    SetCloses({1, 2, 3, 4, 5});
  }
  void TearDown() override {
    for (ExpNode* node : nodes) FreeTree(node);
  }
  // Arguments that are all the close, so every one of them is a series.
  void Fill(PtrArrayHolder* args, int count) {
    for (int i = 0; i < count; ++i) {
      nodes.push_back(NewTextNode(OP_NAME, "C"));
      args->Add(nodes.back());
    }
  }
  std::vector<ExpNode*> nodes;
};

TEST_F(BuiltinContractTest, EmptyArgumentListClearsTheStatus) {
  CExpression formula;
  for (const Body& b : kBodies) {
    PtrArrayHolder none;
    CalcSeries slot(0u);
    slot.source = &source;
    int status = -1;
    EXPECT_EQ(b.emptyResult, b.body(&formula, &none, &slot, &status).value) << b.name;
    EXPECT_EQ(0, status) << b.name;
    EXPECT_EQ(nullptr, slot.data) << b.name;
  }
}

TEST_F(BuiltinContractTest, WithoutASlotNothingIsComputed) {
  CExpression formula;
  CQvDataSource* previous = ExchangeDefaultDataSource(&source);  // bars are there to be read
  for (const Body& b : kBodies) {
    PtrArrayHolder args;
    Fill(&args, b.args);
    int status = -1;
    const double v = b.body(&formula, &args, nullptr, &status).value;
    if (b.body != FnRgb) {
      EXPECT_TRUE(v == X || v == 0.0) << b.name;
    }
  }
  ExchangeDefaultDataSource(previous);
}

TEST_F(BuiltinContractTest, WithoutBarsNoSeriesIsMade) {
  SetCloses({});
  CExpression formula;
  for (const Body& b : kBodies) {
    PtrArrayHolder args;
    Fill(&args, b.args);
    CalcSeries slot(0u);
    slot.source = &source;
    int status = -1;
    const double v = b.body(&formula, &args, &slot, &status).value;
    if (b.body == FnRgb) continue;
    EXPECT_NE(FORMULA_SERIES, v) << b.name;
    EXPECT_EQ(nullptr, slot.data) << b.name;
  }
}

}  // namespace
}  // namespace builtin_test
