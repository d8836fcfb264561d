// The ETF lines: the field map's lines and ids, the two requests byte by byte, the line answer
// read within its bytes, and an ETF's intraday page that asks for its lines, takes them and draws
// them under its volumes.
#include "charts/trend/EtfFieldMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "chartbase/RequesterIds.h"
#include "charts/trend/CutStockTrend.h"
#include "charts/trend/TrendPackets.h"
#include "charts/trend/tests/TrendPageFixture.h"
#include "formula/ColorSetting.h"
#include "mfc/Menu.h"
#include "resources/Resource.h"

namespace {

template <class T>
T EtfAt(const std::vector<BYTE>& p, size_t at) {
  T v{};
  memcpy(&v, p.data() + at, sizeof v);
  return v;
}
template <class T>
void EtfPut(std::vector<BYTE>& p, size_t at, T v) {
  if (p.size() < at + sizeof v) p.resize(at + sizeof v, 0);
  memcpy(p.data() + at, &v, sizeof v);
}

TEST(EtfFieldMapTest, LinesKeepTheirValuesAndIdsComeInOrderWithoutPriceAndVolume) {
  CEtfFieldMap map;
  map.AddLines({26, 0, 12, 1, -1, 5});  // 5 comes after the end mark: not added
  EXPECT_EQ(map.GetCount(), 4);
  EXPECT_FALSE(map.HasLine(5));
  map.AddLine(40);  // outside the table of lines
  EXPECT_EQ(map.GetCount(), 4);
  ColorSetting* colour = nullptr;
  EXPECT_EQ(map.GetLine(26, &colour), nullptr) << "a new line has no buffer";
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->name, "IOPV");
  EXPECT_EQ(colour->color, (COLORREF)0xD0C800);
  EXPECT_EQ(map.GetLine(7, &colour), nullptr);
  // Resize: n zeros, the same n keeps the values, another n starts again from zeros.
  EXPECT_EQ(map.ResizeLines(5), 1);
  int* iopv = map.GetLine(26);
  ASSERT_NE(iopv, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(iopv[i], 0);
  iopv[3] = 1234;
  map.ResizeLines(5);
  EXPECT_EQ(map.GetLine(26)[3], 1234);
  map.AddLines({26, -1});
  EXPECT_EQ(map.GetLine(26)[3], 1234) << "adding a present id keeps its line";
  map.ResizeLines(7);
  EXPECT_EQ(map.GetLine(26)[3], 0);
  map.GetLine(12)[1] = 9;
  map.ClearLines();
  EXPECT_EQ(map.GetLine(12)[1], 0);
  // Ids: never 0 or 1, in id order, at most the maximum.
  SHORT ids[8] = {};
  ASSERT_EQ(map.GetLineIds(ids, 8), 2);
  EXPECT_EQ(ids[0], 12);
  EXPECT_EQ(ids[1], 26);
  EXPECT_EQ(map.GetLineIds(ids, 1), 1);
  CEtfFieldMap empty;
  EXPECT_EQ(empty.GetLineIds(ids, 8), 0);
  // Shown ids.
  map.SetShownIds(0, 26, -1, -1);
  EXPECT_TRUE(map.IsShown(26));
  EXPECT_FALSE(map.IsShown(12));
  EXPECT_TRUE(map.RemoveLine(12));
  EXPECT_FALSE(map.RemoveLine(12));
  map.RemoveAllLines();
  EXPECT_EQ(map.GetCount(), 0);
  // The table of the 29 colours, each by its name.
  const std::set<CString> names = {"成交价", "ETF买1", "ETF卖5", "股份买3", "股份卖自动", "成本线2"};
  int found = 0;
  for (int id = 0; id < ETF_LINE_COUNT; ++id)
    if (names.count(GetEtfLineColour(id)->name)) ++found;
  EXPECT_EQ(found, (int)names.size());
  EXPECT_EQ(GetEtfLineColour(ETF_LINE_COUNT), nullptr);
}

TEST(EtfPacketsTest, RequestsCarryTheIdsTheirModesGive) {
  CEtfFieldMap ticked, shown;
  ticked.AddLines({0, 26, 2, 17, -1});
  shown.AddLines({27, -1});
  shown.SetShownIds(0, 26, -1, -1);
  CodeInfo code{};
  code.wMarketType = 0x1109;
  memcpy(code.szCode, "510050", 6);
  // Mode 1: b = 4 + 2 ids, (2b + 10) / 8 + 1 = 3 units, 44 bytes; ids 1, 0, then 2, 17, 26.
  const std::vector<BYTE> one = MakeEtfRequest(ticked, 1, code, 7, 0x1234);
  ASSERT_EQ(one.size(), 44u);
  EXPECT_EQ(EtfAt<WORD>(one, 0), 0x0306);
  EXPECT_EQ(one[2], 7);
  EXPECT_EQ(EtfAt<DWORD>(one, 4), 0x1234u);
  EXPECT_EQ(EtfAt<SHORT>(one, 16), 3);
  EXPECT_EQ(memcmp(one.data() + 20, &code, 8), 0);
  EXPECT_EQ(EtfAt<SHORT>(one, 28), 2 * 3 + 2);
  const SHORT ids[] = {1, 0, 2, 17, 26};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(EtfAt<SHORT>(one, 30 + 2 * i), ids[i]) << i;
  EXPECT_EQ(ReadEtfRequestIds(one.data(), (int)one.size()), (std::vector<SHORT>{1, 0, 2, 17, 26}));
  // Mode 0: four ids from +30, 3 units.
  const std::vector<BYTE> zero = MakeEtfRequest(shown, 0, code, 7, 0x1234);
  ASSERT_EQ(zero.size(), 44u);
  EXPECT_EQ(EtfAt<WORD>(zero, 0), 0x0308);
  EXPECT_EQ(EtfAt<SHORT>(zero, 30), 0);
  EXPECT_EQ(EtfAt<SHORT>(zero, 32), 26);
  EXPECT_EQ(EtfAt<SHORT>(zero, 34), -1);
  EXPECT_EQ(ReadEtfRequestIds(zero.data(), (int)zero.size()), (std::vector<SHORT>{0, 26}));
  // A request cut short gives only the ids it holds; ids outside the table are dropped.
  std::vector<BYTE> cut(one.begin(), one.begin() + 34);
  EXPECT_EQ(ReadEtfRequestIds(cut.data(), (int)cut.size()), (std::vector<SHORT>{1, 0}));
  EtfPut<SHORT>(cut, 30, 99);
  EXPECT_EQ(ReadEtfRequestIds(cut.data(), (int)cut.size()), (std::vector<SHORT>{0}));
}

// An answer of `lines` lines of `points` values each: line i has id ids[i] and values 1000 x id + n.
std::vector<BYTE> EtfAnswer(WORD type, const CodeInfo& code, DWORD requester, const std::vector<SHORT>& ids, int points,
                            SHORT saidLines = -1) {
  std::vector<BYTE> p(20, 0);
  EtfPut<WORD>(p, 0, type);
  p[2] = (BYTE)NextRequestSerial(0);  // an answer of the current requests
  EtfPut<DWORD>(p, 4, requester);
  memcpy(p.data() + 8, &code, 8);
  EtfPut<SHORT>(p, 16, saidLines >= 0 ? saidLines : (SHORT)ids.size());
  EtfPut<SHORT>(p, 18, (SHORT)points);
  for (SHORT id : ids) {
    const size_t at = p.size();
    EtfPut<SHORT>(p, at, id);
    EtfPut<SHORT>(p, at + 2, 0);
    for (int n = 0; n < points; ++n) EtfPut<int>(p, at + 4 + 4 * (size_t)n, 1000 * id + n);
  }
  return p;
}

TEST(EtfPacketsTest, AnAnswerIsReadOnlyAsFarAsItsBytesGo) {
  CodeInfo code{};
  const std::vector<BYTE> whole = EtfAnswer(0x0306, code, 1, {0, 26}, 5);
  EtfAnswerView view;
  ASSERT_TRUE(ReadEtfAnswer(whole.data(), (int)whole.size(), &view));
  ASSERT_EQ(view.lines.size(), 2u);
  EXPECT_EQ(view.lines[1].id, 26);
  int v;
  memcpy(&v, view.lines[1].values + 4 * 4, 4);
  EXPECT_EQ(v, 26004);
  // Says three lines, holds two and a half: the two whole ones.
  std::vector<BYTE> cut = EtfAnswer(0x0306, code, 1, {0, 26, 2}, 5);
  cut.resize(cut.size() - 6);
  ASSERT_TRUE(ReadEtfAnswer(cut.data(), (int)cut.size(), &view));
  EXPECT_EQ(view.lines.size(), 2u);
  // A count far beyond the table, a negative one, and a head cut short.
  std::vector<BYTE> many = EtfAnswer(0x0306, code, 1, {0}, 5, 30000);
  ASSERT_TRUE(ReadEtfAnswer(many.data(), (int)many.size(), &view));
  EXPECT_EQ(view.lines.size(), 1u);
  std::vector<BYTE> negative = EtfAnswer(0x0306, code, 1, {0}, 5, 0);
  EtfPut<SHORT>(negative, 16, -3);
  ASSERT_TRUE(ReadEtfAnswer(negative.data(), (int)negative.size(), &view));
  EXPECT_TRUE(view.lines.empty());
  EXPECT_FALSE(ReadEtfAnswer(whole.data(), 19, &view));
}

class EtfTrendPageTest : public TrendPageFixture {
 protected:
  // An ETF of the Shanghai market, previous close 2.500.
  CStockInfo Etf() {
    CStockInfo etf = *Stock(0);
    etf.m_code.wMarketType = 0x1109;
    memcpy(etf.m_code.szCode, "510050", 6);
    etf.m_nPrevClose = 2500;
    return etf;
  }
};

// End steps an ETF's page from the volume ratio to its lines; the page then asks for them by id,
// takes the answer into its lines, and the ETF figure draws each line in its colour.
TEST_F(EtfTrendPageTest, AnEtfsPageAsksForItsLinesAndDrawsThem) {
  CStockInfo etf = Etf();
  CCutStockTrend page(nullptr, &etf, 0, TREND_SUB_VOLUME_RATIO);
  page.RecalcLayout(&kArea, nullptr, 0);
  page.OnKeyDown(VK_END, 1, 0, nullptr);
  ASSERT_EQ(page.GetSubFigureKind(), TREND_SUB_ETF);
  EXPECT_TRUE(page.GetEtfFigure()->IsShown());
  EXPECT_EQ(page.GetLowerFigure(), page.GetEtfFigure());
  CPtrArray packets;
  CArray<SHORT, SHORT> lengths;
  SHORT length = 0;
  BYTE* main = page.MakeRequests(nullptr, 9, &length, 0, 0, &packets, &lengths);
  std::vector<WORD> types;
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
    WORD type;
    memcpy(&type, packets[i], 2);
    types.push_back(type);
    if (type == 0x0306) {
      const auto* p = static_cast<const BYTE*>(packets[i]);
      EXPECT_EQ(ReadEtfRequestIds(p, lengths[i]), (std::vector<SHORT>{1, 0, 26}));
    }
    delete[] static_cast<BYTE*>(packets[i]);
  }
  (void)main;
  EXPECT_EQ(types, (std::vector<WORD>{0x0301, 0x0306, 0x0308}));
  // The lines of the answer; a line the page did not ask for and another stock's answer are left.
  const int points = 241;
  std::vector<BYTE> answer = EtfAnswer(0x0306, etf.m_code, GetRequesterId(&page), {0, 26, 5}, points);
  for (int n = 0; n < points; ++n) {
    EtfPut<int>(answer, 20 + 4 + 4 * (size_t)n, 2500 + n % 40);           // the price
    EtfPut<int>(answer, 20 + (4 + 4 * points) + 4 + 4 * (size_t)n, 2510);  // the IOPV
  }
  CodeInfo other = etf.m_code;
  other.szCode[5] = '9';
  const std::vector<BYTE> foreign = EtfAnswer(0x0306, other, GetRequesterId(&page), {26}, points);
  EXPECT_EQ(page.TakeAnswer(foreign.data(), (int)foreign.size()), 0);
  ASSERT_EQ(page.TakeAnswer(answer.data(), (int)answer.size()), 1);
  ASSERT_NE(page.GetEtfLines().GetLine(26), nullptr);
  EXPECT_EQ(page.GetEtfLines().GetLine(26)[100], 2510);
  EXPECT_EQ(page.GetEtfLines().GetLine(ETF_LINE_PRICE)[41], 2501);
  EXPECT_FALSE(page.GetEtfLines().HasLine(5));
  // The figure draws over as many minutes as the page holds: feed it the day's minutes.
  std::vector<BYTE> minutes(156 + 8 * (size_t)points, 0);
  EtfPut<WORD>(minutes, 0, 0x0301);
  minutes[2] = (BYTE)NextRequestSerial(0);
  EtfPut<DWORD>(minutes, 4, GetRequesterId(&page));
  memcpy(minutes.data() + 8, &etf.m_code, 8);
  EtfPut<SHORT>(minutes, 16, (SHORT)points);
  for (int n = 0; n < points; ++n) {
    EtfPut<int>(minutes, 156 + 8 * (size_t)n, 2500 + n % 40);
    EtfPut<DWORD>(minutes, 160 + 8 * (size_t)n, 1000u * (n + 1));
  }
  ASSERT_EQ(page.TakeAnswer(minutes.data(), (int)minutes.size()), 1);
  ASSERT_EQ(page.GetCount(), 241);
  ASSERT_EQ(page.TakeAnswer(answer.data(), (int)answer.size()), 1);
  TrendCanvas canvas(kArea.right, kArea.bottom);
  canvas.Paint(page);
  RECT plot = page.GetEtfFigure()->GetPlot();
  const COLORREF iopv = GetEtfLineColour(26)->color;
  const int y = page.GetEtfFigure()->ValueY(2510);
  const int x = page.GetEtfFigure()->PointX(100);
  EXPECT_EQ(canvas.dc.GetPixel(x, y), iopv) << "the IOPV line at its value";
  EXPECT_GT(y, plot.top);
  EXPECT_LT(y, plot.bottom);
  // Back with Home: the volume ratio again, and no ETF request.
  page.OnKeyDown(VK_HOME, 1, 0, nullptr);
  EXPECT_EQ(page.GetSubFigureKind(), TREND_SUB_VOLUME_RATIO);
  EXPECT_FALSE(page.GetEtfFigure()->IsShown());
}

