// The formula store: the built-in indicators on sample bars, the pack read at start and the
// editor's saving.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "formulastore/FormulaStore.h"
#include "formulastore/FormulaWindows.h"
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/MarketTable.h"

namespace {

using Lines = std::map<std::string, std::vector<double>>;

// Every variable of a compiled formula over the source, as a chart computes its lines.
Lines Evaluate(CExpression* formula, CQvDataSource* source) {
  Lines lines;
  // A line's values stay with its variable until the states are reset: later lines read them.
  std::vector<std::unique_ptr<FormulaLine>> kept;
  // A null formula, or one without variables, gives an empty map, so a caller's size check or at()
  // fails instead of a null pointer being read.
  CFormulaNameMap* variables = formula ? formula->GetVariableMap() : nullptr;
  CPtrList* order = variables ? variables->GetOrderList() : nullptr;
  // The order list runs in the formula's own order, so in MACD the line DIF is computed before
  // DEA, which reads it.
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    // Each line is allocated on its own, so its address stays the same when the vector grows and
    // earlier variables can still be read through it.
    kept.push_back(std::make_unique<FormulaLine>());
    FormulaLine& line = *kept.back();
    line.source = source;
    value->CalcLines(&line, 0, 0, nullptr);
    // Indexing creates the entry even when the line has no values, so an empty line still counts
    // in the map's size. The result is sorted by name, not by formula order.
    std::vector<double>& out = lines[(LPCSTR)variables->FindKeyOf(value)];
    for (int i = 0; i < line.count; ++i) out.push_back(line.values[i].value);
  }
  // The reset has to come before the return, which destroys the lines in kept that the variables
  // were computed into.
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;)
    if (auto* v = DYNAMIC_DOWNCAST(CExpValue, static_cast<CObject*>(order->GetNext(pos)))) v->ResetCalcState();
  return lines;
}

// The formula's text with each parameter written as its number.
std::string Inlined(const ruzizev::BuiltinFormula& builtin) {
  std::string text = builtin.source;
  for (const ruzizev::BuiltinParam& p : builtin.params) {
    char number[32];
    snprintf(number, sizeof number, "%g", p.value);
    // The word boundaries limit the replacement to whole names: a parameter N becomes its number
    // in MA(CLOSE,N) but leaves the N of MIN alone.
    text = std::regex_replace(text, std::regex("\\b" + std::string(p.name) + "\\b"), number);
  }
  return text;
}

bool Same(double a, double b) {
  // The invalid marker must match on both sides; it never passes as merely close to a number.
  if (a == FORMULA_INVALID || b == FORMULA_INVALID) return a == b;
  // The tolerance is absolute up to a magnitude of 1 and relative above it: 1e-9 for 0.5, but 1e-6
  // for 1000.
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

// Gives each test an empty map, a pack path in the sample tree and a source over one stock's daily
// bars. No pack is written here, so a test that needs one has to save or load first.
class FormulaStoreTest : public SampleTreeTest {
 protected:
  void SetUp() override {
    SampleTreeTest::SetUp();
    InitFormulaLibrary();
    m_pack = Folder().Windows("Setting/CompileFile.exp");
    const CodeInfo code = SampleStockCode(0x1100, 3);
    SHORT one = 1;
    ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, 0, "", &one), m_bars));
    // The bars must outnumber the longest window by far, or slow lines would hold nothing but
    // invalid values; the 60-bar average alone uses up 59 of them.
    ASSERT_GT(m_bars.size(), 300u);
    // The source is given a pointer into m_bars, so the vector must not be resized after this. It
    // is declared before m_source and therefore outlives it.
    m_source.SetData(m_bars.data(), (int)m_bars.size(), 1, 1, 0, GetPriceUnitOfCode(&code), 2, 0, FALSE);
  }
  void TearDown() override {
    // The map is emptied while the sample tree still stands. Deleting the pack afterwards may fail
    // without harm, since some tests write none.
    DestroyNameMap(&m_map, FALSE);
    ::DeleteFile(m_pack.c_str());
    SampleTreeTest::TearDown();
  }
  CExpression* Find(LPCSTR name, int kind = FORMULA_KIND_TECH) {
    // Looks up by name and kind together and gives null for an unknown name, which tests check
    // before they use the result.
    CValue* value = LookupFormulaName(&m_map, name, kind);
    return value ? value->GetCompiledExpression() : nullptr;
  }
  std::string RunLog() const {
    // A log not yet written reads as empty text, so searching it simply finds nothing.
    return Folder().Exists("Setting/runlog.dat") ? Folder().Read("Setting/runlog.dat") : "";
  }

  CFormulaNameMap m_map;
  std::string m_pack;
  std::vector<KLineRecord> m_bars;
  CQvDataSource m_source;
};

