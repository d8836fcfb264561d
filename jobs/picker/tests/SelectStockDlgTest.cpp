// The stock picker on the headless desktop over a two-type market and a sector folder: what each
// tab lists and what a choice gives back in each mode.
#include "jobs/picker/SelectStockDlg.h"

#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "foundation/SectorFile.h"
#include "formula/StockItemInfo.h"
#include "market/tests/MarketFixture.h"

namespace {

class SelectStockDlgTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    // The last two numbers of a type entry are its first stock and its count: the first type
    // covers stocks 0 and 1, the second covers stock 2.
    market = AddTestMarket(0x1100, {MakeTypeEntry("上证A股", 0x1101, 0, 2), MakeTypeEntry("上证B股", 0x1102, 2, 1)},
                           {{0x1101, "600000", "浦发银行", "PFYH", 0}, {0x1101, "600001", "邯郸钢铁", "HDGT", 0}, {0x1102, "900901", "云赛B股", "YSBG", 0}});
    const std::string path = m_folder.Windows("Block/block.def");
    CreateFolderPath(path.c_str());
    // One section with one key gives the picker's tree a single root with a single child, and
    // gives the system sector list the one name 银行.
    const std::string def = "[行业板块]\r\n银行=\r\n";
    ASSERT_TRUE(WriteFileWhole(path.c_str(), def.data(), def.size()));
  }
  void TearDown() override {
    // Handles messages still in the queue while the market they may refer to exists; the base
    // class takes it down next.
    platform::desktop::Pump();
    MarketTest::TearDown();
  }
  static std::vector<std::string> Rows(CListCtrl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back((LPCSTR)list.GetItemText(i, 0));
    return out;
  }
  CStockList* market = nullptr;
};

TEST_F(SelectStockDlgTest, SeveralSelectedStocksOfACategoryGoToTheCallersArray) {
  CPtrArray chosen;
  CSelectStockDlg picker(nullptr);
  picker.m_nMode = PICK_SEVERAL;
  picker.m_pResultArray = &chosen;
  // Create runs OnInitDialog just as a modal start would, so the mode and the array have to be set
  // before it and the lists are filled right after it.
  ASSERT_TRUE(picker.Create(IDD_SELECT_STOCK, nullptr));
  CString title;
  picker.GetWindowText(title);
  EXPECT_STREQ((LPCSTR)title, "选择股票");
  EXPECT_EQ(picker.GetTabCount(), 3);
  EXPECT_EQ(Rows(picker.m_groupList), (std::vector<std::string>{"上证A股", "上证B股"}));
  // The first category is selected on opening, so its stocks are listed without a click.
  EXPECT_EQ(Rows(picker.m_stockList), (std::vector<std::string>{"浦发银行", "邯郸钢铁"}));
  // Changing the row's state is enough: the list reports it to the dialog, which calls
  // ShowGroupRow.
  picker.m_groupList.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(Rows(picker.m_stockList), (std::vector<std::string>{"云赛B股"}));
  // Brings the two stocks back and also sets the selection mark, without which OnOK would deliver
  // nothing.
  picker.ShowGroupRow(0);
  for (int row : {0, 1}) picker.m_stockList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  picker.OnOK();
  ASSERT_EQ(chosen.GetSize(), 2);
  // The array holds the market's own objects, not copies.
  EXPECT_EQ(chosen[0], market->GetStock(0));
  EXPECT_EQ(chosen[1], market->GetStock(1));
}

TEST_F(SelectStockDlgTest, ASingleChoiceWritesTheCodeAndTheGroupModeTheSector) {
  StockItemInfo result;
  {
    CSelectStockDlg picker(nullptr);
    picker.m_nMode = PICK_SINGLE;
    picker.m_pResult = &result;
    ASSERT_TRUE(picker.Create(IDD_SELECT_STOCK, nullptr));
    EXPECT_TRUE(picker.ChooseStock(market->GetStock(2)));
    EXPECT_EQ(memcmp(&result.code, &market->GetStock(2)->m_code, sizeof result.code), 0);
    picker.DestroyWindow();
  }
  {
    StockItemInfo group;
    // Kind 0x200 asks for the system sectors, so the list comes from block.def.
    group.flags = 0x200;
    CSelectStockDlg picker(nullptr);
    picker.m_nMode = PICK_GROUP;
    picker.m_pResult = &group;
    ASSERT_TRUE(picker.Create(IDD_SELECT_STOCK, nullptr));
    EXPECT_EQ(Rows(picker.m_groupList), (std::vector<std::string>{"银行"}));
    // The result is filled by showing the row; neither OK nor ChooseStock is needed in this mode.
    picker.ShowGroupRow(0);
    EXPECT_EQ(group.code.wMarketType, 0x1401);
    EXPECT_STREQ(group.name, "银行");
    picker.DestroyWindow();
  }
}

// Two markets that both name a kind "A股": the rows tell them apart by the market's name, a kind
// only one market has keeps its own name.
TEST_F(SelectStockDlgTest, CategoriesSharedByTwoMarketsCarryTheMarketsName) {
  AddAlikeNamedMarket(market);
  CSelectStockDlg picker(nullptr);
  picker.m_nMode = PICK_SINGLE;
  ASSERT_TRUE(picker.Create(IDD_SELECT_STOCK, nullptr));
  EXPECT_EQ(Rows(picker.m_groupList), (std::vector<std::string>{"上海A股", "上证B股", "深圳A股", "债券"}));
  // Row 2 finds its stocks by stock type, so the first market's similarly named kind adds none.
  picker.m_groupList.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(Rows(picker.m_stockList), (std::vector<std::string>{"平安银行"}));
  picker.DestroyWindow();
}

}  // namespace
