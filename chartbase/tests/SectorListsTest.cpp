/*
 * Exercises sector files, the definition files that name sectors, and the market 0x1400 built from
 * them. Tests write raw files into the settings folder, call CPublicData or the free functions,
 * then compare return values, file bytes and lists. A .blk file is a 4-byte magic followed by code
 * records, which are resolved against the three stocks the fixture registers, so that market must
 * exist before a sector is read. Several return values are not plain record counts, and the tests
 * fix what they are.
 */
#include <cstring>
#include <random>

#include "SettingsFixture.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/SectorLists.h"
#include "foundation/IniAccess.h"
#include "foundation/SectorFile.h"
#include "market/tests/MarketFixture.h"

namespace {

std::string CodeBytes(WORD type, const char* code) {
  CodeInfo info;
  FillCode(info, type, code);
  return std::string((const char*)&info, sizeof(info));
}

// Lays out a sector file as magic, whole records, then tail, which lets a test add bytes that do
// not make up a record.
std::string BlockBytes(std::initializer_list<std::string> records, const std::string& tail = "") {
  const LONG magic = BLK_MAGIC;
  std::string bytes((const char*)&magic, 4);
  for (const auto& r : records) bytes += r;
  return bytes + tail;
}

}  // namespace

class SectorListsTest : public SettingsTest {
 protected:
  void SetUp() override {
    // The base fixture comes first because the Block folder is made inside the folder it provides.
    // TearDown goes the other way and frees the market table before the base cleans up.
    SettingsTest::SetUp();
    m_list = AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 3)},
                           {{0x1101, "600000", "浦发银行", "PFYH", 0},
                            {0x1101, "600001", "邯郸钢铁", "HDGT", 0},
                            {0x1101, "600002", "齐鲁石化", "QLSH", 0}});
    m_folder.MakeFolder("Block");
  }
  void TearDown() override {
    FreeMarketTable();
    SettingsTest::TearDown();
  }
  // Index order is the order of the table above: 0 is 600000, 1 is 600001, 2 is 600002. The
  // pointers are good until TearDown frees the table.
  CStockInfo* Stock(int i) { return m_list->GetStock(i); }
  CStockList* m_list = nullptr;
};

