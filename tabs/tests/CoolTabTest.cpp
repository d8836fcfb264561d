// The tab strip: its items as the Win32 tab control keeps them, group tabs, what clicks tell the
// parent, what it paints, and its part of a page file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "mfc/Archive.h"
#include "foundation/IniAccess.h"
#include "market/PageFrameState.h"
#include "tabs/CoolTab.h"
#include "tabs/CoolTabButton.h"
#include "tabs/TitleCoolTab.h"
#include "uikit/SettingsListBox.h"
#include "win32/RecordingDC.h"

namespace desk = platform::desktop;

namespace {

struct Heard {
  UINT message;
  WPARAM wParam;
  int code;
};

struct StripParent : CWnd {
  std::vector<Heard> heard;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == CoolTabChangeMessage() || msg == CoolTabRButtonUpMessage())
      heard.push_back({msg, wParam, reinterpret_cast<CoolTabNotify*>(lParam)->code});
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

struct CoolTabTest : ::testing::Test {
  StripParent parent;
  CTevCoolTab* strip = nullptr;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "p", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200, nullptr,
                                nullptr));
    strip = CTevCoolTab::Create(&parent, COOLTAB_BOTTOM | COOLTAB_DARK);
    ASSERT_NE(strip, nullptr);
    strip->MoveWindow(0, 100, 600, 24);
  }
  void TearDown() override {
    delete strip;
    parent.DestroyWindow();
    desk::Pump();
  }
  void Add(std::initializer_list<const char*> texts) {
    for (const char* t : texts) strip->InsertItem(TCIF_TEXT | TCIF_PARAM, strip->GetItemCount(), t, 0, 0);
  }
  void Paint() {
    CClientDC dc(strip);
    strip->DrawStrip(&dc);
  }
  CPoint Centre(int index) { return strip->GetItemPtr(index)->rect.CenterPoint(); }
};

TEST_F(CoolTabTest, ItemsAreKeptLikeTheTabControlKeepsThem) {
  Add({"沪深A股", "上证A股", "深证A股"});
  EXPECT_EQ(strip->GetItemCount(), 3);
  EXPECT_EQ(strip->GetCurSel(), -1);
  EXPECT_EQ(strip->SetCurSel(1, FALSE), 1);
  EXPECT_EQ(strip->SetCurSel(1, FALSE), -1);  // the same index without force does nothing
  EXPECT_EQ(strip->SetCurSel(1, TRUE), 1);
  EXPECT_EQ(strip->FindItemByText("上证a股"), 1);  // letter case does not count
  EXPECT_EQ(strip->FindItemByText("上证"), -1);

  // A text longer than the caller's buffer is cut and still terminated inside it.
  char buffer[5];
  memset(buffer, 'x', sizeof buffer);
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  ASSERT_TRUE(strip->GetItem(0, &item));
  EXPECT_EQ(std::string(buffer), std::string("沪深"));
  EXPECT_FALSE(strip->GetItem(3, &item));

  // An empty text becomes "未知"; the caller's length bounds what is read.
  TCITEM set{};
  set.mask = TCIF_TEXT | TCIF_PARAM;
  set.pszText = const_cast<char*>("");
  set.cchTextMax = 0;
  set.lParam = 77;
  ASSERT_TRUE(strip->SetItem(2, &set));
  EXPECT_EQ(strip->GetItemPtr(2)->text, CString("未知"));
  EXPECT_EQ(strip->FindItemByData(77), 2);
  char unterminated[4] = {'A', 'B', 'C', 'D'};
  set.pszText = unterminated;
  set.cchTextMax = 2;
  ASSERT_TRUE(strip->SetItem(2, &set));
  EXPECT_EQ(strip->GetItemPtr(2)->text, CString("AB"));

  // Deleting the current item leaves the index on the one that moved into its place.
  EXPECT_TRUE(strip->DeleteItem(1));
  EXPECT_EQ(strip->GetCurSel(), 1);
  EXPECT_EQ(strip->GetItemPtr(1)->text, CString("AB"));
  EXPECT_FALSE(strip->DeleteItem(5));
  // An index far past the end appends instead of leaving holes.
  EXPECT_EQ(strip->InsertItem(TCIF_TEXT, 40, "末", 0, 0), 2);
  EXPECT_TRUE(strip->DeleteAllItems());
  EXPECT_EQ(strip->GetItemCount(), 0);
  EXPECT_EQ(strip->GetCurSel(), -1);
}

