// The futures calculator against the plain arithmetic of margins, fees and prices, its settings
// file read and written back, and the settings dialog that refuses a field that is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "testing/TempFolder.h"
#include "tools/DlgFuturesCalc.h"

namespace {

// Checks the futures calculator from its arithmetic up to its dialogs, each test in a fresh
// temporary folder that serves as the program directory. SetUp resets the directory caches to that
// folder before a dialog is made, so that the settings file is looked up there. Two tests write
// Setting/FuturesCalc.ini, build a dialog over it and read back contracts, control texts or the
// file; the arithmetic test needs neither file nor dialog. OnOK is called directly, as a click on
// the button would. TearDown pumps the desktop so that leftover messages do not reach the next
// test.
struct FuturesCalcTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override { ResetProgramDirCaches(folder.WindowsPath().c_str()); }
  void TearDown() override { platform::desktop::Pump(); }
  std::string IniPath() const { return folder.LinuxPath() + "/Setting/FuturesCalc.ini"; }
  void WriteIni(const std::string& text) const {
    std::filesystem::create_directories(folder.LinuxPath() + "/Setting");
    std::ofstream(IniPath(), std::ios::binary) << text;
  }
};

TEST_F(FuturesCalcTest, TheFiguresAreThePlainArithmeticOfBothDirectionsAndBothFeeModes) {
  struct Case {
    float margin, fee;
    int feeMode;
    float unit, open, close, lots;
    int direction;
    float minProfit, maxLoss;
  } cases[] = {
      {10, 2, 0, 10, 3000, 3100, 2, 0, 1, 2},   // long, per mille
      {10, 2, 0, 10, 3000, 3100, 2, 1, 1, 2},   // short
      {8, 5, 1, 5, 4200, 4150, 3, 1, 0.5, 1},   // yuan a lot
      {12, 1.5, 0, 20, 2500, 2600, 0, 0, 1, 1}, // no lots
  };
  for (const Case& c : cases) {
    // Tells the rows apart in a failure message: lots x 10 + direction gives 20, 21, 31 and 0.
    SCOPED_TRACE(c.lots * 10 + c.direction);
    FuturesContract contract;
    contract.margin = c.margin;
    contract.fee = c.fee;
    contract.feeMode = (BYTE)c.feeMode;
    contract.unit = c.unit;
    const FuturesFigures f =
        ComputeFuturesFigures(contract, c.open, c.close, c.lots, c.direction, c.minProfit, c.maxLoss);
    // The third row by hand: 4200 x 3 x 5 = 63000 and 4150 x 3 x 5 = 62250; the flat fee is 2 x 5
    // x 3 = 30, so the short earns 750 - 30 = 720.
    const double a = (double)c.open * c.lots * c.unit, b = (double)c.close * c.lots * c.unit;
    const double fees = c.feeMode == 1 ? 2.0 * c.fee * c.lots : (a + b) * c.fee / 1000;
    const double profit = c.direction == 0 ? b - a - fees : a - b - fees;
    const double margins = (a + b) * c.margin / 100;
    EXPECT_NEAR(f.openAmount, a, 0.01);
    EXPECT_NEAR(f.closeAmount, b, 0.01);
    // Only the sum of the two margins is checked, not how it splits between opening and closing.
    EXPECT_NEAR(f.openMargin + f.closeMargin, margins, 0.01);
    EXPECT_NEAR(f.fees, fees, 0.001);
    EXPECT_NEAR(f.profit, profit, 0.01);
    // Without lots the fees and margins are 0 and the ratio would be 0 / 0. The function has to
    // answer 0 and keep both limit prices finite; the formulas below divide by the same zeros, so
    // the row ends here.
    if (c.lots == 0) {
      EXPECT_EQ(f.breakEven, 0.0f);
      EXPECT_EQ(f.ratio, 0.0f);
      EXPECT_TRUE(std::isfinite(f.minProfitPrice) && std::isfinite(f.maxLossPrice));
      continue;
    }
    EXPECT_NEAR(f.ratio, profit / (fees + margins) * 100, 0.001);
    // The limits are percentages of the open price, mirrored for a short: in the first row 1 % is
    // 30 upwards and 2 % is 60 downwards.
    const double sign = c.direction == 0 ? 1 : -1;
    const double breakEven = c.open + sign * fees / c.lots;
    EXPECT_NEAR(f.breakEven, breakEven, 0.001);
    EXPECT_NEAR(f.minProfitPrice, breakEven + sign * c.minProfit * c.open / 100, 0.001);
    EXPECT_NEAR(f.maxLossPrice, breakEven - sign * c.maxLoss * c.open / 100, 0.001);
  }
  // The worked example: fees 244, net profit 1,756, ratio 14.11, break-even 3122.
  FuturesContract example;
  // The amounts are 60000 and 62000, so 2 per mille of 122000 is 244 and 2000 - 244 leaves 1756.
  // The margins are 12200, and 1756 / 12444 is 14.11 %.
  example.margin = 10, example.fee = 2, example.unit = 10;
  const FuturesFigures f = ComputeFuturesFigures(example, 3000, 3100, 2, 0, 0, 0);
  EXPECT_NEAR(f.fees, 244, 1e-3);
  EXPECT_NEAR(f.profit, 1756, 1e-3);
  EXPECT_NEAR(f.ratio, 14.11, 0.005);
  EXPECT_NEAR(f.breakEven, 3122, 1e-3);
}

