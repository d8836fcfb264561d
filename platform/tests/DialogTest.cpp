// Dialogs from templates: the keyboard moves between controls, a dialog procedure's EndDialog value
// comes back, initial combo data fills the lists, and data exchange stops at the first field that
// does not parse. The modal runs of the program's own templates are tested with the resources.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace desk = platform::desktop;

namespace {

enum { IDC_NAME = 1001, IDC_COUNT = 1002, IDC_LATER = 1003, IDC_SHOW = 1004, IDD_ASK = 7001, IDD_DATA = 7002,
       IDD_LIST = 7003, IDC_KINDS = 1005, IDD_BOXED = 7004, IDC_PHONE = 1006, IDC_USER = 1007 };

// Templates written as the program's resources write them.
const platform::DialogItem kAskItems[] = {
    {WC_STATIC, -1, 7, 7, 120, 10, SS_LEFT, "请输入名称:"},
    {WC_EDIT, IDC_NAME, 7, 20, 120, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 7, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 60, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, "取消"},
    {WC_BUTTON, IDC_LATER, 113, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, "稍后"},
};
const platform::DialogItem kDataItems[] = {
    {WC_EDIT, IDC_NAME, 7, 7, 100, 14, WS_BORDER | WS_TABSTOP, ""},
    {WC_EDIT, IDC_COUNT, 7, 25, 100, 14, WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_SHOW, 7, 43, 100, 12, BS_AUTOCHECKBOX | WS_TABSTOP, "显示"},
    {WC_BUTTON, IDOK, 7, 60, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
};
const platform::DialogItem kListItems[] = {
    {WC_COMBOBOX, IDC_KINDS, 7, 7, 100, 80, CBS_DROPDOWNLIST | WS_TABSTOP, nullptr},
    {WC_BUTTON, IDOK, 7, 25, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
};
// Edits inside a group box made before them, as the reservation dialog lays them out.
const platform::DialogItem kBoxedItems[] = {
    {WC_BUTTON, -1, 7, 7, 150, 50, BS_GROUPBOX, "请留下您的联系方式"},
    {WC_EDIT, IDC_PHONE, 20, 20, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_EDIT, IDC_USER, 20, 36, 100, 12, ES_AUTOHSCROLL | WS_BORDER | ES_READONLY, ""},
};
const platform::DialogTemplate kTemplates[] = {
    {IDD_BOXED, WS_POPUP | WS_CAPTION | DS_SETFONT, 20, 20, 165, 65, "联系", kBoxedItems, (int)std::size(kBoxedItems),
     "宋体", 9},
    {IDD_LIST, WS_POPUP | WS_CAPTION | DS_SETFONT, 20, 20, 120, 45, "类别", kListItems, (int)std::size(kListItems)},
    {IDD_ASK, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 20, 20, 170, 62, "提示", kAskItems,
     (int)std::size(kAskItems), "宋体", 9},
    {IDD_DATA, WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 20, 20, 120, 80, "数据", kDataItems, (int)std::size(kDataItems)},
};

// A dialog that, once shown and idle, acts as the user would; a step that returns false asks
// for another turn after the loop has run what it caused.
class CAskDlg : public CDialog {
public:
  std::function<bool(CAskDlg*, int)> steps;
  int step = 0;
  bool acted = false;
  int focusOn = 0;  // a control OnInitDialog gives the focus itself
  explicit CAskDlg(CWnd* parent = nullptr) : CDialog(IDD_ASK, parent) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (!focusOn) return TRUE;
    GetDlgItem(focusOn)->SetFocus();
    return FALSE;
  }
  void OnLater() { EndDialog(IDC_LATER); }
  LRESULT OnKickIdle(WPARAM, LPARAM) {
    if (!acted && steps) {
      acted = steps(this, step++);
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CAskDlg, CDialog)
  ON_BN_CLICKED(IDC_LATER, OnLater)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

struct DialogTest : ::testing::Test {
  wintest::CleanDesktop clean;
  void SetUp() override { platform::RegisterDialogTemplates(kTemplates); }
};

TEST_F(DialogTest, FocusStartsAtTheFirstTabStopAndTabMovesOn) {
  CAskDlg dlg;
  std::string typed;
  int focusAfterTab = -1, firstFocus = -1;
  dlg.steps = [&](CAskDlg* d, int step) {
    if (step == 0) {
      firstFocus = ::GetDlgCtrlID(::GetFocus());
      desk::TypeText(u8"平安");
      desk::PressKey(VK_TAB);
      return false;
    }
    char buf[32] = {};
    d->GetDlgItemText(IDC_NAME, buf, sizeof(buf));
    typed = buf;
    focusAfterTab = ::GetDlgCtrlID(::GetFocus());
    d->EndDialog(IDOK);
    return true;
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(typed, "\xC6\xBD\xB0\xB2");
  EXPECT_EQ(firstFocus, IDC_NAME);
  EXPECT_EQ(focusAfterTab, IDOK);
}

// Edits inside a group box made before them keep their borders: their frames were drawn clipped
// by every earlier sibling, so in the reservation dialog the borders vanished, and the read-only
// edit with them (grey on grey).
TEST_F(DialogTest, EditsInsideAGroupBoxKeepTheirBorders) {
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_BOXED, nullptr));
  dlg.ShowWindow(SW_SHOW);
  desk::Pump();
  const platform::Surface& screen = desk::Screen();
  for (int id : {IDC_PHONE, IDC_USER}) {
    RECT edit;
    ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, id), &edit);
    for (int y = edit.top; y < edit.bottom; ++y)
      for (int x : {(int)edit.left, (int)edit.right - 1})
        EXPECT_EQ(screen.pixels[(size_t)y * screen.width + x] & 0xFFFFFF, 0u) << id << " at " << x << "," << y;
  }
  dlg.DestroyWindow();
}

// A dialog with a menu bar still types into its focused edit.
TEST_F(DialogTest, TypingReachesTheEditOfADialogWithAMenuBar) {
  CAskDlg dlg;
  std::string typed;
  dlg.steps = [&](CAskDlg* d, int step) {
    if (step == 0) {
      HMENU bar = ::CreateMenu();
      HMENU popup = ::CreatePopupMenu();
      ::AppendMenu(popup, MF_STRING, 40001, "导入文件");
      ::AppendMenu(bar, MF_POPUP, (UINT_PTR)popup, "内容操作");
      ::SetMenu(d->m_hWnd, bar);
      d->GetDlgItem(IDC_NAME)->SetFocus();
      desk::TypeText(u8"平安ok");
      return false;
    }
    char buf[32] = {};
    d->GetDlgItemText(IDC_NAME, buf, sizeof(buf));
    typed = buf;
    d->EndDialog(IDOK);
    return true;
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(typed, "\xC6\xBD\xB0\xB2ok");
}

// A dialog that set the focus itself at initialisation keeps it when it is shown; keys go there.
TEST_F(DialogTest, AFocusSetAtInitialisationSurvivesTheShowing) {
  CAskDlg dlg;
  dlg.focusOn = IDC_LATER;
  int firstFocus = -1;
  dlg.steps = [&](CAskDlg*, int) {
    firstFocus = ::GetDlgCtrlID(::GetFocus());
    desk::PressKey(VK_SPACE);  // presses the focused button
    return true;
  };
  EXPECT_EQ(dlg.DoModal(), IDC_LATER);
  EXPECT_EQ(firstFocus, IDC_LATER);
}

INT_PTR CALLBACK PlainProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    ::PostMessage(::GetDlgItem(dlg, IDC_LATER), BM_CLICK, 0, 0);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == IDC_LATER) {
    ::EndDialog(dlg, 42);
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogTest, DialogBoxWithAProcedureReturnsWhatEndDialogGives) {
  EXPECT_EQ(::DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ASK), nullptr, PlainProc, 0), 42);
  EXPECT_EQ(::DialogBoxParam(nullptr, MAKEINTRESOURCE(4242), nullptr, PlainProc, 0), -1);  // no such template
}

