// The star field on a sample market: its profile items, its one report request, the points an
// answer of the local store gives (y against the quote in the answer, read here), the ranges
// with their caps, the nearest star in value units, and the text export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/FileRoutines.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/tests/SettingsFixture.h"
#include "charts/special/StarField.h"
#include "charts/special/tests/TipHost.h"
#include "companions/RecvSend/CommNotice.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/SampleData.h"
#include "localdata/tests/SampleTreeCopy.h"
#include "market/CodeListFile.h"
#include "market/MarketTable.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "win32/RecordingDC.h"

namespace {

// Each test starts from a sample market of 12 stocks and an empty profile, then calls Open itself.
// Answer makes the page's request and has the local store answer it, and Deliver hands the bytes
// back as a finished transfer. Until Deliver has run the page has no answer to make stars from.
class StarFieldTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ResetLocalDataRoots();
    SampleDataSpec spec;
    spec.stocksPerMarket = 12;
    spec.firstDate = 20241202;
    sample_testing::MakeSampleDataOnce(m_folder.LinuxPath(), spec);
    // The roots are reset again and set up only after the sample files exist. The code lists come
    // next, since FindStock below needs them loaded.
    ResetLocalDataRoots();
    InitLocalDataRoots();
    LoadCodeListFiles();
    // The profile starts empty, so whatever items a test reads from it after Open were put there
    // by the page.
    WriteFile("Setting\\Merowlind.ini", "");
    stock = FindStock("600001", 0, FIND_CODE, FALSE);
    ASSERT_TRUE(stock);
    category.Clear();
    // The page takes its market from this code: the request test expects the stock's wMarketType
    // as the selector.
    category.code = stock->m_code;
  }
  void TearDown() override {
    // The page goes first because it was built with a pointer to the host, and while the folder
    // and data roots of the test still stand.
    page.reset();
    ResetLocalDataRoots();
    SettingsTest::TearDown();
  }
  void Open() {
    host.SetItem(&category);
    page = std::make_unique<CCutStarField>(&host);
    // Pixel positions in the tests come from this area, and the drawing test paints on a surface
    // of the same 800 by 600.
    const RECT area{0, 0, 800, 600};
    page->RecalcLayout(&area, &host, 0);
    page->LoadCategory(&category);
  }
  // The page's request answered by the local store and handed back to the page.
  std::vector<BYTE> Answer() {
    SHORT length = 0;
    BYTE* request = page->MakeRequests(nullptr, 7, &length, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(request);
    // EXPECT_TRUE only records a failure and runs on, so this return keeps a null request from
    // reaching the store.
    if (!request) return {};
    std::vector<std::vector<BYTE>> answers = ServeFromLocalStore(request, length);
    // With null packet lists MakeRequests returns the buffer itself, and the caller has to free it
    // with delete[].
    delete[] request;
    EXPECT_EQ(1u, answers.size());
    return answers.empty() ? std::vector<BYTE>() : answers[0];
  }
  void Deliver(std::vector<BYTE>& answer) {
    CommNotice notice{};
    notice.nStage = COMM_STAGE_COMPLETE;
    // The notice only points into the caller's vector, so the vector must live until OnCommData
    // returns.
    notice.pData = answer.data();
    notice.nReceived = (int)answer.size();
    page->OnCommData(&notice, nullptr);
  }

  CMainDataObject data;  // the program's stock lists by category
  TipHost host;
  CStockInfo* stock = nullptr;
  StockItemInfo category;
  std::unique_ptr<CCutStarField> page;
};

TEST_F(StarFieldTest, AFreshProfileGetsTheTwentyItemsAndThePriceChart) {
  Open();
  int x = 0, y = 0;
  page->GetAxisItems(&x, &y);
  EXPECT_EQ(11157, x);
  EXPECT_EQ(10049, y);
  const std::string profile = ReadFile("Setting\\Merowlind.ini");
  // The ends of both runs are checked: 29190 to 29199 and 29211 to 29220, ten ids each, which
  // makes the twenty of the test's name.
  EXPECT_NE(profile.find("29190=11151"), std::string::npos) << profile;
  EXPECT_NE(profile.find("29199=11199"), std::string::npos) << profile;
  EXPECT_NE(profile.find("29211=10055"), std::string::npos) << profile;
  EXPECT_NE(profile.find("29220=10072"), std::string::npos) << profile;
  // An entry whose value is 0 changes nothing; the rise preset writes both axes.
  WriteFile("Setting\\Merowlind.ini", profile + "[星空图Y]\r\n29225=0\r\n");
  // The call returns 1 although the axis stays at 10049, so the result alone does not tell that an
  // axis changed.
  EXPECT_EQ(1, page->ChooseItems(29225));
  page->GetAxisItems(&x, &y);
  EXPECT_EQ(10049, y);
  EXPECT_EQ(1, page->ChooseItems(29180));
  page->GetAxisItems(&x, &y);
  EXPECT_EQ(10057, y);
  // The choice must reach the file as well as the page, or it would be lost with the page.
  EXPECT_NE(ReadFile("Setting\\Merowlind.ini").find("Current=10057"), std::string::npos);
  EXPECT_TRUE(page->IsItemChosen(29180));
  EXPECT_FALSE(page->IsItemChosen(29179));
}