// Other stocks never show the lines: End skips them, and a page record of kind 52 falls back.
TEST_F(EtfTrendPageTest, OnlyAnEtfHasLines) {
  CCutStockTrend page(nullptr, Stock(1), 0, TREND_SUB_ETF);
  EXPECT_NE(page.GetSubFigureKind(), TREND_SUB_ETF);
  page.RecalcLayout(&kArea, nullptr, 0);
  for (int i = 0; i < 5; ++i) {
    page.OnKeyDown(VK_END, 1, 0, nullptr);
    EXPECT_NE(page.GetSubFigureKind(), TREND_SUB_ETF);
  }
  page.ShowEtfLines(TRUE);
  EXPECT_NE(page.GetSubFigureKind(), TREND_SUB_ETF);
}

// The page's menu while it shows the lines is the line menu: 返回, the four groups of five levels
// and the IOPV, the lines the page draws checked; a choice ticks or unticks its line.
TEST_F(EtfTrendPageTest, TheLineMenuTicksTheLinesItNames) {
  CStockInfo etf = Etf();
  CCutStockTrend page(nullptr, &etf, 0, TREND_SUB_VOLUME_RATIO);
  page.RecalcLayout(&kArea, nullptr, 0);
  page.ShowEtfLines(TRUE);
  ASSERT_EQ(page.GetSubFigureKind(), TREND_SUB_ETF);
  const struct {
    const char* title;
    int first, count;
  } groups[] = {{"股份买盘价走势", 12, 5}, {"股份卖盘价走势", 17, 5}, {"ETF 买盘价走势", 2, 5}, {"ETF 卖盘价走势", 7, 5}, {"IOPV", 26, 1}};
  auto check = [&](const std::set<int>& ticked) {
    CMenu menu;
    page.BuildEtfMenu(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 6);
    EXPECT_EQ(menu.GetMenuItemID(0), (UINT)ID_BACK);
    for (int g = 0; g < 5; ++g) {
      CString title;
      menu.GetMenuString(g + 1, title, MF_BYPOSITION);
      EXPECT_EQ(title, CString(groups[g].title));
      CMenu* sub = menu.GetSubMenu(g + 1);
      ASSERT_NE(sub, nullptr);
      ASSERT_EQ(sub->GetMenuItemCount(), groups[g].count);
      for (int k = 0; k < groups[g].count; ++k) {
        const int id = groups[g].first + k;
        EXPECT_EQ(sub->GetMenuItemID(k), (UINT)id);
        EXPECT_EQ((sub->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0, ticked.count(id) == 1) << id;
      }
    }
  };
  check({26});
  page.OnEtfMenuCommand(14);
  page.OnEtfMenuCommand(8);
  EXPECT_TRUE(page.GetEtfLines().HasLine(14));
  check({8, 14, 26});
  page.OnEtfMenuCommand(26);
  EXPECT_FALSE(page.GetEtfLines().HasLine(26));
  check({8, 14});
}

}  // namespace
