/*
 * Checks a group that refers to figures on a page by id: how adding changes areas, how ids are
 * looked up and removed, and how K-line members get events, painter styles and their place in the
 * host's pane list. Each test puts figures on the page first, since the group finds them there.
 * K-line tests also add them to the host, whose list is reordered.
 */
#include "chartbase/FigureGroup.h"

#include <gtest/gtest.h>

#include "chartbase/ChartPainter.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/QvViewObj.h"

namespace {

class GroupFigure : public CQvMinuteFigure {
 public:
  explicit GroupFigure(RECT r) : CQvMinuteFigure(&r) {}
  // Only stores the rectangle, so the tests see exactly the area the group hands out.
  int SetArea(RECT r) override {
    m_rcArea = r;
    return 0;
  }
};

// A figure that also offers the K-line interface. It counts the events it receives, and its
// painter is a member, so style changes can be read directly.
class KLineFigure : public GroupFigure, public CKLineFigureOps {
 public:
  KLineFigure(RECT r, BYTE secondary) : GroupFigure(r), m_bySecondary(secondary) { m_pPainter = &painter; }
  BYTE GetSecondaryFlag() override { return m_bySecondary; }
  int OnKLineEvent(void*, INT_PTR, const BYTE*) override { return ++events; }
  CExpression* GetIndicatorFormula() override { return nullptr; }
  BYTE GetIndicatorFlag() override { return 0x10; }
  BOOL HasIndicator() override { return TRUE; }
  BYTE m_bySecondary;
  int events = 0;
  CTimeChartPainter painter;
};

class FigureGroupTest : public ::testing::Test {
 protected:
  // The figures are locals of the test body and already gone here, so the page must drop its
  // pointers before it is destroyed itself.
  void TearDown() override { page.GetChildren().RemoveAll(); }
  CQvBase page;
  CQvViewObj host;
};

TEST_F(FigureGroupTest, GrowingAddsUniteWithTheFirstMember) {
  GroupFigure a(RECT{0, 0, 100, 50}), b(RECT{0, 60, 100, 120});
  page.GetChildren().Add(&a);
  page.GetChildren().Add(&b);
  CFigureGroup g(nullptr, &host, &page);
  EXPECT_TRUE(g.TestState(0x04));
  g.AddFigure(a.GetId(), 1);
  g.AddFigure(b.GetId(), 1);
  // The union of both areas: the tops and bottoms 0 to 50 and 60 to 120 become 0 to 120. Both the
  // group and the newly added figure take it.
  RECT r, expected{0, 0, 100, 120};
  g.GetAreaRect(&r);
  EXPECT_TRUE(EqualRect(&r, &expected));
  b.GetAreaRect(&r);
  EXPECT_TRUE(EqualRect(&r, &expected));
  EXPECT_EQ(g.GetFigure(-1), nullptr);
  EXPECT_EQ(g.GetFigure(2), nullptr);
  EXPECT_EQ(g.GetLastFigure(), &b);
}

TEST_F(FigureGroupTest, EmptyAddAndRepeatedIds) {
  GroupFigure a(RECT{0, 0, 10, 10});
  page.GetChildren().Add(&a);
  CFigureGroup g(nullptr, &host, &page);
  g.AddFigure(a.GetId(), 0);
  RECT r;
  a.GetAreaRect(&r);
  // With 0 as second argument, adding empties the figure's own area, which was 10 by 10.
  EXPECT_TRUE(IsRectEmpty(&r));
  g.AddFigure(a.GetId(), 0);
  EXPECT_EQ(g.GetCount(), 2);
  SHORT at = -1;
  // The id is now listed twice. The lookup reports success by its result and the first position,
  // 0, through the pointer; removal then takes out both entries.
  EXPECT_EQ(g.IndexOfId(a.GetId(), &at), 1);
  EXPECT_EQ(at, 0);
  g.RemoveId(a.GetId(), 1);
  EXPECT_EQ(g.GetCount(), 0);
  EXPECT_EQ(g.ContainsId(a.GetId()), 0);
  EXPECT_EQ(g.FindFigureByFormula(nullptr, 1), -1);
}

TEST_F(FigureGroupTest, KLineMembersGetEventsAndComeToTheFront) {
  KLineFigure k1(RECT{0, 0, 1, 1}, 0), k2(RECT{0, 0, 1, 1}, 1), k3(RECT{0, 0, 1, 1}, 0);
  for (KLineFigure* k : {&k1, &k2, &k3}) page.GetChildren().Add(k);
  CFigureGroup g(nullptr, &host, &page);
  for (KLineFigure* k : {&k1, &k2, &k3}) {
    g.AddFigure(k->GetId(), 0);
    host.AddPane(k);
  }
  BYTE eight = 8, other = 9;
  g.SendKLineEvent(nullptr, 0, &eight);
  g.SendKLineEvent(nullptr, 0, &other);
  g.SendKLineEvent(nullptr, 0, nullptr);
  // Of the three sends, the first figure, with secondary flag 0, gets two, and the second, with
  // flag 1, gets one.
  EXPECT_EQ(k1.events, 2);
  EXPECT_EQ(k2.events, 1);
  EXPECT_EQ(g.FindFigureWithIndicatorFlag(0x10), k1.GetId());
  EXPECT_EQ(g.FindFigureWithIndicatorFlag(0x01), -1);
  g.SetPainterStyle(1, 0x30);
  g.SetPainterStyle(-1, 0x10);
  EXPECT_EQ(k2.painter.style, 0x50020u);  // the default 0x50010 with 0x20 set and 0x10 cleared
  g.SetPainterStyle(2, 7);
  EXPECT_EQ(k3.painter.m_nMode, 7);
  g.ToggleFigureFlag08();
  EXPECT_EQ(k1.m_wFlags, 0x08);
  g.BringKLineFiguresToFront();
  CPtrList* list = host.GetPaneList();
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetHead(), &k3);
  // The second figure is the only one with a secondary flag and ends at the tail, while the last
  // added of the others is at the head.
  EXPECT_EQ(list->GetTail(), &k2);
  // The list holds pointers to locals of this test, so it is emptied while they still exist.
  host.ClearPaneLists();
}

}  // namespace
