// The page commands, the information and service links and the frame's guards against what
// servers send: programs only from the program folder, passwords only into https addresses,
// server switches only to listed servers, no nested message loop, no waiting on installers.
#include "grid/reports/GridAnalysis.h"
#include "foundation/FileRoutines.h"
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoMenuIds.h"
#include "foundation/InfoPaths.h"
#include "foundation/WindowStyleConfig.h"
#include "localdata/InstallJob.h"
#include "market/CommSiteSettings.h"
#include "market/PageFrameState.h"
#include "pageframe/ExternalPrograms.h"
#include "pageframe/FrameServices.h"
#include "pageframe/InfoLinks.h"
#include "pageframe/InfoServer.h"
#include "pageframe/LoginRequests.h"
#include "pageframe/PageCommands.h"
#include "pageframe/tests/PageFrameFixture.h"
#include "resources/Resource.h"
#include "uikit/MemoBrowser.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/VerInfoDlg.h"
#include "win32/Dialogs.h"

#include <map>
#include <set>
#include <vector>
#include <memory>

namespace {

// One message as the view received it. The simulated-input state is stored with it because the
// frame has dropped that state again by the time a test looks; ToolbarKeysReach... finds
// IsSimulatedInput() false once the commands are done.
struct SeenMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool simulated;
};

// A cut-page view that takes the page commands and records what it is asked.
class CCommandTestView : public CTestPageView, public CPageCommandView {
  // The frame creates the view itself from the RUNTIME_CLASS given in SetUp's create context, so
  // the class needs dynamic creation; the test gets its pointer back through GetActiveView.
  DECLARE_DYNCREATE(CCommandTestView)
public:
  int GetPageType() override { return pageType; }
  int GetPageKind() override { return pageKind; }
  DWORD GetTargetFlags() override { return targetFlags; }
  DWORD GetHostStyle() override { return hostStyle; }
  void ReloadExRights(BOOL on) override { reloads.push_back(on != FALSE); }
  void SetAdjustMode(UINT id) override { adjustModes.push_back(id); }
  void SplitEvenly(int n) override { evenly = n; }
  void OnBlockCommand(UINT id) override { blockCommands.push_back(id); }
  void FigureCommand(UINT id, int) override { figureCommands.push_back(id); }
  CStockInfo* GetViewStock() override { return stock; }
  // Without a stock this answers FALSE and leaves out untouched, so a caller must test the result
  // before it reads the code. Tests switch between the two cases by setting the stock field.
  BOOL GetCurrentCode(CodeInfo& out) override {
    if (!stock) return FALSE;
    out = stock->m_code;
    return TRUE;
  }
  BOOL HasFinanceGraphics() override { return financeGraphics; }
  void ShowFinanceGraphics() override { ++financeShown; }
  BOOL financeGraphics = TRUE;
  int financeShown = 0;
  // Records first and then passes the message on, so the base view still handles it. Other
  // messages go by unrecorded, which lets tests compare exact counts in seen.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_COMMAND || message == WM_LBUTTONDBLCLK)
      seen.push_back({message, wParam, lParam, IsSimulatedInput() != FALSE});
    return CTestPageView::WindowProc(message, wParam, lParam);
  }

  int pageType = 0;
  int pageKind = 4;  // a K-line page, on which every page command is offered
  DWORD targetFlags = 0;
  DWORD hostStyle = 0x2;
  int evenly = 0;
  CStockInfo* stock = nullptr;
  std::vector<bool> reloads;
  std::vector<UINT> adjustModes;
  std::vector<UINT> blockCommands, figureCommands;
  std::vector<SeenMessage> seen;
};
IMPLEMENT_DYNCREATE(CCommandTestView, CTestPageView)

// The browser page's view.
class CInfoTestWindow : public CWnd, public CInfoViewLink {
public:
  void OpenInfoItem(LPCSTR address, int withBar) override { opened.push_back({address, withBar}); }
  std::vector<std::pair<std::string, int>> opened;
};

// The window writes into its host's log instead of keeping one of its own, because it deletes
// itself in Destroy and the tests read the texts afterwards. The log must therefore outlive the
// window.
class CTestProgress : public CProgressWindowLink {
public:
  explicit CTestProgress(std::vector<std::string>* log) : m_log(log) {}
  void SetText(const CString& text) override { m_log->push_back(std::string(text)); }
  void SetPos(float value) override { pos = value; }
  // The entry is written before the delete, as m_log is a member of the object that goes away.
  // Nothing may touch the window after this call.
  void Destroy() override {
    m_log->push_back("destroyed");
    delete this;
  }
  // Static, so a test can read the last position without a pointer to the window, even after
  // Destroy. It keeps its value from one test to the next; -1 holds just until the first SetPos.
  static inline float pos = -1;
  std::vector<std::string>* m_log;
};

// The alarm engine's receiver window: answers each notice with the configured bits.
class CAnswerWindow : public CWnd {
public:
  // A real window is needed because the frame is given its HWND, through job command 28 or 34, and
  // sends its notices there as messages.
  explicit CAnswerWindow(LRESULT answer) : m_answer(answer) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCompileData) return m_answer;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  LRESULT m_answer;
};

class CSplitTestWindow : public CWnd, public CSplitViewLink {
public:
  void OnSplitCommand(UINT id, int, int) override { commands.push_back(id); }
  // The style that UnitCommandsGoToTheFocusedSplitView... relies on: with 0x2000 the item 40511
  // comes out checked and 40512 unchecked.
  DWORD GetSplitStyle() override { return 0x2000; }
  std::vector<UINT> commands;
};

// One object plays seven host roles. SetUp binds it to each of them and TearDown unbinds it. Calls
// are recorded in public fields, and answers such as range, answer, hasDialogs and saveResult are
// fields a test sets beforehand.
class CTestCommandHost : public CDialogHost, public CInfoSiteHost, public CPageRegistryHost, public CJobHost, public CAlarmHost, public CFormulaPluginHost, public CBarSwitchHost {
public:
  CProgressWindowLink* CreateProgressWindow(CWnd*) override { return new CTestProgress(&progress); }
  BOOL FindInfoSite(CString& host, CString& path) override {
    host = siteHost;
    path = sitePath;
    return !siteHost.IsEmpty();
  }
  // Keeps the number of parameter names of the latest request alone, while the addresses pile up
  // in downloads.
  BOOL RunDownloadOperation(const InfoDownloadOperation& operation) override {
    downloads.push_back(operation.url);
    parameters = (int)operation.names.GetSize();
    return TRUE;
  }
  // Takes exactly six characters of the code instead of reading up to a terminator. The code
  // pointer is used without a test, so the caller has to pass one. The null result is what
  // OpenStyleDefaultPage hands on in its test.
  CQvChildFrame* OpenPageWithStock(CQvChildFrame*, LPCSTR name, const CodeInfo* code) override {
    openedPages.push_back(name);
    openedCodes.push_back(CString(code->szCode, 6));
    return nullptr;
  }
  void CloseOtherPages(CQvChildFrame* keep) override { kept.push_back(keep); }
  std::vector<CString> openedPages, openedCodes;
  std::vector<CQvChildFrame*> kept;
  int FillStockRange(const void*) override { return range; }
  // Counts the start and reports success with 1, the value that the selection test expects back
  // from commands 29864 and 29865.
  int StartFormulaCalc(const void*, HWND) override { return ++started, 1; }
  int range = 0, started = 0;
  CString siteHost, sitePath;
  std::vector<CString> downloads;
  int parameters = 0;
  void PlayAlarmSound(LPCSTR) override { ++sounds; }
  std::vector<std::string> progress;
  int sounds = 0;
  BOOL RunDialogCommand(UINT id, CQvChildFrame*) override {
    dialogs.push_back(id);
    return TRUE;
  }
  // With hasDialogs off the question goes to the base host, so the commands that host provides
  // itself, such as the screen capture, stay available while the others are missing.
  BOOL HasDialogCommand(UINT id) override { return hasDialogs || CDialogHost::HasDialogCommand(id); }
  BOOL HasFormulaPlugin() override { return hasDialogs; }
  BOOL hasDialogs = TRUE;
  // Shows nothing, since a tracked popup would wait for the user. The texts are copied at once, so
  // the popup need not outlive the call, and items without a text, such as separators, are left
  // out.
  void TrackPopupAtCursor(CMenu* popup, CWnd* owner) override {
    CString text;
    for (int i = 0; i < (int)popup->GetMenuItemCount(); ++i)
      if (popup->GetMenuString(i, text, MF_BYPOSITION) > 0) popupItems.push_back(std::string(text));
    popupOwner = owner;
  }
  std::vector<std::string> popupItems;
  CWnd* popupOwner = nullptr;
  // Answers with saveResult: a test sets -1 to play a page without a document, upon which the
  // frame shows its error text.
  int SavePage(CQvChildFrame* frame, int mode) override {
    saves.push_back({frame, mode});
    return saveResult;
  }
  std::vector<std::pair<CQvChildFrame*, int>> saves;
  int saveResult = 1;
  // A trailing "+" marks makeRequests, so the single entry "+" stands for an empty name with
  // requests switched on.
  CQvChildFrame* ShowOpenPageDialog(LPCSTR name, BOOL makeRequests) override {
    pageDialogs.push_back(std::string(name) + (makeRequests ? "+" : ""));
    return nullptr;
  }
  std::vector<std::string> pageDialogs;
  // The page chooser comes and goes with the dialogs here.
  BOOL HasOpenPageDialog() override { return hasDialogs; }
  BOOL IsBuiltInPageName(LPCSTR name) override { return CString(name) == "动态显示牌"; }
  HWND OpenFormulaPlugin(const FormulaPluginRequest& request) override {
    plugins.push_back(request.code);
    return nullptr;
  }
  void SetFullScreen(BOOL on) override { fullScreen.push_back(on != FALSE); }
  // Takes the place of a message box, which would block the run. The default answer is IDNO, so a
  // test has to opt in with IDYES before anything that needs consent goes ahead.
  int Ask(LPCSTR text, LPCSTR, UINT) override {
    asked.push_back(text);
    return answer;
  }
  std::vector<UINT> dialogs;
  std::vector<WORD> plugins;
  std::vector<bool> fullScreen;
  std::vector<std::string> asked;
  int answer = IDNO;
};

