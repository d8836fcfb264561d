// The application's start and end on a fresh program folder: the agreement, the resource library,
// the profile, the main window (maximised, with its menu and its own title) and closing.
#include <cstdlib>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppResources.h"
#include "app/CompanionDlls.h"
#include "app/CorvanexApp.h"
#include "app/MainFrm.h"
#include "app/MainFrameBars.h"
#include "chartbase/LinkedUnits.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "market/Records.h"
#include "testing/TempFolder.h"
#include "app/tests/TestApp.h"
#include "win32/LibLoader.h"
#include "win32/Registry.h"
#include "win32/Clock.h"
#include "mfc/RecentFileList.h"
#include "uikit/TevMessageBox.h"
#include "uikit/VerInfoDlg.h"
#include "resources/Resource.h"

namespace {

std::string g_events;
int g_dialogAnswer = 1;
std::string g_dialogTitle, g_dialogBody;

int TevLoad(LPCSTR folder, int flag) {
  g_events += std::string("TevLoad:") + folder + ":" + std::to_string(flag) + ";";
  return 1;
}
int TevGetFile() { return 0; }

int AnswerAgreement(LPCSTR title, LPCSTR body, BOOL viewOnly) {
  g_events += viewOnly ? "view;" : "ask;";
  g_dialogTitle = title;
  g_dialogBody = body;
  return g_dialogAnswer;
}

// The shell's own check, kept before the fixture puts in its stand-in.
BOOL (*const kRealInstanceCheck)(DWORD) = g_pfnOtherInstanceRuns;
int g_toldUnwritable = 0;

BOOL NoOtherInstance(DWORD) {
  g_events += "other;";
  return FALSE;
}
BOOL TerminationFails(DWORD) {
  g_events += "terminate;";
  return FALSE;
}

CCorvanexApp& TheApp() { return TheTestApp(); }

struct StartupTest : ::testing::Test {
  platform::TempFolder folder;

  void SetUp() override {
    ResetProgramDirCaches();
    TheApp();
    app::RegisterAppResources();
    g_events.clear();
    g_dialogAnswer = 1;
    g_pfnShowAgreementDialog = AnswerAgreement;
    g_pfnOtherInstanceRuns = NoOtherInstance;
    SetOwnProcessTerminator(TerminationFails);
    folder.MakeFolder("Setting");
  }
  void TearDown() override {
    if (CWnd* main = TheApp().m_pMainWnd) {
      if (::IsWindow(AfxHwndOf(main))) main->DestroyWindow();
      TheApp().m_pMainWnd = nullptr;
    }
    platform::desktop::Pump();
    platform::UnregisterBuiltinModule("ResourceDll.dll");
    SetOwnProcessTerminator(nullptr);
    // The profile lay in the removed folder: later tests must not write there.
    std::free(const_cast<char*>(TheApp().m_pszProfileName));
    TheApp().m_pszProfileName = nullptr;
    ResetProgramDirCaches();
  }
};

TEST_F(StartupTest, AgreementMarkerDecidesWhetherToAskAndIsStampedOnAcceptance) {
  EXPECT_TRUE(RunAgreementStep(FALSE));  // no file: counts as agreed
  EXPECT_EQ(g_events, "");

  folder.Write("Setting/Agreement.txt", "<title/>\r\nbody");  // marker at the start: no dialog
  EXPECT_TRUE(RunAgreementStep(FALSE));
  EXPECT_EQ(g_events, "");

  folder.Write("Setting/Agreement.txt", "T<title/>\r\nbody text");
  g_dialogAnswer = 0;
  EXPECT_FALSE(RunAgreementStep(FALSE));
  EXPECT_EQ(folder.Read("Setting/Agreement.txt"), "T<title/>\r\nbody text");

  g_dialogAnswer = 1;
  EXPECT_TRUE(RunAgreementStep(FALSE));
  EXPECT_EQ(g_dialogTitle, "T");
  EXPECT_EQ(g_dialogBody, "body text");
  const std::string stamped = folder.Read("Setting/Agreement.txt");
  ASSERT_EQ(stamped.rfind("T<Agreed at:", 0), 0u) << stamped;
  EXPECT_EQ(stamped.size(), std::string("T<Agreed at:2026-01-01 00:00:00>\r\nbody text").size());

  g_events.clear();
  EXPECT_TRUE(RunAgreementStep(FALSE));  // agreed before: no dialog
  EXPECT_EQ(g_events, "");
  EXPECT_TRUE(RunAgreementStep(TRUE));  // the menu command shows it read-only
  EXPECT_EQ(g_events, "view;");
  EXPECT_EQ(g_dialogBody, "body text");
}

TEST_F(StartupTest, AgreementOfALargerFileIsNotWrittenOverItsTail) {
  std::string text = "T<title/>\r\n" + std::string(12000, 'x');
  folder.Write("Setting/Agreement.txt", text);
  EXPECT_TRUE(RunAgreementStep(FALSE));
  EXPECT_EQ(folder.Read("Setting/Agreement.txt"), text);
}

TEST_F(StartupTest, StartsMaximisedWithMenuTitleAndPublishedWindowThenClosesSavingState) {
  platform::RegisterBuiltinModule("ResourceDll.dll", {{"TevGetFile", &TevGetFile}, {"TevLoad", &TevLoad}});
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Zarnet\\Pelmorin", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, &disposition),
            ERROR_SUCCESS);
  RegCloseKey(key);
  folder.Write("Setting/Merowlind.ini", "[system]\r\n除权设置=2\r\n");

