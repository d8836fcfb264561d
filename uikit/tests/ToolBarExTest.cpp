// The customisable tool bar: text options, reset, and the customised state kept in the registry
// and the profile and brought back; the customise dialog's option list and rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "mfc/Afx.h"
#include "testing/TempFolder.h"
#include "uikit/CustomizeDialog.h"
#include "uikit/ToolBarEx.h"
#include "win32/RecordingDC.h"
#include "win32/StringTable.h"

namespace {

// The line break in a string splits it in two. Records keep the part after it (7001 gives 选股), the
// overflow menu shows the part before it (7004 gives 下拉菜单), and 7003, having no break, is used
// whole for both.
const platform::StringEntry kStrings[] = {
    {7001, "选择股票\n选股"}, {7002, "分时走势\n分时"}, {7003, "日线图"}, {7004, "下拉菜单\n菜单"},
};

// Each test gets a fresh frame window with one tool bar in it, and a temporary folder in which the
// saved profile is looked up. The test may replace the bar, but the member must then point to the
// new one, because TearDown destroys and deletes whatever it finds there.
struct ToolBarExTest : ::testing::Test {
  platform::TempFolder folder;
  CFrameWnd* frame = nullptr;
  CToolBarEx* bar = nullptr;

  void SetUp() override {
    ResetProgramDirCaches();
    platform::RegisterStrings(kStrings);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "tools", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 300)));
    bar = MakeBar();
  }
  // Builds a bar with the same buttons and bar id each time, so a second call can play the part of
  // the next program run. It needs the frame to exist already, and the caller owns the result.
  CToolBarEx* MakeBar() {
    auto* b = new CToolBarEx;
    EXPECT_TRUE(b->CreateEx(frame, TBSTYLE_FLAT));
    // Id 0 stands for the separator, so index 2 is the separator both in the records and in the
    // control.
    const UINT ids[] = {7001, 7002, 0, 7003};
    b->SetButtons(ids, 4);
    // This number becomes part of the name under which the state is saved, "ToolBars-30859".
    b->SetBarId(30859);
    b->InitButtons();
    return b;
  }
  void TearDown() override {
    // The bar goes before the frame, which is its parent window; each window is destroyed before
    // its C++ object is deleted.
    for (CToolBarEx* b : {bar}) {
      b->DestroyWindow();
      delete b;
    }
    frame->DestroyWindow();
    platform::desktop::Pump();
    ResetProgramDirCaches();
  }
  // Reads the ids from the control itself, not from the bar's records, so it shows what the user
  // would see. A separator appears as 0.
  std::vector<int> Commands(CToolBarEx* b) {
    std::vector<int> out;
    CToolBarCtrl& c = b->GetToolBarCtrl();
    for (int i = 0; i < c.GetButtonCount(); ++i) {
      TBBUTTON t{};
      c.GetButton(i, &t);
      out.push_back(t.idCommand);
    }
    return out;
  }
  // Plays the part of the control: the notification goes to the parent frame, as a common control
  // sends it, and reaches the bar from there through the sender's handle in the header.
  LRESULT Notify(CToolBarEx* b, UINT code, NMHDR* header) {
    header->hwndFrom = AfxHwndOf(b);
    header->idFrom = (UINT_PTR)b->GetDlgCtrlID();
    header->code = code;
    return frame->SendMessage(WM_NOTIFY, header->idFrom, (LPARAM)header);
  }
};

