#pragma once
// The fixture of the information tests: the terminal beside the quote station and the information
// station (started as child processes), entries of the menu bar chosen as a click does, and the
// information windows closed before the terminal is.
#include <string>

#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiPopupMenuWnd.h"
#include "info/browse/DlgInfoSearch.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/editor/InfoModify.h"
#include "join/tests/TerminalTest.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "testing/ModalWatch.h"

namespace terminal_testing {

class InfoStationTerminalTest : public TerminalTest {
 protected:
  InfoStationTerminalTest() : TerminalTest(20, kSampleDayAfternoon) {}
  // Message boxes (the favourites' success message, the editor's questions) are answered OK.
  platform::ModalWatch modals{platform::ModalWatch::Ending::Ok};

  void TearDown() override {
    if (CDlgInfoSearch* search = GetInfoSearch()) search->DestroyWindow();
    if (CDlgZarnetDataBrowse* browser = GetInfoBrowser()) browser->DestroyWindow();
    if (CInfoModify* modify = GetInfoModifyDialog()) modify->DestroyWindow();
    TerminalTest::TearDown();
    info.Stop();
    station.Stop();
  }

  // Both stations, the information station pointed at this terminal's folder.
  void StartStations() {
    ASSERT_TRUE(quoteserver_testing::StartStationForTerminal(station, StationTree()));
    info.SetExtraArgs({"--point-terminal", folder.LinuxPath()});
    ASSERT_TRUE(info.Start(StationTree(), 0, 0, 30000, QV_INFOSERVER_PATH)) << "no information station";
  }
  // The terminal, logged in on its quote and its information connection.
  void StartLoggedIn() {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitFor([] { return QuotesLoggedIn(); })) << "never logged in";
    ASSERT_TRUE(WaitFor([&] { return info.LoginCount(2000) > 0; }, 2000))
        << "the information connection never logged in";
  }

  // Chooses the entry of the menu bar whose path ends in `leaf`, as a click does.
  bool ChooseMenuEntry(const std::string& menuCaption, const std::string& leaf) {
    CUiMenuControlBar* bar = GetMainMenuBar(GetMainFrame());
    for (int b = 0; bar && b < bar->GetButtonCount(); ++b) {
      if ((LPCSTR)bar->GetButton(b)->GetText() != menuCaption) continue;
      CPoint pt = bar->GetButton(b)->GetRect().CenterPoint(), screen = pt;
      bar->ClientToScreen(&screen);
      ::SetCursorPos(screen.x, screen.y);
      bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
      bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
      PumpAsProgram(app);
      CUiPopupMenuWnd* menu = CUiPopupMenuWnd::GetTrackedMenu();
      if (!menu) return false;
      menu->UpdateCommandStates();
      const bool chosen = ChooseIn(menu, leaf);
      if (chosen) Settle();
      CUiPopupMenuWnd::CloseOpenMenus();
      Settle();
      if (chosen) return true;
    }
    return false;
  }
  static bool ChooseIn(CUiPopupMenuWnd* menu, const std::string& leaf) {
    for (int i = 0; i < menu->GetItemCount(); ++i) {
      PopupMenuItem& item = menu->GetItem(i);
      if (item.IsSeparator()) continue;
      if (item.IsSubMenu()) {
        if (item.m_pSubMenu && ChooseIn(item.m_pSubMenu, leaf)) return true;
        continue;
      }
      if ((LPCSTR)menu->GetItemText(i) == leaf && item.IsEnabled()) {
        menu->EndTracking(item.m_nCmdID, item.m_hTarget, nullptr);
        return true;
      }
    }
    return false;
  }

  quoteserver_testing::QuoteServerProcess station, info;
};

}  // namespace terminal_testing