  CCorvanexApp& app = TheApp();
  app.m_lpCmdLine = const_cast<char*>("");
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(g_events, "other;TevLoad:" + folder.WindowsPath() + ":0;");
  EXPECT_EQ(CString(app.m_pszProfileName), CString((folder.WindowsPath() + "Setting\\Merowlind.ini").c_str()));
  EXPECT_EQ(GetExRightsMode(), 0);  // 2 is no mode

  CMainFrame* frame = GetMainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(::IsZoomed(frame->m_hWnd));
  EXPECT_EQ(frame->GetStyleFlags(), 5);
  CMenu* menu = GetMainMenuBarMenu(frame);
  ASSERT_NE(menu, nullptr);
  char text[64] = {};
  ::GetMenuString(AfxHmenuOf(menu), 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "报价(&Q)");

  char caption[128] = {};
  ::GetWindowText(frame->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "QvCorvanex证券分析系统");
  // Only the frame's own title code changes the text.
  EXPECT_EQ(::SendMessage(frame->m_hWnd, WM_SETTEXT, 0, (LPARAM) "其他"), 0);
  ::SetWindowText(frame->m_hWnd, "其他");
  frame->OnUpdateFrameTitle(TRUE);
  ::GetWindowText(frame->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "QvCorvanex证券分析系统");

  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zarnet\\Pelmorin", 0, KEY_READ, &key), ERROR_SUCCESS);
  char value[300] = {};
  DWORD size = sizeof value, type = 0;
  ASSERT_EQ(RegQueryValueEx(key, "Title", nullptr, &type, (BYTE*)value, &size), ERROR_SUCCESS);
  EXPECT_STREQ(value, "QvCorvanex证券分析系统");
  size = sizeof value;
  ASSERT_EQ(RegQueryValueEx(key, "Handle", nullptr, &type, (BYTE*)value, &size), ERROR_SUCCESS);
  EXPECT_EQ(atoi(value), (int)(INT_PTR)frame->m_hWnd);
  RegCloseKey(key);

  // "Compile Data" with wParam 0 answers the formula environment even without a page.
  EXPECT_EQ(::SendMessage(frame->m_hWnd, g_nMsgCompileData, 0, 0),
            (LRESULT)&GetPublicData()->GetFormulaEnvironment());
  EXPECT_EQ(::SendMessage(frame->m_hWnd, g_nMsgCompileData, 5, 0), 0);
  EXPECT_EQ(::SendMessage(frame->m_hWnd, g_nMsgTevCommData, 0, 0), 0);
  EXPECT_EQ(::SendMessage(frame->m_hWnd, g_nMsgCompileUpdateData, 1, 0), 0);

