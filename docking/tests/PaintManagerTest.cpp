// The paint manager holder, colours and fonts, the paint utilities, and pixels of the three
// styles' buttons, menu items, captions and tabs.
#include <gtest/gtest.h>

#include "docking/PaintManagerXP.h"
#include "foundation/FileRoutines.h"
#include "testing/TempFolder.h"
#include "docking/UiCommandIcon.h"
#include "docking/tests/Canvas.h"

namespace {

// Installs a paint style, draws with it on a Canvas and compares single pixels with the style's
// own colours or the system's. The installed style is global, so StyleScope selects one and later
// restores the default. The screen depth is global too: tests that lower it to 8 bits set it back
// to 32 themselves. A Canvas stays 32-bit at either depth, so its pixels read back exactly, and
// its marker fill shows where nothing was painted. Rectangles exclude their right and bottom edge,
// so the last pixel of one ending at 60 is 59.
LOGFONT FontOf(CFont& font) {
  LOGFONT lf{};
  font.GetLogFont(&lf);
  return lf;
}

// Installs a style for one test and puts the default back afterwards.
struct StyleScope {
  // Takes a class rather than an object; the holder creates the style from it.
  explicit StyleScope(CRuntimeClass* pClass) { GetPaintManagerHolder().SetPaintManagerClass(pClass); }
  // A null object means the default style, so the next test starts from the flat one.
  ~StyleScope() { GetPaintManagerHolder().SetPaintManagerObject(nullptr); }
  // Asks the holder on each use instead of keeping a pointer, so a call goes to whichever style is
  // installed at that moment.
  CUiPaintManager* operator->() { return GetPaintManager(); }
  CUiPaintManager& operator*() { return *GetPaintManager(); }
};

// A class that is no paint manager is refused and the installed style stays, the same object as
// before.
TEST(PaintManagerHolder, InstallsTheFlatStyleByDefaultAndRefusesForeignClasses) {
  CUiPaintManager* pm = GetPaintManager();
  ASSERT_NE(pm, nullptr);
  EXPECT_TRUE(pm->IsKindOf(RUNTIME_CLASS(CUiPaintManagerXP)));
  EXPECT_FALSE(GetPaintManagerHolder().SetPaintManagerClass(RUNTIME_CLASS(CObject)));
  EXPECT_EQ(GetPaintManager(), pm);
  // Installing the installed object again rebuilds nothing.
  HGDIOBJ font = pm->m_FontNormal.GetSafeHandle();
  EXPECT_TRUE(GetPaintManagerHolder().SetPaintManagerObject(pm));
  // An unchanged font handle shows that the fonts were not created anew.
  EXPECT_EQ(pm->m_FontNormal.GetSafeHandle(), font);
  // A null class is accepted, but the style already in place is kept.
  EXPECT_TRUE(GetPaintManagerHolder().SetPaintManagerClass(nullptr));
  EXPECT_EQ(GetPaintManager(), pm);
}

TEST(PaintManagerHolder, DescribesTheSystemItRunsOn) {
  CUiPaintManagerHolder& h = GetPaintManagerHolder();
  CString expected;
  // Build number and service pack text come from the holder itself, so the test fixes the wording
  // and the Windows version but not the build.
  expected.Format("Windows XP v.5.1 (build %lu) %s", (unsigned long)h.m_version.dwBuildNumber, h.m_version.szCSDVersion);
  EXPECT_EQ(h.m_sSystemDescription, expected);
  EXPECT_EQ(h.m_nSystemFlags, 0x10 | 0x80);
  EXPECT_EQ(h.m_nNTFlags, 0x07);
  // There is no theme library: the styles take their system-colour path.
  EXPECT_EQ(h.m_nThemeFlags & 7, 0);
  EXPECT_EQ(h.GetWheelScrollLines(), 3);
}

// Ids above, below and between the known ones must give a usable colour, in all three styles. Ids
// in the range of system colour indexes, such as COLOR_HIGHLIGHT, are passed through.
TEST(PaintManager, UnknownColourIdsAndBrushIndicesReadAsButtonFace) {
  for (CRuntimeClass* c : {RUNTIME_CLASS(CUiPaintManager), RUNTIME_CLASS(CUiPaintManagerXP),
                           RUNTIME_CLASS(CUiPaintManagerOffice2003)}) {
    StyleScope pm(c);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(pm->GetColor(5000), face);
    EXPECT_EQ(pm->GetColor(-3), face);
    EXPECT_EQ(pm->GetColor(77), face);
    // Two equal handles: the fallback is the existing face brush and not a new one for each bad
    // index.
    EXPECT_EQ(pm->GetBrush(99), pm->GetBrush(COLOR_BTNFACE));
    EXPECT_EQ(pm->GetColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHT));
  }
}

