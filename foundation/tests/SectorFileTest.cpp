#include "foundation/SectorFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ProgramFolderFixture.h"
#include "foundation/DamagedFiles.h"

namespace {

// A two-market stand-in for the market tables.
struct FakeStock {
  CodeInfo code;
  const char* name;
};
FakeStock g_stocks[] = {
    {{0x1101, {'6', '0', '0', '0', '0', '0'}}, "浦发银行"},
    {{0x1201, {'0', '0', '0', '0', '0', '2'}}, "万科A"},
    {{0x1101, {'0', '0', '0', '0', '0', '1'}}, "上证指数"},  // the default stock
};

CStockInfo* FakeFind(const CodeInfo* code) {
  for (FakeStock& s : g_stocks)
    if (std::memcmp(s.code.szCode, code->szCode, 6) == 0 &&
        (code->wMarketType == 0 || code->wMarketType == s.code.wMarketType))
      return reinterpret_cast<CStockInfo*>(&s);
  return reinterpret_cast<CStockInfo*>(&g_stocks[2]);
}
CodeInfo FakeCode(const CStockInfo* s) { return reinterpret_cast<const FakeStock*>(s)->code; }
CString FakeName(const CStockInfo* s) { return reinterpret_cast<const FakeStock*>(s)->name; }
WORD g_freed = 0;
void FakeFree(WORD market) { g_freed = market; }
const StockLookup kLookup = {FakeFind, FakeCode, FakeName, FakeFree};

std::string Code(WORD market, const char* code) {
  std::string r((const char*)&market, 2);
  r.append(code, 6);
  return r;
}
std::string Magic() {
  LONG m = BLK_MAGIC;
  return std::string((const char*)&m, 4);
}
std::string OldEntry(const char* code) { return std::string("xx") + std::string(code, 6) + "yyyy"; }

class SectorFileTest : public ProgramFolderTest {
protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    SetStockLookup(&kLookup);
  }
  void TearDown() override {
    SetStockLookup(nullptr);
    ProgramFolderTest::TearDown();
  }
};

TEST_F(SectorFileTest, ReadsRecordsIntoGlobalMemory) {
  WriteHostFile("Block/three.blk", Magic() + Code(0x1101, "600000") + Code(0x1201, "000002") +
                                       Code(0x1101, "600000") + "tail!");
  HGLOBAL h = NULL;
  ASSERT_EQ(ReadBlkFile(h, " three "), 3);
  ASSERT_NE(h, (HGLOBAL)NULL);
  EXPECT_EQ(GlobalSize(h), 24u);
  const char* p = (const char*)GlobalLock(h);
  EXPECT_EQ(std::string(p + 8, 8), Code(0x1201, "000002"));
  GlobalUnlock(h);
  GlobalFree(h);

  WriteHostFile("Block/empty.blk", Magic());
  h = NULL;
  EXPECT_EQ(ReadBlkFile(h, "empty"), 0);
  EXPECT_EQ(h, (HGLOBAL)NULL);
  EXPECT_EQ(ReadBlkFile(h, "missing"), 0);
  EXPECT_EQ(ReadBlkFile(h, "   "), 0);
  EXPECT_EQ(ReadBlkFile(h, nullptr), 0);
}

TEST_F(SectorFileTest, NamesThatLeaveTheFolderReadNothing) {
  WriteHostFile("Block/three.blk", Magic() + Code(0x1101, "600000"));
  WriteHostFile("outside.blk", Magic() + Code(0x1101, "600000"));
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"three", true}, {"自选股", true}, {"\x95\x5C板块", true},  // a GBK trail byte of 0x5C is no separator
      {"..", false}, {".", false}, {"..\\outside", false}, {"../outside", false}, {"C:outside", false},
      {"a\tb", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainSectorName(c.name), c.plain) << c.name;
  HGLOBAL h = NULL;
  EXPECT_EQ(ReadBlkFile(h, "three"), 1);
  GlobalFree(h);
  h = NULL;
  EXPECT_EQ(ReadBlkFile(h, "..\\outside"), 0);
  EXPECT_EQ(h, (HGLOBAL)NULL);
}

TEST_F(SectorFileTest, OldLayoutIsLeftAloneByTheRawReader) {
  const std::string old = std::string("\xA5\x00zz", 4) + OldEntry("600000");
  WriteHostFile("Block/old.blk", old);
  HGLOBAL h = NULL;
  EXPECT_EQ(ReadBlkFile(h, "old"), 0);
  EXPECT_EQ(ReadHostFile("Block/old.blk"), old);
}

