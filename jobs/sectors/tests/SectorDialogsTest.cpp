// The range dialog, the batch dialog and the sectors of a stock on the headless desktop, over a
// small sector folder: what they tick and list, and what they hand over or write.
#include "jobs/sectors/BlockDialogs.h"
#include "jobs/sectors/SectorSets.h"
#include "jobs/sectors/SelectRangeDlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "chartbase/SectorLists.h"
#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "foundation/SectorFile.h"
#include "foundation/TextIntPair.h"
#include "globals/Messages.h"
#include "jobs/calc/FormulaCalc.h"
#include "jobs/sectors/tests/SectorFolder.h"
#include "market/tests/MarketFixture.h"
#include "pageframe/HostRoles.h"
#include "pageframe/tests/AnsweringDialogHost.h"

namespace {


// A window that keeps a stock range: it answers "Compile Data" 3 with its range and copies the
// range "Compile Data" 1 hands over.
struct RangeKeeper : CWnd {
  CPtrArray range;
  std::vector<std::pair<std::string, int>> received;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCompileData && wParam == 3) return (LRESULT)&range;
    if (message == g_nMsgCompileData && wParam == 1) {
      const auto* items = reinterpret_cast<const CPtrArray*>(lParam);
      for (INT_PTR i = 0; i < items->GetSize(); ++i) {
        const auto* item = static_cast<const TextIntPair*>(items->GetAt(i));
        received.emplace_back((LPCSTR)item->text, item->value);
      }
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class SectorDialogsTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    market = AddTestMarket(0x1100, {MakeTypeEntry("上证A股", 0x1101, 0, 3)},
                           {{0x1101, "600000", "浦发银行", "PFYH", 0}, {0x1101, "600001", "邯郸钢铁", "HDGT", 0}, {0x1101, "600002", "齐鲁石化", "QLSH", 0}});
    Write("Block/block.def", "[常用板块]\r\n银行=\r\n[行业板块]\r\n银行=\r\n");
    Write("Block/UsrDefblock.def", "[自定义板块]\r\n我的=\r\n");
    Write("Block/银行.blk", MemberFileBytes({"600000"}));
    Write("Block/我的.blk", MemberFileBytes({"600001", "600000"}));
    Write("Block/自选板块.blk", MemberFileBytes({"600000"}));
    BindHost<CDialogHost>(&host);
  }
  void TearDown() override {
    platform::desktop::Pump();
    BindHost<CDialogHost>(nullptr);
    MarketTest::TearDown();
  }
  void Write(const std::string& relative, const std::string& bytes) { WriteProgramFile(m_folder, relative, bytes); }
  std::string Read(const std::string& relative) { return ReadProgramFile(m_folder, relative); }
  static std::vector<std::string> Ticked(CSelectRangeDlg& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.m_list.GetItemCount(); ++i)
      if (d.IsTicked(i)) out.push_back((LPCSTR)d.m_list.GetItemText(i, 0));
    return out;
  }
  CStockList* market = nullptr;
  AnsweringDialogHost host;
};

TEST_F(SectorDialogsTest, FrequentSectorsAreTickedFromBothFilesAndStoredInTheUserFile) {
  CSelectRangeDlg dialog(nullptr);
  dialog.m_nMode = RANGEDLG_FREQUENT_SECTORS;
  ASSERT_TRUE(dialog.Create(IDD_SELECT_RANGE, nullptr));
  EXPECT_EQ(Ticked(dialog), (std::vector<std::string>{"银行"}));
  const std::string system = Read("Block/block.def");
  dialog.TickAll(FALSE);
  for (int i = 0; i < dialog.m_list.GetItemCount(); ++i)
    if (dialog.m_list.GetItemText(i, 0) == "我的") dialog.Tick(i, TRUE);
  dialog.OnOK();
  EXPECT_NE(Read("Block/UsrDefblock.def").find("[常用板块]\r\n我的="), std::string::npos);
  EXPECT_EQ(Read("Block/block.def"), system);
}

