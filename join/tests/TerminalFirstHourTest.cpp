// A new user's first hour on the sample data: the quick codes open the market, category or
// ranking they name, the wizard finds stocks of both markets by the initials of their names (typed
// with Shift too), and the sample holds every kind of security the market tables name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/CorvanexApp.h"
#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "chartbase/PublicData.h"
#include "formulastore/KeyboardWizard.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pages/ViewMulti.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/Paths.h"

namespace {

BOOL NoOtherInstance(DWORD) { return FALSE; }
BOOL KeepProcess(DWORD) { return FALSE; }

// 2024-12-31 15:30 in Shanghai, the sample's last trading day.
constexpr int64_t kSampleDayAfternoon = 1735630200LL * 1000000;

// A menu entry's state as the menu bar asks for it.
struct MenuState : CCmdUI {
  bool enabled = true;
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int) override {}
  void SetText(LPCTSTR) override {}
};

CString Trimmed(const char* field, size_t size) {
  CString text(field, (int)strnlen(field, size));
  text.TrimRight();
  return text;
}

struct TerminalFirstHourTest : ::testing::Test {
  platform::TempFolder folder;
  platform::ManualClock clock{kSampleDayAfternoon};
  platform::ScopedClock scopedClock{clock};
  CCorvanexApp* app = nullptr;

  void SetUp() override {
    platform::SetModuleFileName(folder.WindowsPath() + "Merowlind.exe");
    ResetProgramDirCaches();
    SampleDataSpec spec;
    spec.stocksPerMarket = 60;
    spec.firstDate = 20240601;
    ASSERT_TRUE(MakeSampleData(spec));
    g_pfnOtherInstanceRuns = NoOtherInstance;
    SetOwnProcessTerminator(KeepProcess);
    terminal::BindTerminalModules();
  }

  void TearDown() override {
    ruzizev::CloseKeyboardWizardPopup();
    if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd))
      EXPECT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
    SetOwnProcessTerminator(nullptr);
  }

  void Settle() {
    for (int i = 0; i < 6; ++i) {
      terminal_testing::PumpAsProgram(app);
      clock.Advance(200);
    }
    terminal_testing::PumpAsProgram(app);
  }

  void Start() {
    app = app::StartTerminal("");
    ASSERT_NE(app, nullptr);
    if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
    Settle();
    CQvGridTable* grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
    ASSERT_NE(grid, nullptr);
    grid->SetFocus();
  }

  // Types a text over the active page and takes the wizard's first line with Enter.
  void TypeAndEnter(const char* text) {
    platform::desktop::TypeText(text);
    Settle();
    ASSERT_NE(ruzizev::GetKeyboardWizardPopup(), nullptr) << text;
    platform::desktop::PressKey(VK_RETURN);
    Settle();
  }
};

// Every kind the market tables name has its category in both markets, with names whose pinyin
// keys are the initials of the name.
TEST_F(TerminalFirstHourTest, TheSampleHoldsEveryNamedKindOfBothMarketsWithTheirInitials) {
  struct Kind {
    WORD type;
    const char* firstCode;
  } kinds[] = {{0x1100, "1A0001"}, {0x1101, "600000"}, {0x1102, "900901"}, {0x1103, "010101"}, {0x1104, "500001"},
               {0x1200, "2A01"},   {0x1201, "000001"}, {0x1202, "200011"}, {0x1203, "100101"}, {0x1204, "184688"}};
  for (const Kind& kind : kinds) {
    CPtrArray stocks;
    CollectStocksOfClass(&stocks, 0);
    int count = 0;
    bool first = false;
    for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
      const auto* stock = static_cast<const CStockInfo*>(stocks[i]);
      if (!stock || stock->m_code.wMarketType != kind.type) continue;
      ++count;
      first |= Trimmed(stock->m_code.szCode, 6) == kind.firstCode;
    }
    EXPECT_GT(count, 0) << std::hex << kind.type;
    EXPECT_TRUE(first) << kind.firstCode;
  }
  // The initials of 大实业 (Shanghai) and 大实业Ａ (Shenzhen), 基金泰和, 国债2102.
  const struct {
    WORD market;
    const char* code;
    const char* pinyin;
  } keys[] = {{0x1101, "600009", "DSY"}, {0x1201, "000010", "DSYA"}, {0x1104, "500002", "JJTH"}, {0x1103, "010102", "GZ2102"}};
  for (const auto& key : keys) {
    CodeInfo code{};
    code.wMarketType = key.market;
    memcpy(code.szCode, key.code, 6);
    CStockInfo* stock = FindStockByCode(&code, 0);
    ASSERT_NE(stock, nullptr) << key.code;
    EXPECT_EQ(Trimmed(stock->m_szPinyin, sizeof stock->m_szPinyin), key.pinyin) << key.code;
  }
}

