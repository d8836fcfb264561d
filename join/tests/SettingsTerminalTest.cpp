// The system settings sheet as a user meets it: opened from the page's 色彩设置 entry, a colour
// scheme chosen, a key bound on the keyboard page and saved as a keyboard template, an indicator
// taken off the common ones; after a restart the report draws in the chosen colours, the key and the common
// indicators are as left. Pictures of every page of the sheet go to $QV_TEST_OUTPUT.
#include <gtest/gtest.h>

#include <string>

#include "chartbase/ChartHotKeys.h"
#include "chartbase/CommonIndicators.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "formula/Expression.h"
#include "formula/Values.h"
#include "formulastore/FormulaStore.h"
#include "grid/table/QvGridTable.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "resources/Resource.h"
#include "settings/CommonTechSetDlg.h"
#include "settings/DlgColorSetting.h"
#include "settings/KeyboardSet.h"
#include "settings/SettingsPageHooks.h"
#include "settings/SettingsTemplates.h"
#include "settings/SystemSetProSheet.h"
#include "settings/TemplateStore.h"
#include "testing/ModalWatch.h"

namespace {

constexpr COLORREF kNavy = RGB(0, 0, 128);

class SettingsTerminalTest : public terminal_testing::TerminalTest {
 protected:
  SettingsTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}
  platform::ModalWatch modals;

