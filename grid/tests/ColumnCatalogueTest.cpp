// The report-column catalogue: groups by id range, entries made on demand for internal use, the
// two-level group captions, saved column properties and deleting a user column.
#include <gtest/gtest.h>

#include "foundation/DamagedFiles.h"
#include "foundation/ProgramPaths.h"
#include "grid/table/ColumnCatalogue.h"
#include "grid/tests/GridTestSupport.h"
#include "grid/table/QvGridTable.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "testing/TempFolder.h"

namespace {

// Drives the report-column catalogue and the grid's tab titles against real settings files in a
// temporary folder. A test writes the property file, BuildColumnCatalogue turns it into entries,
// look-ups and CQvGridColumn objects read those, and ClearColumnCatalogue empties the catalogue
// and writes the entries back. The catalogue is shared by the whole process, so the fixture clears
// it before and after each test, while its folder still exists. The tab title tests use a fixture
// of their own, with the application's profile kept in the folder.
struct CatalogueTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override {
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
    ClearColumnCatalogue();
    // Written after the clear, because clearing can itself write the property file. In the other
    // order, entries left over from earlier could end up in this test's input.
    folder.Write("Setting/ColProperty.cfg", "");
  }
  void TearDown() override { ClearColumnCatalogue(); }
};

TEST_F(CatalogueTest, IdsBetweenTheRangesBelongToNoGroup) {
  BuildColumnCatalogue();
  // The cases sit at the edges of the ranges: 10100 falls between two groups and gets an empty
  // name, while 10101 already belongs to the next.
  struct Case {
    int id;
    const char* group;
  } cases[] = {{10047, "股票行情字段"}, {10100, ""}, {10101, "股票扩展行情"}, {10151, ""}, {10152, "期货行情"},
               {11171, ""}, {11324, "自定义"}, {11524, ""}, {11600, "内部使用"}, {11725, ""}, {11755, "资讯/EMAIL字段"},
               {9999, ""}};
  for (const auto& c : cases) EXPECT_EQ(GetColumnGroupName(c.id), c.group) << c.id;
  EXPECT_EQ(GetColumnDefinition(10100), nullptr);
  // A caption look-up for an id outside the groups gives this placeholder text, whereas the
  // definition look-up gives null. Code that needs the definition must check for null.
  EXPECT_EQ(GetColumnCaption(11524), "无");
  EXPECT_EQ(GetColumnCaption(10057), "涨幅%");
  EXPECT_EQ(GetColumnCaption(10076), "10076");  // no text of its own
  EXPECT_EQ(GetColumnDefinition(10058)->m_cellFormat, 39);
  EXPECT_EQ(GetColumnDefinition(10049)->m_cellFormat, 38);
}

TEST_F(CatalogueTest, InternalEntriesAreMadeOnFirstLookUp) {
  BuildColumnCatalogue();
  // Must be asked before GetColumnDefinition, since that look-up creates the entry and would turn
  // the answer to true.
  EXPECT_FALSE(IsColumnInCatalogue(11600));
  CQvColumnDef* entry = GetColumnDefinition(11600);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_width, 12);
  EXPECT_EQ(entry->m_caption, "11600");
  // The second look-up returns the same object, so changes made through one pointer are seen by
  // later look-ups.
  EXPECT_EQ(GetColumnDefinition(11600), entry);
  EXPECT_TRUE(IsColumnInCatalogue(11600));
}

TEST_F(CatalogueTest, TwoLevelColumnsCarryTheirGroupCaptions) {
  BuildColumnCatalogue();
  for (int id = 10128; id <= 10146; ++id) {
    ASSERT_NE(GetColumnDefinition(id), nullptr) << id;
    EXPECT_EQ(GetColumnDefinition(id)->m_cellFormat, 39) << id;
  }
  CQvColumnDef* main = GetColumnDefinition(10146);
  EXPECT_EQ(main->m_groupCaption, "5日增仓");
  ASSERT_EQ(main->m_members.GetSize(), 2);
  // Members are the catalogue's own entries, not copies, and their order counts: 10145 comes
  // before 10144.
  EXPECT_EQ(main->m_members[0], GetColumnDefinition(10145));
  EXPECT_EQ(main->m_members[1], GetColumnDefinition(10144));
}