TEST_F(SectorListsTest, ReadingSectorFiles) {
  CPublicData& s = Settings();
  WriteFile("Block/甲.blk", BlockBytes({CodeBytes(0x1101, "600001"), CodeBytes(0x1101, "999999"),
                                          CodeBytes(0x1101, "600000")},
                                         "abc"));
  CPtrArray stocks;
  CStringArray names;
  // Three records and three stray bytes give 2: 999999 is in no market and is skipped, and "abc"
  // is too short for a record. File order is kept, so 600001 comes first, and the blanks around
  // the name are trimmed.
  EXPECT_EQ(s.LoadBlockFile(&stocks, " 甲 ", FALSE, nullptr, nullptr, &names), 2);
  ASSERT_EQ(stocks.GetSize(), 2);
  EXPECT_EQ(stocks[0], Stock(1));
  EXPECT_STREQ(names[1], "浦发银行");

  CodeInfo code;
  FillCode(code, 0x1101, "999999");
  // With TRUE the call looks for one code in the file and returns 1 or 0. It compares the records
  // themselves, so 999999 is found although no stock has it, while the listed stock 600002 is not
  // in the file.
  EXPECT_EQ(s.LoadBlockFile(&stocks, "甲", TRUE, &code, nullptr, &names), 1);
  FillCode(code, 0x1101, "600002");
  EXPECT_EQ(s.LoadBlockFile(&stocks, "甲", TRUE, &code, nullptr, &names), 0);
  EXPECT_EQ(stocks.GetSize(), 2);  // search mode leaves the outputs alone

  WriteFile("Block/乙.blk", BlockBytes({}));
  EXPECT_EQ(s.LoadBlockFile(&stocks, "乙", FALSE, nullptr, nullptr, nullptr), 0);
  // Two bytes cannot hold the magic, so the file reads as having no stocks. The next name is
  // refused for leaving the Block folder.
  WriteFile("Block/丙.blk", std::string("\x79\x03", 2));
  EXPECT_EQ(s.LoadBlockFile(&stocks, "丙", FALSE, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(s.LoadBlockFile(&stocks, "..\\Setting\\x", FALSE, nullptr, nullptr, nullptr), 0);
}

TEST_F(SectorListsTest, SavingAppendsOnlyNewCodesAndReportsWhatTheSectorHolds) {
  CPublicData& s = Settings();
  EXPECT_EQ(s.SaveBlockFile("甲", BLOCK_SAVE_CREATE, nullptr, "自定义板块", FALSE), 1);
  // A new sector starts as a file of zero bytes, without even the magic; the first save of stocks
  // adds that.
  EXPECT_EQ(ReadFile("Block/甲.blk"), "");
  EXPECT_TRUE(Exists("Block/UsrDefblock.def"));
  CPtrArray stocks;
  stocks.Add(Stock(0));
  stocks.Add(nullptr);
  stocks.Add(Stock(0));
  stocks.Add(Stock(2));
  // The result counts the entries the sector now holds, not the records written: 600000, its
  // repeat and 600002 make 3, the null entry counts for nothing, and the file gets two records.
  // Saving the same array again therefore returns 3 and leaves the bytes alone.
  EXPECT_EQ(s.SaveBlockFile("甲", BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE), 3);
  const std::string expected = BlockBytes({CodeBytes(0x1101, "600000"), CodeBytes(0x1101, "600002")});
  EXPECT_EQ(ReadFile("Block/甲.blk"), expected);
  EXPECT_EQ(s.SaveBlockFile("甲", BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE), 3);
  EXPECT_EQ(ReadFile("Block/甲.blk"), expected);
  // One stock, into a sector whose file is missing: nothing was saved, so nothing is reported.
  EXPECT_EQ(s.SaveBlockFile("无", BLOCK_SAVE_CURRENT_STOCKS, Stock(1), nullptr, FALSE), 0);
  EXPECT_FALSE(Exists("Block/无.blk"));
  // In this mode the third argument is a single stock, not an array as with BLOCK_SAVE_STOCKS. The
  // mode alone decides how the pointer is read, so the two must be changed together.
  EXPECT_EQ(s.SaveBlockFile("甲", BLOCK_SAVE_CURRENT_STOCKS, Stock(1), nullptr, FALSE), 1);
  CPtrArray read;
  EXPECT_EQ(s.LoadBlockFile(&read, "甲", FALSE, nullptr, nullptr, nullptr), 3);
}

TEST_F(SectorListsTest, DamagedSectorFilesAreRefusedAndKept) {
  CPublicData& s = Settings();
  // A full record behind a wrong magic. Appending here would mix good records into unreadable
  // data, so both save paths must return 0, leave the bytes as they are and name the file in the
  // run log.
  const std::string damaged = "\x01\x02\x03\x04" + CodeBytes(0x1101, "600000");
  WriteFile("Block/坏.blk", damaged);
  // One byte is a damaged file, whereas a file of zero bytes is a valid empty sector.
  WriteFile("Block/短.blk", std::string("\x78", 1));
  CPtrArray stocks;
  stocks.Add(Stock(1));
  EXPECT_EQ(s.SaveBlockFile("坏", BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE), 0);
  EXPECT_EQ(s.SaveBlockFile("短", BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE), 0);
  EXPECT_EQ(s.AddStocksToBlock("坏", stocks, TRUE), 0);
  EXPECT_EQ(ReadFile("Block/坏.blk"), damaged);
  EXPECT_EQ(ReadFile("Block/短.blk"), std::string("\x78", 1));
  EXPECT_NE(ReadFile("Setting/runlog.dat").find("坏.blk"), std::string::npos);
}

TEST_F(SectorListsTest, NamesThatLeaveTheFolderAreRefused) {
  CPublicData& s = Settings();
  // A well-formed sector file just outside Block: a delete that followed one of these paths would
  // remove it, which the check after the loop would show.
  WriteFile("Setting/keep.blk", BlockBytes({}));
  const char* names[] = {"..\\Setting\\keep", "../Setting/keep", "C:\\keep", ".."};
  for (const char* name : names) {
    EXPECT_EQ(s.SaveBlockFile(name, BLOCK_SAVE_DELETE, nullptr, nullptr, FALSE), 0) << name;
    EXPECT_EQ(s.SaveBlockFile(name, BLOCK_SAVE_CREATE, nullptr, "自定义板块", FALSE), 0) << name;
  }
  EXPECT_TRUE(Exists("Setting/keep.blk"));
  // A GBK character whose second byte is a backslash is not a separator.
  const char name[] = {(char)0xD5, (char)0x5C, 0};
  EXPECT_TRUE(IsSafeBlockName(name));
  EXPECT_FALSE(IsSafeBlockName("a\\b"));
}

TEST_F(SectorListsTest, DeletingASectorRemovesItsFileAndItsUserEntries) {
  CPublicData& s = Settings();
  // 甲 stands in two sections, and the search below covers the whole file, so the delete has to
  // clear both entries.
  WriteFile("Block/UsrDefblock.def", "[自定义板块]\r\n自选板块=-\r\n甲=\r\n[其他]\r\n甲=\r\n");
  WriteFile("Block/甲.blk", BlockBytes({}));
  EXPECT_EQ(s.SaveBlockFile("甲", BLOCK_SAVE_DELETE, nullptr, nullptr, TRUE), 1);
  EXPECT_FALSE(Exists("Block/甲.blk"));
  EXPECT_EQ(ReadFile("Block/UsrDefblock.def").find("甲"), std::string::npos);
}

TEST_F(SectorListsTest, TheThreeNameLists) {
  CPublicData& s = Settings();
  CStringArray names;
  // With no definition file written yet, the user list still has the entry 自选板块.
  EXPECT_EQ(s.GetBlockNames(BLOCK_NAMES_USER, &names, nullptr, nullptr), 1);
  EXPECT_STREQ(names[0], "自选板块");

  WriteFile("Block/UsrDefblock.def", "[自定义板块]\r\n自选板块=-\r\n我的=\r\n");
  WriteFile("Block/block.def", "[行业]\r\n银行=\r\n钢铁=\r\n[自定义板块]\r\n我的=\r\n[地区]\r\n上海=\r\n");
  names.RemoveAll();
  EXPECT_EQ(s.GetBlockNames(BLOCK_NAMES_USER, &names, nullptr, nullptr), 2);
  EXPECT_STREQ(names[1], "我的");
  names.RemoveAll();
  // The names come from all sections of block.def except 自定义板块: 银行 and 钢铁 from the first, 上海 from
  // the last. The same order serves GetBlockNameAt, where index 3 is one past the end and gives an
  // empty string.
  EXPECT_EQ(s.GetBlockNames(BLOCK_NAMES_SYSTEM, &names, nullptr, nullptr), 3);
  EXPECT_STREQ(names[2], "上海");
  EXPECT_EQ(s.GetSystemBlockCount(), 3);
  EXPECT_STREQ(s.GetBlockNameAt(1), "钢铁");
  EXPECT_STREQ(s.GetBlockNameAt(3), "");
  // 我的 is a user sector; 银行 is known only to the system definitions, which this check does not
  // count.
  EXPECT_TRUE(s.BlockNameExists("我的"));
  EXPECT_FALSE(s.BlockNameExists("银行"));

  for (const char* file : {"Block/银行.blk", "Block/条件选股.blk", "Block/自选板块.blk", "Block/a.b.blk", "Block/x.txt"})
    WriteFile(file, BlockBytes({}));
  names.RemoveAll();
  // Only two of the five files are listed. Without an array the call returns 0 unless its last
  // argument names a sector; it then tells whether that file is there, and finds 条件选股.
  EXPECT_EQ(s.GetBlockNames(BLOCK_NAMES_FILES, &names, nullptr, nullptr), 2);
  EXPECT_STREQ(names[1], "银行");
  EXPECT_EQ(s.GetBlockNames(BLOCK_NAMES_FILES, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(s.GetBlockNames(BLOCK_NAMES_FILES, nullptr, nullptr, "条件选股"), 1);
}

TEST_F(SectorListsTest, AddingAndRemovingStocksOfASector) {
  CPublicData& s = Settings();
  CPtrArray stocks;
  stocks.Add(Stock(0));
  // An empty sector name means 自选板块, as the file read next shows.
  EXPECT_EQ(s.AddStocksToBlock("", stocks, TRUE), 1);
  EXPECT_EQ(ReadFile("Block/自选板块.blk"), BlockBytes({CodeBytes(0x1101, "600000")}));
  stocks.Add(Stock(1));
  EXPECT_EQ(s.AddStocksToBlock("", stocks, TRUE), 3);  // the held one counts twice
  EXPECT_EQ(ReadFile("Block/自选板块.blk"),
            BlockBytes({CodeBytes(0x1101, "600000"), CodeBytes(0x1101, "600001")}));
  CPtrArray remove;
  remove.Add(Stock(0));
  // The 2 is not the number of records removed: one record goes and one stays.
  EXPECT_EQ(s.AddStocksToBlock("自选板块", remove, FALSE), 2);
  EXPECT_EQ(ReadFile("Block/自选板块.blk"), BlockBytes({CodeBytes(0x1101, "600001")}));
  CStringArray sectors;
  EXPECT_EQ(s.GetBlocksOfStock(Stock(1), sectors, nullptr), 1);
  EXPECT_STREQ(sectors[0], "自选板块");
  EXPECT_EQ(s.AddStocksToBlock("x", CPtrArray(), TRUE), 0);
}

TEST_F(SectorListsTest, SectorIndexMarketNamesEverySectorFile) {
  CreateSpecialStockLists();
  const char longName[] = "一二三四五六七八九十一二三四五六七";  // 34 bytes
  WriteFile(std::string("Block/") + longName + ".blk", BlockBytes({}));
  WriteFile("Block/银行.blk", BlockBytes({}));
  WriteFile("Block/block.def", "[行业]\r\n银行=\r\n");
  // Three sectors come from two files, since 自选板块 gets the first place and the code BK0001 without
  // a file of its own.
  EXPECT_EQ(LoadBlockIndexData(TRUE), 1);
  CStockList* sectors = GetMarketList(0x1400);
  ASSERT_NE(sectors, nullptr);
  ASSERT_EQ(sectors->GetCount(), 3);
  EXPECT_EQ(sectors->m_info.types[0].wType, 0x1401);
  EXPECT_EQ(sectors->m_info.types[0].nCount, 3);
  CStockInfo* first = sectors->GetStock(0);
  EXPECT_EQ(first->m_code.wMarketType, 0x1401);
  // The code fills all six bytes and has no terminator, so the length must be given.
  EXPECT_EQ(std::string(first->m_code.szCode, 6), "BK0001");
  EXPECT_STREQ(first->GetName(), "自选板块");
  bool cut = false;
  for (int i = 0; i < 3; i++) {
    const CString name = sectors->GetStock(i)->GetName();
    // Picks out the long name wherever it landed: 自选板块 has 8 bytes and 银行 4. The flag cut makes
    // sure the loop really met it.
    if (name.GetLength() > 16) {
      EXPECT_STREQ(name, "一二三四五六七八九十一二三四五六");  // 32 bytes, no half character
      cut = true;
    }
  }
  EXPECT_TRUE(cut);
  EXPECT_STREQ(ReadProfileStringCopy("自定义板块", "自选板块", "", GetUserBlockDefPath()), "-");
  // Unchanged definitions: only new user sectors are appended.
  WriteProfileStringValue("自定义板块", "新的", "", GetUserBlockDefPath());
  EXPECT_EQ(LoadBlockIndexData(FALSE), 1);
  // sectors was fetched before the second load and is used again here, so the reload has to extend
  // the same list object. The new sector goes to the end and existing codes keep their numbers.
  ASSERT_EQ(sectors->GetCount(), 4);
  EXPECT_EQ(std::string(sectors->GetStock(3)->m_code.szCode, 6), "BK0004");
}

TEST_F(SectorListsTest, ReplacedDefinitionsAreRebuiltWithTheUserSectors) {
  WriteFile("Block/block.def", "[行业]\r\n银行=\r\n");
  WriteFile("Block/UsrDefblock.def", "[自定义板块]\r\n自选板块=-\r\n我的=\r\n");
  EXPECT_EQ(SyncBlockDefinitions(), 1);
  // block.def.def keeps the definitions as they were delivered, while block.def itself is
  // rewritten with the user's 我的 added.
  EXPECT_EQ(ReadFile("Block/block.def.def"), "[行业]\r\n银行=\r\n");
  const std::string rebuilt = ReadFile("Block/block.def");
  EXPECT_NE(rebuilt.find("银行="), std::string::npos);
  EXPECT_NE(rebuilt.find("我的="), std::string::npos);
  EXPECT_TRUE(Exists("Block/UsrblockInfo.dat"));
}

TEST_F(SectorListsTest, ReadersTakeTruncatedAndRandomBytes) {
  CPublicData& s = Settings();
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(7);
  const std::string good = BlockBytes({CodeBytes(0x1101, "600000"), CodeBytes(0x1101, "600001")});
  for (int round = 0; round < 60; round++) {
    std::string bytes;
    if (round % 2 == 0) {
      // Cuts the 20-byte file to 0 to 20 bytes, so the end can fall in the magic, in a record or
      // between two.
      bytes = good.substr(0, random() % (good.size() + 1));
    } else {
      bytes.resize(random() % 200);
      for (char& c : bytes) c = (char)(random() % 256);
    }
    WriteFile("Block/测.blk", bytes);
    WriteFile("Block/block.def", bytes);
    WriteFile("Block/UsrDefblock.def", bytes);
    CPtrArray stocks;
    const int count = s.LoadBlockFile(&stocks, "测", FALSE, nullptr, nullptr, nullptr);
    EXPECT_LE(count, 2);
    CStringArray names;
    s.GetBlockNames(BLOCK_NAMES_USER, &names, nullptr, nullptr);
    s.GetBlockNames(BLOCK_NAMES_SYSTEM, &names, nullptr, nullptr);
    SyncBlockDefinitions();
    CPtrArray add;
    // 600002 is not in the good file, so in a usable file it counts as new and the save returns 1.
    add.Add(Stock(2));
    // Zero bytes or an intact magic can be appended to; a cut of 1 to 3 bytes cannot, and then the
    // file must stay exactly as written.
    const bool usable = bytes.empty() || (bytes.size() >= 4 && memcmp(bytes.data(), good.data(), 4) == 0);
    const int saved = s.SaveBlockFile("测", BLOCK_SAVE_STOCKS, &add, nullptr, FALSE);
    EXPECT_EQ(saved, usable ? 1 : 0);
    if (!usable) {
      EXPECT_EQ(ReadFile("Block/测.blk"), bytes);
    }
  }
}

TEST_F(SectorListsTest, CategoryNamesOfItems) {
  CPublicData& s = Settings();
  StockItemInfo item;
  item.Clear();
  item.code.wMarketType = 0x1101;
  EXPECT_STREQ(s.GetCategoryBlockName(&item), "");  // no page, no data object
  // The name page is not used again; the object's existence alone lets the lookup find the type
  // name A股 from the fixture.
  CMainDataObject page;
  EXPECT_STREQ(s.GetCategoryBlockName(&item), "A股");
  // 0x1142 has no type entry in the fixture and still gets a name, while 0x1145 and 0x1109 get
  // none.
  item.code.wMarketType = 0x1142;
  EXPECT_STREQ(s.GetCategoryBlockName(&item), "所有B股");
  item.code.wMarketType = 0x1145;
  EXPECT_STREQ(s.GetCategoryBlockName(&item), "");
  item.code.wMarketType = 0x1109;
  EXPECT_STREQ(s.GetCategoryBlockName(&item), "");
  EXPECT_STREQ(s.GetCategoryBlockName(nullptr), "");
}

TEST_F(SectorListsTest, SectorsOfAStockWithinADefinitionGroup) {
  CPublicData& s = Settings();
  WriteFile("Block/block.def", "[行业]\r\n银行=\r\n钢铁=\r\n");
  WriteFile("Block/银行.blk", BlockBytes({CodeBytes(0x1101, "600000")}));
  WriteFile("Block/钢铁.blk", BlockBytes({CodeBytes(0x1101, "600001")}));
  WriteFile("Block/其他.blk", BlockBytes({CodeBytes(0x1101, "600000")}));
  CStringArray sectors;
  const CString group = "行业";
  // Only sectors named in the section 行业 are searched. 其他 also holds 600000 but is not in the
  // group, so it counts only in the call without one.
  EXPECT_EQ(s.GetBlocksOfStock(Stock(0), sectors, &group), 1);
  EXPECT_STREQ(sectors[0], "银行");
  sectors.RemoveAll();
  EXPECT_EQ(s.GetBlocksOfStock(Stock(0), sectors, nullptr), 2);
}
