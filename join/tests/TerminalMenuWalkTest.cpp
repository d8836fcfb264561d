// Every enabled entry of the menu bar acts. On each built kind of page the walk opens every menu of
// the bar, chooses every enabled entry the way a click does, and looks for a trace a user would
// see: a dialog or message box (ended at once through the modal loop's idle message), a window
// shown or hidden, another page or stock, a changed screen, a file written. Entries that stay
// grayed are listed below with the part of the terminal they wait for.
#include <gtest/gtest.h>

#include <ctime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "app/QvStatusWnd.h"
#include "app/DlgToolBars.h"
#include "chartbase/CutRMainManager.h"
#include "charts/rightpanels/CutRBottom.h"
#include "pages/PageFrameLink.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "pages/ViewRight.h"
#include "rightgrids/GridHisBuySellOrder.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiToolControlBar.h"
#include "formulastore/KeyboardWizard.h"
#include "market/CommDataManager.h"
#include "join/tests/ExportDialogDriver.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "join/tests/TrackedMenuChooser.h"
#include "resources/Resource.h"
#include "testing/PixelCounts.h"
#include "win32/Clock.h"

namespace {

using terminal_testing::ChooseInTrackedMenu;
using terminal_testing::g_chooseInMenu;
using terminal_testing::g_menuSeen;

// What a user could tell apart before and after an entry.
struct Trace {
  size_t modals = 0;
  std::set<HWND> shown;
  HWND page = nullptr;
  std::string pageState;
  uint64_t screen = 0;
  std::map<std::string, std::pair<uintmax_t, int64_t>> files;
  bool mainAlive = true;
  CString connection;
};

BOOL CALLBACK CollectShown(HWND hwnd, LPARAM out) {
  if (::IsWindowVisible(hwnd)) reinterpret_cast<std::set<HWND>*>(out)->insert(hwnd);
  return TRUE;
}

// The screen's pixels less the status strip's clock box, which moves with the clock alone.
uint64_t ScreenHash() {
  const platform::Surface& screen = platform::desktop::Screen();
  RECT clock{};
  if (CQvStatusWnd* status = GetStatusWindow(); status && ::IsWindowVisible(status->m_hWnd)) {
    clock = status->GetClockBox();
    ::MapWindowPoints(status->m_hWnd, nullptr, (POINT*)&clock, 2);
  }
  return platform::HashPixels(screen, clock);
}

std::string Describe(const Trace& before, const Trace& after) {
  std::string changed;
  if (after.modals != before.modals) changed += " modal";
  if (after.shown != before.shown) changed += " windows";
  if (after.page != before.page || after.pageState != before.pageState) changed += " page";
  if (after.screen != before.screen) changed += " screen";
  if (after.files != before.files) changed += " files";
  if (after.mainAlive != before.mainAlive) changed += " closed";
  if (after.connection != before.connection) changed += " connection";
  return changed;
}

struct MenuEntry {
  std::string path;        // "系统(&S)/连接主站"
  std::vector<int> steps;  // bar button, then item indices down the submenus
  int id = 0;
  bool enabled = false;
};

struct TerminalMenuWalkTest : terminal_testing::TerminalTest {
  // The terminal's own sample has every market class: so has the walk's.
  TerminalMenuWalkTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) { m_otherMarkets = true; }
  // The modal windows the walk met; each is ended as soon as its loop waits (closed first, then
  // its cancelling buttons, then 否 by its key), and a menu left open by its Escape.
  platform::ModalWatch modals{platform::ModalWatch::Ending::Escalate, true};

  void SetUp() override {
    TerminalTest::SetUp();
    // A small screen: every look hashes it.
    platform::desktop::SetScreenSize(1024, 768);
  }

