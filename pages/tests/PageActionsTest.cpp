// Hotkey actions of a page view: index paging and cycling, the intraday/technical switch, and
// the F10 settings key and code text.
#include <gtest/gtest.h>

#include <cstring>

#include "formula/StockItemInfo.h"
#include "pages/PageActions.h"

TEST(IndexPages, PageKeysSkipTheMissingPagesAndWrap) {
  // The next page is not simply type + 1: 17 goes on to 19. The ends join, 34 to 16 and back, and
  // types without paging, such as 15 and 40, answer -1.
  const struct {
    int type;
    BOOL forward;
    int next;
  } cases[] = {{17, TRUE, 19},  {34, TRUE, 16}, {19, FALSE, 17}, {16, FALSE, 34}, {20, TRUE, 22},
               {22, TRUE, 24},  {24, FALSE, 22}, {29, TRUE, 31}, {31, TRUE, 33}, {26, TRUE, 28},
               {40, TRUE, -1},  {15, FALSE, -1}};
  for (const auto& c : cases) EXPECT_EQ(StepIndexPageType(c.type, c.forward), c.next) << c.type;
}

TEST(IndexPages, SubPagesCycleWithinTheMarket) {
  // Type and market decide together: 17 cycles for 0x1101 and 0x1100, but answers -1 for 0x2100.
  EXPECT_EQ(CycleIndexPageType(17, 0x1101, TRUE), 18);
  EXPECT_EQ(CycleIndexPageType(23, 0x1100, TRUE), 17);
  EXPECT_EQ(CycleIndexPageType(17, 0x1100, FALSE), 23);
  EXPECT_EQ(CycleIndexPageType(26, 0x1201, TRUE), 27);
  EXPECT_EQ(CycleIndexPageType(19, 0x1101, TRUE), -1);
  EXPECT_EQ(CycleIndexPageType(17, 0x2100, TRUE), -1);
}

TEST(TrendSwitch, IntradayAndTechnicalPagesSwapInPlace) {
  StockItemInfo t{};
  t.category = 96;
  t.flags = 48;
  // The target is changed in place, so each call starts from the category the one before it left:
  // 96, 105, 96.
  ASSERT_EQ(SwitchTrendAndTechnical(&t, 0, FALSE), 1);
  EXPECT_EQ(t.category, 105);
  EXPECT_EQ(t.flags & 0xFF, 6u);
  ASSERT_EQ(SwitchTrendAndTechnical(&t, 0, FALSE), 1);
  EXPECT_EQ(t.category, 96);
  t.category = 17;
  ASSERT_EQ(SwitchTrendAndTechnical(&t, 0, FALSE), 1);
  EXPECT_EQ(t.category, 36);
  // Going back from 36 needs the index page named in the second argument, here 17.
  ASSERT_EQ(SwitchTrendAndTechnical(&t, 17, FALSE), 1);
  EXPECT_EQ(t.category, 17);
  t.category = 130;
  EXPECT_EQ(SwitchTrendAndTechnical(&t, 0, FALSE), 0);
}

TEST(F10Settings, FuturesUseTheirProductLetters) {
  auto code = [](WORD type, const char* text) {
    CodeInfo c{};
    c.wMarketType = type;
    // At most six characters are copied; shorter codes keep the zeros from the initialisation
    // behind them.
    std::memcpy(c.szCode, text, std::min<size_t>(6, std::strlen(text)));
    return c;
  };
  EXPECT_EQ(F10SettingsKey(0x1101), CString("1000-F10"));
  EXPECT_EQ(F10SettingsKey(0x4201), CString("4000-F10"));
  EXPECT_EQ(F10CodeText(code(0x1101, "600000")), CString("600000"));
  EXPECT_EQ(F10CodeText(code(0x4101, "a0605")), CString("a"));
  EXPECT_EQ(F10CodeText(code(0x4201, "cu0605")), CString("cu"));
  EXPECT_EQ(F10CodeText(code(0x4610, "IF0603")), CString("IF"));
  // For market 0x4600 the letters are taken after the first two characters, so XXAB12 gives AB.
  EXPECT_EQ(F10CodeText(code(0x4600, "XXAB12")), CString("AB"));
}
