/*
 * Compiles formula texts with CExpression and checks either the messages they give or the tree and
 * named lines they build. Compile returns the number of messages. These are kept outside the
 * expression and read by index through GetCompileMessage, and the next Compile replaces them, so a
 * test reads them first. Trees are compared as text made by Shape, or through their nodes, call
 * records and the lines FindLine returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "formula/Expression.h"
#include "formula/Values.h"
#include "FormulaTestSupport.h"

namespace {

// A tree as text: (op left right), constants with %g, names and calls by their text.
std::string Shape(const ExpNode* n) {
  // An absent child prints as _ to show which side of a one-sided operator is filled: "! C" gives
  // (! _ C), with the operand on the right, and "|O|" gives (| O _), with it on the left.
  if (n == nullptr) return "_";
  char buffer[64];
  switch (n->op) {
    case OP_CONST:
      std::snprintf(buffer, sizeof buffer, "%g", n->payload.number);
      return buffer;
    case OP_NAME:
      return std::string((n->flags & NODE_LITERAL) ? "'" : "") + (LPCSTR)*n->Text();
    case OP_CALL: {
      std::string s = (LPCSTR)*n->Text();
      auto* record = static_cast<FunctionCallRecord*>(n->object);
      if (record && record->args->GetCount()) {
        s += "[";
        for (int i = 0; i < record->args->GetCount(); ++i)
          s += (i ? "," : "") + Shape(static_cast<ExpNode*>(record->args->GetAt(i)));
        s += "]";
      }
      return s;
    }
    case OP_VARIABLE:
    case OP_OUTPUT:
      if (n->left == nullptr && n->right == nullptr) return std::string((LPCSTR)*n->Text()) + (n->op == OP_VARIABLE ? ":=" : ":");
      break;
    default:
      break;
  }
  std::snprintf(buffer, sizeof buffer, "%d", n->op);
  std::string op = buffer;
  // Codes below 128 are the operator's own character, so 43 prints as +. Larger codes stay
  // decimal, such as 165 for AND and 167 for the argument comma.
  if (n->op < 128 && n->op != OP_CONST) op = std::string(1, (char)n->op);
  return "(" + op + " " + Shape(n->left) + " " + Shape(n->right) + ")";
}

class ParserTest : public ::testing::Test {
 protected:
  void SetUp() override { FormulaMaps(); }
};

// One faulty source with the code and token of its message. A null firstText and a null token are
// both compared as empty strings, so such a row accepts a missing or an empty token.
struct MessageCase {
  const char* source;
  int code;
  const char* firstText;
};

TEST_F(ParserTest, EachProblemGivesItsOneMessage) {
  // The token is not always the typed text. "C<>" gives the single byte \xA3, or 163, which is the
  // operator code Shape prints for !=; the comma likewise gives \xA7, or 167. Names come back in
  // upper case, and BK_VOL is cut at the underscore.
  const MessageCase cases[] = {
      {"2*-3", -1016, "*"},
      {"C+", -1014, "+"},
      {"C-", -1015, "-"},
      {"C/", -1017, "/"},
      {"C^", -1018, "^"},
      {"(C+1", -1021, "("},
      {"|C", -1023, "|"},
      {"C>", -1024, ">"},
      {"C>=", -1024, "\xA1"},
      {"C<>", -1024, "\xA3"},
      {"C,", -1025, "\xA7"},
      {"C||", -1026, "||"},
      {"C&&", -1027, "&&"},
      {"X:=", -1028, ":="},
      {"X:", -1029, ":"},
      {"!", -1030, "!"},
      {"NOSUCHNAME", -1010, "NOSUCHNAME"},
      {"nosuch+1", -1010, "NOSUCH"},
      {"BK_VOL", -1010, "BK"},
      {"5:C", -1012, "\" 5 \"为非法字符! (\" 5 \"前面必须有字母)"},
      {"\"MACD", -1036, nullptr},
      {"\"MACD.DIF#MIN3\"", -1038, "MIN3"},
  };
  for (const MessageCase& c : cases) {
    CExpression f;
    EXPECT_EQ(1, f.Compile(CString(c.source))) << c.source;
    const CompileError* e = GetCompileMessage(0);
    ASSERT_NE(nullptr, e) << c.source;
    EXPECT_EQ(c.code, e->code) << c.source;
    EXPECT_STREQ(c.firstText ? c.firstText : "", e->token ? (LPCSTR)*e->token : "") << c.source;
    EXPECT_EQ(nullptr, f.GetRoot()) << c.source;
  }
}

// A sign may directly follow - or >, as O--1 and O>-1 show in the tree table, but not *. The
// position is the index just after the *, and the product compiles once the negative number stands
// in parentheses.
TEST_F(ParserTest, MultiplicationFollowedByMinusReportsTheProductLevel) {
  CExpression f;
  ASSERT_EQ(1, f.Compile(CString("2*-3")));
  const CompileError* e = GetCompileMessage(0);
  EXPECT_EQ(-1016, e->code);
  EXPECT_STREQ("*", (LPCSTR)*e->token);
  EXPECT_STREQ("+乘号右边错误", GetCompileErrorText(e->code));
  EXPECT_EQ(nullptr, e->text);
  EXPECT_EQ(2, e->position);
  EXPECT_EQ(6, e->length);  // the source with its two NUL characters
  EXPECT_EQ(0, CExpression().Compile(CString("2*(-3)")));
}

// Positions count from 0. In "C +  " the + is at 2 and the blanks at 3 and 4, so 5 is the end of
// the text. An unclosed comment is reported at its opening mark, and an unknown name at its first
// letter with the length of the name alone.
TEST_F(ParserTest, MessagePositions) {
  CExpression f;
  f.Compile(CString("C +  "));
  EXPECT_EQ(5, GetCompileMessage(0)->position);  // after the '+' and the blanks
  f.Compile(CString("C /* open"));
  EXPECT_EQ(-1033, GetCompileMessage(0)->code);
  EXPECT_EQ(2, GetCompileMessage(0)->position);
  f.Compile(CString("nosuch+1"));
  EXPECT_EQ(0, GetCompileMessage(0)->position);
  EXPECT_EQ(6, GetCompileMessage(0)->length);
}

TEST_F(ParserTest, UnreadableTrailingTextGivesTwoMessages) {
  CExpression f;
  ASSERT_EQ(2, f.Compile(CString("C)")));
  EXPECT_EQ(-1013, GetCompileMessage(0)->code);
  EXPECT_STREQ(")", (LPCSTR)*GetCompileMessage(0)->token);
  EXPECT_EQ(-1034, GetCompileMessage(1)->code);
  EXPECT_EQ(nullptr, f.GetRoot());
}

TEST_F(ParserTest, MessageTexts) {
  EXPECT_STREQ("", GetCompileErrorText(-1020));
  EXPECT_STREQ("", GetCompileErrorText(-1039));
  EXPECT_STREQ("", GetCompileErrorText(-1000));
  EXPECT_STREQ("被 0 除", GetCompileErrorText(-1001));
  EXPECT_STREQ("| |绝对值右边错误", GetCompileErrorText(-1023));
  EXPECT_STREQ("or || 逻辑或右边错误", GetCompileErrorText(-1026));
  EXPECT_STREQ("-除号右边错误", GetCompileErrorText(-1017));
}

struct ShapeCase {
  const char* source;
  const char* shape;
};

TEST_F(ParserTest, TreesFollowThePrecedence) {
  const ShapeCase cases[] = {
      {"-O+C", "(* -1 (+ O C))"},  // a leading minus negates the whole sum
      {"-2^2", "(* -1 (^ 2 2))"},
      {"2^3^2", "(^ (^ 2 3) 2)"},
      {"O>H>L", "(> (> O H) L)"},
      {"O+H*L", "(+ O (* H L))"},
      {"O-H-L", "(- (- O H) L)"},
      {"! C", "(! _ C)"},
      {"!!C", "(! _ (! _ C))"},
      {"O !> C", "(255 O C)"},
      {"O != C", "(163 O C)"},
      {"O == C", "(= O C)"},
      {"O => C", "(= O C)"},
      {"O >> C", "(> O C)"},
      {"O <= C AND H", "(165 (162 O C) H)"},
      {"O 或 C", "(164 O C)"},
      {"O||C", "(164 O C)"},
      {"O or C and H", "(164 O (165 C H))"},
      {"|O|", "(| O _)"},
      {"A*(-3)", nullptr},
      {"O*(-3)", "(* O (* -1 3))"},
      {"O--1", "(- O (* -1 1))"},
      {"O>-1", "(> O (* -1 1))"},
      {"SQRT(4)", "(154 4 _)"},
      {"ATG(1)", "(160 1 _)"},
      {"MA(C,5)", "(170 (167 C 5) _)"},
      {"MA（C，5）", "(170 (167 C 5) _)"},
      {"1.2.3", "1.2"},
      {"１２．５", "12.5"},
      {".", "0"},
      {".5", "0.5"},
      {"'abc'", "'abc"},
      {"收盘价", "收盘价"},
      {"close", "CLOSE"},
      {"ＣＬＯＳＥ", "CLOSE"},
      {"{note} C", "C"},
      {"// note\r\nC", "C"},
      {"/*/C", "C"},
      {"/* a */ O /* b */ + C", "(+ O C)"},
  };
  for (const ShapeCase& c : cases) {
    if (c.shape == nullptr) continue;
    CExpression f;
    ASSERT_EQ(0, f.Compile(CString(c.source))) << c.source << " " << (GetCompileMessage(0) ? GetCompileMessage(0)->code : 0);
    std::string shape = Shape(f.GetRoot());
    // Calls print their name; compare the operator skeleton where the case gives one.
    if (std::string(c.shape).rfind("(170", 0) == 0) {
      ASSERT_EQ(OP_CALL, f.GetRoot()->op) << c.source;
      EXPECT_EQ(c.shape, "(170 " + Shape(f.GetRoot()->left) + " _)") << c.source;
    } else {
      EXPECT_EQ(c.shape, shape) << c.source;
    }
    EXPECT_EQ(-1, f.GetPosition()) << c.source;
  }
}