class CTestFrameHost : public CStatusStripHost, public CPageTemplateHost, public CMainWindowHost {
public:
  void ShowPromptText(const CString& text) override { prompts.push_back(std::string(text)); }
  std::vector<std::string> prompts;
  // Just the information browser's id gets a window back. For other ids the number is recorded and
  // the caller has to cope with null, as it does when a ranking opens the report page 26201.
  CWnd* OpenTemplatePage(int id, BOOL) override {
    templates.push_back(id);
    return id == ID_INFO_COMMAND_LAST ? browser : nullptr;
  }
  std::vector<int> templates;
  CWnd* browser = nullptr;
  BOOL HasTemplate(int) override { return hasTemplates; }
  BOOL hasTemplates = TRUE;
  // The main frame's builders stand-in: renames the placeholder it is given.
  void BuildInfoItemMenu(CCmdUI* ui) override {
    built.push_back(ui->m_nID);
    if (ui->m_pMenu) ui->m_pMenu->ModifyMenu(ui->m_nID, MF_BYCOMMAND | MF_STRING, ui->m_nID, "built");
  }
  void UpdateTemplateMenu(CCmdUI* ui, UINT id) override {
    built.push_back(id);
    if (ui->m_pMenu) ui->m_pMenu->ModifyMenu(id, MF_BYCOMMAND | MF_STRING, id, "built");
  }
  std::vector<UINT> built;
};

// Puts a live child frame with a CCommandTestView under the main frame of the base fixture and
// connects it to recording hosts. Tests send commands to the page and then read what reached the
// view, the hosts, the browser view or the files in the test folder.
class PageCommandsTest : public PageFrameTest {
protected:
  void SetUp() override {
    PageFrameTest::SetUp();
    // The hosts are bound before the frame is loaded, so they are in place for whatever the page
    // asks while it is being created.
    BindHostRoles<CDialogHost, CInfoSiteHost, CPageRegistryHost, CJobHost, CAlarmHost, CFormulaPluginHost, CBarSwitchHost>(&commandHost);
    BindHostRoles<CStatusStripHost, CPageTemplateHost, CMainWindowHost>(&frameHost);
    auto* child = new CQvChildFrame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CCommandTestView);
    ASSERT_TRUE(child->LoadFrame(5000, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, main, &context));
    child->InitialUpdateFrame(nullptr, TRUE);
    page = child;
    // The cast is unchecked and relies on the view class put in the context above; the assertion
    // after it catches only a frame without a view.
    commands = static_cast<CCommandTestView*>(child->GetActiveView());
    ASSERT_NE(commands, nullptr);
    // Some paths start at the main frame and look for the active page, such as the error prompt
    // and the popup update, so the new page has to be the active one.
    main->MDIActivate(child);
    // The browser page is a frame with the recording view as its child. OpenTemplatePage hands out
    // the frame, and the addresses opened there arrive in browserView.opened.
    browserFrame.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    browserView.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 5, 5), &browserFrame, 1);
    frameHost.browser = &browserFrame;
    // The switches live in the shared public data and would carry over between tests, so they are
    // cleared here and again in TearDown.
    GetPublicData()->RemoveSwitches(0xFFFFFFFF, 0xFFFFFFFF);
  }
  void TearDown() override {
    GetPublicData()->RemoveSwitches(0xFFFFFFFF, 0xFFFFFFFF);
    // The child goes before its parent, since destroying the parent would destroy it too. The
    // hosts stay bound until the windows and the job state are gone.
    browserView.DestroyWindow();
    browserFrame.DestroyWindow();
    ResetJobState();
    BindHostRoles<CDialogHost, CInfoSiteHost, CPageRegistryHost, CJobHost, CAlarmHost, CFormulaPluginHost, CBarSwitchHost>(nullptr);
    BindHostRoles<CStatusStripHost, CPageTemplateHost, CMainWindowHost>(nullptr);
    PageFrameTest::TearDown();
  }
  // The high word of wParam and the whole lParam are 0, as for a menu choice. SendMessage returns
  // after the handler has run, so tests can check results at once; work the page posts still needs
  // PumpMessages.
  void Command(UINT id) { page->SendMessage(WM_COMMAND, id); }
  // A popup holding only the web links placeholder 28574, updated by the page.
  void UpdateWebLinksPlaceholder(CMenu& menu) {
    // The CCmdUI is filled in by hand with the id, position, menu and item count that a popup
    // update would carry, because the handler replaces the placeholder inside that very menu. The
    // caller owns the menu and reads the new items from it.
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 28574, "无");
    CCmdUI ui;
    ui.m_nID = 28574;
    ui.m_nIndex = 0;
    ui.m_pMenu = &menu;
    ui.m_nIndexMax = 1;
    page->OnUpdateInfoCommand(&ui);
  }
  void WriteSetting(const char* file, const char* text) { m_folder.Write(std::string("Setting/") + file, text); }
  // A log that does not exist yet reads as an empty text, so a search in it simply finds nothing
  // and the expectation fails with a clear message.
  std::string Log() { return m_folder.Exists("Setting/runlog.dat") ? m_folder.Read("Setting/runlog.dat") : std::string(); }

  CTestCommandHost commandHost;
  CTestFrameHost frameHost;
  CQvChildFrame* page = nullptr;
  CCommandTestView* commands = nullptr;
  CWnd browserFrame;
  CInfoTestWindow browserView;
};

// Switch 0x40000 stands for adjustment being on and 0x80000 for the backward direction. The second
// forward command has turned both off, so the cycle starts at none: forward (on, not backward),
// backward (on, backward), none, and forward again.
TEST_F(PageCommandsTest, AdjustmentTogglesAndTheF11KeyWalksNoneForwardBackwardNone) {
  commands->hostStyle = 0;
  CPublicData* settings = GetPublicData();
  Command(ID_ADJUST_FORWARD);
  EXPECT_TRUE(settings->TestSwitch(0x40000));
  EXPECT_FALSE(settings->TestSwitch(0x80000));
  Command(ID_ADJUST_FORWARD);  // forward again turns adjustment off
  EXPECT_FALSE(settings->TestSwitch(0x40000));
  // Each of the two commands reached the view once, first with adjustment on and then with it off.
  EXPECT_EQ(commands->reloads, (std::vector<bool>{true, false}));

  const struct {
    bool adjusted, backward;
  } cycle[] = {{true, false}, {true, true}, {false, false}, {true, false}};
  for (const auto& step : cycle) {
    Command(ID_ADJUST_CYCLE);
    EXPECT_EQ(settings->TestSwitch(0x40000) != FALSE, step.adjusted);
    EXPECT_EQ(settings->TestSwitch(0x80000) != FALSE, step.backward);
  }
  // A multi-figure layout adjusts its own panes.
  commands->hostStyle = 0x1000000;
  // With style bit 0x1000000 the command goes to the view's SetAdjustMode as id 29926 instead of
  // toggling through the shared settings.
  Command(ID_ADJUST_BACKWARD);
  EXPECT_EQ(commands->adjustModes, std::vector<UINT>{29926});
}

// Six commands leave four recorded messages. 29824 is dropped, and 30002 becomes a SplitEvenly(2)
// call, so neither shows up in seen.
TEST_F(PageCommandsTest, ToolbarKeysReachThePageViewAsSimulatedInputAndUnassignedIdsGoOnOrAreDropped) {
  Command(29975);
  Command(30014);
  Command(29845);  // five-minute chart: F8 with the period and the parent message
  Command(29824);  // no entry in the first block: dropped
  Command(29950);  // no entry in the table: the page view takes it
  Command(30002);
  ASSERT_EQ(commands->seen.size(), 4u);
  EXPECT_EQ(commands->seen[0].wParam, (WPARAM)VK_UP);
  EXPECT_TRUE(commands->seen[0].simulated);
  EXPECT_EQ(commands->seen[1].lParam, 0x1000);
  EXPECT_EQ(commands->seen[2].wParam, (WPARAM)VK_F8);
  // The F8 key carries two values in its lParam: the period 2 in the high word and the low 16 bits
  // of the parent message in the low word.
  EXPECT_EQ(HIWORD(commands->seen[2].lParam), 2);
  EXPECT_EQ(LOWORD(commands->seen[2].lParam), g_nMsgParent & 0xFFFF);
  EXPECT_EQ(commands->seen[3].message, (UINT)WM_COMMAND);
  // An id without a table entry arrives as the plain WM_COMMAND it was, and not marked as
  // simulated, unlike the keys before it.
  EXPECT_EQ(commands->seen[3].wParam, (WPARAM)29950);
  EXPECT_FALSE(commands->seen[3].simulated);
  EXPECT_FALSE(IsSimulatedInput());
  EXPECT_EQ(commands->evenly, 2);
}