TEST_F(CoolTabTest, GroupTabsAreAddedOnceAndCountOnlyInTheTabsRect) {
  CRect rect;
  EXPECT_FALSE(strip->CalcTabsRect(0, &rect));
  EXPECT_TRUE(rect.IsRectEmpty());
  strip->AddGroupTabs(0x1 | 0x20 | 0x80 | 0x2000, nullptr);
  strip->AddGroupTabs(0x1 | 0x20, nullptr);
  EXPECT_EQ(strip->GetGroupTabCount(), 3);
  EXPECT_EQ(strip->GetRightItemCount(), 1);
  EXPECT_EQ(strip->GetItemCount(), 0);
  EXPECT_TRUE(strip->CalcTabsRect(0, &rect));
  EXPECT_GT(rect.Height(), 0);
  // A group definition with the key and text of one there (in any letter case) is not added.
  EXPECT_EQ(strip->InsertItem(COOLTAB_GROUP, 9, "Abc", 0x100, 0), 9);
  EXPECT_EQ(strip->InsertItem(COOLTAB_GROUP, 9, "aBC", 0x100, 0), 0);
  EXPECT_EQ(strip->InsertItem(COOLTAB_GROUP, 9, "aBC", 0x200, 0), 9);
  EXPECT_EQ(strip->GetGroupTabCount(), 5);
  // The 0x8 group is the futures tab (its menu lists the outer markets' futures).
  strip->AddGroupTabs(0x8, nullptr);
  EXPECT_EQ(strip->GetGroupTab(5)->text, CString("期货"));
  EXPECT_TRUE(strip->SetItemText(0x20, "行业"));
  EXPECT_EQ(strip->GetGroupTab(1)->text, CString("行业"));
  EXPECT_FALSE(strip->SetItemText(0x4000, "x"));
}

TEST_F(CoolTabTest, ClicksTellTheParentWhatHappened) {
  Add({"一", "二二", "三三三"});
  strip->SetCurSel(1, TRUE);
  Paint();
  const UINT change = CoolTabChangeMessage();
  const UINT right = CoolTabRButtonUpMessage();
  // The current item: nothing but hovering.
  desk::ClickClient(strip->m_hWnd, Centre(1).x, Centre(1).y);
  desk::Pump();
  for (const Heard& h : parent.heard) EXPECT_EQ(h.code, COOLTAB_HOVER);

  parent.heard.clear();
  desk::ClickClient(strip->m_hWnd, Centre(0).x, Centre(0).y);
  desk::Pump();
  ASSERT_FALSE(parent.heard.empty());
  EXPECT_EQ(parent.heard.back().message, change);
  EXPECT_EQ(parent.heard.back().wParam, 0u);
  EXPECT_EQ(parent.heard.back().code, COOLTAB_CHOSEN);
  EXPECT_EQ(strip->GetCurSel(), 0);
  // At once again on the same spot: a double click, which always tells.
  desk::ClickClient(strip->m_hWnd, Centre(0).x, Centre(0).y);
  desk::Pump();
  EXPECT_EQ(parent.heard.back().code, COOLTAB_DBLCLK);
  EXPECT_EQ(parent.heard.back().wParam, 0u);

  // Right click on an item: it becomes current, the code is the one before.
  parent.heard.clear();
  desk::ClickClient(strip->m_hWnd, Centre(2).x, Centre(2).y, desk::Button::Right);
  desk::Pump();
  bool rightUp = false;
  for (const Heard& h : parent.heard)
    if (h.message == right) {
      rightUp = true;
      EXPECT_EQ(h.wParam, 2u);
      EXPECT_EQ(h.code, 0);
    }
  EXPECT_TRUE(rightUp);
  EXPECT_EQ(strip->GetCurSel(), 2);

  // Right click where no item is: -7 and -7, the current item stays.
  parent.heard.clear();
  desk::ClickClient(strip->m_hWnd, 590, 12, desk::Button::Right);
  desk::Pump();
  ASSERT_FALSE(parent.heard.empty());
  EXPECT_EQ(parent.heard.back().message, right);
  EXPECT_EQ((int)parent.heard.back().wParam, COOLTAB_RCLICK_NOWHERE);
  EXPECT_EQ(parent.heard.back().code, COOLTAB_RCLICK_NOWHERE);
  EXPECT_EQ(strip->GetCurSel(), 2);
}

