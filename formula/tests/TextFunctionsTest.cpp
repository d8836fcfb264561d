// Texts, icon marks and powers: the extensions carry what the chart draws.
#include "foundation/ProgramPaths.h"
#include "DataBuiltinsTestSupport.h"

namespace {


// What one element of a result carries.
struct Element {
  double value;
  int flag0;  // -1: no extension
  // Also -1 without an extension, which tells that case from an icon number of 0.
  int icon;
  std::string text;
};

class TextFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormulaMaps();
    // Points the program paths at a temporary folder, which TearDown undoes before the folder is
    // destroyed.
    ResetProgramDirCaches(folder.WindowsPath().c_str());
    source.SetFlags(source.GetFlags() | SOURCE_HAS_DATES);
    // The first bar is invalid; the others close at 9, 11 and 12 once divided by the price unit.
    Fill({NO, 900, 1100, 1200}, 20231229);
  }
  void TearDown() override { ResetProgramDirCaches(); }

  // Replaces all bars. A close of NO also voids the bar's time, so neither price nor date can be
  // read from it.
  void Fill(std::vector<int> closes, int firstDate) {
    bars.clear();
    int date = firstDate;
    for (int c : closes) {
      KLineRecord r = Bar(date, c, 100);
      if (c == NO) r.nTime = NO;
      bars.push_back(r);
      // Jumps over the turn of the year; adding 1 otherwise yields real dates only within a month.
      date = date == 20231229 ? 20240102 : date + 1;
    }
    source.SetData(bars.data(), (int)bars.size(), 1, 1, 0, 100, 2, 0, FALSE);
  }

  // The root's value, the elements of its series and whether it asked to be drawn.
  double Run(const char* text, std::vector<Element>* elements = nullptr, bool* drawing = nullptr) {
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text))) << text;
    CalcSeries slot(0u);
    slot.source = &source;
    // Stays X if the evaluation writes no result.
    double result = X;
    f.EvaluateRoot(&result, &slot);
    if (elements) {
      elements->clear();
      // Texts are copied out here because the slot goes away with this call.
      for (int i = 0; i < slot.count; ++i) {
        const FormulaValueExt* ext = slot.data[i].ext;
        elements->push_back({slot.data[i].value, ext ? ext->flags[0] : -1, ext ? ext->flags[1] : -1,
                             ext && ext->text ? std::string((LPCSTR)*ext->text) : std::string()});
      }
    }
    if (drawing) *drawing = slot.TestFlag(CALC_DRAWING) != 0;
    return result;
  }

  platform::TempFolder folder;
  std::vector<KLineRecord> bars;
  CQvDataSource source;
};

// Comparison and printing stand in Element's own namespace, where std::vector and the test library
// look them up by argument type.
bool operator==(const Element& a, const Element& b) {
  return a.value == b.value && a.flag0 == b.flag0 && a.icon == b.icon && a.text == b.text;
}
void PrintTo(const Element& e, std::ostream* os) {
  *os << "{" << e.value << "," << e.flag0 << "," << e.icon << ",\"" << e.text << "\"}";
}

// The series has one element per argument, not per bar: three texts give three elements although
// there are four bars. A number among the arguments leaves its element without an extension.
TEST_F(TextFunctionsTest, LiteralTexts) {
  std::vector<Element> out;
  EXPECT_EQ(FORMULA_SERIES, Run("STROUT('up','down','flat')", &out));
  EXPECT_EQ((std::vector<Element>{{X, 0, 0, "up"}, {X, 0, 0, "down"}, {X, 0, 0, "flat"}}), out);
  EXPECT_EQ(FORMULA_SERIES, Run("STROUT('one',5)", &out));
  EXPECT_EQ((std::vector<Element>{{X, 0, 0, "one"}, {X, -1, -1, ""}}), out);
}

TEST_F(TextFunctionsTest, TextsReachTheOutputLine) {
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("DRAWICON(C>10,C,'up')")));
  FormulaLine line;
  line.source = &source;
  ASSERT_EQ(1, f.CalcLines(&line, 0, 0, nullptr, nullptr));
  // Checked with ASSERT because the lines below index up to 3.
  ASSERT_EQ(4, line.count);
  EXPECT_NE(0u, line.style & CALC_DRAWING);
  ASSERT_NE(nullptr, line.values[3].ext);
  EXPECT_EQ(1, line.values[3].ext->flags[0]);
  ASSERT_NE(nullptr, line.values[3].ext->text);
  // Only the end is compared, as the folder in front of it is temporary.
  EXPECT_TRUE(CString(*line.values[3].ext->text).Right(6) == "up.bmp");
  // Bar 1 closes at 9, so C>10 fails and nothing is attached.
  EXPECT_EQ(nullptr, line.values[1].ext);
}