// A memo browser made by the information windows' hook; its stock recorded.
CodeInfo g_memoCode{};
// Follows the owner-slot contract. The slot is filled before Create and emptied again if creation
// fails, so it does not point at the deleted dialog. The dialog also gets the slot's address, and
// the test expects GetMemoBrowser() to be null after DestroyWindow.
CTevBaseDialog* MakeMemoBrowser(CWnd* parent, CTevBaseDialog** slot, const CodeInfo*, unsigned int) {
  auto* dialog = new CTevBaseDialog(IDD_FOLDER_HOOK, parent);
  dialog->m_ppOwnerSlot = slot;
  *slot = dialog;
  if (!dialog->Create(IDD_FOLDER_HOOK, parent)) {
    *slot = nullptr;
    delete dialog;
    return nullptr;
  }
  return dialog;
}
void TakeMemoStock(CTevBaseDialog*, const CodeInfo* code, unsigned int) { g_memoCode = code ? *code : CodeInfo{}; }

TEST_F(PageCommandsTest, CommandsWhoseDialogTheHostLacksAreGrayedAndDoNothing) {
  struct Probe : CCmdUI {
    // Starts at -1 so that an item the handler left alone differs from one it grayed with 0. The
    // checks with EXPECT_NE(..., 0) accept both an explicit enable and an untouched item.
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on; }
  };
  auto enabled = [&](UINT id) {
    Probe probe;
    probe.m_nID = id;
    // Asks along the same OnCmdMsg route that a menu update takes, so the message map is tested
    // together with the handler.
    page->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.enabled;
  };
  commands->pageKind = 5;  // a K-line page, where the page commands are offered
  commandHost.hasDialogs = FALSE;
  // Dialogs, settings sheets, the password dialog, the formula plug-in, pages of the host, and
  // the dialogs of the sector, range and information commands.
  for (UINT id : {29815u, 29883u, 30057u, 30020u, 29862u, 30006u, 29856u, 27189u, 27220u, 27192u, 28793u, 29232u,
                  28502u, 28509u, 28694u}) {
    EXPECT_EQ(enabled(id), 0) << id;
    // The command is sent even though its item is grayed, since it can also come from a key or a
    // toolbar; it must not reach the host then either.
    Command(id);
  }
  EXPECT_TRUE(commandHost.dialogs.empty());
  EXPECT_TRUE(commandHost.plugins.empty());
  // Roads the page frame builds itself stay offered: the screen capture, the Hong Kong types and
  // the text import.
  for (UINT id : {27191u, 30049u, 30066u}) EXPECT_NE(enabled(id), 0) << id;
  commandHost.hasDialogs = TRUE;
  EXPECT_NE(enabled(29815), 0);

  // The base host: the capture is always there, the memo browser once the information windows can
  // make it; it then shows the page's stock.
  CDialogHost base;
  EXPECT_TRUE(base.HasDialogCommand(ID_SCREEN_CAPTURE));
  EXPECT_FALSE(base.HasDialogCommand(29815));
  EXPECT_FALSE(base.HasDialogCommand(29804));
  EXPECT_FALSE(base.RunDialogCommand(29804, page));
  resources::RegisterProgramResources();
  MemoBrowserHooks hooks;
  hooks.create = MakeMemoBrowser;
  hooks.setStock = TakeMemoStock;
  // The hooks decide whether the base host offers 29804: the same question was answered FALSE a
  // few lines above. They are global, so the end of the test puts empty ones back.
  SetMemoBrowserHooks(hooks);
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发银行", "PFYH", 1}});
  commands->stock = list->GetStock(0);
  EXPECT_TRUE(base.HasDialogCommand(29804));
  EXPECT_TRUE(base.RunDialogCommand(29804, page));
  ASSERT_NE(GetMemoBrowser(), nullptr);
  EXPECT_EQ(memcmp(g_memoCode.szCode, "600000", 6), 0);
  GetMemoBrowser()->DestroyWindow();
  EXPECT_EQ(GetMemoBrowser(), nullptr);
  SetMemoBrowserHooks(MemoBrowserHooks{});
}

// Walks through save (40504), save and close (40507), and open or delete (40506). The page's name
// decides whether saving is allowed, and the register of open pages decides whether closing is.
TEST_F(PageCommandsTest, ThePageMenuSavesTheActivePageAndClosesItOnlyWhenItIsNotTheLast) {
  Command(40504);  // a page without a name is not saved
  EXPECT_TRUE(commandHost.saves.empty());
  PageFrameDescriptor named;
  named.strName = "我的页面";
  page->SetPageDescriptor(&named, TRUE);
  Command(40504);
  ASSERT_EQ(commandHost.saves.size(), 1u);
  EXPECT_EQ(commandHost.saves[0], std::make_pair(page, (int)SAVE_PAGE_PLAIN));
  // A page without a document says so.
  commandHost.saveResult = -1;
  Command(40504);
  ASSERT_FALSE(commandHost.asked.empty());
  EXPECT_EQ(commandHost.asked.back(), std::string(CString("未知错误！")));
  commandHost.saveResult = 1;
  // The only registered page stays open; with a second one it is saved and closed.
  commandHost.saves.clear();
  Command(40507);
  EXPECT_TRUE(commandHost.saves.empty());
  // Any second name in the register is enough to make the page no longer the last one. The
  // register outlives the test, so the entry is taken out again below.
  RegisterOpenPage("另一页", frame);
  Command(40507);
  ASSERT_EQ(commandHost.saves.size(), 1u);
  EXPECT_EQ(commandHost.saves[0].second, (int)SAVE_PAGE_AND_CLOSE);
  UnregisterOpenPage("另一页");
  // A built-in page is not saved from the menu.
  commandHost.saves.clear();
  named.strName = "动态显示牌";
  page->SetPageDescriptor(&named, TRUE);
  Command(40504);
  EXPECT_TRUE(commandHost.saves.empty());
  // 打开/删除 asks for a page; new and save-as are the page dialog's, grayed without it.
  Command(40506);
  EXPECT_EQ(commandHost.pageDialogs, std::vector<std::string>{"+"});
  commandHost.hasDialogs = FALSE;
  Command(40502);
  Command(40505);
  Command(40506);
  EXPECT_TRUE(commandHost.dialogs.empty());
  // Still the one dialog from before: without the page chooser, 40506 opens nothing.
  EXPECT_EQ(commandHost.pageDialogs.size(), 1u);
}

TEST_F(PageCommandsTest, FinanceGraphicsOpenOnlyForADomesticStockThatIsNoIndex) {
  // Stock 0 has the index type 0x1100 and stock 1 the share type 0x1101, both in the same market,
  // so the type alone makes the difference between the two states.
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("指数", 0x1100, 0, 1), MakeTypeEntry("A股", 0x1101, 1, 1)},
                                   {{0x1100, "000001", "上证指数", "SZZS", 1}, {0x1101, "600000", "浦发银行", "PFYH", 1}});
  struct Probe : CCmdUI {
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on; }
  };
  auto state = [&] {
    Probe probe;
    probe.m_nID = 30648;
    page->OnCmdMsg(30648, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.enabled;
  };
  EXPECT_EQ(state(), 0);  // no stock
  commands->stock = list->GetStock(0);
  EXPECT_EQ(state(), 0);  // an index
  // Sent while the stock is an index, and it must do nothing. This shows in the count below, which
  // is 1 after two commands.
  Command(ID_FINANCE_CHART_FIRST);
  commands->stock = list->GetStock(1);
  EXPECT_EQ(state(), 1);
  Command(ID_FINANCE_CHART_FIRST);
  EXPECT_EQ(commands->financeShown, 1);
  commands->financeGraphics = FALSE;  // a view without them: grayed
  EXPECT_EQ(state(), 0);
}

TEST_F(PageCommandsTest, ErrorTextsReachTheActivePagesPromptWindow) {
  EXPECT_EQ(ShowErrorPromptText("磁盘已满"), 1);
  ASSERT_FALSE(frameHost.prompts.empty());
  EXPECT_EQ(frameHost.prompts.back(), std::string(CString("错误提示...\r\n\r\n磁盘已满")));
}

TEST_F(PageCommandsTest, TheHongKongTypesCommandTracksTheBoardsTypesOwnedByTheFrame) {
  Command(30049);  // no Hong Kong boards: no popup
  EXPECT_EQ(commandHost.popupOwner, nullptr);
  // This local variable hides the fixture's main frame of the same name for the rest of the test.
  // The two boards get different menu ids, 5000 and 5100, so that their items do not collide in
  // the joint popup.
  CStockList* main = AddTestMarket(0x2100, {MakeTypeEntry("主板", 0x2101, 0, 2)}, {});
  main->m_info.nMenuIds[0] = 5000;
  CStockList* growth = AddTestMarket(0x2200, {MakeTypeEntry("创业板", 0x2201, 0, 1)}, {});
  growth->m_info.nMenuIds[0] = 5100;
  Command(30049);
  EXPECT_EQ(commandHost.popupOwner, page);
  EXPECT_EQ(commandHost.popupItems, (std::vector<std::string>{"主板", "创业板"}));
}

TEST_F(PageCommandsTest, DialogsAndFormulaRequestsGoToTheHostAndFullScreenTogglesOnce) {
  Command(29815);
  Command(29862);
  Command(ID_SELECT_INDICATOR);
  EXPECT_EQ(commandHost.dialogs, std::vector<UINT>{29815});
  // 29862 and the indicator choice are not dialogs: they travel to the formula plug-in as the
  // request codes 0x0701 and 0x0900.
  EXPECT_EQ(commandHost.plugins, (std::vector<WORD>{0x0701, 0x0900}));

  Command(ID_FULL_SCREEN);
  Command(ID_FULL_SCREEN);
  EXPECT_EQ(commandHost.fullScreen, (std::vector<bool>{true, false}));
  // Two toggles lead to one message, and the screen switch 0x100 ends up off again.
  ASSERT_EQ(commandHost.asked.size(), 1u);
  EXPECT_NE(commandHost.asked[0].find(CString("全屏状态").GetString()), std::string::npos);
  EXPECT_FALSE(GetPublicData()->TestSwitch(0x100));
}