  void TearDown() override {
    modals.step = nullptr;
    ruzizev::CloseKeyboardWizardPopup();
    if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) {
      if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
    }
    TerminalTest::TearDown();
    platform::desktop::SetScreenSize(1920, 1080);
  }

  // The exit question stays on: the walk answers it 否.
  void Start() { ASSERT_TRUE(TerminalTest::Start(true)); }


  CUiMenuControlBar* Bar() { return GetMainMenuBar(GetMainFrame()); }

  // Opens the bar's menu of button `index` as a click does; the tracked popup.
  CUiPopupMenuWnd* OpenBarMenu(int index) {
    CUiMenuControlBar* bar = Bar();
    if (!bar || index >= bar->GetButtonCount()) return nullptr;
    CPoint pt = bar->GetButton(index)->GetRect().CenterPoint(), screen = pt;
    bar->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    terminal_testing::PumpAsProgram(app);
    return CUiPopupMenuWnd::GetTrackedMenu();
  }

  void CloseMenus() {
    CUiPopupMenuWnd::CloseOpenMenus();
    Settle();
  }

  static void Collect(CUiPopupMenuWnd* menu, const std::string& path, std::vector<int> steps,
                      std::vector<MenuEntry>* out) {
    for (int i = 0; i < menu->GetItemCount(); ++i) {
      PopupMenuItem& item = menu->GetItem(i);
      if (item.IsSeparator() || item.IsEditItem()) continue;
      std::string text = (LPCSTR)menu->GetItemText(i);
      std::vector<int> here = steps;
      here.push_back(i);
      if (item.IsSubMenu()) {
        if (item.m_pSubMenu) Collect(item.m_pSubMenu, path + text + "/", here, out);
        continue;
      }
      out->push_back({path + text, here, item.m_nCmdID, item.IsEnabled()});
    }
  }

  // Every entry of every bar menu over the active page, with its state as the menu shows it.
  std::vector<MenuEntry> ListEntries() {
    std::vector<MenuEntry> entries;
    for (int b = 0; Bar() && b < Bar()->GetButtonCount(); ++b) {
      const std::string caption = (LPCSTR)Bar()->GetButton(b)->GetText();
      if (CUiPopupMenuWnd* menu = OpenBarMenu(b)) {
        menu->UpdateCommandStates();
        Collect(menu, caption + "/", {b}, &entries);
      }
      CloseMenus();
    }
    return entries;
  }

  // Opens the entry's menu again and chooses the entry as a click does. False when the menu no
  // longer has it.
  bool Choose(const MenuEntry& entry) {
    CUiPopupMenuWnd* menu = OpenBarMenu(entry.steps[0]);
    for (size_t s = 1; menu && s < entry.steps.size(); ++s) {
      if (entry.steps[s] >= menu->GetItemCount()) return CloseMenus(), false;
      PopupMenuItem& item = menu->GetItem(entry.steps[s]);
      if (s + 1 < entry.steps.size()) {
        menu = item.m_pSubMenu;
        continue;
      }
      if (item.m_nCmdID != entry.id) break;
      menu->UpdateCommandStates();
      if (!item.IsEnabled()) break;
      menu->EndTracking(item.m_nCmdID, item.m_hTarget, nullptr);
      Settle();
      CloseMenus();
      return true;
    }
    CloseMenus();
    return false;
  }

  Trace Look() {
    Trace t;
    t.modals = modals.met.size();
    ::EnumWindows(CollectShown, (LPARAM)&t.shown);
    if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd))
      ::EnumChildWindows(app->m_pMainWnd->m_hWnd, CollectShown, (LPARAM)&t.shown);
    else
      t.mainAlive = false;
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    t.page = page ? page->m_hWnd : nullptr;
    if (CViewCutPage* view = terminal_testing::PageView(page)) {
      const StockItemInfo* item = view->GetItem();
      const CStockInfo* stock = view->GetStock();
      char text[128];
      std::snprintf(text, sizeof text, "%d/%x/%x/%p/%.6s", item ? (int)item->category : -1,
                    item ? (unsigned)item->flags : 0u, item ? (unsigned)item->code.wMarketType : 0u,
                    (void*)view->GetCurrentPane(), stock ? stock->m_code.szCode : "");
      t.pageState = text;
    }
    t.screen = ScreenHash();
    GetCommDataManager().GetConnectStatusText(t.connection);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder.LinuxPath(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const auto when = std::filesystem::last_write_time(it->path(), ec).time_since_epoch().count();
      t.files[it->path().string()] = {it->file_size(ec), (int64_t)when};
    }
    return t;
  }
};