TEST_F(StarFieldTest, OneReportRequestBringsAStarPerShareSortedAcross) {
  Open();
  const int stocks = page->GetStockCount();
  ASSERT_GT(stocks, 2);
  SHORT length = 0;
  BYTE* request = page->MakeRequests(nullptr, 9, &length, 0, 0, nullptr, nullptr);
  ASSERT_TRUE(request);
  const RequestHead* head = reinterpret_cast<const RequestHead*>(request);
  EXPECT_EQ(0x0202, head->wType);
  // The 44 bytes are the 16-byte head and 28 bytes of body. The fields below are copied out with
  // memcpy, which needs no alignment of the byte buffer.
  EXPECT_EQ(44, length);
  SHORT kind;
  DWORD mask;
  WORD selector;
  memcpy(&kind, request + 16, 2);
  memcpy(&mask, request + 20, 4);
  memcpy(&selector, request + 28, 2);
  EXPECT_EQ(3, kind);
  // Bit 3 is the price, the same bit the answer is searched for further down.
  EXPECT_TRUE(mask & 0x08);
  EXPECT_EQ(stock->m_code.wMarketType, selector);
  delete[] request;

  std::vector<BYTE> answer = Answer();
  // An answer opens with 28 bytes: the 16-byte head, two mask words and a byte count. Anything
  // longer carries records.
  ASSERT_GT(answer.size(), 28u);
  Deliver(answer);
  const std::vector<StarPoint>& points = page->GetPoints();
  ASSERT_EQ((size_t)page->GetStockCount(), points.size());
  ASSERT_GT(points.size(), 2u);
  // The price of each stock as the answer carries it: its code, then one value per mask bit.
  DWORD main, extra;
  int bytes;
  memcpy(&main, answer.data() + 16, 4);
  memcpy(&extra, answer.data() + 20, 4);
  memcpy(&bytes, answer.data() + 24, 4);
  // Values stand in the order of the mask bits, so the price's slot is the number of set bits
  // below bit 3. A main mask of 0x0B (bits 0, 1 and 3) with no extra bits gives slot 2 and 3
  // values, hence records of 8 + 12 = 20 bytes with the price at offset 16.
  int values = 0, priceSlot = -1;
  for (int bit = 0; bit < 28; ++bit)
    if (main & (1u << bit)) {
      if (bit == 3) priceSlot = values;
      ++values;
    }
  for (int bit = 0; bit < 6; ++bit) values += (extra >> bit) & 1;
  ASSERT_GE(priceSlot, 0);
  const int item = 8 + 4 * values;
  int checked = 0;
  // The bound asks for a whole record, so a cut one at the end is never read.
  for (int at = 28; at + item <= (int)answer.size(); at += item) {
    CodeInfo code;
    int price;
    memcpy(&code, answer.data() + at, 8);
    memcpy(&price, answer.data() + at + 8 + 4 * priceSlot, 4);
    for (const StarPoint& p : points) {
      const CStockInfo* s = page->StockOf(p);
      if (!s || memcmp(&s->m_code, &code, 8) != 0) continue;
      const double y = p.y;  // the record is packed
      const int trend = p.trend;
      EXPECT_DOUBLE_EQ((double)price / GetPriceUnitOfCode(&code), y) << CString(code.szCode, 6).GetString();
      // The trend is 0 above the previous close, 1 below it and 2 when equal: with a close of
      // 1000, a price of 1010 gives 0 and 990 gives 1.
      EXPECT_EQ(price > s->m_nPrevClose ? 0 : price < s->m_nPrevClose ? 1 : 2, trend);
      ++checked;
    }
  }
  // The inner loop silently skips stars that match no record, so only this count shows that the
  // comparisons took place.
  EXPECT_EQ((int)points.size(), checked);
  for (size_t i = 1; i < points.size(); ++i) {
    const double before = points[i - 1].x, after = points[i].x;
    EXPECT_LE(before, after);
  }
  // The ranges cover the points.
  CDrawTStarField* figure = page->GetFigure();
  for (const StarPoint& p : points) {
    const double y = p.y;
    EXPECT_GE(y, figure->GetYMin());
    EXPECT_LE(y, figure->GetYMax());
  }
}