// The first run finds the colour copy but no font copy and must report failure. Once both are
// there, the second run succeeds and the .bak contents stand in the live file.
TEST_F(PageCommandsTest, DefaultTemplatesAreRestoredOnlyWhenBothCopiesExist) {
  WriteSetting("ColorTempl.cfg.bak", "colours");
  Command(30063);
  EXPECT_EQ(commandHost.asked.back(), CString("恢复默认设置失败.").GetString());
  WriteSetting("FontTempl.cfg.bak", "fonts");
  Command(30063);
  EXPECT_EQ(commandHost.asked.back(), CString("恢复默认设置成功,重新运行软件.").GetString());
  EXPECT_EQ(m_folder.Read("Setting/FontTempl.cfg"), "fonts");
}

// The same command adds or removes depending on whether the stock is already in the sector.
// Traced: 600000 goes in, 600004 goes in, 600000 comes out, and 600004 is left as the single
// entry.
TEST_F(PageCommandsTest, TheOwnSectorTakesTheStockAndGivesBackOnlyItsFirstEntry) {
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 2)},
                                   {{0x1101, "600000", "浦发银行", "PFYH", 1000}, {0x1101, "600004", "白云机场", "BYJC", 900}});
  commands->stock = list->GetStock(0);
  CPublicData* settings = GetPublicData();
  Command(ID_TOGGLE_OWN_SECTOR);
  CPtrArray stocks;
  EXPECT_EQ(settings->LoadBlockFile(&stocks, "自选板块", FALSE, nullptr, nullptr, nullptr), 1);
  commands->stock = list->GetStock(1);
  Command(ID_TOGGLE_OWN_SECTOR);
  commands->stock = list->GetStock(0);
  Command(ID_TOGGLE_OWN_SECTOR);
  stocks.RemoveAll();
  ASSERT_EQ(settings->LoadBlockFile(&stocks, "自选板块", FALSE, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(stocks[0], list->GetStock(1));
}

TEST_F(PageCommandsTest, AddToSectorWritesThePagesStockIntoTheListedSectorAndOnlyFiveIdsArePicks) {
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发银行", "PFYH", 1000}});
  m_folder.MakeFolder("Block");
  // The picks are numbered over the list the menu shows: "自选板块", then the user sectors (not the
  // frequently used sectors).
  m_folder.Write("Block/UsrDefblock.def", "[常用板块]\r\n常用=\r\n[自定义板块]\r\n一号=\r\n二号=\r\n");
  commands->stock = list->GetStock(0);
  // 26259 is the second pick. The list runs 自选板块, 一号, 二号, so the stock lands in 一号. If 常用 from the
  // first section were counted too, 一号 would no longer be second.
  Command(26259);
  CPtrArray stocks;
  EXPECT_EQ(GetPublicData()->LoadBlockFile(&stocks, "一号", FALSE, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(GetPublicData()->LoadBlockFile(&stocks, "二号", FALSE, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(IsAddToSectorCommand(26262));
  EXPECT_FALSE(IsAddToSectorCommand(26263));  // the system sectors' item
  EXPECT_FALSE(IsAddToSectorCommand(26264));  // the sector manager
  EXPECT_FALSE(IsAddToSectorCommand(26265));  // the first system sector
}

TEST_F(PageCommandsTest, LinkTextsFillTheLoginOnlyWhereSafeAndAreNeverFormats) {
  // Names of placeholders match in either case. The password is filled in for https and becomes
  // empty for http, and %s takes the code if there is one. Other percent signs must come through
  // unchanged: "%d%n%s%x" with 000001 gives "%d%n000001%x", which shows that the text is not used
  // as a printf format.
  const struct {
    const char* target;
    const char* code;
    const char* expected;
  } cases[] = {
      {"https://h/a?u=%%user&p=%%PASSWORD&c=%s", "600000", "https://h/a?u=me&p=secret&c=600000"},
      {"http://h/a?u=%%USER&p=%%Password", nullptr, "http://h/a?u=me&p="},
      {"http://h/%d%n%s%x", "000001", "http://h/%d%n000001%x"},
      {"http://h/%s", nullptr, "http://h/%s"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(FillLinkPlaceholders(c.target, "me", "secret", c.code), c.expected) << c.target;
  // Link types are recognised whatever their case: URLIE gives 2 and urlnotBar 5, while EXE is no
  // web type and gives 0.
  EXPECT_EQ(GetMenuLinkType("URLIE"), 2);
  EXPECT_EQ(GetMenuLinkType("urlnotBar"), 5);
  EXPECT_EQ(GetMenuLinkType("EXE"), 0);
}

TEST_F(PageCommandsTest, LinkProgramsStayInTheProgramFolderAndStartWithoutAShell) {
  const CString program = GetProgramDir();
  EXPECT_EQ(ResolveLinkProgram("tools\\calc.exe", FALSE), program + "tools\\calc.exe");
  // With TRUE a full path is accepted, but its drive is cut off and the rest is taken below the
  // program folder. With FALSE the same kind of path is refused, as C:\evil.exe in the list below
  // shows.
  EXPECT_EQ(ResolveLinkProgram("C:\\tools\\calc.exe", TRUE), program + "tools\\calc.exe");
  for (const char* bad : {"..\\evil.exe", "tools\\..\\..\\evil.exe", "C:\\evil.exe", "\\evil.exe", "http://x/y.exe", ""})
    EXPECT_TRUE(ResolveLinkProgram(bad, FALSE).IsEmpty()) << bad;
  // The folder check is repeated at the start itself, so a caller that skips ResolveLinkProgram
  // still gets 0 for a path outside.
  EXPECT_EQ(StartProgramInFolder("Z:\\elsewhere\\a.exe", ""), 0);
  // A process whose image path cannot be read is never taken for the program.
  EXPECT_FALSE(IsRunningImageOf("C:\\Tools\\Calc.exe", ""));
  EXPECT_FALSE(IsRunningImageOf("C:\\Tools\\Calc.exe", nullptr));
  EXPECT_TRUE(IsRunningImageOf("C:\\Tools\\Calc.exe", "c:\\tools\\calc.exe"));

  // An "EXE" link of a server file naming a file outside the folder starts nothing.
  WriteSetting("InfoTree.ini", "[A]\r\nx=..\\..\\bin\\sh;EXE\r\n");
  Command(28514);
  EXPECT_TRUE(frameHost.templates.empty());
}

// Numbers run on across sections and skip empty keys: x is item 0, y has no value and is passed
// over, z is item 1 (28515), and w in section B is item 2 (28516).
TEST_F(PageCommandsTest, InformationItemsAreNumberedOverSectionsAndOpenInTheBrowserPage) {
  WriteSetting("InfoTree.ini",
               "[A]\r\nx=http://x;url\r\ny=\r\nz=http://z;urlnotBar\r\n[B]\r\nw=http://w;URL\r\n"
               "深证信息=https://s/%%password;url\r\n");
  Command(28515);  // item 1: z
  Command(28516);  // item 2: w
  ASSERT_EQ(browserView.opened.size(), 2u);
  // The second value is the bar setting: urlnotBar opens with 0 and a plain url with 1.
  EXPECT_EQ(browserView.opened[0], (std::pair<std::string, int>{"http://z", 0}));
  EXPECT_EQ(browserView.opened[1], (std::pair<std::string, int>{"http://w", 1}));

  // Quick code 72 finds its key wherever it stands; 71 has none.
  page->OnInfoCommand(-72);
  EXPECT_EQ(browserView.opened.size(), 3u);
  page->OnInfoCommand(-71);
  EXPECT_EQ(commandHost.asked.back(), CString("无此信息!").GetString());
}

// Every listed web link and trading program opens its own value: the first four take their
// list's commands, later ones free generated ids, never a fixed command (28579 single link,
// 28580 trading placeholder, 28585 settings sheet, 28586 single link).
TEST_F(PageCommandsTest, EveryListedProfileLinkOpensItsOwnValueAndTakesNoFixedCommand) {
  m_folder.Write("Setting/Merowlind.ini",
                 "[外部超连接设置]\r\na=http://a;url\r\nempty=\r\nc=http://c;url\r\nd=http://d;url\r\n"
                 "e=http://e;url\r\nf=http://f;url\r\n"
                 "[外部委托设置]\r\np1=http://p1;url\r\np2=http://p2;url\r\np3=http://p3;url\r\n"
                 "p4=http://p4;url\r\np5=http://p5;url\r\n"
                 "[单独菜单项连接]\r\nUrl=http://single;url\r\nUrl2=http://single2;url\r\n");
  // The record of handed-out ids is shared between tests, so it is emptied before and after.
  ClearInfoMenuEntries(28514, 28690);
  RecordInfoMenuEntry(28690, "财经", "A");  // an information entry built before keeps its id
  const struct {
    UINT placeholder;
    std::vector<const char*> opened;  // per listed entry; nullptr: nothing opens
  } lists[] = {
      {28574, {"http://a", nullptr, "http://c", "http://d", "http://e", "http://f"}},
      {28580, {"http://p1", "http://p2", "http://p3", "http://p4", "http://p5"}},
  };
  // Collects the ids given out over both lists. A repeated id fails the insert; 28690 is put in
  // beforehand, as the information entry already holds it.
  std::set<UINT> taken{28690};
  for (const auto& list : lists) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, list.placeholder, "无");
    CCmdUI ui;
    ui.m_nID = list.placeholder;
    ui.m_pMenu = &menu;
    ui.m_nIndexMax = 1;
    page->OnUpdateInfoCommand(&ui);
    ASSERT_EQ(menu.GetMenuItemCount(), (int)list.opened.size()) << list.placeholder;
    for (int i = 0; i < (int)list.opened.size(); ++i) {
      const UINT id = menu.GetMenuItemID(i);
      // The first four follow their placeholder: 28575 to 28578 and 28581 to 28584. Counting on
      // would give the fifth web link 28579, the command of a single link, so from the fifth on
      // the ids come from 28587 to 28689.
      const UINT fixed = list.placeholder + 1 + i;
      if (i < 4) {
        EXPECT_EQ(id, fixed);
      } else {
        EXPECT_TRUE(id >= 28587 && id < 28690) << id;
      }
      EXPECT_TRUE(taken.insert(id).second) << id;
      browserView.opened.clear();
      Command(id);
      // The empty entry keeps its menu item and its id, here 28576, so the entries after it do not
      // shift; choosing it opens nothing.
      if (!list.opened[i]) {
        EXPECT_TRUE(browserView.opened.empty()) << id;
        continue;
      }
      ASSERT_EQ(browserView.opened.size(), 1u) << id;
      EXPECT_EQ(browserView.opened[0].first, list.opened[i]) << id;
    }
  }
  // The fixed commands past the lists are still their own.
  browserView.opened.clear();
  Command(ID_SINGLE_LINK_2);
  Command(ID_SINGLE_LINK);
  ASSERT_EQ(browserView.opened.size(), 2u);
  EXPECT_EQ(browserView.opened[0].first, "http://single2");
  EXPECT_EQ(browserView.opened[1].first, "http://single");
  ClearProfileLinkEntries("外部超连接设置");
  ClearProfileLinkEntries("外部委托设置");
  ClearInfoMenuEntries(28514, 28690);
}

// Ids the main frame's builders recorded open their own section and key, whatever the counting
// over the file's non-empty keys would give; ids nobody recorded still count over the file.
TEST_F(PageCommandsTest, RecordedInformationIdsOpenTheirOwnEntry) {
  WriteSetting("InfoTree.ini",
               "[财经]\r\nA=http://a;url\r\nE=\r\nB=http://b;url\r\n"
               "[添加主菜单]\r\nM1=http://m1;url\r\nM2=http://m2;url\r\n");
  m_folder.Write("Setting/Merowlind.ini", "[外部超连接设置]\r\n网站=http://site;url\r\n");
  ClearInfoMenuEntries(28514, 28690);
  RecordInfoMenuEntry(28514, "财经", "A");
  // E has no value, so counting over the non-empty keys would give 28515 to B. The record must
  // win, and the command opens nothing.
  RecordInfoMenuEntry(28515, "财经", "E");
  RecordInfoMenuEntry(28516, "财经", "B");
  RecordInfoMenuEntry(28587, "添加主菜单", "M1");
  RecordInfoMenuEntry(28588, "添加主菜单", "m2");  // keys match as the file's reader does
  const struct {
    UINT id;
    const char* opened;  // nullptr: nothing opens
  } cases[] = {
      {28514, "http://a"}, {28515, nullptr}, {28516, "http://b"}, {28587, "http://m1"},
      {28588, "http://m2"}, {28517, "http://m2"},  // not recorded: the fourth non-empty key
  };
  for (const auto& c : cases) {
    browserView.opened.clear();
    Command(c.id);
    if (!c.opened) {
      EXPECT_TRUE(browserView.opened.empty()) << c.id;
      continue;
    }
    ASSERT_EQ(browserView.opened.size(), 1u) << c.id;
    EXPECT_EQ(browserView.opened[0].first, c.opened) << c.id;
  }

  // The web links placeholder, which no builder hands out, still becomes the profile's links.
  CMenu menu;
  UpdateWebLinksPlaceholder(menu);
  ASSERT_EQ(menu.GetMenuItemCount(), 1);
  EXPECT_EQ(menu.GetMenuItemID(0), 28575u);
  browserView.opened.clear();
  Command(28575);
  ASSERT_EQ(browserView.opened.size(), 1u);
  EXPECT_EQ(browserView.opened[0].first, "http://site");
  ClearProfileLinkEntries("外部超连接设置");
  ClearInfoMenuEntries(28514, 28690);
}

TEST_F(PageCommandsTest, TheInformationPlaceholdersOfAPopupGoToTheMainFramesBuilders) {
  // The popup's update runs through the main frame, which asks the active page first; the
  // template lists' placeholders go to the main frame's template menus the same way.
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 28509, "资讯检索");
  menu.AppendMenu(MF_STRING, 28513, "服务端没有定制项目");
  menu.AppendMenu(MF_STRING, 28573, "无定义");
  menu.AppendMenu(MF_STRING, 28879, "颜色模板");
  menu.AppendMenu(MF_STRING, 28878, "字体模板");
  main->SendMessage(WM_INITMENUPOPUP, (WPARAM)menu.m_hMenu, 0);
  // 28509 is an ordinary item and is not passed to the builders; the four placeholders are, in
  // menu order. The loop below therefore starts at position 1.
  EXPECT_EQ(frameHost.built, (std::vector<UINT>{28513, 28573, 28879, 28878}));
  for (int position = 1; position <= 4; ++position) {
    CString text;
    menu.GetMenuString(position, text, MF_BYPOSITION);
    EXPECT_EQ(text, "built") << position;
  }
}

TEST_F(PageCommandsTest, AServerSwitchMovesALinkOnlyToAListedServer) {
  ServerRecord listed{};
  strcpy(listed.params.szName, "行情一");
  strcpy(listed.params.szAddress, "10.0.0.7");
  listed.params.wPort = 7709;
  // The settings file is what makes a server a listed one. Address, port and link class must agree
  // together, and the three refusals below change one of them at a time.
  ASSERT_TRUE(CCommSiteSettings().WriteServerRecord("行情一", &listed, GetCommunicationIniPath()));
  EXPECT_TRUE(IsConfiguredServer("10.0.0.7", 7709, COMM_CLASS_QUOTES));
  EXPECT_FALSE(IsConfiguredServer("10.0.0.7", 7710, COMM_CLASS_QUOTES));
  EXPECT_FALSE(IsConfiguredServer("evil.example", 7709, COMM_CLASS_QUOTES));
  EXPECT_FALSE(IsConfiguredServer("10.0.0.7", 7709, COMM_CLASS_FUTURES));

  // The frame frees the record either way and leaves an unlisted server's link alone.
  NameLink(COMM_CLASS_QUOTES, 77);
  // The 52-byte record has the address at 20, the port at 40, the flag at 42 and the link handle
  // at 44. It must come from new[], as the frame takes it over and frees it, and the address has
  // to fit in the 20 bytes before the port.
  BYTE* record = new BYTE[52]();
  strcpy((char*)record + 20, "evil.example");
  const WORD port = 1, flag = 1;
  const int handle = 77;
  memcpy(record + 40, &port, 2);
  memcpy(record + 42, &flag, 2);
  memcpy(record + 44, &handle, 4);
  page->SendMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 105, (LPARAM)record);
  EXPECT_EQ(GetCommDataManager().GetSiteLink(COMM_CLASS_QUOTES)->m_nHandle, 77);
  EXPECT_NE(Log().find("unlisted server"), std::string::npos);

  // A switch answer shorter than its record is dropped before anything is copied.
  Packet answer(40, 0);
  // The first two bytes form the answer type 0x010E, low byte first. The packet has 40 bytes,
  // fewer than the 52 of the switch record.
  answer[0] = 0x0E;
  answer[1] = 0x01;
  CommNotice notice{};
  notice.pData = answer.data();
  notice.nTotal = notice.nReceived = (int)answer.size();
  page->DispatchAnswer(&notice);
  PumpMessages();
  EXPECT_NE(Log().find("shorter than its record"), std::string::npos);
}

TEST_F(PageCommandsTest, WithoutConnectionSettingsOnlyTheQuotesSiteServesDownloads) {
  // The outcome depends on the settings file being absent, so this is asserted first.
  ASSERT_FALSE(m_folder.Exists("Setting/Communication.ini"));
  EXPECT_TRUE(IsDataServerAnswer(258, -1));
  for (int type : {263, 264, 265, 266, 267}) EXPECT_FALSE(IsDataServerAnswer(type, -1)) << type;
  // With type 0 the link class decides; the calls above pass -1 for the class and are decided by
  // the answer type.
  EXPECT_TRUE(IsDataServerAnswer(0, COMM_CLASS_QUOTES));
  EXPECT_FALSE(IsDataServerAnswer(0, COMM_CLASS_INFO));
}

TEST_F(PageCommandsTest, TheMessageLoopRequestRunsNoNestedLoop) {
  // Served inside a handler, a second loop would return only at WM_QUIT.
  EXPECT_EQ(page->SendMessage(g_nMsgAllMsgData, 0, 0), 0);
}

TEST_F(PageCommandsTest, PackageInstallsRunOnAWorkerAndASecondOneAsksFirst) {
  InstallJob job;
  job.wFlags = INSTALL_JOB_NONE;
  *GetInstallRunningFlag() = 0;  // no install left running by an earlier test
  EXPECT_EQ(StartPackageInstall(page, &job), 1);
  // The worker must have finished before the test goes on, since it shares the job and the running
  // flag with this thread.
  WaitForPackageInstall();
  EXPECT_TRUE(commandHost.asked.empty());

  *GetInstallRunningFlag() = 1;
  commandHost.answer = IDNO;
  // A refusal returns 0 and leaves the flag at 1: the install that is taken to be running still
  // owns it.
  EXPECT_EQ(StartPackageInstall(page, &job), 0);
  EXPECT_EQ(*GetInstallRunningFlag(), 1);
  commandHost.answer = IDYES;
  StartPackageInstall(page, &job);
  EXPECT_EQ(*GetInstallRunningFlag(), 0);
  EXPECT_EQ(commandHost.asked.size(), 2u);
}

TEST_F(PageCommandsTest, TheDownloadedSetupStartsOnlyWithTheUsersConsent) {
  // The record holds state, total and done. State 9 reports the setup file as downloaded.
  const int state9[] = {9, 0, 0};
  page->SendMessage(g_nMsgDownloadData, 2, (LPARAM)state9);
  EXPECT_TRUE(commandHost.asked.empty());  // no setup file: nothing asked, nothing started
  m_folder.Write("Setup.EXE", "not a program");
  commandHost.answer = IDNO;
  page->SendMessage(g_nMsgDownloadData, 2, (LPARAM)state9);
  ASSERT_EQ(commandHost.asked.size(), 1u);
  // Declining the question leaves the page open and the program running.
  EXPECT_TRUE(::IsWindow(page->m_hWnd));
}

TEST_F(PageCommandsTest, JobProgressShowsItsStageAndClampsImportPercentages) {
  auto compile = [&](WPARAM command, LPARAM payload) {
    return page->SendMessage(g_nMsgCompileData, command, payload);
  };
  compile(14, (LPARAM) "准备...");
  // Command 13 uses one number for two stages: up to 100 it counts single stocks, so 40 gives 0.4,
  // and above that it counts sectors from 100 on, so 150 gives 0.5. Command 36 clamps instead: 130
  // becomes 100% and -5 becomes 0%.
  const struct {
    WPARAM command;
    int value;
    const char* text;
    float pos;
  } cases[] = {{13, 150, "板块统计...", 0.5f}, {13, 40, "单股计算...", 0.4f},
               {36, 130, "导入中: 100%...", 1.0f}, {36, -5, "导入中: 0%...", 0.0f}};
  for (const auto& c : cases) {
    compile(c.command, c.value);
    EXPECT_EQ(commandHost.progress.back(), CString(c.text).GetString()) << c.value;
    EXPECT_FLOAT_EQ(CTestProgress::pos, c.pos) << c.value;
  }
  // Command 14 with a text opens the window or sets its text; with 0 it closes the window.
  compile(14, 0);
  EXPECT_EQ(commandHost.progress.back(), "destroyed");
  EXPECT_EQ(compile(69, 0), 2);
  EXPECT_EQ(compile(39, 0), 1);
  EXPECT_EQ(compile(12345, 0), 0);

  // A caller's text of any length is kept whole up to its bound.
  std::string text(10000, 'x');
  compile(47, (LPARAM)text.c_str());
  // The text has 10000 characters and is cut at the bound of 4096.
  EXPECT_EQ(GetCompileText().GetLength(), 4096);
}

TEST_F(PageCommandsTest, AlarmNoticesRingOnceShowTheirTextAndAnswerBitThree) {
  // The receiver's answer is a set of bits. 6 combines 2 and 4 and makes the frame ring and show
  // the text; 8 is the bit passed back to the sender, without sound or prompt.
  CAnswerWindow ringAndShow(6), quiet(8);
  page->SendMessage(g_nMsgCompileData, 28, (LPARAM)ringAndShow.m_hWnd);
  // Packed because the frame reads the notice by fixed offsets, without padding between the
  // fields. The time 1050931 reads as month, day, hour and minute, 01-05 09:31, and the empty
  // description is shown as 无.
  struct {
    DWORD time;
    CodeInfo code;
    LPCSTR description;
    LPCSTR condition;
  } __attribute__((packed)) notice{1050931, {}, "", "放量"};
  FillCode(notice.code, 0x1101, "600000");
  EXPECT_EQ(page->SendMessage(g_nMsgCompileData, 27, (LPARAM)&notice), 0);
  EXPECT_EQ(page->SendMessage(g_nMsgCompileData, 27, (LPARAM)&notice), 0);
  // The same notice came twice: both show their text, but the second does not ring again.
  EXPECT_EQ(commandHost.sounds, 1);
  ASSERT_EQ(frameHost.prompts.size(), 2u);
  EXPECT_NE(frameHost.prompts[0].find(CString("预警时间:01-05 09:31").GetString()), std::string::npos);
  EXPECT_NE(frameHost.prompts[0].find(CString("预警描述:无").GetString()), std::string::npos);

  page->SendMessage(g_nMsgCompileData, 28, (LPARAM)quiet.m_hWnd);
  EXPECT_EQ(page->SendMessage(g_nMsgCompileData, 27, (LPARAM)&notice), 8);
  EXPECT_EQ(frameHost.prompts.size(), 2u);
  EXPECT_EQ(page->SendMessage(g_nMsgCompileData, 27, 0), -1);

  page->SendMessage(g_nMsgCompileData, 40, 0);
  EXPECT_NE(m_folder.Read("Setting/FilterMenu.cfg").find(CString("预警开关=0").GetString()), std::string::npos);
}

TEST_F(PageCommandsTest, InformationServerCommandsBoundTheirCodesByThePacket) {
  EXPECT_EQ(BuildInfoServerUrl("info/Info.dll?", "TevInfoCommand"), "http://127.0.0.1/info/Info.dll?Info&");
  commandHost.siteHost = "info.example";
  EXPECT_EQ(BuildInfoServerUrl("info/Info.dll?", "TevInfoCommand"), "http://info.example/info/Info.dll?TevInfoCommand&");
  commandHost.sitePath = "";
  EXPECT_EQ(BuildInfoServerUrl("", ""), "http://info.example/");
  commandHost.sitePath = "srv/";
  EXPECT_EQ(BuildInfoServerUrl("info/", ""), "http://info.example/srv/");

  // A code-list request that claims more codes than it holds.
  BYTE packet[22 + 16] = {};
  const WORD type = 0x0102;
  const SHORT claimed = 500;
  memcpy(packet, &type, 2);
  memcpy(packet + 20, &claimed, 2);
  memcpy(packet + 24, "600000", 6);
  memcpy(packet + 32, "600004", 6);
  InfoDownloadOperation operation;
  EXPECT_EQ(AddCodeParameters(operation, "p=", packet, sizeof packet), 2);
  EXPECT_EQ(operation.names[1], "600004");
  EXPECT_EQ(operation.values[0].Left(2), "p=");
  EXPECT_EQ(OpenInfoCommand(packet, sizeof packet), 1);
  EXPECT_EQ(commandHost.parameters, 2);
  EXPECT_EQ(OpenInfoCommand(nullptr, 0), 0);
}

TEST_F(PageCommandsTest, TheServiceCentreOpensOnlyWebAddresses) {
  // The entry calls itself a url, but its value is no web address; the value decides, and the log
  // says so.
  WriteSetting("InfoTree.ini", "[A]\r\n客户服务中心=calc.exe;url\r\n");
  Command(30450);
  EXPECT_NE(Log().find("only web addresses"), std::string::npos);
  // Online help opens the item named in the profile, in the browser page.
  WriteSetting("InfoTree.ini", "[A]\r\n网上帮助=http://help;url\r\n");
  Command(30449);
  ASSERT_EQ(browserView.opened.size(), 1u);
  EXPECT_EQ(browserView.opened[0].first, "http://help");
}

TEST_F(PageCommandsTest, AStyleSwitchOpensTheDefaultPageWithThePagesOwnStock) {
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发银行", "PFYH", 1000}});
  CodeInfo styleStock{};
  FillCode(styleStock, 0x1101, "600004");
  CWindowStyleRecord style;
  style.strDefaultPage = "我的页面";
  style.defaultStock = styleStock;
  const CString file = GetSpecialPath(SF_SETTING) + "windowstyle.ini";
  WriteProfileStringValue("页面风格", "当前风格", "经典", file);
  ASSERT_TRUE(GetWindowStyleConfig()->WriteStyle("经典", &style));
  // The page has no stock yet, so the style's 600004 is used; the second call uses the page's own
  // 600000. The result is null because the recording host returns no frame.
  EXPECT_EQ(page->OpenStyleDefaultPage(), nullptr);
  commands->stock = list->GetStock(0);
  page->OpenStyleDefaultPage();
  ASSERT_EQ(commandHost.openedPages.size(), 2u);
  EXPECT_EQ(commandHost.openedPages[0], "我的页面");
  EXPECT_EQ(commandHost.openedCodes[0], "600004");
  EXPECT_EQ(commandHost.openedCodes[1], "600000");
  EXPECT_EQ(commandHost.kept, (std::vector<CQvChildFrame*>{page, page}));
}

// The page's re-request asks for the report information path of the page's market, about no stock.
TEST_F(PageCommandsTest, TheReRequestAsksForTheReportInformationPathOfThePagesMarket) {
  // Starts at 7 so that the 0 below proves the length was written even though no packet was built.
  WORD length = 7;
  EXPECT_EQ(page->BuildReportInfoRequest(5, &length), nullptr);  // no information server configured
  EXPECT_EQ(length, 0);
  WriteSetting("infopath.ini", "[财汇资讯]\r\n上证报表资讯路径=/r/sh/%s.txt\r\n深证报表资讯路径=/r/sz.txt\r\n");
  SaveInfoServerSelection("财汇资讯", FALSE);
  CStockList* list = AddTestMarket(0x1200, {MakeTypeEntry("A股", 0x1201, 0, 1)}, {{0x1201, "000001", "平安银行", "PAYH", 1000}});
  const struct {
    CStockInfo* stock;
    const char *key, *path;
  } cases[] = {{nullptr, "上证报表资讯路径", "/r/sh/%s.txt"}, {list->GetStock(0), "深证报表资讯路径", "/r/sz.txt"}};
  for (const auto& c : cases) {
    commands->stock = c.stock;
    // The caller owns the packet and frees it with delete[].
    std::unique_ptr<BYTE[]> packet(page->BuildReportInfoRequest(5, &length));
    ASSERT_NE(packet, nullptr) << c.key;
    ASSERT_EQ(length, 420);
    EXPECT_EQ(packet[0] | packet[1] << 8, 0x502);
    EXPECT_EQ(packet[2], 5);
    EXPECT_EQ(Packet(packet.get() + 8, packet.get() + 16), Packet(8, 0));    // about no stock
    EXPECT_EQ(Packet(packet.get() + 20, packet.get() + 36), Packet(16, 0));  // and no range
    CString part0, part1, part2, part3;
    // The link text starts at 36 and the path at 228, which leaves 192 bytes for each in the
    // 420-byte packet. The first part keeps the %s pattern while the third holds the key made from
    // it, and a %s in the path itself is passed on unfilled.
    ParseInfoLink((const char*)packet.get() + 36, part0, part1, part2, part3);
    EXPECT_EQ(part0, "%s报表资讯路径");
    EXPECT_EQ(part2, c.key);
    EXPECT_STREQ((const char*)packet.get() + 228, c.path);
  }
  SaveInfoServerSelection("", FALSE);
}

TEST_F(PageCommandsTest, InstallProgressReusesItsWindowAndIgnoresReportsWithoutOne) {
  auto report = [&](int state, int total, int done) {
    const int record[] = {state, total, done};
    return page->SendMessage(g_nMsgDownloadData, 2, (LPARAM)record);
  };
  report(4, 10, 5);  // no window yet: nothing
  EXPECT_TRUE(commandHost.progress.empty());
  // State 0 opens the window and answers with the address of the running flag, so the sender can
  // watch it.
  EXPECT_EQ(report(0, 0, 0), (LRESULT)GetInstallRunningFlag());
  report(0, 0, 0);
  report(4, 120, 30);
  // The second state 0 sets the text again with no "destroyed" in between, which shows that the
  // window was reused. 30 of 120 gives the position 0.25.
  EXPECT_EQ(commandHost.progress, (std::vector<std::string>{CString("准备...").GetString(), CString("准备...").GetString(),
                                                            CString("进行中: 30 / 120").GetString()}));
  EXPECT_FLOAT_EQ(CTestProgress::pos, 0.25f);
  report(2, 0, 0);
  EXPECT_EQ(commandHost.progress.back(), "destroyed");
  EXPECT_EQ(report(10, 0, 0), 0);  // beyond the states
}

TEST_F(PageCommandsTest, TheVersionFileListsStampedProgramFilesOnly) {
  // Builds a program file as the version scan sees it: some leading bytes, the marker, a
  // description and the version, separated by zero bytes. The first text needs its explicit length
  // 8, as it contains a zero byte itself.
  auto stamp = [](const std::string& version) {
    return std::string("MZ\x90\x00junk", 8) + g_szVersionMarker + std::string(1, '\0') + "desc" + std::string(1, '\0') +
           version + std::string(1, '\0') + "tail";
  };
  m_folder.Write("Merowlind.exe", stamp("V1.2.3.4"));
  m_folder.Write("Old.dll", stamp("V1"));
  m_folder.Write("Plain.dll", "no stamp");
  Command(26106);
  const std::string text = m_folder.Read("Setting/HqVersion.dat");
  EXPECT_EQ(text.find(CString(";说明").GetString()), 0u);
  const CString path = GetSpecialPath(SF_SETTING) + "HqVersion.dat";
  EXPECT_EQ(ReadProfileStringCopy("version", "Merowlind.exe", "?", path), "2.3.4");
  // A version text of fewer than four characters leaves an empty value.
  EXPECT_NE(text.find("[version]\r\nMerowlind.exe=2.3.4\r\nOld.dll=\r\n"), std::string::npos) << text;
  EXPECT_EQ(ReadProfileStringCopy("HTTP", "Merowlind.exe", "?", path), "http://127.0.0.1/exe/Merowlind.exe");
  EXPECT_EQ(ReadProfileStringCopy("TCP", "Old.dll", "?", path), "Old.dll");
  EXPECT_EQ(ReadProfileStringCopy("TCP", "Plain.dll", "?", path), "?");
  EXPECT_EQ(commandHost.asked.back().find(CString("文件产生成功: ").GetString()), 0u);
  EXPECT_FALSE(m_folder.Exists(std::string("Setting/HqVersion.dat") + WHOLE_FILE_TEMP_SUFFIX));

  // A file that cannot be made whole leaves the old one and says so.
  m_folder.MakeFolder(std::string("Setting/HqVersion.dat") + WHOLE_FILE_TEMP_SUFFIX + WHOLE_FILE_TEMP_SUFFIX);
  m_folder.Write("New.dll", stamp("V9.9.9.9"));
  Command(26106);
  EXPECT_EQ(m_folder.Read("Setting/HqVersion.dat"), text);
  EXPECT_EQ(commandHost.asked.back().find(CString("版本信息文件产生失败: ").GetString()), 0u);
}

TEST_F(PageCommandsTest, CommandStatesFollowThePagesKindTypeAndPeriod) {
  struct Probe : CCmdUI {
    int enabled = -1, checked = -1;
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    void SetRadio(BOOL on) override { checked = on; }
  };
  auto probe = [&](UINT id) {
    // Calls the update handler directly and returns a copy of the probe; -1 means that the handler
    // did not touch the item.
    Probe p;
    p.m_nID = id;
    page->OnUpdatePageCommand(&p);
    return p;
  };
  commands->pageKind = 3;
  EXPECT_EQ(probe(30071).enabled, 0);
  EXPECT_EQ(probe(30070).enabled, 1);
  EXPECT_EQ(probe(ID_INTERVAL_REPORT).enabled, 0);  // other commands: K-line pages only
  EXPECT_NE(probe(29815).enabled, 0);  // the calculator serves every page
  commands->pageKind = 5;
  EXPECT_EQ(probe(ID_INTERVAL_REPORT).enabled, 1);
  // 系统测试 and 预警系统 are the formula plug-in's own windows: grayed even on a K-line page.
  EXPECT_EQ(probe(29876).enabled, 0);
  EXPECT_EQ(probe(29869).enabled, 0);
  // The kind still allows page commands, so here it is the page type 144 that grays the two items.
  commands->pageType = 144;
  EXPECT_EQ(probe(29856).enabled, 0);
  EXPECT_EQ(probe(30012).enabled, 0);
  commands->pageType = 96;
  EXPECT_EQ(probe(30040).enabled, 1);
  commands->pageType = 200;
  EXPECT_EQ(probe(30040).enabled, 0);
}

TEST_F(PageCommandsTest, SectorCommandsGoToThePageViewAndRankingsToTheReportPage) {
  Command(26700);
  EXPECT_EQ(commands->blockCommands, std::vector<UINT>{26700});
  EXPECT_EQ(page->GetLastBlockCommand(), 26700);
  // The ranking opens template 26201. The host returns no window for it, so the command ends there
  // and the current view's list stays at one entry.
  Command(27230);  // a ranking: the report page's view, none here
  EXPECT_EQ(frameHost.templates, std::vector<int>{26201});
  EXPECT_EQ(commands->blockCommands.size(), 1u);
  Command(ID_SECTOR_ADD_FIRST);
  EXPECT_EQ(commands->blockCommands.size(), 1u);
}

TEST_F(PageCommandsTest, RangeCommandsStepTheChartOnItsPagesTheFontZoomElsewhereAndPassFigureOptions) {
  commands->pageType = 96;
  Command(28773);
  commands->pageType = 144;
  Command(28774);
  // The key for the chart is posted rather than sent, so the queue has to run before the view has
  // seen it. On page type 96 command 28773 arrives as VK_DOWN.
  PumpMessages();
  ASSERT_EQ(commands->seen.size(), 1u);
  EXPECT_EQ(commands->seen[0].wParam, (WPARAM)VK_DOWN);
  // Off the chart pages the same command steps the font zoom, which the host's settings layer does.
  EXPECT_EQ(commandHost.dialogs, std::vector<UINT>{28774});
  commandHost.dialogs.clear();
  Command(29180);
  EXPECT_EQ(commands->figureCommands, std::vector<UINT>{29180});
  // The sector hot-spot page opens as a page of its template, not as a dialog of the host.
  Command(28791);
  EXPECT_TRUE(commandHost.dialogs.empty());
  EXPECT_EQ(frameHost.templates, std::vector<int>{28791});
  frameHost.hasTemplates = FALSE;  // without the template the item is grayed
  Command(28791);
  EXPECT_EQ(frameHost.templates.size(), 1u);
}

TEST_F(PageCommandsTest, ThePagesContextMenuShowsWithoutItsItem26151) {
  EXPECT_FALSE(page->ShowPageContextMenu());  // the page names no menu
  static const platform::MenuEntry kPageMenu[] = {
      {MF_POPUP, 0, "页面"}, {MF_STRING, 26151, "属性"}, {MF_STRING, 26152, "刷新"}, {MF_END, 0, nullptr}};
  platform::RegisterMenu(7991, kPageMenu);
  // Starts from the page's present descriptor and changes the menu id alone, so the other settings
  // stay as they were.
  PageFrameDescriptor descriptor = page->GetPageDescriptor();
  descriptor.nMenuId = 7992;  // no such menu
  page->SetPageDescriptor(&descriptor, FALSE);
  EXPECT_FALSE(page->ShowPageContextMenu());
  descriptor.nMenuId = 7991;
  page->SetPageDescriptor(&descriptor, FALSE);
  EXPECT_TRUE(page->ShowPageContextMenu());
  EXPECT_EQ(commandHost.popupItems, std::vector<std::string>{CString("刷新").GetString()});
  EXPECT_EQ(commandHost.popupOwner, page);
}

TEST_F(PageCommandsTest, UnitCommandsGoToTheFocusedSplitViewAndShowItsLocks) {
  Command(40510);  // no split view: nothing
  CSplitTestWindow split;
  split.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), commands, 7);
  CWnd inner;
  inner.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &split, 8);
  // The focus is on a child of the split view, not on the view itself, so the command has to find
  // its target by going up from the focused window.
  inner.SetFocus();
  Command(40510);
  Command(40545);
  EXPECT_EQ(split.commands, (std::vector<UINT>{40510, 40545}));
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 40511, "锁定宽度");
  menu.AppendMenu(MF_STRING, 40512, "锁定高度");
  for (UINT id : {40511u, 40512u}) {
    // The position within the popup follows from the id: 40511 is item 0 and 40512 item 1.
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_nIndex = id - 40511;
    ui.m_pMenu = &menu;
    ui.m_nIndexMax = 2;
    page->OnUpdatePageCommandRange(id, &ui);
  }
  EXPECT_TRUE(menu.GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(1, MF_BYPOSITION) & MF_CHECKED);
  inner.DestroyWindow();

  // The split view that holds the active view, found from the view upwards.
  EXPECT_EQ(page->FindSplitViewOfActiveView(), nullptr);
  // Created with new and not deleted here: an MFC view deletes itself once its window is
  // destroyed.
  auto* held = new CTestPageView;
  ASSERT_TRUE(held->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &split, 9, nullptr));
  page->SetActiveView(held, FALSE);
  EXPECT_EQ(page->FindSplitViewOfActiveView(), static_cast<CSplitViewLink*>(&split));
  // The original view is made active again before the other is destroyed, so the frame is not left
  // with a pointer to a view that is gone.
  page->SetActiveView(commands, FALSE);
  held->DestroyWindow();
  split.DestroyWindow();
}