TEST(PaintManager, ClassicIdsStandForSystemColours) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManager));
  // sys is an index for GetSysColor: 15 is the button face, 16 its shadow, 18 button text, 20 the
  // highlight, 21 the dark shadow and 22 the light 3D edge.
  const struct {
    int id, sys;
  } cases[] = {{1000, 15}, {1001, 15}, {2000, 15}, {1003, 22}, {1005, 20}, {1007, 16}, {1009, 21},
               {1011, 18}, {2010, 16}, {3000, 15}};
  for (auto& c : cases) EXPECT_EQ(pm->GetColor(c.id), GetSysColor(c.sys)) << c.id;
}

TEST(PaintManager, FontsFollowTheMenuFontAndSmallFontsStopAtElevenPixels) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManagerXP));
  LOGFONT normal = FontOf(pm->m_FontNormal);
  // A negative height means the height of the characters without internal leading, so -12 is a 12
  // pixel font and the small fonts below have 11.
  EXPECT_EQ(normal.lfHeight, -12);
  EXPECT_EQ(FontOf(pm->m_FontBold).lfWeight, 900);
  // Escapement counts tenths of a degree: 2700 turns the text by 270 degrees, the 900 below by 90.
  EXPECT_EQ(FontOf(pm->m_FontNormalVert).lfEscapement, 2700);
  EXPECT_EQ(FontOf(pm->m_FontBoldVertX).lfEscapement, 900);
  EXPECT_EQ(FontOf(pm->m_FontNormalBC).lfHeight, -11);
  EXPECT_EQ(FontOf(pm->m_FontBoldVertBC).lfHeight, -11);
  LOGFONT glyph = FontOf(pm->m_FontMarlett);
  EXPECT_STREQ(glyph.lfFaceName, "Marlett");
  // This height is positive and so means the whole cell, one pixel less than the system's menu
  // check mark.
  EXPECT_EQ(glyph.lfHeight, GetSystemMetrics(SM_CYMENUCHECK) - 1);
  EXPECT_EQ(pm->GetTextHeight(true), pm->GetTextHeight(false));
  EXPECT_GT(pm->GetTextHeight(true), 2);
}

// A positive lightness step covers that share of the way to white, a negative one the share of the
// way to black. White and black therefore stay as they are when moved towards themselves.
TEST(PaintUtils, HlsArithmeticKeepsWhiteAndBlackAndLightensGrey) {
  EXPECT_EQ(CUiPaintManager::AdjustHls(RGB(255, 255, 255), 0, 0.5, 0), RGB(255, 255, 255));
  EXPECT_EQ(CUiPaintManager::AdjustHls(RGB(0, 0, 0), 0, -0.5, 0), RGB(0, 0, 0));
  // Half of the way from 128 to 255 is 191.5, and the fraction is dropped.
  EXPECT_EQ(CUiPaintManager::AdjustHls(RGB(128, 128, 128), 0, 0.5, 0), RGB(191, 191, 191));
  EXPECT_EQ(CUiPaintManager::InvertRGB(RGB(10, 20, 30)), RGB(245, 235, 225));
  double h, s, l;
  CUiPaintManager::RgbToHls(RGB(255, 0, 0), h, s, l);
  // Mind the order of arguments: RgbToHls delivers hue, saturation, lightness, while HlsToRgb
  // takes hue, lightness, saturation.
  EXPECT_EQ(CUiPaintManager::HlsToRgb(h, l, s), RGB(255, 0, 0));
  // Lightness 0.5 with full saturation gives pure green; with the two exchanged the result would
  // be white.
  EXPECT_EQ(CUiPaintManager::HlsDegreesToRgb(120, 0.5, 1.0), RGB(0, 255, 0));
}