  void SetUp() override {
    TerminalTest::SetUp();
    // The two small dialogs the pages open (the input box and the hot-key entry, driven by keys in
    // their own tests) are answered here as the user would.
    SettingsPageHooks& hooks = GetSettingsPageHooks();
    hooks.inputBox = [](LPCSTR, LPCSTR, LPCSTR, const CStringArray*) -> CString { return "我的键盘"; };
    hooks.editHotKey = [](CWnd*, LPCSTR, HotKeyAction* action) -> BOOL {
      action->key = ChartHotKey{HOTKEY_CTRL, VK_F6};
      action->strWizardText = "CJMX";
      return TRUE;
    };
  }
  void TearDown() override {
    modals.step = nullptr;
    GetSettingsPageHooks() = SettingsPageHooks{};
    TerminalTest::TearDown();
  }
  // The pixel of the screen at a client point of a window, as a COLORREF.
  static COLORREF ScreenPixel(CWnd* window, int x, int y) {
    CPoint at(x, y);
    window->ClientToScreen(&at);
    const platform::Surface& screen = platform::desktop::Screen();
    const uint32_t rgb = screen.pixels[(size_t)at.y * screen.width + at.x];
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  CWnd* ReportWindow() {
    CQvGridTable* grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
    return grid ? dynamic_cast<CWnd*>(grid) : nullptr;
  }
};

TEST_F(SettingsTerminalTest, ChangesMadeInTheSheetTakeEffectAndSurviveARestart) {
  ASSERT_TRUE(Start());
  // Two colour schemes as an installation brings them: the one in use and a navy one.
  CPublicData* settings = GetPublicData();
  ColorSetting* background = settings->GetColorItem(COLOR_ITEM_BACKGROUND);
  ASSERT_NE(background, nullptr);
  const CString colours = (folder.Windows("Setting\\ColorTempl.cfg")).c_str();
  CString entry;
  entry.Format("1;4;%d;%d;%u", background->penStyle, background->penWidth, (unsigned)background->color);
  ::WritePrivateProfileString("经典", TemplateEntryKey(background->name, 4), entry, colours);
  entry.Format("1;4;%d;%d;%u", background->penStyle, background->penWidth, (unsigned)kNavy);
  ::WritePrivateProfileString("深蓝", TemplateEntryKey(background->name, 4), entry, colours);

  CWnd* report = ReportWindow();
  ASSERT_NE(report, nullptr) << "the start page has no report";
  EXPECT_TRUE(Offered(ID_COLOR_SETTINGS));
  CRect area;
  report->GetClientRect(&area);
  EXPECT_NE(ScreenPixel(report, area.left + 3, area.bottom - 3), kNavy);

  std::string sheetCaption;
  CString madeCommon;  // the indicator no longer common
  int keptCommon = 0;
  int boundCode = -1;
  bool realTimePage = false;
  modals.step = [&](HWND modal, const std::string& caption, int visit) {
    auto* sheet = DYNAMIC_DOWNCAST(CSystemSetProSheet, CWnd::FromHandlePermanent(modal));
    if (!sheet || visit != 0) return false;
    sheetCaption = caption;
    // The information browser's page is on the sheet.
    realTimePage = sheet->FindPageById(IDD_SETTINGS_REALTIME_INFO) != nullptr;
    // Every page once, for the pictures.
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
      sheet->SetActivePage(i);
      platform::desktop::Pump();
      Shot("sheet-page-" + std::to_string(i));
    }
    // 色彩设置: the navy scheme.
    auto* colourPage = static_cast<CDlgColorSetting*>(sheet->FindPageById(IDD_SETTINGS_COLORS));
    sheet->SetActivePage(colourPage);
    CComboBox* combo = &colourPage->GetCombo();
    combo->SetCurSel(combo->FindStringExact(-1, "深蓝"));
    colourPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEMPLATE_COMBO, CBN_SELCHANGE), (LPARAM)combo->m_hWnd);
    // 自定义键盘: the first action's key, saved as a new template.
    auto* keys = static_cast<CKeyboardSet*>(sheet->FindPageById(IDD_SETTINGS_KEYBOARD));
    sheet->SetActivePage(keys);
    keys->m_actions.SetSelectionMark(0);
    keys->OnEditRow();
    boundCode = reinterpret_cast<HotKeyAction*>(keys->m_actions.GetItemData(0))->nCode;
    // 定义常用指标: the last common indicator taken off the list.
    auto* common = static_cast<CCommonTechSetDlg*>(sheet->FindPageById(IDD_SETTINGS_COMMON_INDICATORS));
    sheet->SetActivePage(common);
    const int last = common->m_selected.GetCount() - 1;
    if (last > 0) {
      CString text;
      common->m_selected.GetText(last, text);
      common->m_selected.SetCurSel(last);
      common->MoveLine(&common->m_selected, "");
      const int dash = text.Find('-');
      madeCommon = dash > 0 ? text.Left(dash) : text;
      keptCommon = common->m_selected.GetCount();
    }
    platform::desktop::Pump();
    Shot("sheet-changed");
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  };
  app->m_pMainWnd->PostMessage(WM_COMMAND, ID_COLOR_SETTINGS, 0);
  Settle();
  modals.step = nullptr;
  EXPECT_EQ(sheetCaption, "系统设置");
  EXPECT_TRUE(realTimePage);
  ASSERT_FALSE(madeCommon.IsEmpty());
  ASSERT_GE(boundCode, 0);
  // At once: the report draws on navy.
  report = ReportWindow();
  ASSERT_NE(report, nullptr);
  report->GetClientRect(&area);
  report->UpdateWindow();
  Settle();
  EXPECT_EQ(ScreenPixel(report, area.left + 3, area.bottom - 3), kNavy);
  Shot("report-navy");

  terminal_testing::CloseInProcess(app, [this] { Settle(); });
  app = nullptr;
  // A new process starts from the built-in values.
  settings->RestoreDefaults();
  ClearHotKeys();
  // The formula library's store as the next process reads it: the common ones are marked in it.
  {
    auto* store = new CFormulaNameMap;
    ASSERT_TRUE(ruzizev::LoadFormulaStore(store));
    int marked = 0;
    bool removedMarked = false;
    for (CExpression* formula : ruzizev::ListFormulas(store, FORMULA_KIND_TECH)) {
      if (!formula->HasStyle(1)) continue;
      ++marked;
      removedMarked |= formula->GetName() == madeCommon;
    }
    EXPECT_EQ(marked, keptCommon);
    EXPECT_FALSE(removedMarked) << (LPCSTR)madeCommon;
    DestroyNameMap(store, TRUE);
  }
  ASSERT_NE(settings->GetColorItem(COLOR_ITEM_BACKGROUND)->color, kNavy);

  ASSERT_TRUE(Start());
  EXPECT_EQ(settings->GetColorItem(COLOR_ITEM_BACKGROUND)->color, kNavy);
  report = ReportWindow();
  ASSERT_NE(report, nullptr);
  report->GetClientRect(&area);
  EXPECT_EQ(ScreenPixel(report, area.left + 3, area.bottom - 3), kNavy);
  int* code = nullptr;
  ASSERT_TRUE(GetHotKeyCodeMap().Lookup(((DWORD)VK_F6 << 16) | HOTKEY_CTRL, code)) << "the key came back";
  EXPECT_EQ(*code, boundCode);
  ASSERT_TRUE(GetChartHotKeyMap().Lookup("CJMX", code));
  bool common = false;
  for (int i = 0; i < GetFormulaMapCount(); ++i) common |= GetFormulaNameAt(i) == madeCommon;
  EXPECT_FALSE(common) << (LPCSTR)madeCommon << " is still common after the restart";
  EXPECT_EQ(GetFormulaMapCount(), keptCommon);
  Shot("after-restart");
}

