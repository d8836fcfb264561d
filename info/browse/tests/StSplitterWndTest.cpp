// The information module's splitter: hiding and showing panes under their pane ids, the page
// layout's sizes against the arithmetic written out, the drag share, the profile record, messages
// passed to the panes, views per pane and nested splitters; and the flat splitter's thin edges.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "info/browse/StSplitterWnd.h"
#include "mfc/View.h"
#include "testing/TempFolder.h"

// A view the splitter can make by its runtime class.
class CSplitterTestView : public CView {
  DECLARE_DYNCREATE(CSplitterTestView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CSplitterTestView, CView)

namespace {

constexpr int kFirstPane = 0xE900;

// A pane that counts the "TEV Comm Data" messages it hears.
class CCountingPane : public CWnd {
 public:
  int heard = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgTevCommData) ++heard;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class StSplitterWndTest : public ::testing::Test {
 protected:
  StSplitterWndTest() : app("Merowlind") {
    ResetProgramDirCaches(folder.WindowsPath().c_str());
    folder.MakeFolder("Setting");
    free((void*)app.m_pszProfileName);
    app.m_pszProfileName = _strdup(folder.Windows("Setting\\Merowlind.ini").c_str());
    parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0);
  }
  ~StSplitterWndTest() override {
    parent.DestroyWindow();
    ResetProgramDirCaches();
  }
  // A splitter of two panes, side by side or stacked, each a plain child under its pane id.
  void Make(ST_SplitterWnd& splitter, bool sideBySide, int width = 800, int height = 400) {
    ASSERT_TRUE(splitter.CreateStatic(&parent, sideBySide ? 1 : 2, sideBySide ? 2 : 1, WS_CHILD | WS_VISIBLE, 100));
    for (int i = 0; i < 2; ++i) {
      auto pane = std::make_unique<CCountingPane>();
      const int row = sideBySide ? 0 : i, column = sideBySide ? i : 0;
      ASSERT_TRUE(pane->CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter,
                                 kFirstPane + 16 * row + column));
      panes.push_back(std::move(pane));
    }
    splitter.MoveWindow(0, 0, width, height);
  }
  std::string Profile(LPCSTR key) {
    return (LPCSTR)ReadProfileStringCopy("SplitterWnd", key, "<none>", app.m_pszProfileName);
  }
  static int Current(ST_SplitterWnd& s, bool rows, int index) {
    int current = 0;
    s.GetInfo(rows, index, &current, nullptr, nullptr);
    return current;
  }
  platform::TempFolder folder;
  CWinApp app;
  CWnd parent;
  std::vector<std::unique_ptr<CCountingPane>> panes;
};

TEST_F(StSplitterWndTest, AHiddenPaneIsParkedUnderTheIdPastTheLastAndComesBackUnderItsOwn) {
  ST_SplitterWnd sides(1, true);
  Make(sides, true);
  CWnd* second = panes[1].get();
  EXPECT_TRUE(sides.IsPaneHidden(-1));
  sides.TogglePane(1);
  EXPECT_TRUE(sides.IsPaneHidden(1));
  EXPECT_FALSE(sides.IsPaneHidden(-1));
  EXPECT_EQ(second->GetDlgCtrlID(), kFirstPane + 2);  // (0, 2)
  EXPECT_FALSE(second->IsWindowVisible());
  EXPECT_EQ(sides.GetColumnCount(), 1);
  sides.TogglePane(0);  // not the hidden one: nothing
  EXPECT_EQ(sides.GetPaneSafe(0, 0), panes[0].get());
  sides.TogglePane(1);
  EXPECT_EQ(second->GetDlgCtrlID(), kFirstPane + 1);
  EXPECT_TRUE(second->IsWindowVisible());
  EXPECT_TRUE(sides.IsPaneHidden(-1));

  panes.clear();
  ST_SplitterWnd stacked(2, false);
  Make(stacked, false);
  CWnd* top = panes[0].get();
  CWnd* bottom = panes[1].get();
  stacked.TogglePane(0);
  EXPECT_EQ(stacked.GetPaneSafe(0, 0), bottom);
  EXPECT_EQ(top->GetDlgCtrlID(), kFirstPane + 16 * 2);  // (2, 0)
  EXPECT_EQ(stacked.GetPaneSafe(1, 0), nullptr) << "positions past the counts give no pane";
  stacked.TogglePane(0);
  EXPECT_EQ(top->GetDlgCtrlID(), kFirstPane);
  EXPECT_EQ(bottom->GetDlgCtrlID(), kFirstPane + 16);
  // Maximizing hides every other pane; the same call brings them back.
  stacked.ToggleMaximizePane(bottom);
  EXPECT_FALSE(top->IsWindowVisible());
  EXPECT_EQ(stacked.GetPaneSafe(0, 0), bottom);
  stacked.ToggleMaximizePane(bottom);
  EXPECT_TRUE(top->IsWindowVisible());
  EXPECT_EQ(stacked.GetPaneSafe(1, 0), bottom);
}

