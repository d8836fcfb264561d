// The font dialog: the chosen face, size and styles come back; sizes out of the caller's range
// are refused and the dialog stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "mfc/FontDialog.h"
#include "win32/CommDlg.h"

namespace desk = platform::desktop;

namespace {

std::string g_size;    // typed into the size box once the dialog is up
std::string g_face;    // the face the dialog started with
bool g_bold = false;
bool g_answerAndCancel = false;  // answers the refusal box, then cancels

UINT_PTR CALLBACK FontScriptHook(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    char face[LF_FACESIZE] = {};
    GetDlgItemText(dlg, kFontFace, face, sizeof face);
    g_face = face;
    SetDlgItemText(dlg, kFontSize, g_size.c_str());
    if (g_bold) CheckDlgButton(dlg, kFontBold, BST_CHECKED);
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    if (g_answerAndCancel) {
      SetFocus(GetDlgItem(dlg, kFontFace));
      desk::PressKey(VK_RETURN);
      desk::PressKey(VK_ESCAPE);
    }
  }
  return 0;
}

TEST(FontDialogTest, TheChoiceComesBackAndSizesOutOfRangeAreRefused) {
  wintest::CleanDesktop clean;
  LOGFONT lf{};
  strcpy(lf.lfFaceName, "宋体");
  lf.lfHeight = -16;  // 12 points
  CFontDialog dlg(&lf, CF_SCREENFONTS | CF_ENABLEHOOK);
  dlg.m_cf.lpfnHook = FontScriptHook;
  g_size = "14";
  g_bold = true;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(g_face, "宋体");
  EXPECT_EQ(dlg.GetSize(), 140);
  EXPECT_TRUE(dlg.IsBold());
  EXPECT_FALSE(dlg.IsItalic());
  EXPECT_EQ(std::string(dlg.GetFaceName()), "宋体");
  LOGFONT out;
  dlg.GetCurrentFont(&out);
  EXPECT_EQ(out.lfHeight, -19);

  // Out of range: the box is answered, then the dialog is cancelled.
  CHOOSEFONT cf{};
  LOGFONT lf2 = lf;
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf2;
  cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_ENABLEHOOK;
  cf.nSizeMin = 8;
  cf.nSizeMax = 20;
  cf.lpfnHook = FontScriptHook;
  g_size = "72";
  g_bold = false;
  g_answerAndCancel = true;
  EXPECT_FALSE(ChooseFont(&cf));
  EXPECT_EQ(lf2.lfHeight, -16);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  cf.lStructSize = 8;
  EXPECT_FALSE(ChooseFont(&cf));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
}

}  // namespace