TEST_F(SectorFileTest, OldLayoutIsConvertedWithEachStocksOwnMarket) {
  WriteHostFile("Block/old.blk", std::string("\xA5\x00zz", 4) + OldEntry("600000") +
                                     OldEntry("000002") + OldEntry("999999"));
  CPtrArray stocks;
  CStringArray names, codes;
  ASSERT_EQ(ReadBlkStocks(&stocks, "old", FALSE, nullptr, &names, &codes), 3);
  EXPECT_EQ(ReadHostFile("Block/old.blk"), Magic() + Code(0x1101, "600000") +
                                               Code(0x1201, "000002") + Code(0x1101, "000001"));
  EXPECT_STREQ(names[1], "万科A");
  EXPECT_STREQ(codes[2], "000001");  // unknown codes resolve to the default stock
  EXPECT_EQ(stocks[0], (void*)&g_stocks[0]);
}

TEST_F(SectorFileTest, NotASectorFileIsLeftUnchanged) {
  WriteHostFile("Block/junk.blk", "JUNKJUNK");
  EXPECT_EQ(ReadBlkCodes(nullptr, "junk"), 0);
  EXPECT_EQ(ReadHostFile("Block/junk.blk"), "JUNKJUNK");
}

// A foreign file is refused, a file cut inside a code gives its whole codes; either is named once in
// the run log and said once on screen, and stays on disk as it was.
TEST_F(SectorFileTest, ADamagedSectorFileIsNamedOnceAndKept) {
  static std::vector<CString> told;
  told.clear();
  g_pfnTellDamagedFile = [](const CString& text) { told.push_back(text); };
  const struct {
    const char* name;
    std::string bytes;
    int codes;
    const char* logged;
  } cases[] = {
      {"foreign", "JUNKJUNK", 0, "neither sector layout"},
      {"short", "\x01\x02\x03", 0, "neither sector layout"},
      {"cut", Magic() + Code(0x1101, "600000") + Code(0x1201, "000002").substr(0, 5), 1, "cut inside a code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string("Block/") + c.name + ".blk";
    WriteHostFile(file, c.bytes);
    told.clear();
    // Both readers, the report's raw one too, each twice.
    for (int read = 0; read < 2; ++read) {
      CPtrArray stocks;
      EXPECT_EQ(ReadBlkStocks(&stocks, c.name, FALSE, nullptr, nullptr, nullptr), c.codes);
      HGLOBAL h = NULL;
      EXPECT_EQ(ReadBlkFile(h, c.name), c.codes);
      if (h) GlobalFree(h);
    }
    EXPECT_EQ(ReadHostFile(file), c.bytes);
    const std::string log = ReadHostFile("Setting/runlog.dat");
    const std::string line = std::string(c.name) + ".blk (" + c.logged;
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "named twice";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Find(c.name), -1);
  }
  g_pfnTellDamagedFile = nullptr;
}

// Files found damaged while the start holds the words are said together once the window is up, in
// one text naming each; a file found after that is said at once.
TEST_F(SectorFileTest, DamagedFilesFoundDuringTheStartAreSaidTogetherOnceTheWindowShows) {
  static std::vector<CString> told;
  told.clear();
  g_pfnTellDamagedFile = [](const CString& text) { told.push_back(text); };
  for (const char* name : {"early1", "early2", "late"}) WriteHostFile(std::string("Block/") + name + ".blk", "JUNKJUNK");
  HoldDamagedFileWords(TRUE);
  for (const char* name : {"early1", "early2"}) EXPECT_EQ(ReadBlkCodes(nullptr, name), 0);
  EXPECT_TRUE(told.empty());
  const std::string log = ReadHostFile("Setting/runlog.dat");
  EXPECT_NE(log.find("early2"), std::string::npos) << "the run log hears of it at once";
  HoldDamagedFileWords(FALSE);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].Find("early1.blk"), -1);
  EXPECT_NE(told[0].Find("early2.blk"), -1);
  HoldDamagedFileWords(FALSE);  // nothing held: nothing said again
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(ReadBlkCodes(nullptr, "late"), 0);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[1].Find("late.blk"), -1);
  g_pfnTellDamagedFile = nullptr;
}