// The keeper's range ticks the items of the same type whose text begins its name; OK hands the
// ticked items over and fills the calculation stock set; nothing ticked is refused.
TEST_F(SectorDialogsTest, TheRangeDialogTicksTheKeepersRangeAndHandsTheNewOneOver) {
  RangeKeeper keeper;
  ASSERT_TRUE(keeper.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  TextIntPair a{"上证A股(全部)", 0x1101}, b{"我的", -1}, c{"银行", 0x1101};
  for (TextIntPair* item : {&a, &b, &c}) keeper.range.Add(item);
  {
    CSelectRangeDlg dialog(&keeper);
    ASSERT_TRUE(dialog.Create(IDD_SELECT_RANGE, &keeper));
    EXPECT_EQ(Ticked(dialog), (std::vector<std::string>{"上证A股", "我的"}));
    dialog.TickAll(FALSE);
    host.asked.clear();
    dialog.OnOK();
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_TRUE(keeper.received.empty());
    for (int i = 0; i < dialog.m_list.GetItemCount(); ++i)
      if (dialog.m_list.GetItemText(i, 0) == "我的") dialog.Tick(i, TRUE);
    dialog.OnOK();
  }
  EXPECT_EQ(keeper.received, (std::vector<std::pair<std::string, int>>{{"我的", -1}}));
  EXPECT_EQ(GetCalcStockCount(), 2);
  keeper.DestroyWindow();
}

// Two markets that both name a kind "A股": the list tells them apart by the market's name, and a
// range naming the kind alone (as the reports' default range does) ticks the one of its type.
TEST_F(SectorDialogsTest, TheRangeDialogTellsApartKindsTwoMarketsNameAlike) {
  AddAlikeNamedMarket(market);
  RangeKeeper keeper;
  ASSERT_TRUE(keeper.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  TextIntPair a{"A股", 0x1201};
  keeper.range.Add(&a);
  {
    CSelectRangeDlg dialog(&keeper);
    ASSERT_TRUE(dialog.Create(IDD_SELECT_RANGE, &keeper));
    std::set<std::string> kinds;  // the markets come in the table's order
    for (int i = 0; i < dialog.m_list.GetItemCount(); ++i)
      if ((int)dialog.m_list.GetItemData(i) != RANGE_SECTOR) kinds.insert((LPCSTR)dialog.m_list.GetItemText(i, 0));
    EXPECT_EQ(kinds, (std::set<std::string>{"上海A股", "深圳A股", "债券"}));
    EXPECT_EQ(Ticked(dialog), (std::vector<std::string>{"深圳A股"}));
    dialog.OnOK();
  }
  EXPECT_EQ(keeper.received, (std::vector<std::pair<std::string, int>>{{"深圳A股", 0x1201}}));
  keeper.DestroyWindow();
}

TEST_F(SectorDialogsTest, TheBatchAddsItsTickedStocksOnceToTheChosenSector) {
  CPtrArray rows;
  for (int i = 0; i < 3; ++i) rows.Add(market->GetStock(i));
  CBlockBatch batch(nullptr, &rows);
  ASSERT_TRUE(batch.Create(IDD_BLOCK_BATCH, nullptr));
  EXPECT_EQ(batch.m_list.GetItemCount(), 3);
  EXPECT_FALSE(batch.GetDlgItem(IDC_BATCH_ADD)->IsWindowEnabled());
  for (int item : {0, 2}) {
    LVITEM lv{};
    lv.mask = LVIF_IMAGE;
    lv.iItem = item;
    lv.iImage = 1;
    batch.m_list.SetItem(&lv);
  }
  batch.UpdateAddButton();
  EXPECT_TRUE(batch.GetDlgItem(IDC_BATCH_ADD)->IsWindowEnabled());
  const CString name("我的");
  EXPECT_EQ(batch.SendMessage(g_nMsgCompileData, 2, (LPARAM)&name), 1);
  // 600000 was there already; 600002 follows the members.
  EXPECT_EQ(Read("Block/我的.blk"), MemberFileBytes({"600001", "600000", "600002"}));
  batch.TickAll(FALSE);
  EXPECT_FALSE(batch.GetDlgItem(IDC_BATCH_ADD)->IsWindowEnabled());
  batch.DestroyWindow();
}

TEST_F(SectorDialogsTest, TheSectorsOfAStockCountOnlyKnownMembers) {
  Write("Block/我的.blk", MemberFileBytes({"600001", "600000", "999999"}));
  CTevBaseDialog* slot = nullptr;
  auto* window = new CBlockIncludeDlg(market->GetStock(0), nullptr);
  slot = window;
  window->m_ppOwnerSlot = &slot;
  ASSERT_TRUE(window->FillSectorList());
  CString caption;
  window->GetWindowText(caption);
  EXPECT_STREQ((LPCSTR)caption, "浦发银行(600000)所属板块");
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < window->m_list.GetItemCount(); ++i)
    rows.emplace_back((LPCSTR)window->m_list.GetItemText(i, 0), (LPCSTR)window->m_list.GetItemText(i, 1));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"自选板块", "1"}));
  EXPECT_NE(std::find(rows.begin(), rows.end(), std::pair<std::string, std::string>{"我的", "2"}), rows.end());
  EXPECT_FALSE(window->SetStock(nullptr));
  window->OnCancel();
  EXPECT_FALSE(window->IsWindowVisible());
  window->DestroyWindow();
  EXPECT_EQ(slot, nullptr);
}