  SetExRightsMode(-1);
  COptionItem* ask = GetPublicData()->GetOptionItem(26211);
  ASSERT_NE(ask, nullptr);
  ask->text = "0";  // closing asks nothing
  g_events.clear();
  const HWND hwnd = frame->m_hWnd;
  ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  platform::desktop::Pump();
  EXPECT_EQ(g_events, "terminate;");  // the termination failed: the orderly release ran
  EXPECT_FALSE(::IsWindow(hwnd));
  app.m_pMainWnd = nullptr;
  EXPECT_TRUE(folder.Exists("Setting/Merow.UIstate"));
  EXPECT_EQ((int)app.GetProfileInt("system", "除权设置", 0), -1);
  g_bAppClosing = FALSE;
}

}  // namespace

namespace {

BOOL AnotherRuns(DWORD) {
  g_events += "other;";
  return TRUE;
}

TEST_F(StartupTest, ARunningInstanceIsLeftAloneAndThisStartEndsInstead) {
  g_pfnOtherInstanceRuns = AnotherRuns;
  CCorvanexApp& app = TheApp();
  app.m_lpCmdLine = const_cast<char*>("");
  void (*savedTell)() = g_pfnTellAlreadyRunning;
  g_pfnTellAlreadyRunning = [] { g_events += "told;"; };
  EXPECT_FALSE(app.InitInstance());
  g_pfnTellAlreadyRunning = savedTell;
  EXPECT_EQ(g_events, "other;told;");  // no resource library loaded, no window made
  EXPECT_EQ(GetMainFrame(), nullptr);
  g_pfnOtherInstanceRuns = NoOtherInstance;
}

// A folder where the lock file cannot be made cannot keep anything this run: the start goes on and
// says so once, however often it checks.
TEST_F(StartupTest, AFolderThatCannotBeWrittenIsSaidOnceAndTheStartGoesOn) {
  folder.MakeFolder("Merowlind.lock");  // no file can take its place
  g_pfnOtherInstanceRuns = kRealInstanceCheck;
  void (*const saved)() = g_pfnTellFolderUnwritable;
  g_pfnTellFolderUnwritable = [] { ++g_toldUnwritable; };
  EXPECT_FALSE(StartEndsForOtherInstance());
  EXPECT_FALSE(StartEndsForOtherInstance());
  EXPECT_EQ(g_toldUnwritable, 1);
  g_pfnTellFolderUnwritable = saved;
  g_pfnOtherInstanceRuns = NoOtherInstance;
}

TEST_F(StartupTest, ClosingEndsTheLoopInOrderWithoutEndingTheProcess) {
  platform::RegisterBuiltinModule("ResourceDll.dll", {{"TevGetFile", &TevGetFile}, {"TevLoad", &TevLoad}});
  SetOwnProcessTerminator(nullptr);  // the program's own closing
  CCorvanexApp& app = TheApp();
  app.m_lpCmdLine = const_cast<char*>("");
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = GetMainFrame();
  ASSERT_NE(frame, nullptr);
  const HWND hwnd = frame->m_hWnd;
  // Settings loaded by earlier tests may ask "是否退出系统？": nobody would answer it here.
  COptionItem* ask = GetPublicData()->GetOptionItem(26211);
  const CString asked = ask ? ask->text : CString();
  if (ask) ask->text = "0";
  ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  if (ask) ask->text = asked;
  platform::desktop::Pump();
  // Still here: the window went the orderly way and the UI state was written.
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_TRUE(folder.Exists("Setting/Merow.UIstate"));
  TheApp().m_pMainWnd = nullptr;
}

}  // namespace

