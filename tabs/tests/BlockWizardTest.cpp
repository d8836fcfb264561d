// The sector wizard: the classes and sectors of step 1, the stocks of step 2, and what 完成 writes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/CodeInfo.h"
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "tabs/BlockWizard.h"
#include "tabs/tests/TabsSampleTree.h"
#include "testing/ModalWatch.h"
#include "testing/TempFolder.h"

namespace desk = platform::desktop;

namespace {

struct BlockWizardTest : ::testing::Test {
  static inline platform::TempFolder* s_folder = nullptr;
  platform::TempFolder& folder = *s_folder;
  PAKBlockWIZDlg* wizard = nullptr;
  // Boxes that open while a test drives the wizard: their texts are kept and they are answered OK.
  platform::ModalWatch boxes{platform::ModalWatch::Ending::Ok};

  static void SetUpTestSuite() { s_folder = tabs_testing::MakeSampleTree(10); }
  static void TearDownTestSuite() { tabs_testing::DropSampleTree(s_folder); }
  void SetUp() override {
    folder.MakeFolder("Block");
    folder.Write("Block/block.def", "[行业]\r\n钢铁=\r\n煤炭=\r\n");
    for (const char* name : {"钢铁", "煤炭", "自选板块"}) WriteSector(name, Sector({}));
  }
  void TearDown() override {
    if (wizard && ::IsWindow(wizard->m_hWnd)) wizard->DestroyWindow();
    delete wizard;
    desk::Pump();
  }
  void Open(LPCSTR sectorClass, LPCSTR name) {
    wizard = new PAKBlockWIZDlg;
    wizard->m_strBlockClass = sectorClass;
    wizard->m_strBlockName = name;
    ASSERT_TRUE(wizard->Create(10263, nullptr));
  }
  // Sector files by their (GBK) names, through the platform's own paths.
  static void WriteSector(const char* name, const std::string& bytes) {
    CFile file;
    ASSERT_TRUE(file.Open(GetSpecialPath(SF_BLOCK) + name + ".blk", CFile::modeCreate | CFile::modeWrite));
    file.Write(bytes.data(), (UINT)bytes.size());
  }
  static std::string ReadSector(const char* name) {
    CFile file;
    if (!file.Open(GetSpecialPath(SF_BLOCK) + name + ".blk", CFile::modeRead)) return "missing";
    std::string bytes((size_t)file.GetLength(), '\0');
    file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
  }
  static std::string Sector(const std::vector<CodeInfo>& codes) {
    std::string bytes(4, '\0');
    const LONG magic = 888;
    memcpy(bytes.data(), &magic, 4);
    for (const CodeInfo& code : codes) bytes.append((const char*)&code, sizeof code);
    return bytes;
  }
  std::vector<std::string> Rows(CListCtrl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back((LPCSTR)list.GetItemText(i, 0));
    return out;
  }
};

TEST_F(BlockWizardTest, StepOneOffersTheClassesAndTheSectorsOfTheChosenClass) {
  Open("全部板块", "");
  PAKBlockPPageBlock& page = wizard->m_blockPage;
  EXPECT_EQ(Rows(page.m_classes), (std::vector<std::string>{"自定义板块", "全部板块", "行业"}));
  EXPECT_EQ(page.m_classes.GetSelectionMark(), 1);
  // Every sector file of the folder but 自选板块.
  const std::vector<std::string> files = Rows(page.m_blocks);
  const std::set<std::string> listed(files.begin(), files.end());
  EXPECT_EQ(listed.size(), files.size());
  EXPECT_TRUE(listed.count("钢铁") && listed.count("煤炭"));
  EXPECT_FALSE(listed.count("自选板块"));

  // Choosing another class lists its sectors; the user's own class starts with 自选板块.
  CString text = "自定义板块";
  page.OnListNotify(16, (LPARAM)&text);
  EXPECT_EQ(Rows(page.m_blocks), (std::vector<std::string>{"自选板块"}));
  text = "行业";
  page.OnListNotify(16, (LPARAM)&text);
  EXPECT_EQ(Rows(page.m_blocks).size(), 2u);

  // Step 1 -> 2 needs a name; the buttons and captions follow the step.
  EXPECT_FALSE(wizard->GetDlgItem(IDOK)->IsWindowEnabled());
  page.m_strBlockName.Empty();
  page.UpdateData(FALSE);
  EXPECT_FALSE(wizard->OnNext());
  EXPECT_EQ(boxes.met.size(), 1u);  // "请输入或选择维护的板块"
  text = "钢铁";
  page.OnListNotify(8, (LPARAM)&text);
  EXPECT_TRUE(wizard->OnNext());
  CString caption;
  wizard->GetWindowText(caption);
  EXPECT_EQ(caption, "钢铁维护");
  EXPECT_TRUE(wizard->GetDlgItem(IDOK)->IsWindowEnabled());
  EXPECT_FALSE(wizard->GetDlgItem(12324)->IsWindowEnabled());
  wizard->OnBack();
  wizard->GetWindowText(caption);
  EXPECT_EQ(caption, "选择板块");
}

TEST_F(BlockWizardTest, ANewSectorIsWrittenWholeAndRegisteredInItsClass) {
  Open("自定义板块", "");
  wizard->m_blockPage.OnNewBlock();
  wizard->m_blockPage.SetDlgItemText(10370, "新板块");
  ASSERT_TRUE(wizard->OnNext());

  // 上证A股's stocks, from the market's list itself.
  PAKBlockPPageT& stocks = wizard->m_stockPage;
  int kind = -1;
  for (int i = 0; i < stocks.m_markets.GetCount(); ++i)
    if (stocks.m_markets.GetItemData(i) == 0x1101) kind = i;
  ASSERT_GE(kind, 0);
  stocks.m_markets.SetCurSel(kind);
  stocks.OnMarketChanged();
  std::vector<CodeInfo> expected;
  CStockList* market = GetMarketList(0x1100);
  ASSERT_NE(market, nullptr);
  for (int i = 0; i < market->GetCount(); ++i)
    if (market->GetStock(i) && market->GetStock(i)->m_code.wMarketType == 0x1101) {
      CodeInfo code{};
      memcpy(&code, &market->GetStock(i)->m_code, sizeof code);
      expected.push_back(code);
    }
  ASSERT_GE(expected.size(), 3u);
  ASSERT_EQ(stocks.m_found.GetCount(), (int)expected.size());

  // A filter on the code narrows the list to the codes that hold the text.
  const std::string part = std::string(expected[1].szCode, 6).substr(3);
  stocks.m_filter.SetWindowText(part.c_str());
  for (int i = 0; i < stocks.m_found.GetCount(); ++i) {
    CString text;
    stocks.m_found.GetText(i, text);
    EXPECT_NE(std::string((LPCSTR)text).substr(0, 6).find(part), std::string::npos);
  }
  stocks.m_filter.SetWindowText("");

  stocks.OnAddAll();
  EXPECT_EQ(stocks.m_found.GetCount(), 0);
  stocks.m_selected.SetCurSel(0);
  stocks.OnRemove();  // the first goes back
  ASSERT_TRUE(wizard->OnFinish());

  // The codes as bytes: the magic, then every chosen stock once, in list order.
  const std::vector<CodeInfo> kept(expected.begin() + 1, expected.end());
  EXPECT_EQ(ReadSector("新板块"), Sector(kept));
  EXPECT_NE(folder.Read("Block/UsrDefblock.def").find("新板块"), std::string::npos);
  EXPECT_TRUE(boxes.met.empty());
}

TEST_F(BlockWizardTest, NamesThatWouldLeaveTheSectorFolderAreRefused) {
  Open("自定义板块", "");
  for (const char* name : {"..\\系统", "a/b", "c:x", "..", "   "}) {
    SCOPED_TRACE(name);
    wizard->m_blockPage.OnNewBlock();
    wizard->m_blockPage.SetDlgItemText(10370, name);
    boxes.Clear();
    EXPECT_FALSE(wizard->OnNext());
    EXPECT_FALSE(wizard->OnFinish());
    EXPECT_EQ(boxes.met.size(), 2u);
  }
  EXPECT_EQ(ReadSector("..\\系统"), "missing");
  // An existing sector loads its stocks; an emptied list empties it.
  const CStockInfo* one = GetMarketList(0x1100)->GetStock(0);
  CodeInfo code{};
  memcpy(&code, &one->m_code, sizeof code);
  WriteSector("钢铁", Sector({code, code}));
  CString text = "行业";
  wizard->m_blockPage.OnListNotify(16, (LPARAM)&text);
  text = "钢铁";
  wizard->m_blockPage.OnListNotify(8, (LPARAM)&text);
  ASSERT_TRUE(wizard->OnNext());
  EXPECT_EQ(wizard->m_stockPage.m_selected.GetCount(), 1);  // a code twice is listed once
  // Back and forward again with the same sector keeps the list as the user left it.
  wizard->m_stockPage.m_selected.SetCurSel(0);
  wizard->m_stockPage.OnRemove();
  wizard->OnBack();
  ASSERT_TRUE(wizard->OnNext());
  EXPECT_EQ(wizard->m_stockPage.m_selected.GetCount(), 0);
  wizard->m_stockPage.LoadBlockStocks("钢铁");
  wizard->m_stockPage.OnRemoveAll();
  ASSERT_TRUE(wizard->OnFinish());
  EXPECT_EQ(ReadSector("钢铁"), Sector({}));
}

// Opened on a sector (as the sector manager opens it), the wizard lists that sector's stocks on
// step 2, so finishing at once keeps the sector as it was.
TEST_F(BlockWizardTest, ASectorTheOpenerChoseIsLoadedBeforeItCanBeSaved) {
  const CStockInfo* one = GetMarketList(0x1100)->GetStock(1);
  CodeInfo code{};
  memcpy(&code, &one->m_code, sizeof code);
  WriteSector("煤炭", Sector({code}));
  Open("行业", "煤炭");
  ASSERT_TRUE(wizard->OnNext());
  EXPECT_EQ(wizard->m_stockPage.m_selected.GetCount(), 1);
  ASSERT_TRUE(wizard->OnFinish());
  EXPECT_EQ(ReadSector("煤炭"), Sector({code}));
}

}  // namespace