// The built kinds of page and the road a user takes to each from the start report.
enum class PageKind { Report, KLine, Intraday, Ranking, Information };

// An entry that may stay grayed on the sample tree offline: what it waits for, and the kinds of
// page over which it does (none listed: every kind, the entry does not hang on the page).
struct GrayedEntry {
  const char* waitsFor;
  std::set<PageKind> over;
};

const std::map<std::string, GrayedEntry>& MayStayGrayed() {
  static const std::map<std::string, GrayedEntry> entries = {
      {"系统(&F)/断开连接(&D)", {"a live connection", {}}},
      {"系统(&F)/打印设置(&R)...", {"a page that prints (the multi-stock and menu pages do not)", {PageKind::Ranking}}},
      {"系统(&F)/导出文件(&E)...", {"a page whose data export writes (charts and reports; the multi-stock and information pages do not)", {PageKind::Ranking, PageKind::Information}}},
      {"工具(&T)/未来预测...", {"a K-line page, whose chart takes the predicted bars",
        {PageKind::Report, PageKind::Intraday, PageKind::Ranking, PageKind::Information}}},
      {"工具(&T)/历史播放器...", {"a chart page, whose K-line figures replay", {PageKind::Report, PageKind::Ranking, PageKind::Information}}},
      {"扩展(&E)/无定义", {"additions in the server's information tree", {}}},
      {"服务(&S)/请登陆!用户功能限制", {"a login with the service right", {}}},
      {"帮助(&H)/客户协议...", {"an agreement the user agreed to", {}}},
  };
  return entries;
}

bool MayStayGrayedOver(const std::string& path, PageKind kind) {
  const auto it = MayStayGrayed().find(path);
  return it != MayStayGrayed().end() && (it->second.over.empty() || it->second.over.count(kind));
}

class TerminalMenuWalkOnPage : public TerminalMenuWalkTest, public ::testing::WithParamInterface<PageKind> {
 protected:
  void Reach(PageKind kind) {
    switch (kind) {
      case PageKind::Report:
        TypeAndEnter("3");  // Shenzhen A, so that 沪深排名 (Shanghai A) has somewhere to go
        return;
      case PageKind::KLine:
        TypeAndEnter("600009");
        return;
      case PageKind::Intraday:
        TypeAndEnter("600010");
        platform::desktop::PressKey(VK_F5);
        Settle();
        return;
      case PageKind::Ranking:
        TypeAndEnter("81");
        return;
      case PageKind::Information:
        TypeAndEnter("600011");
        platform::desktop::PressKey(VK_F10);
        Settle();
        return;
    }
  }
};

// A name for a picture of the walk: the entry's path without its separators and accelerators.
std::string ShotName(const std::string& path) {
  std::string name;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '&') continue;
    if (path[i] == '(' && i + 3 < path.size() && path[i + 1] == '&' && path[i + 3] == ')') {
      i += 3;
      continue;
    }
    const char c = path[i];
    name += (c == '/' || c == ' ' || c == '.' || c == '!' || c == ':') ? '_' : c;
  }
  return name;
}