// Records made here: a share at +15% and one at -2%, with only the price asked for.
TEST_F(StarFieldTest, TheRiseAxisIsCappedAndTheNearestStarIsTakenInValueUnits) {
  Open();
  page->ChooseItems(29180);  // 涨盘: rise up, shares across
  CStockInfo* up = FindStock("600002", 0, FIND_CODE, FALSE);
  CStockInfo* down = FindStock("600003", 0, FIND_CODE, FALSE);
  ASSERT_TRUE(up && down);
  // With one value asked for, a record is an 8-byte code and a 4-byte price. The two records start
  // at 28 and 40, with their prices at 36 and 48.
  std::vector<BYTE> answer(28 + 2 * 12, 0);
  SHORT length = 0;
  BYTE* request = page->MakeRequests(nullptr, 3, &length, 0, 0, nullptr, nullptr);
  ASSERT_TRUE(request);
  // An answer repeats the head of its request, so the page can recognise these bytes as the reply
  // to what it just asked.
  memcpy(answer.data(), request, 16);  // the page's own head
  delete[] request;
  const DWORD mask = 0x08, none = 0;
  const int items = 24;
  memcpy(answer.data() + 16, &mask, 4);
  memcpy(answer.data() + 20, &none, 4);
  memcpy(answer.data() + 24, &items, 4);
  // A previous close of 1000 gives prices of 1150 and 980. The division drops fractions, which is
  // why the rise is compared with a tolerance.
  const int upPrice = up->m_nPrevClose * 115 / 100, downPrice = down->m_nPrevClose * 98 / 100;
  memcpy(answer.data() + 28, &up->m_code, 8);
  memcpy(answer.data() + 36, &upPrice, 4);
  memcpy(answer.data() + 40, &down->m_code, 8);
  memcpy(answer.data() + 48, &downPrice, 4);
  Deliver(answer);
  const std::vector<StarPoint>& points = page->GetPoints();
  // The market has more stocks, but only those with a record in the answer become stars.
  ASSERT_EQ(2u, points.size());
  CDrawTStarField* figure = page->GetFigure();
  // The cap limits the axis and not the star: the range ends at 11.1 while the star keeps its 15.
  EXPECT_DOUBLE_EQ(11.1, figure->GetYMax());
  // Stars are sorted across, so the order of the records does not tell which of the two is the
  // riser.
  const StarPoint* high = page->StockOf(points[0]) == up ? &points[0] : &points[1];
  const double rise = high->y;
  EXPECT_NEAR(15.0, rise, 0.01);
  // Drawn on the top edge of the plot, where a click finds it.
  const RECT plot = figure->GetPlotRect();
  const POINT at = figure->StarPosition(*high);
  EXPECT_EQ(plot.top, at.y);
  std::vector<int> found;
  EXPECT_GE(figure->FindPointsAt(found, at), 1);
  // The lambda asks the page anew at each call and so reads the stock of the latest selection.
  auto code = [&] { return CString(page->GetStock()->m_code.szCode, 6); };
  EXPECT_EQ(1, figure->SelectNearest(at));
  EXPECT_STREQ("600002", (LPCSTR)code());
  const POINT low = figure->StarPosition(*(high == &points[0] ? &points[1] : &points[0]));
  // Two pixels off in both directions still selects the lower star, so the click need not hit it
  // exactly.
  EXPECT_EQ(1, figure->SelectNearest(POINT{low.x + 2, low.y - 2}));
  EXPECT_STREQ("600003", (LPCSTR)code());
}

TEST_F(StarFieldTest, TheExportListsEveryStarWithItsValues) {
  Open();
  std::vector<BYTE> answer = Answer();
  Deliver(answer);
  ASSERT_FALSE(page->GetPoints().empty());
  const std::string path = Win("stars.txt");
  ASSERT_EQ(1, page->Export(path.c_str(), 1, nullptr));
  const std::string text = ReadFile("stars.txt");
  EXPECT_EQ(0u, text.find("标    题:星空图数据文本导出文件\r\n导出时间:"));
  EXPECT_NE(text.find("代码   \t名称   \t\t横轴数值\t纵轴数值\r\n"), std::string::npos);
  CString first;
  const StarPoint& p = page->GetPoints()[0];
  first.Format("%s\t", CString(page->StockOf(p)->m_code.szCode, 6).GetString());
  EXPECT_NE(text.find((LPCSTR)first), std::string::npos);
  // Seven line ends are fixed text and each star adds one, so 12 stars give 19.
  EXPECT_EQ((size_t)std::count(text.begin(), text.end(), '\n'), 7 + page->GetPoints().size());
  // An export that cannot finish leaves the file exported before.
  ASSERT_TRUE(CreateDirectory((path + WHOLE_FILE_TEMP_SUFFIX).c_str(), nullptr));
  // The directory just made occupies the temporary name the export writes to first, so that file
  // cannot be opened. The finished file is replaced only by a complete one and keeps its text.
  EXPECT_EQ(-1, page->Export(path.c_str(), 1, nullptr));
  EXPECT_EQ(ReadFile("stars.txt"), text);
}