namespace {

// A page view with linked units, answering what it was asked.
class CLinkedTestView : public CWnd, public CLinkedUnitsView {
 public:
  int LinkUnitsToStock(int selector, const CStockInfo* value, int send) override {
    m_calls.push_back({selector, value, send});
    return 7;
  }
  struct Call {
    int selector;
    const CStockInfo* value;
    int send;
  };
  std::vector<Call> m_calls;
};

TEST(LinkedDataWindowTest, AStockGoesToTheViewsLinkedUnitsWithSendingOn) {
  CLinkedTestView view;
  CStockInfo stock;
  EXPECT_EQ(SendToLinkedDataWindow(&view, 34, &stock, 1, 2, "x"), 7);
  ASSERT_EQ(view.m_calls.size(), 1u);
  EXPECT_EQ(view.m_calls[0].selector, 34);
  EXPECT_EQ(view.m_calls[0].value, &stock);
  EXPECT_EQ(view.m_calls[0].send, 1);
  // No target, no stock, or a window without linked units: nothing happens.
  CWnd plain;
  EXPECT_EQ(SendToLinkedDataWindow(nullptr, 13, &stock, 0, 0, nullptr), 0);
  EXPECT_EQ(SendToLinkedDataWindow(&view, 13, nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(SendToLinkedDataWindow(&plain, 13, &stock, 0, 0, nullptr), 0);
  EXPECT_EQ(view.m_calls.size(), 1u);
}

}  // namespace

namespace {

// What a box owned by the main window sees at each idle turn of its loop (the box's window).
std::function<void(HWND)> g_onBoxIdle;
WNDPROC g_frameProc = nullptr;

LRESULT CALLBACK BoxWatchingFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && g_onBoxIdle) {
    g_onBoxIdle((HWND)lParam);
    return 0;
  }
  return ::CallWindowProc(g_frameProc, hwnd, msg, wParam, lParam);
}

// The application started on the test folder; its main window, null when it did not start.
HWND StartApp() {
  platform::RegisterBuiltinModule("ResourceDll.dll", {{"TevGetFile", &TevGetFile}, {"TevLoad", &TevLoad}});
  CCorvanexApp& app = TheApp();
  app.m_lpCmdLine = const_cast<char*>("");
  if (!app.InitInstance() || !GetMainFrame()) return nullptr;
  return GetMainFrame()->m_hWnd;
}

// Sends the main window a message while its boxes' idle turns go to the watcher.
void SendWatchingBoxes(HWND hwnd, UINT message, WPARAM wParam, std::function<void(HWND)> watcher) {
  g_onBoxIdle = std::move(watcher);
  g_frameProc = (WNDPROC)::SetWindowLongPtr(hwnd, GWLP_WNDPROC, (LONG_PTR)BoxWatchingFrameProc);
  ::SendMessage(hwnd, message, wParam, 0);
  ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, (LONG_PTR)g_frameProc);
  g_onBoxIdle = nullptr;
}

// Closes the application without its exit question.
void CloseApp(HWND hwnd) {
  if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
  ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  platform::desktop::Pump();
  TheApp().m_pMainWnd = nullptr;
}

// The quick-hide key hides the window after a notice that closes itself, and shows it again.
TEST_F(StartupTest, TheQuickHideKeyHidesAfterASelfClosingNoticeAndShowsAgain) {
  const HWND hwnd = StartApp();
  ASSERT_NE(hwnd, nullptr);
  COptionItem* notice = GetPublicData()->GetOptionItem(26213);
  ASSERT_NE(notice, nullptr);
  const CString kept = notice->text;
  notice->text = "1";
  platform::ManualClock clock;
  platform::ScopedClock useClock(clock);
  std::vector<std::string> seen;
  // Each idle turn of the notice a second passes; its text is read as the user would.
  SendWatchingBoxes(hwnd, WM_HOTKEY, 99998, [&](HWND box) {
    if (seen.size() >= 20) return;
    char text[256] = {};
    ::GetDlgItemText(box, IDC_TMB_TEXT, text, sizeof text);
    if (seen.empty() || seen.back() != text) seen.push_back(text);
    clock.Advance(1000);
  });
  EXPECT_FALSE(::IsWindowVisible(hwnd));
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], "系统快速隐藏，您可以按下相同的快捷键还原窗口\n等待时间: 5 秒");
  EXPECT_EQ(seen[1], "系统快速隐藏，您可以按下相同的快捷键还原窗口\n等待时间: 4 秒");
  ::SendMessage(hwnd, WM_HOTKEY, 99998, 0);
  EXPECT_TRUE(::IsWindowVisible(hwnd));
  notice->text = kept;
  CloseApp(hwnd);
}

