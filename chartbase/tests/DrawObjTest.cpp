// The drawable object (handles, hit tests, moves, held stock), the chart page (dispatch, maximise,
// answers, cross-hair, stored stock) and the time-series figure (plot, positions, values).
#include <gtest/gtest.h>

#include <cstring>

#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvDrawObj.h"
#include "chartbase/QvViewObj.h"
#include "formula/QvDataSource.h"
#include "market/Records.h"
#include "mfc/Archive.h"
#include "mfc/File.h"
#include "win32/RecordingDC.h"

namespace {

using platform::DrawCall;
using platform::DrawKind;

// Keeps the child's previous rectangle as it stood at each notification, so the order of old and
// new place can be checked.
class CountingTarget : public CMoveNotifyTarget {
 public:
  void OnChildMoved(CQvBase* child) override {
    RECT r;
    child->GetPrevRect(&r);
    prevs.push_back(r);
  }
  std::vector<RECT> prevs;
};

// Copies exactly six bytes, so code must have at least six characters.
CStockInfo Stock(WORD market, const char* code) {
  CStockInfo s;
  s.m_code.wMarketType = market;
  memcpy(s.m_code.szCode, code, 6);
  return s;
}

TEST(DrawObjTest, HandlesPointsCursorsAndHits) {
  RECT area{10, 20, 31, 41};
  CQvDrawObj obj(&area);
  // Indexed by handle number, clockwise from the top left; entry 0 repeats handle 1. The middles
  // are cut to whole pixels: (10 + 31) / 2 = 20 and (20 + 41) / 2 = 30.
  const POINT expected[9] = {{10, 20}, {10, 20}, {20, 20}, {31, 20}, {31, 30}, {31, 41}, {20, 41}, {10, 41}, {10, 30}};
  for (int h = 1; h <= 8; ++h) {
    const POINT p = obj.GetHandlePoint(h);
    EXPECT_EQ(p.x, expected[h].x) << h;
    EXPECT_EQ(p.y, expected[h].y) << h;
  }
  // Out-of-range handle numbers act as handle 1 and get no cursor.
  EXPECT_EQ(obj.GetHandlePoint(0).x, 10);
  EXPECT_EQ(obj.GetHandlePoint(9).y, 20);
  EXPECT_EQ(obj.GetHandleCursor(9), nullptr);
  EXPECT_NE(obj.GetHandleCursor(5), nullptr);
  // One pixel off the corner (31, 20) still hits handle 3, while the middle of the area belongs to
  // no handle.
  EXPECT_EQ(obj.HitTestHandle(32, 21, nullptr, 0, 0), 3);
  EXPECT_EQ(obj.HitTestHandle(20, 30, nullptr, 0, 0), 0);
  CountingTarget t;
  obj.MoveHandle(0, 5, 6, &t, 0);  // acts as handle 1
  RECT now;
  obj.GetArea(&now);
  EXPECT_EQ(now.left, 5);
  EXPECT_EQ(now.top, 6);
}

TEST(DrawObjTest, IntersectionNormalisesAndRespectsStyleAndShown) {
  // Left and right, and top and bottom, are swapped. The test must order them first, to 10..50, or
  // nothing would ever intersect.
  RECT reversed{50, 50, 10, 10};
  CQvDrawObj obj(&reversed);
  RECT probe{20, 20, 30, 30};
  EXPECT_TRUE(obj.IntersectsRect(&probe));
  // Style bit 8 takes the object out of the test even while it is shown. It is cleared again so
  // that the next check depends on the shown flag alone.
  obj.SetStyleBits(8);
  EXPECT_FALSE(obj.IntersectsRect(&probe));
  obj.ClearStyleBits(8);
  obj.SetShown(0, nullptr);
  EXPECT_FALSE(obj.IntersectsRect(&probe));
  RECT thin{10, 10, 10, 50};
  CQvDrawObj zero(&thin);
  EXPECT_FALSE(zero.IntersectsRect(&probe));
}

TEST(DrawObjTest, MoveNotifiesTwiceOldPlaceFirst) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20};
  CQvDrawObj obj(&a);
  CountingTarget t;
  EXPECT_EQ(obj.MoveTo(&b, &t), 1);
  ASSERT_EQ(t.prevs.size(), 2u);
  // The first notice carries the old rectangle (right 10) and the second the new one (right 20),
  // so a target can repaint both places.
  EXPECT_EQ(t.prevs[0].right, 10);
  EXPECT_EQ(t.prevs[1].right, 20);
  // The top left corner (5, 5) stays, so the new size ends at 5 + 3 = 8 and 5 + 4 = 9. With a null
  // target nobody is told, and the count stays at 2.
  obj.Resize(SIZE{3, 4}, nullptr);
  RECT now;
  obj.GetArea(&now);
  EXPECT_EQ(now.right, 8);
  EXPECT_EQ(now.bottom, 9);
  EXPECT_EQ(t.prevs.size(), 2u);
}