// The wizard names each quick code by its market, and Enter opens the report, ranking or
// comprehensive ranking of that market with its stocks.
TEST_F(TerminalFirstHourTest, QuickCodesOpenTheMarketsTheyNameWithDistinctLabels) {
  Start();
  const struct {
    const char* typed;
    const char* label;
    int category;
    DWORD flags;
    WORD market;
  } cases[] = {
      {"1", "上海Ａ股行情", 130, 0x8100, 0x1101},    {"2", "上海Ｂ股行情", 130, 0x8100, 0x1102},
      {"3", "深圳Ａ股行情", 130, 0x8100, 0x1201},    {"4", "深圳Ｂ股行情", 130, 0x8100, 0x1202},
      {"5", "上海债券行情", 130, 0x8100, 0x1103},    {"6", "深圳债券行情", 130, 0x8100, 0x1203},
      {"61", "上海Ａ股涨幅排名", 272, 320, 0x1101},
      {"62", "上海Ｂ股涨幅排名", 272, 320, 0x1102}, {"63", "深圳Ａ股涨幅排名", 272, 320, 0x1201},
      {"64", "深圳Ｂ股涨幅排名", 272, 320, 0x1202}, {"65", "上海债券涨幅排名", 272, 320, 0x1103},
      {"66", "深圳债券涨幅排名", 272, 320, 0x1203}, {"67", "上海基金涨幅排名", 272, 320, 0x1104},
      {"68", "深圳基金涨幅排名", 272, 320, 0x1204}, {"80", "所有Ａ股综合排名", 272, 330, 0x1141},
      {"81", "上海Ａ股综合排名", 272, 330, 0x1101}, {"83", "深圳Ａ股综合排名", 272, 330, 0x1201},
      {"84", "深圳Ｂ股综合排名", 272, 330, 0x1202}, {"86", "深圳债券综合排名", 272, 330, 0x1203},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::vector<ruzizev::WizardItem> items = ruzizev::FindWizardMatches(c.typed, nullptr, 4);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].kind, ruzizev::WizardKind::QuickCode);
    EXPECT_EQ(items[0].name, CString(c.label));

    TypeAndEnter(c.typed);
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    CViewCutPage* view = terminal_testing::PageView(page);
    ASSERT_NE(view, nullptr);
    if (c.flags == 330) {
      auto* multi = dynamic_cast<CViewMulti*>(view);
      ASSERT_NE(multi, nullptr);
      EXPECT_TRUE(multi->GetMode() & MULTI_RANKING);
      EXPECT_EQ(multi->GetRankingMarket(), c.market);
    } else {
      EXPECT_EQ((int)view->GetItem()->category, c.category);
      EXPECT_EQ(view->GetItem()->flags & 0xFFFF, c.flags);
      EXPECT_EQ(view->GetItem()->code.wMarketType, c.market);
      CQvGridTable* grid = terminal_testing::ReportGrid(page);
      ASSERT_NE(grid, nullptr);
      std::set<WORD> shown;
      for (int row = 0; row < 200; ++row)
        if (CStockInfo* stock = grid->GetRowStock(row)) shown.insert(stock->m_code.wMarketType);
      EXPECT_EQ(shown, std::set<WORD>{c.market});
      grid->SetFocus();
    }
  }
}

