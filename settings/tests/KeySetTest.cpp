// "定义键盘" and the grid cell editor as a user drives them with the keyboard: a key pressed with
// Ctrl and Shift written into the key edit, a text that names no key refused, the record updated
// on OK; the cell editor started by each kind of first key and ended by each kind of last key.
#include "settings/KeySet.h"

#include <gtest/gtest.h>

#include "chartbase/ChartHotKeys.h"
#include "display/Desktop.h"
#include "settings/GridInPlaceEdit.h"
#include "settings/tests/DialogFixture.h"
#include "settings/tests/ModalSteps.h"

namespace {

using KeySetTest = ColumnDialogTest;
using KeySteps = ModalSteps<CKeySet>;

TEST_F(KeySetTest, AKeyPressedWithCtrlAndShiftBecomesTheBindingOnOk) {
  HotKeyAction action;
  action.strName = "分笔成交明细";
  action.strWizardText = "CJ";
  action.key = ChartHotKey{HOTKEY_CTRL, 'D'};
  CKeySet dialog(&owner);
  dialog.m_strTitle = action.strName;
  dialog.m_pAction = &action;
  CString shownKey, shownWizard, captured, title;
  const INT_PTR result = KeySteps().Run(
      dialog, {[&](CKeySet& d) {
                 d.GetDlgItemText(IDC_KEY_SET_KEY, shownKey);
                 d.GetDlgItemText(IDC_KEY_SET_WIZARD, shownWizard);
                 d.GetDlgItemText(IDC_KEY_SET_TITLE, title);
                 d.GetDlgItem(IDC_KEY_SET_KEY)->SetFocus();
                 platform::desktop::KeyDown(VK_CONTROL);
                 platform::desktop::KeyDown(VK_SHIFT);
                 platform::desktop::PressKey(VK_F7);
                 platform::desktop::KeyUp(VK_SHIFT);
                 platform::desktop::KeyUp(VK_CONTROL);
               },
               [&](CKeySet& d) {
                 d.GetDlgItemText(IDC_KEY_SET_KEY, captured);
                 d.SetDlgItemText(IDC_KEY_SET_WIZARD, "MX");
                 KeySteps::Click(d, IDOK);
               }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(title, "分笔成交明细");
  EXPECT_EQ(shownKey, "Ctrl+D");
  EXPECT_EQ(shownWizard, "CJ");
  EXPECT_EQ(captured, "Ctrl+Shift+F7");
  EXPECT_EQ(action.key.wModifiers, HOTKEY_CTRL | HOTKEY_SHIFT);
  EXPECT_EQ(action.key.wKey, VK_F7);
  EXPECT_EQ(action.strWizardText, "MX");
}

TEST_F(KeySetTest, AKeyTextNamingNoKeyIsRefusedAndTheRecordKept) {
  HotKeyAction action;
  action.key = ChartHotKey{HOTKEY_CTRL, VK_F5};
  CKeySet dialog(&owner);
  dialog.m_pAction = &action;
  bool stayed = false;
  const INT_PTR result = KeySteps().Run(dialog, {[&](CKeySet& d) {
                                                   d.SetDlgItemText(IDC_KEY_SET_KEY, "Ctrl+");
                                                   KeySteps::Click(d, IDOK);
                                                   stayed = ::IsWindow(d.m_hWnd) != FALSE;
                                                 }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(action.key.wModifiers, HOTKEY_CTRL);
  EXPECT_EQ(action.key.wKey, VK_F5);
}

TEST_F(KeySetTest, AnEmptyKeyTextTakesTheKeyOff) {
  HotKeyAction action;
  action.key = ChartHotKey{HOTKEY_CTRL, VK_F5};
  CKeySet dialog(&owner);
  dialog.m_pAction = &action;
  EXPECT_EQ(KeySteps().Run(dialog, {[&](CKeySet& d) {
              d.SetDlgItemText(IDC_KEY_SET_KEY, "");
              KeySteps::Click(d, IDOK);
            }}),
            IDOK);
  EXPECT_EQ(action.key.wKey, 0);
  EXPECT_EQ(action.key.wModifiers, 0);
}

// A grid stand-in that keeps the end-of-edit notifications it is sent.
class CEditedGrid : public CWnd {
 public:
  struct End {
    int row, column, lastKey;
    CString text;
  };
  std::vector<End> ends;
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* end = reinterpret_cast<const GridCellEditEnd*>(lParam);
    if (end->hdr.code == GVN_END_CELL_EDIT) ends.push_back({end->row, end->column, end->lastKey, end->text});
    if (result) *result = 0;
    return TRUE;
  }
};

struct GridInPlaceEditTest : ColumnDialogTest {
  CEditedGrid grid;
  void SetUp() override {
    ColumnDialogTest::SetUp();
    ASSERT_TRUE(grid.CreateEx(0, AfxRegisterWndClass(0), "grid", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &owner,
                              100));
  }
  static CString TextOf(CWnd* edit) {
    CString text;
    edit->GetWindowText(text);
    return text;
  }
};

TEST_F(GridInPlaceEditTest, TheFirstKeyDecidesWhatHappensToTheCellText) {
  struct Case {
    UINT firstKey;
    const char* text;   // after the start
    int selStart, selEnd;  // the selection after the start
  } const cases[] = {
      {'7', "7", 1, 1},           // typed over the text
      {1, "12.50", 5, 5},         // caret at the end
      {VK_RETURN, "12.50", 5, 5},
      {VK_BACK, "12.5", 4, 4},    // caret at the end, then one character off
      {VK_SPACE, "12.50", 0, 5},  // whole text selected
      {VK_DOWN, "12.50", 0, 5},
  };
  for (const Case& c : cases) {
    auto* edit = new CGridInPlaceEdit(&grid, CRect(10, 10, 60, 30), 0, 200, 3, 4, "12.50", c.firstKey);
    ASSERT_TRUE(::IsWindow(edit->m_hWnd)) << c.firstKey;
    EXPECT_EQ(TextOf(edit), c.text) << c.firstKey;
    int from = -1, to = -1;
    edit->GetSel(from, to);
    EXPECT_EQ(from, c.selStart) << c.firstKey;
    EXPECT_EQ(to, c.selEnd) << c.firstKey;
    EXPECT_EQ(edit->EndsOnNavigation(), c.firstKey != 1) << c.firstKey;
    edit->DestroyWindow();  // deletes itself
    platform::desktop::Pump();
  }
}

TEST_F(GridInPlaceEditTest, TheEndingKeyAndTheTextReachTheGridOnce) {
  struct Case {
    UINT firstKey;
    UINT endKey;       // pressed and released
    const char* typed;
    const char* text;  // what the grid is told
    bool ends;         // the key ends the edit
  } const cases[] = {
      {'A', VK_RETURN, "BC", "ABC", true},
      {'A', VK_TAB, "", "A", true},
      {'A', VK_ESCAPE, "BC", "old", true},   // the old text back
      {'A', VK_DOWN, "", "A", true},         // opened by a key: arrows end it
      {1, VK_LEFT, "x", "oldx", false},      // opened by code 1: arrows move the caret
      {1, VK_PRIOR, "", "old", false},
  };
  for (const Case& c : cases) {
    grid.ends.clear();
    auto* edit = new CGridInPlaceEdit(&grid, CRect(10, 10, 60, 30), 0, 200, 5, 2, "old", c.firstKey);
    const HWND hwnd = edit->m_hWnd;
    ASSERT_EQ(::GetFocus(), hwnd);
    platform::desktop::TypeText(std::string(c.typed));
    platform::desktop::PressKey(c.endKey);
    platform::desktop::Pump();
    if (!c.ends) {
      ASSERT_TRUE(::IsWindow(hwnd)) << c.endKey;
      EXPECT_TRUE(grid.ends.empty()) << c.endKey;
      grid.SetFocus();  // losing the focus ends it all the same, with no key
      platform::desktop::Pump();
    }
    EXPECT_FALSE(::IsWindow(hwnd)) << c.endKey;
    ASSERT_EQ(grid.ends.size(), 1u) << c.endKey;
    EXPECT_EQ(grid.ends[0].row, 5);
    EXPECT_EQ(grid.ends[0].column, 2);
    EXPECT_EQ(grid.ends[0].text, c.text) << c.endKey;
    EXPECT_EQ(grid.ends[0].lastKey, c.ends ? (int)c.endKey : 0) << c.endKey;
    EXPECT_EQ(::GetFocus(), grid.m_hWnd);
  }
}

TEST_F(GridInPlaceEditTest, TypingWidensTheEditUpToTheGridsRightEdge) {
  auto* edit = new CGridInPlaceEdit(&grid, CRect(200, 10, 230, 30), 0, 200, 0, 0, "", 1);
  const HWND hwnd = edit->m_hWnd;
  CRect before;
  edit->GetWindowRect(&before);
  platform::desktop::TypeText(std::string("123456789012345678901234567890"));
  platform::desktop::Pump();
  CRect after;
  edit->GetWindowRect(&after);
  grid.ScreenToClient(&after);
  EXPECT_GT(after.Width(), before.Width());
  EXPECT_EQ(after.right, 300);
  EXPECT_EQ(after.left, 200);
  grid.SetFocus();
  platform::desktop::Pump();
  EXPECT_FALSE(::IsWindow(hwnd));
}

}  // namespace