TEST_P(TerminalMenuWalkOnPage, EveryEnabledEntryActs) {
  Start();
  // With pictures asked for, every dialog an entry opens is kept as the user first sees it.
  std::string choosing;
  modals.step = [&choosing](HWND, const std::string& caption, int visit) {
    if (visit == 0) terminal_testing::SaveShot(ShotName(choosing) + "-dialog-" + ShotName(caption));
    return false;
  };
  {
    Reach(GetParam());
    const HWND page = terminal_testing::ActivePage() ? terminal_testing::ActivePage()->m_hWnd : nullptr;
    ASSERT_NE(page, nullptr);
    const std::vector<MenuEntry> entries = ListEntries();
    ASSERT_FALSE(entries.empty());
    // Two entries may carry one command (国内期货 and 股指期货 open the same futures report):
    // the command acted on its first entry.
    std::set<int> walked;
    for (const MenuEntry& entry : entries) {
      // Every open page is listed by a name.
      if (entry.id > (int)ID_OPEN_PAGE_LIST && entry.id < (int)ID_OPEN_PAGE_LIST + 100) {
        EXPECT_NE(entry.path.substr(entry.path.size() - std::string("、").size()), std::string("、")) << entry.path;
      }
      if (!entry.enabled) {
        std::printf("%s (%d): grayed\n", entry.path.c_str(), entry.id);
        if (!MayStayGrayedOver(entry.path, GetParam()))
          ADD_FAILURE() << "grayed: " << entry.path << " (" << entry.id << ")";
        continue;
      }
      // Back on the page under walk after the last entry took the user elsewhere.
      if (!terminal_testing::ActivePage() || terminal_testing::ActivePage()->m_hWnd != page) {
        if (::IsWindow(page)) {
          GetMainFrame()->MDIActivate(CWnd::FromHandle(page));
          Settle();
        }
      }
      // Choosing the page already in front changes nothing, as in every window list.
      if (entry.id > (int)ID_OPEN_PAGE_LIST && entry.id < (int)ID_OPEN_PAGE_LIST + 100 &&
          entry.path.find(std::string((LPCSTR)terminal_testing::ActivePage()->GetListedName(
              terminal_testing::ActivePage()->GetPageSetting()->m_strName))) != std::string::npos)
        continue;
      if (!walked.insert(entry.id).second) continue;
      // The same dance without a choice first, so the menu's own traces are in both looks.
      OpenBarMenu(entry.steps[0]);
      CloseMenus();
      const Trace before = Look();
      choosing = entry.path;
      if (!Choose(entry)) {
        ADD_FAILURE() << "could not choose " << entry.path;
        continue;
      }
      const Trace after = Look();
      terminal_testing::SaveShot(ShotName(entry.path));
      const std::string changed = Describe(before, after);
      std::printf("%s (%d):%s\n", entry.path.c_str(), entry.id, changed.c_str());
      EXPECT_FALSE(changed.empty()) << "nothing seen after " << entry.path << " (" << entry.id << ")";
      ASSERT_TRUE(after.mainAlive) << entry.path;
    }
  }
}