// "dsy" finds 大实业 in Shanghai and 大实业Ａ in Shenzhen; Enter opens the first one's chart.
// Capitals typed with Shift open the wizard as well.
TEST_F(TerminalFirstHourTest, TheWizardFindsStocksOfBothMarketsByInitialsTypedEitherWay) {
  Start();
  const std::vector<ruzizev::WizardItem> items = ruzizev::FindWizardMatches("dsy", nullptr, 16);
  std::set<WORD> markets;
  for (const ruzizev::WizardItem& item : items) {
    ASSERT_EQ(item.kind, ruzizev::WizardKind::Stock);
    EXPECT_EQ(item.key.Left(3), CString("DSY"));
    EXPECT_EQ(std::string(item.name).substr(0, 6), std::string("大实业"));
    markets.insert(item.code.wMarketType & 0xFF00);
  }
  EXPECT_EQ(markets, (std::set<WORD>{0x1100, 0x1200}));

  TypeAndEnter("dsy");
  CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetStock(), nullptr);
  EXPECT_EQ(memcmp(&view->GetStock()->m_code, &items[0].code, sizeof(CodeInfo)), 0);

  platform::desktop::KeyDown(VK_SHIFT);
  platform::desktop::TypeText("DSY");
  platform::desktop::KeyUp(VK_SHIFT);
  Settle();
  EXPECT_NE(ruzizev::GetKeyboardWizardPopup(), nullptr);
}

}  // namespace

namespace {

// Alt+F4 over a K-line page ends the program as it does over the report (the exit question is
// switched off here; the close road is the same).
TEST_F(TerminalFirstHourTest, AltF4OnAKLinePageClosesTheProgram) {
  Start();
  TypeAndEnter("600009");
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(terminal_testing::KLine(page), nullptr);
  terminal_testing::PageView(page)->SetFocus();
  const HWND main = app->m_pMainWnd->m_hWnd;
  platform::desktop::KeyDown(VK_MENU);
  platform::desktop::PressKey(VK_F4);
  platform::desktop::KeyUp(VK_MENU);
  Settle();
  EXPECT_FALSE(::IsWindow(main));
  EXPECT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
  app = nullptr;
}

}  // namespace

// ---- every enabled entry acts

namespace {

std::set<HWND> VisibleTopWindows() {
  std::set<HWND> windows;
  ::EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        if (::IsWindowVisible(window)) reinterpret_cast<std::set<HWND>*>(list)->insert(window);
        return TRUE;
      },
      (LPARAM)&windows);
  return windows;
}

uint64_t ScreenHash() {
  const platform::Surface& screen = platform::desktop::Screen();
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t pixel : screen.pixels) hash = (hash ^ pixel) * 1099511628211ull;
  return hash;
}

// What a user sees: the screen, the top windows and the active page with its target.
struct Look {
  uint64_t screen = 0;
  std::set<HWND> windows;
  HWND page = nullptr;
  std::string target;
  bool operator!=(const Look& o) const {
    return screen != o.screen || windows != o.windows || page != o.page || target != o.target;
  }
};

Look LookNow() {
  Look look;
  look.screen = ScreenHash();
  look.windows = VisibleTopWindows();
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  look.page = page ? page->m_hWnd : nullptr;
  if (CViewCutPage* view = terminal_testing::PageView(page))
    look.target.assign(reinterpret_cast<const char*>(view->GetItem()), sizeof(StockItemInfo));
  return look;
}