// The classes of both definition files follow "全部板块股", user file first, a class of both
// listed twice; OK gives the chosen text, and nothing chosen keeps the dialog open.
TEST_F(SectorDialogsTest, TheSectorTypeDialogOffersAllSectorsThenTheClassesOfBothFiles) {
  Write("Block/UsrDefblock.def", "[自定义板块]\r\n我的=\r\n[行业板块]\r\n");
  auto items = [](CBlockSubTypeSelect& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.m_list.GetItemCount(); ++i) out.push_back((LPCSTR)d.m_list.GetItemText(i, 0));
    return out;
  };
  CBlockSubTypeSelect dialog(nullptr, "选择股票分类");
  ASSERT_TRUE(dialog.Create(IDD_BLOCK_SUBTYPE, nullptr));
  CString caption;
  dialog.GetWindowText(caption);
  EXPECT_STREQ((LPCSTR)caption, "选择股票分类");
  EXPECT_EQ(items(dialog), (std::vector<std::string>{"全部板块股", "自定义板块", "行业板块", "常用板块", "行业板块"}));
  EXPECT_EQ(dialog.m_list.GetNextItem(-1, LVNI_SELECTED), 0);
  dialog.m_list.SetItemState(0, 0, LVIS_SELECTED);
  dialog.OnOK();
  EXPECT_TRUE(dialog.m_strResult.IsEmpty());
  EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
  dialog.m_list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
  dialog.OnOK();
  EXPECT_EQ(dialog.m_strResult, "行业板块");
  if (::IsWindow(dialog.m_hWnd)) dialog.DestroyWindow();

  // Without either file only the whole market of sectors is offered, under the default caption.
  ::DeleteFile(m_folder.Windows("Block/UsrDefblock.def").c_str());
  ::DeleteFile(m_folder.Windows("Block/block.def").c_str());
  CBlockSubTypeSelect bare(nullptr);
  ASSERT_TRUE(bare.Create(IDD_BLOCK_SUBTYPE, nullptr));
  bare.GetWindowText(caption);
  EXPECT_STREQ((LPCSTR)caption, "板块类型选择");
  EXPECT_EQ(items(bare), std::vector<std::string>{"全部板块股"});
  bare.DestroyWindow();
}

