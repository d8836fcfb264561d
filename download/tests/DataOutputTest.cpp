// The export file dialog: the names a typed text comes to, the tabs a kinds mask offers with the
// name each proposes, what OK refuses (with the words a user reads) and what it hands back, the
// browse button's file dialog, and tab faults in the run log.
#include "download/DataOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace desk = platform::desktop;

namespace {

// Message boxes met while a test drives the dialog: their texts, each closed when its loop waits.
std::vector<std::string> g_boxes;
std::function<void(HWND)> g_onModal;
HHOOK g_hook = nullptr;

std::string TextOf(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

LRESULT CALLBACK WatchModals(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent && sent->message == WM_ENTERIDLE && sent->wParam != MSGF_MENU) {
    const HWND modal = (HWND)sent->lParam;
    if (::IsWindow(modal)) {
      if (g_onModal) {
        auto act = g_onModal;
        g_onModal = nullptr;
        act(modal);
      } else {
        std::string said = TextOf(modal);
        for (HWND child = ::GetWindow(modal, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
          said += "|" + TextOf(child);
        g_boxes.push_back(said);
        ::PostMessage(modal, WM_CLOSE, 0, 0);
      }
    }
  }
  return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

struct DataOutputTest : ::testing::Test {
  platform::TempFolder folder;
  std::string program;
  CWnd owner;  // modal loops tell their owner when they wait
  void SetUp() override {
    ResetProgramDirCaches();
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    program = (LPCSTR)GetProgramDir();
    g_boxes.clear();
    g_onModal = nullptr;
    g_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, WatchModals, nullptr, ::GetCurrentThreadId());
  }
  void TearDown() override {
    ::UnhookWindowsHookEx(g_hook);
    if (::IsWindow(owner.m_hWnd)) owner.DestroyWindow();
    desk::Pump();
  }
  static std::vector<std::string> Tabs(CDataOutput& dialog) {
    std::vector<std::string> tabs;
    HWND strip = ::GetDlgItem(dialog.m_hWnd, IDC_OUTPUT_TABS);
    const int count = (int)::SendMessage(strip, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      char text[64] = {};
      TCITEM item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessage(strip, TCM_GETITEM, i, (LPARAM)&item);
      tabs.push_back(text);
    }
    return tabs;
  }
  static std::string Name(CDataOutput& dialog) {
    CString text;
    dialog.GetDlgItemText(IDC_OUTPUT_NAME, text);
    return (LPCSTR)text;
  }
  // A click on a tab as the strip reports it.
  static void ChooseTab(CDataOutput& dialog, int index) {
    HWND strip = ::GetDlgItem(dialog.m_hWnd, IDC_OUTPUT_TABS);
    ::SendMessage(strip, TCM_SETCURSEL, index, 0);
    NMHDR notice{strip, IDC_OUTPUT_TABS, (UINT)TCN_SELCHANGE};
    dialog.SendMessage(WM_NOTIFY, IDC_OUTPUT_TABS, (LPARAM)&notice);
  }
  std::string RunLog() const { return folder.Exists("Setting/runlog.dat") ? folder.Read("Setting/runlog.dat") : ""; }
};

TEST_F(DataOutputTest, TypedNamesComeToAPathOfAnOfferedKindOrAreRefused) {
  CStringArray all, picture;
  for (const char* e : {".txt", ".xls", ".bmp"}) all.Add(e);
  picture.Add(".bmp");
  const int kLong = MAX_PATH;
  struct Case {
    const char* typed;
    const CStringArray* offered;
    int tab;
    OutputNameCheck check;
    std::string path;  // "~" stands for the program folder
    int tabAfter;
  } cases[] = {
      {"", &all, 0, OutputNameCheck::Empty, "", 0},
      {"   ", &all, 0, OutputNameCheck::Empty, "", 0},
      // Relative names go below the program folder; a name without extension keeps what was typed.
      {"out.txt", &all, 0, OutputNameCheck::Ok, "~out.txt", 0},
      {"report", &all, 0, OutputNameCheck::Ok, "~report.txt", 0},
      {"report", &all, 2, OutputNameCheck::Ok, "~report.bmp", 2},
      {" sub/day.xls ", &all, 0, OutputNameCheck::Ok, "~sub\\day.xls", 1},
      // The extension chooses the kind, in any case, whatever tab is selected.
      {"Z:\\data\\OUT.XLS", &all, 0, OutputNameCheck::Ok, "Z:\\data\\OUT.XLS", 1},
      {"c:\\a\\b.Bmp", &all, 1, OutputNameCheck::Ok, "c:\\a\\b.Bmp", 2},
      {"a.doc", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"a.txt", &picture, 0, OutputNameCheck::Invalid, "", 0},
      {"pic", &picture, 0, OutputNameCheck::Ok, "~pic.bmp", 0},
      // A root without a drive is the program folder's drive.
      {"\\tmp\\x.txt", &all, 0, OutputNameCheck::Ok, "Z:\\tmp\\x.txt", 0},
      {"/tmp/x.txt", &all, 0, OutputNameCheck::Ok, "Z:\\tmp\\x.txt", 0},
      // No climbing out, no characters a file name may not hold, no folder for a file.
      {"..\\..\\etc\\x.txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"sub\\..\\x.txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"a|b.txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"a?.txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"a*.txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"a<b>.txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"a\"b.txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"a\tb.txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"ab:c.txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"Z:x.txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"dir\\", &all, 0, OutputNameCheck::Invalid, "", 0},
      {".txt", &all, 0, OutputNameCheck::Invalid, "", 0},
      {"name.", &all, 0, OutputNameCheck::Invalid, "", 0},
      // Double-byte characters whose second byte is a backslash (淺) or a bar (東) are characters.
      {"淺", &all, 0, OutputNameCheck::Ok, "~淺.txt", 0},
      {"東方\\淺.xls", &all, 0, OutputNameCheck::Ok, "~東方\\淺.xls", 1},
      // Without a current tab a bare name has no extension to take.
      {"report", &all, -1, OutputNameCheck::NoTab, "", -1},
      {"report", &picture, 1, OutputNameCheck::NoTab, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    int tab = c.tab;
    CString path;
    EXPECT_EQ(ResolveOutputName(c.typed, program.c_str(), *c.offered, &tab, &path), c.check);
    std::string want = c.path;
    if (!want.empty() && want[0] == '~') want = program + want.substr(1);
    EXPECT_EQ(std::string((LPCSTR)path), want);
    EXPECT_EQ(tab, c.tabAfter);
  }
  // A path the system could not take is refused, not cut.
  int tab = 0;
  CString path;
  EXPECT_EQ(ResolveOutputName(CString('a', kLong) + ".txt", program.c_str(), all, &tab, &path), OutputNameCheck::Invalid);
}

TEST_F(DataOutputTest, TheMaskChoosesTheTabsAndEachTabProposesItsName) {
  struct Case {
    int kinds;
    std::vector<std::string> tabs;
    const char* proposed;
  } cases[] = {
      {OUTPUT_TEXT | OUTPUT_EXCEL | OUTPUT_PICTURE, {"文本文件", "Excel文件", "图形文件"}, "Qv.txt"},
      {OUTPUT_PICTURE, {"图形文件"}, "Qv.bmp"},
      {OUTPUT_EXCEL | OUTPUT_PICTURE, {"Excel文件", "图形文件"}, "Qv.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    CDataOutput dialog(nullptr, c.kinds);
    ASSERT_TRUE(dialog.Create(IDD_DATA_OUTPUT, nullptr));
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_STREQ((LPCSTR)caption, "导出文件");
    EXPECT_EQ(Tabs(dialog), c.tabs);
    EXPECT_EQ(Name(dialog), program + c.proposed);
    EXPECT_EQ(dialog.GetCurrentTab(), 0);
    dialog.DestroyWindow();
  }
  CDataOutput dialog(nullptr, OUTPUT_TEXT | OUTPUT_EXCEL | OUTPUT_PICTURE);
  ASSERT_TRUE(dialog.Create(IDD_DATA_OUTPUT, nullptr));
  ChooseTab(dialog, 2);
  EXPECT_EQ(dialog.GetCurrentTab(), 2);
  EXPECT_EQ(dialog.GetChosenKind(), OUTPUT_KIND_PICTURE);
  EXPECT_EQ(Name(dialog), program + "Qv.bmp");
  ChooseTab(dialog, 1);
  EXPECT_EQ(Name(dialog), program + "Qv.xls");
  dialog.DestroyWindow();
}

// What OK says: the box is the layer's, so the words are taken where the dialog says them.
class CSayingOutput : public CDataOutput {
 public:
  using CDataOutput::CDataOutput;
  std::vector<std::string> said;
  void Say(LPCSTR text) override {
    said.push_back(text);
    CDataOutput::Say(text);
  }
};

TEST_F(DataOutputTest, OkRefusesWhatIsNoFileNameAndHandsBackThePathAndKind) {
  CSayingOutput dialog(nullptr, OUTPUT_TEXT | OUTPUT_EXCEL | OUTPUT_PICTURE);
  ASSERT_TRUE(dialog.Create(IDD_DATA_OUTPUT, nullptr));
  struct Case {
    const char* typed;
    const char* said;
  } refused[] = {{"", "请输入文件名"}, {"report.doc", "请输入合法文件名"}, {"..\\up.txt", "请输入合法文件名"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.typed);
    g_boxes.clear();
    dialog.said.clear();
    dialog.SetDlgItemText(IDC_OUTPUT_NAME, c.typed);
    dialog.OnOK();
    EXPECT_EQ(dialog.said, std::vector<std::string>{c.said});
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "提示");
    EXPECT_TRUE(dialog.m_strFileName.IsEmpty()) << "the dialog stays for another name";
  }
  // Excel typed in capitals while the text tab is on: taken, and the Excel tab is the kind.
  g_boxes.clear();
  dialog.said.clear();
  dialog.SetDlgItemText(IDC_OUTPUT_NAME, "out.XLS");
  dialog.OnOK();
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_TRUE(dialog.said.empty());
  EXPECT_EQ(std::string((LPCSTR)dialog.m_strFileName), program + "out.XLS");
  EXPECT_EQ(dialog.GetCurrentTab(), 1);
  EXPECT_EQ(dialog.GetChosenKind(), OUTPUT_KIND_EXCEL);
  EXPECT_EQ((int)::SendMessage(::GetDlgItem(dialog.m_hWnd, IDC_OUTPUT_TABS), TCM_GETCURSEL, 0, 0), 1);
  dialog.DestroyWindow();
}

// Run as a user does: 浏览... opens the save dialog in the current folder with "Qv" proposed, a name
// typed there comes back into the field, and OK ends the dialog with that path.
TEST_F(DataOutputTest, TheBrowsedNameComesBackAndOkEndsWithIt) {
  CDataOutput dialog(&owner, OUTPUT_PICTURE);
  std::string proposed, caption;
  g_onModal = [&](HWND modal) {
    // The export dialog itself: ask for the file dialog.
    g_onModal = [&](HWND files) {
      caption = TextOf(files);
      g_onModal = [&](HWND again) {
        proposed = Name(dialog);
        ::PostMessage(again, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(again, IDOK));
      };
      // The proposed "Qv" selected and typed over.
      desk::PressKey(VK_END);
      desk::KeyDown(VK_SHIFT);
      desk::PressKey(VK_HOME);
      desk::KeyUp(VK_SHIFT);
      desk::TypeText(std::string_view("chart"));
      desk::PressKey(VK_RETURN);
    };
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_OUTPUT_BROWSE, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDC_OUTPUT_BROWSE));
  };
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(caption.empty());
  EXPECT_EQ(proposed, folder.Windows("chart.bmp"));
  EXPECT_EQ(std::string((LPCSTR)dialog.m_strFileName), folder.Windows("chart.bmp"));
  EXPECT_EQ(dialog.GetChosenKind(), OUTPUT_KIND_PICTURE);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
}

// With no kind to offer there is no tab: browsing and a bare name are tab faults for the run log,
// and nothing ends the dialog.
TEST_F(DataOutputTest, ATabFaultGoesToTheRunLogAndTheDialogStays) {
  CDataOutput dialog(nullptr, 0);
  ASSERT_TRUE(dialog.Create(IDD_DATA_OUTPUT, nullptr));
  EXPECT_TRUE(Tabs(dialog).empty());
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OUTPUT_BROWSE, BN_CLICKED), (LPARAM)::GetDlgItem(dialog.m_hWnd, IDC_OUTPUT_BROWSE));
  dialog.SetDlgItemText(IDC_OUTPUT_NAME, "report");
  dialog.OnOK();
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_TRUE(dialog.m_strFileName.IsEmpty());
  EXPECT_EQ(dialog.GetChosenKind(), -1);
  const std::string log = RunLog();
  for (const char* line : {"行：248", "行：63"}) {
    SCOPED_TRACE(line);
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("描述：文件输出TAB选择出错", at), std::string::npos);
  }
  EXPECT_NE(log.find("模块：Corvanex  文件：.\\DataOutput.cpp"), std::string::npos) << log;
  dialog.DestroyWindow();
}

}  // namespace
