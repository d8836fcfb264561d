// The indicator combination page: the default combination always there and locked, names asked
// for and refused, rows stored only by the commands that store, and the stored value read back
// without the parts that name no formula.
#include "settings/TechUnionDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "chartbase/FormulaEnvironment.h"
#include "display/Desktop.h"
#include "formula/Expression.h"
#include "formula/Values.h"
#include "foundation/IniAccess.h"
#include "info/browse/IndicatorGroup.h"
#include "pageframe/ScopedHostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"
#include "settings/SettingsPageHooks.h"
#include "settings/SystemSetProSheet.h"
#include "testing/TempFolder.h"
#include "SheetPageTest.h"

namespace {

CExpression* g_chosen = nullptr;

// The page with the formula chooser answered by the test.
class CTestTechUnionDlg : public CTechUnionDlg {
 public:
  CExpression* ChooseIndicator() override { return g_chosen; }
};

struct TechUnionDlgTest : SheetPageTest<CTestTechUnionDlg> {
  platform::TempFolder folder;
  CWinApp app{"Merowlind"};
  AnsweringDialogHost dialogs{IDNO};
  ScopedHostRoles<CDialogHost> boundDialogs{&dialogs};
  CFormulaNameMap library;
  CFormulaNameMap* before = nullptr;

  CExpression* Add(const char* name, const char* description) {
    auto* value = new CExpValue;
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->SetTexts(description, nullptr, nullptr);
    formula->SetKind(FORMULA_KIND_TECH);
    formula->SetSource("X:1;");
    value->SetHeldObject(formula);
    library.SetAt(formula->GetKeyName(), value);
    return formula;
  }
  void SetUp() override {
    free((void*)app.m_pszProfileName);
    app.m_pszProfileName = _strdup(folder.Windows("Merowlind.ini").c_str());
    Add("VOL", "成交量");
    Add("MACD", "");
    Add("KDJ", "随机指标");
    before = GetGlobalFormulaMap();
    CPtrArray maps;
    maps.Add(&library);
    SetGlobalNameMaps(&maps);
    GetSettingsPageHooks() = SettingsPageHooks{};
    GetSettingsPageHooks().inputBox = AnswerTypedName;
    g_chosen = nullptr;
  }
  void TearDown() override {
    Close();
    GetSettingsPageHooks() = SettingsPageHooks{};
    CPtrArray restore;
    restore.Add(before);
    SetGlobalNameMaps(&restore);
    DestroyNameMap(&library, FALSE);
    platform::desktop::Pump();
  }
  void Open() { ShowPage(new CTestTechUnionDlg, IDD_SETTINGS_INDICATOR_GROUPS); }
  std::string Stored(LPCSTR name) {
    return std::string(ReadProfileStringCopy(kIndicatorGroupSection, name, "<none>", app.m_pszProfileName));
  }
  std::string Rows() {
    std::string rows;
    for (int i = 0; i < page->m_list.GetCount(); ++i) {
      CString text;
      page->m_list.GetText(i, text);
      rows += std::string(text) + "|";
    }
    return rows;
  }
  void Select(LPCSTR name) {
    page->m_combo.SetCurSel(page->m_combo.FindStringExact(-1, name));
    page->SelectCombination();
  }
  BOOL Enabled(UINT id) { return page->GetDlgItem(id)->IsWindowEnabled(); }
  CExpression* Formula(const char* name) { return FindFormula(name, FORMULA_KIND_TECH); }
};

TEST_F(TechUnionDlgTest, TheDefaultIsWrittenWhenMissingShownAndLocked) {
  WriteIndicatorGroup("我的", "KDJ");
  Open();
  EXPECT_EQ(Stored("缺省"), "VOL;MACD");
  Select("缺省");
  EXPECT_EQ(Rows(), "VOL-成交量|MACD|");
  for (UINT id : {IDC_UNION_SAVE, IDC_UNION_DELETE_GROUP, IDC_UNION_ADD, IDC_UNION_UP, IDC_UNION_DOWN, IDC_UNION_REMOVE})
    EXPECT_FALSE(Enabled(id)) << id;
  page->m_list.SetCurSel(1);
  page->UpdateButtons();
  EXPECT_FALSE(Enabled(IDC_UNION_UP));
  page->DeleteCombination();
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"“缺省”组合图不能删除!"});
  EXPECT_EQ(Stored("缺省"), "VOL;MACD");
  EXPECT_TRUE(IsDefaultIndicatorGroup("缺省"));
  EXPECT_FALSE(IsDefaultIndicatorGroup("缺省1"));
}

