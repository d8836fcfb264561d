// The alarm list and the settings sheet on the headless desktop: quotes checked only while the
// alarm runs, new rows marked and sounded, and a confirmation that changes the engine whole or
// not at all.
#include "jobs/alarm/DlgHQAlarmList.h"
#include "jobs/alarm/HQAlarmSetSheet.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "chartbase/SettingsFiles.h"
#include "market/Packets.h"
#include "pageframe/PageFrameLinks.h"
#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "globals/Messages.h"
#include "market/tests/MarketFixture.h"
#include "pageframe/HostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"

namespace {

// One object fills both host roles: it counts alarm sounds instead of playing them, and the
// inherited answers and asked lists let a test choose the reply to a message box and read its
// text.
struct RecordingHost : AnsweringDialogHost, CAlarmHost {
  int sounds = 0;
  void PlayAlarmSound(LPCSTR) override { ++sounds; }
};

// Lays out an answer with one quote: a 20-byte head with the type at 0 and the record count at 16,
// then a 144-byte record with the code first and the last price at 44. Prices are thousandths, so
// 10500 means 10.500; the minute stays 0, which the list shows as 09:30.
std::vector<BYTE> QuoteAnswer(const char* code, int last) {
  std::vector<BYTE> a(20 + 144, 0);
  const WORD type = 0x0A03;
  memcpy(&a[0], &type, 2);
  const int count = 1;
  memcpy(&a[16], &count, 4);
  CodeInfo c;
  FillCode(c, 0x1101, code);
  memcpy(&a[20], &c, 8);
  memcpy(&a[20 + 44], &last, 4);
  return a;
}

class AlarmDialogsTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    AddTestMarket(0x1100, {MakeTypeEntry("上证A股", 0x1101, 0, 2)},
                  {{0x1101, "600000", "浦发银行", "PFYH", 10000}, {0x1101, "600001", "邯郸钢铁", "HDGT", 5000}});
    BindHost<CDialogHost>(&host);
    BindHost<CAlarmHost>(&host);
    // Both flags live outside the dialogs, so every test has to start from stopped and without the
    // pop-up.
    SetAlarmRunning(-1);
    SetAlarmShowOnHit(0);
    path = GetSpecialPath(SF_SETTING) + "HqAlarm.Dat";
  }
  void TearDown() override {
    // Pending messages are handled while the hosts are still bound; then the hosts are unbound,
    // because the host member dies with the fixture.
    platform::desktop::Pump();
    BindHost<CDialogHost>(nullptr);
    BindHost<CAlarmHost>(nullptr);
    MarketTest::TearDown();
  }
  // Returns what the list's handler answers. The notice only points into the vector, so the bytes
  // must stay alive until the synchronous SendMessage returns.
  LRESULT Deliver(CDlgHQAlarmList& list, std::vector<BYTE>& answer) {
    CommNotice notice{};
    notice.nStage = COMM_STAGE_COMPLETE;
    notice.pData = answer.data();
    notice.nReceived = (int)answer.size();
    return list.SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  }
  static int Image(CListCtrl& list, int row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list.GetItem(&item);
    return item.iImage;
  }
  // A high of 999999 keeps the new-high condition from firing at the prices used here; hits come
  // from the break price and the percentage.
  AlarmRecord Watch(const char* code, double upper) {
    AlarmRecord r;
    FillCode(r.code, 0x1101, code);
    r.upper = upper;
    r.high = 999999;
    return r;
  }
  RecordingHost host;
  CString path;
};