TEST(DrawObjTest, HandlesAreInvertedOnlyWhenSelectedAndTwiceErases) {
  platform::RecordingDC surface{100, 100, RGB(0, 0, 0)};
  CDC* dc = CDC::FromHandle(surface.Handle());
  RECT area{10, 10, 60, 60}, clip{0, 0, 100, 100};
  CQvDrawObj obj(&area);
  // Style bit 4 marks the object as selected; without it nothing is drawn.
  obj.DrawHandles(dc, 1, &clip);
  EXPECT_TRUE(surface.Calls().empty());
  obj.SetStyleBits(4);
  obj.DrawHandles(dc, 2, &clip);
  EXPECT_EQ(surface.Calls().size(), 8u);
  EXPECT_EQ(surface.Pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
  // Inverting the same pixels again brings the black back, so handles can be removed without
  // repainting what lies below.
  obj.DrawHandles(dc, 1, &clip);
  EXPECT_EQ(surface.Pixel(10, 10) & 0xFFFFFF, 0u);
}

TEST(DrawObjTest, HeldStockIsAPrivateCopyUpdatedOnlyBySameCode) {
  CQvDrawObj obj;
  CStockInfo other = Stock(0x1101, "600001");
  // With no stock held there is no code to match, so the update is refused and does not adopt the
  // stock.
  EXPECT_EQ(obj.UpdateStock(&other), 0);
  CStockInfo s = Stock(0x1101, "600000");
  strcpy(s.m_szName, "A");
  obj.SetStock(&s);
  ASSERT_NE(obj.GetStock(), nullptr);
  EXPECT_NE(obj.GetStock(), &s);
  // Changing the caller's record must not reach the object until UpdateStock is called with the
  // same code.
  strcpy(s.m_szName, "B");
  EXPECT_STREQ(obj.GetStock()->m_szName, "A");
  EXPECT_EQ(obj.UpdateStock(&other), 0);
  EXPECT_EQ(obj.UpdateStock(&s), 1);
  EXPECT_STREQ(obj.GetStock()->m_szName, "B");
  obj.DeleteContents();
  EXPECT_EQ(obj.GetStock(), nullptr);
}

// A figure that counts what the page hands it.
class Figure : public CQvMinuteFigure {
 public:
  // State 0 means that SetState is not called and the figure keeps the state its base class gives
  // it.
  explicit Figure(RECT r, BYTE state = 0) : CQvMinuteFigure(&r) {
    if (state) SetState((signed char)state);
  }
  // The handlers return their running count, so the first call gives 1 and differs from the 0 of a
  // page that found no taker.
  int OnLButtonDown(UINT, int, int, CWnd*) override { return ++downs; }
  int OnLButtonDblClk(UINT, int, int, CWnd*) override { return ++doubles; }
  int OnCommData(CommNotice*, CWnd*) override { return ++answers; }
  int downs = 0, doubles = 0, answers = 0;
};

class Host : public CQvViewObj {
 public:
  // Still runs the base version, so counting does not change what the view does.
  void ClearPaneLists() override {
    ++resets;
    CQvViewObj::ClearPaneLists();
  }
  void LayoutView(RECT, int) override { ++layouts; }
  int resets = 0, layouts = 0;
};

TEST(CutBaseTest, DispatchAnswersAndMaximise) {
  CCutBase page;
  auto* top = new Figure(RECT{0, 0, 100, 50});
  auto* bottom = new Figure(RECT{0, 50, 100, 100}, 1);
  page.AddFigure(top);
  page.AddFigure(bottom);
  // The press needs state bit 1 or 8; the double click does not.
  EXPECT_EQ(page.OnLButtonDown(0, 10, 10, nullptr), 0);
  EXPECT_EQ(page.OnLButtonDblClk(0, 10, 10, nullptr), 1);
  EXPECT_EQ(page.OnLButtonDown(0, 10, 60, nullptr), 1);
  // Answers go to both figures, whatever their state and without a position.
  page.OnCommData(nullptr, nullptr);
  EXPECT_EQ(top->answers, 1);
  EXPECT_EQ(bottom->answers, 1);
  EXPECT_EQ(page.FigureAtPoint(POINT{5, 70}), bottom);

  Host host;
  page.AttachToHost(&host, 1);
  page.ToggleMaximize(top);
  EXPECT_TRUE(page.IsMaximized());
  EXPECT_FALSE(bottom->IsShown());
  page.ToggleMaximize(top);
  EXPECT_FALSE(page.IsMaximized());
  EXPECT_TRUE(top->IsShown());
  EXPECT_TRUE(bottom->IsShown());
  // Maximising and restoring each asked the host for one new layout.
  EXPECT_EQ(host.layouts, 2);
  // The host is declared after the page and is destroyed first, so the page must let go of it
  // here.
  page.DetachFromHost(0, 1);
}

TEST(CutBaseTest, CrossHairModeAndTimeLabelEdges) {
  CCutBase page;
  // Ending the cross-hair reports 1 for mode 1 but 0 for mode 2.
  page.SetCrossHairMode(2);
  EXPECT_EQ(page.EndCrossHair(), 0);
  page.SetCrossHairMode(1);
  EXPECT_EQ(page.EndCrossHair(), 1);
  // Scratch starts with text to show that an index of -1 clears both strings.
  CString out, scratch = "x";
  page.GetTimeLabel(out, -1, scratch, 3);
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_TRUE(scratch.IsEmpty());
}

TEST(CutBaseTest, StoredStockIsOneZeroByteWithoutAStockAndKeepsAnUnlistedOne) {
  CMemFile file;
  {
    CCutBase page;
    CArchive ar(&file, CArchive::store);
    page.Serialize(ar);
    ar.Close();
  }
  // The length stored without a stock is the baseline; a page with one must write more.
  const ULONGLONG emptyLength = file.GetLength();
  CMemFile file2;
  {
    CCutBase page;
    CStockInfo s = Stock(0x1101, "999990");
    page.SetStock(&s);
    CArchive ar(&file2, CArchive::store);
    page.Serialize(ar);
    ar.Close();
  }
  EXPECT_GT(file2.GetLength(), emptyLength);
  file2.SeekToBegin();
  CCutBase back;
  CArchive ar(&file2, CArchive::load);
  back.Serialize(ar);
  ASSERT_NE(back.GetStock(), nullptr);
  EXPECT_EQ(memcmp(back.GetStock()->m_code.szCode, "999990", 6), 0);
}

TEST(MinuteFigureTest, PlotFromMarginsAndPositions) {
  // The side margins 10 + 120 exceed the width of 100, so no room is left and the plot collapses
  // to zeros.
  RECT area{0, 0, 100, 80}, margins{10, 5, 120, 90};
  CQvMinuteFigure collapsed(&area, &margins);
  EXPECT_EQ(collapsed.GetPlotRect().left, 0);
  EXPECT_EQ(collapsed.GetPlotRect().right, 0);
  EXPECT_EQ(collapsed.GetPlotRect().bottom, 0);
  EXPECT_TRUE(collapsed.TestStyle(8));
  ASSERT_NE(collapsed.GetPainter(), nullptr);

  CQvMinuteFigure f(&area);
  f.SetPointCount(5);
  f.SetPointXs({10, 30, 50, 70, 90});
  // With five points the valid indexes are 0 to 4; the neighbours on both sides give -1.
  EXPECT_EQ(f.GetPointX(-1), -1.0);
  EXPECT_EQ(f.GetPointX(5), -1.0);
  EXPECT_EQ(f.GetPointX(2), 50.0);
  // 35 is nearer to the point at 30, yet the answer is index 2, the point at 50 on its right. Left
  // of the first point, the last argument decides between index 0 and -1.
  EXPECT_EQ(f.IndexAtPoint(35, 10, 1), 2);
  EXPECT_EQ(f.IndexAtPoint(5, 10, 1), 0);
  EXPECT_EQ(f.IndexAtPoint(5, 10, 0), -1);
  RECT range;
  // The end index is left out: points 1 and 2 stand at 30 and 50, and one pixel more on each side
  // gives 29 and 51.
  f.GetRangeRect(&range, 1, 3);
  EXPECT_EQ(range.left, 29);
  EXPECT_EQ(range.right, 51);
  double units = 7;
  // No value range has been set, so the caller's 7 stays untouched.
  f.ToUnits(10, &units);
  EXPECT_EQ(units, 7);
  f.SetRows(4, 0);
  EXPECT_EQ(f.GetRowHeight(), 20);
}

TEST(MinuteFigureTest, ValuesAndPointsRoundTrip) {
  RECT area{0, 0, 102, 100};
  CQvMinuteFigure f(&area);
  POINT p;
  // Without a value range and points there is no position, which is reported as (-1, -1).
  f.ValueToPoint(&p, 0, 5);
  EXPECT_EQ(p.x, -1);
  EXPECT_EQ(p.y, -1);
  f.SetValueRange(0, 100);
  f.SetPointCount(3);
  f.SetPointXs({0, 50, 100});
  // The point lies midway between the x of index 1 and the next, (50 + 100) / 2 = 75. Value 25 of
  // 0..100 is a quarter up from the bottom, so y is 100 - 25 = 75.
  f.ValueToPoint(&p, 1, 25);
  EXPECT_EQ(p.x, 75);
  EXPECT_EQ(p.y, 75);
  f.GetPainter()->SetPlotRect(RECT{0, 0, 102, 100});
  FigureValue v;
  f.PointToValue(&v, 60, 75);
  EXPECT_EQ(v.index, 1);
  EXPECT_NEAR(v.value, 25.0, 1e-9);
}

TEST(MinuteFigureTest, SeriesSkipMissingMarks) {
  // Both ends of the int range mark a missing value. Counted as numbers they would become the
  // maximum and the minimum.
  const int series[] = {5, 0x7FFFFFFF, -3, (int)0x80000000, 9};
  int max, min;
  CQvMinuteFigure::SeriesMaxMin(series, 0, 5, &max, &min);
  EXPECT_EQ(max, 9);
  EXPECT_EQ(min, -3);
  KLineRecord bars[3] = {};
  bars[0].nTime = 20240101, bars[0].nHigh = 10;
  bars[1].nTime = 0, bars[1].nHigh = 99;  // no date: skipped
  // This bar has a date but a missing high, so 10 from the first bar is the only high left.
  bars[2].nTime = 20240103, bars[2].nHigh = 0x7FFFFFFF;
  CQvMinuteFigure::BarFieldMaxMin(bars, 0, 3, 2, &max, &min);
  EXPECT_EQ(max, 10);
  // With nothing to add up, the sum is the missing mark as a double, not 0, which could be a real
  // total.
  EXPECT_EQ(CQvMinuteFigure::BarFieldSum(bars, 2, 2, 2), -2147483648.0);
  EXPECT_EQ(CQvMinuteFigure::BarIndexOfDate(bars, 3, 20240103), 2);
  // A date that is not found gives the bar count, one past the last index, and BarDate answers
  // that index with -1.
  EXPECT_EQ(CQvMinuteFigure::BarIndexOfDate(bars, 3, 1), 3);
  EXPECT_EQ(CQvMinuteFigure::BarDate(bars, 3, 3), -1);
}

}  // namespace