// What a torn write or a foreign file leaves in an ini file is found; plain and GBK text is not.
TEST(DamagedIniTextTest, ControlBytesAreDamageTextIsNot) {
  const struct {
    std::string bytes;
    bool damaged;
  } cases[] = {
      {"[system]\r\nkey=value\r\n\tindented=1\n", false},
      {"[\xCF\xB5\xCD\xB3]\r\n\xC3\xFB=1\r\n", false},
      {"", false},
      {std::string("[a]\r\nk=v\r\n") + std::string(4, '\0'), true},
      {"[a]\x01", true},
      {"k=\x1b[0m", true},
  };
  for (const auto& c : cases) {
    CString why;
    EXPECT_EQ(IsDamagedIniText((const BYTE*)c.bytes.data(), c.bytes.size(), &why), c.damaged) << c.bytes;
    EXPECT_EQ(why.IsEmpty(), !c.damaged);
  }
}

// A whole ini file that does not parse is damaged: empty, cut inside a line or a character, bytes
// that are no GBK text. What a person writes by hand (comments, blanks, indents, no line end after
// the last line, GBK names) is not.
TEST(DamagedIniTextTest, FilesThatDoNotParseAreDamageHandEditedOnesAreNot) {
  const struct {
    std::string bytes;
    bool damaged;
  } cases[] = {
      {"[system]\r\nkey=value\r\n", false},
      {"; mine\n\n  [a]  \n\tk = v\n# too\nlast=1", false},
      {"[\xCF\xB5\xCD\xB3]\r\n\xC3\xFB=\xD6\xB5\r\n", false},
      {"", true},
      {"[syst", true},
      {"[a]\r\nkey=1\r\nke", true},
      {"[a]\r\nk=\xFF\xFF\r\n", true},
      {"[a]\r\nk=\x80\r\n", true},
      {"[a]\r\nk=\xCF", true},        // cut inside a character
      {"[a]\r\nk=\xCF\r\n", true},  // a lead byte without its second byte
      {std::string("[a]\r\nk=v\r\n") + std::string(8, '\0'), true},
  };
  for (const auto& c : cases) {
    CString why;
    EXPECT_EQ(IsDamagedIniFile((const BYTE*)c.bytes.data(), c.bytes.size(), &why), c.damaged) << c.bytes;
    EXPECT_EQ(why.IsEmpty(), !c.damaged) << c.bytes;
  }
}

// A damaged file goes aside whole under a name of its own (an older damaged copy keeps its name),
// said once with the name it is kept under, and logged with its reason.
TEST_F(SectorFileTest, ADamagedFileIsSetAsideUnderANameOfItsOwnAndSaidOnce) {
  static std::vector<CString> told;
  told.clear();
  g_pfnTellDamagedFile = [](const CString& text) { told.push_back(text); };
  WriteHostFile("Setting/Mine.ini", "[a]\r\nk=v\r\n");
  WriteHostFile("Setting/Mine.ini.damaged", "older");
  WriteHostFile("Setting/Cut.ini", "[a]\r\nke");
  const CString path = GetSpecialPath(SF_SETTING) + "Cut.ini";
  EXPECT_FALSE(SetAsideDamagedIniFile(GetSpecialPath(SF_SETTING) + "Mine.ini"));
  EXPECT_TRUE(SetAsideDamagedIniFile(path));
  EXPECT_EQ(ReadHostFile("Setting/Cut.ini.damaged"), "[a]\r\nke");
  EXPECT_EQ(::GetFileAttributes(path), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetSetAsideCopy(path), path + ".damaged");
  // Damaged again in the same run (written anew, cut again): set aside again, said only once.
  WriteHostFile("Setting/Cut.ini", "[b");
  EXPECT_TRUE(SetAsideDamagedIniFile(path));
  EXPECT_EQ(ReadHostFile("Setting/Cut.ini.damaged"), "[a]\r\nke");
  EXPECT_EQ(ReadHostFile("Setting/Cut.ini.damaged2"), "[b");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].Find("Cut.ini”"), -1) << (LPCSTR)told[0];
  EXPECT_NE(told[0].Find("改用默认设置"), -1) << (LPCSTR)told[0];
  EXPECT_NE(told[0].Find("Cut.ini.damaged”"), -1) << (LPCSTR)told[0];
  const std::string log = ReadHostFile("Setting/runlog.dat");
  EXPECT_NE(log.find("Cut.ini (line 2 is cut short)"), std::string::npos) << log;
  EXPECT_EQ(ReadHostFile("Setting/Mine.ini.damaged"), "older");
  g_pfnTellDamagedFile = nullptr;
}

