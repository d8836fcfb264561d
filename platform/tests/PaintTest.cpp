// The paint cycle: what gets invalidated is what gets repainted, children clipped by style,
// window DCs, scrolling and the screen.
#include <map>

#include "WindowTestSupport.h"
#include "display/Desktop.h"

using namespace wintest;

namespace {

struct Painted {
  HWND hwnd;
  RECT rcPaint;
  BOOL fErase;
};
std::vector<Painted> g_painted;
std::map<HWND, COLORREF> g_colour;  // what each window paints its whole client with

LRESULT CALLBACK PaintingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    g_painted.push_back(Painted{h, ps.rcPaint, ps.fErase});
    RECT rc;
    GetClientRect(h, &rc);
    HBRUSH brush = CreateSolidBrush(g_colour.count(h) ? g_colour[h] : RGB(255, 0, 0));
    FillRect(dc, &rc, brush);  // the whole client: the DC's clip decides what really changes
    DeleteObject(brush);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

const char* PaintingClass() {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, "TestPainting", &wc)) {
    wc.lpfnWndProc = PaintingProc;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "TestPainting";
    RegisterClass(&wc);
  }
  return "TestPainting";
}

// The screen's pixel at a client point of a window, as COLORREF.
COLORREF ScreenAt(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  const platform::Surface& s = platform::desktop::Screen();
  uint32_t v = s.pixels[(size_t)p.y * s.width + p.x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

struct PaintTest : ::testing::Test {
  CleanDesktop clean;
  void SetUp() override {
    g_painted.clear();
    g_colour.clear();
  }
  HWND Make(DWORD style, HWND parent, int x, int y, int cx, int cy, COLORREF colour) {
    HWND h = CreateWindow(PaintingClass(), "", style | WS_VISIBLE, x, y, cx, cy, parent, nullptr, nullptr, nullptr);
    g_colour[h] = colour;
    return h;
  }
};

TEST_F(PaintTest, InvalidatingHalfAWindowRepaintsOnlyThatHalf) {
  HWND w = Make(WS_POPUP, nullptr, 100, 100, 200, 100, RGB(255, 0, 0));
  Pump();
  EXPECT_EQ(ScreenAt(w, 150, 50), RGB(255, 0, 0));
  g_colour[w] = RGB(0, 0, 255);
  g_painted.clear();
  RECT left{0, 0, 100, 100};
  InvalidateRect(w, &left, TRUE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update.right, 100);
  Pump();
  ASSERT_EQ(g_painted.size(), 1u);
  EXPECT_EQ(g_painted[0].rcPaint.left, 0);
  EXPECT_EQ(g_painted[0].rcPaint.right, 100);
  EXPECT_EQ(g_painted[0].rcPaint.bottom, 100);
  EXPECT_FALSE(g_painted[0].fErase);  // the class brush erased it
  EXPECT_EQ(ScreenAt(w, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(ScreenAt(w, 99, 99), RGB(0, 0, 255));
  EXPECT_EQ(ScreenAt(w, 100, 0), RGB(255, 0, 0));  // untouched
  EXPECT_EQ(ScreenAt(w, 199, 99), RGB(255, 0, 0));
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
  Pump();
  EXPECT_EQ(g_painted.size(), 1u);  // painted once, validated
}

TEST_F(PaintTest, ChildrenAreClippedOnlyWhenTheParentAsks) {
  struct Case {
    DWORD parentStyle;
    bool childRepainted;
    COLORREF childPixel;
  } cases[] = {
      {WS_POPUP | WS_CLIPCHILDREN, false, RGB(0, 255, 0)},
      {WS_POPUP, true, RGB(0, 255, 0)},
  };
  for (const Case& c : cases) {
    HWND parent = Make(c.parentStyle, nullptr, 10, 10, 200, 200, RGB(255, 0, 0));
    HWND child = Make(WS_CHILD, parent, 50, 50, 40, 40, RGB(0, 255, 0));
    Pump();
    g_painted.clear();
    g_colour[parent] = RGB(0, 0, 255);
    InvalidateRect(parent, nullptr, TRUE);
    Pump();
    ASSERT_FALSE(g_painted.empty());
    EXPECT_EQ(g_painted[0].hwnd, parent);  // parents paint before their children
    bool childPainted = g_painted.size() > 1 && g_painted[1].hwnd == child;
    EXPECT_EQ(childPainted, c.childRepainted);
    EXPECT_EQ(ScreenAt(parent, 60, 60), c.childPixel);
    EXPECT_EQ(ScreenAt(parent, 20, 20), RGB(0, 0, 255));
    DestroyWindow(parent);
  }
}

TEST_F(PaintTest, AChildsPlainBorderIsDrawnInTheFrameColour) {
  // With and without clipping, the parent's painting does not leave its colour in the border.
  for (DWORD parentStyle : {(DWORD)WS_POPUP, (DWORD)(WS_POPUP | WS_CLIPCHILDREN)}) {
    HWND parent = Make(parentStyle, nullptr, 10, 10, 200, 200, RGB(255, 0, 0));
    HWND child = Make(WS_CHILD | WS_BORDER, parent, 50, 50, 40, 40, RGB(0, 255, 0));
    Pump();
    EXPECT_EQ(ScreenAt(parent, 50, 70), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(ScreenAt(parent, 89, 89), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(ScreenAt(parent, 51, 70), RGB(0, 255, 0));
    EXPECT_EQ(ScreenAt(parent, 49, 70), RGB(255, 0, 0));
    (void)child;
    DestroyWindow(parent);
  }
}

TEST_F(PaintTest, ACaptionedPopupDrawsItsDialogFrameRoundTheCaption) {
  // A small tool frame, as floating bars have: a 3-pixel raised frame, the caption inside it.
  HWND w = CreateWindowEx(WS_EX_TOOLWINDOW, PaintingClass(), "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100,
                          100, 160, 60, nullptr, nullptr, nullptr, nullptr);
  g_colour[w] = RGB(0, 255, 0);
  Pump();
  RECT window, client;
  GetWindowRect(w, &window);
  GetClientRect(w, &client);
  const int frame = 3, caption = GetSystemMetrics(SM_CYSMCAPTION);
  EXPECT_EQ(window.right - window.left - client.right, 2 * frame);
  auto at = [](int x, int y) {
    const platform::Surface& s = platform::desktop::Screen();
    uint32_t v = s.pixels[(size_t)y * s.width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  };
  const int midX = (window.left + window.right) / 2;
  // Down the middle: the raised edge's light line, the face, the caption, its face line, the client.
  EXPECT_EQ(at(midX, window.top + 1), GetSysColor(COLOR_3DHIGHLIGHT));
  EXPECT_EQ(at(midX, window.top + 2), GetSysColor(COLOR_3DFACE));
  const COLORREF captionFrom = at(window.left + frame, window.top + frame);
  EXPECT_TRUE(captionFrom == GetSysColor(COLOR_ACTIVECAPTION) || captionFrom == GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_EQ(at(midX, window.top + frame + caption - 1), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(at(midX, window.top + frame + caption), RGB(0, 255, 0));
  // Across the left side: the frame, then the client.
  EXPECT_EQ(at(window.left + 2, window.bottom - 10), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(at(window.left + frame, window.bottom - 10), RGB(0, 255, 0));
  DestroyWindow(w);
}

// The caption's help button (a dialog with WS_EX_CONTEXTHELP) shows its question mark: the
// button beside the close box has ink in it, not only its face.
TEST_F(PaintTest, TheCaptionsHelpButtonShowsItsMark) {
  HWND w = CreateWindowEx(WS_EX_CONTEXTHELP, PaintingClass(), "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100,
                          240, 80, nullptr, nullptr, nullptr, nullptr);
  Pump();
  RECT window, client;
  GetWindowRect(w, &window);
  GetClientRect(w, &client);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  const platform::Surface& s = platform::desktop::Screen();
  auto inked = [&](int left, int right) {
    int count = 0;
    for (int y = window.top + 3; y < origin.y - 2; ++y)
      for (int x = left; x < right; ++x) {
        const uint32_t v = s.pixels[(size_t)y * s.width + x];
        count += RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) == GetSysColor(COLOR_BTNTEXT);
      }
    return count;
  };
  const int frame = (window.right - window.left - client.right) / 2;
  const int button = GetSystemMetrics(SM_CXSIZE) - 2;
  const int closeRight = window.right - frame - 2, helpRight = closeRight - button - 2;
  EXPECT_GT(inked(closeRight - button + 2, closeRight - 2), 0) << "no close mark";
  EXPECT_GT(inked(helpRight - button + 2, helpRight - 2), 0) << "an empty help button";
  DestroyWindow(w);
}

TEST_F(PaintTest, SiblingsOverlapUnlessTheyClip) {
  HWND parent = Make(WS_POPUP | WS_CLIPCHILDREN, nullptr, 0, 0, 200, 200, RGB(255, 255, 255));
  HWND top = Make(WS_CHILD | WS_CLIPSIBLINGS, parent, 0, 0, 100, 100, RGB(255, 0, 0));
  HWND below = Make(WS_CHILD | WS_CLIPSIBLINGS, parent, 50, 50, 100, 100, RGB(0, 0, 255));
  Pump();
  // `top` was made first and stays above: the overlap is its colour, whatever painted last.
  EXPECT_EQ(ScreenAt(parent, 75, 75), RGB(255, 0, 0));
  InvalidateRect(below, nullptr, TRUE);
  Pump();
  EXPECT_EQ(ScreenAt(parent, 75, 75), RGB(255, 0, 0));
  EXPECT_EQ(ScreenAt(parent, 125, 125), RGB(0, 0, 255));
  (void)top;
}

TEST_F(PaintTest, UpdateValidateAndRedrawNow) {
  HWND w = Make(WS_POPUP, nullptr, 0, 0, 100, 100, RGB(1, 2, 3));
  Pump();
  g_painted.clear();
  InvalidateRect(w, nullptr, FALSE);
  ValidateRect(w, nullptr);
  Pump();
  EXPECT_TRUE(g_painted.empty());
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);  // painted at once, without a pump
  ASSERT_EQ(g_painted.size(), 1u);
  EXPECT_TRUE(g_painted[0].fErase == FALSE);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(g_painted.size(), 2u);
  // Invalidating a hidden window asks nothing of it.
  ShowWindow(w, SW_HIDE);
  InvalidateRect(w, nullptr, TRUE);
  Pump();
  EXPECT_EQ(g_painted.size(), 2u);
}

int g_validatedPaints = 0;
int g_ncPaints = 0;

LRESULT CALLBACK ValidatingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    ++g_validatedPaints;
    ValidateRect(h, nullptr);  // no BeginPaint: a handler that paints nothing
    return 0;
  }
  if (m == WM_NCPAINT) ++g_ncPaints;
  return DefWindowProc(h, m, w, l);
}

TEST_F(PaintTest, AHandlerThatOnlyValidatesIsNotAskedAgainAndItsFrameIsPainted) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ValidatingProc;
  wc.lpszClassName = "TestValidating";
  RegisterClass(&wc);
  HWND w = CreateWindow("TestValidating", "caption", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                        nullptr, nullptr, nullptr);
  ASSERT_NE(w, (HWND) nullptr);
  g_validatedPaints = g_ncPaints = 0;
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  MSG msg;
  for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&msg);
  EXPECT_EQ(g_validatedPaints, 1);
  EXPECT_GE(g_ncPaints, 1);
  EXPECT_FALSE(PeekMessage(&msg, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  DestroyWindow(w);
}

TEST_F(PaintTest, ScrollingMovesPixelsAndInvalidatesWhatItUncovers) {
  HWND w = Make(WS_POPUP, nullptr, 0, 0, 100, 100, RGB(255, 0, 0));
  Pump();
  HDC dc = GetDC(w);
  RECT band{0, 0, 100, 10};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &band, green);
  DeleteObject(green);
  ReleaseDC(w, dc);
  RECT update;
  int kind = ScrollWindowEx(w, 0, 20, nullptr, nullptr, nullptr, &update, SW_INVALIDATE);
  EXPECT_EQ(kind, SIMPLEREGION);
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 20);
  EXPECT_EQ(ScreenAt(w, 50, 25), RGB(0, 255, 0));  // the band moved down by 20
  EXPECT_EQ(ScreenAt(w, 50, 35), RGB(255, 0, 0));
  RECT pending;
  ASSERT_TRUE(GetUpdateRect(w, &pending, FALSE));
  EXPECT_EQ(pending.bottom, 20);
  Pump();
}

TEST_F(PaintTest, ScreenDrawingStaysUntilAWindowBelowChanges) {
  HWND w = Make(WS_POPUP, nullptr, 0, 0, 100, 100, RGB(255, 0, 0));
  Pump();
  COLORREF before = ScreenAt(w, 10, 10);
  HDC screen = GetDC(nullptr);
  PatBlt(screen, 0, 0, 50, 50, DSTINVERT);
  ReleaseDC(nullptr, screen);
  EXPECT_NE(ScreenAt(w, 10, 10), before);  // composing again keeps it
  screen = GetDC(nullptr);
  PatBlt(screen, 0, 0, 50, 50, DSTINVERT);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(ScreenAt(w, 10, 10), before);  // inverted twice: as it was
}

// A child raised over a sibling of its size shows itself: the screen kept the sibling's pixels
// (a page frame brought forward over another maximised one stayed the other page).
TEST_F(PaintTest, AChildRaisedOverASiblingRepaintsWhatItCovered) {
  HWND parent = Make(WS_POPUP | WS_CLIPCHILDREN, nullptr, 0, 0, 200, 200, RGB(255, 255, 255));
  HWND first = Make(WS_CHILD | WS_CLIPSIBLINGS, parent, 0, 0, 200, 200, RGB(255, 0, 0));
  HWND second = Make(WS_CHILD | WS_CLIPSIBLINGS, parent, 0, 0, 200, 200, RGB(0, 0, 255));
  Pump();
  EXPECT_EQ(ScreenAt(parent, 100, 100), RGB(255, 0, 0));
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Pump();
  EXPECT_EQ(ScreenAt(parent, 100, 100), RGB(0, 0, 255));
  // Raising the one already on top asks for no paint.
  g_painted.clear();
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Pump();
  EXPECT_TRUE(g_painted.empty());
  (void)first;
}

}  // namespace