// A true-colour screen gets as many bands as the rectangle has rows, while an 8-bit screen gets a
// few wide ones, whatever the limit of 256 would allow.
TEST(PaintUtils, GradientBandsFollowTheScreenDepth) {
  {
    Canvas c(20, 20);
    CUiPaintManager::FillGradientRect(c.dc(), CRect(0, 0, 4, 10), RGB(0, 0, 0), RGB(250, 250, 250), true, 256);
    EXPECT_EQ(c.At(0, 9), RGB(0, 0, 0));  // the start colour lies in the bottom row
    // Ten rows give ten bands in steps of 25, so the top one is 9 x 25 = 225. The end colour 250
    // itself is not reached.
    EXPECT_EQ(c.At(0, 0), RGB(225, 225, 225));
    for (int y = 0; y < 9; ++y) EXPECT_NE(c.At(0, y), c.At(0, y + 1));
  }
  // The bands follow the screen's depth and not the bitmap's, which is why the global setting is
  // changed. The checks up to the reset are all EXPECTs, so a failure cannot skip it.
  platform::SetDisplayBitsPerPixel(8);
  {
    Canvas c(20, 4);
    CUiPaintManager::FillGradientRect(c.dc(), CRect(0, 0, 12, 4), RGB(0, 0, 0), RGB(90, 90, 90), false, 256);
    // Twelve columns fall into three bands of four: 0 to 3, 4 to 7 and 8 to 11.
    EXPECT_EQ(c.At(0, 0), c.At(3, 0));
    EXPECT_NE(c.At(3, 0), c.At(4, 0));
    EXPECT_EQ(c.At(4, 0), c.At(7, 0));
    EXPECT_NE(c.At(7, 0), c.At(8, 0));
    EXPECT_EQ(c.At(8, 0), c.At(11, 0));
  }
  platform::SetDisplayBitsPerPixel(32);
}

// The down glyph is the up glyph turned by 180 degrees and the left one the up glyph turned by 90.
// For instance the top middle pixel (4, 0) of up is found at (4, 8) in down and at (0, 4) in left.
TEST(PaintUtils, GlyphsAreTurnedFromTheirModels) {
  const CUiPaintGlyph& up = CUiPaintManager::GetGlyph(2);
  const CUiPaintGlyph& down = CUiPaintManager::GetGlyph(3);
  const CUiPaintGlyph& left = CUiPaintManager::GetGlyph(4);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) {
      EXPECT_EQ(down.Pixel(8 - c, 8 - r), up.Pixel(c, r));
      EXPECT_EQ(left.Pixel(r, 8 - c), up.Pixel(c, r));
    }
  const CUiPaintGlyph& vert = CUiPaintManager::GetNamedGlyph(NamedGlyph::DoubleChevron);
  EXPECT_EQ(vert.m_nWidth, 5);
  EXPECT_EQ(vert.m_nHeight, 8);
  EXPECT_EQ(CUiPaintManager::GetNamedGlyph(NamedGlyph::ChevronArrowWithBarVert).m_nWidth, 6);
  // Compares addresses: the lookup returns the shared glyph and no copy. A command without a glyph
  // gives null, so callers have to test for it.
  EXPECT_EQ(CUiPaintManager::GetSystemCommandGlyph(SC_CLOSE), &CUiPaintManager::GetGlyph(1));
  EXPECT_EQ(CUiPaintManager::GetSystemCommandGlyph(0), nullptr);
}

// A rectangle with only 10 of its 100 pixels inside the work area is left where it is. One lying
// wholly outside is pushed back to the edge with its size and its vertical position kept.
TEST(PaintUtils, MonitorFittingMovesOnlyRectanglesOutsideTheArea) {
  CRect work = CUiPaintManager::GetMonitorAreas().m_rcWork;
  CRect overlapping(work.right - 10, 10, work.right + 90, 60);
  EXPECT_EQ(CUiPaintManager::FitRectToMonitor(overlapping, true), overlapping);
  CRect outside(work.right + 50, 10, work.right + 150, 60);
  EXPECT_EQ(CUiPaintManager::FitRectToMonitor(outside, true), CRect(work.right - 100, 10, work.right, 60));
}

