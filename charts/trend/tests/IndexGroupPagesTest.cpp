// The index page with a third figure (ADL, long/short, buy/sell force) and the six classified
// indices page on the sample data: the right requests, each answer's series read back from its
// bytes, the layouts, and the six indices of each market.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charts/trend/CutMajorIndexADLBBI.h"
#include "charts/trend/CutMulIndex.h"
#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/DrawTVolume.h"
#include "charts/trend/tests/TrendPageFixture.h"
#include "companions/RecvSend/CommNotice.h"
#include "market/Packets.h"
#include "pages/ChartPageOps.h"
#include "market/StockFind.h"

namespace {

class IndexGroupPagesTest : public TrendPageFixture {
 protected:
  // The group's requests served by the store, each answer as the page view hands it on.
  static std::vector<std::vector<BYTE>> ServeGroup(CCutIndexGroup& page, std::vector<WORD>* types = nullptr) {
    CPtrArray packets;
    CArray<SHORT, SHORT> lengths;
    SHORT length = 0;
    page.MakeRequests(nullptr, (BYTE)NextRequestSerial(1), &length, 0, 0, &packets, &lengths);
    std::vector<std::vector<BYTE>> answers;
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      WORD type;
      memcpy(&type, packets[i], 2);
      if (types) types->push_back(type);
      for (auto& a : ServeFromLocalStore(packets[i], lengths[i])) answers.push_back(std::move(a));
      delete[] static_cast<BYTE*>(packets[i]);
    }
    return answers;
  }
  static int Deliver(CCutBase& page, std::vector<BYTE>& answer) {
    CommNotice notice{};
    notice.nStage = COMM_STAGE_COMPLETE;
    notice.pData = answer.data();
    notice.nReceived = (int)answer.size();
    return page.OnCommData(&notice, nullptr);
  }
};

std::string CodeText(const CStockInfo* stock) {
  return std::string(CString(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, 6)).Trim());
}

int Int32At(const BYTE* p) {
  int v;
  memcpy(&v, p, 4);
  return v;
}
SHORT Int16At(const BYTE* p) {
  SHORT v;
  memcpy(&v, p, 2);
  return v;
}

TEST_F(IndexGroupPagesTest, ThirdFigureTakesItsSeriesFromItsOwnAnswer) {
  const struct {
    int category;
    WORD type;
    const char* code;
  } kCases[] = {{21, 0x0704, "1A0001"}, {22, 0x0705, "1A0001"}, {23, 0x0706, "1A0001"}, {31, 0x0705, "2A01"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.category);
    CCutMajorIndexADLBBI page(nullptr, GetReferenceIndexStock(c.category), c.category);
    ASSERT_NE(page.GetStock(), nullptr);
    EXPECT_EQ(CodeText(page.GetStock()), c.code);
    EXPECT_EQ(page.GetRequestType(), c.type);
    const auto answers = Open(page);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(page.GetCount(), 241);
    // Index over half the page, volumes a quarter, the third figure the rest with the time axis.
    CTrendFigure* third = page.GetThirdFigure();
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->IsShown());
    EXPECT_EQ(page.GetLowerFigure(), third);
    RECT price, volume, rest;
    page.GetPriceFigure()->GetArea(&price);
    page.GetVolumeFigure()->GetArea(&volume);
    third->GetArea(&rest);
    EXPECT_EQ(price.bottom - price.top, 400);
    EXPECT_EQ(volume.bottom - volume.top, 200);
    EXPECT_EQ(rest.bottom, kArea.bottom);
    EXPECT_TRUE(third->HasTimeAxis());
    EXPECT_FALSE(page.GetVolumeFigure()->HasTimeAxis());
    // The series as the answer's items give them, a missing value repeating the one before.
    IndexTrendView view;
    ASSERT_TRUE(ReadIndexTrendAnswer(answers[0].data(), (int)answers[0].size(), &view));
    ASSERT_EQ(view.count, 241);
    int carriedA = 0, carriedB = 0, spread = 0;
    for (int i = 0; i < view.count; ++i) {
      const BYTE* item = view.items + (size_t)view.itemSize * i;
      if (c.type == 0x0704) {
        if (Int32At(item + 8) != 0 || i == 0) carriedA = Int32At(item + 8);
        ASSERT_EQ(page.GetADL()[(size_t)i], carriedA) << i;
        spread += carriedA != 0;
      } else if (c.type == 0x0705) {
        ASSERT_EQ(page.GetLongShort()[(size_t)i], Int16At(item + 10) - Int16At(item + 12)) << i;
        spread += page.GetLongShort()[(size_t)i] != 0;
      } else {
        if (Int32At(item + 8) != 0 || i == 0) carriedA = Int32At(item + 8);
        if (Int32At(item + 12) != 0 || i == 0) carriedB = Int32At(item + 12);
        ASSERT_EQ(page.Series().BuyForces()[i], carriedA) << i;
        ASSERT_EQ(page.Series().SellForces()[i], carriedB) << i;
        spread += carriedA != carriedB;
      }
    }
    // The sample's breadth is not flat: the figure has something to draw.
    EXPECT_GT(spread, 100);
    // PageUp and PageDown keep the index; a stock dropped on an index page is not overlaid.
    EXPECT_EQ(page.OnKeyDown(VK_NEXT, 1, 0, nullptr), 0);
    EXPECT_EQ(CodeText(page.GetStock()), c.code);
    FigureMessage drop{13, nullptr, Stock(3), nullptr};
    EXPECT_EQ(page.OnPageMessage(0x20000, (LPARAM)&drop), 0);
    EXPECT_EQ(page.GetOverlayCount(), 0);
  }
}

