// The quote, finance, interval, index, sector and text names: each has its body, and calls are
// checked against the argument counts the bodies need.
#include "formula/CompileMessages.h"
#include "DataBuiltinsTestSupport.h"

namespace {

TEST(DataBuiltinsTableTest, EveryNameHasItsBody) {
  const char* names[] = {
      "ADVANCE", "ASKPRICE", "ASKVOL", "BIDPRICE", "BIDVOL", "BUYVOL", "DECLINE", "EXTDATA", "ISBUYORDER",
      "SELLVOL", "POW", "COST", "PEAK", "PEAKBARS", "SAR", "SARTURN", "TROUGH", "TROUGHBARS", "WINNER", "ZIG",
      "INDEXA", "INDEXADV", "INDEXC", "INDEXDEC", "INDEXH", "INDEXL", "INDEXO", "INDEXV", "CAPITAL", "VOLUNIT",
      "DYNAINFO", "FINANCE", "PROFFIN", "PROFFINON", "STROUT", "DATETOSTR", "BLOCKCALC", "DRAWICON", "STICKLINE",
      "QIANGDU", "ZHANGDIEFUDU", "HUANSHOULV", "LIANGBIFUDU", "ZHENGDANGFUDU", "BETWEENSHICHANGBILI",
      "BETWEENOPEN", "BETWEENCLOSE", "BETWEENHIGH", "BETWEENLOW", "BETWEENVOL", "BETWEENAMOUNT", "CENTERPRICE",
      "BETWEENBEGINDATE", "BETWEENENDDATE", "BK_ZHANGDIEFUDU", "BK_Q_ZHANGDIEFUDU", "BK_VOL", "BK_AMOUNT",
      "BK_DEAL", "BK_HUANSHOULV", "BK_SHIYING", "BK_LINGZHANG", "BK_LINGDIE", "BK_NUM"};
  for (const char* name : names) {
    auto* entry = static_cast<CFunExpresion*>(FormulaMaps().functions->LookupValue(name));
    ASSERT_NE(nullptr, entry) << name;
    EXPECT_NE(&PendingBuiltin, entry->GetBody()) << name;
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
    EXPECT_EQ(c.compiles, f.Compile(CString(c.formula)) == 0) << c.formula;
  }
  ClearCompileMessages();
}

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