TEST_F(StSplitterWndTest, PageLayoutSharesTheExtentAsTheUserSetIt) {
  ST_SplitterWnd sides(1, true);
  Make(sides, true);
  sides.SetSplitMode(SPLITMODE_PAGE, nullptr);
  // The inside extent follows from a first layout: the two sizes always make it up.
  sides.SetSplitRatio(0.5f);
  sides.RecalcUnlessMode5(false);
  const int frame = 800 - (Current(sides, false, 0) + Current(sides, false, 1));
  sides.MoveWindow(0, 0, 801 + frame, 400);
  struct Case {
    float share;
    int min0, min1;
  } cases[] = {{0.25f, 0, 0}, {0.5f, 0, 0}, {0.25f, 50, 0}, {0.25f, 0, 300}, {0.25f, 0, 700}};
  for (const Case& c : cases) {
    sides.SetSplitRatio(c.share);
    sides.SetColumnInfo(0, 100, c.min0);
    sides.SetColumnInfo(1, 100, c.min1);
    sides.RecalcUnlessMode5(false);
    const int extent = 801;
    // The rules written out, for panes without a fixed width.
    int s0 = 0, s1 = 0;
    if (c.min0 == 0 && c.min1 == 0) {
      s0 = (int)(extent * (double)c.share + 0.5);
      s1 = extent - s0;
    } else if (c.min0 != 0) {
      s0 = c.min0;
      s1 = extent - c.min0;
    } else {
      s0 = (int)(extent * (double)c.share + 0.5);
      if (extent - s0 > c.min1) s1 = extent - s0;
      else {
        s1 = c.min1;
        s0 = extent - c.min1;
      }
    }
    EXPECT_EQ(Current(sides, false, 0), s0) << c.share << " " << c.min0 << " " << c.min1;
    EXPECT_EQ(Current(sides, false, 1), s1) << c.share << " " << c.min0 << " " << c.min1;
  }
  EXPECT_EQ(Current(sides, false, 0), 101);  // 801 less the second pane's minimum of 700
  // A drag's end takes the first pane's share of the client width.
  sides.SetColumnInfo(0, 100, 0);
  sides.SetColumnInfo(1, 100, 0);
  sides.SetSplitRatio(0.25f);
  sides.RecalcUnlessMode5(false);
  sides.UpdateSplitRatio(CRect(0, 0, 800, 10));
  EXPECT_FLOAT_EQ(*sides.GetSplitRatio(), 200.0f / 800.0f);
  sides.UpdateSplitRatio(CRect(0, 0, 400, 10));
  EXPECT_FLOAT_EQ(*sides.GetSplitRatio(), 200.0f / 400.0f);
  // Outside the page layout the share is left alone.
  sides.SetSplitMode(SPLITMODE_PLAIN, nullptr);
  sides.UpdateSplitRatio(CRect(0, 0, 800, 10));
  EXPECT_FLOAT_EQ(*sides.GetSplitRatio(), 0.5f);
}

TEST_F(StSplitterWndTest, TheProfileRecordKeepsHiddenPanesAndSizes) {
  // Saved before it has panes: both sizes are written as 100.
  {
    ST_SplitterWnd early(7, true);
    early.SaveState();
    EXPECT_EQ(Profile("Panes_7"), "-1 100 -1 100");
  }
  ST_SplitterWnd sides(3, true);
  Make(sides, true);
  sides.SetColumnInfo(0, 180, 0);
  sides.RecalcLayout();
  const int first = Current(sides, false, 0), second = Current(sides, false, 1);
  EXPECT_EQ(first, 180);
  sides.SaveState();
  EXPECT_EQ(Profile("Panes_3"), "-1 180 -1 " + std::to_string(second));

  // Read back into a new splitter of the same id: the first column's ideal size is the kept one.
  panes.clear();
  ST_SplitterWnd again(3, true);
  Make(again, true);
  again.RestoreState();
  int ideal = 0;
  again.GetInfo(false, 0, nullptr, &ideal, nullptr);
  EXPECT_EQ(ideal, 180);
  EXPECT_TRUE(again.IsPaneHidden(-1));
  // A record that names a hidden column hides it; a damaged one hides nothing.
  struct Case {
    const char* value;
    int hidden;
  } cases[] = {{"1 200 -1 300", 1}, {"0 200 -1 300", 0}, {"7 200 -1 300", -1}, {"x", -1}, {"1 2", -1}};
  for (const Case& c : cases) {
    panes.clear();
    ST_SplitterWnd restored(9, true);
    Make(restored, true);
    WriteProfileStringValue("SplitterWnd", "Panes_9", c.value, app.m_pszProfileName);
    restored.RestoreState();
    EXPECT_EQ(restored.GetHiddenColumn(), c.hidden) << c.value;
  }
}

