// Finance statements of a stock by report date, and a sector's average per report date.
#include <algorithm>
#include <cstring>
#include <map>

#include "foundation/ProgramPaths.h"
#include "foundation/SectorFile.h"
#include "mfc/File.h"
#include "DataBuiltinsTestSupport.h"

namespace {


FinanceRecord Report(const char* code, int date, float field3) {
  FinanceRecord r{};
  std::memcpy(r.szCode, code, 6);
  r.nDate = date;
  r.fields[3] = field3;
  r.fields[7] = field3 * 2;
  return r;
}

// The local statement files: records by code, and how often each code was read.
std::map<std::string, std::vector<FinanceRecord>>& Files() {
  static std::map<std::string, std::vector<FinanceRecord>> files;
  return files;
}
std::map<std::string, int>& Reads() {
  static std::map<std::string, int> reads;
  return reads;
}

int LoadFromFiles(LPCSTR code, CFinanceRecords* block) {
  ++Reads()[code];
  auto found = Files().find(code);
  if (found == Files().end() || found->second.empty()) return 0;
  std::vector<FinanceRecord> sorted = found->second;
  std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.nDate < b.nDate; });
  block->Assign(sorted.data(), (int)(sorted.size() * sizeof(FinanceRecord)));
  return 1;
}

// One element of a result: the value and the report date its extension carries (0 without one).
using Element = std::pair<double, int>;

class FinanceFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormulaMaps();
    ResetProgramDirCaches(folder.WindowsPath().c_str());
    Files() = {{"600000",
                {Report("600000", 20231231, 4), Report("600000", 20211231, 1), Report("600000", 20221231, 2),
                 Report("600000", 20230630, 3)}},
               {"600001", {Report("600001", 20221231, 10), Report("600001", 20231231, 20)}},
               {"600002", {Report("600002", 20221231, 30)}}};
    Reads().clear();
    SetStatementLoader(LoadFromFiles);
    WriteSector("tech", {"600001", "600002", "600009"});
    SingleCodeRequest request{};
    request.code = CodeInfo{0x1101, {'6', '0', '0', '0', '0', '0'}};
    source = std::make_unique<CQvDataSource>(&request, 0x120000);
    KLineRecord bars[2] = {Bar(20240102, 100, 1), Bar(20240103, 100, 1)};
    source->SetData(bars, 2, 1, 1, 0, 1, 0, 0, FALSE);
  }
  void TearDown() override {
    SetStatementLoader(nullptr);
    ResetProgramDirCaches();
  }

  void WriteSector(const char* name, std::vector<const char*> codes) {
    CFile file(GetSpecialPath(SF_BLOCK) + name + ".blk", CFile::modeCreate | CFile::modeWrite);
    LONG magic = BLK_MAGIC;
    file.Write(&magic, 4);
    for (const char* code : codes) {
      CodeInfo info{0x1101, {}};
      std::memcpy(info.szCode, code, 6);
      file.Write(&info, sizeof info);
    }
  }

  double Run(const char* text, std::vector<Element>* elements, const StatementRange* range = nullptr) {
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text))) << text;
    CalcSeries slot(0u);
    slot.source = source.get();
    slot.lineTag = const_cast<StatementRange*>(range);
    double result = X;
    f.EvaluateRoot(&result, &slot);
    elements->clear();
    for (int i = 0; i < slot.count; ++i)
      elements->push_back({slot.data[i].value, slot.data[i].ext ? (int)slot.data[i].ext->number : 0});
    return result;
  }

  platform::TempFolder folder;
  std::unique_ptr<CQvDataSource> source;
};

TEST_F(FinanceFunctionsTest, StatementFieldsOfAStock) {
  const struct {
    const char* formula;
    std::vector<Element> elements;
  } cases[] = {
      {"PROFFINON('3',20220101,20231001)", {{2, 20221231}, {3, 20230630}}},
      {"PROFFINON('7',20220101,20231001)", {{4, 20221231}, {6, 20230630}}},
      // Reports on the last date, and the latest one before a later last date, are in.
      {"PROFFINON('3',20221231,20231231)", {{2, 20221231}, {3, 20230630}, {4, 20231231}}},
      {"PROFFINON('3',20220101,20991231)", {{2, 20221231}, {3, 20230630}, {4, 20231231}}},
      {"PROFFINON('3',20240101,20991231)", {}},
      {"PROFFINON('3',0,0)", {{1, 20211231}, {2, 20221231}, {3, 20230630}, {4, 20231231}}},
      {"PROFFINON('3',-1,-1)", {{4, 20231231}}},
      {"PROFFINON('3',20221231,20221231)", {{2, 20221231}}},
      {"PROFFINON('3',20221230,20221230)", {}},
      {"PROFFINON('3',0,0,0,0,'600001')", {{10, 20221231}, {20, 20231231}}},
      {"PROFFINON('3',0,0,0,0,'600404')", {}},  // no statements
      {"PROFFINON('nosuchfield',0,0)", {}},
      // The same reports a year earlier: the half-year report has none.
      {"PROFFINON('3',0,0,PROFFINON('3',20220101,20231001),-1)", {{1, 20211231}, {X, 0}}},
      // Offsets of more years than an int date holds find no report, and do not overflow.
      {"PROFFINON('3',0,0,PROFFINON('3',20220101,20231001),300000)", {{X, 0}, {X, 0}}},
      {"PROFFINON('3',0,0,PROFFINON('3',20220101,20231001),-300000)", {{X, 0}, {X, 0}}},
  };
  for (const auto& c : cases) {
    std::vector<Element> out;
    EXPECT_EQ(FORMULA_SERIES, Run(c.formula, &out)) << c.formula;
    EXPECT_EQ(c.elements, out) << c.formula;
  }
}

