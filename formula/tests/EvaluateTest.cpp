/*
 * Evaluates compiled formulas to single numbers and to whole series over a handful of bars, and
 * checks what comes back when input is missing, a range is partial or memory runs out. Fill loads
 * the fixture's one data source, Run evaluates a formula's root into a line over it, and Scalar
 * evaluates into a slot and insists that no series came back. Tests that need slot flags, bar
 * ranges or the status code set up their own slots and lines. Compile messages, the function map
 * and the memory callbacks outlive a single test, so tests clear or restore them where leftovers
 * would matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "formula/Builtins.h"
#include "formula/Expression.h"
#include "formula/Values.h"
#include "FormulaTestSupport.h"

namespace {


// A data source whose bars carry the given closes (price unit 1) and volumes.
class EvaluateTest : public ::testing::Test {
 protected:
  void SetUp() override { FormulaMaps(); }

  // Volumes may be shorter than closes: bars past their end get 100. Dates simply count up as
  // integers, so more than 18 bars would run past June 30.
  void Fill(std::initializer_list<int> closes, std::initializer_list<DWORD> volumes = {}) {
    bars.clear();
    auto v = volumes.begin();
    int date = 20050613;
    for (int c : closes) {
      bars.push_back(Bar(date++, c, v != volumes.end() ? *v++ : 100));
    }
    source.SetData(bars.data(), (int)bars.size(), 1, 1, 0, 1, 2, 0, FALSE);
  }

  std::vector<double> Run(const char* text) {
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text))) << text;
    return EvaluateLine(f, &source);
  }

  // A null slot.data tells a plain number from a series. The default flag makes evaluation
  // failures leave messages; pass 0 to keep them quiet.
  double Scalar(const char* text, UINT flags = CALC_RAISE_ERRORS) {
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text))) << text;
    CalcSeries slot(flags);
    slot.source = &source;
    double result = 0;
    f.EvaluateRoot(&result, &slot);
    EXPECT_EQ(nullptr, slot.data) << text;
    return result;
  }

  std::vector<KLineRecord> bars;
  CQvDataSource source;
};

// Unary minus binds looser than the operators after it: -1+3 is -(1+3) = -4 and -2^2 is -(2^2) =
// -4. Division by zero gives 0, and the logical operators give 1 or 0 whatever the size of their
// operands.
TEST_F(EvaluateTest, ScalarOperators) {
  const struct {
    const char* text;
    double result;
  } cases[] = {
      {"1+2", 3.0},         {"2^3^2", 64.0},   {"5/0", 0.0},     {"7-2*3", 1.0},   {"2=2", 1.0},
      {"2>3", 0.0},         {"2<>3", 1.0},     {"0 AND 5", 0.0}, {"0 OR 5", 1.0},  {"!0", 1.0},
      {"!3", 0.0},          {"|0-4|", 4.0},    {"-2^2", -4.0},   {"-1+3", -4.0},   {"SQRT(16)", 4.0},
      {"LOGX(1)", 0.0},     {"EXP(0)", 1.0},   {"COS(0)", 1.0},  {"2>=2", 1.0},    {"3<=2", 0.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.result, Scalar(c.text)) << c.text;
}

// Grouping from the left gives 8^2 = 64, where grouping from the right would give 2^9 = 512.
TEST_F(EvaluateTest, PowerIsLeftAssociative) {
  EXPECT_EQ(64.0, Scalar("2^3^2"));
  EXPECT_EQ(512.0, Scalar("2^(3^2)"));
}

// The value is 0 with or without the flag; only the message differs. The list is cleared first so
// that the count covers this evaluation alone.
TEST_F(EvaluateTest, DomainErrorsAreReportedOnlyWhenAsked) {
  ClearCompileMessages();
  EXPECT_EQ(0.0, Scalar("SQRT(0-4)"));
  ASSERT_EQ(1, GetCompileMessageCount());
  EXPECT_EQ(-1004, GetCompileMessage(0)->code);
  ClearCompileMessages();
  EXPECT_EQ(0.0, Scalar("LOGX(0)", 0));
  EXPECT_EQ(0, GetCompileMessageCount());
}

TEST_F(EvaluateTest, SeriesOperatorsSkipInvalidPositions) {
  Fill({10, 11, 12, 13, 14});
  EXPECT_EQ((std::vector<double>{11, 12, 13, 14, 15}), Run("C+1"));
  EXPECT_EQ((std::vector<double>{11, 12, 13, 14, 15}), Run("1+C"));
  EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0}), Run("C/0"));
  EXPECT_EQ((std::vector<double>{-10, -11, -12, -13, -14}), Run("0-C"));
  // Bars before the first valid close stay invalid in the result, unlike a hole later on.
  Fill({NO, NO, 12, 13, 14});
  EXPECT_EQ((std::vector<double>{X, X, 13, 14, 15}), Run("C+1"));
  Fill({10, NO, 12});
  EXPECT_EQ((std::vector<double>{11, 0, 13}), Run("C+1"));  // a hole after the first result is 0.0
  // The first 0 is a true logarithm, ln 1; the second stands for the domain error of a negative
  // close.
  Fill({1, -1, 100});
  std::vector<double> ln = Run("LOGX(C)");
  EXPECT_EQ(0.0, ln[0]);
  EXPECT_EQ(0.0, ln[1]);
  EXPECT_DOUBLE_EQ(std::log(100.0), ln[2]);
  // Left to right, a close of 4 gives 8/16*4/4 = 0.5 and a close of 2 gives 8/4*2/4 = 1. The zero
  // close divides by zero, which counts as 0, and the rest of the chain keeps it 0.
  Fill({4, 0, 2});
  EXPECT_EQ((std::vector<double>{0.5, 0, 1}), Run("8/(C*C)*C/4"));
}

TEST_F(EvaluateTest, FormulaOverCloseAndVolume) {
  Fill({10, 11, 12}, {1000, 2000, 3000});
  EXPECT_EQ((std::vector<double>{10010, 22011, 36012}), Run("C*VOL+C"));
  EXPECT_EQ((std::vector<double>{1, 1, 1}), Run("VOL>C AND C>0"));
}

// B refers to A, so the lines are calculated in statement order. Bar 0 gives 10*2+1 = 21 and bar 2
// gives 30*2+1 = 61.
TEST_F(EvaluateTest, VariablesAreComputedInOrderAndBorrowed) {
  Fill({10, 20, 30});
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("A:=C*2;B:A+1;")));
  FormulaLine lineA, lineB;
  lineA.source = lineB.source = &source;
  f.GetVariableAt(0)->CalcLines(&lineA, 0, 0, nullptr);
  f.GetVariableAt(1)->CalcLines(&lineB, 0, 0, nullptr);
  ASSERT_EQ(3, lineB.count);
  EXPECT_EQ(21.0, lineB.values[0].value);
  EXPECT_EQ(61.0, lineB.values[2].value);
}

TEST_F(EvaluateTest, LinesOverABarRange) {
  CExpression five;
  ASSERT_EQ(0, five.Compile(CString("5")));
  FormulaLine line;
  line.SetSize(30, 0);
  // The range is half open: positions 10 to 19 are written, and 9 and 20 keep the invalid value
  // they had from SetSize.
  five.CalcLines(&line, 10, 20, nullptr, nullptr);
  EXPECT_EQ(X, line.values[9].value);
  EXPECT_EQ(5.0, line.values[10].value);
  EXPECT_EQ(5.0, line.values[19].value);
  EXPECT_EQ(X, line.values[20].value);

  CExpression close;  // no data anywhere: an invalid constant writes nothing
  ASSERT_EQ(0, close.Compile(CString("C")));
  FormulaLine empty;
  empty.SetSize(5, 0);
  EXPECT_EQ(1, close.CalcLines(&empty, 0, 5, nullptr, nullptr));
  EXPECT_EQ(X, empty.values[0].value);

  std::vector<int> closes(100, 7);
  bars.clear();
  for (int c : closes) bars.push_back(Bar(20050101, c, 1));
  source.SetData(bars.data(), 100, 1, 1, 0, 1, 2, 0, FALSE);
  CalcSeries mirror(0u);
  // Starting at -1 shows that the call really wrote the 0 checked below.
  int range[2] = {-1, -1};
  FormulaLine full;
  full.source = &source;
  // Passing 0, 0 asks for the whole source. The line, the mirror slot and the reported range must
  // then agree on 100 bars.
  ASSERT_EQ(1, close.CalcLines(&full, 0, 0, &mirror, range));
  EXPECT_EQ(100, full.count);
  EXPECT_EQ(7.0, full.values[99].value);
  EXPECT_EQ(100, mirror.count);
  EXPECT_EQ(0, range[0]);
  EXPECT_EQ(100, range[1]);
  // A null line or a negative start is refused with 0 instead of 1.
  EXPECT_EQ(0, close.CalcLines(nullptr, 0, 0, nullptr, nullptr));
  EXPECT_EQ(0, close.CalcLines(&full, -1, 0, nullptr, nullptr));
}

TEST_F(EvaluateTest, MissingNodesAndNames) {
  CExpression f;
  ClearCompileMessages();
  CalcSeries quiet(0u);
  // A slot without flags suppresses the message, but a null slot does not: the second call reports
  // -1000.
  EXPECT_EQ(X, f.Evaluate(nullptr, &quiet));
  EXPECT_EQ(0, GetCompileMessageCount());
  EXPECT_EQ(X, f.Evaluate(nullptr, nullptr));
  EXPECT_EQ(-1000, GetCompileMessage(0)->code);

  ClearCompileMessages();
  ExpNode* name = NewTextNode(OP_NAME, "NOWHERE");
  EXPECT_EQ(X, f.Evaluate(name, &quiet));
  EXPECT_EQ(0, GetCompileMessageCount());
  CalcSeries loud(CALC_RAISE_ERRORS);
  EXPECT_EQ(X, f.Evaluate(name, &loud));
  EXPECT_EQ(-1003, GetCompileMessage(0)->code);
  FreeTree(name);

  ClearCompileMessages();
  ExpNode* reserved = NewNode(OP_RESERVED);
  EXPECT_EQ(X, f.Evaluate(reserved, &loud));
  EXPECT_EQ(-1032, GetCompileMessage(0)->code);
  FreeTree(reserved);

  // Such a formula compiles without error, so the reserved operator is only caught when it is
  // evaluated, as above.
  CExpression bang;
  ASSERT_EQ(0, bang.Compile(CString("O ! C")));
  EXPECT_EQ(OP_RESERVED, bang.GetRoot()->op);
}

// Returns a usable number together with status 0, to show that the status wins: the caller sees
// the invalid value, not 7.
FormulaValue StatusZero(CExpression*, PtrArrayHolder*, CalcSeries*, int* status) {
  *status = 0;
  return 7.0;
}

TEST_F(EvaluateTest, BuiltinStatusAndStubs) {
  auto* function = new CFunExpresion(0xFFFF, "ZEROSTATUS", 0, StatusZero);
  FormulaMaps().functions->SetAt("ZEROSTATUS", function);
  EXPECT_EQ(X, Scalar("ZEROSTATUS"));
  // The map is shared by the whole process, so the key goes before the function is deleted;
  // otherwise the map would keep a dangling pointer.
  FormulaMaps().functions->RemoveKey("ZEROSTATUS");
  delete function;

  EXPECT_EQ(0.0, Scalar("PKLINE(1,2,3,4)"));
  EXPECT_EQ(X, Scalar("HLTCH(1,2,3,4)"));
  CExpression cm;
  ASSERT_EQ(0, cm.Compile(CString("CM(1,2,3,4,5,6)")));
  FormulaLine line;
  line.SetSize(3, 0);
  cm.CalcLines(&line, 0, 3, nullptr, nullptr);
  EXPECT_EQ(FORMULA_SERIES, line.values[2].value);
}

TEST_F(EvaluateTest, StatementListIsZero) {
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("A:=1;B:A;")));
  EXPECT_EQ(OP_STATEMENTS, f.GetRoot()->op);
  EXPECT_EQ(0.0, f.Evaluate(f.GetRoot(), nullptr));
}

// A true bar marks itself and the bars before it, N in total: with N = 3, bar 3 marks bars 1 to 3.
// If the window would start before bar 0, or N is 0, only the true bar turns invalid.
TEST_F(EvaluateTest, BacksetMarksWindowsEndingAtTrueBars) {
  Fill({0, 0, 0, 1, 0});
  EXPECT_EQ((std::vector<double>{0, 1, 1, 1, 0}), Run("BACKSET(C,3)"));
  Fill({0, 1});
  EXPECT_EQ((std::vector<double>{0, X}), Run("BACKSET(C,5)"));
  Fill({1, 0, 1});
  EXPECT_EQ((std::vector<double>{X, 0, X}), Run("BACKSET(C,0)"));
  EXPECT_EQ(X, Scalar("BACKSET(1,2)"));
}

TEST_F(EvaluateTest, EachThreadKeepsItsOwnMessages) {
  CExpression f;
  ASSERT_EQ(1, f.Compile(CString("2*-3")));
  std::thread worker([] {
    for (int i = 0; i < 50; ++i) {
      CExpression g;
      g.Compile(CString("C+"));
      EXPECT_EQ(-1014, GetCompileMessage(0)->code);
    }
  });
  // Joining first means all 50 failed compiles are over before this thread's list is checked. The
  // two error codes differ, so a shared list would show.
  worker.join();
  ASSERT_EQ(1, GetCompileMessageCount());
  EXPECT_EQ(-1016, GetCompileMessage(0)->code);
}

}  // namespace

namespace {
TEST_F(EvaluateTest, ParametersAndOneBarMode) {
  Fill({10, 20, 30});
  CExpression f;
  auto* n = new CNumericValue;
  n->SetValue(5);
  f.AddParameter("n", n);
  ASSERT_EQ(0, f.Compile(CString("C+N")));
  EXPECT_EQ((std::vector<double>{15, 25, 35}), EvaluateLine(f, &source));
  CalcSeries bar(CALC_ONE_BAR);
  bar.source = &source;
  double result = 0;
  CExpression close;
  ASSERT_EQ(0, close.Compile(CString("C")));
  // In one-bar mode the result is the number at that index, not a series; 3 and -1 lie outside the
  // three bars and give the invalid value.
  for (int index : {0, 2, 3, -1}) {
    bar.index = index;
    close.EvaluateRoot(&result, &bar);
    EXPECT_EQ(index >= 0 && index < 3 ? 10.0 * (index + 1) : X, result) << index;
  }
  CalcSeries whole(0u);
  whole.source = &source;
  close.EvaluateRoot(&result, &whole);
  EXPECT_EQ(FORMULA_SERIES, result);
  EXPECT_TRUE(whole.TestFlag(CALC_BORROWED));
  EXPECT_EQ(source.GetSeries(SERIES_CLOSE), whole.data);  // the source's own array, not a copy
}
}  // namespace

namespace {
FormulaAllocFn g_realAlloc = nullptr;
// Fails only for value arrays. Other kinds go to the saved callback, or return null when none was
// installed.
void* FailingSeriesAlloc(INT_PTR arg, int kind) {
  if (kind == FORMULA_MEM_VALUES) AfxThrowMemoryException();
  return g_realAlloc ? g_realAlloc(arg, kind) : nullptr;
}

TEST_F(EvaluateTest, RunningOutOfMemoryFailsTheCalculationInsteadOfGivingInvalidValues) {
  Fill({10, 11, 12});
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("C*2+MA(C,2)")));
  g_realAlloc = g_pfnFormulaAlloc;
  FormulaFreeFn realFree = g_pfnFormulaFree;
  SetFormulaMemoryCallbacks(FailingSeriesAlloc, realFree);
  CalcSeries slot(0u);
  slot.source = &source;
  double result = 0;
  const int status = f.EvaluateRoot(&result, &slot);
  // Restored before any check, because the callbacks are process-wide and the second evaluation
  // needs working memory.
  SetFormulaMemoryCallbacks(g_realAlloc, realFree);
  EXPECT_EQ(-2, status);
  EXPECT_EQ(nullptr, slot.data);
  // With memory back, the same formula calculates.
  CalcSeries again(0u);
  again.source = &source;
  EXPECT_EQ(0, f.EvaluateRoot(&result, &again));
  ASSERT_NE(nullptr, again.data);
  ASSERT_GE(again.count, 3);
  // 12*2 plus the mean of 11 and 12 is 24 + 11.5.
  EXPECT_EQ(35.5, again.data[2].value);
}

}  // namespace
