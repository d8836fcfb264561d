// The colour control's pictures turn clicks into colours; the picker dialog keeps its fields in step.
#include <gtest/gtest.h>

#include <vector>

#include "docking/PaintManager.h"
#include "docking/UiColorCtrl.h"
#include "docking/UiColorPickerDialog.h"

namespace {

// One colour-changed message as the host window received it. The fields follow the order of the
// array behind lParam, so HostProc can fill them by index.
struct Notice {
  COLORREF reference, current, previous;
};
// A static list, because the window procedure is a plain callback with no object to store into. It
// outlives the single test, which is why SetUp clears it.
std::vector<Notice>& Notices() {
  static std::vector<Notice> v;
  return v;
}

LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == CUiColorCtrl::g_nMsgColorChanged) {
    // The colours are copied while the message is being handled, so the tests do not depend on how
    // long the sender's array lives.
    const COLORREF* c = (const COLORREF*)lParam;
    Notices().push_back(Notice{c[0], c[1], c[2]});
    return 0;
  }
  return ::DefWindowProc(h, msg, wParam, lParam);
}

struct ColorCtrlTest : ::testing::Test {
  HWND host = nullptr;
  void SetUp() override {
    WNDCLASS wc{};
    // The class stays registered after a test ends, so the lookup fails for the first test and
    // later ones skip the registration.
    if (!::GetClassInfo(nullptr, "ColorCtrlHost", &wc)) {
      wc.lpfnWndProc = HostProc;
      wc.lpszClassName = "ColorCtrlHost";
      ::RegisterClass(&wc);
    }
    host = ::CreateWindowEx(0, "ColorCtrlHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr, nullptr,
                            nullptr);
    Notices().clear();
  }
  void TearDown() override { ::DestroyWindow(host); }
  // A failed ASSERT_TRUE returns from this helper alone; the calling test goes on.
  void Create(CUiColorCtrl& ctrl, int cx, int cy) {
    ASSERT_TRUE(ctrl.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, cx, cy), CWnd::FromHandle(host), 100));
    ctrl.RebuildModes(false);
  }
  // Both messages are sent, not posted, so the pick and its notice are done when Click returns.
  static void Click(CUiColorCtrl& ctrl, int x, int y, UINT flags = 0) {
    ctrl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(x, y));
    ctrl.SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(x, y));
  }
};

TEST_F(ColorCtrlTest, HexagonCellsPickWhiteAtTheCentreAndBlackAtTheEndOfTheGreyRow) {
  CUiColorCtrl ctrl(0);
  Create(ctrl, 200, 200);
  // Set without a notice: the first click below must bring the count to 1, with this colour as the
  // previous one.
  ctrl.SetColor(RGB(10, 20, 30), false);
  // The cast relies on constructor argument 0 giving the hexagon mode; each number used in these
  // tests goes with its own mode type.
  auto* hex = (HexagonColorMode*)ctrl.GetCurrentMode();
  ASSERT_EQ(hex->m_cells.size(), 144u);
  const ColorCell& black = hex->m_cells[143];
  Click(ctrl, 100, 82);
  EXPECT_EQ(ctrl.m_clrCurrent, RGB(255, 255, 255));
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].previous, RGB(10, 20, 30));
  // The middle of the cell, worked out from its corner points so that the click does not depend on
  // the layout's exact numbers.
  const CPoint end((black.m_pts[1].x + black.m_pts[2].x) / 2, (black.m_pts[1].y + black.m_pts[4].y) / 2);
  Click(ctrl, end.x, end.y);
  EXPECT_EQ(ctrl.m_clrCurrent, RGB(0, 0, 0));
  Click(ctrl, end.x, end.y);  // the same cell again: no change, no notice
  EXPECT_EQ(Notices().size(), 2u);
}

TEST_F(ColorCtrlTest, RampsChangeOneComponentAndTheSwatchBringsTheReferenceBack) {
  CUiColorCtrl ramps(5);
  Create(ramps, 300, 276);
  ramps.SetColor(RGB(10, 20, 30), false);
  // Each ramp has 256 cells, so index 256 + 100 is step 100 of the second ramp, green: (10, 20,
  // 30) becomes (10, 100, 30).
  const ColorCell& cell = ((CellColorMode*)ramps.GetCurrentMode())->m_cells[256 + 100];
  Click(ramps, (cell.m_rc.left + cell.m_rc.right) / 2, cell.m_rc.bottom - 1);  // rows overlap by one pixel
  EXPECT_EQ(ramps.m_clrCurrent, RGB(10, 100, 30));

  CUiColorCtrl swatch(15);
  Create(swatch, 40, 40);
  swatch.SetReferenceColor(RGB(255, 0, 0));
  swatch.SetColor(RGB(0, 0, 255), false);
  // Also drops the notice from the ramp click, so the count of 1 below belongs to the swatch
  // alone.
  Notices().clear();
  Click(swatch, 20, 30);
  EXPECT_EQ(swatch.m_clrCurrent, RGB(255, 0, 0));
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].previous, RGB(0, 0, 255));
}

