#pragma once
// A main frame made from its resources over a scratch program folder with a settings folder.
#include <gtest/gtest.h>

#include "app/AppResources.h"
#include "app/MainFrm.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

struct MainFrameFixture : ::testing::Test {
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
    if (::IsWindow(AfxHwndOf(frame))) frame->DestroyWindow();
    platform::desktop::Pump();
    ResetProgramDirCaches();
  }
};