TEST_F(CatalogueTest, SavedPropertiesReplaceTheDefaultsWhenTheRecordIsWhole) {
  // A record is a caption and six numbers: mask, cell format, flags, heading format, colour item
  // and width. 10049 has all seven fields. 10050 has a caption and five numbers, so none of it is
  // used.
  folder.Write("Setting/ColProperty.cfg",
               "[股票行情字段]\r\n10049=最新;117;38;132213;21;-1;10\r\n10050=短;1;2;3;4;5\r\n"
               "[内部使用]\r\n11601=别名;117;36;-1;-1;-1;15\r\n");
  BuildColumnCatalogue();
  CQvColumnDef* last = GetColumnDefinition(10049);
  EXPECT_EQ(last->m_caption, "最新");
  EXPECT_EQ(last->m_width, 10);
  EXPECT_EQ(last->m_savedWidth, 10);
  CQvColumnDef* change = GetColumnDefinition(10050);
  EXPECT_EQ(change->m_caption, "涨跌");  // six fields: only the caption from the string table
  // 0x75 is 117, the default mask; the 1 in the short record was not taken.
  EXPECT_EQ(change->m_mask, 0x75);
  CQvColumnDef* internal = GetColumnDefinition(11601);
  EXPECT_EQ(internal->m_caption, "11601");  // captions of internal columns stay
  // The record's 15 replaces the 12 that an internal entry otherwise starts with.
  EXPECT_EQ(internal->m_width, 15);
  EXPECT_EQ(internal->m_cellFormat, 36);
}

TEST_F(CatalogueTest, ShutdownWritesEveryEntryAndAReadBackKeepsTheChanges) {
  BuildColumnCatalogue();
  GetColumnDefinition(10067)->m_width = 14;
  // Clearing writes the file and drops the entries, so the width of 14 found after the next build
  // can only have come through the file.
  ClearColumnCatalogue();
  EXPECT_NE(folder.Read("Setting/ColProperty.cfg").find("10067=金额;117;38;"), std::string::npos);
  BuildColumnCatalogue();
  EXPECT_EQ(GetColumnDefinition(10067)->m_width, 14);
}

TEST_F(CatalogueTest, ADeletedColumnIsGoneButStaysListed) {
  BuildColumnCatalogue();
  DeleteColumnDefinition(10068);
  EXPECT_EQ(GetColumnDefinition(10068), nullptr);
  EXPECT_FALSE(IsColumnInCatalogue(10068));
  // Deletion takes away the definition but leaves the id in the group's list. Code that walks
  // m_ids must therefore expect a null definition for a listed id.
  CQvColumnGroup* group = FindColumnGroup("股票行情字段");
  bool listed = false;
  for (INT_PTR i = 0; i < group->m_ids.GetSize(); ++i) listed = listed || group->m_ids[i] == 10068;
  EXPECT_TRUE(listed);
}

TEST_F(CatalogueTest, ColumnRecordsTakeDefaultFlagsByKind) {
  BuildColumnCatalogue();
  // The low bits 0x75 are the catalogue mask and the higher bits depend on the column. For 10049,
  // 0x20000 | 0x400 | 0x75 is 132213 in decimal, the form flags take in the property file.
  struct Case {
    int id;
    int flags;
  } cases[] = {{10047, 0x10000 | 0x100 | 0x75}, {10049, 0x20000 | 0x400 | 0x75}, {10050, 0x20000 | 0x600 | 0x75},
               {10057, 0x20000 | 0xC00 | 0x75}, {10051, 0x20000 | 0x100 | 0x75}, {10130, 0x20000 | 0x10000000 | 0x75}};
  for (const auto& c : cases) {
    CQvGridColumn column(c.id);
    EXPECT_EQ(column.GetFlags(), c.flags) << c.id;
    EXPECT_EQ(*column.GetHeadFormatRef(), DT_CENTER | DT_VCENTER | DT_WORDBREAK) << c.id;
  }
  // A column can be built for an id without a definition; it falls back to a usable width, format
  // and caption instead of failing.
  CQvGridColumn unknown(10100);
  EXPECT_EQ(unknown.GetWidthChars(), 7);
  EXPECT_EQ(unknown.GetCellFormat(), 38);
  EXPECT_EQ(unknown.GetCaption(), "无");
}

}  // namespace

