// 断开连接 and 连接主站 of the system menu, with the quote station up: the first is offered while
// the quotes are connected and drops them, the second then brings them back.
#include <gtest/gtest.h>

#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "resources/Resource.h"

namespace {

namespace qs = quoteserver_testing;

class ConnectMenuTerminalTest : public terminal_testing::TerminalTest {
 protected:
  ConnectMenuTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}
  // As the menu sends an entry: a command to the page frame in front.
  void Choose(UINT id) {
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Offered(id)) << id << " grayed";
    page->SendMessage(WM_COMMAND, id, 0);
    Settle();
  }
};

TEST_F(ConnectMenuTerminalTest, DisconnectDropsTheQuotesAndConnectBringsThemBack) {
  qs::QuoteServerProcess station;
  ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";

  Choose(ID_DISCONNECT);
  EXPECT_TRUE(WaitFor([] { return !terminal_testing::QuotesLoggedIn(); }, 2000)) << "still connected";

  Choose(ID_CONNECT);
  EXPECT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "not connected again";
  Shot("reconnected");
}

}  // namespace
