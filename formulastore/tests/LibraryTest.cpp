// The library as the program loads it by name: the keyboard wizard driven by the layer's keys,
// its matches, and the other requests of TevOpenExpress.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "chartbase/CommonIndicators.h"
#include "chartbase/MainDataObject.h"
#include "formulastore/FormulaStore.h"
#include "formulastore/FormulaWindows.h"
#include "formulastore/KeyboardWizard.h"
#include "formulastore/RuziZev.h"
#include "display/Desktop.h"
#include "win32/Surface.h"
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/SharedRecords.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/StockFind.h"
#include "globals/Messages.h"

namespace {

namespace desk = platform::desktop;

struct Answer {
  UINT message;
  WPARAM command;
  StockScope scope;
  void* formula;
};

// The wizard's owner: keeps what the library answers.
class OwnerWnd : public CWnd {
 public:
  std::vector<Answer> answers;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCompileDragData && lParam) {
      answers.push_back({message, wParam, *reinterpret_cast<StockScope*>(lParam), nullptr});
      return 1;
    }
    if (message == g_nMsgCompileData && wParam != 0) {
      answers.push_back({message, wParam, StockScope{}, reinterpret_cast<void*>(lParam)});
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

#pragma pack(push, 1)
struct Placement {
  RECT rect;
  WORD flags;
  BYTE reserved[26];
};
#pragma pack(pop)

class LibraryTest : public SampleTreeTest {
 protected:
  void SetUp() override {
    SampleTreeTest::SetUp();
    RegisterRuziZevDll();
    m_module = ::LoadLibrary("RuziZev.dll");
    ASSERT_NE(m_module, nullptr);
    m_openExpress = reinterpret_cast<HWND (*)(int, void*)>(::GetProcAddress(m_module, "TevOpenExpress"));
    m_openCompile = reinterpret_cast<int (*)(HWND, int, int)>(::GetProcAddress(m_module, "TevOpenCompile"));
    m_find = reinterpret_cast<int (*)(LPCSTR)>(::GetProcAddress(m_module, "QvFindExpression"));
    m_close = reinterpret_cast<void (*)(int)>(::GetProcAddress(m_module, "TevCloseCompile"));
    ASSERT_TRUE(m_openExpress && m_openCompile && m_find && m_close);
    ASSERT_TRUE(m_owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 100, 120, 400, 300, nullptr,
                                 nullptr));
    ASSERT_EQ(1, m_openCompile(m_owner.m_hWnd, 0, 2));
    CPtrArray stocks;
    CollectStocksOfClass(&stocks, 0);
    ASSERT_GT(stocks.GetSize(), 20);
    for (INT_PTR i = 0; i < stocks.GetSize(); ++i) m_stocks.push_back(static_cast<CStockInfo*>(stocks[i]));
  }
  void TearDown() override {
    m_close(0);
    ruzizev::ResetLibraryForTests();
    m_owner.DestroyWindow();
    desk::Pump();
    ::FreeLibrary(m_module);
    SampleTreeTest::TearDown();
  }

  HWND OpenWizard(LPCSTR text) {
    m_placement = Placement{};
    m_owner.GetWindowRect(&m_placement.rect);
    m_placement.flags = 0x0C;
    FormulaSelectInfo info;
    info.first = const_cast<char*>(text);
    info.second = &m_placement;
    info.requestCode = 0x600;
    info.fourth = m_owner.m_hWnd;
    HWND popup = m_openExpress(5, &info);
    desk::Pump();
    return popup;
  }
  // The composed screen's pixel as a COLORREF.
  static COLORREF ScreenColour(int x, int y) {
    const platform::Surface& screen = desk::Screen();
    const uint32_t p = screen.pixels[(size_t)y * screen.width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // The formula tree as the bars ask for it: mode 0 with {1024, owner}.
  HWND OpenTree() {
    struct {
      int flags;
      HWND owner;
    } bar{1024, m_owner.m_hWnd};
    return m_openExpress(0, &bar);
  }
  static CString Code(const CStockInfo* stock) { return CString(stock->m_code.szCode, 6); }
  // A pack file of one technical formula, written at the Windows path.
  static void WritePack(const std::string& path, const char* name, const char* source) {
    CFormulaNameMap one;
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->SetKind(FORMULA_KIND_TECH);
    formula->SetSource(CString(source));
    auto* value = new CExpValue;
    value->SetHeldObject(formula);
    one.SetAt(formula->GetKeyName(), value);
    ASSERT_TRUE(ruzizev::SaveFormulaStore(&one, path.c_str()));
    DestroyNameMap(&one, FALSE);
  }
  // The formula menu's import of a pack file (request 0x910, code 0x8011).
  void ImportPack(const std::string& path) {
    ruzizev::FormulaImportRecord record{path.c_str(), 0x8011, 0};
    FormulaSelectInfo info;
    info.second = &record;
    info.requestCode = 0x910;
    m_openExpress(0, &info);
  }

  HMODULE m_module = nullptr;
  HWND (*m_openExpress)(int, void*) = nullptr;
  int (*m_openCompile)(HWND, int, int) = nullptr;
  int (*m_find)(LPCSTR) = nullptr;
  void (*m_close)(int) = nullptr;
  OwnerWnd m_owner;
  Placement m_placement{};
  std::vector<CStockInfo*> m_stocks;
};

TEST_F(LibraryTest, MatchesComeInTheirOrderAndStopAtEightLines) {
  ruzizev::RegisterWizardHotKey("ZXG", "自选股页面");
  const CStockInfo* stock = m_stocks[7];
  const CString pinyin(stock->m_szPinyin, (int)strnlen(stock->m_szPinyin, 16));
  ASSERT_FALSE(pinyin.IsEmpty());
  struct Case {
    CString typed;
    ruzizev::WizardKind firstKind;
    CString firstKey;
    int minimum;
  } cases[] = {
      {Code(stock).Left(5), ruzizev::WizardKind::Stock, "", 1},
      {pinyin, ruzizev::WizardKind::Stock, "", 1},
      {"61", ruzizev::WizardKind::QuickCode, "61", 1},
      {"macd", ruzizev::WizardKind::Indicator, "MACD", 1},
      {"zx", ruzizev::WizardKind::PageHotKey, "ZXG", 1},
      {"6", ruzizev::WizardKind::QuickCode, "6", 8},
      // The frame's main menu, not the first code that begins with 0.
      {"0", ruzizev::WizardKind::QuickCode, "0", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((LPCSTR)c.typed);
    const auto items = ruzizev::FindWizardMatches(c.typed, ruzizev::GetStoreMap());
    ASSERT_GE((int)items.size(), c.minimum);
    EXPECT_LE((int)items.size(), ruzizev::kWizardLines);
    EXPECT_EQ(items[0].kind, c.firstKind);
    if (!c.firstKey.IsEmpty()) {
      EXPECT_EQ(std::string(items[0].key), std::string(c.firstKey));
    }
    for (const auto& item : items)
      EXPECT_EQ(_strnicmp(item.key, c.typed, c.typed.GetLength()), 0) << (LPCSTR)item.key;
  }
  // The stock itself is among the matches of its code and of its pinyin key.
  for (const CString& typed : {Code(stock), pinyin}) {
    bool found = false;
    for (const auto& item : ruzizev::FindWizardMatches(typed, ruzizev::GetStoreMap()))
      found |= item.kind == ruzizev::WizardKind::Stock && memcmp(&item.code, &stock->m_code, sizeof item.code) == 0;
    EXPECT_TRUE(found) << (LPCSTR)typed;
  }
  EXPECT_TRUE(ruzizev::FindWizardMatches("", ruzizev::GetStoreMap()).empty());
  EXPECT_TRUE(ruzizev::FindWizardMatches("~~", ruzizev::GetStoreMap()).empty());
}

// Typed on the layer's keyboard: the popup opens below the owner, follows the keys and answers
// the owner with the chosen stock; it is gone before the owner acts.
TEST_F(LibraryTest, TheWizardBelowItsOwnerAnswersTheChosenStock) {
  const CString prefix = Code(m_stocks[0]).Left(3);
  HWND popup = OpenWizard(prefix.Left(1));
  ASSERT_NE(popup, nullptr);
  CRect owner, rect;
  m_owner.GetWindowRect(&owner);
  ::GetWindowRect(popup, &rect);
  EXPECT_EQ(rect.top, owner.bottom);
  EXPECT_EQ(rect.left, owner.left);
  EXPECT_EQ(::GetFocus(), popup);

  desk::TypeText(std::string(prefix.Mid(1)));
  desk::Pump();
  const auto items = ruzizev::FindWizardMatches(prefix, ruzizev::GetStoreMap());
  ASSERT_GE(items.size(), 2u);
  // The chosen line is drawn in the highlight colour, the next one is not.
  CRect client;
  ::GetClientRect(popup, &client);
  const int row = (client.Height() - 2) / (2 + (int)items.size());
  CPoint inside(rect.left + 2, rect.top + 1 + 2 * row + row / 2);
  EXPECT_EQ(ScreenColour(inside.x, inside.y), ::GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(ScreenColour(inside.x, inside.y + row), ::GetSysColor(COLOR_WINDOW));
  desk::PressKey(VK_DOWN);
  desk::Pump();
  EXPECT_EQ(ScreenColour(inside.x, inside.y + row), ::GetSysColor(COLOR_HIGHLIGHT));

  desk::PressKey(VK_RETURN);
  desk::Pump();
  EXPECT_FALSE(::IsWindow(popup));
  ASSERT_EQ(m_owner.answers.size(), 1u);
  EXPECT_EQ(m_owner.answers[0].command, ruzizev::WIZARD_GO_TO_STOCK);
  EXPECT_EQ(memcmp(&m_owner.answers[0].scope.code, &items[1].code, sizeof(CodeInfo)), 0);
  EXPECT_EQ(m_owner.answers[0].scope.title[0], 0);
}

// Where the popup goes: below a small owner, above one at the screen's foot, and in the lower
// right corner of an owner that fills the screen (a maximised page), never off the screen.
TEST(KeyboardWizardPlacement, BelowAboveOrInTheOwnersLowerRightAndOnTheScreen) {
  const RECT screen = {0, 0, 1920, 1080};
  const SIZE size = {300, 200};
  struct Case {
    const char* what;
    RECT owner;
    WORD flags;
    RECT expected;
  } cases[] = {
      {"below", {100, 120, 500, 420}, 0x0C, {100, 420, 400, 620}},
      {"below, bits 0x03", {100, 120, 500, 420}, 0x03, {100, 420, 400, 620}},
      {"over the owner without the bits", {100, 120, 500, 420}, 0, {100, 120, 400, 320}},
      {"above at the foot", {100, 700, 500, 1000}, 0x0C, {100, 500, 400, 700}},
      {"pulled left at the right edge", {1800, 120, 1900, 160}, 0x0C, {1620, 160, 1920, 360}},
      {"maximised page", {-4, 52, 1924, 1056}, 0x0C, {1620, 856, 1920, 1056}},
      {"page reaching past the foot", {0, 30, 1920, 1100}, 0x0C, {1620, 880, 1920, 1080}},
      {"owner off the screen", {-900, -500, -800, -400}, 0x0C, {0, 0, 300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT at = ruzizev::PlaceKeyboardWizard(c.owner, c.flags, size, screen);
    EXPECT_EQ(CRect(at), CRect(c.expected));
  }
  // A popup larger than the screen is cut to it.
  EXPECT_EQ(CRect(ruzizev::PlaceKeyboardWizard({0, 0, 10, 10}, 0x0C, {3000, 2000}, screen)), CRect(screen));
}

// An owner as large as the screen: the popup opens in its lower right corner, not at the top left.
TEST_F(LibraryTest, TheWizardOfAScreenFillingOwnerSitsInItsLowerRightCorner) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  m_owner.SetWindowPos(nullptr, 0, 40, width, height - 60, SWP_NOZORDER | SWP_NOACTIVATE);
  HWND popup = OpenWizard("6");
  ASSERT_NE(popup, nullptr);
  CRect owner, rect;
  m_owner.GetWindowRect(&owner);
  ::GetWindowRect(popup, &rect);
  EXPECT_EQ(rect.right, owner.right);
  EXPECT_EQ(rect.bottom, owner.bottom);
  EXPECT_GT(rect.left, owner.left + owner.Width() / 2);
  EXPECT_TRUE(::IsWindowVisible(popup));
}

TEST_F(LibraryTest, WizardKeysEndInTheRightAnswerOrInNone) {
  struct Case {
    const char* first;
    const char* typed;
    std::vector<UINT> keys;
    int answers;
    WPARAM command;
    const char* title;
  } cases[] = {
      {"m", "acd", {VK_RETURN}, 1, ruzizev::WIZARD_INDICATOR, "MACD"},
      {"6", "1", {VK_RETURN}, 1, ruzizev::WIZARD_GO_TO_STOCK, "61"},
      {"8", "503", {VK_RETURN}, 1, ruzizev::WIZARD_GO_TO_STOCK, "8503"},  // no match: the text itself
      {"6", "1", {VK_ESCAPE}, 0, 0, ""},
      {"6", "1", {VK_BACK, VK_BACK}, 0, 0, ""},
      {"6", "1", {VK_BACK, VK_RETURN}, 1, ruzizev::WIZARD_GO_TO_STOCK, "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + c.typed);
    m_owner.answers.clear();
    HWND popup = OpenWizard(c.first);
    ASSERT_NE(popup, nullptr);
    desk::TypeText(c.typed);
    for (UINT key : c.keys) {
      desk::PressKey(key);
      desk::Pump();
    }
    EXPECT_FALSE(::IsWindow(popup));
    ASSERT_EQ((int)m_owner.answers.size(), c.answers);
    if (c.answers) {
      EXPECT_EQ(m_owner.answers[0].command, c.command);
      EXPECT_STREQ(m_owner.answers[0].scope.title, c.title);
    }
  }
}

TEST_F(LibraryTest, TheStoreIsFoundByNameAndTheOtherRequestsAreAnswered) {
  EXPECT_EQ(m_find("macd"), 1);
  EXPECT_EQ(m_find("NOSUCH"), 0);
  EXPECT_EQ(m_find(nullptr), 0);

  // The bars' tree: a child of the owner listing the formulas.
  HWND tree = OpenTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(::GetParent(tree), m_owner.m_hWnd);
  EXPECT_GT(::SendMessage(tree, TVM_GETCOUNT, 0, 0), (LRESULT)ruzizev::BuiltinFormulas().size());

  // A page hot key joins the wizard.
  struct {
    CString hotKey;
    CString pageName;
    int value;
    void* pointer;
  } entry{"WDYM", "我的页面", 0, nullptr};
  int value = 1;
  FormulaSelectInfo hotKey;
  hotKey.first = &entry;
  hotKey.second = &value;
  hotKey.requestCode = 0x500;
  EXPECT_EQ(m_openExpress(0x500, &hotKey), nullptr);
  const auto items = ruzizev::FindWizardMatches("wdym", ruzizev::GetStoreMap());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(std::string(items[0].target), "我的页面");

  // The selection chooser: its window goes to the slot; OK answers with the command and formula.
  HWND slot = nullptr;
  FormulaSelectInfo pick;
  pick.second = &slot;
  pick.requestCode = 0x900;
  pick.fourth = m_owner.m_hWnd;
  HWND chooser = m_openExpress(0, &pick);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(slot, chooser);
  // The selection's request brings no title: the chooser names the job, as its result does.
  char caption[64] = {};
  ::GetWindowText(chooser, caption, sizeof caption);
  EXPECT_STREQ(caption, "条件选股");
  // Asked again while it is open, the same chooser comes forward: one choice, one answer.
  EXPECT_EQ(m_openExpress(0, &pick), chooser);
  ::SendMessage(chooser, WM_COMMAND, IDOK, 0);
  desk::Pump();
  EXPECT_FALSE(::IsWindow(chooser));
  ASSERT_EQ(m_owner.answers.size(), 1u);
  EXPECT_EQ(m_owner.answers[0].command, 29864u);
  auto* chosen = static_cast<CExpression*>(m_owner.answers[0].formula);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->GetKind(), FORMULA_KIND_EXPLORER);

  // The editor opens with the formula manager command, and closing the library closes it.
  EXPECT_EQ(m_openCompile(m_owner.m_hWnd, 0, 0), 1);
  m_close(0);
  desk::Pump();
  EXPECT_FALSE(::IsWindow(tree));
}

// The editor window shows a formula, lists the compile messages of what is typed and saves it.
TEST_F(LibraryTest, TheEditorWindowListsCompileMessagesAndSavesTheFormula) {
  enum { kParams = 1004, kSource = 1005, kMessages = 1006, kCheck = 1008 };
  auto show = reinterpret_cast<HWND (*)(LPCSTR)>(::GetProcAddress(m_module, "QvShowExpression"));
  ASSERT_NE(show, nullptr);
  HWND editor = show("MACD");
  ASSERT_NE(editor, nullptr);
  char text[256] = {};
  ::GetDlgItemText(editor, kParams, text, sizeof text);
  EXPECT_STREQ(text, "SHORT=12,LONG=26,MID=9");

  ::SetDlgItemText(editor, kSource, "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONGX);\r\nDEA:EMA(DIF,MID);");
  ::SendMessage(editor, WM_COMMAND, kCheck, 0);
  ASSERT_GT(::SendDlgItemMessage(editor, kMessages, LB_GETCOUNT, 0, 0), 0);
  ::SendDlgItemMessage(editor, kMessages, LB_GETTEXT, 0, (LPARAM)text);
  EXPECT_NE(std::string(text).find("LONGX"), std::string::npos) << text;

  ::SetDlgItemText(editor, kParams, "SHORT=10,LONG=30,MID=9");
  ::SetDlgItemText(editor, kSource, "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,\r\nLONG);\r\nDEA:EMA(DIF,MID);");
  ::SendMessage(editor, WM_COMMAND, IDOK, 0);
  CValue* saved = LookupFormulaName(ruzizev::GetStoreMap(), "MACD", FORMULA_KIND_TECH);
  ASSERT_NE(saved, nullptr);
  const ruzizev::EditedFormula now = ruzizev::DescribeFormula(saved->GetExpression());
  EXPECT_EQ(std::string(now.params), "SHORT=10,LONG=30,MID=9");
  EXPECT_EQ(std::string(now.source), "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE, LONG);DEA:EMA(DIF,MID);");
  EXPECT_NE(saved->GetCompiledExpression(), nullptr);
  m_close(0);
  desk::Pump();
  EXPECT_FALSE(::IsWindow(editor));
}

// A double-click on a formula of the tree hands it to the main window as an indicator drop.
TEST_F(LibraryTest, ADoubleClickInTheTreeDropsTheIndicator) {
  HWND tree = OpenTree();
  ASSERT_NE(tree, nullptr);
  ::MoveWindow(tree, 0, 0, 300, 280, TRUE);
  desk::Pump();
  HTREEITEM item = nullptr;
  for (HTREEITEM group = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); group && !item;
       group = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)group))
    for (HTREEITEM child = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)group); child;
         child = (HTREEITEM)::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)child)) {
      char text[64] = {};
      TVITEM tv{};
      tv.mask = TVIF_TEXT;
      tv.hItem = child;
      tv.pszText = text;
      tv.cchTextMax = sizeof text;
      ::SendMessage(tree, TVM_GETITEM, 0, (LPARAM)&tv);
      if (strncmp(text, "KDJ ", 4) == 0) item = child;
    }
  ASSERT_NE(item, nullptr);
  RECT rect{};
  memcpy(&rect, &item, sizeof item);  // the item goes in as the message asks
  ASSERT_TRUE(::SendMessage(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&rect));
  const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
  desk::ClickClient(tree, x, y);
  desk::ClickClient(tree, x, y);
  desk::Pump();
  ASSERT_EQ(m_owner.answers.size(), 1u);
  EXPECT_EQ(m_owner.answers[0].command, ruzizev::WIZARD_INDICATOR);
  EXPECT_STREQ(m_owner.answers[0].scope.title, "KDJ");
}

