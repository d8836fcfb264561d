// The large-order window: one window with its own large-order grid, the class pair it applies (and
// stores) only when valid and changed, and a stored pair the dialogs would refuse read as the
// defaults.
#include <cstring>
#include <memory>

#include "rightgrids/GridMassData.h"
#include "rightgrids/tests/RightGridFixture.h"
#include "testing/ModalWatch.h"
#include "tools/MassDataDlg.h"

namespace {

using namespace rightgridtest;

struct MassDataWindowTest : RightGridFixture {
  std::unique_ptr<CWinApp> app;
  CTevBaseDialog* holder = nullptr;
  std::string profile;

  void SetUp() override {
    RightGridFixture::SetUp();
    // The window finds its grid by the class name, as the right grids' registration lists it.
    AfxClassInit(RUNTIME_CLASS(CGridMassData));
    app = std::make_unique<CWinApp>("Merowlind");
    profile = folder.WindowsPath() + "\\Merowlind.ini";
    free((void*)app->m_pszProfileName);
    app->m_pszProfileName = _strdup(profile.c_str());
  }
  void TearDown() override {
    if (holder && ::IsWindow(holder->m_hWnd)) holder->DestroyWindow();
    platform::desktop::Pump();
    app.reset();
    RightGridFixture::TearDown();
  }
  CDlgMassData* Open() { return ShowMassDataWindow(&parent, &holder); }
  int Stored(const char* key) { return (int)::GetPrivateProfileInt("UserData", key, -1, profile.c_str()); }
  void Type(CDlgMassData* window, const char* lower, const char* upper) {
    window->SetDlgItemText(IDC_MASS_LOWER, lower);
    window->SetDlgItemText(IDC_MASS_UPPER, upper);
  }
  CString Edit(CDlgMassData* window, int id) {
    CString text;
    window->GetDlgItemText(id, text);
    return text;
  }
};

TEST_F(MassDataWindowTest, OneWindowHostsItsGridAboveTheClassFieldsUntilItIsClosed) {
  CDlgMassData* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(holder, window);
  auto* grid = dynamic_cast<CGridMassData*>(window->GetGrid());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetDlgCtrlID(), IDC_MASS_DATA_GRID);
  EXPECT_EQ(grid->GetParent(), window);
  // The grid fills the top, 24 pixels clear of the class edits.
  CRect gridRect, editRect;
  grid->GetWindowRect(&gridRect);
  window->GetDlgItem(IDC_MASS_LOWER)->GetWindowRect(&editRect);
  EXPECT_GT(gridRect.Height(), 0);
  EXPECT_EQ(gridRect.bottom, editRect.top - 24);
  EXPECT_EQ(Edit(window, IDC_MASS_LOWER), "4");
  EXPECT_EQ(Edit(window, IDC_MASS_UPPER), "8");
  // Keys: Enter in a class edit stays there (it does not press 关闭); a key elsewhere goes to the grid.
  MSG enter{window->GetDlgItem(IDC_MASS_LOWER)->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(window->PreTranslateMessage(&enter));
  EXPECT_TRUE(::IsWindow(window->m_hWnd));
  MSG down{window->GetDlgItem(IDC_MASS_DATA_APPLY)->m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {0, 0}};
  window->PreTranslateMessage(&down);
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);
  // A second command only brings the same window up: its grid keeps its classes.
  grid->SetClasses(10, 25);
  EXPECT_EQ(Open(), window);
  EXPECT_EQ(window->GetGrid(), grid);
  EXPECT_EQ(grid->GetClassBlock().lower, 10);
  // 关闭 ends the window and empties the holder; the next command makes a new one.
  window->SendMessage(WM_COMMAND, IDOK, 0);
  platform::desktop::Pump();
  EXPECT_EQ(holder, nullptr);
  CDlgMassData* again = Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Edit(again, IDC_MASS_LOWER), "4");
}

TEST_F(MassDataWindowTest, OnlyAValidChangedPairIsAppliedAndStored) {
  const char* order = "右区间必须大于左区间";
  const char* range = "有效区间为";
  const struct {
    const char* lower;
    const char* upper;
    const char* refusal;  // null: applied
  } cases[] = {
      {"4", "5", nullptr},     {"3", "10", range},   {"10", "10", order},  {"20", "10", order},
      {"100", "40000", range}, {"40000", "50000", range}, {"29999", "30000", nullptr},
  };
  CDlgMassData* window = Open();
  ASSERT_NE(window, nullptr);
  auto* grid = dynamic_cast<CGridMassData*>(window->GetGrid());
  ASSERT_NE(grid, nullptr);
  for (const auto& c : cases) {
    const SHORT before[2] = {grid->GetClassBlock().lower, grid->GetClassBlock().upper};
    platform::ModalWatch watch{platform::ModalWatch::Ending::Ok};
    Type(window, c.lower, c.upper);
    const BOOL applied = window->OnApply();
    const std::string what = std::string(c.lower) + "-" + c.upper;
    if (c.refusal == nullptr) {
      EXPECT_TRUE(applied) << what;
      EXPECT_TRUE(watch.met.empty()) << what;
      EXPECT_EQ(grid->GetClassBlock().lower, atoi(c.lower)) << what;
      EXPECT_EQ(grid->GetClassBlock().upper, atoi(c.upper)) << what;
      EXPECT_EQ(Stored("MassClassBegin"), atoi(c.lower)) << what;
      EXPECT_EQ(Stored("MassClassEnd"), atoi(c.upper)) << what;
      continue;
    }
    EXPECT_FALSE(applied) << what;
    ASSERT_EQ(watch.met.size(), 1u) << what;
    EXPECT_EQ(watch.met[0].caption, "错误") << what;
    EXPECT_NE(watch.met[0].text.find(c.refusal), std::string::npos) << what << ": " << watch.met[0].text;
    // The grid keeps its pair and the edits show it again.
    EXPECT_EQ(grid->GetClassBlock().lower, before[0]) << what;
    EXPECT_EQ(grid->GetClassBlock().upper, before[1]) << what;
    EXPECT_EQ(Edit(window, IDC_MASS_LOWER), CString(std::to_string(before[0]).c_str())) << what;
  }
  // The pair the grid has already writes nothing.
  ::WritePrivateProfileString("UserData", nullptr, nullptr, profile.c_str());
  Type(window, "29999", "30000");
  EXPECT_FALSE(window->OnApply());
  EXPECT_EQ(Stored("MassClassBegin"), -1);
}

TEST_F(MassDataWindowTest, AStoredPairTheDialogsWouldRefuseReadsAsTheDefaults) {
  const struct {
    const char* lower;
    const char* upper;
    SHORT wantLower, wantUpper;
  } cases[] = {
      {"10", "25", 10, 25},
      {"4", "70000", 4, 8},  // past 16 bits: it would wrap to 4464
      {"30", "20", 4, 8},
      {"2", "8", 4, 8},
  };
  for (const auto& c : cases) {
    ::WritePrivateProfileString("UserData", "MassClassBegin", c.lower, profile.c_str());
    ::WritePrivateProfileString("UserData", "MassClassEnd", c.upper, profile.c_str());
    CGridMassData grid;
    EXPECT_EQ(grid.GetClassBlock().lower, c.wantLower) << c.lower << "-" << c.upper;
    EXPECT_EQ(grid.GetClassBlock().upper, c.wantUpper) << c.lower << "-" << c.upper;
  }
}

}  // namespace