TEST(PaintUtils, TransparentChildClassesAreStaticsTabsAndCheckBoxes) {
  HWND parent = ::CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // The windows made here are not destroyed one by one: they are children of parent and go with
  // it.
  auto make = [&](LPCSTR cls, DWORD style) {
    return ::CreateWindowEx(0, cls, "", WS_CHILD | style, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  };
  EXPECT_FALSE(CUiPaintManager::IsTransparentChildClass(make("BUTTON", BS_PUSHBUTTON)));
  EXPECT_FALSE(CUiPaintManager::IsTransparentChildClass(make("EDIT", 0)));
  // The class name alone does not decide for buttons: check boxes and group boxes count as
  // transparent, push buttons do not.
  EXPECT_TRUE(CUiPaintManager::IsTransparentChildClass(make("BUTTON", BS_CHECKBOX)));
  EXPECT_TRUE(CUiPaintManager::IsTransparentChildClass(make("BUTTON", BS_GROUPBOX)));
  EXPECT_TRUE(CUiPaintManager::IsTransparentChildClass(make("STATIC", 0)));
  EXPECT_TRUE(CUiPaintManager::IsTransparentChildClass(parent));
  ::DestroyWindow(parent);
}

// A caller can rely on the false result to paint something else, because the surface still shows
// the marker colour.
TEST(PaintUtils, AMissingSkinImageLeavesTheSurfaceUntouched) {
  Canvas c(20, 20);
  EXPECT_FALSE(CUiPaintManager::DrawSkinBitmap(c.dc(), 0, 0, 20, 20, "nothing-here.bmp", 2));
  EXPECT_EQ(c.At(5, 5), c.m_fill);
}

// ---- pixels of the styles ----

PushButtonDrawInfo Button(const CRect& rc, bool flat, bool hover, bool pushed, bool enabled) {
  // Of the long argument list only the four states vary. The argument after enabled allows the
  // hover frame and is always true here; the test of a button without that frame builds its own
  // info.
  return PushButtonDrawInfo(nullptr, true, rc, "", nullptr, flat, hover, pushed, false, enabled, true, false, false,
                            5, nullptr, false, 0, false);
}

// The three states are drawn one after the other on the same canvas, so each has to paint over the
// frame of the one before.
TEST(ClassicStyle, PushButtonFramesInEachState) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManager));
  const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  Canvas c;
  CRect rc(10, 10, 60, 34);
  PushButtonDrawInfo normal = Button(rc, false, false, false, true);
  pm->DrawPushButton(c.dc(), normal);
  // Raised means light at the top left and shadow at the bottom right; the pushed state below
  // swaps the two.
  EXPECT_EQ(c.At(10, 10), light);
  EXPECT_EQ(c.At(59, 33), shadow);
  EXPECT_EQ(c.At(30, 20), face);
  // Under the mouse a raised button gets an outer (shadow, dark shadow) frame.
  PushButtonDrawInfo hover = Button(rc, false, true, false, true);
  pm->DrawPushButton(c.dc(), hover);
  EXPECT_EQ(c.At(10, 10), shadow);
  EXPECT_EQ(c.At(59, 33), dark);
  // The raised frame is still there, moved one pixel inwards by the outer one.
  EXPECT_EQ(c.At(11, 11), light);
  // Pushed and hovered: sunken, half-tone face.
  PushButtonDrawInfo pushed = Button(rc, false, true, true, true);
  pm->DrawPushButton(c.dc(), pushed);
  EXPECT_EQ(c.At(10, 10), shadow);
  EXPECT_EQ(c.At(59, 33), light);
  EXPECT_NE(c.At(30, 20), face);
  // A flat button without the hover frame never shows one, even pushed.
  Canvas f;
  PushButtonDrawInfo flat(nullptr, true, rc, "", nullptr, true, true, true, false, true, false, false, false, 5,
                          nullptr, false, 0, false);
  pm->DrawPushButton(f.dc(), flat);
  // The corner is compared with the middle and not with a fixed colour: if they are equal, there
  // is no frame.
  EXPECT_EQ(f.At(10, 10), f.At(30, 20));
}

