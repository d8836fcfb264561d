#pragma once
// A browser page view in a window of its own, on a program folder of its own, offline.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "mfc/Afx.h"
#include "tabs/CoolTab.h"
#include "tabs/QvHtmlManView.h"
#include "tabs/QvSplitViewBase.h"
#include "testing/TempFolder.h"
#include "win32/WebBrowser.h"

struct BrowserViewFixture : ::testing::Test {
  platform::TempFolder folder;
  CWnd parent;
  CQvHtmlManView* view = nullptr;

  void SetUp() override {
    ResetProgramDirCaches();
    platform::SetWebBrowsersStartOffline(TRUE);
    RegisterTabViews();
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 640, 400, nullptr, nullptr));
    view = new CQvHtmlManView;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 400), &parent, 1001, nullptr));
  }
  void TearDown() override {
    parent.DestroyWindow();
    platform::desktop::Pump();
    ResetProgramDirCaches();
  }
  // The captions of the view's tabs, "|" between them.
  std::string Tabs() {
    std::string out;
    CTevCoolTab* strip = view->GetTabStrip();
    for (int i = 0; strip && i < strip->GetItemCount(); ++i) out += (i ? "|" : "") + std::string(strip->GetItemPtr(i)->text);
    return out;
  }
  // A page in the program's Setting folder, and its address.
  std::string Local(const char* name, const char* html) {
    GetSpecialPath(SF_SETTING);  // made when missing
    std::ofstream(folder.Linux(std::string("Setting/") + name)) << html;
    return "file:" + folder.Windows(std::string("Setting\\") + name);
  }
};
