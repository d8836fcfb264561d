// The Shanghai and Shenzhen page on the sample data: one index trend request for each index, each
// answer taken by its own index's page, and one cursor across both.
#include "charts/trend/CutSHSZIndex.h"

#include <gtest/gtest.h>

#include <cstring>

#include "charts/trend/tests/TrendPageFixture.h"
#include "companions/RecvSend/CommNotice.h"
#include "market/Packets.h"

namespace {

class SHSZIndexPageTest : public TrendPageFixture {};

TEST_F(SHSZIndexPageTest, EachIndexTakesItsOwnAnswerAndTheCursorMovesOnBoth) {
  CCutSHSZIndex page(nullptr);
  ASSERT_TRUE(page.IsReady());
  page.RecalcLayout(&kArea, nullptr, 0);
  // Shanghai above Shenzhen, each over half the page.
  RECT top, bottom;
  page.GetIndexPage(0)->GetArea(&top);
  page.GetIndexPage(1)->GetArea(&bottom);
  EXPECT_EQ(top.top, kArea.top);
  EXPECT_EQ(top.bottom, bottom.top);
  EXPECT_EQ(bottom.bottom, kArea.bottom);
  EXPECT_EQ(CString(page.GetIndexPage(0)->GetStock()->GetCode()).Trim(), "1A0001");
  EXPECT_EQ(CString(page.GetIndexPage(1)->GetStock()->GetCode()).Trim(), "2A01");

  CPtrArray packets;
  CArray<SHORT, SHORT> lengths;
  SHORT length = 0;
  page.MakeRequests(nullptr, (BYTE)NextRequestSerial(1), &length, 0, 0, &packets, &lengths);
  ASSERT_EQ(packets.GetSize(), 2);
  std::vector<std::vector<BYTE>> answers;
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
    const BYTE* p = static_cast<const BYTE*>(packets[i]);
    WORD type;
    memcpy(&type, p, 2);
    EXPECT_EQ(type, 0x0703);
    for (auto& answer : ServeFromLocalStore(packets[i], lengths[i])) answers.push_back(std::move(answer));
    delete[] p;
  }
  ASSERT_EQ(answers.size(), 2u);
  // The Shenzhen answer first: it still goes to the lower page alone.
  for (int k : {1, 0}) {
    CommNotice notice{};
    notice.nStage = COMM_STAGE_COMPLETE;
    notice.pData = answers[(size_t)k].data();
    notice.nReceived = (int)answers[(size_t)k].size();
    EXPECT_EQ(page.OnCommData(&notice, nullptr), 1);
  }
  for (int i = 0; i < 2; ++i) {
    CCutMajorIndexTrend* index = page.GetIndexPage(i);
    EXPECT_EQ(index->GetCount(), 241) << i;
    // The last value read from the answer's own bytes.
    IndexTrendView view;
    ASSERT_TRUE(ReadIndexTrendAnswer(answers[(size_t)i].data(), (int)answers[(size_t)i].size(), &view));
    int last;
    memcpy(&last, view.items + (size_t)view.itemSize * (view.count - 1), 4);
    EXPECT_EQ((int)index->Series().Points()[240].Value, last) << i;
  }
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  EXPECT_EQ(page.GetIndexPage(0)->GetCursor(), 239);
  EXPECT_EQ(page.GetIndexPage(1)->GetCursor(), 239);
}

}  // namespace
