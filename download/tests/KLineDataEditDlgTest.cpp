// The K-line data editor against a chart's bars: a bar shown, changed, inserted and deleted as the
// Part's examples give them, an edit of bars that came anew dropped, files saved whole and refused
// when damaged, and the chart's going closing the editor.
#include "download/KLineDataEditDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartbase/KLineBarEdit.h"
#include "globals/Messages.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/StockFind.h"
#include "mfc/File.h"

namespace {

// A chart as the editor sees one: its bars, cursor and period.
class ChartBars : public CKLineBarEditTarget {
 public:
  int GetEditPeriodKind() const override { return period; }
  CStockInfo* GetEditStock() const override { return stock; }
  std::vector<KLineRecord> GetEditBars() const override { return bars; }
  std::vector<KLineRecord> GetShownEditBars() const override { return bars; }
  int GetEditCursorBar() const override { return cursor; }
  int GetEditGeneration() const override { return generation; }
  void ReplaceEditBars(const std::vector<KLineRecord>& b, BOOL all) override {
    bars = b;
    showAll = all;
  }
  BOOL SwitchEditStock(CStockInfo* s) override {
    stock = s;
    return TRUE;
  }
  int period = 6;
  CStockInfo* stock = nullptr;
  std::vector<KLineRecord> bars;
  int cursor = -1;
  int generation = 0;
  BOOL showAll = FALSE;
};

class RecordingEditor : public CKLineDataEditDlg {
 public:
  using CKLineDataEditDlg::CKLineDataEditDlg;
  std::vector<std::string> asked;
  int answer = IDYES;
  int Ask(LPCSTR text, LPCSTR, UINT) override {
    asked.push_back(text);
    return answer;
  }
  using CKLineDataEditDlg::OnDeleteAll;
  using CKLineDataEditDlg::OnLoadFile;
};

KLineRecord Bar(int date, int close) {
  KLineRecord bar{};
  bar.nTime = date;
  bar.nOpen = bar.nHigh = bar.nLow = bar.nClose = close;
  bar.nVolume = 1000;
  bar.nAmount = 50;
  return bar;
}

class KLineDataEditDlgTest : public SampleTreeTest {
 protected:
  void SetUp() override {
    SampleTreeTest::SetUp();
    const CodeInfo code = SampleStockCode(0x1100, 0);
    chart.stock = FindStockByCode(&code, FALSE);
    ASSERT_NE(chart.stock, nullptr);
    chart.bars = {Bar(20240102, 10000), Bar(20240103, 10200), Bar(20240104, 10100)};
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    editor = new RecordingEditor(&chart, &owner, &slot);
    slot = editor;
    ASSERT_TRUE(editor->Create(IDD_KLINE_DATA_EDIT, &owner));
  }
  void TearDown() override {
    if (slot) slot->DestroyWindow();
    owner.DestroyWindow();
    SampleTreeTest::TearDown();
  }
  CString Text(UINT id) const {
    CString text;
    editor->GetDlgItemText(id, text);
    return text;
  }
  ChartBars chart;
  CWnd owner;
  CTevBaseDialog* slot = nullptr;
  RecordingEditor* editor = nullptr;
};

TEST_F(KLineDataEditDlgTest, ABarIsShownChangedInsertedAndDeleted) {
  // The chart sends the double-clicked bar.
  chart.cursor = 1;
  editor->SendMessage(g_nMsgCompileData, 0, (LPARAM)static_cast<CKLineBarEditTarget*>(&chart));
  EXPECT_EQ(editor->GetSelected(), 1);
  EXPECT_EQ(Text(IDC_BAR_DATE), "20240103");
  EXPECT_EQ(Text(IDC_BAR_DATE_LABEL), "2024年01月03日");
  EXPECT_EQ(Text(IDC_BAR_CLOSE), "10.20");
  EXPECT_EQ(Text(IDC_BAR_AMOUNT), "50000");
  EXPECT_FALSE(editor->IsModified());
  // Nothing typed: nothing to save.
  EXPECT_FALSE(editor->EditBar(CKLineDataEditDlg::EDIT_REPLACE));

  // A close typed as 10.5 for a price unit of 1000 stores 10500; an amount of 123456 stores 123.
  editor->SetDlgItemText(IDC_BAR_CLOSE, "10.5");
  editor->SetDlgItemText(IDC_BAR_AMOUNT, "123456");
  EXPECT_TRUE(editor->IsModified());
  ASSERT_TRUE(editor->EditBar(CKLineDataEditDlg::EDIT_REPLACE));
  ASSERT_EQ(chart.bars.size(), 3u);
  EXPECT_EQ(chart.bars[1].nClose, 10500);
  EXPECT_EQ(chart.bars[1].nAmount, 123);
  EXPECT_EQ(editor->GetSelected(), -1);

  // Inserting at the first bar puts the new bar in front of all others.
  editor->ShowBar(0);
  editor->SetDlgItemText(IDC_BAR_DATE, "20231229");
  ASSERT_TRUE(editor->EditBar(CKLineDataEditDlg::EDIT_INSERT));
  ASSERT_EQ(chart.bars.size(), 4u);
  EXPECT_EQ(chart.bars[0].nTime, 20231229);
  EXPECT_EQ(chart.bars[1].nTime, 20240102);

  // Bars that came anew since the bar was shown: the edit is dropped.
  editor->ShowBar(2);
  chart.generation++;
  EXPECT_FALSE(editor->EditBar(CKLineDataEditDlg::EDIT_DELETE));
  EXPECT_EQ(chart.bars.size(), 4u);

  // Deleting the only bar leaves an empty chart.
  chart.bars = {Bar(20240102, 10000)};
  editor->ShowBar(0);
  ASSERT_TRUE(editor->EditBar(CKLineDataEditDlg::EDIT_DELETE));
  EXPECT_TRUE(chart.bars.empty());
  // Out of range: no selection.
  editor->ShowBar(5);
  EXPECT_EQ(editor->GetSelected(), -1);
}

TEST_F(KLineDataEditDlgTest, FilesAreSavedWholeAndADamagedOneIsRefused) {
  CString folder, name;
  ASSERT_TRUE(editor->GetFileFolder(folder, name));
  EXPECT_NE(folder.Find("日线"), -1);
  const CString path = folder + "edited.day";
  ASSERT_TRUE(editor->SaveFile(path));
  const std::vector<KLineRecord> saved = chart.bars;
  chart.bars.clear();
  ASSERT_TRUE(editor->LoadFile(path));
  ASSERT_EQ(chart.bars.size(), saved.size());
  EXPECT_EQ(memcmp(chart.bars.data(), saved.data(), saved.size() * sizeof(KLineRecord)), 0);
  EXPECT_TRUE(chart.showAll);

  // A file whose length is not whole bars: refused, the chart keeps its bars.
  {
    CFile cut;
    ASSERT_TRUE(cut.Open(folder + "cut.day", CFile::modeCreate | CFile::modeWrite));
    cut.Write(saved.data(), 55);
  }
  ASSERT_FALSE(editor->LoadFile(folder + "cut.day"));
  ASSERT_FALSE(editor->asked.empty());
  EXPECT_EQ(editor->asked.back(), "无效的文件格式！");
  EXPECT_EQ(chart.bars.size(), saved.size());
  EXPECT_FALSE(editor->LoadFile(folder + "none.day"));
  EXPECT_EQ(editor->asked.back(), "文件不存在！");

  // Periods made from others are not loaded; the whole-delete asks first and a No keeps the bars.
  chart.period = 7;
  editor->OnLoadFile();
  EXPECT_EQ(editor->asked.back(), "只有一分钟、五分钟、日线才能够装入！");
  chart.period = 6;
  editor->answer = IDNO;
  editor->OnDeleteAll();
  EXPECT_EQ(chart.bars.size(), saved.size());
  editor->answer = IDYES;
  editor->OnDeleteAll();
  EXPECT_TRUE(chart.bars.empty());
}

TEST_F(KLineDataEditDlgTest, TheChartsGoingClosesTheEditor) {
  ChartBars other;
  // Another chart going leaves the editor open.
  editor->SendMessage(g_nMsgCompileData, 1, (LPARAM)static_cast<CKLineBarEditTarget*>(&other));
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(::IsWindow(slot->m_hWnd));
  EXPECT_EQ(KLineDataEditorWindow(), slot->m_hWnd);
  // Its own chart going closes it and empties the slots.
  editor->SendMessage(g_nMsgCompileData, 1, (LPARAM)static_cast<CKLineBarEditTarget*>(&chart));
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(KLineDataEditorWindow(), nullptr);
}

}  // namespace