TEST_F(ParserTest, CallsResolveThroughTheFunctionMap) {
  for (const char* source : {"C", "CLOSE", "收盘价"}) {
    CExpression f;
    ASSERT_EQ(0, f.Compile(CString(source)));
    auto* record = static_cast<FunctionCallRecord*>(f.GetRoot()->object);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(210, record->function->GetId());
    EXPECT_EQ(0, record->function->GetArgumentCount());
  }
  CExpression g;
  ASSERT_EQ(0, g.Compile(CString("MA(C,5)")));
  auto* record = static_cast<FunctionCallRecord*>(g.GetRoot()->object);
  EXPECT_EQ(2, record->args->GetCount());
  // The help text has to be written before the faulty call compiles, because the message for a
  // wrong argument count ends with it.
  WritePrivateProfileString("MA", "MA0", "简单移动平均", GetFunctionHelpFile());
  // The temporary expression is gone after this statement, yet the message and its token are read
  // below: they do not belong to the expression.
  EXPECT_EQ(1, CExpression().Compile(CString("MA(C)")));
  EXPECT_EQ(-1012, GetCompileMessage(0)->code);
  EXPECT_STREQ("\" MA \"函数参数错误! 简单移动平均", (LPCSTR)*GetCompileMessage(0)->token);
  EXPECT_EQ(1, CExpression().Compile(CString("C(1)")));  // no arguments taken
}

