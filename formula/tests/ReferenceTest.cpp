// References to other formulas' lines, arguments bound to their parameters, and the window that
// hears about compile messages.
#include <gtest/gtest.h>

#include <memory>

#include "formula/Expression.h"
#include "formula/Values.h"
#include "FormulaTestSupport.h"

namespace {

// Closes are 10, 20 and 30 with each open one below, so C-O is 1 on every bar and results can be
// checked by hand.
class ReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormulaMaps();
    for (int i = 0; i < 3; ++i) {
      bars[i] = Bar(20050613 + i, 10 * (i + 1), 1);
      bars[i].nOpen = bars[i].nClose - 1;
    }
    source.SetData(bars, 3, 1, 1, 0, 1, 0, 0, FALSE);
  }
  // A formula of the map with numeric parameters, removed with the test.
  void AddFormula(LPCSTR name, LPCSTR text, std::initializer_list<std::pair<LPCSTR, double>> params = {}) {
    // Each formula stays in the map as long as its holder lives in this vector.
    formulas.push_back(std::make_unique<ScopedTechFormula>(name, text));
    for (const auto& p : params) {
      auto* v = new CNumericValue;
      v->SetValue(p.second);
      formulas.back()->Formula()->AddParameter(p.first, v);
    }
  }

  KLineRecord bars[3];
  CQvDataSource source;
  std::vector<std::unique_ptr<ScopedTechFormula>> formulas;
};

// DIF is 1 and DEA is 2 on each bar, so DEA+1 is 3 and the unnamed last line times C is 20, 40,
// 60. The third form puts the group name in front.
TEST_F(ReferenceTest, LineOfAnotherFormula) {
  AddFormula("DIFF", "DIF:C-O;DEA:DIF*2;");
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("\"DIFF.DEA\"+1")));
  EXPECT_EQ((std::vector<double>{3, 3, 3}), EvaluateLine(f, &source));
  CExpression last;  // no line name: the last line
  ASSERT_EQ(0, last.Compile(CString("\"DIFF\"*C")));
  EXPECT_EQ((std::vector<double>{20, 40, 60}), EvaluateLine(last, &source));
  CExpression first;
  ASSERT_EQ(0, first.Compile(CString("\"TECH.DIFF.DIF\"")));
  EXPECT_EQ((std::vector<double>{1, 1, 1}), EvaluateLine(first, &source));
}

// C goes to P1 and 5 to P2, while P3 gets no argument and keeps its 7: 10 + 5 + 7 = 22 on the
// first bar.
TEST_F(ReferenceTest, ArgumentsBindToParametersInOrder) {
  AddFormula("THREE", "X:P1+P2+P3;", {{"P1", 1}, {"P2", 2}, {"P3", 7}});
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("\"THREE.X\"(C,5)")));
  // The cast holds only because the whole formula is one reference, which makes the root its node.
  auto* ref = static_cast<FormulaRef*>(f.GetRoot()->object);
  CFormulaNameMap* params = ref->value->GetExpression()->GetParameterMap();
  ASSERT_NE(nullptr, params);
  EXPECT_TRUE(params->LookupValue("P1")->HasFlag(VALUE_ARGUMENT));
  EXPECT_TRUE(params->LookupValue("P2")->HasFlag(VALUE_ARGUMENT));
  EXPECT_TRUE(params->LookupValue("P3")->HasFlag(VALUE_NUMERIC));
  EXPECT_EQ((std::vector<double>{22, 32, 42}), EvaluateLine(f, &source));
}

TEST_F(ReferenceTest, FormulaWithErrorsCannotBeReferenced) {
  AddFormula("BROKEN", "X:C+;");
  CExpression f;
  EXPECT_GE(f.Compile(CString("\"BROKEN.X\"")), 1);
  // The message about the reference is the last one listed, so it is read from the end.
  EXPECT_EQ(-1037, GetCompileMessage(GetCompileMessageCount() - 1)->code);
}

// Global because a window procedure has no access to a test's locals.
int g_heardCode;
LRESULT CALLBACK EditorProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_FORMULA_COMPILE_MESSAGE && w == 0) g_heardCode = reinterpret_cast<CompileError*>(l)->code;
  return DefWindowProc(h, m, w, l);
}

TEST(CompileMessageWindowTest, HearsEachMessageWhileItIsAWindow) {
  FormulaMaps();
  WNDCLASS wc{};
  wc.lpfnWndProc = EditorProc;
  wc.lpszClassName = "FormulaEditorProbe";
  RegisterClass(&wc);
  HWND editor = CreateWindow("FormulaEditorProbe", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetCompileMessageWindow(editor);
  // Cleared after the window is set, so only messages from the following compile count.
  g_heardCode = 0;
  CExpression f;
  f.Compile(CString("C+"));
  EXPECT_EQ(-1014, g_heardCode);
  // The destroyed handle stays registered on purpose: the compile below must notice that it is no
  // longer a window.
  DestroyWindow(editor);
  g_heardCode = 0;
  EXPECT_EQ(1, f.Compile(CString("C*")));  // still listed, nobody told
  EXPECT_EQ(0, g_heardCode);
  // Leaves no dead handle behind for the tests that follow.
  SetCompileMessageWindow(nullptr);
}

}  // namespace
