/*
 * Checks that a ColorSetting returns its stored colour unchanged, high byte included, inverts it
 * on request, and keeps its own name when copied.
 */
#include "formula/ColorSetting.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorSettingTest, InvertsEachChannelAndClearsTheHighByte) {
  const struct {
    COLORREF stored, inverted;
  } cases[] = {
      {RGB(255, 255, 255), RGB(0, 0, 0)},
      {RGB(0, 0, 0), RGB(255, 255, 255)},
      {RGB(0x12, 0x34, 0x56), RGB(0xED, 0xCB, 0xA9)},
      {0x01000000 | RGB(0x12, 0x34, 0x56), RGB(0xED, 0xCB, 0xA9)},
      {0xFF000000, RGB(255, 255, 255)},
  };
  for (const auto& c : cases) {
    ColorSetting entry(7, c.stored, "图形背景", -1, 0);
    // Each channel is taken from 255, so 0x12 gives 0xED; a bare complement would leave 0xFF in
    // the high byte.
    EXPECT_EQ(entry.GetInvertedColor(), c.inverted) << std::hex << c.stored;
    EXPECT_EQ(entry.GetColor(), c.stored);
    EXPECT_EQ(entry.GetColorValue(), c.stored);
  }
}

TEST(ColorSettingTest, CopiesTakeTheirOwnName) {
  ColorSetting source(12, RGB(1, 2, 3), "上涨", 2, 3);
  ColorSetting copy(source);
  // A name shared by pointer would change in the copy here.
  source.name = "下跌";
  EXPECT_EQ(copy.id, 12);
  EXPECT_EQ(copy.color, RGB(1, 2, 3));
  EXPECT_EQ(copy.penStyle, 2);
  EXPECT_EQ(copy.penWidth, 3);
  EXPECT_STREQ(copy.name, "上涨");
}

}  // namespace