TEST_F(ParserTest, StatementsAndDefinitions) {
  CExpression empty;
  EXPECT_EQ(0, empty.Compile(CString("")));
  EXPECT_EQ(nullptr, empty.GetRoot());

  CExpression single;
  ASSERT_EQ(0, single.Compile(CString("MA(C,5)")));
  EXPECT_EQ(OP_CALL, single.GetRoot()->op);
  ASSERT_NE(nullptr, single.FindLine("NONE"));
  EXPECT_TRUE(single.FindLine("NONE")->HasFlag(VALUE_OUTPUT_LINE | VALUE_UNNAMED_LINE));

  CExpression two;
  // Unnamed lines get generated names, NONE and then NONE(1), so both fit in one map. The closing
  // semicolon adds no third line.
  ASSERT_EQ(0, two.Compile(CString("C;O;")));
  EXPECT_NE(nullptr, two.FindLine("NONE"));
  EXPECT_NE(nullptr, two.FindLine("NONE(1)"));
  EXPECT_EQ(2, (int)two.GetVariableMap()->GetCount());

  CExpression defs;
  ASSERT_EQ(0, defs.Compile(CString("A:=C*2;B:A+1;")));
  ASSERT_NE(nullptr, defs.FindLine("A"));
  EXPECT_FALSE(defs.FindLine("A")->HasFlag(VALUE_OUTPUT_LINE));
  EXPECT_TRUE(defs.FindLine("B")->HasFlag(VALUE_OUTPUT_LINE));
  EXPECT_EQ(nullptr, defs.FindLine("NONE"));

  CExpression negative;
  // Without parentheses the minus is read as a subtraction with X:= on its left, so no line named
  // X is created. In parentheses, -1 becomes the value of the definition.
  ASSERT_EQ(0, negative.Compile(CString("X:=-1")));
  EXPECT_EQ("(- X:= 1)", Shape(negative.GetRoot()));
  EXPECT_EQ(nullptr, negative.FindLine("X"));
  CExpression wrapped;
  ASSERT_EQ(0, wrapped.Compile(CString("X:=(-1)")));
  EXPECT_NE(nullptr, wrapped.FindLine("X"));

  CExpression twice;
  EXPECT_EQ(1, twice.Compile(CString("A:=C; A:=O;")));
  EXPECT_EQ(-1031, GetCompileMessage(0)->code);
  EXPECT_EQ(6, GetCompileMessage(0)->position);
  EXPECT_EQ(7, GetCompileMessage(0)->length);

  CExpression builtinName;
  EXPECT_EQ(1, builtinName.Compile(CString("MA:=C;")));
  EXPECT_EQ(-1031, GetCompileMessage(0)->code);
}

