#pragma once
// The fixture of the column dialogs' tests: a fresh program folder with its "Setting" folder, the
// catalogue built anew from it, the questions answered by a dialog host, and an owner window.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "grid/table/ColumnCatalogue.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "testing/TempFolder.h"

struct ColumnDialogTest : ::testing::Test {
  platform::TempFolder folder;
  AnsweringDialogHost host{IDYES};
  CWnd owner;
  void SetUp() override {
    ResetProgramDirCaches();
    ClearColumnCatalogue();
    BindHost<CDialogHost>(&host);
    folder.MakeFolder("Setting");
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(0, 0, 400, 300), nullptr, 0));
  }
  void TearDown() override {
    owner.DestroyWindow();
    BindHost<CDialogHost>(nullptr);
    ClearColumnCatalogue();
    platform::desktop::Pump();
  }
};
