// What the formula manager and the calculation dialogs read of a formula: search, renaming,
// output-line records and the parameter texts of the first line.
#include <gtest/gtest.h>

#include "formula/Expression.h"
#include "formula/Persistence.h"
#include "formula/Values.h"
#include "FormulaTestSupport.h"

namespace {

class FormulaTextsTest : public ::testing::Test {
 protected:
  void SetUp() override { FormulaMaps(); }
};

// The mask combines field bits with the formula's kind. "KD" matches part of the name, while RSV
// occurs only in the source and needs 0x2000 to be found. Matching ignores case, and a partial hit
// leaves exact at 0.
TEST_F(FormulaTextsTest, SearchByField) {
  CExpression f;
  f.SetName("KDJ");
  f.SetKind(FORMULA_KIND_TECH);
  f.SetTexts("随机指标", "notes", "");
  f.SetSource(CString("RSV:(C-L)/(H-L)*100;"));
  int exact = 0;
  EXPECT_EQ(1, f.MatchText("KD", &exact, 0x200 | FORMULA_KIND_TECH));
  EXPECT_EQ(0, f.MatchText("KD", &exact, 0x200 | FORMULA_KIND_EXPLORER));  // another kind
  EXPECT_EQ(0, f.MatchText("RSV", &exact, 0x200 | 0x400 | FORMULA_KIND_TECH));
  EXPECT_EQ(1, f.MatchText("rsv", &exact, 0x2000 | FORMULA_KIND_TECH));
  EXPECT_EQ(0, exact);
  CString text;
  EXPECT_EQ(1, f.FindText("RSV", text, 0x2000));
  // The label takes ten bytes, two per character, so this position means that it ends the text.
  EXPECT_EQ(text.GetLength() - 10, text.Find("公式表达式"));
  EXPECT_EQ(0, text.Find("1KDJ公式全名随机指标公式描述"));
  // 0x3E00 sets all five bits from 0x200 to 0x2000, so every one of those fields is tried and
  // still nothing matches.
  EXPECT_EQ(0, f.FindText("NOWHERE", text, 0x3E00));
}

// Rename reports its outcome as a code: 1 for the name it already has, ignoring case, 2 for a name
// another entry holds, 5 for success, 4 when the map does not hold the value, and 0 for an empty
// name. Success stores the name in upper case and moves the entry to its new key.
TEST_F(FormulaTextsTest, RenamingInAMap) {
  CFormulaNameMap map;
  auto* value = new CExpValue;
  auto* f = new CExpression;
  f->SetName("OLD");
  f->SetKind(FORMULA_KIND_TECH);
  value->SetHeldObject(f);
  // The key is the kind digit followed by the name, so it has to agree with SetName and SetKind
  // for the entry to be found again.
  map.SetAt("1OLD", value);
  auto* other = new CExpValue;
  auto* g = new CExpression;
  g->SetName("TAKEN");
  g->SetKind(FORMULA_KIND_TECH);
  other->SetHeldObject(g);
  map.SetAt("1TAKEN", other);
  EXPECT_EQ(1, value->Rename("old", &map));
  EXPECT_EQ(2, value->Rename("taken", &map));
  EXPECT_EQ(5, value->Rename("new", &map));
  EXPECT_STREQ("NEW", (LPCSTR)f->GetName());
  EXPECT_EQ(value, map.LookupValue("1NEW"));
  EXPECT_EQ(nullptr, map.LookupValue("1OLD"));
  CFormulaNameMap empty;
  EXPECT_EQ(4, value->Rename("OTHER", &empty));
  EXPECT_EQ(0, value->Rename("", &map));
  DestroyNameMap(&map, FALSE);
}

// Three statements give two records: A is assigned with := and draws nothing, while the bare C
// counts as a line without a name.
TEST_F(FormulaTextsTest, OutputLineRecordsAndParameterTexts) {
  CExpression f;
  auto* n = new CNumericValue;
  n->SetValue(12);
  f.AddParameter("N", n);
  ASSERT_EQ(0, f.Compile(CString("A:=C;X:C*N,3;C;")));
  CString text;
  CPtrArray records;
  ASSERT_EQ(2, f.CollectOutputLines(text, records));
  auto* x = static_cast<OutputLineRecord*>(records[0]);
  auto* unnamed = static_cast<OutputLineRecord*>(records[1]);
  EXPECT_STREQ("X", x->name);
  EXPECT_EQ(0x200000 | 3, x->flags);  // the first attribute joins the flags
  EXPECT_STREQ("", unnamed->name);
  EXPECT_EQ(0x200000, unnamed->flags);
  EXPECT_STREQ("12", (LPCSTR)text);  // the first variable reads the formula's parameters
  // CPtrArray holds bare pointers and does not delete them, so the caller frees the records.
  for (INT_PTR i = 0; i < records.GetSize(); ++i) delete static_cast<OutputLineRecord*>(records[i]);
  EXPECT_STREQ("12", (LPCSTR)f.GetFirstLineParamText());
}

}  // namespace

