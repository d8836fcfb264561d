// The stock fee calculator's figures against the textbook arithmetic, the calculator window's
// fields and profile keys, and the password dialog's checks and scrambled body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <string>

#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "market/CommSiteSettings.h"
#include "market/PageFrameState.h"
#include "testing/TempFolder.h"
#include "tools/DlgChangePassword.h"
#include "tools/DlgInvestCalc.h"

namespace {

// Buying and selling n shares: each side pays rate x amount, at least the minimum.
struct Plain {
  // ratio is the profit as a percentage of invested, so 8.8 means 8.8%.
  double fees, invested, returned, profit, ratio;
};
// Takes the rate as a fraction, not per mille. For 1000 shares from 10 to 11 at 0.0055 with a
// minimum of 10: fees 55 + 60.5 = 115.5, invested 10000 + 55 = 10055, returned 11000 - 60.5 =
// 10939.5, profit 884.5.
Plain PlainFigures(int n, double buy, double sell, double rate, double minimum) {
  const double buyFee = std::max(n * buy * rate, minimum), sellFee = std::max(n * sell * rate, minimum);
  Plain p;
  p.fees = buyFee + sellFee;
  p.invested = n * buy + buyFee;
  p.returned = n * sell - sellFee;
  p.profit = p.returned - p.invested;
  // With no shares a minimum fee of 10 still makes invested 10, so this guard matters when both
  // the purchase and its fee are zero.
  p.ratio = p.invested != 0 ? p.profit / p.invested * 100 : 0;
  return p;
}

TEST(InvestFigures, MatchThePlainArithmeticOfBothSidesFees) {
  struct Case {
    int shares;
    double buy, sell, perMille, minimum;
  } cases[] = {
      {1000, 10.00, 11.00, 5.5, 10},  // fees 55 and 60.5
      {100, 10.00, 10.50, 5.5, 10},   // both sides below the minimum
      {2500, 8.37, 7.91, 1.5, 5},     // a loss
      {0, 10.00, 11.00, 5.5, 10},     // nothing held
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shares);
    const Plain want = PlainFigures(c.shares, c.buy, c.sell, c.perMille / 1000, c.minimum);
    // The function takes floats while the expected figures are doubles, hence tolerances below
    // instead of equality.
    const InvestFigures got =
        ComputeInvestFigures(c.shares, (float)c.buy, (float)c.sell, (float)(c.perMille / 1000), (float)c.minimum);
    // Without shares the plain figures still hold two minimum fees, so they are not compared; the
    // break-even price has to be 0.
    if (c.shares == 0) {
      EXPECT_EQ(got.breakEven, 0.0f);
      continue;
    }
    EXPECT_NEAR(got.fees, want.fees, 0.01);
    EXPECT_NEAR(got.invested, want.invested, 0.01);
    EXPECT_NEAR(got.returned, want.returned, 0.01);
    EXPECT_NEAR(got.profit, want.profit, 0.01);
    ASSERT_TRUE(got.hasRatio);
    EXPECT_NEAR(got.ratio, want.ratio, 0.005);
  }
  // Figures written out by hand, so that a mistake shared by PlainFigures and the function still
  // shows.
  const InvestFigures first = ComputeInvestFigures(1000, 10, 11, 0.0055f, 10);
  EXPECT_NEAR(first.fees, 115.5, 0.001);
  EXPECT_NEAR(first.profit, 884.5, 0.001);
}

TEST(InvestFigures, BreakEvenCoversBothFeesAndExRightsFollowsTheSharesAndCash) {
  // Selling at the break-even price returns what was invested: n p (1 - r) = n b (1 + r).
  for (double perMille : {1.5, 5.5, 10.0}) {
    const double r = perMille / 1000, b = 12.34;
    const int n = 10000;
    // The purchase is 123400, so even 1.5 per mille (185.1) is far above the minimum of 5 and the
    // proportional formula holds on both sides. The price is a float whose rounding is multiplied
    // by 10000 shares, hence the wide tolerance.
    const float p = GetBreakEvenPrice(n, (float)b, (float)r, 5);
    EXPECT_NEAR(n * p * (1 - r), n * b * (1 + r), 0.5) << perMille;
  }
  // A small lot pays the minimum twice: n p = n b + 2 m.
  EXPECT_NEAR(GetBreakEvenPrice(100, 10, 0.0055f, 10), (100 * 10.0 + 20) / 100, 1e-4);
  EXPECT_EQ(GetBreakEvenPrice(0, 10, 0.0055f, 10), 0.0f);
  // (12 - 0.1 + 5 x 0.2) / (1 + 0.3 + 0.2) = 8.6
  EXPECT_NEAR(ComputeExRightsPrice(12, 0.1f, 0.3f, 0.2f, 5), 8.6, 1e-5);
  // Without new shares the divisor is 1 and only the cash comes off: 20 - 0.5.
  EXPECT_NEAR(ComputeExRightsPrice(20, 0.5f, 0, 0, 0), 19.5, 1e-5);
  // Any number typed keeps the arithmetic defined (the checked build stops on an undefined cast).
  const InvestFigures huge = ComputeInvestFigures(2000000000, 3e30f, 1e30f, 0.0055f, 1e30f);
  // 2e9 shares at 3e30 make 6e39, past a float's largest value (about 3.4e38) but well within a
  // double's. Only the presence of a ratio is checked, not its size.
  EXPECT_TRUE(huge.hasRatio);
}