// 板块组合计算 over two member files: each operation's result against a plain walk over the files'
// codes, the status line, striking results one by one and all at once, and the save that adds only
// what the target sector lacks.
TEST_F(SectorDialogsTest, TheCombinationDialogListsStrikesAndSavesItsResult) {
  const std::vector<const char*> first = {"600001", "600000"};
  const std::vector<const char*> second = {"600002", "999999", "600001"};  // 999999 is not listed
  Write("Block/乙.blk", MemberFileBytes(second));
  auto holds = [](const std::vector<const char*>& codes, const std::string& code) {
    for (const char* c : codes)
      if (code == c) return true;
    return false;
  };
  auto known = [&](const std::vector<const char*>& codes) {
    std::vector<std::string> out;
    for (const char* c : codes)
      if (std::string(c) != "999999") out.push_back(c);
    return out;
  };
  std::vector<std::string> expected[3];
  expected[0] = known(first);
  for (const std::string& code : known(second))
    if (!holds(first, code)) expected[0].push_back(code);
  for (const std::string& code : known(first))
    if (!holds(second, code)) expected[1].push_back(code);
  for (const std::string& code : known(second))
    if (holds(first, code)) expected[2].push_back(code);

  CBlockCalDlg dialog(nullptr);
  ASSERT_TRUE(dialog.Create(IDD_BLOCK_CALC, nullptr));
  auto enabled = [&](int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
  auto listed = [&] {
    std::vector<std::string> codes;
    for (int i = 0; i < dialog.m_results.GetItemCount(); ++i) codes.push_back((LPCSTR)dialog.m_results.GetItemText(i, 0));
    return codes;
  };
  auto status = [&] {
    CString text;
    dialog.GetDlgItemText(IDC_CALC_STATUS, text);
    return std::string(text);
  };
  EXPECT_FALSE(enabled(IDC_CALC_RUN));
  dialog.Calculate();
  EXPECT_EQ(host.asked, std::vector<std::string>{"请选择两个股票组合!"});
  const CString one("我的"), two("乙");
  dialog.m_nStage = 1;
  dialog.SendMessage(g_nMsgCompileData, 2, (LPARAM)&one);
  dialog.m_nStage = 2;
  dialog.SendMessage(g_nMsgCompileData, 2, (LPARAM)&two);
  for (BYTE operation = 0; operation < 3; ++operation) {
    SCOPED_TRACE(operation);
    dialog.m_nOperation = operation;
    dialog.Calculate();
    EXPECT_EQ(listed(), expected[operation]);
    char text[64];
    snprintf(text, sizeof text, "计算结果:共 %4d 只股票", (int)expected[operation].size());
    EXPECT_EQ(status(), text);
    EXPECT_EQ(enabled(IDC_CALC_STRIKE), !expected[operation].empty());
  }

  // Union again; "no" to striking everything keeps the results and counts them.
  dialog.m_nOperation = 0;
  dialog.Calculate();
  host.answers = {IDNO};
  dialog.StrikeResult();
  EXPECT_EQ(listed(), expected[0]);
  EXPECT_EQ(status(), "删除结果:还有    3 只股票");
  // Saved into 银行 (600000): only the stocks it lacks are appended.
  const CString target("银行");
  dialog.m_nStage = 3;
  EXPECT_EQ(dialog.SendMessage(g_nMsgCompileData, 2, (LPARAM)&target), 1);
  EXPECT_EQ(Read("Block/银行.blk"), MemberFileBytes({"600000", "600001", "600002"}));
  // Struck one by one, the last takes the buttons with it.
  while (dialog.m_results.GetItemCount() > 0) {
    EXPECT_TRUE(enabled(IDC_CALC_STRIKE));
    dialog.m_results.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dialog.StrikeResult();
  }
  EXPECT_FALSE(enabled(IDC_CALC_STRIKE));
  EXPECT_FALSE(enabled(IDC_CALC_SAVE));
  EXPECT_EQ(status(), "删除结果:还有    0 只股票");
  dialog.DestroyWindow();
}

}  // namespace
