#pragma once
// The terminal tests that work on the built-in split page share how they open it.
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "resources/Resource.h"
#include "tabs/QvSplitViewBase.h"

namespace terminal_testing {

class SplitPageTest : public TerminalTest {
 protected:
  using TerminalTest::TerminalTest;

  // The built-in split page from the main window's command, its frame and its (first) unit.
  void OpenSplitPage(CTerminalPageFrame*& page, CQvSplitViewBase*& unit) {
    app->m_pMainWnd->SendMessage(WM_COMMAND, ID_OPEN_SPLIT_PAGE, 0);
    Settle();
    page = ActivePage();
    ASSERT_NE(page, nullptr);
    unit = dynamic_cast<CQvSplitViewBase*>(page->GetCutPageView());
    ASSERT_NE(unit, nullptr);
  }
};

}  // namespace terminal_testing