TEST_F(ToolBarExTest, RecordsCarryTheShortTextsAndTextOptionsSwitchTheStyles) {
  ASSERT_EQ(bar->GetRecordCount(), 4);
  EXPECT_EQ(bar->GetDefaultButtonCount(), 4);
  EXPECT_EQ(bar->GetRecord(0).text, "选股");
  EXPECT_TRUE(bar->GetRecord(2).text.IsEmpty());  // the separator keeps no text
  EXPECT_EQ(bar->GetRecord(3).text, "日线图");
  CToolBarCtrl& c = bar->GetToolBarCtrl();
  bar->SetTextOption(CToolBarEx::kTextRight, TRUE);
  EXPECT_TRUE(c.GetStyle() & TBSTYLE_LIST);
  // With mixed buttons a list-style bar shows text only beside buttons that carry BTNS_SHOWTEXT,
  // which is why the button's own style is checked below as well.
  EXPECT_TRUE(c.SendMessage(TB_GETEXTENDEDSTYLE) & TBSTYLE_EX_MIXEDBUTTONS);
  EXPECT_EQ(c.SendMessage(TB_GETTEXTROWS), 1);
  TBBUTTON first{};
  c.GetButton(0, &first);
  EXPECT_TRUE(first.fsStyle & BTNS_SHOWTEXT);
  EXPECT_GE(first.iString, 0);
  bar->SetTextOption(CToolBarEx::kNoText, TRUE);
  c.GetButton(0, &first);
  // A string index of -1 means that the button has no text; a label from the control's string pool
  // has an index of 0 or more.
  EXPECT_EQ(first.iString, -1);
  EXPECT_FALSE(first.fsStyle & BTNS_SHOWTEXT);
  EXPECT_EQ(c.SendMessage(TB_GETTEXTROWS), 0);
  EXPECT_FALSE(c.GetStyle() & TBSTYLE_LIST);
}

TEST_F(ToolBarExTest, ResetBringsBackTheResourceButtonsWithoutLabelsAndSmallIcons) {
  CToolBarCtrl& c = bar->GetToolBarCtrl();
  // The higher index goes first so that the lower one keeps its meaning: 7001, 7002, 0, 7003
  // becomes 7001, 0, 7003 and then 0, 7003.
  c.DeleteButton(1);
  c.DeleteButton(0);
  // Moves the text option away from the value expected after the reset, so the check below cannot
  // pass by itself.
  bar->SetTextOption(CToolBarEx::kTextBelow, FALSE);
  NMHDR header{};
  Notify(bar, TBN_RESET, &header);
  EXPECT_EQ(Commands(bar), (std::vector<int>{7001, 7002, 0, 7003}));
  EXPECT_EQ(CToolBarEx::GetTextOption(), CToolBarEx::kNoText);
  EXPECT_EQ(CToolBarEx::GetIconOption(), 0);
}

TEST_F(ToolBarExTest, CustomisedStateRoundTripsThroughTheProfile) {
  CToolBarCtrl& c = bar->GetToolBarCtrl();
  // Again from the higher index down: without the separator 7001, 7002, 7003 are left, and without
  // the first button 7002, 7003, which is the list expected after the restore.
  c.DeleteButton(2);  // the separator
  c.DeleteButton(0);
  bar->SetTextOption(CToolBarEx::kTextRight, FALSE);
  bar->SaveState();
  const std::string profile = folder.Read("Setting\\Merowlind.ini");
  EXPECT_NE(profile.find("[Toolbar Setting]"), std::string::npos);
  EXPECT_NE(profile.find("ToolBars-30859="), std::string::npos);
  EXPECT_NE(profile.find("TextOptions=1"), std::string::npos);
  bar->DestroyWindow();
  delete bar;

  // The next run: the registry forgotten, the profile brings the buttons back.
  HKEY key = nullptr;
  RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Sorvane Corp\\Client Software\\kvt股票分析软件\\Toolbar Settings", 0,
               KEY_ALL_ACCESS, &key);
  // Only this bar's value is removed, so its button list can come back from nowhere but the
  // profile.
  RegDeleteValue(key, "ToolBars-30859");
  RegCloseKey(key);
  bar = MakeBar();
  // The text option is shared by all bars and outlives the deleted one. Setting another value here
  // proves that the kTextRight found at the end was brought back by RestoreState.
  bar->SetTextOption(CToolBarEx::kNoText, FALSE);
  bar->RestoreState();
  EXPECT_EQ(Commands(bar), (std::vector<int>{7002, 7003}));
  EXPECT_EQ(CToolBarEx::GetTextOption(), CToolBarEx::kTextRight);
}