TEST_F(CoolTabTest, ItemsScrollSoTheCurrentOneIsSeen) {
  for (int i = 0; i < 40; ++i) {
    CString text;
    text.Format("板块%02d", i);
    strip->InsertItem(TCIF_TEXT, i, text, 0, 0);
  }
  strip->SetCurSel(39, TRUE);
  EXPECT_GT(strip->GetFirstVisible(), 0);
  Paint();
  CRect client;
  strip->GetClientRect(&client);
  EXPECT_LE(strip->GetItemPtr(39)->rect.right, client.right);
  // Items left of the scroll position are neither drawn nor hit.
  int index = 0;
  EXPECT_TRUE(strip->GetItemPtr(0)->rect.IsRectEmpty());
  EXPECT_NE(strip->HitTest(CPoint(8, 12), &index) == 0 && index == 0, true);
  strip->SetCurSel(0, TRUE);
  EXPECT_EQ(strip->GetFirstVisible(), 0);
}

TEST_F(CoolTabTest, PaintsTheBandTheCurrentTabAndTheTexts) {
  strip->AddGroupTabs(0x1, nullptr);
  Add({"沪深A股", "上证A股"});
  strip->SetCurSel(1, TRUE);
  platform::DrawRecorder recorder(strip->m_hWnd);
  Paint();
  const platform::DrawCall* group = recorder.FindText("沪深");
  // The current tab is drawn again on top of its neighbours, highlighted.
  const platform::DrawCall* current = nullptr;
  const std::vector<platform::DrawCall> texts = recorder.Calls(platform::DrawKind::Text);
  for (const platform::DrawCall& call : texts)
    if (call.text == "上证A股") current = &call;
  const platform::DrawCall* other = recorder.FindText("沪深A股");
  ASSERT_NE(group, nullptr);
  ASSERT_NE(current, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(group->textColor, (COLORREF)0x00FFFF);
  EXPECT_EQ(other->textColor, (COLORREF)0xE9F3F7);
  EXPECT_EQ(current->textColor, (COLORREF)0x0000FF);
  // Items start after the group tab; the band along the top and the current tab's fill.
  EXPECT_GE(strip->GetItemPtr(0)->rect.left, strip->GetGroupTab(0)->rect.right);
  bool band = false, fill = false;
  for (const platform::DrawCall& call : recorder.Calls(platform::DrawKind::Fill)) {
    if (call.brushColor == 0xBEA488 && call.rect.top == 0 && call.rect.bottom == 2) band = true;
    if (call.brushColor == 0xC8D0D4 && call.rect.left < strip->GetItemPtr(1)->rect.right &&
        call.rect.right > strip->GetItemPtr(1)->rect.left)
      fill = true;
  }
  EXPECT_TRUE(band);
  EXPECT_TRUE(fill);
}

// The current tab writes its red text on its own light fill in every strip, the multi-row one of
// the information page too, where the dark strip behind it would leave the red hard to read.
TEST_F(CoolTabTest, TheCurrentTabWritesOnItsFillInOneRowAndInSeveral) {
  const DWORD kStyles[] = {COOLTAB_BOTTOM | COOLTAB_DARK, COOLTAB_TOP | COOLTAB_DARK,
                           COOLTAB_BOTTOM | COOLTAB_DARK | COOLTAB_MULTIROW};
  for (DWORD style : kStyles) {
    SCOPED_TRACE(style);
    strip->SetStripStyle(style);
    strip->DeleteAllItems();
    Add({"公司概况", "股本结构", "财务指标"});
    strip->SetCurSel(1, TRUE);
    platform::DrawRecorder recorder(strip->m_hWnd);
    Paint();
    const std::vector<platform::DrawCall> texts = recorder.Calls(platform::DrawKind::Text);
    const platform::DrawCall* current = nullptr;
    for (const platform::DrawCall& call : texts)
      if (call.text == "股本结构") current = &call;
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->textColor, (COLORREF)0x0000FF);
    const CPoint centre = strip->GetItemPtr(1)->rect.CenterPoint();
    bool filled = false;
    for (const platform::DrawCall& call : recorder.Calls(platform::DrawKind::Fill))
      filled = filled || (call.brushColor == 0xC8D0D4 && CRect(call.rect).PtInRect(centre));
    EXPECT_TRUE(filled) << "the current tab's text lies on the strip's dark background";
  }
}