TEST_F(PageCommandsTest, ScopeCommandsAreRoutedOrRunHereAndQuickCodesOpenInformation) {
  StockScope scope;
  EXPECT_EQ(page->ClassifyDragTarget(0x1009, &scope), 1);
  EXPECT_EQ(page->ClassifyDragTarget(0x100C, &scope), 0);
  EXPECT_EQ(page->ClassifyDragTarget(0x1000, nullptr), 1);
  EXPECT_EQ(page->ClassifyDragTarget(0x1003, &scope), 1);

  WriteSetting("InfoTree.ini", "[A]\r\n深证信息=http://sz;url\r\n");
  scope.SetName("72");
  // A scope named with digits is a quick code: "72" opens 深证信息, just as OnInfoCommand(-72) does,
  // and the scope becomes the current one as well.
  page->SendMessage(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  ASSERT_EQ(browserView.opened.size(), 1u);
  EXPECT_EQ(browserView.opened[0].first, "http://sz");
  EXPECT_STREQ(GetCurrentStockScope()->title, "72");
}

TEST_F(PageCommandsTest, SectorQueriesFillTheCallersRecordsOnlyWhereTheyFit) {
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 2)},
                                   {{0x1101, "600000", "浦发银行", "PFYH", 1000}, {0x1101, "600004", "白云机场", "BYJC", 900}});
  AddStockToSector("两只", list->GetStock(0));
  AddStockToSector("两只", list->GetStock(1));
  // The frame reads this record through the message's lParam, so the order of the fields, name and
  // then array, is part of the interface. The array's size tells how many stocks fit.
  struct {
    CString name;
    CPtrArray stocks;
  } record;
  record.name = "两只";
  record.stocks.SetSize(1);
  // Two stocks do not fit into one place, so the answer is 0; with three places the call succeeds
  // and the second stock stands at index 1.
  EXPECT_EQ(page->SendMessage(g_nMsgCompileData, 30, (LPARAM)&record), 0);  // no room
  record.stocks.SetSize(3);
  EXPECT_EQ(page->SendMessage(g_nMsgCompileData, 30, (LPARAM)&record), 1);
  EXPECT_EQ(record.stocks[1], list->GetStock(1));
  // A sector name with a path in it is refused, because sectors are stored as files in their own
  // folder.
  record.name = "..\\evil";
  EXPECT_EQ(page->SendMessage(g_nMsgCompileData, 80, (LPARAM)&record), 0);

  CAnswerWindow receiver(0);
  page->SendMessage(g_nMsgCompileData, 34, (LPARAM)receiver.m_hWnd);
  EXPECT_GE(page->SendMessage(g_nMsgCompileData, 46, 0), 1);  // at least "自选板块"
}