TEST_F(ToolBarExTest, TheMainLineBarAsksForItsButtonsAndThirtyTwoPixels) {
  const DWORD button = (DWORD)bar->GetToolBarCtrl().SendMessage(TB_GETBUTTONSIZE);
  const CSize size = bar->CalcDynamicLayout(-1, LM_HORZ | LM_COMMIT);
  // The low word of the button size is the width. The separator counts as a full button: with
  // buttons 24 wide the bar asks for 4 * 24 + 32 = 128 pixels.
  EXPECT_EQ(size.cx, LOWORD(button) * 4 + 32);
  EXPECT_EQ(CToolBarEx::GetReservedLineWidth(), size.cx);
}

TEST_F(ToolBarExTest, AStateLongerThan260BytesStaysOutOfTheProfile) {
  // Forty buttons of twelve bytes and the eight option bytes pass 260.
  CToolBarCtrl& c = bar->GetToolBarCtrl();
  // Together with the four buttons from MakeBar this makes 44, or 44 * 12 + 8 = 536 bytes.
  for (int i = 0; i < 40; ++i) {
    TBBUTTON b{0, 7100 + i, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1};
    c.AddButtons(1, &b);
  }
  bar->SaveState();
  EXPECT_EQ(folder.Read("Setting\\Merowlind.ini").find("ToolBars-30859="), std::string::npos);
}

TEST_F(ToolBarExTest, CustomiseDialogRowsAndTheTextOptionList) {
  // The last argument is the icon option; it alone makes the difference between rows of 30 and of
  // 21 pixels.
  CCustomizeDialog dialog(bar, CToolBarEx::kNoText, 1);
  EXPECT_EQ(dialog.RowHeight(), 30);
  CCustomizeDialog small(bar, CToolBarEx::kNoText, 0);
  EXPECT_EQ(small.RowHeight(), 21);

  platform::RecordingDC dc(200, 30);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTBOX;
  dis.itemID = 0;
  dis.hDC = dc;
  dis.rcItem = CRect(0, 0, 200, 30);
  // The low word holds the image index, -1 for none; the high word holds the record index, or
  // 0x2000 for a separator.
  dis.itemData = MAKELONG(-1, 0x2000);  // a separator entry
  small.DrawRow(&dis);
  std::vector<std::string> texts;
  for (const auto& call : dc.Calls())
    if (call.kind == platform::DrawKind::Text) texts.push_back(call.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"分割符"}));

  platform::RecordingDC dc2(200, 30);
  dis.hDC = dc2;
  dis.itemData = MAKELONG(0, 1);  // image 0, the second record
  dis.itemState = ODS_FOCUS;
  small.DrawRow(&dis);
  bool frame = false;
  texts.clear();
  for (const auto& call : dc2.Calls()) {
    if (call.kind == platform::DrawKind::Text) texts.push_back(call.text);
    // The focused row is recognised by a frame in this colour; the fill and the image are not
    // examined.
    if (call.kind == platform::DrawKind::Frame && call.brushColor == RGB(0, 128, 255)) frame = true;
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"分时"}));
  EXPECT_TRUE(frame);
}

}  // namespace