TEST_F(StSplitterWndTest, CommDataReachesEveryPaneButNotWithoutData) {
  ST_SplitterWnd sides(1, true);
  Make(sides, true);
  sides.SendMessage(g_nMsgTevCommData, 1, 0);
  EXPECT_EQ(panes[0]->heard + panes[1]->heard, 0);
  int data = 5;
  sides.SendMessage(g_nMsgTevCommData, 1, (LPARAM)&data);
  EXPECT_EQ(panes[0]->heard, 1);
  EXPECT_EQ(panes[1]->heard, 1);
}

TEST_F(StSplitterWndTest, ViewsPerPaneAndNestedSplitters) {
  ST_SplitterWnd splitter(4, true);
  ASSERT_TRUE(splitter.CreateTwoPanes(&parent, RUNTIME_CLASS(CSplitterTestView), RUNTIME_CLASS(CSplitterTestView), nullptr,
                                      true, 100));
  splitter.MoveWindow(0, 0, 600, 300);
  std::vector<CWnd*> views;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(splitter.AddPaneView(0, RUNTIME_CLASS(CSplitterTestView), nullptr), i);
    views.push_back(splitter.GetPaneSafe(0, 0));
  }
  EXPECT_EQ(splitter.GetCurrentView(0), 2);
  splitter.ShowPaneView(0, -1);  // after the last comes the first
  EXPECT_EQ(splitter.GetCurrentView(0), 0);
  EXPECT_EQ(splitter.GetPaneSafe(0, 0), views[0]);
  EXPECT_FALSE(views[2]->IsWindowVisible());
  splitter.ShowPaneView(0, 3);  // refused
  EXPECT_EQ(splitter.GetCurrentView(0), 0);
  EXPECT_TRUE(splitter.DetachPane(0, 1));
  EXPECT_EQ(splitter.GetPaneSafe(0, 1), nullptr);
  EXPECT_FALSE(splitter.DetachPane(0, 5));

  ST_SplitterWnd* nested = splitter.SplitPane(1, RUNTIME_CLASS(CSplitterTestView), RUNTIME_CLASS(CSplitterTestView),
                                              nullptr, false);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetId(), 5);
  EXPECT_EQ(nested->GetProfileKey(), CString("Panes_5"));
  EXPECT_EQ(splitter.GetPaneSafe(0, 1), nested);
  EXPECT_EQ(nested->GetRowCount(), 2);
  // Saving the outer splitter saves the nested one too.
  splitter.SaveState();
  EXPECT_NE(Profile("Panes_5"), "<none>");
}

TEST_F(StSplitterWndTest, FlatSplitterPanesLieOverItsOnePixelBorder) {
  CFlatSplitterWnd flat;
  ASSERT_TRUE(flat.CreateStatic(&parent, 1, 2, WS_CHILD | WS_VISIBLE, 100));
  CWnd edged, plain;
  ASSERT_TRUE(edged.CreateEx(WS_EX_CLIENTEDGE, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &flat, kFirstPane));
  ASSERT_TRUE(plain.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &flat, kFirstPane + 1));
  flat.SetColumnInfo(0, 100, 0);
  flat.MoveWindow(0, 0, 400, 200);
  flat.RecalcLayout();
  int current = 0, minimum = 0;
  flat.GetColumnInfo(0, current, minimum);
  ASSERT_EQ(current, 100);
  CRect rect;
  edged.GetWindowRect(&rect);
  EXPECT_EQ(rect.Width(), 102);
  plain.GetWindowRect(&rect);
  flat.GetColumnInfo(1, current, minimum);
  EXPECT_EQ(rect.Width(), current);
}

}  // namespace
