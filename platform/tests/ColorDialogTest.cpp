// The colour dialog: a picked swatch is the result, custom colours come back to the caller, and
// cancelling leaves the caller's colour alone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "mfc/ColorDialog.h"

namespace {

std::vector<std::pair<int, int>> g_colorScript;  // commands the hook posts once the dialog is up

UINT_PTR CALLBACK ScriptHook(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG)
    for (auto [id, code] : g_colorScript) PostMessage(dlg, WM_COMMAND, MAKEWPARAM(id, code), 0);
  return 0;
}

TEST(ColorDialogTest, PickedSwatchAndCustomColoursComeBack) {
  wintest::CleanDesktop clean;
  COLORREF custom[16];
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(1, 2, 3);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
  cc.lpfnHook = ScriptHook;
  g_colorScript = {{kColorBasicFirst + 8, BN_CLICKED}, {kColorAddCustom, BN_CLICKED}, {IDOK, BN_CLICKED}};
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
  EXPECT_EQ(custom[0], RGB(255, 0, 0));
  EXPECT_EQ(custom[1], RGB(255, 255, 255));

  // A double click picks and closes; a cancel keeps what the caller had.
  g_colorScript = {{kColorBasicFirst + 28, BN_DOUBLECLICKED}};
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(0, 0, 255));
  g_colorScript = {{kColorBasicFirst + 0, BN_CLICKED}, {IDCANCEL, BN_CLICKED}};
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(0, 0, 255));

  cc.lStructSize = 4;
  EXPECT_FALSE(ChooseColor(&cc));
}

TEST(ColorDialogTest, TheClassWrapperKeepsCustomColoursForTheProcess) {
  wintest::CleanDesktop clean;
  CColorDialog dlg(RGB(0, 128, 0), CC_FULLOPEN | CC_ENABLEHOOK);
  dlg.m_cc.lpfnHook = ScriptHook;
  g_colorScript = {{kColorAddCustom, BN_CLICKED}, {IDOK, BN_CLICKED}};
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetColor(), RGB(0, 128, 0));
  EXPECT_EQ(CColorDialog::GetSavedCustomColors()[0], RGB(0, 128, 0));
}

}  // namespace
