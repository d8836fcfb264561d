// The code characters of a code record: all six, terminated, whatever follows them in memory.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/StockCodeChars.h"

TEST(StockCodeChars, GivesTheSixCharactersTerminatedAndReusesItsBuffer) {
  struct {
    CodeInfo code;
    char after[4];
  } packed;
  memset(&packed, 'x', sizeof packed);
  packed.code.wMarketType = 0x1101;
  memcpy(packed.code.szCode, "600000", 6);
  const char* text = GetStockCodeChars(&packed.code);
  EXPECT_STREQ(text, "600000");
  CodeInfo shorter{0x2101, {'0', '0', '7', '0', '0', 0}};
  EXPECT_STREQ(GetStockCodeChars(&shorter), "00700");
  EXPECT_STREQ(text, "00700");  // the same buffer
  EXPECT_STREQ(GetStockCodeChars(nullptr), "");
}