TEST_F(AlarmDialogsTest, QuotesAreCheckedOnlyWhileTheAlarmRunsAndNewRowsAreMarked) {
  CDlgHQAlarmList list(nullptr, path);
  ASSERT_TRUE(list.Create(IDD_HQ_ALARM_LIST, nullptr));
  list.m_alarm.m_records.Add(Watch("600000", 10));
  std::vector<BYTE> first = QuoteAnswer("600000", 10500);
  EXPECT_EQ(Deliver(list, first), 0);  // stopped
  EXPECT_EQ(list.m_alarm.m_hits.GetSize(), 0);

  SetAlarmRunning(1);
  EXPECT_EQ(Deliver(list, first), 1);
  EXPECT_EQ(list.m_alarm.m_hits.GetSize(), 1);
  EXPECT_EQ(list.m_hitList.GetItemCount(), 0);  // without the pop-up flag the list waits
  EXPECT_EQ(host.sounds, 0);

  SetAlarmShowOnHit(1);
  // Against the close of 10.000 the first price rose exactly 5 percent, which is not above the
  // threshold of 5. 10.600 is 6 percent up and adds the rise to the break, so it makes a different
  // hit.
  std::vector<BYTE> second = QuoteAnswer("600000", 10600);
  EXPECT_EQ(Deliver(list, second), 1);
  // The hit that waited while the flag was off appears together with the new one.
  ASSERT_EQ(list.m_hitList.GetItemCount(), 2);
  EXPECT_TRUE(list.IsWindowVisible());
  EXPECT_GE(host.sounds, 1);
  EXPECT_STREQ((LPCSTR)list.m_hitList.GetItemText(1, 1), "浦发银行");
  EXPECT_STREQ((LPCSTR)list.m_hitList.GetItemText(1, 3), "10.600");
  EXPECT_STREQ((LPCSTR)list.m_hitList.GetItemText(1, 2), "09:30");

  // The same answer again: no new hit, no refresh.
  const int sounds = host.sounds;
  Deliver(list, second);
  EXPECT_EQ(host.sounds, sounds);
  list.ShowHits(FALSE);
  EXPECT_EQ(Image(list.m_hitList, 1), 0);
  // Appending to m_hits directly gives a third row without another quote; only the row beyond
  // those already shown may carry image 3.
  list.m_alarm.m_hits.Add(list.m_alarm.m_hits[0]);
  list.ShowHits(TRUE);
  EXPECT_EQ(Image(list.m_hitList, 1), 0);
  EXPECT_EQ(Image(list.m_hitList, 2), 3);

  host.answers = {IDNO};
  list.OnClear();
  EXPECT_EQ(list.m_alarm.m_hits.GetSize(), 3);
  host.answers = {IDYES};
  list.OnClear();
  EXPECT_EQ(list.m_hitList.GetItemCount(), 0);
  EXPECT_FALSE(list.GetDlgItem(IDC_ALARM_CLEAR)->IsWindowEnabled());

  CCodeInfoArray codes;
  EXPECT_EQ(list.SendMessage(g_nMsgCompileData, 7, (LPARAM)&codes), 1);
  EXPECT_EQ(list.SendMessage(g_nMsgCompileData, 5, 0), 1);
  list.DestroyWindow();
}

// Every cell of the hit list shows its whole text: the code beside its mark, the price, the reason.
TEST_F(AlarmDialogsTest, TheHitListsColumnsShowTheirWholeTexts) {
  CDlgHQAlarmList list(nullptr, path);
  ASSERT_TRUE(list.Create(IDD_HQ_ALARM_LIST, nullptr));
  list.m_alarm.m_records.Add(Watch("600000", 10));
  SetAlarmRunning(1);
  SetAlarmShowOnHit(1);
  // 14.135 is 41 percent above the close, so the row holds a price with three decimals and a
  // reason joined from the break and the rise.
  std::vector<BYTE> answer = QuoteAnswer("600000", 14135);
  ASSERT_EQ(Deliver(list, answer), 1);
  list.ShowHits(TRUE);  // the new row carries its mark
  CListCtrl& hits = list.m_hitList;
  ASSERT_GT(hits.GetItemCount(), 0);
  EXPECT_STREQ((LPCSTR)hits.GetItemText(0, 3), "14.135");
  const int columns = hits.GetHeaderCtrl()->GetItemCount();
  for (int row = 0; row < hits.GetItemCount(); ++row)
    for (int column = 0; column < columns; ++column) {
      const CString text = hits.GetItemText(row, column);
      CRect cell;
      // The layer's list view keeps 2 pixels each side of a label and 6 each side of a sub-item.
      if (column == 0) {
        // LVIR_LABEL leaves out the icon, so the width of the mark is not counted as room for the
        // code.
        hits.GetItemRect(row, &cell, LVIR_LABEL);
        cell.DeflateRect(2, 0);
      } else {
        hits.GetSubItemRect(row, column, LVIR_LABEL, cell);
        cell.DeflateRect(6, 0);
      }
      EXPECT_GE(cell.Width(), hits.GetStringWidth(text)) << "row " << row << " column " << column << ": " << text;
    }
  list.DestroyWindow();
}