TEST(ClassicStyle, SystemCommandGlyphAndDisabledButtonText) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManager));
  Canvas c;
  CRect rc(0, 0, 20, 20);
  PushButtonDrawInfo close = Button(rc, true, false, false, true);
  // The command id alone makes the style draw a glyph. The otherwise identical button below,
  // without it, shows that the text colour found here comes from the glyph.
  close.m_nSysCmd = SC_CLOSE;
  pm->DrawPushButton(c.dc(), close);
  EXPECT_TRUE(c.Has(rc, GetSysColor(COLOR_BTNTEXT)));
  Canvas d;
  PushButtonDrawInfo none = Button(rc, true, false, false, true);
  pm->DrawPushButton(d.dc(), none);
  EXPECT_FALSE(d.Has(rc, GetSysColor(COLOR_BTNTEXT)));
  // Disabled text is embossed: highlight and shadow, no button text colour.
  Canvas t(120, 30);
  PushButtonDrawInfo text(nullptr, true, CRect(0, 0, 120, 30), "OK", nullptr, false, true, false, false, false,
                          true, true, false, 5, nullptr, false, 0, false);
  pm->DrawPushButton(t.dc(), text);
  // The search area is set in by 2 pixels because the button's frame uses the shadow colour as
  // well and would satisfy the check without any text.
  EXPECT_TRUE(t.Has(CRect(2, 2, 118, 28), GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_FALSE(t.Has(CRect(2, 2, 118, 28), GetSysColor(COLOR_BTNTEXT)));
}

TEST(ClassicStyle, CheckedAndDisabledMenuItems) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManager));
  Canvas c(200, 24);
  CRect row(0, 0, 200, 24);
  MenuItemDrawInfo item(nullptr, row, 24, "&Open", "Ctrl+O", nullptr, false, false, true, false, false, true, false,
                        false, false, (UINT)-1);
  pm->DrawMenuItem(c.dc(), item);
  // The check area (the 16 x 16 cell grown by 2) is framed sunken and holds the mark.
  CRect check(2, 2, 22, 22);
  EXPECT_EQ(c.At(check.left, check.top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(c.At(check.right - 1, check.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_TRUE(c.Has(check, GetSysColor(COLOR_BTNTEXT)));
  // Starts at 24, to the right of the icon column, so the check mark cannot be mistaken for text.
  EXPECT_TRUE(c.Has(CRect(24, 0, 100, 24), GetSysColor(COLOR_BTNTEXT)));
  Canvas d(200, 24);
  MenuItemDrawInfo disabled(nullptr, row, 24, "&Open", "", nullptr, false, false, false, false, false, false, false,
                            false, false, (UINT)-1);
  pm->DrawMenuItem(d.dc(), disabled);
  EXPECT_FALSE(d.Has(CRect(24, 0, 100, 24), GetSysColor(COLOR_BTNTEXT)));
  // Disabled text is still drawn, but embossed, so its shadow colour appears where the normal text
  // colour is missing.
  EXPECT_TRUE(d.Has(CRect(24, 0, 100, 24), GetSysColor(COLOR_BTNSHADOW)));
}

TEST(ClassicStyle, BarCaptionsTabsAndBorders) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManager));
  Canvas c(200, 60);
  GripperDrawInfo active(nullptr, CRect(0, 0, 200, 60), CRect(1, 1, 199, 17), true, false, false, true, "Bar");
  pm->DrawGripper(c.dc(), active);
  EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_ACTIVECAPTION));
  // On a true-colour screen the caption is a gradient, so its right end no longer has the active
  // colour.
  EXPECT_NE(c.At(198, 1), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_TRUE(c.Has(CRect(1, 1, 60, 17), GetSysColor(COLOR_CAPTIONTEXT)));
  // At 8 bits the caption is filled with one colour, so the inactive one reaches the right end
  // unchanged. The depth is lowered for this single drawing.
  platform::SetDisplayBitsPerPixel(8);
  GripperDrawInfo inactive(nullptr, CRect(0, 0, 200, 60), CRect(1, 20, 199, 36), false, false, false, true, "");
  pm->DrawGripper(c.dc(), inactive);
  platform::SetDisplayBitsPerPixel(32);
  EXPECT_EQ(c.At(198, 30), GetSysColor(COLOR_INACTIVECAPTION));
  // A selected tab: face with a (shadow, shadow) frame one pixel longer along the strip.
  Canvas t(100, 30);
  pm->DrawTabItem(t.dc(), 0, true, true, false, true, true, false, false, CRect(10, 5, 50, 25), 0, 0, nullptr, "",
                  nullptr, 0, 0);
  // Row 3 and, below, column 50 lie outside the rectangle passed in: the selected tab draws beyond
  // its own bounds, over what lies next to it.
  EXPECT_EQ(t.At(10, 3), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(t.At(30, 15), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(t.At(50, 15), GetSysColor(COLOR_BTNSHADOW));
  // Borders: none without border bits, two lines per side with the 3D bit.
  Canvas b(40, 40);
  BarBordersDrawInfo none(nullptr, 1, 0, CRect(0, 0, 40, 40));
  pm->DrawBarBorders(b.dc(), none);
  // Style 0 has no border bits, so the marker colour is still there.
  EXPECT_EQ(b.At(0, 20), b.m_fill);
  BarBordersDrawInfo all(nullptr, 1, CBRS_BORDER_ANY | CBRS_BORDER_3D, CRect(0, 0, 40, 40));
  pm->DrawBarBordersByStyle(b.dc(), all, RGB(255, 0, 0), RGB(0, 0, 255));
  // The colours are not mirrored: from left to right both sides show blue, then red. The first
  // colour is thus the inner line on the left and the outer one on the right.
  EXPECT_EQ(b.At(0, 20), RGB(0, 0, 255));
  EXPECT_EQ(b.At(1, 20), RGB(255, 0, 0));
  EXPECT_EQ(b.At(38, 20), RGB(0, 0, 255));
  EXPECT_EQ(b.At(39, 20), RGB(255, 0, 0));
}

TEST(XpStyle, ColourTableAndFlatButtons) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManagerXP));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Button face moved a fifth of the way to white.
  EXPECT_EQ(pm->GetColor(1000), CUiPaintManager::AdjustHls(face, 0, 0.2, 0));
  EXPECT_EQ(pm->GetColor(1011), RGB(0, 0, 0));
  EXPECT_EQ(pm->GetColor(2006), GetSysColor(COLOR_HIGHLIGHTTEXT));
  EXPECT_EQ(pm->GetMenuFillColor(), pm->GetColor(2001));
  // No shift: the contents of a pressed button stay in place in this style.
  EXPECT_EQ(pm->GetPressShift(), CSize(0, 0));
  Canvas c;
  CRect rc(10, 10, 40, 34);
  PushButtonDrawInfo hover = Button(rc, true, true, false, true);
  pm->DrawPushButton(c.dc(), hover);
  EXPECT_EQ(c.At(10, 10), pm->GetColor(2004));
  EXPECT_EQ(c.At(25, 20), pm->GetColor(1001));
  PushButtonDrawInfo pushed = Button(rc, true, true, true, true);
  pm->DrawPushButton(c.dc(), pushed);
  EXPECT_EQ(c.At(25, 20), pm->GetColor(2003));
  PushButtonDrawInfo normal = Button(rc, true, false, false, true);
  pm->DrawPushButton(c.dc(), normal);
  // The background colour at the corner shows both that a resting flat button has no frame and
  // that the earlier hover frame was painted over.
  EXPECT_EQ(c.At(10, 10), pm->GetColor(1000));
}

