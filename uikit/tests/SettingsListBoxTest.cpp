// Settings lines own their records exactly, Enter hands a parameter to the parent, switches toggle
// through the display settings, a popup list goes when it loses the focus, and the information
// list reports a double click as a tab choice.
#include "uikit/SettingsListBox.h"

#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "win32/RecordingDC.h"
#include "globals/Messages.h"

namespace {

// Tests the settings list and the information list as children of windows that pass their messages
// on to a recording parent or are that parent. Item builds the records, the lists take them as
// lines, and the tests then send key presses, selection notices and double clicks. Display
// settings reach the lists through the function table of GetSettingsListServices, which some tests
// fill with stubs. TearDown empties that table, so no stub survives into the next test; g_switches
// is the switch word the stubs change.
class CParent : public CWnd {
public:
  std::vector<std::pair<UINT, LPARAM>> heard;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == g_nMsgTevCommData) heard.emplace_back(msg, lParam);
    // The tab message has its index in wParam, which is unsigned; the cast through int keeps a "no
    // selection" value readable as -1.
    if (msg == g_nMsgChangeActiveTab) heard.emplace_back(msg, (LPARAM)(int)wParam);
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

DWORD g_switches = 0;

struct SettingsListBoxTest : ::testing::Test {
  CParent parent;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    g_switches = 0;
  }
  void TearDown() override {
    GetSettingsListServices() = SettingsListServices{};
    parent.DestroyWindow();
    platform::desktop::Pump();
  }
  void CreateList(CSettingsListBox& list, int id = 200) {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_NOTIFY,
                            CRect(0, 0, 280, 200), &parent, id));
  }
  static SettingsListItem Item(BYTE kind, int id, int value, const char* text) {
    SettingsListItem item;
    item.nKind = kind;
    item.nId = id;
    item.nValue = value;
    item.strText = text;
    return item;
  }
};

TEST_F(SettingsListBoxTest, DeletingOneLineFreesExactlyItsRecord) {
  CSettingsListBox list;
  CreateList(list);
  SettingsListItem a = Item(SLK_COLOR, 1, 0, "背景"), b = Item(SLK_COLOR, 2, 0, "文字"), c = Item(SLK_COLOR, 3, 0, "边框");
  list.AppendSettingItem(&a);
  list.AddSettingItem(0, &b);  // out of order: line 0 holds the second record
  list.AppendSettingItem(&c);
  list.DeleteItem(0);
  ASSERT_EQ(2, list.GetRecordCount());
  EXPECT_STREQ("背景", (LPCSTR)list.GetRecord(0)->strText);
  EXPECT_STREQ("边框", (LPCSTR)list.GetRecord(1)->strText);
}

// Lines never outlive their records: emptying the records empties the list too.
TEST_F(SettingsListBoxTest, DeleteAllItemsLeavesNoLineWithAFreedRecord) {
  CSettingsListBox list;
  CreateList(list);
  SettingsListItem a = Item(SLK_COLOR, 1, RGB(255, 0, 0), "背景");
  list.AppendSettingItem(&a);
  list.AppendSettingItem(&a);
  list.SendMessage(WM_USER + 1006);
  EXPECT_EQ(0, list.GetRecordCount());
  EXPECT_EQ(0, list.GetCount());
  // Forces a repaint after the emptying: a line left behind would be drawn from a freed record.
  list.Invalidate();
  list.UpdateWindow();
  // With no line left there is no selection to colour, and the call answers LB_ERR.
  EXPECT_EQ(LB_ERR, list.SetSelectedColor(RGB(0, 0, 255)));
}

TEST_F(SettingsListBoxTest, CompareItemWrapsLikeThirtyTwoBitSubtraction) {
  CSettingsListBox list;
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, and the
  // minus sign would be applied only afterwards. CompareItem gets the records through itemData1
  // and itemData2, so the list needs no window.
  SettingsListItem low = Item(SLK_COLOR, 0, -2147483647 - 1, ""), high = Item(SLK_COLOR, 0, 1, "");
  COMPAREITEMSTRUCT cis{};
  cis.itemData1 = (ULONG_PTR)&low;
  cis.itemData2 = (ULONG_PTR)&high;
  // The difference is 0x7FFFFFFF, so the lowest value sorts after 1. The reverse gives 0x80000001,
  // which is negative as a signed number.
  EXPECT_EQ(1, list.CompareItem(&cis));  // 0x80000000 - 1 wraps to a positive difference
  cis.itemData1 = (ULONG_PTR)&high;
  cis.itemData2 = (ULONG_PTR)&low;
  EXPECT_EQ(-1, list.CompareItem(&cis));  // 1 - 0x80000000 wraps to a negative one
}

TEST_F(SettingsListBoxTest, EnterOnAParameterLineTellsTheParentOnlyWithAnId) {
  CSettingsListBox list;
  CreateList(list);
  SettingsListItem with = Item(SLK_PARAMETER, 42, 0, "参数"), without = Item(SLK_PARAMETER, 0, 0, "无");
  list.AppendSettingItem(&with);
  list.AppendSettingItem(&without);
  list.SetCurSel(0);
  list.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  list.SetCurSel(1);
  list.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  // Enter was pressed on both lines but one message arrived: the line with id 0 stays silent, and
  // the other sends its id, 42, in lParam.
  ASSERT_EQ(1u, parent.heard.size());
  EXPECT_EQ(42, parent.heard[0].second);
}

