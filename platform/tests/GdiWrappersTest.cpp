// The drawing classes wrap the layer's GDI: calls reach the DC with their arguments, selections
// hand back the previous object as a wrapper of its class, and temporary wrappers never delete
// what they wrap.
#include <gtest/gtest.h>

#include "mfc/Afx.h"
#include "win32/RecordingDC.h"

namespace {

TEST(GdiWrappersTest, DrawingCallsReachTheDcWithTheirAttributes) {
  platform::RecordingDC rec(200, 100);
  CDC dc;
  ASSERT_TRUE(dc.Attach(rec.Handle()));
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* old = dc.SelectObject(&red);
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->IsKindOf(RUNTIME_CLASS(CPen)));
  EXPECT_EQ(old->m_hObject, ::GetStockObject(BLACK_PEN));
  dc.MoveTo(0, 0);
  dc.LineTo(50, 0);
  dc.FillSolidRect(CRect(10, 10, 30, 20), RGB(0, 0, 255));
  dc.SetTextColor(RGB(0, 128, 0));
  dc.TextOut(5, 40, CString("\xC9\xCF\xD6\xA4"));
  dc.SelectObject(old);
  dc.Detach();

  const auto& calls = rec.Calls();
  auto find = [&](platform::DrawKind k) -> const platform::DrawCall* {
    for (const auto& c : calls)
      if (c.kind == k) return &c;
    return nullptr;
  };
  const platform::DrawCall* line = find(platform::DrawKind::Line);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->penColor, RGB(255, 0, 0));
  const platform::DrawCall* text = find(platform::DrawKind::Text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "\xC9\xCF\xD6\xA4");
  EXPECT_EQ(text->textColor, RGB(0, 128, 0));
  EXPECT_EQ(rec.Pixel(15, 15), RGB(0, 0, 255));
}

TEST(GdiWrappersTest, TemporaryWrappersAreSharedAndNeverDeleteTheirHandle) {
  HPEN pen = ::CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
  CGdiObject* a = CGdiObject::FromHandle(pen);
  EXPECT_EQ(CGdiObject::FromHandle(pen), a);
  EXPECT_TRUE(a->IsKindOf(RUNTIME_CLASS(CPen)));
  CGdiObject::DeleteTempMap();
  EXPECT_EQ(::GetObjectType(pen), (DWORD)OBJ_PEN);  // still alive
  {
    CPen owned;
    owned.Attach(pen);
  }
  EXPECT_EQ(::GetObjectType(pen), 0u);  // the owner deleted it
}

// Callers ask a pointer that may be null for its handle through these, never through a member call
// on a null object (undefined: an optimiser drops a `this == nullptr` test).
TEST(GdiWrappersTest, HandleOfAMissingObjectIsNull) {
  EXPECT_EQ(AfxHwndOf(static_cast<CWnd*>(nullptr)), nullptr);
  EXPECT_EQ(AfxHdcOf(static_cast<CDC*>(nullptr)), nullptr);
  EXPECT_EQ(AfxHmenuOf(static_cast<CMenu*>(nullptr)), nullptr);
  EXPECT_EQ(AfxHandleOf(static_cast<CPen*>(nullptr)), nullptr);
  EXPECT_EQ(AfxHandleOf(static_cast<CImageList*>(nullptr)), nullptr);

  CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
  EXPECT_EQ(AfxHandleOf(&pen), pen.m_hObject);
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24, 1, 1));
  EXPECT_EQ(AfxHandleOf(&images), images.m_hImageList);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_EQ(AfxHmenuOf(&menu), menu.m_hMenu);
}

TEST(GdiWrappersTest, ImageListCountsAndDrawsItsImages) {
  platform::RecordingDC rec(64, 64);
  CImageList list;
  ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
  CBitmap bmp;
  CDC* screen = CDC::FromHandle(rec.Handle());
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(screen, 32, 16));
  EXPECT_EQ(list.Add(&bmp, RGB(255, 0, 255)), 0);
  EXPECT_EQ(list.GetImageCount(), 2);  // a strip twice as wide holds two images
  EXPECT_TRUE(list.Draw(screen, 1, CPoint(4, 4), ILD_NORMAL));
  bool drawn = false;
  for (const auto& c : rec.Calls()) drawn |= c.kind == platform::DrawKind::Image;
  EXPECT_TRUE(drawn);
  CDC::DeleteTempMap();
}

}  // namespace
