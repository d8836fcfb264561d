// The grid of text items: positions, keyboard moves, selection and the current item's frame.
#include "chartbase/DrawList.h"

#include <gtest/gtest.h>

#include "chartbase/QvViewObj.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"

namespace {

// Records the rectangle of each object it is asked to redraw, so a test can tell both how many
// repaints there were and where.
class CountingHost : public CQvViewObj {
 public:
  void RedrawObject(CQvBase* object) override {
    RECT r;
    object->GetPrevRect(&r);
    repainted.push_back(r);
  }
  std::vector<RECT> repainted;
};

// The lists and the title are given the address of this colour, so it must outlive them.
const COLORREF kWhite = RGB(255, 255, 255);

// The caller owns the list. A column or row count of 0 leaves that side to the list: seven items
// in 3 columns make 3 rows.
CDrawList* MakeList(int items, int columns, int rows, int style) {
  DrawListCreate create = {{0, 0, 300, 200}, columns, rows, nullptr, &kWhite, style};
  CDrawList* list = new CDrawList(create);
  for (int i = 0; i < items; i++) {
    CString text;
    text.Format("item %d", i);
    list->AddItem(text);
  }
  return list;
}

TEST(DrawListTest, SevenItemsInThreeColumnsWrapWithinTheirRows) {
  std::unique_ptr<CDrawList> list(MakeList(0, 3, 0, 0));
  CountingHost host;
  EXPECT_EQ(list->OnKeyDown(VK_RIGHT, 1, 0, &host), 0);  // no items: keys ignored
  CStringArray items;
  for (const char* t : {"a", "b", "c", "d", "e", "f", "g"}) items.Add(t);
  EXPECT_EQ(list->SetItems(items, &host), 7);
  EXPECT_EQ(list->Rows(), 3);
  // By default items run along the rows, so 6 = 2 * 3 + 0 is row 2, column 0. Index 8 would be
  // column 2 of that row, but no item is there, so x is -1.
  EXPECT_EQ(list->PositionOf(6).x, 0);
  EXPECT_EQ(list->PositionOf(6).y, 2);
  EXPECT_EQ(list->PositionOf(8).x, -1);

  const struct {
    POINT from;
    UINT key;
    POINT to;
  } moves[] = {
      {{0, 2}, VK_RIGHT, {0, 2}},  // the last item: Right wraps to column 0 of its row
      {{2, 1}, VK_DOWN, {2, 0}},   // below is empty: wraps to row 0
      {{0, 0}, VK_LEFT, {2, 0}},
      {{2, 0}, VK_UP, {2, 1}},     // row 2 has no column 2
      {{1, 1}, VK_RIGHT, {2, 1}},
  };
  for (const auto& m : moves) {
    list->ToggleSelect(list->IndexAt(m.from.x, m.from.y), nullptr);  // makes it current
    // Drops the repaints of the previous move, so the count below belongs to this key alone.
    host.repainted.clear();
    EXPECT_EQ(list->OnKeyDown(m.key, 1, 0, &host), 1);
    EXPECT_EQ(list->GetCurrent().x, m.to.x) << m.from.x << "," << m.from.y << " key " << m.key;
    EXPECT_EQ(list->GetCurrent().y, m.to.y) << m.from.x << "," << m.from.y << " key " << m.key;
    EXPECT_EQ(host.repainted.size(), 2u);  // the old cell and the new one only
  }
}

TEST(DrawListTest, ColumnMajorOrderAndMultipleSelection) {
  std::unique_ptr<CDrawList> list(MakeList(9, 0, 3, DRAWLIST_BY_COLUMN | DRAWLIST_MULTI));
  // By column with 3 rows, 4 = 1 * 3 + 1 is column 1, row 1, and column 2, row 0 is 2 * 3 + 0 = 6.
  EXPECT_EQ(list->PositionOf(4).x, 1);
  EXPECT_EQ(list->PositionOf(4).y, 1);
  EXPECT_EQ(list->IndexAt(2, 0), 6);
  EXPECT_EQ(list->GetCurrentIndex(), -1);
  // The nine items have indexes 0 to 8, so 9 is refused with -1.
  EXPECT_EQ(list->ToggleSelect(9, nullptr), -1);
  CDWordArray all;
  for (DWORD i : {1u, 4u, 1u, 7u}) all.Add(i);
  // Each entry toggles its item: 1 goes on, 4 on, 1 off again, 7 on. That leaves 4 and 7 selected,
  // while the result counts the four entries handled.
  EXPECT_EQ(list->SelectAll(all, nullptr), 4);
  ASSERT_EQ(list->GetSelection()->GetSize(), 2);
  EXPECT_EQ(list->GetSelection()->GetAt(0), 4u);
  EXPECT_EQ(list->OnKeyDown(VK_RETURN, 1, 0, nullptr), 1);  // current is 7: toggled off
  EXPECT_EQ(list->GetSelection()->GetSize(), 1);
  list->ClearSelection(nullptr);
  EXPECT_EQ(list->GetSelection()->GetSize(), 0);
}

TEST(DrawListTest, CurrentItemGetsARedFrameAndTitlesRepaintTheirOwnArea) {
  std::unique_ptr<CDrawList> list(MakeList(4, 2, 2, 0));
  CStringArray none;
  // A list filled by AddItem alone has no current item, as the test above shows with index -1;
  // after this call the first item is drawn as the current one.
  list->SetItems(none, nullptr);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  HDC screen = ::GetDC(nullptr);
  // Made from the screen DC, because a new memory DC holds a monochrome bitmap and one compatible
  // with it would have no colours.
  bitmap.Attach(::CreateCompatibleBitmap(screen, 300, 200));
  ::ReleaseDC(nullptr, screen);
  CBitmap* old = dc.SelectObject(&bitmap);
  RECT all = {0, 0, 300, 200};
  dc.FillSolidRect(&all, RGB(0, 0, 0));
  list->Draw(&dc, &all);
  // Item 0's text starts at (0, 10): its frame runs one pixel outside it.
  EXPECT_EQ(dc.GetPixel(-1 + 1, 9), RGB(255, 0, 0));
  RECT cell;
  list->GetCellRect(1, 0, &cell);
  EXPECT_EQ(dc.GetPixel(cell.left, cell.top - 1), RGB(0, 0, 0));  // only the current item is framed
  // The bitmap has to leave the DC before it is destroyed, since GDI does not delete a bitmap that
  // is still selected.
  dc.SelectObject(old);

  CountingHost host;
  RECT area = {10, 10, 110, 30};
  CDrawTitle title(&area, "", &kWhite, DT_LEFT | DT_SINGLELINE);
  title.SetText("分时走势", &host);
  ASSERT_EQ(host.repainted.size(), 1u);
  EXPECT_TRUE(EqualRect(&host.repainted[0], &area));
  EXPECT_STREQ(title.GetText(), "分时走势");
}

}  // namespace