// The whole text must be a number: surrounding spaces are dropped and an empty text counts as 0,
// but a percent sign or an exponent refuses it instead of yielding the digits before it.
TEST(AlarmNumbers, OnlyDigitsOnePointAndALeadingMinus) {
  struct Case {
    const char* text;
    BOOL valid;
    double value;
  } cases[] = {{" 12.5 ", TRUE, 12.5}, {"", TRUE, 0}, {"-5", TRUE, -5}, {"1-2", FALSE, 0}, {"1.2.3", FALSE, 0},
               {"5%", FALSE, 0},       {".5", TRUE, 0.5}, {"1e3", FALSE, 0}};
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(ParseAlarmNumber(c.text, &value), c.valid) << c.text;
    if (c.valid) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
}

// An invalid ticked threshold refuses the whole confirmation: mask, thresholds and the stock list
// of the engine stay, the file is not written. An unticked threshold is not looked at.
TEST_F(AlarmDialogsTest, TheSheetAppliesEverythingOrNothing) {
  CQvAlarmManager alarm(path);
  alarm.m_records.Add(Watch("600000", 10));
  CHQAlarmSetSheet sheet("预警设置", nullptr, 0, &alarm);
  ASSERT_TRUE(sheet.Create(nullptr));
  // It opens on the stock page, enabled, with the focus in its list: keys typed go to the page.
  EXPECT_EQ(sheet.GetActivePage(), &sheet.m_stockPage);
  EXPECT_TRUE(sheet.m_stockPage.IsWindowEnabled());
  EXPECT_EQ(::GetFocus(), sheet.m_stockPage.m_stockList.m_hWnd);
  sheet.SetActivePage(&sheet.m_conditionPage);
  CHQAlarmSetPageCon& con = sheet.m_conditionPage;
  ASSERT_TRUE(::IsWindow(con.m_hWnd));
  // The page has the height of its template below the tabs.
  CRect pageRect, templ(0, 0, 264, 174);
  // templ starts in dialog units and becomes pixels through MapDialogRect; the comparison leaves 2
  // pixels for rounding.
  con.GetWindowRect(&pageRect);
  ::MapDialogRect(sheet.m_hWnd, &templ);
  EXPECT_GE(pageRect.Height(), templ.Height() - 2);
  EXPECT_STREQ((LPCSTR)[&] { CString t; con.GetDlgItemText(10174, t); return t; }(), "50.00");
  // Index 1 is 600001, closed at 5.000. The page keeps the added stock to itself until Confirm
  // succeeds, when it reaches the engine with an upper price 5 percent higher, 5.25.
  ASSERT_TRUE(sheet.m_stockPage.AddStock(GetMarketList(0x1100)->GetStock(1)));
  EXPECT_FALSE(sheet.m_stockPage.AddStock(GetMarketList(0x1100)->GetStock(1)));
  EXPECT_NE(host.asked.back().find("已经存在"), std::string::npos);

  con.CheckDlgButton(10133, BST_CHECKED);   // halt on
  con.SetDlgItemText(10171, "7");           // rise
  con.SetDlgItemText(10175, "abc");         // bid/ask difference, invalid and ticked
  host.asked.clear();
  EXPECT_FALSE(sheet.Confirm());
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_STREQ(host.asked[0].c_str(), "请输入正确的委差数据");
  EXPECT_EQ(alarm.m_nConditionMask, ALARM_DEFAULT_MASK);
  EXPECT_EQ(alarm.m_thresholds[ALARM_T_RISE], 5);
  EXPECT_EQ(alarm.m_thresholds[ALARM_T_BID_ASK_DIFFERENCE], 500);
  EXPECT_EQ(alarm.m_records.GetSize(), 1);
  // The engine also writes its file when it is destroyed, so this check means something only while
  // alarm is still alive.
  EXPECT_FALSE(FileExists(path));

  con.CheckDlgButton(10141, BST_UNCHECKED);  // the bad text no longer counts
  EXPECT_TRUE(sheet.Confirm());
  // The halt bit joins and the difference bit goes. The threshold behind the unticked box keeps
  // its 500, since its text is not read.
  EXPECT_EQ(alarm.m_nConditionMask, (ALARM_DEFAULT_MASK | ALARM_HALT) & ~ALARM_BID_ASK_DIFFERENCE);
  EXPECT_EQ(alarm.m_thresholds[ALARM_T_RISE], 7);
  EXPECT_EQ(alarm.m_thresholds[ALARM_T_BID_ASK_DIFFERENCE], 500);
  ASSERT_EQ(alarm.m_records.GetSize(), 2);
  EXPECT_DOUBLE_EQ(alarm.m_records[1].upper, 5.25);
  EXPECT_TRUE(FileExists(path));

  con.OnSystemDefaults();
  CString text;
  con.GetDlgItemText(10176, text);
  EXPECT_STREQ((LPCSTR)text, "0.10");
  EXPECT_EQ(con.IsDlgButtonChecked(10133), (UINT)BST_UNCHECKED);
  sheet.DestroyWindow();
}

