/*
 * Pins the contents of shared display tables and the two lookups over them, one giving an icon for
 * a type text and one the position of a full-width character. Texts are held in GBK, two bytes to
 * a Chinese or full-width character, so lengths are counted in bytes while positions are counted
 * in characters. Entries are checked by index, so an insertion or reordering that shifts one of
 * them fails here.
 */
#include "globals/Tables.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(DisplayTables, StarTextsAreTenBytesEach) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(10, g_InfoLevelStars[i].GetLength()) << i;
    // Entry i starts with i + 1 stars of two bytes each: for i = 2 the first six bytes are
    // compared.
    EXPECT_EQ(0, std::strncmp((LPCSTR)g_InfoLevelStars[i], "★★★★★", 2 * (i + 1))) << i;
  }
  EXPECT_STREQ("★★★★★", (LPCSTR)g_InfoLevelStars[4]);
}

TEST(DisplayTables, RecordsKeepTheirOrder) {
  EXPECT_EQ(5, g_DownloadCategories[5].kind);
  EXPECT_STREQ("财务数据", (LPCSTR)g_DownloadCategories[5].name);
  EXPECT_STREQ("应收款", (LPCSTR)g_FinanceItemNames[0]);
  EXPECT_STREQ("营业外收支", (LPCSTR)g_FinanceItemNames[27]);
  EXPECT_STREQ("资产收益率", (LPCSTR)g_FinanceItemNames[38]);
  EXPECT_EQ(26021, g_ShortcutMenuNames[3].menuId);
  EXPECT_STREQ("主菜单", (LPCSTR)g_ShortcutMenuNames[3].name);
  EXPECT_EQ(26036, g_ShortcutMenuNames[8].menuId);
  EXPECT_STREQ("宋体", (LPCSTR)g_EditorFontNames[7]);
  EXPECT_EQ(0x8000, g_MarketCategoryWords[4]);
  EXPECT_STREQ("外汇", (LPCSTR)g_MarketCategoryNames[4]);
}

TEST(DisplayTables, InvalidValueIsABlankAndAFullWidthHyphen) {
  ASSERT_EQ(3, g_InvalidValueText.GetLength());
  EXPECT_EQ(' ', g_InvalidValueText[0]);
  // The cast matters where char is signed: the stored byte reads as -93, not 163.
  EXPECT_EQ((char)0xA3, g_InvalidValueText[1]);  // GBK of U+FF0D
  EXPECT_EQ((char)0xAD, g_InvalidValueText[2]);
}

TEST(DisplayTables, AttachmentIconByTypeText) {
  struct Case {
    const char* text;
    // Numbers outside the table, even one too long for an int, take icon 2, while text without a
    // number counts as 0.
    int icon;
  } cases[] = {{"0", 0}, {"3", 3}, {"4", 4}, {"7", 2}, {"-1", 2}, {"abc", 0}, {"99999999999999999999", 2}};
  for (const Case& c : cases) EXPECT_EQ(&g_AttachmentIcons[c.icon], &GetAttachmentIcon(c.text)) << c.text;
  EXPECT_NE(-1, g_AttachmentIcons[2].Find("图标PDF.bmp"));
}

TEST(FullWidthTables, SizesAndPositions) {
  EXPECT_EQ(66u, std::strlen(g_FullWidthPunctuation));
  EXPECT_EQ(26u, std::strlen(g_FullWidthOperators));
  EXPECT_EQ(24u, std::strlen(g_FullWidthDigits));
  EXPECT_EQ(52u, std::strlen(g_FullWidthLetters));
  EXPECT_EQ(33u, std::strlen(g_AsciiSymbols));
  EXPECT_EQ(' ', g_AsciiSymbols[32]);
  // The character starts at byte 10, which is position 5.
  EXPECT_EQ(5, FindFullWidthChar(g_FullWidthDigits, "５"));
  EXPECT_EQ(25, FindFullWidthChar(g_FullWidthLetters, "Ｚ"));
  EXPECT_EQ(10, FindFullWidthChar(g_FullWidthDigits, "．"));
  EXPECT_EQ(11, FindFullWidthChar(g_FullWidthDigits, "。"));
  EXPECT_EQ(-1, FindFullWidthChar(g_FullWidthLetters, "ａ"));
  EXPECT_EQ(-1, FindFullWidthChar(g_FullWidthPunctuation, "中"));
  EXPECT_LE(0, FindFullWidthChar(g_FullWidthPunctuation, "，"));
  EXPECT_EQ(-1, FindFullWidthChar(g_FullWidthDigits, "."));
}