TEST_F(FuturesCalcTest, SettingsAreReadSkippingShortEntriesAndWrittenBackWhole) {
  WriteIni("[futures]\r\n铜=10.000;2.000;5.000000;0;1.000;1\r\n短=10.000;2.000;10.000000;0\r\n"
           "豆=8.000;5.000;10.000000;1;0.000;0\r\n[system]\r\nLoss=2.500\r\nminprofit=1.000\r\nType=1\r\nMarket=1\r\n");
  {
    // The settings are checked before Create, so they must be loaded without a window. The
    // enclosing block ends the dialog's life before the file is read again.
    CDlgFuturesCalc dialog(nullptr);
    FuturesSettings& s = dialog.Settings();
    // The entry with four values instead of six is dropped, which moves 豆 up to index 1.
    ASSERT_EQ(s.m_contracts.GetSize(), 2);
    EXPECT_EQ(s.GetContract(0)->name, CString("铜"));
    EXPECT_EQ(s.GetContract(0)->unit, 5.0f);
    EXPECT_EQ(s.GetContract(0)->t0FeeMode, 1);
    EXPECT_EQ(s.GetContract(1)->feeMode, 1);
    EXPECT_EQ(s.m_maxLoss, 2.5f);
    EXPECT_EQ(s.m_direction, 1);
    ASSERT_TRUE(dialog.Create(IDD_FUTURES_CALC, nullptr));
    // The stored variety is selected; short is checked.
    EXPECT_EQ(dialog.SendDlgItemMessage(IDC_FC_VARIETY, CB_GETCURSEL), 1);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(IDC_FC_SHORT));
    // A short in 豆, unit 10 and flat fee 5: (4000 - 3900) x 2 x 10 = 2000, less 2 x 5 x 2 = 20,
    // leaves 1980.
    dialog.SetDlgItemText(IDC_FC_OPEN, "4000");
    dialog.SetDlgItemText(IDC_FC_CLOSE, "3900");
    dialog.SetDlgItemText(IDC_FC_QUANTITY, "2");
    dialog.OnOK();
    CString text;
    dialog.GetDlgItemText(IDC_FC_FEES, text);
    EXPECT_EQ(text, CString("20"));  // 5 yuan a lot, both sides
    dialog.GetDlgItemText(IDC_FC_PROFIT, text);
    EXPECT_EQ(atof(text), 2.0 * 10 * 100 - 20);
    // Removing a variety removes it from the file too.
    delete dialog.Settings().GetContract(0);
    // The array holds plain pointers: the contract is deleted first, because after RemoveAt index
    // 0 is already 豆.
    dialog.Settings().m_contracts.RemoveAt(0);
    dialog.DestroyWindow();
  }
  char value[128] = {};
  const CString ini = CString(folder.WindowsPath().c_str()) + "\\Setting\\FuturesCalc.ini";
  ::GetPrivateProfileString("futures", "豆", "", value, sizeof value, ini);
  // The text must come back digit for digit: three decimals for margin and fee, six for the unit.
  EXPECT_STREQ(value, "8.000;5.000;10.000000;1;0.000;0");
  ::GetPrivateProfileString("futures", "铜", "none", value, sizeof value, ini);
  // The default "none" comes back only if the key is gone; a key left with an empty value would
  // give "".
  EXPECT_STREQ(value, "none");
  ::GetPrivateProfileString("system", "Loss", "", value, sizeof value, ini);
  EXPECT_STREQ(value, "2.500");
  // The short entry was reported.
  std::ifstream log(folder.LinuxPath() + "/Setting/runlog.dat", std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("10.000;2.000;10.000000;0"), std::string::npos);
}