// Closes whatever window a command opened, from inside the command's own message loop: Cancel
// first, then OK for boxes that only have OK; an open popup menu ends.
struct WindowCloser {
  static std::set<HWND>& Before() {
    static std::set<HWND> before;
    return before;
  }
  static std::map<HWND, int>& Seen() {
    static std::map<HWND, int> seen;
    return seen;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ::EndMenu();
    for (HWND window : VisibleTopWindows()) {
      if (Before().count(window)) continue;
      const int ticks = ++Seen()[window];
      if (ticks == 1) {
        ::PostMessage(window, WM_COMMAND, IDCANCEL, 0);
        ::PostMessage(window, WM_CLOSE, 0, 0);
      } else if (ticks == 4) {
        ::PostMessage(window, WM_COMMAND, IDOK, 0);
      }
    }
  }
};

struct MenuEntry {
  UINT id;
  std::string text;
};

void CollectEntries(HMENU menu, std::vector<MenuEntry>& out) {
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      CollectEntries(sub, out);
      continue;
    }
    const UINT id = ::GetMenuItemID(menu, i);
    if (id == 0 || id == (UINT)-1) continue;
    char text[128] = {};
    ::GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
    out.push_back({id, text});
  }
}

}  // namespace

// Every entry of the main menu, over the report and over a K-line page, either is grayed because
// the part of the terminal it opens is not there yet (the list below says which), or does
// something a user sees: a window, another page, another target, or a change on the screen.
TEST_F(TerminalFirstHourTest, EveryEnabledEntryOfTheMainMenuDoesSomethingVisible) {
  // Entries that may stay grayed, and what they wait for.
  const std::map<UINT, const char*> mayBeGrayed = {
      {28508, "the information tree window"},
      {28509, "the information search window"},
      {28510, "the information favourites window"},
      {28512, "the live commentary window"},
  };
  // Not run here: the exit question ends the session (its own test asks it).
  const std::set<UINT> notRun = {ID_APP_EXIT};
  Start();
  CMainFrame* main = GetMainFrame();
  ASSERT_NE(main, nullptr);
  CMenu* menu = GetMainMenuBarMenu(main);
  ASSERT_NE(menu, nullptr);
  std::vector<MenuEntry> entries;
  CollectEntries(menu->m_hMenu, entries);
  ASSERT_GT(entries.size(), 10u);
  const HWND report = terminal_testing::ActivePage()->m_hWnd;

  auto pump = [this] {
    for (int i = 0; i < 8; ++i) terminal_testing::PumpAsProgram(app);
  };
  auto walk = [&](const char* where, HWND home) {
    for (const MenuEntry& entry : entries) {
      SCOPED_TRACE(std::string(where) + ": " + entry.text);
      if (notRun.count(entry.id)) continue;
      if (::IsWindow(home) && terminal_testing::ActivePage() && terminal_testing::ActivePage()->m_hWnd != home)
        ::SendMessage(::GetParent(home), WM_MDIACTIVATE, (WPARAM)home, 0);
      pump();
      MenuState state;
      state.m_nID = entry.id;
      main->OnCmdMsg(entry.id, CN_UPDATE_COMMAND_UI, &state, nullptr);
      if (!state.enabled) {
        EXPECT_TRUE(mayBeGrayed.count(entry.id)) << "grayed without a reason: " << entry.id;
        continue;
      }
      const Look before = LookNow();
      WindowCloser::Before() = before.windows;
      WindowCloser::Seen().clear();
      const UINT_PTR timer = ::SetTimer(nullptr, 0, 0, WindowCloser::Tick);
      main->SendMessage(WM_COMMAND, entry.id, 0);
      pump();
      ::KillTimer(nullptr, timer);
      const bool opened = !WindowCloser::Seen().empty();
      EXPECT_TRUE(opened || LookNow() != before) << "did nothing: " << entry.id;
      pump();
    }
  };
  walk("report", report);
  TypeAndEnter("600009");
  CTerminalPageFrame* kline = terminal_testing::ActivePage();
  ASSERT_NE(terminal_testing::KLine(kline), nullptr);
  walk("K-line", kline->m_hWnd);
}