TEST_F(ColorCtrlTest, CubeGeometryAndTheRedHandle) {
  CUiColorCtrl cube(4);
  Create(cube, 110, 110);
  auto* mode = (CubeColorMode*)cube.GetCurrentMode();
  // A margin of 5 on each side of 110 leaves a cube area 100 wide with its centre at 55. The
  // bottom left corner sits a quarter of that size below the centre: 55 + 25 = 80.
  EXPECT_EQ(mode->m_rcCube, CRect(5, 5, 105, 105));
  EXPECT_EQ(mode->m_ptCenter, CPoint(55, 55));
  EXPECT_EQ(mode->m_ptBottomLeft.y, 80);
  cube.SetColor(RGB(0, 0, 0), false);
  // Drag the red handle (at the centre for black) above the top vertex, then below the centre.
  cube.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 55));
  // y 1 is above the cube's rectangle, which starts at 5, and y 90 is below the centre at 55. Red
  // stops at 255 and at 0 instead of leaving the range of a byte.
  cube.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(55, 1));
  EXPECT_EQ(GetRValue(cube.m_clrCurrent), 255);
  cube.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(55, 90));
  EXPECT_EQ(GetRValue(cube.m_clrCurrent), 0);
  cube.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(55, 90));
}

TEST_F(ColorCtrlTest, WheelCentreIsGreyAndPanelsFollowTheirAxes) {
  CUiColorCtrl wheel(3);
  Create(wheel, 200, 200);
  wheel.SetColor(RGB(255, 0, 0), false);
  auto* w = (HueSatWheelColorMode*)wheel.GetCurrentMode();
  // Four pixels off the centre in both directions still counts as the centre, so the saturation is
  // exactly 0 and the comparison needs no tolerance.
  Click(wheel, w->m_ptCenter.x + 4, w->m_ptCenter.y + 4);
  EXPECT_EQ(w->m_s, 0.0);
  EXPECT_EQ(GetRValue(wheel.m_clrCurrent), GetGValue(wheel.m_clrCurrent));

  CUiColorCtrl panel(9);  // green across, blue down, red in the strip
  Create(panel, 200, 200);
  panel.SetColor(RGB(77, 200, 200), false);
  // Near the top left corner both axes are at their start, so green and blue drop to 0 while red,
  // which belongs to the strip, keeps its 77.
  Click(panel, 4, 4);
  EXPECT_EQ(panel.m_clrCurrent, RGB(77, 0, 0));
}

TEST(ColorPickerDialog, FieldsShowTheNewColourAndHueSaturationLuminanceRoundTrip) {
  CUiColorPickerDialog dlg(RGB(255, 0, 0), RGB(0, 0, 255));
  ASSERT_TRUE(dlg.Create(CUiColorPickerDialog::IDD));
  auto field = [&](int id) { return (int)dlg.GetDlgItemInt(id); };
  EXPECT_EQ(field(30016), 0);
  EXPECT_EQ(field(30018), 0);
  EXPECT_EQ(field(30020), 255);
  EXPECT_EQ(field(30031), 255);
  EXPECT_EQ(field(30040), 255);
  EXPECT_EQ(field(30043), 0);
  // Pure blue on scales from 0 to 255: hue 240 of 360 degrees gives 170, saturation is full, and
  // half luminance rounds up to 128.
  EXPECT_EQ(field(30022), 170);
  EXPECT_EQ(field(30024), 255);
  EXPECT_EQ(field(30026), 128);
  EXPECT_EQ(dlg.m_wndColor.m_clrCurrent, RGB(0, 0, 255));
  EXPECT_EQ(dlg.m_wndSwatch.m_clrCurrent, RGB(255, 0, 0));  // both halves the initial colour
  // White through the hue, saturation and luminance fields.
  dlg.SetDlgItemText(30022, "0");
  // Each text change takes effect at once. With saturation 0 the hue no longer matters, and
  // luminance 255 then gives white whatever colour was there before.
  dlg.SetDlgItemText(30024, "0");
  dlg.SetDlgItemText(30026, "255");
  EXPECT_EQ(dlg.m_clrNew, RGB(255, 255, 255));
  EXPECT_EQ(field(30016), 255);
  EXPECT_EQ(field(30043), 0);
  // An emptied field counts as 0 and is taken.
  dlg.SetDlgItemText(30016, "");
  EXPECT_EQ(dlg.m_clrNew, RGB(0, 255, 255));
  dlg.DestroyWindow();
}

}  // namespace