// The menu's "打印设置" shows the platform's printer set-up dialog, titled for it, over the main window.
TEST_F(StartupTest, PrintSetUpShowsThePrinterDialog) {
  const HWND hwnd = StartApp();
  ASSERT_NE(hwnd, nullptr);
  std::string caption;
  SendWatchingBoxes(hwnd, WM_COMMAND, ID_FILE_PRINT_SETUP, [&](HWND box) {
    if (!caption.empty()) return;
    char text[64] = {};
    ::GetWindowText(box, text, sizeof text);
    caption = text;
    ::PostMessage(box, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(caption, "打印设置");
  CloseApp(hwnd);
}

// The About box takes the picture layout only when the settings folder holds "about.bmp".
TEST_F(StartupTest, TheAboutBoxTakesThePictureLayoutWithAnAboutBitmap) {
  std::vector<UINT> shown;
  static std::vector<UINT>* s_shown = nullptr;
  s_shown = &shown;
  auto saved = g_pfnRunAboutDialog;
  g_pfnRunAboutDialog = [](UINT id, CWnd*) { s_shown->push_back(id); };
  TheApp().OnAppAbout();
  folder.Write("Setting/about.bmp", "BM");
  TheApp().OnAppAbout();
  g_pfnRunAboutDialog = saved;
  EXPECT_EQ(shown, (std::vector<UINT>{26106, 7108}));
  // The program's texts fill the version layout: its name and version, and the list's heading.
  resources::RegisterProgramResources();
  CVerInfoDlg dialog(IDD_VERINFO_ABOUT);
  ASSERT_TRUE(dialog.Create(IDD_VERINFO_ABOUT, nullptr));
  CString product, heading;
  dialog.GetDlgItemText(26108, product);
  dialog.GetDlgItemText(26112, heading);
  dialog.DestroyWindow();
  EXPECT_EQ(product, "QvCorvanex证券分析系统 7.07.11.59");
  EXPECT_EQ(heading, "版本信息:");
}

// A recent file that no longer opens leaves the list; without a list the entries do nothing.
TEST_F(StartupTest, ARecentFileThatNoLongerOpensLeavesTheList) {
  TheApp().OnOpenRecentFile(ID_FILE_MRU_FILE1);
  CRecentFileList list(0, "Recent File List", "File%d", 4);
  list.Add(folder.Windows("b.qte").c_str());
  list.Add(folder.Windows("gone.qte").c_str());  // the newest comes first
  AfxSetRecentFileList(&list);
  TheApp().OnOpenRecentFile(ID_FILE_MRU_FILE1 + 3);  // an empty entry
  EXPECT_EQ(std::string(list[0]), folder.Windows("gone.qte"));
  TheApp().OnOpenRecentFile(ID_FILE_MRU_FILE1);
  AfxSetRecentFileList(nullptr);
  EXPECT_EQ(std::string(list[0]), folder.Windows("b.qte"));
}

}  // namespace

namespace {

// The window menu names the open pages through the page frame's list; the arranging commands sit
// one level down, so the frame window adds no list of nameless numbers (page frames carry no caption).
TEST(WindowMenuTest, ListsOpenPagesByNameWithoutTheNumberedFrameList) {
  app::RegisterAppResources();
  HMENU bar = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
  ASSERT_NE(bar, nullptr);
  HMENU window = nullptr;
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
    char text[64] = {};
    ::GetMenuString(bar, (UINT)i, text, sizeof text, MF_BYPOSITION);
    if (std::string(text).rfind("窗口", 0) == 0) window = ::GetSubMenu(bar, i);
  }
  ASSERT_NE(window, nullptr);
  const UINT anchor = ::GetMenuState(window, ID_OPEN_PAGE_LIST, MF_BYCOMMAND);
  ASSERT_NE(anchor, (UINT)-1);
  EXPECT_NE(anchor & MF_GRAYED, 0u);  // until the page frame fills the list in
  EXPECT_EQ(::GetMenuState(window, ID_WINDOW_CASCADE, MF_BYCOMMAND) & MF_GRAYED, 0u);  // still reachable
  CMainFrame frame;
  EXPECT_EQ(frame.GetWindowMenuPopup(bar), nullptr);
  ::DestroyMenu(bar);
}

}  // namespace