namespace {

TEST(ColumnPropertyTest, RecordsAreReadFromTheRightSoCaptionsMayHoldSemicolons) {
  // The last six fields are the numbers and whatever stands before them is the caption.
  // "量;比;117;38;7;-1;-1;9" splits into eight pieces, so the first two together form "量;比". An
  // empty caption, a non-number, too few fields or a width of 900 makes the parse fail.
  struct Case {
    const char* record;
    BOOL ok;
    const char* caption;
    int flags, width;
  } cases[] = {
      {"现价;117;38;132352;-1;-1;8", TRUE, "现价", 132352, 8},
      {"量;比;117;38;7;-1;-1;9", TRUE, "量;比", 7, 9},
      {";117;38;7;-1;-1;9", FALSE, "", 0, 0},
      {"现价;117;38;abc;-1;-1;8", FALSE, "", 0, 0},
      {"现价;117;38;7;-1", FALSE, "", 0, 0},
      {"现价;117;38;7;-1;-1;900", FALSE, "", 0, 0},
  };
  for (const Case& c : cases) {
    ColumnPropertyRecord record;
    ASSERT_EQ(ParseColumnProperty(c.record, record), c.ok) << c.record;
    // After a failed parse the contents of the record are not checked, so the caption, flags and
    // width in those rows are mere fillers.
    if (!c.ok) continue;
    EXPECT_EQ(record.caption, c.caption);
    EXPECT_EQ(record.flags, c.flags);
    EXPECT_EQ(record.width, c.width);
  }
}

TEST_F(CatalogueTest, ADamagedRecordKeepsTheDefaultsAndIsLogged) {
  folder.Write("Setting/ColProperty.cfg", "[股票行情字段]\r\n10049=现价;117;38;x;-1;-1;8\r\n10050=涨;跌;117;38;132352;-1;-1;11\r\n");
  // The build logs the bad record on its own; CheckColumnPropertyFile is not called here.
  BuildColumnCatalogue();
  EXPECT_EQ(GetColumnDefinition(10049)->m_cellFormat, 38);
  EXPECT_EQ(GetColumnCaption(10049), "现价");  // the string table's caption
  EXPECT_EQ(GetColumnCaption(10050), "涨;跌");
  EXPECT_EQ((int)GetColumnDefinition(10050)->m_width, 11);
  EXPECT_NE(folder.Read("Setting/runlog.dat").find("10049"), std::string::npos);
}

// At start every record is checked: a damaged one (a value out of its range, a record cut short, a
// key that is no column of its group) keeps a copy of the file's bytes beside it, is said once
// and logged; the file itself is still read, its whole records taken, and written anew at close.
TEST_F(CatalogueTest, DamagedRecordsAtStartKeepACopyOfTheFile) {
  // Static, so that the lambda can reach it without a capture and still convert to a plain
  // function pointer.
  static std::vector<CString> told;
  g_pfnTellDamagedFile = [](const CString& text) { told.push_back(text); };
  const std::string whole = "[股票行情字段]\r\n10049=现价;117;38;-1;-1;-1;10\r\n10050=涨跌;117;38;132352;-1;7;11\r\n";
  const struct Case {
    const char* name;
    const char* record;  // the third line of the section
    bool damaged;
  } cases[] = {
      {"whole", "10057=涨幅%;117;38;-1;2;-1;8", false},
      {"no caption", "10057=;117;38;-1;-1;-1;8", false},
      {"width past a byte", "10057=涨幅%;117;38;-1;-1;-1;300", true},
      {"cut short", "10057=涨幅%;117;3", true},
      {"heading format past 16 bits", "10057=涨幅%;117;38;-1;1048576;-1;8", true},
      {"colour item below none", "10057=涨幅%;117;38;-1;-1;-7;8", true},
      {"number past 32 bits", "10057=涨幅%;99999999999;38;-1;-1;-1;8", true},
      {"key of another group", "11000=时间;117;38;-1;-1;-1;8", true},
      {"key that is no number", "1O057=涨幅%;117;38;-1;-1;-1;8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    // Reports already made are remembered across calls. Without this reset a later damaged case
    // could stay silent and fail the count of one message.
    ResetDamagedFileReports();
    // A copy or log left by the previous case would otherwise be taken for this one's result.
    for (const char* old : {"Setting/ColProperty.cfg.damaged", "Setting/runlog.dat"})
      std::filesystem::remove(std::filesystem::path(folder.LinuxPath()) / old);
    const std::string bytes = whole + c.record + "\r\n";
    folder.Write("Setting/ColProperty.cfg", bytes);
    EXPECT_EQ(CheckColumnPropertyFile(), !c.damaged);
    // The check leaves the file's bytes as they were, whether or not it finds damage.
    EXPECT_EQ(folder.Read("Setting/ColProperty.cfg"), bytes);
    EXPECT_EQ(folder.Exists("Setting/ColProperty.cfg.damaged"), c.damaged);
    if (c.damaged) { EXPECT_EQ(folder.Read("Setting/ColProperty.cfg.damaged"), bytes); }
    ASSERT_EQ(told.size(), c.damaged ? 1u : 0u);
    const std::string log = folder.Exists("Setting/runlog.dat") ? folder.Read("Setting/runlog.dat") : "";
    if (!c.damaged) {
      EXPECT_EQ(log.find("ColProperty.cfg ("), std::string::npos);
      continue;
    }
    EXPECT_NE(log.find("ColProperty.cfg ("), std::string::npos);
    EXPECT_NE(std::string(told[0]).find("ColProperty.cfg.damaged"), std::string::npos) << (LPCSTR)told[0];
    // The whole records are still taken.
    BuildColumnCatalogue();
    EXPECT_EQ((int)GetColumnDefinition(10049)->m_width, 10);
    EXPECT_EQ(GetColumnDefinition(10050)->m_colorItem, 7);
    // Clearing rewrites the property file, so it has to come before the next case writes its own
    // bytes.
    ClearColumnCatalogue();
  }
  // The hook is global and would go on collecting messages from later tests.
  g_pfnTellDamagedFile = nullptr;
}

TEST_F(CatalogueTest, ADeletedEntryStaysReadableForTheColumnsThatHoldIt) {
  BuildColumnCatalogue();
  CQvGridColumn column(10068);
  CQvColumnDef* held = column.GetDefinition();
  ASSERT_NE(held, nullptr);
  DeleteColumnDefinition(10068);
  EXPECT_EQ(GetColumnDefinition(10068), nullptr);
  EXPECT_EQ(column.GetDefinition(), held);
  EXPECT_FALSE(held->m_caption.IsEmpty());  // still a live entry (ASan would catch a freed one)
  // Entering a present id replaces it rather than dropping both.
  CQvColumnGroup* group = FindColumnGroup("股票行情字段");
  CQvColumnDef* first = GetColumnDefinition(10049);
  auto* replacement = new CQvColumnDef(10049, 0x75, 38, -1, -1, -1, 9);
  // The group takes over the new entry, so the test must not delete it.
  group->AddRaw(10049, replacement);
  EXPECT_EQ(GetColumnDefinition(10049), replacement);
  EXPECT_NE(first, replacement);
  // So does a column added again; the entry it replaced is kept for its holders, not leaked.
  CQvGridColumn change(10050);
  CQvColumnDef* before = change.GetDefinition();
  auto* again = new CQvColumnDef(10050, 0x75, 38, -1, -1, -1, 10);
  group->AddColumn(10050, again, "股票行情字段");
  EXPECT_EQ(GetColumnDefinition(10050), again);
  // A column keeps the entry it was made with. It does not follow the catalogue to the
  // replacement, so a column built earlier goes on showing the old definition.
  EXPECT_EQ(change.GetDefinition(), before);
  EXPECT_FALSE(before->m_caption.IsEmpty());
}

}  // namespace

namespace {

struct TabTitleTest : ::testing::Test {
  platform::TempFolder folder;
  CWinApp app{"Merowlind"};
  void SetUp() override {
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
    // Stored titles go to a profile file in the temporary folder, so none carry over from one test
    // to the next.
    gridtest::UseProfileFile(app, folder.Windows("Merowlind.ini"));
  }
};

TEST_F(TabTitleTest, TabsTakeStoredTitlesOrTheirMarketsDefault) {
  // The default title follows the market type for kind 0x100. With kind 0x300 even 0x2101,
  // otherwise "港股", gives "股票".
  struct Case {
    WORD type;
    WORD kind;
    const char* title;
  } cases[] = {{0x2101, 0x100, "港股"}, {0x5101, 0x100, "股票"}, {0x4101, 0x100, "期货"}, {0x8101, 0x100, "外汇"},
               {0x1104, 0x100, "基金"}, {0x1103, 0x100, "债券"}, {0x1101, 0x100, "股票"}, {0x2101, 0x300, "股票"}};
  for (const Case& c : cases) {
    CQvGridTable table;
    ReportScope scope;
    scope.kind = c.kind;
    scope.code.wMarketType = c.type;
    table.SetScope(scope, 0);
    // The marker text tells two cases apart that both return 0: without a tab key the argument is
    // left alone, with one it receives the default title. A result of 1 means a stored title was
    // found.
    CString title = "untouched";
    EXPECT_EQ(table.GetReportTabTitle(title), 0);  // no tab key
    EXPECT_EQ(title, "untouched");
    table.SetTabName("tab1");
    EXPECT_EQ(table.GetReportTabTitle(title), 0);
    EXPECT_EQ(title, c.title) << std::hex << c.type;
  }
  CQvGridTable table;
  table.SetTabName("tab1");
  // Setting this particular text still gives 0 below, just as for a tab with no stored title.
  table.SetReportTabTitle("缺省");
  CString title;
  EXPECT_EQ(table.GetReportTabTitle(title), 0);
  table.SetReportTabTitle("我的列");
  EXPECT_EQ(table.GetReportTabTitle(title), 1);
  EXPECT_EQ(title, "我的列");
  EXPECT_EQ(app.GetProfileString("1000-报表标签设置", "tab1", ""), "");  // scope type 0: class 0
  EXPECT_EQ(app.GetProfileString("0-报表标签设置", "tab1", ""), "我的列");
}

TEST_F(TabTitleTest, AColumnSetIsSummarisedByItsFirstThreeCaptions) {
  BuildColumnCatalogue();
  // Captions follow the order of the set, not of the ids: 10058, 10047, 10049. The ";x" after
  // 10049 does not disturb its id, and the two columns beyond the third become the dots.
  folder.Write("Setting/TableColGroup.cfg", "[五列]\r\n0=10058\r\n1=10047\r\n2=10049;x\r\n3=10050\r\n4=10051\r\n");
  EXPECT_EQ(CQvGridTable::GetColumnSetSummary("五列"), "代码,名称,现价...");
  EXPECT_EQ(CQvGridTable::GetColumnSetSummary("没有"), "");
  // This fixture has no TearDown to clear the catalogue, so it is emptied here while the folder it
  // writes to still exists.
  ClearColumnCatalogue();
}

}  // namespace