// Written to the pack and read back as the program does at start, every built-in gives, line by
// line and bar by bar, what its own text with the parameters written in gives.
TEST_F(FormulaStoreTest, EveryBuiltinFromThePackEqualsItsTextEvaluatedDirectly) {
  ASSERT_TRUE(ruzizev::LoadFormulaStore(&m_map, m_pack.c_str()));  // no pack yet: written
  ASSERT_TRUE(Folder().Exists("Setting/CompileFile.exp"));
  // Without emptying the map, the formulas of the first load would still be there and the second
  // load would not prove that the pack can be read.
  DestroyNameMap(&m_map, FALSE);
  ASSERT_TRUE(ruzizev::LoadFormulaStore(&m_map, m_pack.c_str()));
  for (const char* name : {"MA", "VOL", "MACD", "KDJ", "RSI", "BOLL", "DMI", "WR", "BIAS", "CCI", "ATR", "TRIX",
                           "OBV", "PSY", "BRAR", "DMA", "ROC", "MTM", "EMV"})
    EXPECT_NE(Find(name), nullptr) << name;
  for (const ruzizev::BuiltinFormula& builtin : ruzizev::BuiltinFormulas()) {
    SCOPED_TRACE(builtin.name);
    CExpression* stored = Find(builtin.name, builtin.kind);
    ASSERT_NE(stored, nullptr);
    CExpression direct;
    ASSERT_EQ(0, direct.Compile(CString(Inlined(builtin).c_str())));
    const Lines fromStore = Evaluate(stored, &m_source);
    const Lines fromText = Evaluate(&direct, &m_source);
    // Equal sizes here, together with at() for each line of the text below, show that both sides
    // have the same line names.
    ASSERT_EQ(fromStore.size(), fromText.size());
    for (const auto& [line, values] : fromText) {
      const std::vector<double>& got = fromStore.at(line);
      ASSERT_EQ(got.size(), m_bars.size()) << line;
      ASSERT_EQ(got.size(), values.size()) << line;
      // Two series of invalid markers would compare equal throughout, so each line must also have
      // at least one real value.
      int valid = 0;
      for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_TRUE(Same(values[i], got[i])) << line << " bar " << i << ": " << values[i] << " vs " << got[i];
        valid += values[i] != FORMULA_INVALID;
      }
      EXPECT_GT(valid, 0) << line << " has no value at all";
    }
  }
}

// The averages against sums worked out here from the bars themselves.
TEST_F(FormulaStoreTest, MovingAveragesOfPriceAndVolumeMatchPlainSums) {
  ruzizev::AddBuiltinFormulas(&m_map);
  CExpression prices;
  // The raw closes and volumes come through the same evaluator, so both sides share its units and
  // only the averaging is checked independently.
  ASSERT_EQ(0, prices.Compile(CString("PX:CLOSE;VV:VOL;")));
  const Lines raw = Evaluate(&prices, &m_source);
  const Lines ma = Evaluate(Find("MA"), &m_source);
  const Lines vol = Evaluate(Find("VOL"), &m_source);
  struct Case {
    const Lines& lines;
    const char* line;
    const char* of;
    int n;
  } cases[] = {{ma, "MA1", "PX", 5}, {ma, "MA4", "PX", 60}, {vol, "MAVOL1", "VV", 5}, {vol, "MAVOL2", "VV", 10}};
  for (const Case& c : cases) {
    const std::vector<double>& series = raw.at(c.of);
    const std::vector<double>& got = c.lines.at(c.line);
    ASSERT_EQ(got.size(), series.size());
    for (size_t i = 0; i < series.size(); ++i) {
      // Bar i has i + 1 bars up to it. With n = 5, bar 3 has four and must be invalid, while bar 4
      // is the first with a value. This also keeps i - k below from going negative.
      if ((int)i + 1 < c.n) {
        EXPECT_EQ(got[i], FORMULA_INVALID) << c.line << " bar " << i;
        continue;
      }
      double sum = 0;
      for (int k = 0; k < c.n; ++k) sum += series[i - k];
      // The tolerance follows the sum, not the average: a sum of 50 over 5 bars allows 0.00005
      // around 10.
      EXPECT_NEAR(got[i], sum / c.n, 1e-6 * std::max(1.0, std::fabs(sum))) << c.line << " bar " << i;
    }
  }
}

