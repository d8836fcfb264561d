// The hot-key control takes a key with the modifiers held and the owner's rules; the date-time
// picker shows its date in the owner's format, changes the selected field by keys and digits within
// its range, and picks a day from its drop-down calendar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace desk = platform::desktop;

namespace {

class CPickerHost : public CWnd {
public:
  std::vector<UINT> commands;
  std::vector<SYSTEMTIME> changes;
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(HIWORD(wParam));
    return TRUE;
  }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    auto* hdr = (NMHDR*)lParam;
    if (hdr->code == DTN_DATETIMECHANGE) changes.push_back(((NMDATETIMECHANGE*)lParam)->st);
    *pResult = 0;
    return TRUE;
  }
};

struct PickerTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CPickerHost host;
  void SetUp() override {
    platform::RegisterControlClasses();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  }
};

TEST_F(PickerTest, HotKeyControlTakesTheKeyWithItsModifiers) {
  CHotKeyCtrl hot;
  ASSERT_TRUE(hot.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 30), &host, 26228));
  hot.SetHotKey(0x7A, HOTKEYF_CONTROL);
  EXPECT_EQ(hot.GetHotKey(), 0x27Au);  // Ctrl+F11 as the option stores it
  hot.SetFocus();
  desk::KeyDown(VK_CONTROL);
  desk::KeyDown(VK_SHIFT);
  desk::PressKey('Q');
  desk::KeyUp(VK_SHIFT);
  desk::KeyUp(VK_CONTROL);
  desk::Pump();
  WORD vk, mods;
  hot.GetHotKey(vk, mods);
  EXPECT_EQ(vk, 'Q');
  EXPECT_EQ(mods, HOTKEYF_CONTROL | HOTKEYF_SHIFT);
  EXPECT_FALSE(host.commands.empty());
  EXPECT_EQ(host.commands.back(), (UINT)EN_CHANGE);

  // A bare key is not accepted: the owner's default modifiers take its place.
  hot.SetRules(HKCOMB_NONE | HKCOMB_S, HOTKEYF_CONTROL | HOTKEYF_ALT);
  desk::PressKey('A');
  desk::Pump();
  EXPECT_EQ(hot.GetHotKey(), (DWORD)MAKEWORD('A', HOTKEYF_CONTROL | HOTKEYF_ALT));
  desk::PressKey(VK_BACK);
  desk::Pump();
  EXPECT_EQ(hot.GetHotKey(), 0u);
}

TEST_F(PickerTest, DatePickerShowsTheFormatAndChangesFieldsWithinItsRange) {
  CDateTimeCtrl date;
  ASSERT_TRUE(date.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 250, 32), &host, 10259));
  SYSTEMTIME t{2026, 12, 0, 13, 9, 30, 0, 0};
  ASSERT_TRUE(date.SetTime(&t));
  CString text;
  date.GetWindowText(text);
  EXPECT_EQ(text, CString("2026-12-13"));
  date.SetFormat("yyyy年MM月dd日 dddd");
  date.GetWindowText(text);
  EXPECT_EQ(text, CString("2026年12月13日 星期日"));
  // A double-byte character whose second byte is a field letter stays literal.
  date.SetFormat("yyyy廳M");
  date.GetWindowText(text);
  EXPECT_EQ(text, CString("2026廳12"));

  date.SetFormat("yyyy-MM-dd dddd");
  SYSTEMTIME range[2] = {{1978, 1, 0, 1, 0, 0, 0, 0}, {2038, 1, 0, 1, 0, 0, 0, 0}};
  ASSERT_TRUE(DateTime_SetRange(date.m_hWnd, GDTR_MIN | GDTR_MAX, range));
  date.SetFocus();
  desk::PressKey(VK_RIGHT);  // to the month
  desk::PressKey(VK_UP);     // December wraps to January
  desk::Pump();
  SYSTEMTIME got{};
  ASSERT_EQ(date.GetTime(&got), (DWORD)GDT_VALID);
  EXPECT_EQ(got.wMonth, 1);
  EXPECT_EQ(got.wYear, 2026);
  EXPECT_EQ(got.wDayOfWeek, 2);  // 2026-01-13 is a Tuesday
  ASSERT_EQ(host.changes.size(), 1u);
  EXPECT_EQ(host.changes[0].wMonth, 1);

  desk::PressKey(VK_RIGHT);  // to the day
  desk::TypeText("31");
  desk::Pump();
  date.GetTime(&got);
  EXPECT_EQ(got.wDay, 31);
  desk::PressKey(VK_HOME);
  desk::TypeText("2040");
  desk::Pump();
  date.GetTime(&got);
  EXPECT_EQ(got.wYear, 2038);  // kept within the range
  EXPECT_EQ(got.wMonth, 1);
  EXPECT_EQ(got.wDay, 1);

  CTime lo, hi;
  EXPECT_EQ(date.GetRange(&lo, &hi), (DWORD)(GDTR_MIN | GDTR_MAX));
  EXPECT_EQ(lo.GetYear(), 1978);
}

TEST_F(PickerTest, DropDownCalendarPicksADay) {
  CDateTimeCtrl date;
  ASSERT_TRUE(date.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 200, 32), &host, 77));
  SYSTEMTIME t{2026, 12, 0, 13, 0, 0, 0, 0};
  date.SetTime(&t);
  CRect client;
  date.GetClientRect(&client);
  desk::ClickClient(date.m_hWnd, client.right - 5, client.CenterPoint().y);
  desk::Pump();
  HWND cal = (HWND)date.SendMessage(DTM_GETMONTHCAL);
  ASSERT_NE(cal, nullptr);
  EXPECT_TRUE(::IsWindowVisible(cal));
  // December 2026 starts on a Tuesday: the 1st sits in the third column of the first row.
  CRect calRect;
  ::GetWindowRect(cal, &calRect);
  EXPECT_EQ(calRect.top, [&] { CRect r; date.GetWindowRect(&r); return r.bottom; }());
  int cell = 26, rowH = 18, gridTop = 22 + 18 + 2;
  desk::ClickClient(cal, 3 * cell + cell / 2, gridTop + rowH / 2);  // Wednesday the 2nd
  desk::Pump();
  EXPECT_EQ(date.SendMessage(DTM_GETMONTHCAL), 0);
  SYSTEMTIME got{};
  date.GetTime(&got);
  EXPECT_EQ(got.wDay, 2);
  EXPECT_EQ(got.wDayOfWeek, 3);
  ASSERT_EQ(host.changes.size(), 1u);

  // A click outside closes it without a change.
  desk::ClickClient(date.m_hWnd, client.right - 5, client.CenterPoint().y);
  desk::Pump();
  ASSERT_NE(date.SendMessage(DTM_GETMONTHCAL), 0);
  desk::Click(5, 5);
  desk::Pump();
  EXPECT_EQ(date.SendMessage(DTM_GETMONTHCAL), 0);
  EXPECT_EQ(host.changes.size(), 1u);
}

}  // namespace