// 字体放大 of the 系统 menu: every font grows by a step at once, the step is kept, and the next
// start makes its fonts at that size; 字体缩小 brings them back.
TEST_F(SettingsTerminalTest, TheFontZoomStepsFromTheMenuAndSurvivesARestart) {
  ASSERT_TRUE(Start());
  CPublicData* settings = GetPublicData();
  ASSERT_FLOAT_EQ(settings->GetFontZoom(), 1.0f);
  // The built-in sizes, and the size each font has at a zoom: truncated as the font sets do.
  struct Sized {
    short id;
    LONG height;
  };
  std::vector<Sized> builtIn;
  CPtrArray& defaults = settings->GetDefaultFontItems();
  for (INT_PTR i = 0; i < defaults.GetSize(); ++i) {
    auto* item = static_cast<CFontItem*>(defaults[i]);
    LOGFONT font{};
    if (item && item->font && item->font->GetLogFont(&font) && font.lfHeight != 0) builtIn.push_back({item->id, font.lfHeight});
  }
  ASSERT_FALSE(builtIn.empty());
  auto expectSizes = [&](float zoom, const char* when) {
    for (const Sized& s : builtIn) {
      CFontItem* live = settings->GetFontItem(s.id);
      LOGFONT font{};
      ASSERT_TRUE(live && live->font && live->font->GetLogFont(&font)) << s.id;
      EXPECT_EQ(font.lfHeight, (LONG)(s.height * zoom)) << when << " font " << s.id;
    }
  };
  EXPECT_TRUE(Offered(ID_FONT_ZOOM_IN));
  Shot("zoom-before");
  app->m_pMainWnd->PostMessage(WM_COMMAND, ID_FONT_ZOOM_IN, 0);
  Settle();
  EXPECT_FLOAT_EQ(settings->GetFontZoom(), 1.1f);
  expectSizes(1.1f, "at once");
  Shot("zoom-in");

  terminal_testing::CloseInProcess(app, [this] { Settle(); });
  app = nullptr;
  // A new process: the built-in fonts and a zoom of 1.0 until the stored one is read.
  settings->StepFontZoom(0);
  settings->RestoreDefaults();
  expectSizes(1.0f, "between");
  settings->ReadFontZoom();
  ASSERT_TRUE(Start());
  EXPECT_FLOAT_EQ(settings->GetFontZoom(), 1.1f);
  expectSizes(1.1f, "after the restart");
  Shot("zoom-after-restart");

  app->m_pMainWnd->PostMessage(WM_COMMAND, ID_FONT_ZOOM_OUT, 0);
  Settle();
  EXPECT_FLOAT_EQ(settings->GetFontZoom(), 1.0f);
  expectSizes(1.0f, "zoomed out");
}

}  // namespace