// When a modal run ends, the control that had the focus in its owner has it again, whichever way
// the run went: a dialog object, a dialog procedure, a message box, or an owned popup that took
// the activation and went away.
TEST_F(DialogTest, TheFocusGoesBackToTheControlThatHadItWhenAModalRunEnds) {
  HWND owner = ::CreateWindow(wintest::LoggingClass(), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  HWND edit = ::CreateWindow(WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 20, owner, nullptr,
                             nullptr, nullptr);
  const struct {
    const char* how;
    std::function<void()> run;
  } runs[] = {
      {"dialog object",
       [&] {
         CAskDlg dlg(CWnd::FromHandle(owner));
         dlg.steps = [](CAskDlg* d, int) {
           d->EndDialog(IDOK);
           return true;
         };
         EXPECT_EQ(dlg.DoModal(), IDOK);
       }},
      {"dialog procedure", [&] { EXPECT_EQ(::DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_ASK), owner, PlainProc, 0), 42); }},
      {"message box",
       [&] {
         desk::PressKey(VK_RETURN);  // waiting before the box is up: the box takes it
         EXPECT_EQ(::MessageBox(owner, "好", "提示", MB_OK), IDOK);
       }},
      {"owned popup",
       [&] {
         HWND popup = ::CreateWindow(wintest::LoggingClass(), "popup", WS_POPUP | WS_VISIBLE, 50, 50, 80, 80, owner,
                                     nullptr, nullptr, nullptr);
         ::SetActiveWindow(popup);
         ::SetFocus(popup);
         ::DestroyWindow(popup);
       }},
  };
  for (const auto& r : runs) {
    ::SetActiveWindow(owner);
    ::SetFocus(edit);
    r.run();
    desk::Pump();
    EXPECT_EQ(::GetActiveWindow(), owner) << r.how;
    EXPECT_EQ(::GetFocus(), edit) << r.how;
  }
  ::DestroyWindow(owner);
}

