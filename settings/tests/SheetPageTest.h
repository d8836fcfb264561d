#pragma once
// A settings page shown alone in the system settings sheet, and the input box as a test answers
// it: the name the test typed, refused (empty) as the box refuses it when it is a used name.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "settings/SystemSetProSheet.h"

template <class Page>
struct SheetPageTest : ::testing::Test {
  CSystemSetProSheet* sheet = nullptr;
  Page* page = nullptr;

  static CString& TypedName() {
    static CString name;
    return name;
  }
  static CString AnswerTypedName(LPCSTR, LPCSTR, LPCSTR, const CStringArray* used) {
    for (INT_PTR i = 0; used && i < used->GetSize(); ++i)
      if (used->GetAt(i) == TypedName()) return CString();
    return TypedName();
  }
  void ShowPage(Page* made, int pageId) {
    sheet = new CSystemSetProSheet("系统设置", nullptr, 0);
    page = made;
    sheet->AddPage(page, pageId, 0);
    ASSERT_TRUE(sheet->Create(nullptr));
    platform::desktop::Pump();
  }
  void Close() {
    if (!sheet) return;
    if (sheet->m_hWnd) sheet->DestroyWindow();
    delete sheet;
    sheet = nullptr;
    page = nullptr;
  }
};