namespace {

TEST_F(ToolBarExTest, TheOverflowMenuListsTheButtonsPastTheEdgeInBarOrder) {
  HMENU drop = ::CreatePopupMenu();
  ::AppendMenu(drop, MF_STRING, 7101, "上证");
  ::AppendMenu(drop, MF_STRING, 7102, "深证");
  const UINT ids[] = {7001, 7002, 0, 7003, 7004};
  bar->SetButtons(ids, 5);
  bar->SetDropDownMenu(7004, drop);
  CToolBarCtrl& c = bar->GetToolBarCtrl();
  CRect second, last;
  c.GetItemRect(1, &second);
  c.GetItemRect(4, &last);
  // Guards the edges used below: the last button must lie to the right of the second, or no edge
  // could part them.
  ASSERT_LT(second.right, last.right);
  // An edge just after the second button: the separator and the two buttons after it overflow.
  CMenu menu;
  menu.CreatePopupMenu();
  // Buttons 0 and 1 end at or before the edge and stay out; indexes 2, 3 and 4 are listed, which
  // makes three.
  EXPECT_EQ(bar->BuildOverflowMenu(menu, second.right, TRUE), 3);
  ASSERT_EQ(menu.GetMenuItemCount(), 3u);
  EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
  CString text;
  menu.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, "日线图");
  EXPECT_EQ(menu.GetMenuItemID(1), 7003u);
  menu.GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_EQ(text, "下拉菜单");  // the text up to the line break
  CMenu* sub = menu.GetSubMenu(2);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetMenuItemID(1), 7102u);
  // Everything fits: nothing to list.
  CMenu none;
  none.CreatePopupMenu();
  // A button that ends exactly on the edge still counts as visible.
  EXPECT_EQ(bar->BuildOverflowMenu(none, last.right, TRUE), 0);
  // Top and bottom bars keep no end border; side bars keep 60 pixels.
  bar->SetBarStyle((bar->GetBarStyle() & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_TOP);
  // The alignment bits are cleared as a group before one is set, so the bar never carries two
  // sides at once.
  EXPECT_EQ(bar->GetEndBorder(), 0);
  bar->SetBarStyle((bar->GetBarStyle() & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_LEFT);
  EXPECT_EQ(bar->GetEndBorder(), 60);
  ::DestroyMenu(drop);
}

}  // namespace

namespace {

// Each case gives the bit depth, the colour count in the header, the bytes cut off the end and the
// expected number of changed entries. A count of 0 means the full table: 16 entries at 4 bits, 2
// at 1 bit (black and white only), none at 24 bits.
TEST(ToolBarExImagesTest, TheFourFixedColoursOfASmallTableBecomeTheSystemColours) {
  struct Case {
    WORD bits;
    DWORD used;
    size_t cut;
    int changed;
  } cases[] = {{4, 0, 0, 4}, {4, 5, 0, 4}, {1, 0, 0, 2}, {24, 0, 0, 0}, {4, 0, 60, 0}};
  for (const Case& c : cases) {
    // Header, sixteen table entries and eight pixel bytes: 40 + 64 + 8 = 112 bytes.
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + 16 * 4 + 8, 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 4;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = c.bits;
    header.biClrUsed = c.used;
    memcpy(dib.data(), &header, sizeof header);
    const COLORREF table[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0)};
    for (int i = 0; i < 16; ++i) {
      const COLORREF colour = i < 5 ? table[i] : RGB(0, 0, 128);  // the rest: not a fixed colour
      BYTE* entry = dib.data() + sizeof header + i * 4;
      // Table entries are stored blue, green, red, the reverse of a COLORREF, so the channels are
      // written one by one.
      entry[0] = GetBValue(colour);
      entry[1] = GetGValue(colour);
      entry[2] = GetRValue(colour);
    }
    // Cutting 60 of the 112 bytes leaves 52, room for only three entries after the header. A table
    // that runs past the data must be left alone, with 0 returned.
    dib.resize(dib.size() - c.cut);
    EXPECT_EQ(CToolBarEx::RecolourButtonTable(dib.data(), dib.size()), c.changed) << c.bits << " " << c.cut;
    // The 1-bit case is kept out because entries 3 and 4 lie beyond its two-colour table.
    if (c.changed == 4) {
      const BYTE* face = dib.data() + sizeof header + 3 * 4;
      EXPECT_EQ(RGB(face[2], face[1], face[0]), ::GetSysColor(COLOR_BTNFACE));
      const BYTE* red = dib.data() + sizeof header + 4 * 4;
      EXPECT_EQ(RGB(red[2], red[1], red[0]), RGB(255, 0, 0));  // other colours stay
    }
  }
}

}  // namespace