TEST_F(SettingsListBoxTest, ASwitchLineTogglesTheSwitchWordWhenItsCellIsClicked) {
  SettingsListServices& s = GetSettingsListServices();
  // The stub describes the option as kind 1 governed by bit 0x10, the bit that the checks below
  // look for in g_switches.
  s.getOptionItem = [](WORD, int* kind, DWORD* bits, CString*) {
    *kind = 1;
    *bits = 0x10;
    return TRUE;
  };
  s.getSwitchWord = [] { return g_switches; };
  s.addSwitches = [](DWORD b) { g_switches |= b; };
  s.removeSwitches = [](DWORD b) { g_switches &= ~b; };
  CSettingsListBox list;
  CreateList(list);
  SettingsListItem option = Item(SLK_OPTION, 7, 0, "显示网格");
  option.nSubKind = 1;
  list.AppendSettingItem(&option);
  CRect line;
  list.GetItemRect(0, &line);
  CPoint cell(line.left + 5, line.top + 3);
  list.ClientToScreen(&cell);
  // A selection notice carries no mouse position, so the cursor is placed inside the switch cell
  // before the notice is sent.
  platform::desktop::MouseMove(cell.x, cell.y);
  platform::desktop::Pump();
  list.SetCurSel(0);
  // A list box sends this notice to its parent, and MFC reflects it back to the list, which then
  // does the toggling.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(200, LBN_SELCHANGE), (LPARAM)list.m_hWnd);
  EXPECT_EQ(0x10u, g_switches);
  EXPECT_EQ(0x10, list.GetRecord(0)->nValue);
  // The second notice on the same line clears the bit again, and the record's value follows the
  // switch word from 0x10 to 0.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(200, LBN_SELCHANGE), (LPARAM)list.m_hWnd);
  EXPECT_EQ(0u, g_switches);
  EXPECT_EQ(0, list.GetRecord(0)->nValue);
}

TEST_F(SettingsListBoxTest, PopupListGoesWhenItLosesTheFocus) {
  CSettingsListBox* popup = new CSettingsListBox;
  // The list is given the address of the pointer that holds it and sets that pointer to null when
  // it goes. The test therefore never deletes it.
  ASSERT_TRUE(popup->CreatePopupList(&popup, WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, CRect(50, 50, 110, 150), &parent));
  popup->AddString("MA");
  popup->SetFocus();
  EXPECT_TRUE(popup->IsPopup());
  parent.SetFocus();
  EXPECT_EQ(nullptr, popup);
}

TEST_F(SettingsListBoxTest, InformationListReportsADoubleClickAsATabChoice) {
  CWnd bar;
  ASSERT_TRUE(bar.Create("STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 5));
  CQvListBoxIndex list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 200, 200), &bar, 1001));
  BYTE record[256] = {};
  // The title starts at byte 11 of the record; the zeroed rest ends the string.
  strcpy((char*)record + 11, "公司公告");
  list.AddItem(record);
  list.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(150, 190));  // below the only line: nothing selected
  ASSERT_EQ(1u, parent.heard.size());
  // A double click with nothing selected is still reported, with -1 as the index.
  EXPECT_EQ(-1, (int)parent.heard[0].second);
  // Clearing the lines must drop the records as well, or the two counts would drift apart.
  list.ResetContent();
  EXPECT_EQ(0, list.GetRecordCount());
}

// The information list draws in the information colours of the display settings: its whole
// face in the background colour (83), its lines' titles in the text colour (84), never the
// plain list's white.
TEST_F(SettingsListBoxTest, InformationListDrawsInTheInformationColours) {
  // Each known id gets its own colour and the others are refused, so a wrong id shows up as a
  // wrong colour.
  GetSettingsListServices().getColorItem = [](WORD id, COLORREF* colour, int*, int*) -> BOOL {
    if (id == 83) *colour = RGB(10, 20, 30);
    else if (id == 84) *colour = RGB(200, 210, 0);
    else if (id == 89) *colour = RGB(0, 0, 90);
    else return FALSE;
    return TRUE;
  };
  CWnd bar;
  ASSERT_TRUE(bar.Create("STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 5));
  // The empty list is tried too, since with no lines to draw the background has to come from
  // painting the face itself.
  for (int lines : {0, 2}) {
    SCOPED_TRACE(lines);
    CQvListBoxIndex list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 200, 200), &bar, 1001));
    BYTE record[256] = {};
    for (int i = 0; i < lines; ++i) {
      strcpy((char*)record + 11, i == 0 ? "公司公告" : "财务指标");
      list.AddItem(record);
    }
    platform::DrawRecorder recorder(list.m_hWnd);
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    int faces = 0, titles = 0;
    for (const platform::DrawCall& call : recorder.Calls()) {
      // The list is 200 pixels high, so a fill of at least that height is the whole face; lower
      // fills are left out of the check.
      if (call.kind == platform::DrawKind::Fill && call.rect.bottom - call.rect.top >= 200) {
        ++faces;
        EXPECT_EQ(call.brushColor, RGB(10, 20, 30));
      }
      if (call.kind == platform::DrawKind::Text) {
        ++titles;
        EXPECT_EQ(call.textColor, RGB(200, 210, 0)) << call.text;
      }
    }
    // Without this count the colour check in the loop would also pass if no face had been painted.
    EXPECT_GT(faces, 0);
    EXPECT_EQ(titles, lines);
    // Both passes use the same bar and child id 1001, so this list goes before the next one is
    // created.
    list.DestroyWindow();
  }
}

}  // namespace