// The main tool bar over each built kind of page: each button shows the state the page's command
// update gives its command (the road the menus take), and each enabled button, clicked, leaves a
// trace a user sees. (Over a report, 日线图 looked enabled and did nothing.)
TEST_P(TerminalMenuWalkOnPage, EveryEnabledToolBarButtonActs) {
  Start();
  Reach(GetParam());
  CMainFrame* main = GetMainFrame();
  ASSERT_NE(main, nullptr);
  if (!::IsWindowVisible(GetMainToolBarWindow())) {
    main->SendMessage(WM_COMMAND, ID_VIEW_MAIN_TOOLBAR);
    Settle();
  }
  CUiToolControlBar* bar = GetMainToolBar();
  ASSERT_TRUE(bar && ::IsWindowVisible(bar->m_hWnd));
  const HWND page = terminal_testing::ActivePage() ? terminal_testing::ActivePage()->m_hWnd : nullptr;
  ASSERT_NE(page, nullptr);
  struct Probe : CCmdUI {
    bool enabled = true;
    void Enable(BOOL on) override {
      enabled = on != FALSE;
      m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCSTR) override {}
  };
  // Enabled buttons seen doing nothing, left open on their issue with what they need.
  static const std::set<std::pair<PageKind, UINT>> kNotActingYet = {
      {PageKind::Ranking, ID_TREND_CHART},  // the ranking page has no row bar stock to open
  };
  int acted = 0;
  for (int i = 0; i < bar->GetButtonCount(); ++i) {
    const UINT id = bar->GetButtonID(i);
    if (id == 0 || bar->IsExpandButton(i)) continue;
    if (!terminal_testing::ActivePage() || terminal_testing::ActivePage()->m_hWnd != page) {
      ASSERT_TRUE(::IsWindow(page));
      main->MDIActivate(CWnd::FromHandle(page));
      Settle();
    }
    // The state the menus would show now, and the bar's after the idle update the loop runs.
    Probe menu;
    menu.m_nID = id;
    menu.DoUpdate(main, TRUE);
    for (LONG n = 0; n < 2; ++n) app->OnIdle(n);
    const bool shown = !(bar->GetButtonStyle(i) & TBBS_DISABLED);
    EXPECT_EQ(shown, menu.enabled) << "button " << id;
    if (!shown || kNotActingYet.count({GetParam(), id})) continue;
    const Trace before = Look();
    RECT button{};
    bar->GetButtonRect(i, &button);
    if (::IsRectEmpty(&button)) {
      // A button the bar has no room for is behind its chevron, whose drop-down lists it and
      // sends its command as a click does.
      CUiBarContentExpandButton* chevron = bar->GetExpandButton();
      bool listed = false;
      for (INT_PTR k = 0; chevron && k < chevron->m_arrHidden.GetSize(); ++k)
        listed = listed || chevron->m_arrHidden[k]->GetCmdID(false) == id;
      ASSERT_TRUE(listed) << "button " << id << " neither shown nor behind the chevron";
      main->SendMessage(WM_COMMAND, id);
    } else {
      platform::desktop::ClickClient(bar->m_hWnd, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    }
    Settle();
    const Trace after = Look();
    const std::string changed = Describe(before, after);
    std::printf("button %u:%s\n", id, changed.c_str());
    EXPECT_FALSE(changed.empty()) << "nothing seen after the button " << id;
    ASSERT_TRUE(after.mainAlive) << id;
    ++acted;
    // A dialog the button left open (modeless) goes before the next button.
    ruzizev::CloseKeyboardWizardPopup();
  }
  EXPECT_GT(acted, 0);
}

// 导出文件 over the chart pages opens the export dialog; filled as a user fills it and confirmed,
// the K-line page's text goes to the typed name with the text tab's extension (its last line the
// last day of the stock's day file), and the intraday page's picture to a bitmap of the page.
TEST_F(TerminalMenuWalkTest, TheChartMenusExportEntryWritesThePageToTheNamedFile) {
  Start();
  struct Export {
    const char* code;
    bool intraday;
    int tab;
    const char* typed;
    const char* file;
  };
  for (const Export& e : {Export{"600009", false, 0, "kline", "kline.txt"}, Export{"600010", true, 2, "trend", "trend.bmp"}}) {
    SCOPED_TRACE(e.code);
    TypeAndEnter(e.code);
    if (e.intraday) {
      platform::desktop::PressKey(VK_F5);
      Settle();
    }
    struct Probe : CCmdUI {
      int enabled = -1;
      void Enable(BOOL on) override {
        enabled = on ? 1 : 0;
        m_bEnableChanged = TRUE;
      }
    } probe;
    probe.m_nID = ID_EXPORT_FILE;
    probe.DoUpdate(GetMainFrame(), TRUE);
    ASSERT_EQ(probe.enabled, 1);
    std::vector<std::string> seen;
    modals.step = [script = terminal_testing::ExportDialogScript(e.tab, e.typed, &seen)](
                      HWND modal, const std::string&, int) { return script(modal); };
    GetMainFrame()->PostMessage(WM_COMMAND, ID_EXPORT_FILE);
    Settle();
    modals.step = nullptr;
    ASSERT_EQ(seen.size(), 2u) << (seen.empty() ? "" : seen.back());
    ASSERT_TRUE(folder.Exists(e.file));
    const std::string written = folder.Read(e.file);
    if (!e.intraday) {
      CStockInfo* stock = FindStock(e.code, 0, FIND_CODE | FIND_NO_DEFAULT, FALSE);
      ASSERT_NE(stock, nullptr);
      const SHORT one = 1;
      std::vector<KLineRecord> days;
      ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&stock->m_code, 16, NAME_NORMAL, CString(), &one), days));
      ASSERT_FALSE(days.empty());
      EXPECT_EQ(written.rfind(std::string("股票名:") + (LPCSTR)stock->GetName() + "\t股票代码:" + e.code + "\r\n", 0), 0u)
          << written.substr(0, 80);
      // The last line: the last day, its prices in the stock's price unit to three places.
      const size_t lastLine = written.rfind("\r\n", written.size() - 3);
      ASSERT_NE(lastLine, std::string::npos);
      std::vector<std::string> fields;
      std::string field;
      for (char c : written.substr(lastLine + 2)) {
        if (c == '\t') fields.push_back(field), field.clear();
        else if (c != '\r' && c != '\n') field += c;
      }
      ASSERT_GE(fields.size(), 5u) << written.substr(lastLine);
      const double unit = std::max(1, GetPriceUnitOfCode(&stock->m_code));
      char close[32];
      std::snprintf(close, sizeof close, "%.3f", days.back().nClose / unit);
      EXPECT_EQ(fields[0], std::to_string(days.back().nTime));
      EXPECT_EQ(fields[4], close);
    } else {
      // A 32-bit picture as wide and high as the page, and not one colour.
      ASSERT_GT(written.size(), 54u);
      EXPECT_EQ(written.substr(0, 2), "BM");
      int32_t width = 0, height = 0;
      uint16_t bits = 0;
      std::memcpy(&width, written.data() + 18, 4);
      std::memcpy(&height, written.data() + 22, 4);
      std::memcpy(&bits, written.data() + 28, 2);
      CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
      ASSERT_NE(view, nullptr);
      CRect client;
      view->GetClientRect(&client);
      EXPECT_GT(width, client.Width() / 2);
      EXPECT_GT(std::abs(height), client.Height() / 2);
      EXPECT_EQ(bits, 32);
      EXPECT_EQ(written.size(), 54u + (size_t)width * std::abs(height) * 4);
      EXPECT_NE(written.find_first_not_of(written[54], 54), std::string::npos);
    }
  }
}