// GoogleTest builds a new fixture object for each case, so each one gets its own folder as program
// directory and a profile without earlier keys. The default values checked below depend on that.
struct ToolDialogsTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override { ResetProgramDirCaches(folder.WindowsPath().c_str()); }
  // Runs before the folder member is destroyed, so messages still queued are handled while the
  // directory exists.
  void TearDown() override { platform::desktop::Pump(); }
};

TEST_F(ToolDialogsTest, TheCalculatorShowsItsFiguresAndKeepsTheRateAndMinimumFee) {
  // The dialog gets the address of this pointer and sets it to null when it closes. It also
  // deletes itself then, so slot must outlive it and calculator must not be used after IDCANCEL.
  CTevBaseDialog* slot = nullptr;
  auto* calculator = new CDlgInvestCalc(nullptr, &slot);
  slot = calculator;
  ASSERT_TRUE(calculator->Create(IDD_INVEST_CALC, nullptr));
  CString text;
  calculator->GetDlgItemText(10232, text);
  EXPECT_EQ(text, CString("5.5"));  // the defaults of a fresh profile
  calculator->GetDlgItemText(10243, text);
  EXPECT_EQ(text, CString("10"));
  calculator->SetDlgItemText(10231, "1000");
  calculator->SetDlgItemText(10233, "10");
  calculator->SetDlgItemText(10234, "11");
  // SendMessage returns after the handler has run, so the results can be read at once.
  calculator->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  // The same trade as the hand-written one above, at the default 5.5 per mille and minimum 10; the
  // ratio is 884.5 / 10055 = 8.80%.
  const struct {
    int id;
    const char* shown;
  } results[] = {{10044, "115.500"}, {10236, "10055.000"}, {10043, "10939.500"}, {10045, "884.500"}, {10046, "8.80%"}};
  for (const auto& r : results) {
    calculator->GetDlgItemText(r.id, text);
    EXPECT_EQ(text, CString(r.shown)) << r.id;
  }
  // Changed without calculating again: closing alone has to store both values. The profile keeps
  // them in different forms, "4.5" for the rate and three decimals, "7.000", for the minimum.
  calculator->SetDlgItemText(10232, "4.5");
  calculator->SetDlgItemText(10243, "7");
  calculator->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(slot, nullptr);  // closed and deleted
  char kept[32] = {};
  ::GetPrivateProfileString("UserData", "PoundAge", "", kept, sizeof kept, GetAppProfilePath());
  EXPECT_STREQ(kept, "4.5");
  ::GetPrivateProfileString("UserData", "MinPound", "", kept, sizeof kept, GetAppProfilePath());
  EXPECT_STREQ(kept, "7.000");
}

