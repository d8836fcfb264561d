// The chart background a host paints: solid in the background colour, or a grey gradient.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "chartbase/QvViewObj.h"
#include "display/Desktop.h"
#include "mfc/DC.h"
#include "win32/Windows.h"

namespace {

LRESULT CALLBACK HostPlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST(HostBackgroundTest, SolidThenGradientAndNothingWhilePrinting) {
  WNDCLASS wc{};
  wc.lpfnWndProc = HostPlainProc;
  wc.lpszClassName = "ChartBackgroundHost";
  RegisterClass(&wc);
  // A popup without a border, so its client area is the full 240 by 160 and the pixel positions
  // below hold.
  HWND window = CreateWindow(wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 240, 160, nullptr, nullptr, nullptr, nullptr);
  CQvViewObj host;
  CDC* dc = CDC::FromHandle(GetDC(window));
  // Blue first, so that a fill that paints nothing cannot pass for a painted background.
  dc->FillSolidRect(0, 0, 240, 160, RGB(0, 0, 255));

  RECT left{0, 0, 120, 160}, right{120, 0, 240, 160};
  int dir0, solid0;
  float start0, end0;
  CQvViewObj::GetBackgroundGradient(&dir0, &start0, &end0, &solid0);
  EXPECT_NE(solid0, 0);  // solid from the start
  host.FillBackground(dc, left);
  CQvViewObj::SetBackgroundGradient(0, -1.0f, -1.0f, 0);
  host.FillBackground(dc, right);
  // The gradient settings are static and shared by all hosts, so they are put back before the
  // checks, which read pixels already painted.
  CQvViewObj::SetBackgroundGradient(dir0, -1.0f, -1.0f, solid0 == -1 ? 1 : solid0);

  EXPECT_EQ(GetPixel(dc->m_hDC, 10, 10) & 0xFFFFFF, CQvViewObj::GetBackgroundColor());
  EXPECT_EQ(GetPixel(dc->m_hDC, 200, 0) & 0xFFFFFF, (COLORREF)RGB(220, 220, 220));  // the end colour first
  EXPECT_EQ(GetPixel(dc->m_hDC, 200, 159) & 0xFFFFFF, (COLORREF)RGB(0, 0, 0));
  // Halfway down, the grey running from 220 to 0 should be near 110; the bounds leave room for
  // rounding.
  COLORREF middle = GetPixel(dc->m_hDC, 200, 80) & 0xFFFFFF;
  EXPECT_GT(GetRValue(middle), 90);
  EXPECT_LT(GetRValue(middle), 130);

  // A picture is saved only when the environment variable names a folder; the checks do not depend
  // on it.
  if (const char* dir = getenv("QV_SHOT_DIR"))
    platform::desktop::SaveWindowPng(window, (std::string(dir) + "/host-background.png").c_str());

  // The solid background is in force again, so a fill that did paint would replace the grey 220 at
  // the top. The flag is cleared afterwards so the context is handed back as it was.
  dc->m_bPrinting = TRUE;
  host.FillBackground(dc, right);
  dc->m_bPrinting = FALSE;
  EXPECT_EQ(GetPixel(dc->m_hDC, 200, 0) & 0xFFFFFF, (COLORREF)RGB(220, 220, 220));
  ReleaseDC(window, dc->m_hDC);
  DestroyWindow(window);
}

}  // namespace