// The value keeps the date as a number while the text holds its formatted form. The invalid first
// bar has neither.
TEST_F(TextFunctionsTest, DatesAsTexts) {
  std::vector<Element> out;
  EXPECT_EQ(FORMULA_SERIES, Run("DATETOSTR(DATE,'%Y')", &out));
  EXPECT_EQ((std::vector<Element>{{X, -1, -1, ""},
                                  {20240102, 0, 0, "2024"},
                                  {20240103, 0, 0, "2024"},
                                  {20240104, 0, 0, "2024"}}),
            out);
  EXPECT_EQ(FORMULA_SERIES, Run("DATETOSTR(DATE,'%m-%d')", &out));
  EXPECT_EQ("01-03", out[2].text);
  // The date must be a series and the format a text that is not empty.
  const char* invalid[] = {"DATETOSTR(20240102,'%Y')", "DATETOSTR(DATE,5)", "DATETOSTR(DATE,'')"};
  for (const char* text : invalid) EXPECT_EQ(X, Run(text)) << text;
}

// Marked bars carry flag 1 and the icon number; a named icon has 255 there and its path as text.
// Unmarked bars keep the second argument's value if that is a series, but are X if it is a
// constant: with 5, bar 1 is X and bar 2 is 5.
TEST_F(TextFunctionsTest, IconMarks) {
  const std::string picture = GetSpecialPath(SF_EXTERNDLL).GetString() + std::string("up.bmp");
  const struct {
    const char* formula;
    std::vector<Element> elements;
  } cases[] = {
      {"DRAWICON(C>10,C,3)", {{X, -1, -1, ""}, {9, -1, -1, ""}, {11, 1, 3, ""}, {12, 1, 3, ""}}},
      {"DRAWICON(0,C,1)", {{X, -1, -1, ""}, {9, -1, -1, ""}, {11, -1, -1, ""}, {12, -1, -1, ""}}},
      {"DRAWICON(1,C,2)", {{X, -1, -1, ""}, {9, 1, 2, ""}, {11, 1, 2, ""}, {12, 1, 2, ""}}},
      {"DRAWICON(C>10,5,7)", {{X, -1, -1, ""}, {X, -1, -1, ""}, {5, 1, 7, ""}, {5, 1, 7, ""}}},
      {"DRAWICON(C>11,C,'up')", {{X, -1, -1, ""}, {9, -1, -1, ""}, {11, -1, -1, ""}, {12, 1, 255, picture}}},
  };
  for (const auto& c : cases) {
    std::vector<Element> out;
    bool drawing = false;
    EXPECT_EQ(FORMULA_SERIES, Run(c.formula, &out, &drawing)) << c.formula;
    EXPECT_EQ(c.elements, out) << c.formula;
    EXPECT_TRUE(drawing) << c.formula;
  }
  // Constants alone give no bars to mark.
  EXPECT_EQ(X, Run("DRAWICON(1,2,3)"));
}

TEST_F(TextFunctionsTest, IconNamesStayInTheIconFolder) {
  // The doubled escapes leave two backslashes in the formula's own text.
  for (const char* text : {"DRAWICON(1,C,'..\\\\up')", "DRAWICON(1,C,'a/b')", "DRAWICON(1,C,'c:up')",
                           "DRAWICON(1,C,'..')", "DRAWICON(1,C,'sub\\\\up')"}) {
    std::vector<Element> out;
    EXPECT_EQ(FORMULA_SERIES, Run(text, &out)) << text;
    ASSERT_EQ(4u, out.size());
    EXPECT_EQ(1, out[3].flag0) << text;  // the bar is still marked, without a picture
    EXPECT_EQ("", out[3].text) << text;
  }
}

TEST_F(TextFunctionsTest, Powers) {
  std::vector<Element> out;
  EXPECT_EQ(1024.0, Run("POW(2,10)"));
  EXPECT_EQ(0.25, Run("POW(2,-2)"));
  EXPECT_EQ(8.0, Run("POW(2,3.9)"));  // the exponent is truncated
  EXPECT_EQ(FORMULA_SERIES, Run("POW(C,2)", &out));
  ASSERT_EQ(4u, out.size());
  EXPECT_EQ(X, out[0].value);
  // Bar 1 closes at 9, and 9 squared is 81; the check allows for rounding in the scaled close.
  EXPECT_DOUBLE_EQ(81, out[1].value);
  EXPECT_DOUBLE_EQ(144, out[3].value);
  EXPECT_EQ(X, Run("POW(2,C)"));  // no single exponent
  Fill({}, 20240102);
  EXPECT_EQ(X, Run("POW(2,10)"));  // no bars
}

}  // namespace
