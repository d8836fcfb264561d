// GDI handles: each names its object until it is deleted and nothing after, however many objects
// come and go, and no handle is a small number.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "win32/Windows.h"

TEST(GdiHandles, ADeletedHandleNamesNothingWhileOthersComeAndGo) {
  // More live objects than one page of the table holds.
  std::vector<HPEN> pens;
  std::set<UINT_PTR> values;
  for (int i = 0; i < 5000; ++i) {
    pens.push_back(CreatePen(PS_SOLID, 1, RGB(i & 0xFF, (i >> 8) & 0xFF, 7)));
    ASSERT_NE(pens.back(), nullptr);
    ASSERT_GE((UINT_PTR)pens.back(), 0x10000u);
    values.insert((UINT_PTR)pens.back());
  }
  EXPECT_EQ(values.size(), pens.size());
  for (int i = 0; i < 5000; i += 997) {
    LOGPEN lp{};
    ASSERT_EQ(GetObject(pens[i], sizeof lp, &lp), (int)sizeof lp);
    EXPECT_EQ(lp.lopnColor, RGB(i & 0xFF, (i >> 8) & 0xFF, 7));
  }
  const HPEN gone = pens[123];
  ASSERT_TRUE(DeleteObject(gone));
  EXPECT_EQ(GetObjectType(gone), 0u);
  EXPECT_FALSE(DeleteObject(gone));
  // Thousands of brushes made and deleted after it: the stale handle never names one of them.
  for (int i = 0; i < 3000; ++i) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE((UINT_PTR)brush, (UINT_PTR)gone);
    ASSERT_TRUE(DeleteObject(brush));
  }
  EXPECT_EQ(GetObjectType(gone), 0u);
  EXPECT_EQ(GetObjectType(pens[124]), (DWORD)OBJ_PEN);
  for (size_t i = 0; i < pens.size(); ++i)
    if (i != 123) {
      ASSERT_TRUE(DeleteObject(pens[i]));
    }
}