TEST_F(ParserTest, AttributesAttachToTheirLine) {
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("X: C, COLORRED, DOT;")));
  // After the value C, the remaining comma parts become entries of the line's parameter map, in
  // source order. DYNAMIC_DOWNCAST gives null for a missing line and for another class, so the
  // next check covers both.
  auto* line = DYNAMIC_DOWNCAST(CExpValue, f.FindLine("X"));
  ASSERT_NE(nullptr, line);
  ASSERT_NE(nullptr, line->GetParameterMap());
  EXPECT_EQ(2, (int)line->GetParameterMap()->GetCount());
  CPtrList* order = line->GetParameterMap()->GetOrderList();
  auto* first = static_cast<CValue*>(order->GetHead());
  EXPECT_EQ("COLORRED", std::string((LPCSTR)*first->GetExpression()->GetRoot()->Text()));
}

TEST_F(ParserTest, QuotedReferencesToFormulas) {
  ScopedTechFormula myf("MYF", "DIF:C-O;DEA:DIF*2;");

  CExpression f;
  EXPECT_EQ(0, f.Compile(CString("\"MYF.DEA\"+1")));
  EXPECT_EQ(OP_FORMULA_REF, f.GetRoot()->left->op);
  CExpression missing;
  EXPECT_EQ(1, missing.Compile(CString("\"MYF.NOPE\"")));
  EXPECT_EQ(-1037, GetCompileMessage(0)->code);
  CExpression bare;
  EXPECT_EQ(1, bare.Compile(CString("MYF")));  // not quoted: no formula lookup
  EXPECT_EQ(-1010, GetCompileMessage(0)->code);
}

// Chains such as 1+1+1 matter here as much as brackets: operators group from the left, so 50000 of
// them would make a tree 50000 levels deep, and a recursive walk over it needs stack for every
// level.
TEST_F(ParserTest, TextNestedTooDeepIsRefusedWithAMessageNotAStackOverflow) {
  auto repeat = [](const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  };
  const std::string cases[] = {
      repeat("(", 50000) + "1" + repeat(")", 50000),
      repeat("-", 50000) + "1",
      repeat("!", 50000) + "1",
      repeat("|(", 20000) + "1" + repeat(")|", 20000),
      repeat("ABS(", 20000) + "1" + repeat(")", 20000),
      "1" + repeat("+1", 50000),
      "1" + repeat("*2", 50000),
      "1" + repeat(">1", 50000),
      "1" + repeat(" AND 1", 50000),
      "C" + repeat(",C", 50000),
      repeat("1;", 50000),
  };
  for (const std::string& text : cases) {
    CExpression f;
    EXPECT_GE(f.Compile(CString(text.c_str())), 1) << text.substr(0, 20);
    bool tooDeep = false;
    for (int i = 0; i < GetCompileMessageCount(); ++i) tooDeep |= GetCompileMessage(i)->code == -1002 && GetCompileMessage(i)->token &&
                                                   *GetCompileMessage(i)->token == "表达式嵌套太深";
    EXPECT_TRUE(tooDeep) << text.substr(0, 20);
    EXPECT_EQ(nullptr, f.GetRoot()) << text.substr(0, 20);
  }
  // Long but reasonable formulas still compile.
  for (const std::string& text : {"1" + repeat("+1", 500), repeat("(", 150) + "1" + repeat(")", 150),
                                  repeat("-", 150) + "1"}) {
    // The limit has to lie above 500 chained sums and 150 nested parentheses or signs. Evaluating
    // the formula shows that a tree of this depth can also be walked.
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text.c_str()))) << text.substr(0, 20);
    ASSERT_NE(nullptr, f.GetRoot());
    CalcSeries slot(0u);
    double result = 0;
    EXPECT_EQ(0, f.EvaluateRoot(&result, &slot));
  }
}

}  // namespace