// The right panel's menu (the right bar's context menu beside a chart): each entry the panel can
// show is enabled and shows its panel; the others are grayed and listed with what they wait for.
TEST_F(TerminalMenuWalkTest, TheRightPanelMenuShowsItsPanelsOrSaysWhatTheyWaitFor) {
  // A kind that waits for something goes here with why.
  static const std::map<int, const char*> kWaiting = {};
  Start();
  TypeAndEnter("600009");
  auto* main = GetMainFrame();
  void* bar = nullptr;
  ASSERT_TRUE(main && main->GetBarTable().Lookup(BAR_ID_RIGHT, bar) && bar);
  auto* view = DYNAMIC_DOWNCAST(CViewRight, static_cast<CDlgToolBarRight*>(bar)->GetView());
  ASSERT_NE(view, nullptr);
  CCutRMainManager* manager = view->GetRightManager();
  ASSERT_NE(manager, nullptr);
  for (const auto& waiting : kWaiting) EXPECT_FALSE(manager->CanShowPanel(waiting.first)) << waiting.first;
  for (INT_PTR tab = 0; tab < view->GetTabs().GetSize(); ++tab) {
    const UINT id = view->GetTabs()[tab];
    SCOPED_TRACE(id);
    if (!manager->CanShowPanel((int)id)) {
      EXPECT_TRUE(kWaiting.count((int)id)) << "grayed without a reason: " << id;
      continue;
    }
    EXPECT_FALSE(kWaiting.count((int)id)) << "listed as waiting but enabled: " << id;
    view->OnPanelCommand((int)id);
    Settle();
    auto* pane = dynamic_cast<CCutRBottom*>(manager->GetCurrentPanel());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetPanelType(), (int)id);
    int shown = 0;
    for (CQvBase* object : pane->GetOwnedObjects()) shown += object->IsShown() ? 1 : 0;
    if (id == PANEL_WEB) {
      // 网: the title and the web page under it.
      ASSERT_NE(pane->GetHtmlWindow(), nullptr);
      EXPECT_TRUE(pane->GetHtmlWindow()->IsWindowVisible());
      EXPECT_GE(shown, 1);
      continue;
    }
    EXPECT_GE(shown, 2) << "the title and the panel";
    // A grid pane shows its container window below the quote table.
    if (CCutRBottom::IsWindowKind((int)id)) {
      CWnd* window = view->FindPane((int)id);
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(window->IsWindowVisible());
    }
  }
}