TEST(XpStyle, PaletteScreensGetSystemColours) {
  // The depth is lowered before the style is installed, and the inner block removes the style
  // before the depth is raised again, so the style exists only on the 8-bit screen.
  platform::SetDisplayBitsPerPixel(8);
  {
    StyleScope pm(RUNTIME_CLASS(CUiPaintManagerXP));
    EXPECT_EQ(pm->GetColor(2001), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(pm->GetColor(1011), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(pm->GetColor(1000), GetSysColor(COLOR_BTNFACE));
  }
  platform::SetDisplayBitsPerPixel(32);
}

TEST(XpStyle, CheckedSelectedAndDisabledMenuItems) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManagerXP));
  Canvas c(200, 24);
  CRect row(0, 0, 200, 24);
  MenuItemDrawInfo item(nullptr, row, 24, "&Open", "", nullptr, false, true, true, false, false, true, false, false,
                        false, (UINT)-1);
  pm->DrawMenuItem(c.dc(), item);
  EXPECT_EQ(c.At(0, 0), pm->GetColor(2004));  // the selection frame
  EXPECT_EQ(c.At(2, 2), pm->GetColor(2004));  // the check area's frame
  EXPECT_EQ(c.At(5, 5), pm->GetColor(2003));  // a selected item's check area
  Canvas d(200, 24);
  MenuItemDrawInfo disabled(nullptr, row, 24, "&Open", "", nullptr, false, false, false, false, false, false, false,
                            false, false, (UINT)-1);
  pm->DrawMenuItem(d.dc(), disabled);
  // The row has two backgrounds: the menu colour under the text and, in the next check, the bar
  // colour in the 24 pixel icon column.
  EXPECT_EQ(d.At(100, 12), pm->GetColor(2001));
  EXPECT_EQ(d.At(5, 12), pm->GetColor(1000));
  EXPECT_TRUE(d.Has(CRect(24, 0, 100, 24), GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_FALSE(d.Has(CRect(24, 0, 100, 24), GetSysColor(COLOR_BTNTEXT)));
}

TEST(XpStyle, CaptionsAndTabs) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManagerXP));
  Canvas c(200, 40);
  GripperDrawInfo active(nullptr, CRect(0, 0, 200, 40), CRect(1, 1, 199, 17), true, false, false, true, "Bar");
  pm->DrawGripper(c.dc(), active);
  // Unlike in the classic style the active caption is one solid colour, still unchanged far to the
  // right of the text.
  EXPECT_EQ(c.At(150, 10), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_TRUE(c.HasOtherThan(CRect(1, 1, 60, 17), GetSysColor(COLOR_HIGHLIGHT)));  // the text
  GripperDrawInfo inactive(nullptr, CRect(0, 0, 200, 40), CRect(1, 20, 199, 36), false, false, false, true, "Bar");
  pm->DrawGripper(c.dc(), inactive);
  EXPECT_EQ(c.At(150, 30), pm->GetColor(2000));
  EXPECT_EQ(c.At(1, 20), pm->GetColor(2000));  // the cut corner
  // The shadow frame begins one pixel in from the left, since the corner pixel itself keeps the
  // background.
  EXPECT_EQ(c.At(2, 20), GetSysColor(COLOR_BTNSHADOW));
  Canvas t(100, 30);
  pm->DrawTabClientArea(t.dc(), CRect(0, 0, 100, 30), 0, CRect(0, 0, 100, 4), 2, false, 0, 0);
  EXPECT_EQ(t.At(50, 20), pm->GetColor(2001));
  EXPECT_EQ(t.At(50, 1), pm->GetColor(2000));
  // The strip is 4 pixels high and its last row is the black line against the page; above it is
  // the strip's background, below it the menu colour.
  EXPECT_EQ(t.At(50, 3), RGB(0, 0, 0));
}

