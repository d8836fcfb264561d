/*
 * Checks that a settings file of former stock names becomes extra records in a special stock list,
 * each carrying the instrument's code and a former name. The fixture builds a small market with
 * two stocks, then the special lists, and the tests write the file and load it. The argument of
 * the loader decides whether an unchanged file is read again.
 */
#include <random>

#include "SettingsFixture.h"
#include "chartbase/FormerNames.h"
#include "market/tests/MarketFixture.h"

class FormerNamesTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 2)},
                  {{0x1101, "600000", "浦发银行", "PFYH", 100}, {0x1101, "600001", "邯郸钢铁", "HDGT", 0}});
    CreateSpecialStockLists();
    // Available only after the special lists are created; the pointer must not be used once
    // TearDown has freed the market table.
    m_former = GetMarketList(0xF000);
  }
  void TearDown() override {
    FreeMarketTable();
    SettingsTest::TearDown();
  }
  // A name may fill all 16 bytes without a terminator, so its length is bounded instead of
  // trusting a closing zero.
  CString NameAt(int i) { return CString(m_former->GetStock(i)->m_szName, (int)strnlen(m_former->GetStock(i)->m_szName, 16)); }
  CStockList* m_former = nullptr;
};

TEST_F(FormerNamesTest, EachFormerNameBecomesARecordOfTheInstrument) {
  EXPECT_EQ(LoadFormerNames(0), 0);  // no file
  // Only 600000 yields records: 600001 has nothing but commas here, 999999 is not in the market,
  // and the second section is not taken for this stock.
  WriteFile("Setting/oldname.ini",
            "[股票曾用名]\r\n 600000 = 浦东发展 , 浦发 \r\n600001=,,\r\n999999=无名\r\n"
            "[港股曾用名]\r\n600001=港名\r\n");
  ASSERT_EQ(LoadFormerNames(0), 1);
  ASSERT_EQ(m_former->GetCount(), 2);
  // The names come out in reverse order of the line, the last one first, with the blanks around
  // them removed.
  EXPECT_STREQ(NameAt(0), "浦发");
  EXPECT_STREQ(NameAt(1), "浦东发展");
  EXPECT_EQ(std::string(m_former->GetStock(1)->m_code.szCode, 6), "600000");
  EXPECT_EQ(m_former->GetStock(1)->m_nPrevClose, 100);
  EXPECT_EQ(m_former->m_info.types[0].wType, 0xF001);
  EXPECT_EQ(m_former->m_info.types[0].nCount, 2);
  EXPECT_STREQ(m_former->m_info.szDisplayNames[0], "曾用名");
  // Unchanged file: nothing is touched.
  m_former->GetStock(0)->m_szName[0] = 'X';
  EXPECT_EQ(LoadFormerNames(0), 1);
  EXPECT_EQ(m_former->GetStock(0)->m_szName[0], 'X');
  EXPECT_EQ(LoadFormerNames(1), 1);
  EXPECT_STREQ(NameAt(0), "浦发");
}

TEST_F(FormerNamesTest, LongNamesAreCutAtACharacterAndManyNamesAllFit) {
  WriteFile("Setting/oldname.ini", "[股票曾用名]\r\n600000=一二三四五六七八九,a,b,c,d,e,f,g\r\n");
  ASSERT_EQ(LoadFormerNames(1), 1);
  ASSERT_EQ(m_former->GetCount(), 8);
  EXPECT_STREQ(NameAt(7), "一二三四五六七八");  // 16 bytes, no half character
  EXPECT_STREQ(NameAt(0), "g");
}

TEST_F(FormerNamesTest, ReaderTakesTruncatedAndRandomBytes) {
  std::mt19937 random(3);
  const std::string good = "[股票曾用名]\r\n600000=浦东发展,浦发\r\n";
  for (int round = 0; round < 30; round++) {
    std::string bytes = good.substr(0, random() % good.size());
    // Even rounds use a cut-off start of the good text and odd rounds random bytes of up to 199.
    // The good line has two names, so a piece of it cannot give more than two records.
    if (round % 2) {
      bytes.resize(random() % 200);
      for (char& c : bytes) c = (char)(random() % 256);
    }
    WriteFile("Setting/oldname.ini", bytes);
    LoadFormerNames(1);
    EXPECT_LE(m_former->GetCount(), 2);
  }
}