// The value boxes run 100 pixels along the margins from the cursor, back from it near the plot's
// far ends, and show the values under the cursor (the linear map of the inset plot, worked out
// here); a click hands the stars under it to the host's tip with the page's name.
TEST_F(StarFieldTest, ValueBoxesFollowTheCursorAndAClickShowsTheStarsInTheHostsTip) {
  Open();
  std::vector<BYTE> answer = Answer();
  Deliver(answer);
  ASSERT_FALSE(page->GetPoints().empty());
  CDrawTStarField* figure = page->GetFigure();
  const RECT plot = figure->GetPlotRect();
  // A box turns back when fewer than 100 pixels remain ahead of the cursor. The last case tests
  // the edge: 150 pixels to the right leave the x box running forward, 99 below turn the y box up.
  struct Case {
    int x, y;
    bool backX, backY;
  } cases[] = {{plot.left + 20, plot.top + 30, false, false},
               {plot.right - 30, plot.bottom - 40, true, true},
               {plot.right - 150, plot.bottom - 99, false, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(1, page->OnMouseMove(0, c.x, c.y, nullptr));
    const RECT xBox = page->GetXLabelRect(), yBox = page->GetYLabelRect();
    EXPECT_EQ(c.backX ? c.x - 100 : c.x, xBox.left) << c.x;
    EXPECT_EQ(c.backX ? c.x : c.x + 100, xBox.right) << c.x;
    EXPECT_TRUE(xBox.top > plot.bottom && xBox.bottom <= plot.bottom + 20) << c.x;
    EXPECT_EQ(c.backY ? c.y - 100 : c.y, yBox.top) << c.y;
    EXPECT_EQ(c.backY ? c.y : c.y + 100, yBox.bottom) << c.y;
    EXPECT_TRUE(yBox.left >= 0 && yBox.right < plot.left) << c.y;
    // Values map onto the plot less 8 pixels at each side, hence the 16. In a plot 700 wide, 684
    // pixels span the range, and the first case, 20 from the edge, lies 12/684 of the way along.
    // Pixel rows grow downwards, so y is measured up from the bottom.
    const double left = plot.left + 8, width = plot.right - plot.left - 16;
    const double bottom = plot.bottom - 8, height = plot.bottom - plot.top - 16;
    const double xValue = figure->GetXMin() + (c.x - left) / width * (figure->GetXMax() - figure->GetXMin());
    const double yValue = figure->GetYMin() + (bottom - c.y) / height * (figure->GetYMax() - figure->GetYMin());
    CString x, y;
    x.Format("%.2f", xValue);
    y.Format("%.2f", yValue);
    EXPECT_STREQ(x, page->GetXText());
    EXPECT_STREQ(y, page->GetYText());
    // Drawn: each text inside its box.
    platform::DrawRecorder recorder;
    // The recorder and the surface are made anew for each case, so texts painted for an earlier
    // cursor position cannot satisfy the search.
    platform::RecordingDC dc(800, 600, RGB(0, 0, 0));
    page->PaintPage(CDC::FromHandle(dc));
    const platform::DrawCall* xCall = recorder.FindText((LPCSTR)x);
    const platform::DrawCall* yCall = recorder.FindText((LPCSTR)y);
    ASSERT_TRUE(xCall && yCall) << c.x;
    EXPECT_TRUE(xCall->rect.left >= xBox.left && xCall->rect.right <= xBox.right) << c.x;
    EXPECT_TRUE(yCall->rect.top >= yBox.top && yCall->rect.bottom <= yBox.bottom) << c.y;
  }
  EXPECT_TRUE(host.tips.empty()) << "moving the mouse shows no tip";

  const StarPoint star = page->GetPoints()[page->GetPoints().size() / 2];
  const POINT at = figure->StarPosition(star);
  ASSERT_EQ(1, page->OnLButtonDown(0, at.x, at.y, nullptr));
  ASSERT_EQ(1u, host.tips.size());
  EXPECT_STREQ("星空图", host.tips[0].title);
  const CString code = "代码:" + CString(page->StockOf(star)->m_code.szCode, 6) + "\r\n";
  // The code is searched for and not compared with the whole text, since other stars may lie under
  // the same pixel and be listed too.
  EXPECT_GE(host.tips[0].target.Find(code), 0) << (LPCSTR)host.tips[0].target;
  EXPECT_STREQ(host.tips[0].target, page->GetTipText());
}

}  // namespace