TEST_F(FinanceFunctionsTest, TheBlockIsReloadedOnlyForAnotherStock) {
  std::vector<Element> out;
  Run("PROFFINON('3',0,0)", &out);
  Run("PROFFINON('7',0,0)", &out);
  EXPECT_EQ(1, Reads()["600000"]);
  Run("PROFFINON('3',0,0,0,0,'600001')", &out);
  Run("PROFFINON('3',0,0)", &out);
  EXPECT_EQ(2, Reads()["600000"]);
}

TEST_F(FinanceFunctionsTest, SectorAveragesPerReportDate) {
  const struct {
    const char* formula;
    std::vector<Element> elements;
  } cases[] = {
      // 20221231 averages both members; 20231231 only the one that reported.
      {"BLOCKCALC('3','tech',0,0)", {{20, 20221231}, {20, 20231231}}},
      {"BLOCKCALC('7','tech',0,0)", {{40, 20221231}, {40, 20231231}}},
      {"BLOCKCALC('3','tech',20221231,20221231)", {{20, 20221231}}},
      {"BLOCKCALC('3','none',0,0)", {}},
      // Sectors with no statements on the asked dates give an empty series.
      {"BLOCKCALC('3','none',0,20231231)", {}},
      {"BLOCKCALC('3','none',20220101,20231231)", {}},
      {"BLOCKCALC('3','tech',20240101,20991231)", {}},
      {"BLOCKCALC('3','tech',0,0,PROFFINON('3',20210101,20231001),1)", {{20, 20221231}, {20, 20231231}, {X, 0}}},
      {"BLOCKCALC('3','tech',0,0,PROFFINON('3',20210101,20231001),300000)", {{X, 0}, {X, 0}, {X, 0}}},
  };
  for (const auto& c : cases) {
    std::vector<Element> out;
    EXPECT_EQ(FORMULA_SERIES, Run(c.formula, &out)) << c.formula;
    EXPECT_EQ(c.elements, out) << c.formula;
  }
}

TEST_F(FinanceFunctionsTest, SectorNamesStayInTheSectorFolder) {
  folder.Write("tech.blk", "");  // a file one level up that a parent step would reach
  for (const char* formula : {"BLOCKCALC('3','',0,0)", "BLOCKCALC('3','..\\\\tech',0,0)", "BLOCKCALC('3','a/b',0,0)",
                              "BLOCKCALC('3','c:tech',0,0)", "BLOCKCALC('3','..',0,0)"}) {
    std::vector<Element> out;
    EXPECT_EQ(X, Run(formula, &out)) << formula;
  }
}

TEST_F(FinanceFunctionsTest, SectorNamedWithDoubleByteCharacters) {
  WriteSector("誠信", {"600002"});
  std::vector<Element> out;
  EXPECT_EQ(FORMULA_SERIES, Run("BLOCKCALC('3','誠信',0,0)", &out));
  EXPECT_EQ((std::vector<Element>{{30, 20221231}}), out);
}

TEST_F(FinanceFunctionsTest, RangeRecordOfTheInformationPages) {
  StatementRange range{};
  range.firstDate = 0;
  range.lastDate = 0;
  range.code = CodeInfo{0x1101, {'6', '0', '0', '0', '0', '1'}};
  std::vector<Element> out;
  // The range's dates and stock stand in for the arguments.
  EXPECT_EQ(FORMULA_SERIES, Run("PROFFINON('3',20221231,20221231,0,0,'600000')", &out, &range));
  EXPECT_EQ((std::vector<Element>{{10, 20221231}, {20, 20231231}}), out);
  // With a sector name, the sector's averages; BLOCKCALC takes it when its own is empty.
  std::strcpy(range.sector, "tech");
  EXPECT_EQ(FORMULA_SERIES, Run("PROFFINON('3')", &out, &range));
  EXPECT_EQ((std::vector<Element>{{20, 20221231}, {20, 20231231}}), out);
  EXPECT_EQ(FORMULA_SERIES, Run("BLOCKCALC('3','')", &out, &range));
  EXPECT_EQ((std::vector<Element>{{20, 20221231}, {20, 20231231}}), out);
}

TEST_F(FinanceFunctionsTest, SectorAveragesAreKeptUntilTheKeyChanges) {
  std::vector<Element> out;
  Run("BLOCKCALC('3','tech',0,0)", &out);
  Run("BLOCKCALC('7','tech',0,0)", &out);
  EXPECT_EQ(1, Reads()["600001"]);
  Run("PROFFINON('3',0,0)", &out);  // a stock served from the same block
  Run("BLOCKCALC('3','tech',0,0)", &out);
  EXPECT_EQ(2, Reads()["600001"]);
  EXPECT_EQ((std::vector<Element>{{20, 20221231}, {20, 20231231}}), out);
}

}  // namespace