// The dialog edits the record it was given in place. In the first case the upper price 11 is fine
// but the lower is refused, so 11 must not be stored either. The accepted case stands last because
// the refused ones compare with the starting prices.
TEST_F(AlarmDialogsTest, BreakPricesChangeTogetherAndNeverBelowZero) {
  AlarmRecord record = Watch("600000", 10.5);
  record.lower = 9.5;
  struct Case {
    const char* upper;
    const char* lower;
    const char* message;  // null: taken
  } cases[] = {{"11", "-1", "下破价不能小于0,请重新输入!"}, {"1x", "9", "上破价输入不合法!"}, {"-2", "9", "上破价不能小于0,请重新输入!"},
               {" 12.25", "", nullptr}};
  for (const Case& c : cases) {
    CDlgHQAlarmParam dialog(nullptr, &record);
    ASSERT_TRUE(dialog.Create(IDD_ALARM_PARAM, nullptr));
    dialog.SetDlgItemText(IDC_PARAM_UPPER, c.upper);
    dialog.SetDlgItemText(IDC_PARAM_LOWER, c.lower);
    host.asked.clear();
    dialog.OnOK();
    if (c.message) {
      ASSERT_EQ(host.asked.size(), 1u) << c.upper;
      EXPECT_STREQ(host.asked[0].c_str(), c.message);
      EXPECT_DOUBLE_EQ(record.upper, 10.5);
      EXPECT_DOUBLE_EQ(record.lower, 9.5);
    } else {
      EXPECT_TRUE(host.asked.empty());
      EXPECT_DOUBLE_EQ(record.upper, 12.25);
      EXPECT_DOUBLE_EQ(record.lower, 0);
    }
    // A refused entry leaves the dialog open, while an accepted one may already have closed its
    // window.
    if (::IsWindow(dialog.m_hWnd)) dialog.DestroyWindow();
  }
}

}  // namespace
