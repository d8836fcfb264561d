#pragma once
// A table grid in a parent window, with catalogue columns, for the grid tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "display/Desktop.h"
#include "grid/table/QvGridTable.h"
#include "mfc/Afx.h"

namespace gridtest {

// Points the application's profile at a file (a Windows path) for the test.
inline void UseProfileFile(CWinApp& app, const std::string& path) {
  std::free((void*)app.m_pszProfileName);
  char* copy = (char*)std::malloc(path.size() + 1);
  std::memcpy(copy, path.c_str(), path.size() + 1);
  app.m_pszProfileName = copy;
}

struct GridFixture : ::testing::Test {
  CWnd parent;
  CQvGridTable* grid = nullptr;

  // A grid of the given client size with the columns and data rows; one header row.
  // `made`: a table of a kind of the test's own, else a plain one.
  void Make(int width, int height, std::initializer_list<int> columns, int dataRows, int fixedCols = 0,
            CQvGridTable* made = nullptr) {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                nullptr, nullptr));
    grid = made ? made : new CQvGridTable;
    ASSERT_NE(grid->Create(CRect(0, 0, width, height), &parent, 0), 0u);
    for (int id : columns) grid->AddColumnById(id);
    grid->RebuildColumnIndex();
    grid->SetRowCount(dataRows + 1);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(fixedCols);
    for (int c = 0; c < grid->GetColumnCount(); ++c) grid->SetColumnWidth(c, 60);
    for (int r = 0; r < grid->GetRowCount(); ++r) grid->SetRowHeight(r, 20);
    grid->ResetScrollBars();
  }
  void TearDown() override {
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    platform::desktop::Pump();
  }
  void Column(int col, std::initializer_list<const char*> texts) {
    int r = 1;
    for (const char* text : texts) grid->SetItemTextEx(r++, col, text, 0, FALSE);
  }
  CString Text(int row, int col) { return grid->GetItemText(row, col); }
};

}  // namespace gridtest