TEST_F(LibraryTest, AFormulaFileIsImportedAndADamagedOneChangesNothing) {
  const std::string path = Folder().Windows("import.fun");
  WritePack(path, "IMPORTED", "A:MA(CLOSE,3);");
  std::string bytes = Folder().Read("import.fun");
  Folder().Write("import.fun", bytes.substr(0, bytes.size() - 5));
  ImportPack(path);
  EXPECT_EQ(m_find("IMPORTED"), 0);
  EXPECT_NE(Folder().Read("Setting/runlog.dat").find("import.fun"), std::string::npos);

  Folder().Write("import.fun", bytes);
  ImportPack(path);
  EXPECT_EQ(m_find("IMPORTED"), 1);
  ASSERT_NE(LookupFormulaName(ruzizev::GetStoreMap(), "IMPORTED", FORMULA_KIND_TECH), nullptr);
  // The store was written with it: the next start has it.
  CFormulaNameMap reread;
  ASSERT_TRUE(ruzizev::LoadFormulaStore(&reread));
  EXPECT_NE(LookupFormulaName(&reread, "IMPORTED", FORMULA_KIND_TECH), nullptr);
  DestroyNameMap(&reread, FALSE);
}

// The library hands the program its common indicators: the built-in technical indicators while
// no formula is marked, the marked ones (kept in the pack) once there are; an import replacing a
// common indicator keeps it in the list with its new value.
TEST_F(LibraryTest, TheCommonIndicatorsAreTheMarkedFormulasOrTheBuiltInOnes) {
  auto restartWithMarks = [&](std::set<CString> marked) {
    for (CExpression* formula : ruzizev::ListFormulas(ruzizev::GetStoreMap(), FORMULA_KIND_TECH)) {
      if (marked.count(formula->GetName()))
        formula->AddStyle(1);
      else
        formula->RemoveStyle(1);
    }
    ASSERT_TRUE(ruzizev::SaveFormulaStore(ruzizev::GetStoreMap()));
    m_close(0);
    ruzizev::ResetLibraryForTests();
    EXPECT_EQ(GetFormulaMapCount(), 0);
    ASSERT_EQ(1, m_openCompile(m_owner.m_hWnd, 0, 2));
  };
  auto listed = [] {
    std::vector<CString> names;
    for (int i = 0; i < GetFormulaMapCount(); ++i) names.push_back(GetFormulaNameAt(i));
    return names;
  };
  std::vector<CString> builtins;
  for (const ruzizev::BuiltinFormula& b : ruzizev::BuiltinFormulas())
    if (b.kind == FORMULA_KIND_TECH) builtins.push_back(b.name);
  ASSERT_GT(builtins.size(), 10u);
  restartWithMarks({});
  EXPECT_EQ(listed(), builtins);

  restartWithMarks({"KDJ", "RSI"});
  std::vector<CString> names = listed();
  EXPECT_EQ(std::set<CString>(names.begin(), names.end()), (std::set<CString>{"KDJ", "RSI"}));

  // A pack with its own KDJ replaces the store's value; the list names it still.
  const std::string path = Folder().Windows("kdj.fun");
  WritePack(path, "KDJ", "K:MA(CLOSE,3);");
  ImportPack(path);
  names = listed();
  EXPECT_EQ(std::set<CString>(names.begin(), names.end()), (std::set<CString>{"KDJ", "RSI"}));
  CValue* kdj = LookupFormulaName(ruzizev::GetStoreMap(), "KDJ", FORMULA_KIND_TECH);
  ASSERT_NE(kdj, nullptr);
  EXPECT_EQ(kdj->GetExpression()->GetSource(), "K:MA(CLOSE,3);");
}

}  // namespace
