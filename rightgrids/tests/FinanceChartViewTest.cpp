// The finance chart view: one item a year from the finance answer, the charts bound to the items
// from the scroll position, paging by keys and the wheel, the caption, and answers it must not take.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chartbase/RequestBatch.h"
#include "display/Desktop.h"
#include "pages/PageFrameLink.h"
#include "resources/Resource.h"
#include "rightgrids/QvGraphicFinanceView.h"
#include "rightgrids/tests/RightGridFixture.h"
#include "win32/RecordingDC.h"

namespace {

using namespace rightgridtest;

std::vector<BYTE> Item(int date, float first) {
  std::vector<BYTE> item(160, 0);
  memcpy(item.data(), &date, 4);
  for (int k = 0; k < 39; ++k) {
    const float value = first + k;
    memcpy(item.data() + 4 + 4 * k, &value, 4);
  }
  return item;
}

TEST(FinanceChartItems, KeepTheLastItemOfEachYear) {
  struct Case {
    const char* what;
    std::vector<int> dates;
    std::vector<int> kept;
  } cases[] = {
      {"year ends", {20031231, 20040630, 20041231, 20050331}, {20031231, 20041231, 20050331}},
      {"an earlier year stays in the run", {20040630, 20031231, 20050331}, {20031231, 20050331}},
      {"one item", {20040630}, {20040630}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<BYTE>> items;
    for (int date : c.dates) items.push_back(Item(date, 1));
    CQvGraphicFinanceView::KeepYearEnds(items);
    std::vector<int> dates;
    for (const auto& item : items) dates.push_back(*reinterpret_cast<const int*>(item.data()));
    EXPECT_EQ(dates, c.kept);
  }
}

struct FinanceChartViewTest : RightGridFixture {
  CQvGraphicFinanceView* view = nullptr;
  CStockInfo* stock = nullptr;

  void SetUp() override {
    RightGridFixture::SetUp();
    stock = Stock(0x1101, "600000");
    ASSERT_NE(stock, nullptr);
    view = new CQvGraphicFinanceView;
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 600), &parent, 1, nullptr));
    view->SetStock(stock, 1);
  }
  void Answer(const std::vector<std::vector<BYTE>>& items, BYTE serial, WORD type = 0x0802) {
    Packet p(20 + 160 * items.size());
    p.Put<WORD>(0, type).Put<BYTE>(2, serial).Put<SHORT>(16, (SHORT)items.size());
    for (size_t i = 0; i < items.size(); ++i) memcpy(p.bytes.data() + 20 + 160 * i, items[i].data(), 160);
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = notice.nReceived = (int)p.bytes.size();
    notice.pData = p.bytes.data();
    view->DispatchAnswer(0, &notice);
  }
  std::string Title(int figure) { return std::string(view->GetFigure(figure)->GetTitleText()); }
  BYTE Serial() { return (BYTE)NextRequestSerial(0); }
};

TEST_F(FinanceChartViewTest, TheAnswerFillsTheChartsAndScrollingRebindsThem) {
  Answer({Item(20031231, 100), Item(20041231, 200), Item(20050630, 300)}, Serial());
  ASSERT_EQ(view->GetItemCount(), 3);
  // Position 0 shows item 1 (应收款, thousands of yuan), position 1 item 22 (主营收入).
  EXPECT_EQ(Title(0).rfind("应收款", 0), 0u) << Title(0);
  EXPECT_EQ(Title(1).rfind("主营收入", 0), 0u) << Title(1);
  ASSERT_EQ(view->GetFigure(1)->GetItemCount(), 3);
  // Item 22 is float 22 of each item: first + 21.
  EXPECT_DOUBLE_EQ(view->GetFigure(1)->GetItem(2)->value, 300 + 21);
  EXPECT_EQ(view->GetFigure(1)->GetItem(2)->date, 20050630);

  // End: position 18 (item 18, 长期负债) first, the two below it empty.
  view->OnKeyDown(VK_END, 1, 0);
  EXPECT_EQ(view->GetFirstItem(), 18);
  EXPECT_EQ(Title(0).rfind("长期负债", 0), 0u) << Title(0);
  EXPECT_EQ(Title(1), "");
  EXPECT_EQ(view->GetFigure(2)->GetItemCount(), 0);
  // A wheel notch forward is a page up; Home goes back to the top.
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(view->GetFirstItem(), 15);
  view->OnKeyDown(VK_HOME, 1, 0);
  EXPECT_EQ(view->GetFirstItem(), 0);
  view->OnKeyDown(VK_UP, 1, 0);
  EXPECT_EQ(view->GetFirstItem(), 0);
}

