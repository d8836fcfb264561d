// The UI state file: written whole at closing, read back at start, and a damaged one refused.
#include <gtest/gtest.h>

#include <string>

#include "app/AppResources.h"
#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "app/QvControlApp.h"
#include "app/tests/MainFrameFixture.h"
#include "display/Desktop.h"
#include "docking/UiMenuControlBar.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace {

using UiStateTest = MainFrameFixture;

// Runs the main frame's state through saving, damage and restart, using files in the test's own
// folder. A save must replace the old file completely, which is why the first test starts with a
// longer file of one repeated letter, and saving again after a load must give the same bytes.
// Restart tests destroy the frame, pump the messages and load a new one into the fixture's
// pointer. The filter file is read on that way too, so it has to be written before the new frame
// loads.
TEST_F(UiStateTest, SavedStateReadsBackAndReplacesTheOldFileWhole) {
  folder.Write("Setting/Merow.UIstate", std::string(5000, 'z'));
  frame->RecalcLayout();  // the bars have their places, as when a shown window closes
  frame->SaveUiState();
  const std::string saved = folder.Read("Setting/Merow.UIstate");
  ASSERT_FALSE(saved.empty());
  EXPECT_LT(saved.size(), 5000u);
  EXPECT_EQ(saved.find("zzzz"), std::string::npos);
  EXPECT_TRUE(frame->LoadUiState());
  frame->SaveUiState();
  EXPECT_EQ(folder.Read("Setting/Merow.UIstate"), saved);
}

TEST_F(UiStateTest, DamagedStateIsRefusedLoggedAndKept) {
  frame->SaveUiState();
  const std::string saved = folder.Read("Setting/Merow.UIstate");
  // Covers a file cut in half, one cut within its first few bytes, one of the right length with
  // wrong contents, plain text and an empty file.
  const std::string damaged[] = {saved.substr(0, saved.size() / 2), saved.substr(0, 3),
                                 std::string(saved.size(), '\xFF'), "not a state", ""};
  int n = 0;
  for (const std::string& bytes : damaged) {
    folder.Write("Setting/Merow.UIstate", bytes);
    EXPECT_FALSE(frame->LoadUiState());
    // Never deleted: set aside whole under a name of its own.
    EXPECT_FALSE(folder.Exists("Setting/Merow.UIstate"));
    // The first file set aside gets no number and later ones count from 2: .damaged, .damaged2, up
    // to .damaged5. Earlier ones are not overwritten.
    const std::string aside = ++n == 1 ? ".damaged" : ".damaged" + std::to_string(n);
    EXPECT_EQ(folder.Read("Setting/Merow.UIstate" + aside), bytes);
  }
  EXPECT_NE(folder.Read("Setting/runlog.dat").find("Merow.UIstate"), std::string::npos);
}

TEST_F(UiStateTest, TheBarsAreTheFrameworksAndTheirPlacesComeBackAtTheNextStart) {
  CUiMenuControlBar* menu = GetMainMenuBar(frame);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsDockedAtTop());
  EXPECT_EQ(frame->GetControlBar(IDW_MAIN_MENU_BAR), menu);
  EXPECT_GT(menu->GetButtonCount(), 3);  // the menu's popups are the bar's buttons
  CUiToolControlBar* tools = GetMainToolBar();
  ASSERT_NE(tools, nullptr);
  EXPECT_FALSE(tools->IsWindowVisible());  // made hidden
  EXPECT_EQ(tools->CommandToIndex(29849), 2);

  // The user shows the tool bar at the bottom and hides the menu bar; both come back so.
  tools->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(tools, AFX_IDW_DOCKBAR_BOTTOM);
  frame->ShowControlBar(tools, TRUE, FALSE);
  ShowMainMenuBar(frame, FALSE);
  frame->RecalcLayout();
  ASSERT_TRUE(tools->IsDockedAtBottom());
  // The state has to be saved while the bars still exist; the next frame gets their places from
  // this file alone.
  frame->SaveUiState();
  frame->DestroyWindow();
  platform::desktop::Pump();

  frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
  tools = GetMainToolBar();
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->IsDockedAtBottom());
  EXPECT_TRUE(tools->IsVisible());
  EXPECT_FALSE(IsMainMenuBarShown(frame));
  EXPECT_NE(GetMainMenuBarMenu(frame), nullptr);  // hidden, the menu is still there
}

TEST_F(UiStateTest, TheFilterFileHidesTheMenuBarAndDropsItsDeferredWork) {
  const struct {
    const char* value;
    bool shown;
  } cases[] = {{"0", true}, {"1", false}, {"-2", false}};
  // The value is compared as a number with zero: 0 keeps the menu bar, while 1 and -2 both hide
  // it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The old frame must be gone before the filter file changes, since each case checks a complete
    // start with its own value.
    frame->DestroyWindow();
    platform::desktop::Pump();
    folder.Write("Setting/FilterMenu.cfg", std::string("[选项]\n是否显示菜单条=") + c.value + "\n");
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
    CUiMenuControlBar* menu = GetMainMenuBar(frame);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(IsMainMenuBarShown(frame) != FALSE, c.shown);
    if (!c.shown) {
      // An exact comparison, so an option bit left over from deferred work would fail it.
      EXPECT_EQ(menu->m_nMenuBarOptions, CUiMenuControlBar::MdiFrame | CUiMenuControlBar::MultiRowLayout);
    }
    EXPECT_NE(GetMainMenuBarMenu(frame), nullptr);
  }
}

TEST_F(UiStateTest, NoStateFileKeepsTheDefaults) {
  EXPECT_FALSE(frame->LoadUiState());
  // A missing file also returns FALSE but is no damage, so nothing is logged, unlike the refused
  // files above.
  EXPECT_FALSE(folder.Exists("Setting/runlog.dat"));
}

}  // namespace
