// Every registered name has its body; the quote, finance, interval, index, sector and text names
// are checked against the argument counts their bodies need.
#include "formula/CompileMessages.h"
#include "DataBuiltinsTestSupport.h"

namespace {

TEST(DataBuiltinsTableTest, EveryNameHasItsBody) {
  int rows = 0;
  const BuiltinEntry* table = GetBuiltinTable(&rows);
  for (int i = 0; i < rows; ++i) {
    EXPECT_NE(&PendingBuiltin, table[i].body) << table[i].names;
    // The names text may contain '='; only the part before the first one is the lookup key.
    CString first = table[i].names;
    if (first.Find('=') >= 0) first = first.Left(first.Find('='));
    auto* entry = static_cast<CFunExpresion*>(FormulaMaps().functions->LookupValue(first));
    // ASSERT ends the test at the first missing name, because the next check reads through the
    // entry.
    ASSERT_NE(nullptr, entry) << table[i].names;
    EXPECT_EQ(table[i].body, entry->GetBody()) << table[i].names;
  }
}

TEST(DataBuiltinsTableTest, ArgumentChecks) {
  const struct {
    const char* formula;
    bool compiles;
  } cases[] = {
      {"ASKPRICE(1)", true},
      {"ASKPRICE", false},
      {"BUYVOL", true},
      {"DYNAINFO(7)", true},
      {"POW(C,2)", true},
      {"POW(C)", false},
      {"STROUT('a','b','c','d')", true},
      {"DATETOSTR(DATE,'%Y')", true},
      {"DATETOSTR(DATE)", false},
      {"DRAWICON(C>O,L,1)", true},
      {"DRAWICON(C>O,L)", false},
      {"PROFFINON('3')", true},
      {"PROFFINON('3',20200101,20231231,0,-1,'600000')", true},
      {"BLOCKCALC('3','tech',20200101,20231231,0,0,1,1)", true},
      {"BLOCKCALC('3')", false},
      {"BETWEENHIGH", true},
      {"BETWEENHIGH(20)", true},
      {"QIANGDU(10)", true},
      {"INDEXC", true},
      {"INDEXC(1)", false},
  };
  FormulaMaps();
  for (const auto& c : cases) {
    CExpression f;
    // Compile gives 0 on success: ASKPRICE without its argument must return something else,
    // ASKPRICE(1) must return 0.
    EXPECT_EQ(c.compiles, f.Compile(CString(c.formula)) == 0) << c.formula;
  }
  // Some rows fail to compile on purpose; clearing here keeps their messages from staying behind
  // for later tests.
  ClearCompileMessages();
}

// A name is refused when it is empty or holds a slash, backslash, colon or two dots in a row, so
// even x..y fails. A plain byte search for the backslash would also refuse 誠信, so the check has to
// treat a double-byte character as a whole.
TEST(DataBuiltinsTableTest, NamesThatStayInTheirFolder) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {
      {"tech", true},   {"自选股", true},  {"誠信", true},  // the second byte of 誠 is a backslash
      {"", false},      {"..", false},     {"..\\x", false}, {"a\\b", false}, {"a/b", false},
      {"c:x", false},   {"x..y", false},   {"\\", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.plain, IsPlainFileName(c.name)) << c.name;
}

}  // namespace
