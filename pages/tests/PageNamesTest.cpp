// Which page a command opens for a stock, by window style and market.
#include <gtest/gtest.h>

#include "foundation/CodeInfo.h"
#include "pages/PageNames.h"

namespace {

TEST(PageNamesTest, CommandsNameThePageOfTheStyleAndMarket) {
  // Style, market and command decide together. Command 30012 for 0x2003 names 港股技术 in style 0 but
  // 股证技术页 in style 2.
  struct Case {
    int style;
    WORD market;  // 0: no code
    int command;
    const char* name;  // null: none
  } cases[] = {
      {0, 0x1101, 26201, "报价"},        {4, 0x1101, 26201, "报价图"},      {2, 0x1101, 28402, "成交明细页"},
      {1, 0x1101, 26201, nullptr},       {0, 0x1101, 29999, nullptr},       {0, 0x1100, 30012, nullptr},
      {0, 0x1101, 30012, "股票技术"},    {0, 0x4501, 30012, "股指期货技术"}, {0, 0x4401, 30012, "黄金期货分时"},
      {0, 0x2003, 30012, "港股技术"},    {2, 0x2003, 30012, "股证技术页"},  {2, 0x2301, 30012, "港股指数"},
      {2, 0x8001, 30012, "外汇技术页"},  {2, 0, 30012, "期货技术页"},       {4, 0x8001, 30012, "技术分析图"},
      {0, 0x4101, 30013, "期货分时"},    {0, 0x4501, 30013, "股指期货分时"}, {0, 0x2001, 30013, "港股实时"},
      {4, 0x5001, 30013, "期货大利市"},  {4, 0, 30013, "股票大利市"},       {2, 0x1201, 30013, "股票分时页"},
      {0, 0x1101, 30014, "资料"},
  };
  for (const Case& c : cases) {
    CodeInfo code{};
    code.wMarketType = c.market;
    // The preset text shows whether a successful lookup really wrote a name.
    CString name("unchanged");
    // A market of 0 stands for a null code, which still finds a page in styles 2 and 4.
    const int found = GetPageNameForStyle(c.style, c.market ? &code : nullptr, c.command, &name);
    // The stream keeps std::hex once it is set, so it is switched back to decimal before the
    // command is printed.
    EXPECT_EQ(found != 0, c.name != nullptr) << c.style << " " << std::hex << c.market << " " << std::dec << c.command;
    if (c.name) {
      EXPECT_EQ(name, CString(c.name)) << c.command;
    }
  }
}

}  // namespace