TEST(Office2003Style, SystemColourPathAndBackgrounds) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManagerOffice2003));
  // The cast holds because the scope has just installed exactly this class; the dereference and
  // address only turn the scope object into a pointer.
  auto* o = (CUiPaintManagerOffice2003*)&*pm;
  EXPECT_EQ(pm->GetColor(3000), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pm->GetColor(3001), GetSysColor(COLOR_BTNFACE));
  // 3017 keeps the menu background of the flat style, which is then lightened.
  EXPECT_EQ(pm->GetColor(3014), CUiPaintManager::AdjustHls(pm->GetColor(3017), 0, -0.05, 0));
  EXPECT_EQ(pm->GetColor(2001), CUiPaintManager::AdjustHls(pm->GetColor(3017), 0, 0.3, 0));
  ASSERT_TRUE(o->BitmapsReady());
  // The backgrounds are prepared bitmaps, and their first pixel is the start colour of the
  // matching gradient.
  EXPECT_EQ(o->GetBackgroundPixel(CUiPaintManagerOffice2003::kBmpHorzBar, 0, 0), pm->GetColor(3000));
  EXPECT_EQ(o->GetBackgroundPixel(CUiPaintManagerOffice2003::kBmpDockArea, 0, 0), pm->GetColor(3001));
  EXPECT_EQ(pm->GetBarRoundedCornerSize(), CSize(4, 4));
  EXPECT_EQ(pm->GetIconBlendColor(), GetSysColor(COLOR_BTNFACE));
  EXPECT_DOUBLE_EQ(pm->GetIconBlendRatio(), 0.7);
  EXPECT_EQ(pm->GetMenuCheckCellSize(), 18);
  // No real colour, since the high byte of an RGB value is zero. Callers must compare with it
  // before painting.
  EXPECT_EQ(pm->GetMenuShadowColor(), (COLORREF)-1);
  // A status pane is framed in 3014.
  Canvas c(40, 20);
  BarBordersDrawInfo pane(nullptr, 2, 0, CRect(2, 2, 30, 18));
  pm->DrawBarBorders(c.dc(), pane);
  // First and last pixel of the pane: it ends at 30 and 18, exclusive, so the far corner is (29,
  // 17).
  EXPECT_EQ(c.At(2, 2), pm->GetColor(3014));
  EXPECT_EQ(c.At(29, 17), pm->GetColor(3014));
}