TEST_F(IndexGroupPagesTest, LongShortPushTakesRisesMinusFallsOfTheRecord) {
  CCutMajorIndexADLBBI page(nullptr, GetReferenceIndexStock(22), 22);
  Open(page);
  std::vector<BYTE> push = QuotePush(page.GetStock()->m_code);
  ASSERT_GT(push.size(), 20u + 96);
  const SHORT rises = 420, falls = 310;
  memcpy(&push[20 + 76], &rises, 2);
  memcpy(&push[20 + 78], &falls, 2);
  const WORD minute = 240;
  memcpy(&push[20 + 8], &minute, 2);
  ASSERT_EQ(page.TakeAnswer(push.data(), (int)push.size()), 1);
  EXPECT_EQ(page.GetLongShort()[240], 110);
  // A record without breadth keeps the line where it was (no plunge to 0).
  const SHORT none = 0;
  memcpy(&push[20 + 76], &none, 2);
  memcpy(&push[20 + 78], &none, 2);
  ASSERT_EQ(page.TakeAnswer(push.data(), (int)push.size()), 1);
  EXPECT_EQ(page.GetLongShort()[240], page.GetLongShort()[239]);
  EXPECT_NE(page.GetLongShort()[239], 0);
}

TEST_F(IndexGroupPagesTest, ClassifiedIndicesOfEachMarketSixInTwoRows) {
  const struct {
    int category;
    std::vector<std::string> codes;
  } kCases[] = {{24, {"1B0001", "1B0007", "1B0002", "1B0004", "1B0005", "1B0006"}},
                // 2D01 is left out.
                {33, {"2C01", "2C02", "2C03", "2D02", "2D03", "2D04"}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.category);
    CCutMulIndex page(nullptr, GetReferenceIndexStock(c.category));
    ASSERT_EQ(page.GetIndexCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(CodeText(page.GetIndexPage(i)->GetStock()), c.codes[(size_t)i]) << i;
    page.RecalcLayout(&kArea, nullptr, 0);
    RECT first, last;
    page.GetIndexPage(0)->GetArea(&first);
    page.GetIndexPage(5)->GetArea(&last);
    EXPECT_EQ(first.right - first.left, kArea.right / 3);
    EXPECT_EQ(first.bottom - first.top, kArea.bottom / 2);
    EXPECT_EQ(last.right, kArea.right);
    EXPECT_EQ(last.bottom, kArea.bottom);
    // Index lines only.
    EXPECT_FALSE(page.GetIndexPage(0)->GetVolumeFigure()->IsShown());
    std::vector<WORD> types;
    auto answers = ServeGroup(page, &types);
    ASSERT_EQ(types, std::vector<WORD>(6, 0x0703));
    ASSERT_EQ(answers.size(), 6u);
    // The answer to the fifth index reaches that index alone.
    EXPECT_EQ(Deliver(page, answers[4]), 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(page.GetIndexPage(i)->GetCount(), i == 4 ? 241 : 0) << i;
    for (auto& a : answers) Deliver(page, a);
    IndexTrendView view;
    ASSERT_TRUE(ReadIndexTrendAnswer(answers[2].data(), (int)answers[2].size(), &view));
    EXPECT_EQ(page.GetIndexPage(2)->Series().Points()[240].Value, Int32At(view.items + (size_t)view.itemSize * 240));
    // One cursor across the six; Esc hides it and still goes on to the view.
    page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(page.GetIndexPage(i)->GetCursor(), 240) << i;
    EXPECT_EQ(page.OnKeyDown(VK_ESCAPE, 1, 0, nullptr), 0);
    EXPECT_EQ(page.GetIndexPage(3)->GetCursor(), -1);
  }
}

}  // namespace
