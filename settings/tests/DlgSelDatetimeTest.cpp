// "设置更改" run modally on the headless desktop over a result grid's job record and scope: what it
// shows, what OK writes back and how it ends, and the scope handed to it by the range dialog.
#include "settings/DlgSelDatetime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/TextIntPair.h"
#include "globals/Messages.h"
#include "grid/reports/GridAnalysis.h"
#include "pageframe/HostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "win32/PickerControls.h"

namespace {


// Each time the modal dialog waits for input, the next step runs on it; with no step left the
// dialog is closed, so a refused OK cannot hang the test.
std::vector<std::function<void(CDlgSelDatetime&)>> g_steps;
CDlgSelDatetime* g_dialog = nullptr;
HHOOK g_hook = nullptr;
LRESULT CALLBACK StepWhenIdle(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_ENTERIDLE && sent->wParam == MSGF_DIALOGBOX && g_dialog) {
    if (g_steps.empty()) {
      ::PostMessage(g_dialog->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    } else {
      auto step = g_steps.front();
      g_steps.erase(g_steps.begin());
      step(*g_dialog);
    }
    // Wakes the modal loop, which waits for a message before it looks whether it should end.
    ::PostMessage(g_dialog->m_hWnd, WM_NULL, 0, 0);
  }
  return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

int DateOf(CWnd* picker) {
  SYSTEMTIME day{};
  if (picker->SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)&day) != GDT_VALID) return 0;
  return day.wYear * 10000 + day.wMonth * 100 + day.wDay;
}
void SetDate(CWnd* picker, int date) {
  SYSTEMTIME day{};
  day.wYear = (WORD)(date / 10000), day.wMonth = (WORD)(date / 100 % 100), day.wDay = (WORD)(date % 100);
  picker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&day);
}
void Click(CDlgSelDatetime& d, UINT id) {
  if (id != IDOK && id != IDCANCEL) d.CheckDlgButton(id, d.IsDlgButtonChecked(id) ? BST_UNCHECKED : BST_CHECKED);
  d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)d.GetDlgItem(id)->m_hWnd);
}

struct DlgSelDatetimeTest : ::testing::Test {
  AnsweringDialogHost host;
  CalcTask task{};
  CPtrArray scope;
  void SetUp() override {
    BindHost<CDialogHost>(&host);
    task.flags = 0x0400;
    task.endDate = 20241231;
    task.startDate = 20240102;
    for (const char* name : {"上证A股", "深证A股"}) {
      auto* item = new TextIntPair;
      item->text = name;
      item->value = 0x1101;
      scope.Add(item);
    }
  }
  void TearDown() override {
    for (INT_PTR i = 0; i < scope.GetSize(); ++i) delete static_cast<TextIntPair*>(scope[i]);
    BindHost<CDialogHost>(nullptr);
    platform::desktop::Pump();
  }
  INT_PTR Run(std::vector<std::function<void(CDlgSelDatetime&)>> steps) {
    g_steps = std::move(steps);
    // The owner is told when the dialog waits for input.
    CWnd owner;
    EXPECT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(0, 0, 400, 300), nullptr, 0));
    CDlgSelDatetime dialog(&owner, &task, &scope);
    g_dialog = &dialog;
    g_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, StepWhenIdle, nullptr, ::GetCurrentThreadId());
    const INT_PTR result = dialog.DoModal();
    ::UnhookWindowsHookEx(g_hook);
    g_dialog = nullptr;
    owner.DestroyWindow();
    return result;
  }
  std::vector<std::string> ScopeTexts() const {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < scope.GetSize(); ++i) out.push_back((LPCSTR) static_cast<TextIntPair*>(scope[i])->text);
    return out;
  }
};

