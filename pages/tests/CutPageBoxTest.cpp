// The floating data box: its row labels by layout, folding to a stub and back, and no change
// while the main window is minimised.
#include "PagesFixture.h"
#include "pages/CutPageBox.h"
#include "win32/RecordingDC.h"

#include <utility>
#include <vector>

namespace {

// A page view that records the keys that reach it.
class CKeyView : public CViewCutPage {
  DECLARE_DYNCREATE(CKeyView)
 public:
  int OnKeyDown(UINT key, UINT repeat, UINT flags) override {
    m_keys.push_back({key, (flags << 16) | repeat});
    return 1;
  }
  std::vector<std::pair<UINT, UINT>> m_keys;
};
IMPLEMENT_DYNCREATE(CKeyView, CViewCutPage)

CFrameWnd* g_activeFrame = nullptr;

TEST(CutPageBoxTest, LayoutsNameTheirRows) {
  struct Case {
    DWORD flags;
    int rows;
    int row;
    const char* label;
  } cases[] = {
      {BOX_ROWS_DAY, 18, 2, "开盘"},     {BOX_ROWS_DAY, 18, 8, "收盘"},   {0, 10, 2, "最新"},
      {BOX_ROWS_INDEX, 8, 2, "指数"},    {BOX_ROWS_INDEX, 8, 6, "手数"},  {BOX_ROWS_FUTURES, 8, 6, "跳动量"},
      {0, 10, 6, "均价"},                {BOX_ROWS_FUND, 20, 18, "净值"}, {BOX_ROWS_BOND, 20, 18, "利息"},
      {BOX_ROWS_DAY | BOX_ROWS_INDEX, 18, 4, "最高"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CCutPageBox::RowCount(c.flags), c.rows) << c.flags;
    EXPECT_EQ(CCutPageBox::RowLabel(c.row, c.flags), CString(c.label)) << c.flags << " " << c.row;
  }
}

TEST_F(PagesTest, ANewBoxHoldsAValueForEveryValueRowOfTheLongestLayout) {
  CTestPageFrame* frame = nullptr;
  MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  CCutPageBox box(frame, TRUE);
  EXPECT_EQ(box.GetValues().GetSize() * 2, CCutPageBox::RowCount(BOX_ROWS_FUND));
}

TEST_F(PagesTest, TheCornerFoldsTheBoxAndRestoresIt) {
  CTestPageFrame* frame = nullptr;
  MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  CCutPageBox box(frame, TRUE);
  ASSERT_TRUE(box.Create(frame, frame));
  CStringArray values;
  for (int i = 0; i < 9; i++) values.Add("1234.56");
  box.SetItems(&values, nullptr, BOX_ROWS_DAY, frame, 0);
  CRect before;
  box.GetWindowRect(&before);
  EXPECT_GT(before.Height(), 18 * 8);
  CRect client;
  box.GetClientRect(&client);
  box.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(client.right - 4, 4));
  CRect folded;
  box.GetWindowRect(&folded);
  EXPECT_EQ(folded.Size(), CSize(30, 20));
  EXPECT_EQ(folded.TopLeft(), before.TopLeft());
  box.GetClientRect(&client);
  box.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(client.right - 4, 4));
  CRect restored;
  box.GetWindowRect(&restored);
  EXPECT_EQ(restored, before);
  box.DestroyWindow();
}

