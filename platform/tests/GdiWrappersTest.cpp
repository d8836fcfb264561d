// The drawing classes wrap the layer's GDI: calls reach the DC with their arguments, selections
// hand back the previous object as a wrapper of its class, and temporary wrappers never delete
// what they wrap.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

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

// The wrapper holding a handle is the one FromHandle gives (a selection hands back the caller's own
// pen), only while it holds it and only when it is of the handle's class; otherwise a temporary.
TEST(GdiWrappersTest, TheWrapperHoldingAHandleAnswersForItWhileItHoldsIt) {
  CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
  EXPECT_EQ(CGdiObject::FromHandle(pen.m_hObject), &pen);

  HPEN other = ::CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
  HGDIOBJ first = pen.Detach();
  CGdiObject* loose = CGdiObject::FromHandle(first);
  EXPECT_NE(loose, &pen);
  EXPECT_TRUE(loose->IsKindOf(RUNTIME_CLASS(CPen)));
  pen.Attach(first);
  pen.Attach(other);  // takes another handle: the first is nobody's now
  EXPECT_EQ(CGdiObject::FromHandle(other), &pen);
  EXPECT_EQ(CGdiObject::FromHandle(first), loose);

  {
    CGdiObject plain;  // not of the handle's class: a CPen temporary answers
    plain.Attach(first);
    CGdiObject* answer = CGdiObject::FromHandle(first);
    EXPECT_NE(answer, &plain);
    EXPECT_TRUE(answer->IsKindOf(RUNTIME_CLASS(CPen)));
  }
  EXPECT_EQ(::GetObjectType(first), 0u);  // the plain wrapper deleted it
  CGdiObject::DeleteTempMap();

  // Wrappers gone, their handles' places given to new objects: none of those names a dead wrapper.
  std::vector<HGDIOBJ> made;
  {
    std::vector<std::unique_ptr<CBrush>> brushes;
    for (int i = 0; i < 300; ++i) brushes.push_back(std::make_unique<CBrush>(RGB(i, 0, 0)));
  }
  for (int i = 0; i < 300; ++i) made.push_back(::CreateSolidBrush(RGB(0, i, 0)));
  for (HGDIOBJ h : made) {
    CGdiObject* wrapper = CGdiObject::FromHandle(h);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->m_hObject, h);
    EXPECT_TRUE(wrapper->IsKindOf(RUNTIME_CLASS(CBrush)));
  }
  CGdiObject::DeleteTempMap();
  for (HGDIOBJ h : made) EXPECT_TRUE(::DeleteObject(h));
}

// Wrappers asked in turn, more handles than the map keeps at hand and many sharing a place there:
// each ask gives the wrapper of its own handle and class, the one the first ask made, until the
// idle clean-up.
TEST(GdiWrappersTest, WrappersAskedInTurnStayTheirHandlesOwn) {
  std::vector<HGDIOBJ> handles;
  for (int i = 0; i < 30; ++i) {
    handles.push_back(::CreatePen(PS_SOLID, 1, RGB(i, 0, 0)));
    handles.push_back(::CreateSolidBrush(RGB(0, i, 0)));
  }
  for (int round = 0; round < 2; ++round) {
    std::map<HGDIOBJ, CGdiObject*> first;
    unsigned seed = 7;
    for (int ask = 0; ask < 2000; ++ask) {
      seed = seed * 1103515245u + 12345u;
      // Now a run of the same few handles, now any of them.
      const size_t k = (seed >> 16) % (ask % 3 == 0 ? handles.size() : 3);
      const HGDIOBJ h = handles[k];
      CGdiObject* wrapper = CGdiObject::FromHandle(h);
      ASSERT_NE(wrapper, nullptr);
      EXPECT_EQ(wrapper->m_hObject, h);
      EXPECT_TRUE(wrapper->IsKindOf(k % 2 == 0 ? RUNTIME_CLASS(CPen) : RUNTIME_CLASS(CBrush)));
      const auto made = first.emplace(h, wrapper);
      EXPECT_EQ(made.first->second, wrapper) << "ask " << ask;
    }
    CGdiObject::DeleteTempMap();
  }
  for (HGDIOBJ h : handles) EXPECT_TRUE(::DeleteObject(h));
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