class CDataDlg : public CDialog {
public:
  CDataDlg() : CDialog(IDD_DATA) {}
  CString m_name;
  int m_count = 0;
  int m_show = 0;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, m_name);
    DDV_MaxChars(pDX, m_name, 8);
    DDX_Text(pDX, IDC_COUNT, m_count);
    DDX_Check(pDX, IDC_SHOW, m_show);
  }
};

TEST_F(DialogTest, DataExchangeFillsControlsAndStopsAtTheFirstBadField) {
  CDataDlg dlg;
  dlg.m_name = "上证";
  dlg.m_count = 12;
  dlg.m_show = 1;
  ASSERT_TRUE(dlg.Create(IDD_DATA));
  CWinApp app;
  app.m_pMainWnd = &dlg;  // prompts are owned by the main window
  CString s;
  dlg.GetDlgItemText(IDC_COUNT, s);
  EXPECT_STREQ((LPCSTR)s, "12");
  EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SHOW), 1u);

  struct Case {
    const char* name;
    const char* count;
    BOOL ok;
    int value;
  };
  const Case cases[] = {
      {"number", " 42 ", TRUE, 42},
      {"negative", "-7", TRUE, -7},
      {"letters", "4x2", FALSE, -7},
      {"too big", "99999999999", FALSE, -7},
      {"empty", "", FALSE, -7},
  };
  for (const Case& c : cases) {
    dlg.SetDlgItemText(IDC_COUNT, c.count);
    dlg.SetDlgItemText(IDC_NAME, "深证");
    if (!c.ok) desk::PressKey(VK_RETURN);  // answers the prompt the bad field brings up
    EXPECT_EQ(dlg.UpdateData(TRUE), c.ok) << c.name;
    EXPECT_EQ(dlg.m_count, c.value) << c.name;
    if (!c.ok) {
      EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(IDC_COUNT)->m_hWnd) << c.name;
    }
  }
  // A name longer than its limit fails before the count is read.
  dlg.SetDlgItemText(IDC_NAME, "一二三四五");
  dlg.SetDlgItemText(IDC_COUNT, "5");
  desk::PressKey(VK_RETURN);
  EXPECT_FALSE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_count, -7);
  app.m_pMainWnd = nullptr;
  dlg.DestroyWindow();
}

// Initial combo entries as the resource compiler writes them: control, 0x0403, length, text.
const char kKindsInit[] = "\xED\x03\x03\x04\x05\0\0\0\xC9\xCF\xD6\xA4\0"    // 上证
                          "\xED\x03\x03\x04\x05\0\0\0\xC9\xEE\xD6\xA4\0"    // 深证
                          "\0";
const char kKindsCut[] = "\xED\x03\x03\x04\x05\0\0\0\xC9\xCF\xD6\xA4\0"
                         "\xED\x03\x03\x04\x40\0\0\0\xC9\xEE";  // claims 64 bytes, has 2

class CListDlg : public CDialog {
public:
  CListDlg() : CDialog(IDD_LIST) {}
  CString first, second;
  int entries = -1;
  BOOL OnInitDialog() override {
    BOOL result = CDialog::OnInitDialog();
    entries = (int)SendDlgItemMessage(IDC_KINDS, CB_GETCOUNT);
    char text[16] = {};
    if (entries == 2) {
      SendDlgItemMessage(IDC_KINDS, CB_GETLBTEXT, 0, (LPARAM)text);
      first = text;
      SendDlgItemMessage(IDC_KINDS, CB_GETLBTEXT, 1, (LPARAM)text);
      second = text;
    }
    if (result) EndDialog(IDOK);
    return result;
  }
};

TEST_F(DialogTest, InitialDataFillsCombosAndACutRecordStopsTheDialog) {
  platform::RegisterResource(nullptr, RT_DLGINIT, MAKEINTRESOURCE(IDD_LIST), kKindsInit, sizeof(kKindsInit) - 1);
  CListDlg filled;
  EXPECT_EQ(filled.DoModal(), IDOK);
  EXPECT_EQ(filled.entries, 2);
  EXPECT_STREQ((LPCSTR)filled.first, "上证");
  EXPECT_STREQ((LPCSTR)filled.second, "深证");

  platform::RegisterResource(nullptr, RT_DLGINIT, MAKEINTRESOURCE(IDD_LIST), kKindsCut, sizeof(kKindsCut) - 1);
  CListDlg cut;
  EXPECT_EQ(cut.DoModal(), -1);
  EXPECT_EQ(cut.entries, 1);  // what came before the damage stays
}

}  // namespace