TEST_F(PageCommandsTest, ASelectionStartsOnlyWithStocksInItsRange) {
  // Just an address to pass along: the recording host does not look into the job, it answers with
  // range and counts the start.
  int job = 0;
  EXPECT_EQ(page->SendMessage(g_nMsgCompileData, 29864, (LPARAM)&job), 0);
  EXPECT_EQ(commandHost.asked.back(), CString("股票范围里没有股票列表，不能选股！").GetString());
  EXPECT_EQ(commandHost.started, 0);
  commandHost.range = 3;
  EXPECT_EQ(page->SendMessage(g_nMsgCompileData, 29864, (LPARAM)&job), 1);
  EXPECT_TRUE(commandHost.progress.empty());  // 29864 shows no progress window
  EXPECT_EQ(page->SendMessage(g_nMsgCompileData, 29865, (LPARAM)&job), 1);
  EXPECT_EQ(commandHost.progress, std::vector<std::string>{CString("进行中...").GetString()});
  EXPECT_EQ(commandHost.started, 2);
  // The workers' progress record is read within its own bounds.
  CalcProgress record{120, 30, nullptr};
  page->SendMessage(g_nMsgCompileData, 17, (LPARAM)&record);
  EXPECT_EQ(commandHost.progress.back(), CString("进行中: 30 / 120").GetString());
  EXPECT_FLOAT_EQ(CTestProgress::pos, 0.25f);
}

