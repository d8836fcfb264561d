// "请输入分析周期" over the profile: the count of the stored mode, the minutes' count (3 when none is
// stored) when 多分钟线 is switched on, and OK storing the mode with its count.
#include "settings/InputMultiPeriod.h"

#include <gtest/gtest.h>

#include "chartbase/SettingsFiles.h"
#include "settings/tests/DialogFixture.h"
#include "settings/tests/ModalSteps.h"

namespace {

using InputMultiPeriodTest = ColumnDialogTest;
using PeriodSteps = ModalSteps<CInputMultiPeriod>;

TEST_F(InputMultiPeriodTest, TheModeBringsItsCountAndOkStoresBoth) {
  ::WritePrivateProfileString("多日线天数", "多日线天数", "20", GetProfileIniPath());
  CInputMultiPeriod dialog(&owner);
  UINT days = 0, minutes = 0;
  CString unit;
  const INT_PTR result = PeriodSteps().Run(dialog, {[&](CInputMultiPeriod& d) {
    days = d.GetDlgItemInt(IDC_MULTI_PERIOD_COUNT);
    d.CheckDlgButton(IDC_MULTI_PERIOD_MINUTES, BST_CHECKED);
    PeriodSteps::Click(d, IDC_MULTI_PERIOD_MINUTES);
    minutes = d.GetDlgItemInt(IDC_MULTI_PERIOD_COUNT);
    d.GetDlgItemText(IDC_MULTI_PERIOD_UNIT, unit);
    d.SetDlgItemText(IDC_MULTI_PERIOD_COUNT, "15");
    PeriodSteps::Click(d, IDOK);
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(days, 20u);
  EXPECT_EQ(minutes, 3u);
  EXPECT_EQ(unit, "分");
  EXPECT_EQ(::GetPrivateProfileInt("多日线天数", "多周期类型", -1, GetProfileIniPath()), 1);
  EXPECT_EQ(::GetPrivateProfileInt("多日线天数", "多分钟", -1, GetProfileIniPath()), 15);
  EXPECT_EQ(::GetPrivateProfileInt("多日线天数", "多日线天数", -1, GetProfileIniPath()), 20);
}

}  // namespace