// With few colours the gradients are left out altogether: there are no bitmaps and no docker
// background, and id 3000 falls back to the button face like an unknown one.
TEST(Office2003Style, PaletteScreensDefineOnlyThePaneFrame) {
  platform::SetDisplayBitsPerPixel(8);
  {
    StyleScope pm(RUNTIME_CLASS(CUiPaintManagerOffice2003));
    auto* o = (CUiPaintManagerOffice2003*)&*pm;
    EXPECT_FALSE(o->BitmapsReady());
    EXPECT_EQ(pm->GetColor(3000), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pm->GetColor(3014), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_FALSE(pm->HasDockerBackground(nullptr));
  }
  platform::SetDisplayBitsPerPixel(32);
}

TEST(Office2003Style, ButtonsAndMenuItemsAsTheFlatStyleWithAGradientIconColumn) {
  StyleScope pm(RUNTIME_CLASS(CUiPaintManagerOffice2003));
  Canvas c(200, 24);
  // The 30 is the width of the icon column. Its gradient covers the first 21 pixels, and columns
  // 21 to 29 have the plain end colour.
  MenuItemDrawInfo item(nullptr, CRect(0, 0, 200, 24), 30, "Item", "", nullptr, false, false, false, false, false,
                        true, false, false, false, (UINT)-1);
  pm->DrawMenuItem(c.dc(), item);
  EXPECT_EQ(c.At(0, 12), pm->GetColor(3015));  // gradient start at the left
  EXPECT_EQ(c.At(29, 12), pm->GetColor(3016)); // the last 3/10 are the end colour
  Canvas b;
  PushButtonDrawInfo hover = Button(CRect(10, 10, 40, 34), true, true, false, true);
  pm->DrawPushButton(b.dc(), hover);
  EXPECT_EQ(b.At(10, 10), pm->GetColor(2004));
}

// One function works both ways: the second argument false saves the bitmap behind the handle, true
// loads the file into it.
TEST(PaintUtils, ABitmapSavedToAFileLoadsBackAndAFailedSaveKeepsTheOldFile) {
  platform::TempFolder folder;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 6, 3);
  ReleaseDC(nullptr, screen);
  const std::string path = folder.Windows("b.bmp");
  ASSERT_TRUE(CUiPaintManager::SaveBitmapToFile(path.c_str(), false, &bitmap));
  const std::string saved = folder.Read("b.bmp");
  HBITMAP loaded = nullptr;
  ASSERT_TRUE(CUiPaintManager::SaveBitmapToFile(path.c_str(), true, &loaded));
  BITMAP bm{};
  ASSERT_TRUE(GetObject(loaded, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 6);
  EXPECT_EQ(bm.bmHeight, 3);
  // A folder now occupies the name of the temporary file, so the save fails before it can replace
  // the target. That the old bytes survive depends on writing there first.
  folder.MakeFolder(std::string("b.bmp") + WHOLE_FILE_TEMP_SUFFIX);
  EXPECT_FALSE(CUiPaintManager::SaveBitmapToFile(path.c_str(), false, &loaded));
  EXPECT_EQ(folder.Read("b.bmp"), saved);
  // The loaded bitmap belongs to the caller, just like the one created above.
  DeleteObject(loaded);
  DeleteObject(bitmap);
}

TEST(CommandIcon, PaintsNormalAndDisabled) {
  // Written as alpha, red, green, blue, whereas a COLORREF has red in its lowest byte; the check
  // below therefore compares with RGB(255, 0, 0) and not with this number.
  const uint32_t red = 0xFFFF0000;
  std::vector<uint32_t> px(16 * 16, red);
  HICON h = platform::IconFromArgb(16, 16, px.data());
  CUiCommandIcon icon(h, false);
  ASSERT_FALSE(icon.IsEmpty());
  EXPECT_EQ(icon.GetSize(), CSize(16, 16));
  Canvas c(40, 20);
  icon.Paint(c.dc(), CRect(0, 0, 16, 16));
  EXPECT_EQ(c.At(5, 5), RGB(255, 0, 0));
  CBrush grey(RGB(100, 100, 100));
  // In state 2 the brush replaces the icon's own colours: its opaque pixels become a grey
  // silhouette.
  icon.Paint(c.dc(), CRect(20, 0, 36, 16), 2, (HBRUSH)grey.GetSafeHandle());
  EXPECT_EQ(c.At(25, 5), RGB(100, 100, 100));
  CUiCommandIcon copy(icon);
  EXPECT_FALSE(copy.IsEmpty());
  // A copy has an icon handle of its own, so the two objects do not depend on each other's
  // lifetime.
  EXPECT_NE(copy.GetIconHandle(), icon.GetIconHandle());
}

}  // namespace