TEST_F(PageCommandsTest, SortReportItemsAreRadioCheckedOnTheSpecialReport) {
  struct Probe : CCmdUI {
    int radio = -1;
    void SetRadio(BOOL on) override { radio = on; }
  };
  commands->pageType = 272;
  // The page's flags carry the report id together with the bit 0x100, which makes 27325 into
  // 27581. The handler has to leave that bit out of the comparison for the item to match.
  commands->targetFlags = 27325 | 0x100;
  for (UINT id : {27325u, 27326u}) {
    Probe probe;
    probe.m_nID = id;
    page->OnUpdateBlockCommand(&probe);
    EXPECT_EQ(probe.radio, id == 27325 ? 1 : 0) << id;
  }
  commands->pageType = 130;
  Probe other;
  other.m_nID = 27325;
  page->OnUpdateBlockCommand(&other);
  // On another page type the handler leaves the item alone, so the starting value -1 remains.
  EXPECT_EQ(other.radio, -1);
}

TEST_F(PageCommandsTest, AMissingHelpFileIsFetchedOnlyWhenConnectedWithItsProgressShownUntilTheDataAreIn) {
  // The user agrees to the download, so the first attempt fails for want of a connection and not
  // because of the answer.
  commandHost.answer = IDYES;
  Command(30448);
  EXPECT_NE(commandHost.asked.back().find(CString("由于没有连接服务器").GetString()), std::string::npos);
  EXPECT_TRUE(commandHost.progress.empty());
  NameLink(COMM_CLASS_QUOTES, 5);
  Command(30448);
  ASSERT_EQ(commandHost.progress.size(), 1u);
  EXPECT_EQ(commandHost.progress[0], CString("正在下载帮助，正常情况下请别退出...").GetString());
  // This message reports that the data are in and closes the progress window.
  page->SendMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 6, 0);
  EXPECT_EQ(commandHost.progress.back(), "destroyed");
}

TEST_F(PageCommandsTest, MenuAnnouncementsShowASectorOnlyForSectorItemsWithText) {
  struct {
    int id;
    CString text;
  } record{41300, "我的板块"};
  // The same record is sent with three numbers: 41236 and 41438 are not sector items and give 0,
  // while 41300 is one and opens the report page. With its text emptied even 41300 gives 0.
  EXPECT_EQ(page->SendMessage(g_nMsgAllMenu, 41236, (LPARAM)&record), 0);
  EXPECT_EQ(page->SendMessage(g_nMsgAllMenu, 41438, (LPARAM)&record), 0);
  EXPECT_TRUE(frameHost.templates.empty());
  EXPECT_EQ(page->SendMessage(g_nMsgAllMenu, 41300, (LPARAM)&record), 1);
  EXPECT_EQ(frameHost.templates, std::vector<int>{26201});  // the sector goes to the report page
  record.text.Empty();
  EXPECT_EQ(page->SendMessage(g_nMsgAllMenu, 41300, (LPARAM)&record), 0);
}

}  // namespace
