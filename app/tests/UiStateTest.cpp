// The UI state file: written whole at closing, read back at start, and a damaged one refused.
#include <gtest/gtest.h>

#include <string>

#include "app/AppResources.h"
#include "app/MainFrm.h"
#include "app/QvControlApp.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace {

struct UiStateTest : ::testing::Test {
  platform::TempFolder folder;
  CMainFrame* frame = nullptr;

  void SetUp() override {
    ResetProgramDirCaches();
    app::RegisterAppResources();
    folder.MakeFolder("Setting");
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
  }
  void TearDown() override {
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
    platform::desktop::Pump();
    ResetProgramDirCaches();
  }
};

TEST_F(UiStateTest, SavedStateReadsBackAndReplacesTheOldFileWhole) {
  folder.Write("Setting/Merow.UIstate", std::string(5000, 'z'));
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
  const std::string damaged[] = {saved.substr(0, saved.size() / 2), saved.substr(0, 3),
                                 std::string(saved.size(), '\xFF'), "not a state"};
  for (const std::string& bytes : damaged) {
    folder.Write("Setting/Merow.UIstate", bytes);
    EXPECT_FALSE(frame->LoadUiState());
    EXPECT_EQ(folder.Read("Setting/Merow.UIstate"), bytes);  // never deleted
  }
  EXPECT_NE(folder.Read("Setting/runlog.dat").find("Merow.UIstate"), std::string::npos);
}

TEST_F(UiStateTest, NoStateFileKeepsTheDefaults) {
  EXPECT_FALSE(frame->LoadUiState());
  EXPECT_FALSE(folder.Exists("Setting/runlog.dat"));
}

}  // namespace