TEST_F(SectorFileTest, MembershipComparesMarketAndCode) {
  WriteHostFile("Block/s.blk", Magic() + Code(0x1201, "000002"));
  CodeInfo same = {0x1201, {'0', '0', '0', '0', '0', '2'}};
  CodeInfo other = {0x1101, {'0', '0', '0', '0', '0', '2'}};
  EXPECT_EQ(ReadBlkStocks(nullptr, "s", TRUE, &same, nullptr, nullptr), 1);
  EXPECT_EQ(ReadBlkStocks(nullptr, "s", TRUE, &other, nullptr, nullptr), 0);
}

TEST_F(SectorFileTest, FindsTheSectorsOfAStock) {
  CodeInfo wanted = {0x1101, {'6', '0', '0', '0', '0', '0'}};
  WriteHostFile("Block/x.BLK", Magic() + Code(0x1101, "600000"));
  WriteHostFile("Block/y.blk", Magic() + Code(0x1201, "000002"));
  WriteHostFile("Block/z.blk.bak", Magic() + Code(0x1101, "600000"));
  CString selection = CString(GetSpecialPath(SF_BLOCK)) + "条件选股.blk";
  HANDLE f = CreateFile(selection, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  std::string body = Magic() + Code(0x1101, "600000");
  DWORD written = 0;
  WriteFile(f, body.data(), (DWORD)body.size(), &written, NULL);
  CloseHandle(f);
  CStringArray sectors;
  ASSERT_EQ(FindSectorsOfStock(&wanted, &sectors, nullptr), 1);
  EXPECT_STREQ(sectors[0], "x");
  EXPECT_EQ(FindSectorsOfStock(nullptr, &sectors, nullptr), 0);

  WriteHostFile("Block/block.def", "[行业]\r\ny=\r\nx=\r\n");
  WriteHostFile("Block/UsrDefblock.def", "[行业]\r\nmine=\r\n");
  WriteHostFile("Block/mine.blk", Magic() + Code(0x1201, "000002") + Code(0x1101, "600000"));
  CStringArray grouped;
  ASSERT_EQ(FindSectorsOfStock(&wanted, &grouped, "行业"), 2);
  EXPECT_STREQ(grouped[0], "x");
  EXPECT_STREQ(grouped[1], "mine");

  CPtrArray* list = CollectBlocksOfStock("行业", &wanted);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSize(), 1);
  CodeInfo nobody = {0x1101, {'1', '1', '1', '1', '1', '1'}};
  EXPECT_EQ(CollectBlocksOfStock(nullptr, &nobody), nullptr);

  // The cache is emptied in place without the flag, and deleted with it; a later call starts anew.
  EXPECT_EQ(FreeBlockCache(FALSE), 1);
  EXPECT_EQ(list->GetSize(), 0);
  EXPECT_EQ(FreeBlockCache(TRUE), 1);
  EXPECT_EQ(FreeBlockCache(TRUE), 0);
  CPtrArray* again = CollectBlocksOfStock("行业", &wanted);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetSize(), 1);
  FreeBlockCache(TRUE);
}

TEST_F(SectorFileTest, WithoutMarketTablesCodesStillCountButNoStockIsListed) {
  SetStockLookup(nullptr);
  WriteHostFile("Block/s.blk", Magic() + Code(0x1201, "000002") + Code(0x1101, "600000"));
  CPtrArray stocks;
  CStringArray codes;
  EXPECT_EQ(ReadBlkStocks(&stocks, "s", FALSE, nullptr, nullptr, &codes), 2);
  EXPECT_EQ(stocks.GetSize(), 0);
  ASSERT_EQ(codes.GetSize(), 2);
  EXPECT_STREQ(codes[1], "600000");
  // An old file keeps its codes when no market can name them.
  WriteHostFile("Block/old.blk", std::string("\xA5\x00zz", 4) + OldEntry("600000"));
  EXPECT_EQ(ReadBlkCodes(nullptr, "old"), 1);
  EXPECT_EQ(ReadHostFile("Block/old.blk"), Magic() + Code(0, "600000"));
}

TEST_F(SectorFileTest, ListedMarketsAreFreedThroughTheMarketTables) {
  EXPECT_EQ(FreeListedMarkets(), 0);  // nothing lists a market by default
  GetMarketsToFree().Add(0x1101);
  EXPECT_EQ(FreeListedMarkets(), 1);
  EXPECT_EQ(g_freed, 0x1101);
  GetMarketsToFree().RemoveAll();
}

}  // namespace