TEST_F(FinanceChartViewTest, AnswersOfAnotherSerialOrTypeOrWithoutItemsAreIgnored) {
  Answer({Item(20041231, 1)}, (BYTE)(Serial() + 1));
  Answer({Item(20041231, 1)}, Serial(), 0x0801);
  Answer({}, Serial());
  EXPECT_EQ(view->GetItemCount(), 0);
  // A count beyond the bytes takes only the whole items that came.
  Packet p(20 + 160 + 50);
  p.Put<WORD>(0, 0x0802).Put<BYTE>(2, Serial()).Put<SHORT>(16, 40);
  p.Put<int>(20, 20041231);
  CommNotice notice{};
  notice.nStage = 4;
  notice.nTotal = notice.nReceived = (int)p.bytes.size();
  notice.pData = p.bytes.data();
  view->DispatchAnswer(0, &notice);
  EXPECT_EQ(view->GetItemCount(), 1);
}

// A stock without statements (an index, say) says so in words over the empty charts; the words go
// once the statements come.
TEST_F(FinanceChartViewTest, WithoutStatementsThePageSaysSo) {
  auto painted = [&] {
    platform::DrawRecorder recorder(view->m_hWnd);
    view->Invalidate();
    view->UpdateWindow();
    return recorder.FindText(kNoFinanceData) != nullptr;
  };
  EXPECT_TRUE(painted());
  Answer({}, Serial());
  EXPECT_TRUE(painted());
  Answer({Item(20041231, 5)}, Serial());
  ASSERT_EQ(view->GetItemCount(), 1);
  EXPECT_FALSE(painted());
}

TEST_F(FinanceChartViewTest, TheCaptionNamesTheStockAndThePage) {
  const std::string name = std::string(stock->GetName()), code = std::string(stock->GetCode());
  EXPECT_EQ(std::string(view->GetCaptionText()), name + " " + code + " - 多股财务图");
  CStockInfo nameless = *stock;
  memset(nameless.m_code.szCode, 0, 6);
  view->SetStock(&nameless, 1);
  EXPECT_EQ(std::string(view->GetCaptionText()), name + " - 多股财务图");
}

// 导出文件 over the view asks the export dialog for a picture file (mode 4) and, confirmed, writes
// the view as it draws: a 32-bit bitmap of the page, bars and all.
CString g_picturePath;
int g_pictureMode = 0;
BOOL PictureDialog(int mode, CWnd*, CString* path, int* kind) {
  g_pictureMode = mode;
  *path = g_picturePath;
  *kind = 0;
  return TRUE;
}

// The view paints its whole client: its drawing units are the client's pixels.
TEST_F(FinanceChartViewTest, ThePaintCoversTheWholeClient) {
  CClientDC dc(view);
  view->OnPrepareDC(&dc);
  CRect client;
  view->GetClientRect(&client);
  CRect logical = client;
  dc.DPtoLP(&logical);
  EXPECT_EQ(logical, client);
}

TEST_F(FinanceChartViewTest, TheExportWritesTheViewsPictureToTheChosenFile) {
  struct Probe : CCmdUI {
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  } probe;
  probe.m_nID = ID_EXPORT_FILE;
  EXPECT_TRUE(view->UpdateCommand(&probe));
  EXPECT_EQ(probe.enabled, 0) << "no export dialog to name the file";
  GetPageLayerServices().runExportDialog = PictureDialog;
  probe.enabled = -1;
  EXPECT_TRUE(view->UpdateCommand(&probe));
  EXPECT_EQ(probe.enabled, 1);
  Answer({Item(20031231, 100), Item(20041231, 200), Item(20050630, 300)}, Serial());
  g_picturePath = folder.Windows("finance.bmp").c_str();
  platform::desktop::PressKey('Y');  // the confirmation
  view->ExportData();
  GetPageLayerServices().runExportDialog = nullptr;
  EXPECT_EQ(g_pictureMode, 4);
  ASSERT_TRUE(folder.Exists("finance.bmp"));
  const std::string written = folder.Read("finance.bmp");
  ASSERT_GT(written.size(), 54u);
  EXPECT_EQ(written.substr(0, 2), "BM");
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  memcpy(&width, written.data() + 18, 4);
  memcpy(&height, written.data() + 22, 4);
  memcpy(&bits, written.data() + 28, 2);
  // As many pixels as the page measures in logical units: at least the view.
  EXPECT_GE(width, 400);
  EXPECT_GE(std::abs(height), 600);
  EXPECT_EQ(bits, 32);
  EXPECT_EQ(written.size(), 54u + (size_t)width * std::abs(height) * 4u);
  EXPECT_NE(written.find_first_not_of(written[54], 54), std::string::npos) << "one colour only";
}

}  // namespace