// The desktop calculator: the configured program, started by itself; a configured program that is
// not there grays the button rather than leaving it silent.
TEST_F(ToolDialogsTest, TheCalculatorButtonStartsTheConfiguredProgramOrIsGrayed) {
  // The same folder in two notations: the program is configured by its Windows path, while the
  // script and its marker are created through the Linux one.
  const std::string program = folder.WindowsPath() + "\\calculator";
  const std::string marker = folder.LinuxPath() + "/started";
  {
    FILE* script = fopen((folder.LinuxPath() + "/calculator").c_str(), "wb");
    ASSERT_NE(script, nullptr);
    // The script writes its argument count to the marker, which proves both that it ran and how it
    // was called.
    fprintf(script, "#!/bin/sh\necho \"$#\" > '%s'\n", marker.c_str());
    fclose(script);
    // Without the execute bit the script could not be started.
    chmod((folder.LinuxPath() + "/calculator").c_str(), 0755);
  }
  const CString found = FindCalculatorProgram(program.c_str());
  EXPECT_EQ(std::string(found), folder.LinuxPath() + "/calculator");
  EXPECT_TRUE(FindCalculatorProgram((folder.WindowsPath() + "\\no-such-calculator").c_str()).IsEmpty());
  // An empty path, which is what the search gives for a missing program, must be refused here.
  EXPECT_FALSE(StartCalculatorProgram(CString()));
  ASSERT_TRUE(StartCalculatorProgram(found)) << ::GetLastError();
  std::string started;
  // The program runs on its own, so its marker is polled, up to 500 times with 10 ms between,
  // about five seconds. The shell creates the file before echo fills it; an empty file therefore
  // counts as not started yet.
  for (int i = 0; i < 500 && started.empty(); ++i) {
    if (FILE* f = fopen(marker.c_str(), "r")) {
      char line[16] = {};
      if (fgets(line, sizeof line, f)) started = line;
      fclose(f);
    }
    if (started.empty()) platform::desktop::Pump(), usleep(10000);
  }
  EXPECT_EQ(started, "0\n");  // no arguments: nothing but the program runs

  // The key is written before Create because the button's state is checked as soon as the window
  // exists.
  for (const std::string& configured : {program, folder.WindowsPath() + "\\no-such-calculator"}) {
    ::WritePrivateProfileString("UserData", "CalculatorProgram", configured.c_str(), GetAppProfilePath());
    CTevBaseDialog* slot = nullptr;
    auto* calculator = new CDlgInvestCalc(nullptr, &slot);
    slot = calculator;
    ASSERT_TRUE(calculator->Create(IDD_INVEST_CALC, nullptr));
    CWnd* button = calculator->GetDlgItem(10322);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->IsWindowEnabled() != FALSE, configured == program) << configured;
    calculator->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(slot, nullptr);
  }
}

TEST_F(ToolDialogsTest, ThePasswordDialogRefusesWhatCannotBeSentAndHandsOnlyScrambledPasswords) {
  struct Case {
    std::string user, oldPassword, newPassword, confirm;
    bool accepted;
    int focus;  // the edit to correct
  } cases[] = {
      {std::string(64, 'u'), "", "secret1", "secret1", true, 0},  // 64 characters fill the field
      {std::string(65, 'u'), "old", "secret1", "secret1", false, IDC_PASSWORD_USER},
      {"", "old", "secret1", "secret1", false, IDC_PASSWORD_USER},
      {"guest", "old", "", "", false, IDC_PASSWORD_NEW},
      {"guest", "old", "Secret1", "secret1", false, IDC_PASSWORD_NEW},  // letter case counts
      {"guest", "old", std::string(65, 'p'), std::string(65, 'p'), false, IDC_PASSWORD_NEW},
      // Short enough for the edit, too long once scrambled: the server would read it cut.
      {"guest", "old", std::string(40, 'p'), std::string(40, 'p'), false, IDC_PASSWORD_NEW},
      {"guest", std::string(40, 'o'), "secret1", "secret1", false, IDC_PASSWORD_OLD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user.size());
    // A new dialog for each case, so that no buffer or focus carries over from the previous one.
    CDlgChangePassword dialog(nullptr);
    ASSERT_TRUE(dialog.Create(IDD_CHANGE_PASSWORD, nullptr));
    dialog.SetDlgItemText(IDC_PASSWORD_USER, c.user.c_str());
    dialog.SetDlgItemText(IDC_PASSWORD_OLD, c.oldPassword.c_str());
    dialog.SetDlgItemText(IDC_PASSWORD_NEW, c.newPassword.c_str());
    dialog.SetDlgItemText(IDC_PASSWORD_CONFIRM, c.confirm.c_str());
    // Queued before OnOK, which does not return until its message box is answered.
    if (!c.accepted) platform::desktop::PressKey(VK_RETURN);  // answers the message box
    dialog.OnOK();
    if (c.accepted) {
      // Reads all 64 bytes, since a full field has no room for an ending zero. A shorter accepted
      // user would need a bounded length here, as the passwords below have.
      EXPECT_EQ(std::string(dialog.m_user, 64), c.user);
      const std::string scrambledNew(dialog.m_newPassword, strnlen(dialog.m_newPassword, 64));
      EXPECT_NE(scrambledNew, c.newPassword);
      EXPECT_EQ(std::string((LPCSTR)UnscramblePassword(scrambledNew.c_str())), c.newPassword);
      const std::string scrambledOld(dialog.m_oldPassword, strnlen(dialog.m_oldPassword, 64));
      EXPECT_EQ(std::string((LPCSTR)UnscramblePassword(scrambledOld.c_str())), c.oldPassword);
    } else {
      EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
      // After a refusal the window stays open for correction and no new password has been stored.
      EXPECT_EQ(dialog.m_newPassword[0], 0);
      CWnd* focus = CWnd::GetFocus();
      EXPECT_EQ(focus ? focus->GetDlgCtrlID() : 0, c.focus);
    }
    // The dialog lives on the stack, so its window has to go before the object does.
    if (::IsWindow(dialog.m_hWnd)) dialog.DestroyWindow();
  }
}

}  // namespace