TEST_F(FormulaStoreTest, APackOfTheUserReplacesBuiltinsAndAddsItsOwn) {
  // One formula has a name of its own and the other takes a built-in's name, so a single pack
  // shows both adding and replacing.
  ruzizev::EditedFormula mine{"MYMA", FORMULA_KIND_TECH, "我的均线", "N=3", "M:MA(CLOSE,N);"};
  ruzizev::EditedFormula ma{"MA", FORMULA_KIND_TECH, "均线", "M1=7", "MA1:MA(CLOSE,M1);"};
  CFormulaNameMap written;
  ruzizev::FormulaTarget target{&written, nullptr, m_pack.c_str()};
  CStringArray messages;
  ASSERT_TRUE(ruzizev::SaveEditedFormula(target, mine, messages));
  ASSERT_TRUE(ruzizev::SaveEditedFormula(target, ma, messages));
  DestroyNameMap(&written, FALSE);

  ASSERT_TRUE(ruzizev::LoadFormulaStore(&m_map, m_pack.c_str()));
  ASSERT_NE(Find("MYMA"), nullptr);
  // With N=3, the bar at index 2 is the first with three closes.
  EXPECT_EQ(Evaluate(Find("MYMA"), &m_source).at("M")[2] != FORMULA_INVALID, true);
  const Lines lines = Evaluate(Find("MA"), &m_source);
  // The built-in MA has four lines, so a single line shows that the pack's version took its place.
  EXPECT_EQ(lines.size(), 1u);
  // M1=7 needs seven closes: index 5 has six and stays invalid, index 6 has the first value.
  EXPECT_EQ(lines.at("MA1")[5], FORMULA_INVALID);
  EXPECT_NE(lines.at("MA1")[6], FORMULA_INVALID);
  EXPECT_NE(Find("MACD"), nullptr);  // the built-ins the pack lacks stay
}

// A damaged pack is refused whole, logged, and left on disk; the built-ins are what the charts get.
TEST_F(FormulaStoreTest, ADamagedPackIsRefusedAndTheBuiltinsKept) {
  CFormulaNameMap written;
  ruzizev::FormulaTarget target{&written, nullptr, m_pack.c_str()};
  CStringArray messages;
  ASSERT_TRUE(ruzizev::SaveEditedFormula(
      target, {"MA", FORMULA_KIND_TECH, "改过的", "M1=7", "MA1:MA(CLOSE,M1);"}, messages));
  DestroyNameMap(&written, FALSE);
  std::string bytes = Folder().Read("Setting/CompileFile.exp");
  // Makes sure that cutting nine bytes off below cannot wrap the unsigned size.
  ASSERT_GT(bytes.size(), 20u);
  bytes.resize(bytes.size() - 9);

  // Cut short, or whole but followed by more bytes than any pack has.
  const std::string damaged[] = {bytes, Folder().Read("Setting/CompileFile.exp") + std::string(9 << 20, '\0')};
  for (const std::string& file : damaged) {
    Folder().Write("Setting/CompileFile.exp", file);
    // The log is cleared for each case, so the entry found below belongs to this load and not to
    // the previous one.
    Folder().Write("Setting/runlog.dat", "");
    DestroyNameMap(&m_map, FALSE);
    EXPECT_FALSE(ruzizev::LoadFormulaStore(&m_map, m_pack.c_str()));
    EXPECT_NE(RunLog().find("CompileFile.exp"), std::string::npos);
    EXPECT_EQ(Folder().Read("Setting/CompileFile.exp").size(), file.size());
    ASSERT_NE(Find("MA"), nullptr);
    // Four lines mean the built-in; the MA saved in the pack has one.
    EXPECT_EQ(Evaluate(Find("MA"), &m_source).size(), 4u);
    // An equal count shows that nothing from the refused pack was left in the map beside the
    // built-ins.
    EXPECT_EQ((int)ruzizev::ListFormulas(&m_map).size(), (int)ruzizev::BuiltinFormulas().size());
  }
}