namespace {

// Editor texts: an int32 length and the characters.
std::vector<BYTE> EditorText(const char* text) {
  // No terminating NUL is written, so a reader has to go by the length: "n" takes five bytes.
  int n = (int)std::strlen(text);
  std::vector<BYTE> bytes(4 + n);
  std::memcpy(bytes.data(), &n, 4);
  std::memcpy(bytes.data() + 4, text, n);
  return bytes;
}

std::vector<BYTE> EditorParam(float minimum, float maximum, float value, const char* name) {
  // Three floats fill bytes 0 to 11, the next four stay zero, and the name starts at 16. The extra
  // zero byte ends the name, so "N" makes 18 bytes.
  std::vector<BYTE> bytes(16 + std::strlen(name) + 1, 0);
  float f[3] = {minimum, maximum, value};
  std::memcpy(bytes.data(), f, 12);
  std::memcpy(bytes.data() + 16, name, std::strlen(name));
  return bytes;
}

TEST_F(FormulaTextsTest, ImportsTheEditorsRecordAndCopiesDefinitions) {
  // Editor types 3 and 4 both become kind 1 and are told apart only by the style, 8 or 16.
  const struct {
    int type;
    BYTE kind;
    DWORD style;
  } kinds[] = {{1, 4, 0}, {3, 1, 8}, {4, 1, 16}, {5, 8, 0}, {0, 2, 0}, {7, 0, 0}};
  for (const auto& k : kinds) {
    int header[2] = {0, k.type};
    std::vector<BYTE> description = EditorText("均线"), source = EditorText("MA(C,N)"), notes = EditorText("n");
    // Nine bytes come before the wizard text, which has the same length-and-characters form as the
    // others.
    std::vector<BYTE> wizard(9, 0);
    std::vector<BYTE> wizardText = EditorText("wizard");
    wizard.insert(wizard.end(), wizardText.begin(), wizardText.end());
    std::vector<BYTE> p1 = EditorParam(1, 250, 5, "N"), p2 = EditorParam(0, 1, 0, "");
    // The record only points into these vectors, so they must stay alive and unchanged until
    // ImportRecord returns.
    FormulaEditorParam* entries[2] = {reinterpret_cast<FormulaEditorParam*>(p1.data()),
                                      reinterpret_cast<FormulaEditorParam*>(p2.data())};
    FormulaEditorParamList params{entries, 2};
    FormulaEditorRecord record{header, &params,
                               reinterpret_cast<const FormulaEditorText*>(description.data()),
                               reinterpret_cast<const FormulaEditorText*>(source.data()),
                               reinterpret_cast<const FormulaEditorText*>(notes.data()), wizard.data()};
    CExpValue value;
    value.ImportRecord(&record);
    CExpression* f = value.GetExpression();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(k.kind, f->GetKind()) << k.type;
    EXPECT_EQ(k.style, f->GetStyle()) << k.type;
    EXPECT_STREQ("均线", (LPCSTR)f->GetDescription());
    EXPECT_STREQ("wizard", (LPCSTR)f->GetParamWizardText());
    EXPECT_EQ(9, f->GetSource().GetLength());  // the text and two NUL characters
    EXPECT_EQ(1, f->GetParamCount());            // a parameter without name is left out
    EXPECT_EQ(5.0, f->GetParameterMap()->LookupValue("N")->GetValue(0));

    f->SetName("IMPORTED");
    CExpression copy;
    copy.CopyDefinitionFrom(f);
    EXPECT_STREQ("IMPORTED", (LPCSTR)copy.GetName());
    // Copying appends two more characters to the nine of the imported source.
    EXPECT_EQ(11, copy.GetSource().GetLength());
    EXPECT_EQ(1, copy.GetParamCount());
    // The copy must have its own parameter objects, so that the two formulas do not share values.
    EXPECT_NE(f->GetParameterMap()->LookupValue("N"), copy.GetParameterMap()->LookupValue("N"));
  }
}

}  // namespace
