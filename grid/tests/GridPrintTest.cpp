// Printing a grid to the layer's PDF printer: every visible column, the last one included, the
// default title, the footer's page count, and a row taller than a page split over pages of its own.
#include <string>

#include "grid/tests/GridTestSupport.h"
#include "mfc/PrintInfo.h"
#include "testing/TempFolder.h"
#include "uikit/TevPrintWnd.h"
#include "win32/RecordingDC.h"

using gridtest::GridFixture;

namespace {

struct PrintTest : GridFixture {
  platform::TempFolder folder;

  void SetUp() override {
    Make(400, 200, {10058, 10049, 10047}, 3);
    Column(0, {"600000", "600001", "600002"});
    Column(1, {" 10.50", " 9.80", " 5.00"});
    Column(2, {"浦发银行", "白云机场", "东风汽车"});
    GetPrintPageLayout()->title.Empty();
  }
  // Prints the grid; the calls drawn while printing.
  std::vector<platform::DrawCall> Print(BOOL* ok = nullptr) {
    platform::DrawRecorder recorder;
    HDC handle = ::CreateDC("WINSPOOL", "PDF", nullptr, nullptr);
    EXPECT_NE(handle, nullptr);
    CDC dc;
    dc.Attach(handle);
    CPrintDialog dialog(FALSE);
    const BOOL printed = grid->PrintTo(&dc, dialog, folder.Windows("grid.pdf").c_str());
    if (ok) *ok = printed;
    dc.Detach();
    ::DeleteDC(handle);
    return recorder.Calls();
  }
  static bool Drew(const std::vector<platform::DrawCall>& calls, const std::string& text) {
    for (const auto& call : calls)
      if (call.kind == platform::DrawKind::Text && call.text.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(PrintTest, EveryVisibleColumnIsPrintedWithTitleAndFooter) {
  BOOL ok = FALSE;
  const auto calls = Print(&ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(CQvGridCtrl::GetPrintPageCount(), 1);
  EXPECT_TRUE(Drew(calls, "600001"));
  EXPECT_TRUE(Drew(calls, "东风汽车"));  // the last visible column
  EXPECT_TRUE(Drew(calls, "报价表"));
  EXPECT_TRUE(Drew(calls, "第 1 页,共 1 页"));
}

TEST_F(PrintTest, ARowTallerThanThePageIsSplitNotDropped) {
  grid->SetRowHeight(2, 800);
  const auto calls = Print();
  EXPECT_GE(CQvGridCtrl::GetPrintPageCount(), 3);  // row 1, then row 2 over two pages at least
  EXPECT_TRUE(Drew(calls, "白云机场"));
  EXPECT_TRUE(Drew(calls, "东风汽车"));
}

TEST_F(PrintTest, TheLayoutTitleReplacesTheDefault) {
  GetPrintPageLayout()->title = "我的报表";
  const auto calls = Print();
  GetPrintPageLayout()->title.Empty();
  EXPECT_TRUE(Drew(calls, "我的报表"));
  EXPECT_FALSE(Drew(calls, "报价表"));
}

}  // namespace