// The pickers show the record's range and the static its scope; OK with nothing changed ends as
// cancelled, a start on or after the end is refused, and a new end is written back.
TEST_F(DlgSelDatetimeTest, OkWritesTheNewRangeAndRefusesAStartNotBeforeTheEnd) {
  struct Case {
    const char* what;
    int start, end;  // set on the pickers before OK
    INT_PTR result;
    int wantStart, wantEnd;
    size_t refusals;
  } cases[] = {
      {"nothing changed", 20240102, 20241231, IDCANCEL, 20240102, 20241231, 0},
      {"start on the end's day", 20241231, 20241231, IDCANCEL, 20240102, 20241231, 1},
      {"start after the end", 20241231, 20241130, IDCANCEL, 20240102, 20241231, 1},
      {"a new end", 20240102, 20241130, IDOK, 20240102, 20241130, 0},
      {"a new start", 20240601, 20241231, IDOK, 20240601, 20241231, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    task.startDate = 20240102, task.endDate = 20241231;
    host.asked.clear();
    std::string shownScope;
    int shownStart = 0, shownEnd = 0;
    const INT_PTR result = Run({[&](CDlgSelDatetime& d) {
      shownStart = DateOf(d.GetDlgItem(IDC_SELDATE_START));
      shownEnd = DateOf(d.GetDlgItem(IDC_SELDATE_END));
      CString text;
      d.GetDlgItemText(IDC_SELDATE_SCOPE, text);
      shownScope = (LPCSTR)text;
      SetDate(d.GetDlgItem(IDC_SELDATE_START), c.start);
      SetDate(d.GetDlgItem(IDC_SELDATE_END), c.end);
      Click(d, IDOK);
    }});
    EXPECT_EQ(shownStart, 20240102);
    EXPECT_EQ(shownEnd, 20241231);
    EXPECT_EQ(shownScope, "上证A股,深证A股");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(task.startDate, c.wantStart);
    EXPECT_EQ(task.endDate, c.wantEnd);
    EXPECT_EQ(host.asked.size(), c.refusals);
    if (c.refusals) {
      EXPECT_EQ(host.asked[0], "起始时间设置错误。");
    }
  }
}

// A record of one calculation date: no start picker nor its labels; the end picker takes the place
// of "从", 3 pixels higher; its date is all OK writes.
TEST_F(DlgSelDatetimeTest, WithoutAStartDateOnlyTheEndPickerShowsWhereTheRangeBegan) {
  task.startDate = 0;
  CRect label, picker, before;
  bool startShown = true, labelsShown = true;
  const INT_PTR result = Run({[&](CDlgSelDatetime& d) {
    startShown = d.GetDlgItem(IDC_SELDATE_START)->IsWindowVisible();
    labelsShown = d.GetDlgItem(IDC_SELDATE_FROM)->IsWindowVisible() || d.GetDlgItem(IDC_SELDATE_TO)->IsWindowVisible();
    d.GetDlgItem(IDC_SELDATE_FROM)->GetWindowRect(&label);
    d.GetDlgItem(IDC_SELDATE_END)->GetWindowRect(&picker);
    d.GetDlgItem(IDC_SELDATE_START)->GetWindowRect(&before);
    SetDate(d.GetDlgItem(IDC_SELDATE_END), 20241115);
    Click(d, IDOK);
  }});
  EXPECT_FALSE(startShown);
  EXPECT_FALSE(labelsShown);
  EXPECT_EQ(picker.left, label.left);
  EXPECT_EQ(picker.top, before.top - 3) << "the pickers share a row in the template";
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(task.endDate, 20241115);
  EXPECT_EQ(task.startDate, 0);
}

// 精确除权 is written on OK; the two small boxes change the record at once, even when the dialog is
// then cancelled.
TEST_F(DlgSelDatetimeTest, TheExRightsBoxIsWrittenOnOkAndTheHitBoxesAtOnce) {
  EXPECT_EQ(Run({[](CDlgSelDatetime& d) {
              Click(d, IDC_SELDATE_EXACT);
              Click(d, IDOK);
            }}),
            IDOK);
  EXPECT_EQ(task.flags & 0x0020, 0x0020);
  EXPECT_EQ(Run({[](CDlgSelDatetime& d) {
              EXPECT_EQ(d.IsDlgButtonChecked(IDC_SELDATE_EXACT), BST_CHECKED);
              Click(d, IDC_SELDATE_ALL_HITS);
              Click(d, IDC_SELDATE_TOGETHER);
              Click(d, IDCANCEL);
            }}),
            IDCANCEL);
  EXPECT_EQ(task.flags & 0x1800, 0x1800);
  EXPECT_EQ(task.flags & 0x0400, 0x0400);
  Run({[](CDlgSelDatetime& d) {
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_SELDATE_ALL_HITS), BST_CHECKED);
    Click(d, IDC_SELDATE_ALL_HITS);
    Click(d, IDCANCEL);
  }});
  EXPECT_EQ(task.flags & 0x1800, 0x0800);
}

// The range dialog reads the working copy ("Compile Data" 3) and hands a new scope over (1): the
// static lists it, and OK rebuilds the caller's scope from it; a scope of the same names in another
// order is no change.
TEST_F(DlgSelDatetimeTest, AScopeHandedOverIsListedAndBecomesTheCallersOnOk) {
  TextIntPair sector{"银行", -1}, market{"上证A股", 0x1101};
  CPtrArray chosen;
  chosen.Add(&sector);
  chosen.Add(&market);
  std::string listed;
  INT_PTR workingCount = -1;
  EXPECT_EQ(Run({[&](CDlgSelDatetime& d) {
              workingCount = reinterpret_cast<CPtrArray*>(d.SendMessage(g_nMsgCompileData, 3, 0))->GetSize();
              d.SendMessage(g_nMsgCompileData, 1, (LPARAM)&chosen);
              CString text;
              d.GetDlgItemText(IDC_SELDATE_SCOPE, text);
              listed = (LPCSTR)text;
              Click(d, IDOK);
            }}),
            IDOK);
  EXPECT_EQ(workingCount, 2);
  EXPECT_EQ(listed, "银行,上证A股");
  EXPECT_EQ(ScopeTexts(), (std::vector<std::string>{"银行", "上证A股"}));
  EXPECT_EQ(static_cast<TextIntPair*>(scope[0])->value, -1);

  TextIntPair bank{"银行", -1};
  CPtrArray reordered;
  reordered.Add(&market);
  reordered.Add(&bank);
  EXPECT_EQ(Run({[&](CDlgSelDatetime& d) {
              d.SendMessage(g_nMsgCompileData, 1, (LPARAM)&reordered);
              Click(d, IDOK);
            }}),
            IDCANCEL);
  EXPECT_EQ(ScopeTexts(), (std::vector<std::string>{"上证A股", "银行"}));
}

}  // namespace