TEST_F(TechUnionDlgTest, MovingAndRemovingStoreNothingUntilSaved) {
  WriteIndicatorGroup("我的", "KDJ;VOL;MACD");
  Open();
  Select("我的");
  EXPECT_EQ(Rows(), "KDJ-随机指标|VOL-成交量|MACD|");
  // Button states follow the selection.
  page->m_list.SetCurSel(0);
  page->UpdateButtons();
  EXPECT_FALSE(Enabled(IDC_UNION_UP));
  EXPECT_TRUE(Enabled(IDC_UNION_DOWN));
  EXPECT_TRUE(Enabled(IDC_UNION_REMOVE));
  page->MoveSelected(-1);  // the first row cannot go up
  EXPECT_EQ(Rows(), "KDJ-随机指标|VOL-成交量|MACD|");
  page->MoveSelected(1);
  EXPECT_EQ(Rows(), "VOL-成交量|KDJ-随机指标|MACD|");
  EXPECT_EQ(page->m_list.GetCurSel(), 1);
  page->m_list.SetCurSel(2);
  page->MoveSelected(1);  // nor the last one down
  page->RemoveSelected();
  EXPECT_EQ(Rows(), "VOL-成交量|KDJ-随机指标|");
  EXPECT_EQ(page->m_list.GetCurSel(), 1);
  EXPECT_EQ(Stored("我的"), "KDJ;VOL;MACD");
  ASSERT_TRUE(page->StoreCombination());
  EXPECT_EQ(Stored("我的"), "VOL;KDJ");
}

TEST_F(TechUnionDlgTest, AddingStoresAtOnceAndANewNameIsAskedForAndChecked) {
  Open();
  // With a named combination: the chosen indicator is appended and stored.
  WriteIndicatorGroup("趋势", "MACD");
  FillIndicatorGroupCombo(&page->m_combo);
  Select("趋势");
  g_chosen = Formula("KDJ");
  page->AddIndicator();
  EXPECT_EQ(Rows(), "MACD|KDJ-随机指标|");
  EXPECT_EQ(page->m_list.GetCurSel(), 1);
  EXPECT_EQ(Stored("趋势"), "MACD;KDJ");
  // Nothing chosen: the rows stay and the selection is kept.
  g_chosen = nullptr;
  page->m_list.SetCurSel(0);
  page->AddIndicator();
  EXPECT_EQ(page->m_list.GetCurSel(), 0);
  EXPECT_EQ(Stored("趋势"), "MACD;KDJ");

  // The default's name: the box refuses it as a used name when saving as, and adding without a
  // chosen combination refuses it with a message.
  dialogs.asked.clear();
  TypedName() = "缺省";
  page->SaveAs();
  EXPECT_TRUE(dialogs.asked.empty());
  page->m_combo.SetCurSel(-1);
  g_chosen = Formula("KDJ");
  page->AddIndicator();
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"不能使用:缺省 作为指标组合名！"});
  EXPECT_EQ(Stored("缺省"), "VOL;MACD");
  Select("趋势");
  // A used name is refused by the box: nothing stored.
  TypedName() = "趋势";
  const int entries = page->m_combo.GetCount();
  page->SaveAs();
  EXPECT_EQ(page->m_combo.GetCount(), entries);
  // A new name takes the rows shown.
  TypedName() = "波段";
  page->SaveAs();
  EXPECT_EQ(Stored("波段"), "MACD;KDJ");
  CString shown;
  page->m_combo.GetWindowText(shown);
  EXPECT_EQ(std::string(shown), "波段");
}

TEST_F(TechUnionDlgTest, DeletingAsksAndPartsThatNameNoFormulaAreLeftOut) {
  // "MA,5" carries a parameter and "GONE" is no formula: neither is shown, and the next store
  // drops them.
  WriteIndicatorGroup("参数", "MA,5;KDJ;GONE");
  Open();
  Select("参数");
  EXPECT_EQ(Rows(), "KDJ-随机指标|");
  page->OnOK();
  EXPECT_EQ(Stored("参数"), "KDJ");
  dialogs.answers = {IDNO};
  page->DeleteCombination();
  EXPECT_EQ(Stored("参数"), "KDJ");
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0], "你确定要删除命名为：“参数”的指标组合图？");
  dialogs.answers = {IDYES};
  page->DeleteCombination();
  EXPECT_EQ(Stored("参数"), "<none>");
  EXPECT_EQ(page->m_combo.FindStringExact(-1, "参数"), CB_ERR);
  EXPECT_GE(page->m_combo.GetCurSel(), 0);
}

}  // namespace