// Group tabs have no column of their own: in a multi-row strip (the information page's) they keep
// their text's width rather than vanishing, and the items start after them.
TEST_F(CoolTabTest, AMultiRowStripShowsItsGroupTabs) {
  strip->SetStripStyle(COOLTAB_BOTTOM | COOLTAB_DARK | COOLTAB_MULTIROW);
  strip->DeleteAllItems();
  strip->AddGroupTabs(0x1, nullptr);
  Add({"公司概况", "股本结构", "财务指标"});
  Paint();
  ASSERT_GT(strip->GetGroupTabCount(), 0);
  const CRect group = strip->GetGroupTab(0)->rect;
  EXPECT_GT(group.Width(), 8);
  EXPECT_GE(strip->GetItemPtr(0)->rect.left, group.right);
}

// Contrast of two colours by the usual relative-luminance definition (sRGB, 1.05 / 0.05 offsets).
double Contrast(COLORREF a, COLORREF b) {
  auto luminance = [](COLORREF c) {
    auto channel = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The light strip (the information bar's) is white: every text on it is read, not only the
// current tab's; the dark strip keeps its light texts.
TEST_F(CoolTabTest, EveryTextReadsOnTheStripsBackground) {
  const struct {
    DWORD style;
    COLORREF background;
  } kStrips[] = {{COOLTAB_BOTTOM, RGB(255, 255, 255)}, {COOLTAB_BOTTOM | COOLTAB_DARK, RGB(0x48, 0x48, 0x48)}};
  for (const auto& kind : kStrips) {
    SCOPED_TRACE(kind.style);
    strip->SetStripStyle(kind.style);
    strip->DeleteAllItems();
    strip->AddGroupTabs(0x1000, nullptr);  // "^"
    strip->AddGroupTabs(0x4000, nullptr);  // "操" on the right
    Add({"信息地雷", "分类资料", "新闻"});
    strip->SetCurSel(0, TRUE);
    platform::DrawRecorder recorder(strip->m_hWnd);
    Paint();
    bool background = false;
    for (const platform::DrawCall& call : recorder.Calls(platform::DrawKind::Fill))
      background = background || call.brushColor == kind.background;
    EXPECT_TRUE(background);
    // The current tab ("信息地雷") writes on its own fill.
    for (const char* text : {"^", "操", "分类资料", "新闻"}) {
      const platform::DrawCall* drawn = recorder.FindText(text);
      ASSERT_NE(drawn, nullptr) << text;
      EXPECT_GE(Contrast(drawn->textColor, kind.background), 4.5) << text;
    }
  }
}

TEST_F(CoolTabTest, StoresTheTabsOtherThanTheCurrentOne) {
  auto store = [&]() {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      strip->Serialize(ar);
    }
    const ULONGLONG length = file.GetLength();
    BYTE* bytes = file.Detach();
    std::vector<BYTE> out(bytes, bytes + length);
    free(bytes);
    return out;
  };
  Add({"A"});
  EXPECT_EQ(store(), std::vector<BYTE>{0});
  Add({"B", "C"});
  strip->SetCurSel(1, TRUE);
  const std::vector<BYTE> want{1, 2, 0, 0, 0, 1, 'A', 0, 1, 'C', 0};
  const std::vector<BYTE> stored = store();
  EXPECT_EQ(stored, want);

  // Reading back leaves the strip's own items as they are; a truncated record ends in an error.
  CMemFile in(const_cast<BYTE*>(stored.data()), (UINT)stored.size() - 1);
  CArchive ar(&in, CArchive::load);
  bool failed = false;
  try {
    strip->Serialize(ar);
  } catch (CException* e) {
    failed = true;
    e->Delete();
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(strip->GetItemCount(), 3);
}

// In list-box mode a list of whole records stands in for the tabs: items go to it as copies, the
// selection and the count are the list's, and the operations that have no list meaning refuse.
TEST_F(CoolTabTest, ListBoxModeTakesTheItemsAsRecords) {
  Add({"一", "二"});
  ASSERT_EQ(strip->SetListMode(TRUE), 1);
  ASSERT_TRUE(strip->IsListMode());
  CQvListBoxIndex* list = strip->GetListBox();
  ASSERT_NE(list, nullptr);
  CRect client, box;
  strip->GetClientRect(&client);
  list->GetWindowRect(&box);
  EXPECT_EQ(box.Size(), client.Size());  // the list covers the strip
  EXPECT_EQ(strip->CalcSize(), CSize(-1, -1));
  strip->DeleteAllItems();
  EXPECT_EQ(list->GetCount(), 0);

  BYTE records[2][256] = {};
  strcpy(reinterpret_cast<char*>(records[0]) + 11, "公告");
  strcpy(reinterpret_cast<char*>(records[1]) + 11, "年报");
  EXPECT_EQ(strip->InsertItem(TCIF_TEXT | TCIF_PARAM, 0, "x", 0, (LPARAM)records[0]), 0);
  EXPECT_EQ(strip->InsertItem(TCIF_TEXT | TCIF_PARAM, 0, "x", 0, (LPARAM)records[1]), 1);
  EXPECT_EQ(strip->GetItemCount(), 2);
  EXPECT_EQ(strip->SetCurSel(1, FALSE), 1);
  EXPECT_EQ(strip->GetCurSel(), 1);
  EXPECT_EQ(list->GetCurSel(), 1);
  TCITEM item{};
  item.mask = TCIF_PARAM;
  ASSERT_TRUE(strip->GetItem(1, &item));
  EXPECT_NE(item.lParam, (LPARAM)records[1]);  // a copy of the record, not the caller's
  EXPECT_EQ(memcmp(reinterpret_cast<const void*>(item.lParam), records[1], 255), 0);
  item.mask = TCIF_TEXT;
  EXPECT_FALSE(strip->GetItem(1, &item));
  EXPECT_EQ(strip->GetItemPtr(0), nullptr);
  EXPECT_FALSE(strip->DeleteItem(0));
  EXPECT_EQ(strip->FindItemByData((LPARAM)records[0]), -1);

  // Off again: the list hides and the drawn tabs are back.
  EXPECT_EQ(strip->SetListMode(FALSE), 1);
  EXPECT_FALSE(strip->IsListMode());
  EXPECT_FALSE(list->IsWindowVisible());
  EXPECT_EQ(strip->GetItemCount(), 2);
}

// A companion strip is shown and hidden with its owner and adds its height while shown.
TEST_F(CoolTabTest, TheCompanionStripAddsItsHeightWhileShown) {
  const int alone = strip->CalcSize().cy;
  CTevCoolTab* companion = CTevCoolTab::Create(&parent, COOLTAB_BOTTOM);
  ASSERT_NE(companion, nullptr);
  strip->SetCompanion(companion);
  strip->ShowCompanion(FALSE, nullptr);  // no page view: nothing to lay out
  EXPECT_FALSE(companion->IsWindowVisible());
  EXPECT_EQ(strip->CalcSize().cy, alone);
  strip->ShowCompanion(TRUE, nullptr);
  EXPECT_TRUE(companion->IsWindowVisible());
  EXPECT_TRUE(companion->IsWindowEnabled());
  EXPECT_EQ(strip->CalcSize().cy, alone + companion->CalcSize().cy);
}

// The information page's title strip hears what was hit: a tab by its index, the "^" tab and the
// server item by their keys.
// The right-hand buttons: made by the style bits, laid out from the right end in a fixed order
// with widths in units of one character; 1201 is made but never shown, only 页面 drops down.
TEST_F(CoolTabTest, ButtonsFollowTheStyleBitsFromTheRightEnd) {
  struct Case {
    DWORD style;
    std::vector<UINT> laidOut;  // rightmost first
  };
  const Case cases[] = {
      {0, {}},
      {COOLTAB_PAGES_BUTTON | COOLTAB_SETTINGS_BUTTON, {1204, 1208}},
      {COOLTAB_LIST_BUTTON | COOLTAB_NOTIFY_BUTTON | COOLTAB_PAGES_BUTTON | COOLTAB_ORDER_BUTTON | COOLTAB_PHONE_BUTTON |
           COOLTAB_SETTINGS_BUTTON,
       {1202, 1203, 1204, 1205, 1206, 1208}},
  };
  // Widths in characters, the arrow with 4 pixels more.
  auto units = [](UINT id) { return id == 1204 ? 4 : id == 1205 || id == 1208 ? 3 : id == 1206 ? 5 : 1; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CTevCoolTab* made = CTevCoolTab::Create(&parent, COOLTAB_BOTTOM | c.style);
    ASSERT_NE(made, nullptr);
    made->MoveWindow(0, 40, 600, 24);
    for (UINT id : {1201u, 1202u}) {
      ASSERT_NE(made->GetButton(id), nullptr) << id;
      EXPECT_EQ(made->GetButton(id)->IsWindowVisible() != 0, id == 1202 && (c.style & COOLTAB_LIST_BUTTON)) << id;
    }
    const CPtrArray& shown = made->GetVisibleButtons();
    ASSERT_EQ((size_t)shown.GetSize(), c.laidOut.size());
    int right = 600, unit = 0;
    for (size_t i = 0; i < c.laidOut.size(); ++i) {
      auto* button = static_cast<CCoolTabButton*>(shown[(INT_PTR)i]);
      EXPECT_EQ((UINT)button->GetDlgCtrlID(), c.laidOut[i]);
      EXPECT_TRUE(button->IsWindowVisible());
      EXPECT_EQ(button->HasDropDownMenu(), c.laidOut[i] == 1204);
      CRect r;
      button->GetWindowRect(&r);
      made->ScreenToClient(&r);
      EXPECT_EQ(r.right, right);
      right = r.left;
      const int width = r.Width() - (c.laidOut[i] == 1202 ? 4 : 0);
      if (unit == 0) unit = width / units(c.laidOut[i]);
      EXPECT_EQ(width, unit * units(c.laidOut[i])) << c.laidOut[i];
    }
    for (UINT id : {1203u, 1204u, 1205u, 1206u, 1208u}) {
      const bool wanted = std::find(c.laidOut.begin(), c.laidOut.end(), id) != c.laidOut.end();
      EXPECT_EQ(made->GetButton(id) != nullptr, wanted) << id;
    }
    delete made;
  }
}

TEST_F(CoolTabTest, TheNoticeButtonTellsTheParentTheCurrentTab) {
  CTevCoolTab* made = CTevCoolTab::Create(&parent, COOLTAB_BOTTOM | COOLTAB_NOTIFY_BUTTON);
  ASSERT_NE(made, nullptr);
  made->MoveWindow(0, 40, 600, 24);
  made->InsertItem(TCIF_TEXT, 0, "一", 0, 0);
  made->InsertItem(TCIF_TEXT, 1, "二", 0, 0);
  made->SetCurSel(1, TRUE);
  CCoolTabButton* notice = made->GetButton(ID_COOLTAB_NOTIFY);
  ASSERT_NE(notice, nullptr);
  CRect r;
  notice->GetClientRect(&r);
  desk::ClickClient(notice->m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  desk::Pump();
  ASSERT_FALSE(parent.heard.empty());
  EXPECT_EQ(parent.heard.back().message, CoolTabChangeMessage());
  EXPECT_EQ(parent.heard.back().wParam, 1u);
  EXPECT_EQ(parent.heard.back().code, COOLTAB_NOTIFY_PRESSED);
  delete made;
}

// The configured button keeps caption, target and kind only from a complete value; its text stays.
TEST_F(CoolTabTest, TheConfiguredButtonTakesOnlyACompleteValue) {
  struct Case {
    const char* value;
    int kind;
    const char* target;
  };
  const Case cases[] = {{"炒股;29878;2", 2, "29878"}, {"炒股;prog", -1, ""}, {"", -1, ""}, {"a;b;c;d", 0, "b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WriteProfileStringValue("TAB添加按钮", "1206", c.value, GetAppProfilePath());
    CTevCoolTab* made = CTevCoolTab::Create(&parent, COOLTAB_BOTTOM | COOLTAB_PHONE_BUTTON);
    ASSERT_NE(made, nullptr);
    CCoolTabButton* phone = made->GetButton(ID_COOLTAB_PHONE);
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->m_nConfigId, 1206);
    EXPECT_EQ(phone->m_nKind, c.kind);
    EXPECT_EQ(std::string(phone->m_strTarget), c.target);
    CString text;
    phone->GetWindowText(text);
    EXPECT_EQ(std::string(text), "手机炒股");
    delete made;
  }
  WriteProfileStringValue("TAB添加按钮", "1206", nullptr, GetAppProfilePath());
}

TEST(TitleCoolTab, NoticesNameThePartOfTheStripThatWasHit) {
  struct Parent : CWnd {
    std::vector<std::pair<int, TitleStripHit>> heard;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
      if (msg == CoolTabChangeMessage()) {
        const auto* notice = reinterpret_cast<const TitleStripNotice*>(lParam);
        heard.push_back({notice->code, notice->hit ? *notice->hit : TitleStripHit{-99, -99}});
      }
      return CWnd::WindowProc(msg, wParam, lParam);
    }
  } parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "p", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200, nullptr,
                              nullptr));
  BindTitleCoolTab();
  CTitleStrip* strip = CreateTitleStrip(0x88000, CRect(0, 0, 600, 24), &parent);
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(dynamic_cast<CTitleCoolTab*>(strip), nullptr);
  strip->AddGroupTabs(STRIP_GROUP_TAB | STRIP_RIGHT_BUTTON);
  strip->SetItemText(STRIP_RIGHT_BUTTON, "配置^");
  strip->InsertItem("公告", nullptr);
  strip->InsertItem("年报", nullptr);
  auto* tabs = dynamic_cast<CTevCoolTab*>(strip->GetWnd());
  CClientDC dc(tabs);
  tabs->DrawStrip(&dc);
  desk::ClickClient(tabs->m_hWnd, tabs->GetItemPtr(1)->rect.CenterPoint().x, tabs->GetItemPtr(1)->rect.CenterPoint().y);
  desk::Pump();
  ASSERT_FALSE(parent.heard.empty());
  EXPECT_EQ(parent.heard.back().first, STRIP_CHOSEN);
  EXPECT_EQ(parent.heard.back().second.part, STRIP_HIT_TAB);
  EXPECT_EQ(parent.heard.back().second.index, 1);
  EXPECT_EQ(strip->GetCurSel(), 1);
  parent.heard.clear();
  CoolTabItem* caret = tabs->GetGroupTab(0);
  ASSERT_NE(caret, nullptr);
  desk::ClickClient(tabs->m_hWnd, caret->rect.CenterPoint().x, caret->rect.CenterPoint().y, desk::Button::Right);
  desk::Pump();
  ASSERT_FALSE(parent.heard.empty());
  EXPECT_EQ(parent.heard.back().first, STRIP_RCLICK);
  EXPECT_EQ(parent.heard.back().second.part, STRIP_GROUP_TAB);
  strip->Destroy();
  parent.DestroyWindow();
  desk::Pump();
}

}  // namespace