// Prices and changes say up or down by colour alone: a low below the previous close is drawn as
// the price it is, in the fall colour, never as a negative number; the sign of a change goes too.
TEST_F(PagesTest, PricesAndChangesDrawWithoutTheirSignInTheColourOfTheirDirection) {
  CTestPageFrame* frame = nullptr;
  MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  CCutPageBox box(frame, TRUE);
  ASSERT_TRUE(box.Create(frame, frame));
  CStringArray values;
  for (const char* v : {"20240604", "+13.80", "+14.07", "-13.62", "13.70", "235493", "3.29亿", "-1.67%", "1.03%"})
    values.Add(v);
  box.SetItems(&values, nullptr, BOX_ROWS_DAY, frame, 0);
  box.ShowWindow(SW_SHOWNA);
  platform::DrawRecorder recorder;  // the box paints through a memory DC
  box.Invalidate(FALSE);
  box.UpdateWindow();
  const DataBoxLook& look = GetDataBoxLook();
  struct Case {
    const char* drawn;
    COLORREF color;
  } cases[] = {{"13.80", look.up}, {"14.07", look.up}, {"13.62", look.down}, {"13.70", look.level}, {"1.67%", look.down}};
  for (const Case& c : cases) {
    const platform::DrawCall* call = recorder.FindText(c.drawn);
    ASSERT_NE(call, nullptr) << c.drawn;
    EXPECT_EQ(call->textColor, c.color) << c.drawn;
  }
  for (const char* signed_ : {"-13.62", "+13.80", "-1.67%"}) EXPECT_EQ(recorder.FindText(signed_), nullptr) << signed_;
  box.DestroyWindow();
}

// Escape closes the view's data box first; with the box closed it has nothing more to close here.
TEST_F(PagesTest, EscapeClosesTheDataBox) {
  CTestPageFrame* frame = nullptr;
  CViewCutPage* view = ViewOf(MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame), 0);
  auto* box = new CCutPageBox(view, TRUE);
  ASSERT_TRUE(box->Create(view, view));
  CStringArray values;
  for (int i = 0; i < 9; i++) values.Add("1234.56");
  box->SetItems(&values, nullptr, BOX_ROWS_DAY, view, 0);
  box->Show(TRUE);
  view->SetPageBox(box);
  ASSERT_TRUE(box->IsWindowVisible());
  EXPECT_EQ(view->OnKeyDown(VK_ESCAPE, 1, 0), 1);
  EXPECT_FALSE(box->IsWindowVisible());
  EXPECT_EQ(view->OnEscape(1), 0);  // not an MDI page: no next page to go to
  view->SetPageBox(nullptr);
  box->DestroyWindow();
  delete box;
}

// Keys and clicks on the box go to the active page's view: a key makes it the page's active view
// first (a system key does not), a release only makes it active.
TEST_F(PagesTest, KeysAndReleasesOverTheBoxReachTheActivePagesView) {
  CTestPageFrame* frame = nullptr;
  CKeyView* view = static_cast<CKeyView*>(ViewOf(MakePage(1, RUNTIME_CLASS(CKeyView), &frame), 0));
  g_activeFrame = frame;
  GetPageLayerServices().activeFrame = [] { return g_activeFrame; };
  CCutPageBox box(nullptr, TRUE);
  ASSERT_TRUE(box.Create(frame, frame));
  ASSERT_NE(box.GetPinButton(), nullptr);
  EXPECT_FALSE(box.GetPinButton()->IsWindowVisible());
  frame->SetActiveView(nullptr, FALSE);
  box.SendMessage(WM_SYSKEYDOWN, VK_F10, 1);
  EXPECT_EQ(frame->GetActiveView(), nullptr);
  box.SendMessage(WM_KEYDOWN, VK_F8, 1);
  EXPECT_EQ(frame->GetActiveView(), view);
  ASSERT_EQ(view->m_keys.size(), 2u);
  EXPECT_EQ(view->m_keys[0], std::make_pair((UINT)VK_F10, 0xFFFF0000u));
  EXPECT_EQ(view->m_keys[1], std::make_pair((UINT)VK_F8, 0xFFFF0000u));
  frame->SetActiveView(nullptr, FALSE);
  box.SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_EQ(view->m_keys.size(), 2u);
  // The hidden pin switch still toggles the pinned state.
  const DWORD pinned = box.GetFlags() & BOX_PINNED;
  box.SendMessage(WM_COMMAND, 101, 0);
  EXPECT_NE(box.GetFlags() & BOX_PINNED, pinned);
  // Without an active page nothing is sent.
  g_activeFrame = nullptr;
  box.SendMessage(WM_KEYDOWN, VK_F8, 1);
  EXPECT_EQ(view->m_keys.size(), 2u);
  GetPageLayerServices().activeFrame = nullptr;
  box.DestroyWindow();
}

}  // namespace
