/*
 * Tests two sets of files in the Setting folder: the pinyin table, which turns names into
 * first-letter search keys, and the negative index lists, which are loaded market by market. The
 * fixture writes a small pinyin table and loads it before each test, then clears the map
 * afterwards. The key tests depend on that map, while the list test writes its own files and
 * follows the load counts through loading, unloading and reloading.
 */
#include "MarketFixture.h"
#include "market/NegativeIndex.h"
#include "market/Pinyin.h"

class PinyinTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    m_folder.MakeFolder("Setting");
    // 长 reads C and Z, 行 H and X, 银 Y, 招 Z, 商 S; 乐 is listed under Y and L.
    m_folder.Write("Setting/pyjc.dat",
                   "[C]\r\nC=长\r\n[H]\r\nH=行\r\n[L]\r\nL=乐\r\n[S]\r\nS=商\r\n[X]\r\nX=行\r\n[Y]\r\nY=银,乐\r\n"
                   "[Z]\r\nZ=长,招\r\n");
    // The table file has to be written before this call, which fills the map the tests look into.
    LoadPinyinTable();
  }
  void TearDown() override {
    ClearPinyinMap();
    MarketTest::TearDown();
  }
  static std::string Key(const char* name) {
    char key[16];
    BuildPinyinKey(name, key, (int)strlen(name));
    // Returns all 16 bytes, zeros included, so the comparison also covers the padding after the
    // letters.
    return std::string(key, 16);
  }
};

TEST_F(PinyinTest, LettersOfACharacterAreInAlphabeticalOrder) {
  CString letters;
  ASSERT_TRUE(GetPinyinMap().Lookup("长", letters));
  EXPECT_EQ(letters, "C,Z");
  ASSERT_TRUE(GetPinyinMap().Lookup("乐", letters));
  EXPECT_EQ(letters, "L,Y");
}

TEST_F(PinyinTest, KeysListEveryReadingCombination) {
  // Each combination takes a slot of four bytes. A three-letter key is padded with zero, but four
  // letters fill the slot and leave no terminator. 长行 has two readings per character and so fills
  // four slots: CH, ZX, CX, ZH. The plain letters of "ST长" add nothing.
  const struct {
    const char* name;
    std::string key;
  } cases[] = {
      {"招商银", std::string("ZSY", 3) + std::string(13, '\0')},
      {"招商银商", std::string("ZSYS") + std::string(12, '\0')},
      {"长招", std::string("CZ\0\0ZZ\0\0", 8) + std::string(8, '\0')},
      {"长行", std::string("CH\0\0ZX\0\0CX\0\0ZH\0\0", 16)},
      {"ST长", std::string("C\0\0\0Z\0\0\0", 8) + std::string(8, '\0')},
  };
  for (const auto& c : cases) EXPECT_EQ(Key(c.name), c.key) << c.name;
  char wide[20];
  memset(wide, 'x', sizeof wide);
  // The low word is the name length, 4 bytes, and the high word the key size, 8; the bytes from 8
  // on must keep their 'x'.
  BuildPinyinKey("招商", wide, MAKELONG(4, 8));
  EXPECT_EQ(std::string(wide, 10), std::string("ZS\0\0\0\0\0\0xx", 10));
}

TEST_F(PinyinTest, NegativeIndexListsLoadOncePerMarket) {
  m_folder.Write("Setting/NegativeIndex.ini", "[SHOWVALUE]\r\n1100=\r\n1200=sz.ini\r\n");
  // The byte 0x02 separates the entries of one key. Market 1100 names no file and uses 1100.ini,
  // while 1200 is sent to sz.ini.
  m_folder.Write("Setting/1100.ini", "[INFO]\r\nA=x=1\x02y=2\r\nB=z=3\r\n");
  m_folder.Write("Setting/sz.ini", "[INFO]\r\nA=x=9\r\n");
  LoadNegativeIndexSettings();
  EXPECT_EQ(GetNegativeIndexKey(0x1101), "1100");
  // The result is the number of lists now loaded, or 0 when the call changes nothing, as on the
  // repeated load.
  EXPECT_EQ(LoadNegativeIndexList(0x1101, TRUE), 1);
  EXPECT_EQ(LoadNegativeIndexList(0x1101, TRUE), 0);
  CString text;
  GetNegativeIndexText("A-y", 0x1100, text);
  EXPECT_EQ(text, "2");
  GetNegativeIndexText("B-z", 0x1100, text);
  EXPECT_EQ(text, "3");
  GetNegativeIndexText("A-x", 0x1200, text);
  // The list of 1200 is not loaded yet, so its text is empty although sz.ini exists.
  EXPECT_EQ(text, "");
  EXPECT_EQ(LoadNegativeIndexList(0x1200, TRUE), 2);
  GetNegativeIndexText("A-x", 0x1200, text);
  EXPECT_EQ(text, "9");
  // Unloading and loading again reads the file anew.
  m_folder.Write("Setting/1100.ini", "[INFO]\r\nA=x=5\r\n");
  EXPECT_EQ(LoadNegativeIndexList(0x1100, FALSE), 1);
  EXPECT_EQ(LoadNegativeIndexList(0x1100, TRUE), 2);
  GetNegativeIndexText("A-x", 0x1100, text);
  EXPECT_EQ(text, "5");
  EXPECT_EQ(LoadNegativeIndexList(0x4000, TRUE), 0);
  LoadNegativeIndexSettings();
}