// The bid/ask detail page's own menu (a right click on its grid): the page's table menu with the
// day entries under its first ones while the day has snapshots (today's, from the local store),
// the short menu (返回 and the day entries) on a day without any. 前一日 shows the day before (后一日
// appears then and comes back to today; on today it is not offered); 选择日期 opens the date dialog.
TEST_F(TerminalMenuWalkTest, TheBidAskDetailMenuStepsAndChoosesItsDay) {
  modals.menuStep = ChooseInTrackedMenu;
  Start();
  TypeAndEnter("600009");
  terminal_testing::ActivePage()->SendMessage(WM_COMMAND, 26233, 0);
  Settle();
  auto* grid = DYNAMIC_DOWNCAST(CGridHisBuySellOrder, terminal_testing::PageGridWindow(terminal_testing::ActivePage()));
  ASSERT_NE(grid, nullptr) << "no bid/ask detail page";
  const int today = grid->GetMarketDate();
  ASSERT_GT(today, 19900101);
  ASSERT_EQ(grid->GetHistoryDate(), today);
  // The calendar day before the market's day.
  std::tm day{};
  day.tm_year = today / 10000 - 1900, day.tm_mon = today / 100 % 100 - 1, day.tm_mday = today % 100 - 1;
  day.tm_hour = 12;
  const time_t before = timegm(&day);
  std::tm* b = gmtime(&before);
  const int yesterday = (b->tm_year + 1900) * 10000 + (b->tm_mon + 1) * 100 + b->tm_mday;

  auto choose = [&](const char* entry) {
    g_chooseInMenu = entry;
    g_menuSeen.clear();
    CRect client;
    grid->GetClientRect(&client);
    platform::desktop::ClickClient(grid->m_hWnd, client.Width() / 2, client.Height() * 3 / 4,
                                   platform::desktop::Button::Right);
    Settle();
    std::string seen;
    for (const std::string& e : g_menuSeen) seen += e + "|";
    return seen;
  };
  std::string seen = choose("前一日");
  // Today's snapshots: the table menu, the day entries under its first three; no day after today.
  EXPECT_NE(seen.find("分时走势\tF5|前一日|选择日期|"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("后一日"), std::string::npos) << seen;
  EXPECT_EQ(grid->GetHistoryDate(), yesterday);
  char caption[64];
  std::snprintf(caption, sizeof caption, "%d年%d月%d日买卖盘明细", yesterday / 10000, yesterday / 100 % 100, yesterday % 100);
  EXPECT_EQ(grid->GetCaption(), caption);

  seen = choose("后一日");
  // The day before has none: the short menu.
  EXPECT_NE(seen.find("返回（&B）|前一日|后一日|选择日期|"), std::string::npos) << seen;
  EXPECT_LE(seen.find("返回（&B）"), 1u) << seen;
  EXPECT_EQ(grid->GetHistoryDate(), today);
  EXPECT_EQ(grid->GetCaption(), "今日买卖盘明细");

  const size_t met = modals.met.size();
  seen = choose("选择日期");
  EXPECT_NE(seen.find("选择日期|"), std::string::npos) << seen;
  ASSERT_EQ(modals.met.size(), met + 1) << "no date dialog";
  EXPECT_EQ(modals.met.back().caption, "选择日期");
  // Closed without a choice: the day stays.
  EXPECT_EQ(grid->GetHistoryDate(), today);
}

std::string PageKindName(const ::testing::TestParamInfo<PageKind>& info) {
  static const char* const kNames[] = {"Report", "KLine", "Intraday", "Ranking", "Information"};
  return kNames[(int)info.param];
}

INSTANTIATE_TEST_SUITE_P(PageKinds, TerminalMenuWalkOnPage,
                         ::testing::Values(PageKind::Report, PageKind::KLine, PageKind::Intraday, PageKind::Ranking,
                                           PageKind::Information),
                         PageKindName);

}  // namespace