TEST_F(FormulaStoreTest, TheEditorRefusesWrongFormulasWithMessagesAndSavesInPlace) {
  ruzizev::AddBuiltinFormulas(&m_map);
  CValue* before = LookupFormulaName(&m_map, "MACD", FORMULA_KIND_TECH);
  ruzizev::FormulaTarget target{&m_map, nullptr, m_pack.c_str()};
  // Each row has one fault: no name, a name starting with a digit, a parameter without a value, a
  // repeated parameter, nine parameters, a syntax error, and a blank text.
  const ruzizev::EditedFormula wrong[] = {
      {"", FORMULA_KIND_TECH, "", "", "A:CLOSE;"},
      {"9AB", FORMULA_KIND_TECH, "", "", "A:CLOSE;"},
      {"BAD", FORMULA_KIND_TECH, "", "N=", "A:CLOSE;"},
      {"BAD", FORMULA_KIND_TECH, "", "N=1,N=2", "A:CLOSE;"},
      {"BAD", FORMULA_KIND_TECH, "", "A=1,B=1,C=1,D=1,E=1,F=1,G=1,H=1,I=1", "A1:CLOSE;"},
      {"BAD", FORMULA_KIND_TECH, "", "", "A:MA(CLOSE,;"},
      {"BAD", FORMULA_KIND_TECH, "", "", "   "},
  };
  for (const ruzizev::EditedFormula& edited : wrong) {
    // A fresh list per row, so the count below cannot be met by an earlier row's messages.
    CStringArray messages;
    EXPECT_FALSE(ruzizev::SaveEditedFormula(target, edited, messages)) << (LPCSTR)edited.source;
    EXPECT_GT(messages.GetSize(), 0) << (LPCSTR)edited.params;
  }
  // A refused formula must leave no trace, neither in the map nor as a pack on disk.
  EXPECT_EQ(LookupFormulaName(&m_map, "BAD", FORMULA_KIND_TECH), nullptr);
  EXPECT_FALSE(Folder().Exists("Setting/CompileFile.exp"));

  ruzizev::EditedFormula macd = ruzizev::DescribeFormula(Find("MACD"));
  EXPECT_EQ(std::string(macd.params), "SHORT=12,LONG=26,MID=9");
  macd.params = "SHORT=5,LONG=26,MID=9";
  CStringArray messages;
  ASSERT_TRUE(ruzizev::SaveEditedFormula(target, macd, messages));
  // The pointer must be the same as before the save: the value object is kept and takes the new
  // formula, so holders of the pointer see the change.
  EXPECT_EQ(LookupFormulaName(&m_map, "MACD", FORMULA_KIND_TECH), before);  // the charts' value lives on
  EXPECT_EQ(std::string(ruzizev::DescribeFormula(Find("MACD")).params), "SHORT=5,LONG=26,MID=9");
  CExpression direct;
  ASSERT_EQ(0, direct.Compile(CString("DIF:EMA(CLOSE,5)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;")));
  // Compared with exact equality rather than Same, since both sides should run the same
  // calculation with SHORT as 5.
  EXPECT_EQ(Evaluate(Find("MACD"), &m_source), Evaluate(&direct, &m_source));

  // A separate empty map shows that the change reached the file and not just the map in memory.
  CFormulaNameMap reread;
  ASSERT_TRUE(ruzizev::LoadFormulaStore(&reread, m_pack.c_str()));
  CValue* saved = LookupFormulaName(&reread, "MACD", FORMULA_KIND_TECH);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(std::string(ruzizev::DescribeFormula(saved->GetExpression()).params), "SHORT=5,LONG=26,MID=9");
  DestroyNameMap(&reread, FALSE);
}

}  // namespace