// Without a settings file the variety list is empty, and the dialog says why and what to do.
TEST_F(FuturesCalcTest, WithoutVarietiesTheDialogSaysHowToAddOne) {
  // The pass without a file has to come first, since the file stays in the folder once written.
  for (const bool withFile : {false, true}) {
    if (withFile) WriteIni("[futures]\r\n铜=10.000;2.000;5.000000;0;1.000;1\r\n");
    CDlgFuturesCalc dialog(nullptr);
    ASSERT_TRUE(dialog.Create(IDD_FUTURES_CALC, nullptr));
    EXPECT_EQ(dialog.SendDlgItemMessage(IDC_FC_VARIETY, CB_GETCOUNT), withFile ? 1 : 0);
    CString caption;
    dialog.GetDlgItemText(IDC_FC_RESULTS, caption);
    EXPECT_EQ(caption.Find("修改") >= 0, !withFile) << (LPCSTR)caption;
    dialog.DestroyWindow();
  }
}

TEST_F(FuturesCalcTest, TheSettingsDialogStoresUntilAFieldIsNotANumberAndThenStaysOpen) {
  FuturesSettings settings;
  settings.AddContract("铝");
  // The dialog edits the caller's settings through the pointer, here the contract at index 0.
  CDlgFuturesSetting dialog(&settings, 0, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_FUTURES_SETTING, nullptr));
  dialog.SetDlgItemText(IDC_FS_MARGIN, " 12.5 ");
  dialog.SetDlgItemText(IDC_FS_FEE, "3");
  dialog.SetDlgItemText(IDC_FS_UNIT, "5x");
  // Queued before OnOK because the message box waits for a key inside that call; without it the
  // test would hang.
  platform::desktop::PressKey(VK_RETURN);  // 不合法的手数单位!
  dialog.OnOK();
  EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
  // Margin and fee are kept although the unit is refused, so a failed confirmation can leave a
  // contract partly updated. The 5 of "5x" is not taken.
  EXPECT_EQ(settings.GetContract(0)->margin, 12.5f);
  EXPECT_EQ(settings.GetContract(0)->fee, 3.0f);
  EXPECT_EQ(settings.GetContract(0)->unit, 0.0f);
  // Shown trimmed: 12.500 as 12.5, 10.000 as 10.
  settings.GetContract(0)->unit = 10;
  // Fills the edits from the contract again, replacing the refused "5x".
  dialog.ShowContract();
  CString text;
  dialog.GetDlgItemText(IDC_FS_MARGIN, text);
  EXPECT_EQ(text, CString("12.5"));
  dialog.GetDlgItemText(IDC_FS_UNIT, text);
  EXPECT_EQ(text, CString("10"));
  dialog.DestroyWindow();
}

}  // namespace
