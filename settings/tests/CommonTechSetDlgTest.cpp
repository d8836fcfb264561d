// The common indicators page: what each list shows, moving lines between them and within the
// chosen list, and what OK leaves in the common-indicator map and on the formulas.
#include "settings/CommonTechSetDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "chartbase/CommonIndicators.h"
#include "display/Desktop.h"
#include "formula/Expression.h"
#include "formula/Values.h"
#include "settings/SettingsTemplates.h"
#include "settings/SystemSetProSheet.h"

namespace {

// Builds a private formula table and opens the page in a real sheet. The common-indicator map is
// global, so it is reset with 'd' both before and after each test.
struct CommonTechSetDlgTest : ::testing::Test {
  CFormulaNameMap* table = new CFormulaNameMap;
  CSystemSetProSheet* sheet = nullptr;
  CCommonTechSetDlg* page = nullptr;

  // Wraps a named expression in a value and stores it under that name. The value is returned so
  // that SetUp can also put it in the common map.
  CValue* Add(const char* name, BYTE kind = FORMULA_KIND_TECH) {
    auto* value = new CExpValue;
    auto* expression = new CExpression;
    expression->SetName(name);
    expression->SetKind(kind);
    value->SetHeldObject(expression);
    table->SetAt(name, value);
    return value;
  }
  // Three indicators are added out of alphabetical order, and only KDJ is made common. PICK has
  // another kind and must appear in neither list. The page gets its table before the sheet is
  // created, so it has the formulas when its window is built.
  void SetUp() override {
    UpdateGlobalFormulaMap(nullptr, nullptr, nullptr, 'd');
    Add("RSI");
    Add("MACD");
    UpdateGlobalFormulaMap(Add("KDJ"), nullptr, nullptr, '+');
    Add("PICK", FORMULA_KIND_EXPLORER);
    sheet = new CSystemSetProSheet("系统设置", nullptr, 0);
    page = new CCommonTechSetDlg(nullptr);
    page->m_pTable = table;
    sheet->AddPage(page, IDD_SETTINGS_COMMON_INDICATORS, 0);
    ASSERT_TRUE(sheet->Create(nullptr));
    platform::desktop::Pump();
  }
  // The sheet goes before the table because its page points to it. OK may already have destroyed
  // the window, hence the handle check.
  void TearDown() override {
    if (sheet->m_hWnd) sheet->DestroyWindow();
    delete sheet;
    UpdateGlobalFormulaMap(nullptr, nullptr, nullptr, 'd');
    DestroyNameMap(table, TRUE);
    platform::desktop::Pump();
  }
  // Ends every line with a bar, so one string comparison checks texts, order and count.
  static std::string Lines(CListBox& list) {
    std::string lines;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      lines += std::string(text) + "|";
    }
    return lines;
  }
  BOOL Enabled(UINT id) { return page->GetDlgItem(id)->IsWindowEnabled(); }
  CExpression* Formula(const char* name) {
    CObject* value = nullptr;
    return table->Lookup(name, value) ? static_cast<CValue*>(value)->GetExpression() : nullptr;
  }
};

TEST_F(CommonTechSetDlgTest, TheListsShowIndicatorsOnlyWithTheCommonOnesMarked) {
  EXPECT_EQ(Lines(page->m_all), "KDJ*|MACD|RSI|");
  EXPECT_EQ(Lines(page->m_selected), "KDJ|");
  page->m_all.SetCurSel(0);
  // SetCurSel sends no LBN_SELCHANGE, so the test sends the notification itself to make the page
  // update its buttons.
  page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INDICATORS_ALL, LBN_SELCHANGE), (LPARAM)page->m_all.m_hWnd);
  EXPECT_FALSE(Enabled(IDC_INDICATORS_ADD)) << "a marked line cannot be added again";
  page->m_all.SetCurSel(2);
  page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INDICATORS_ALL, LBN_SELCHANGE), (LPARAM)page->m_all.m_hWnd);
  EXPECT_TRUE(Enabled(IDC_INDICATORS_ADD));
}

TEST_F(CommonTechSetDlgTest, MovingLinesAndOkLeaveExactlyTheChosenOnesInOrder) {
  page->m_all.SetCurSel(2);
  page->MoveLine(&page->m_all, "");  // RSI
  // Adding RSI only marks its line in the full list, so MACD is still at index 1.
  page->m_all.SetCurSel(1);
  page->MoveLine(&page->m_all, "");  // MACD
  EXPECT_EQ(Lines(page->m_selected), "KDJ|RSI|MACD|");
  EXPECT_EQ(Lines(page->m_all), "KDJ*|MACD*|RSI*|");
  // The last removed: the new last is selected and its all-list line loses the mark.
  page->m_selected.SetCurSel(2);
  page->MoveLine(&page->m_selected, "");
  EXPECT_EQ(page->m_selected.GetCurSel(), 1);
  EXPECT_EQ(Lines(page->m_all), "KDJ*|MACD|RSI*|");
  // Works on the selection left by the removal: RSI at index 1 moves to 0, where it can go down
  // but no further up.
  page->MoveSelected(-1);  // RSI up
  EXPECT_EQ(Lines(page->m_selected), "RSI|KDJ|");
  EXPECT_FALSE(Enabled(IDC_INDICATORS_UP));
  EXPECT_TRUE(Enabled(IDC_INDICATORS_DOWN));
  sheet->SendMessage(WM_COMMAND, IDOK, 0);
  platform::desktop::Pump();
  // The map must follow the order of the chosen list, and style 1 must be set on exactly the
  // formulas in it.
  ASSERT_EQ(GetFormulaMapCount(), 2);
  EXPECT_EQ(GetFormulaNameAt(0), CString("RSI"));
  EXPECT_EQ(GetFormulaNameAt(1), CString("KDJ"));
  EXPECT_TRUE(Formula("RSI")->HasStyle(1));
  EXPECT_TRUE(Formula("KDJ")->HasStyle(1));
  EXPECT_FALSE(Formula("MACD")->HasStyle(1));
}

TEST_F(CommonTechSetDlgTest, AddAllAndRemoveAll) {
  page->AddAll();
  // Three, not four: KDJ was already chosen and is not added twice, and PICK is no indicator.
  EXPECT_EQ(page->m_selected.GetCount(), 3);
  EXPECT_EQ(Lines(page->m_all), "KDJ*|MACD*|RSI*|");
  page->RemoveAll();
  EXPECT_EQ(page->m_selected.GetCount(), 0);
  EXPECT_EQ(Lines(page->m_all), "KDJ|MACD|RSI|");
  sheet->SendMessage(WM_COMMAND, IDOK, 0);
  platform::desktop::Pump();
  // OK with an empty list must empty the map and also take the style off KDJ, which was common at
  // the start.
  EXPECT_EQ(GetFormulaMapCount(), 0);
  EXPECT_FALSE(Formula("KDJ")->HasStyle(1));
}

}  // namespace
