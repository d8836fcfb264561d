// The K-line page's combinations, page file and export, figure management (pane count, delete,
// move, drag), zoom history, tips, bar texts, overlays, information marks and the answers that
// page, push and feed formula data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "charts/kline/CutTechAnalysis.h"
#include "chartbase/ChartDC.h"
#include "chartbase/FigureActions.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/KLineCombination.h"
#include "charts/kline/KLineStatistics.h"
#include "charts/kline/TechAnalysisObj.h"
#include "charts/kline/tools/DefaultIndicators.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/QvBase.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "market/Packets.h"
#include "chartbase/SettingsFiles.h"
#include "companions/RecvSend/CommNotice.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "foundation/InfoRecords.h"
#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"
#include "localdata/Records.h"
#include "chartbase/ChartPainter.h"
#include "charts/kline/tests/KLinePageFixture.h"
#include "market/StockFind.h"
#include "mfc/Archive.h"
#include "market/ExRights.h"
#include "mfc/File.h"
#include "pages/ChartPageOps.h"
#include "pageframe/HostRoles.h"
#include "pageframe/ScopedHostRoles.h"
#include "market/MarketTable.h"
#include "win32/RecordingDC.h"
#include "globals/Messages.h"

namespace {

// A page whose questions to the user are counted instead of shown.
class TestPage : public CCutTechAnalysis {
 public:
  using CCutTechAnalysis::CCutTechAnalysis;
  int AskUser(LPCSTR text, LPCSTR, UINT type) override {
    asked.push_back(text);
    return (type & MB_YESNO) ? answer : IDOK;
  }
  int answer = IDNO;
  std::vector<std::string> asked;
};

// A file's bytes through the layer's file API (Windows paths).
std::string ReadFile(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead)) return std::string();
  std::string bytes((size_t)file.GetLength(), '\0');
  if (!bytes.empty()) file.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

class KLinePartsTest : public KLinePageFixture {
 protected:
  void SetUp() override {
    KLinePageFixture::SetUp();
    kline_demo::AddIndicator("KDJ", "K:SMA(CLOSE,3,1);D:SMA(K,3,1);J:3*K-2*D;");
    ClearProfile();
  }
  void TearDown() override {
    ClearProfile();
    KLinePageFixture::TearDown();
  }
  static void ClearProfile() {
    ::WritePrivateProfileString("日线初始指标组合", nullptr, nullptr, GetProfileIniPath());
    ::WritePrivateProfileString("日线初始图元区域", nullptr, nullptr, GetProfileIniPath());
  }
};

TEST_F(KLinePartsTest, CombinationTextsParseOnlyWhenWhole) {
  KLineCombination panes;
  ASSERT_TRUE(ParseCombinationText("KLINE,MA;VOL;MACD;", panes));
  ASSERT_EQ(panes.size(), 3u);
  EXPECT_EQ(panes[0][1], "MA");
  EXPECT_EQ(BuildCombinationText(panes), "KLINE,MA;VOL;MACD;");
  EXPECT_TRUE(ParseCombinationText("KLINE;;VOL", panes));  // empty pieces are skipped
  EXPECT_EQ(panes.size(), 2u);
  const char* damaged[] = {"", ";;,;", "KLINE;V\x01L;", "KLINE;ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789;",
                           "A;B;C;D;E;F;G;H;I;J;K;", "KLINE,[x];"};
  for (const char* text : damaged) {
    EXPECT_FALSE(ParseCombinationText(text, panes)) << text;
    EXPECT_TRUE(panes.empty());
  }
  std::vector<RECT> areas;
  EXPECT_EQ(ParseAreaText("0,400,0,900;401,600,0,900;", areas), 2);
  EXPECT_EQ(areas[1].top, 401);
  EXPECT_EQ(areas[1].right, 900);
  EXPECT_EQ(ParseAreaText("0,400,0;", areas), 0);
  EXPECT_EQ(BuildAreaText({RECT{1, 2, 3, 4}}), "2,4,1,3;");
}

TEST_F(KLinePartsTest, PagesStoreAndApplyTheirCombination) {
  CCutTechAnalysis page(nullptr, Stock(), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;MACD;");
  EXPECT_EQ(page.SaveDefaultCombination(), 1);
  EXPECT_EQ(ReadProfileCombination(), "KLINE,MA;VOL;MACD;");
  EXPECT_EQ(page.GetIndicatorSave()->m_strText, "KLINE,MA;VOL;MACD;");
  EXPECT_FALSE(ReadProfileAreaText().IsEmpty());
  // A list that does not begin with the bars gets them in front.
  KLineCombination list = {{"VOL"}, {"KDJ"}};
  ASSERT_EQ(page.ApplyCombination(0, &list), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;KDJ;");
  EXPECT_EQ(page.GetMainFigure()->GetId(), (UINT)FIGURE_MAIN);
  EXPECT_EQ(page.GetPane(2)[0]->GetBarCount(), page.GetShownCount());
  EXPECT_EQ(page.ApplyCombination(0, nullptr), 0);
  // A damaged text keeps the panes and leaves a line in the run log.
  EXPECT_EQ(page.ApplyCombinationText("KLINE;\x02;"), 0);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;KDJ;");
  EXPECT_NE(ReadFile(GetSpecialPath(SF_SETTING) + "runlog.dat").find("指标组合损坏"), std::string::npos);
  // A damaged text is never written over the user's last one.
  EXPECT_FALSE(WriteProfileCombination("KLINE;\x02;"));
  EXPECT_EQ(ReadProfileCombination(), "KLINE,MA;VOL;MACD;");
}

TEST_F(KLinePartsTest, TheNetValueFigureShowsOnlyForBondsAndFunds) {
  // One stock of each kind, all with the same code: only the market type differs.
  struct Case {
    WORD type;
    bool shown;
  } cases[] = {
      {0x1104, true},  {0x1101, false}, {0x1108, true},  {0x1103, false},  // interest, not a net value
      {0x1204, true},  {0x2104, false},                                     // a Hong Kong kind 4 is no bond
      {0x1100, false},
  };
  std::vector<CStockInfo> stocks(std::size(cases));
  for (size_t i = 0; i < stocks.size(); ++i) {
    stocks[i].CopyFrom(Stock());
    stocks[i].m_code.wMarketType = cases[i].type;
  }
  CCutTechAnalysis page(nullptr, &stocks[0], 3, KPERIOD_DAY);
  ASSERT_EQ(page.ApplyCombinationText("KLINE,MA;净值;VOL;"), 1);
  CDrawTechKLine* net = page.FindFigureById(FIGURE_NET);
  ASSERT_NE(net, nullptr);
  EXPECT_TRUE(net->IsShown());  // a combination applied to a bond's page shows it
  for (size_t i = 1; i < stocks.size(); ++i) {
    page.SetStockRecord(&stocks[i]);
    EXPECT_EQ(net->IsShown() != 0, cases[i].shown) << std::hex << cases[i].type;
  }
  // Built for a stock without net values, the figure starts hidden.
  ASSERT_EQ(page.ApplyCombinationText("KLINE,MA;净值;"), 1);
  net = page.FindFigureById(FIGURE_NET);
  ASSERT_NE(net, nullptr);
  EXPECT_FALSE(net->IsShown());
}

TEST_F(KLinePartsTest, PageFileKeepsPeriodZoomAndPanes) {
  CMemFile file;
  {
    CCutTechAnalysis page(nullptr, Stock(), 3, KPERIOD_WEEK);
    KLineCombination list = {{"KLINE", "MA"}, {"KDJ"}};
    page.ApplyCombination(0, &list);
    CArchive ar(&file, CArchive::store);
    page.Serialize(ar);
    ar.Close();
  }
  file.SeekToBegin();
  CCutTechAnalysis loaded(nullptr, Stock(), 3, KPERIOD_DAY);
  {
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
  }
  EXPECT_EQ(loaded.GetPeriod(), KPERIOD_WEEK);
  EXPECT_EQ(loaded.GetPeriodName(), "周线");
  EXPECT_EQ(loaded.GetCombinationText(), "KLINE,MA;KDJ;");  // fewer panes than before loading
  // Damaged records: a wild pane count, a cut record. The page keeps its panes.
  auto damaged = [&](auto write) {
    CMemFile bad;
    {
      CArchive ar(&bad, CArchive::store);
      write(ar);
      ar.Close();
    }
    bad.SeekToBegin();
    CArchive ar(&bad, CArchive::load);
    KLinePageRecord record;
    bool thrown = false;
    try {
      LoadKLinePageRecord(ar, record);
    } catch (CArchiveException* e) {
      thrown = true;
      e->Delete();
    }
    EXPECT_TRUE(thrown);
  };
  damaged([](CArchive& ar) { ar << (BYTE)0 << 6 << CString("日线") << -1 << 100000; });
  damaged([](CArchive& ar) { ar << (BYTE)0 << 6 << CString("日线") << -1 << 2 << 1 << 1; });
  damaged([](CArchive& ar) { ar << (BYTE)0 << 6 << CString("日线") << -1 << 1 << 1 << 1 << CString("A;B") << 0 << 0; });
  EXPECT_EQ(loaded.GetCombinationText(), "KLINE,MA;KDJ;");
}

TEST_F(KLinePartsTest, SavedPaneAreasScaleAndAZeroReferenceDividesNothing) {
  CCutTechAnalysis page(nullptr, Stock(), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  RECT before;
  page.GetPane(0)[0]->GetArea(&before);
  ASSERT_TRUE(::WritePrivateProfileString("日线初始图元区域", "日线初始图元区域", "0,0,0,0;0,0,0,0;0,0,0,0;",
                                          GetProfileIniPath()));
  page.RecalcLayout(&kArea, nullptr, 0);
  RECT after;
  page.GetPane(0)[0]->GetArea(&after);
  EXPECT_EQ(after.bottom, before.bottom);
  // Borders the user left at 300 and 400 of 600 land at 150 and 200 of 300.
  ::WritePrivateProfileString("日线初始图元区域", "日线初始图元区域", "0,300,0,900;301,400,0,900;401,600,0,900;",
                              GetProfileIniPath());
  const RECT half{0, 0, 900, 300};
  page.RecalcLayout(&half, nullptr, 0);
  page.GetPane(0)[0]->GetArea(&after);
  EXPECT_EQ(after.bottom, 150);
  page.GetPane(1)[0]->GetArea(&after);
  EXPECT_EQ(after.bottom, 200);
}

TEST_F(KLinePartsTest, PaneCountDeleteMoveAndDragFigures) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  // Key 1026 sets the pane count.
  EXPECT_EQ(page.HandleKey(1026, 4, 4), 1);
  EXPECT_EQ(page.GetPaneCount(), 4);
  EXPECT_EQ(page.SetFigureCount(2), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;");
  EXPECT_EQ(page.GetBarCount(), 1);  // one splitter between two panes
  EXPECT_EQ(page.SetFigureCount(3), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;MACD;");
  // The main figure goes only with flags 2.
  EXPECT_EQ(page.DeleteFigure(FIGURE_MAIN, 0), 0);
  const int vol = (int)page.GetPane(1)[0]->GetId(), macd = (int)page.GetPane(2)[0]->GetId();
  // Merged: MACD drawn over VOL's pane; inserted back: a pane of its own.
  EXPECT_EQ(page.MoveFigure(macd, vol, FALSE), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL,MACD;");
  EXPECT_EQ(page.MoveFigure(macd, -200, TRUE), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;MACD;");
  EXPECT_EQ(page.MoveFigure(macd, -1, TRUE), 0);
  // Dragging VOL by its title onto the MACD pane and pressing Esc changes nothing.
  RECT volArea, macdArea;
  page.GetPane(1)[0]->GetArea(&volArea);
  page.GetPane(2)[0]->GetArea(&macdArea);
  page.OnLButtonDown(0, 100, volArea.top + 3, nullptr);
  ASSERT_TRUE(page.IsDraggingFigure());
  page.OnMouseMove(0, 100, macdArea.top + 60, nullptr);
  EXPECT_EQ(page.OnKeyDown(VK_ESCAPE, 0, 0, nullptr), 1);
  EXPECT_FALSE(page.IsDraggingFigure());
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;MACD;");
  // A drag that never moves does nothing; a released one merges.
  page.OnLButtonDown(0, 100, volArea.top + 3, nullptr);
  EXPECT_EQ(page.OnLButtonUp(0, 100, volArea.top + 3, nullptr), 0);
  page.OnLButtonDown(0, 100, volArea.top + 3, nullptr);
  page.OnMouseMove(0, 100, macdArea.top + 60, nullptr);
  EXPECT_EQ(page.OnLButtonUp(0, 100, macdArea.top + 60, nullptr), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;MACD,VOL;");
  // Dragged out of the page it is deleted.
  page.GetPane(1)[0]->GetArea(&macdArea);
  page.OnLButtonDown(0, 100, macdArea.top + 3, nullptr);
  page.OnMouseMove(0, 2000, 2000, nullptr);
  EXPECT_EQ(page.OnLButtonUp(0, 2000, 2000, nullptr), 1);
  EXPECT_EQ(page.GetPaneCount(), 2);
  EXPECT_EQ(page.FindFigureById(macd), nullptr);
}

TEST_F(KLinePartsTest, ZoomLevelsAndTheirHistory) {
  CCutTechAnalysis page(nullptr, Stock(2), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  KLineZoomRecord selection;
  EXPECT_EQ(page.ChangeZoom(0), 1);  // unset: level 9
  EXPECT_EQ(page.GetZoomLevel(), 9);
  EXPECT_EQ(page.GetMainFigure()->GetZoomLevel(), 9);
  // A selection from a figure: one bar does not zoom, two or more do.
  CDrawTechKLine* main = page.GetMainFigure();
  const int x = main->GetBarX(main->GetFirstBar() + 3);
  EXPECT_FALSE(main->MakeSelectionZoom(x, x + 1, &selection.kind, &selection.count, &selection.value));
  ASSERT_TRUE(main->MakeSelectionZoom(main->GetBarX(main->GetFirstBar() + 9), x, &selection.kind, &selection.count,
                                      &selection.value));
  EXPECT_EQ(selection.count, 7);
  EXPECT_EQ(selection.value, main->GetFirstBar() + 9);
  for (int i = 0; i < 7; ++i) page.ChangeZoom(1);
  EXPECT_EQ(page.GetZoomLevel(), 16);
  EXPECT_EQ(page.ChangeZoom(1), 0);
  EXPECT_EQ(page.GetZoomMenuText(), "返回(&B)");
  // A selection zoom (key 1025) fits 20 bars; Esc brings the view before it back.
  const int first = main->GetFirstBar();
  KLineZoomRecord record;
  record.kind = 1, record.count = 20, record.value = (float)(page.GetShownCount() - 50);
  page.HandleKey(1025, (INT_PTR)&record, 0);
  EXPECT_EQ(page.GetZoomStackSize(), 1);
  EXPECT_EQ(page.GetZoomMenuText(), "取消放大(&B)");
  EXPECT_NEAR(main->GetVisibleCount(), 20 * 0.96, 2);
  EXPECT_EQ(main->GetFirstBar() + main->GetVisibleCount() - 1, page.GetShownCount() - 50);
  EXPECT_EQ(page.OnKeyDown(VK_ESCAPE, 0, 0, nullptr), 1);
  EXPECT_EQ(page.GetZoomStackSize(), 0);
  EXPECT_EQ(main->GetZoomLevel(), 16);
  EXPECT_EQ(main->GetFirstBar(), first);
  // A widening beyond 80 pixels a bar changes nothing.
  EXPECT_EQ(main->ApplyZoomRequest(3, 100000, -1), 0);
  // At the widest bars a selection is dropped.
  page.ChangeZoom(0, TRUE);
  while (page.ChangeZoom(1)) {
  }
  EXPECT_FALSE(main->MakeSelectionZoom(main->GetBarX(main->GetFirstBar()), main->GetBarX(main->GetFirstBar() + 5),
                                       &selection.kind, &selection.count, &selection.value));
}

// A chart host that counts the repaints its page asks for.
class CRepaintHost : public CQvViewObj {
 public:
  void RedrawObject(CQvBase*) override { ++m_nRedraws; }
  int m_nRedraws = 0;
};

TEST_F(KLinePartsTest, UpAndDownZoomAndRepaintThePageAtOnce) {
  CRepaintHost host;
  CCutTechAnalysis page(&host, Stock(2), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  page.ChangeZoom(0);
  const int level = page.GetZoomLevel();
  host.m_nRedraws = 0;
  EXPECT_EQ(page.OnKeyInput(VK_UP, 1, 0), 1);
  EXPECT_EQ(page.GetZoomLevel(), level + 1);
  EXPECT_GE(host.m_nRedraws, 1);
  host.m_nRedraws = 0;
  EXPECT_EQ(page.OnKeyInput(VK_DOWN, 1, 0), 1);
  EXPECT_EQ(page.GetZoomLevel(), level);
  EXPECT_GE(host.m_nRedraws, 1);
  // A level that does not change asks for no repaint.
  while (page.ChangeZoom(1)) {
  }
  host.m_nRedraws = 0;
  EXPECT_EQ(page.ChangeZoom(1), 0);
  EXPECT_EQ(host.m_nRedraws, 0);
}

// A chart host that takes the figures' requests.
class CActionHost : public CQvViewObj, public CFigureActionHost {
 public:
  INT_PTR ExecuteFigureAction(int action, void* object) override {
    m_actions.push_back(action);
    if (const auto* record = static_cast<const OpenWindowParam*>(object)) {
      m_command = record->nCommand;
      m_date = record->nDate;
      m_step = record->pStep ? *record->pStep : 99;
      m_stock = record->pStock;
    }
    return 0;
  }
  std::vector<int> m_actions;
  int m_command = 0, m_date = 0, m_step = 0;
  CStockInfo* m_stock = nullptr;
};

TEST_F(KLinePartsTest, EnterOnAPastDayAsksTheHostForThatDaysHistory) {
  CActionHost host;
  CCutTechAnalysis page(&host, Stock(2), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  page.ChangeZoom(0);
  page.OnKeyDown(VK_LEFT, 0, 0, &host);  // the cursor shows on the newest bar
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, &host), -40003);
  EXPECT_TRUE(host.m_actions.empty());
  page.OnKeyDown(VK_LEFT, 0, 0, &host);
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, &host), 40003);
  ASSERT_EQ(host.m_actions.size(), 1u);
  EXPECT_EQ(host.m_actions[0], FIGURE_ACTION_HISTORY);
  EXPECT_EQ(host.m_command, 40003);
  EXPECT_EQ(host.m_date, page.GetHistoryDate());
  EXPECT_EQ(host.m_step, -1);
  ASSERT_NE(host.m_stock, nullptr);
  EXPECT_EQ(CString(host.m_stock->m_code.szCode, 6), CString(Stock(2)->m_code.szCode, 6));
}

TEST_F(KLinePartsTest, RightButtonRangesZoomAndCopy) {
  CCutTechAnalysis page(nullptr, Stock(2), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const int a = main->GetFirstBar() + 10, b = main->GetFirstBar() + 29;
  const int y = (main->GetPlotRect().top + main->GetPlotRect().bottom) / 2;
  EXPECT_EQ(page.GetMenuIdAt(main->GetBarX(a), y), 24400);
  page.OnRButtonDown(0, main->GetBarX(a), y, nullptr, 0);
  ASSERT_EQ(page.OnRButtonUp(0, main->GetBarX(b), y, nullptr, 0), 1);
  EXPECT_EQ(page.GetMenuIdAt(main->GetBarX(a), y), 26005);
  // "区间数据复制": the twenty bars, prices in money.
  ASSERT_EQ(page.OnCommand(28739), 1);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  const std::string copied(static_cast<const char*>(::GlobalLock(::GetClipboardData(CF_TEXT))));
  ::GlobalUnlock(::GetClipboardData(CF_TEXT));
  ::CloseClipboard();
  int lines = 0;
  for (char c : copied) lines += c == '\n';
  EXPECT_EQ(lines, 1 + 20);
  CString row;
  row.Format("\r\n%u\t%.2f\t", (UINT)page.GetBars()[a].v[0], page.GetBars()[a].v[1] / 1000.0);
  EXPECT_NE(copied.find((LPCSTR)row), std::string::npos);
  EXPECT_FALSE(page.HasRangeSelection());
  // "放大": the range fills the figure; Esc returns.
  page.OnRButtonDown(0, main->GetBarX(a), y, nullptr, 0);
  page.OnRButtonUp(0, main->GetBarX(b), y, nullptr, 0);
  ASSERT_EQ(page.OnCommand(28714), 1);
  EXPECT_EQ(main->GetFirstBar() + main->GetVisibleCount() - 1, b);
  EXPECT_LE(main->GetFirstBar(), a + 1);
  EXPECT_EQ(page.GetZoomStackSize(), 1);
  EXPECT_EQ(page.CancelCursorOrZoom(), 1);
  EXPECT_EQ(page.GetZoomStackSize(), 0);
  EXPECT_EQ(page.OnCommand(28714), 0);  // no range any more
}

// A host that reads the page's own menus instead of showing them: each one's entries, a
// radio-checked entry marked with "*".
class MenuHost : public CQvViewObj, public CChartMenuHost {
 public:
  int TrackContextMenu(CMenu* menu) override {
    CMenu* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (!popup) return 0;
    std::string entries;
    for (int i = 0; i < (int)popup->GetMenuItemCount(); i++) {
      CString text;
      popup->GetMenuString(i, text, MF_BYPOSITION);
      const UINT state = popup->GetMenuState(i, MF_BYPOSITION);
      entries += std::string(i ? "|" : "") + (state & MF_SEPARATOR ? "-" : (LPCSTR)text) + (state & MF_CHECKED ? "*" : "");
    }
    shown.push_back(entries);
    return 1;
  }
  std::vector<std::string> shown;
};

// A right release shows the page's own menu where the page has one: the range after a drag, a
// figure title's line types or indicator commands, the periods on the time axis (no 180-minute
// bars for a domestic stock); over the bars it leaves the view's menu (24400) to the view.
TEST_F(KLinePartsTest, TheRightButtonShowsThePagesOwnMenusWhereItHasThem) {
  MenuHost host;
  CCutTechAnalysis page(&host, Stock(2), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, &host, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  CDrawTechKLine* volume = page.GetPane(1)[0];
  CDrawTechKLine* axis = page.GetAxisFigure();
  ASSERT_TRUE(main && volume && axis);
  RECT axisArea;
  axis->GetAreaRect(&axisArea);
  const int a = main->GetBarX(main->GetFirstBar() + 10), b = main->GetBarX(main->GetFirstBar() + 29);
  const int middle = (main->GetPlotRect().top + main->GetPlotRect().bottom) / 2;
  const struct Case {
    const char* name;
    int fromX, toX, y;
    const char* shown;  // null: the page leaves the release to the view
  } cases[] = {
      {"dragged over bars", a, b, middle, "放大|阶段统计|区间数据复制"},
      {"main title", a, a, main->GetPlotRect().top - 2,
       "Ｋ线图*|收盘价线|美国线|宝塔线|压缩线|圈叉线|删除|-|复制数据|修改数据"},
      {"indicator title", a, a, volume->GetPlotRect().top - 2,
       "复制数据|删除|-|指标用法注释|调整指标参数|修改指标公式|快速新建公式"},
      {"time axis", a, a, axisArea.bottom - 2,
       "分时走势\tF5|-|TICK图(&0)|1分钟图(&1)|5分钟图(&5)|15分钟图(&Q)|30分钟图(&3)|60分钟图(&6)|-|日线图(&D)|"
       "周线图(&W)|月线图(&M)|多日图(&U)"},
      {"over the bars", a, a, middle, nullptr},
  };
  for (const Case& c : cases) {
    host.shown.clear();
    page.OnRButtonDown(0, c.fromX, c.y, nullptr, 0);
    const int taken = page.OnRButtonUp(0, c.toX, c.y, nullptr, 0);
    if (!c.shown) {
      EXPECT_EQ(taken, 0) << c.name;
      EXPECT_TRUE(host.shown.empty()) << c.name;
      EXPECT_EQ(page.GetContextMenuId(0, c.toX, c.y), 24400) << c.name;
      continue;
    }
    EXPECT_EQ(taken, 1) << c.name;
    ASSERT_EQ(host.shown.size(), 1u) << c.name;
    EXPECT_EQ(host.shown[0], c.shown) << c.name;
  }
  // "复制数据" of the figure last pressed (the bars): a heading line and every bar.
  ASSERT_EQ(page.OnCommand(28719), 1);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  const std::string copied(static_cast<const char*>(::GlobalLock(::GetClipboardData(CF_TEXT))));
  ::GlobalUnlock(::GetClipboardData(CF_TEXT));
  ::CloseClipboard();
  int lines = 0;
  for (char c : copied) lines += c == '\n';
  EXPECT_EQ(lines, 1 + main->GetBarCount());
}

TEST_F(KLinePartsTest, EnterOpensTheCursorDayButNotTheLastBar) {
  CCutTechAnalysis page(nullptr, Stock(2), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, nullptr), -40003);  // no cursor
  page.OnKeyDown(VK_LEFT, 0, 0, nullptr);
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, nullptr), -40003);  // the last bar
  page.OnKeyDown(VK_LEFT, 0, 0, nullptr);
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, nullptr), 40003);
  EXPECT_EQ(page.GetHistoryDate(), page.GetBars()[page.GetShownCount() - 2].v[0]);
  page.ChangePeriod(KPERIOD_MIN5);
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, nullptr), 0);
}

TEST_F(KLinePartsTest, BarTextsTipsAndTheExport) {
  CCutTechAnalysis page(nullptr, Stock(3), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  EXPECT_EQ(page.FormatBarTime(20240308), "2024/03/08,五");
  EXPECT_EQ(page.FormatBarTime(0), "");
  CStringArray texts;
  KLineBarInfo info;
  info.stamp = 20240308, info.close = 10000, info.previousClose = 9000, info.high = 10100, info.low = 9900;
  struct Case {
    int amount;
    const char* text;
  } amounts[] = {{123456, "1.23亿"}, {150, "15万"}, {7, "7"}};
  for (const Case& c : amounts) {
    info.amount = c.amount;
    page.BuildBarInfoTexts(info, texts);
    EXPECT_EQ(texts[6], c.text);
  }
  EXPECT_EQ(texts[0], "240308");
  EXPECT_EQ(texts[7], "11.11%");
  // The tip of the main figure: the amount in 万 is a tenth of the stored thousands.
  const int last = page.GetShownCount() - 1;
  ASSERT_TRUE(page.FillTip(page.GetMainFigure(), last, 100));
  const BarWords& bar = page.GetBars()[last];
  CString amount;
  amount.Format("成交额(万): %-10.2lf", bar.v[5] / 10.0);
  EXPECT_NE(page.GetTip().text.Find(amount), -1);
  EXPECT_EQ(page.GetTip().date, page.FormatBarTime((UINT)bar.v[0]));
  // The export: unsigned stamps, prices in money, amounts in 万, the indicator columns.
  CString text;
  ASSERT_TRUE(page.BuildExportText(text));
  CString line;
  line.Format("%u\t%-.3f\t%-.3f\t%-.3f\t%-.3f\t%-u\t%-.3f\t", (UINT)bar.v[0], bar.v[1] / 1000.0, bar.v[2] / 1000.0,
              bar.v[3] / 1000.0, bar.v[4] / 1000.0, (UINT)bar.v[6], bar.v[5] / 10.0);
  EXPECT_NE(text.Find(line), -1);
  EXPECT_NE(text.Find("MA5\t"), -1);
  const CString path = GetSpecialPath(SF_SETTING) + "export.txt";
  ASSERT_EQ(page.Export(path, 0, nullptr), 1);
  EXPECT_EQ(ReadFile(path), std::string((LPCSTR)text, text.GetLength()));
  // An export that cannot finish says so and leaves the file exported before.
  ASSERT_TRUE(CreateDirectory(path + WHOLE_FILE_TEMP_SUFFIX, nullptr));
  // The failure's message box takes the key meant for the window that has the focus.
  HWND focus = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
  SetFocus(focus);
  platform::desktop::PressKey(VK_RETURN);
  EXPECT_EQ(page.Export(path, 0, nullptr), 0);
  DestroyWindow(focus);
  EXPECT_EQ(ReadFile(path), std::string((LPCSTR)text, text.GetLength()));
}

TEST_F(KLinePartsTest, MinuteExportPrintsStampsUnsigned) {
  CCutTechAnalysis page(nullptr, Stock(3), 3, KPERIOD_MIN5);
  page.RecalcLayout(&kArea, nullptr, 0);
  if (page.GetShownCount() == 0) GTEST_SKIP() << "no minute bars in the sample";
  const UINT stamp = (UINT)page.GetBars()[page.GetShownCount() - 1].v[0];
  ASSERT_GT(stamp, 2147483647u);
  CString text, expected;
  ASSERT_TRUE(page.BuildExportText(text));
  expected.Format("\r\n%u\t", stamp);
  EXPECT_NE(text.Find(expected), -1);
  EXPECT_EQ(text.Find("\r\n-"), -1);
  // The cursor's date tag and the date search read the stamp unsigned too.
  page.OnKeyDown(VK_LEFT, 0, 0, nullptr);
  platform::RecordingDC surface(900, 600, RGB(0, 0, 0));
  page.DrawAll(CDC::FromHandle(surface.Handle()));
  CString tag;
  tag.Format("%02u/%02u %02u:%02u", stamp / 1000000 % 100, stamp / 10000 % 100, stamp / 100 % 100, stamp % 100);
  bool drawn = false;
  for (const platform::DrawCall& c : surface.Calls()) drawn |= c.kind == platform::DrawKind::Text && c.text == (LPCSTR)tag;
  EXPECT_TRUE(drawn) << (LPCSTR)tag;
  int nearest = 0;
  EXPECT_EQ(FindBarByDate(page.GetMainFigure(), (int)stamp, &nearest), page.GetShownCount() - 1);
  EXPECT_EQ(FindBarByDate(page.GetMainFigure(), (int)(stamp - 1), &nearest), -1);
  EXPECT_EQ(nearest, page.GetShownCount() - 2);
  EXPECT_EQ(page.GetCursorInfoText().Find("-"), -1);
}

TEST_F(KLinePartsTest, CopyAllDataLeavesTheClipboardAloneWhenItCannot) {
  CCutTechAnalysis page(nullptr, Stock(3), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CTechAnalysisObj* volume = page.GetPane(1)[0]->GetTechObj();
  ASSERT_EQ(volume->CopyAllData(), 1);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE data = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  const std::string copied(static_cast<const char*>(::GlobalLock(data)));
  ::GlobalUnlock(data);
  ::CloseClipboard();
  EXPECT_EQ(copied.rfind(" 时  间  \tVOLUME\tMA5\tMA10\t\r\n", 0), 0u);
  // Another thread holds the clipboard: failure, and what it holds stays.
  std::promise<void> opened, done;
  std::thread holder([&] {
    ::OpenClipboard(nullptr);
    opened.set_value();
    done.get_future().wait();
    ::CloseClipboard();
  });
  opened.get_future().wait();
  EXPECT_EQ(volume->CopyAllData(), 0);
  done.set_value();
  holder.join();
  // Nothing to copy: the clipboard keeps the last text.
  CTechAnalysisObj empty;
  EXPECT_EQ(empty.CopyAllData(), 0);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  data = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(::GlobalLock(data))), copied);
  ::GlobalUnlock(data);
  ::CloseClipboard();
}

TEST_F(KLinePartsTest, OverlaysAreLimitedNumberedAndRemovedWithTheirFigure) {
  TestPage page(nullptr, Stock(0), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  EXPECT_EQ(page.AddOverlayStock(Stock(0)), -1);  // the page's own stock
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(page.AddOverlayStock(Stock(i)), 0);
  EXPECT_EQ(page.AddOverlayStock(Stock(2)), -1);  // already shown: no message
  EXPECT_EQ(page.asked.size(), 1u);
  EXPECT_EQ(page.AddOverlayStock(Stock(4)), -1);
  ASSERT_EQ(page.asked.size(), 2u);
  EXPECT_EQ(page.asked[0], "是否切换到百分比坐标?");  // asked once, answered No
  EXPECT_EQ(page.asked[1], "超出最大叠加支数，不能再叠加！");
  EXPECT_FALSE(page.GetMainFigure()->IsPercentAxis());
  ASSERT_EQ(page.GetOverlayCount(), 3);
  EXPECT_EQ((int)page.GetOverlay(0)->shown.size(), page.GetShownCount());
  // Drawn over the main figure, in its area, on the same bars.
  RECT overlayArea, mainArea;
  page.GetOverlay(0)->figure->GetArea(&overlayArea);
  page.GetMainFigure()->GetArea(&mainArea);
  EXPECT_TRUE(::EqualRect(&overlayArea, &mainArea));
  EXPECT_EQ(page.GetOverlay(0)->figure->GetFirstBar(), page.GetMainFigure()->GetFirstBar());
  // The overlays are not part of the combination; deleting a figure frees its number.
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;MACD;");
  CDrawTechKLine* second = page.GetOverlay(1)->figure;
  EXPECT_EQ(page.DeleteFigure((int)second->GetId(), 0), 2);
  EXPECT_EQ(page.GetOverlayCount(), 2);
  EXPECT_EQ(page.AddOverlayStock(Stock(5)), 0);
  EXPECT_EQ(page.GetOverlay(2)->number, 2);
  // An answer for an overlay's code goes to its bars.
  EXPECT_LE(page.CalcPercentRange(), 1);
  EXPECT_GT(page.GetPercentMax(), page.GetPercentMin());
}

TEST_F(KLinePartsTest, AnOverlaidStockShownAsMainIsOverlaidAgainOverTheNext) {
  TestPage page(nullptr, Stock(0), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  ASSERT_EQ(page.AddOverlayStock(Stock(1)), 0);
  ASSERT_EQ(page.AddOverlayStock(Stock(2)), 0);
  ASSERT_EQ(page.asked.size(), 1u);
  auto overlaid = [&](CStockInfo* stock) {
    for (int i = 0; i < page.GetOverlayCount(); ++i)
      if (memcmp(&page.GetOverlay(i)->code, &stock->m_code, sizeof(CodeInfo)) == 0) return i;
    return -1;
  };
  // The page turns to an overlaid stock: it is not drawn over itself, the other overlay stays.
  ASSERT_GT(page.SetStockRecord(Stock(1)), 0);
  EXPECT_EQ(page.GetOverlayCount(), 1);
  EXPECT_EQ(overlaid(Stock(1)), -1);
  EXPECT_EQ(overlaid(Stock(2)), 0);
  EXPECT_EQ(page.FindFigureById(FIGURE_MAIN), page.GetMainFigure());
  // The next stock gets it back, on its own bars aligned with the new main stock's, unasked.
  ASSERT_GT(page.SetStockRecord(Stock(3)), 0);
  ASSERT_EQ(page.GetOverlayCount(), 2);
  const int back = overlaid(Stock(1));
  ASSERT_GE(back, 0);
  EXPECT_EQ((int)page.GetOverlay(back)->shown.size(), page.GetShownCount());
  EXPECT_EQ(page.asked.size(), 1u);
  // Once back it is an ordinary overlay: a further change keeps both.
  page.SetStockRecord(Stock(4));
  EXPECT_EQ(page.GetOverlayCount(), 2);
}

TEST_F(KLinePartsTest, OverlaysCompareOnThePercentageAxis) {
  TestPage page(nullptr, Stock(0), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  page.answer = IDYES;
  ASSERT_EQ(page.AddOverlayStock(Stock(1)), 0);
  CDrawTechKLine* main = page.GetMainFigure();
  CDrawTechKLine* overlay = page.GetOverlay(0)->figure;
  ASSERT_TRUE(main->IsPercentAxis());
  ASSERT_TRUE(overlay->IsPercentAxis());
  // Both first shown closes sit at 0 %: the same height, whatever their prices.
  int count = 0;
  const KLineRecord* own = main->GetBars(&count);
  const KLineRecord* other = overlay->GetBars(&count);
  const int first = main->GetFirstBar();
  ASSERT_NE(own[first].nClose, other[first].nClose);
  EXPECT_NEAR(main->ValueToY(own[first].nClose), overlay->ValueToY(other[first].nClose), 1);
  // The moving averages stay on the bars' scale.
  CDrawTechKLine* averages = page.GetPane(0)[1];
  EXPECT_EQ(averages->ValueToY(own[first].nClose), main->ValueToY(own[first].nClose));
  EXPECT_LT(page.GetPercentMin(), 0.01);
  EXPECT_GT(page.GetPercentMax(), -0.01);
  // The cursor's value tag reads as the axis: 0 % at the first shown close.
  EXPECT_EQ(main->GetValueText(main->ValueToY(own[first].nClose)).Right(1), "%");
  EXPECT_NEAR(atof(main->GetValueText(main->ValueToY(own[first].nClose))), 0.0, 0.6);
  // "普通K线" brings the prices back; deleting the last overlay does too.
  page.OnCommand(28732);
  EXPECT_FALSE(main->IsPercentAxis());
  page.OnCommand(28733);
  EXPECT_TRUE(main->IsPercentAxis());
  EXPECT_EQ(page.DeleteFigure((int)overlay->GetId(), 0), 2);
  EXPECT_FALSE(main->IsPercentAxis());
}

TEST_F(KLinePartsTest, InformationMarksTipAndTakeThePress) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const int bar = main->GetFirstBar() + main->GetVisibleCount() - 5;
  const int date = page.GetBars()[bar].v[0];
  page.SetInfoMarks({KLineInfoMark{date, {"  年报公布 ", "分红方案"}}});
  ASSERT_NE(page.GetBarInfoMark(bar), nullptr);
  EXPECT_EQ(page.GetBarInfoMark(bar - 1), nullptr);
  EXPECT_EQ(page.GetBars()[bar].v[8] & (BAR_MARK_INFO | BAR_MARK_RECORD), BAR_MARK_INFO | BAR_MARK_RECORD);
  const RECT plot = main->GetPlotRect();
  CString title = "x", text;
  ASSERT_TRUE(main->GetMarkTip(bar + 1, main->GetBarX(bar + 1), plot.top + 5, title, text));
  EXPECT_EQ(title, "");
  EXPECT_EQ(text, "1、年报公布\r\n2、分红方案");
  // The mouse over the mark shows its tip under the page's title for information mines.
  page.OnMouseMove(0, main->GetBarX(bar), plot.top + 5, nullptr);
  EXPECT_EQ(page.GetTip().title, "盘后信息地雷");
  EXPECT_EQ(page.GetTip().text, "1、年报公布\r\n2、分红方案");
  page.OnMouseMove(0, main->GetBarX(bar), plot.top + 100, nullptr);
  EXPECT_NE(page.GetTip().text, "1、年报公布\r\n2、分红方案");
  // A press on the mark opens the item and leaves the cross-hair off.
  EXPECT_EQ(page.OnLButtonDown(0, main->GetBarX(bar), plot.top + 5, nullptr), 1);
  EXPECT_FALSE(page.IsCrossHairOn());
  EXPECT_EQ(page.GetTip().title, "盘后信息地雷");
  EXPECT_EQ(page.GetTip().text, "1、年报公布\r\n2、分红方案");
  // Elsewhere the press turns the cross-hair on.
  page.OnLButtonDown(0, main->GetBarX(bar), plot.top + 100, nullptr);
  EXPECT_TRUE(page.IsCrossHairOn());
  EXPECT_EQ(page.GetCursorBar(), bar);
}

// Information mines are drawn as triangles along the plot's top, memos as squares above the
// bottom strip, each over its own bar; a date off screen or without a bar draws nothing.
TEST_F(KLinePartsTest, MarksAreDrawnOverTheBarsOfTheirDates) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const int first = main->GetFirstBar(), last = first + main->GetVisibleCount() - 1;
  ASSERT_GT(first, 0);
  const BarWords* bars = page.GetBars();
  const std::vector<int> mined{first + 3, last - 1}, memo{last - 6};
  page.SetInfoMarks({KLineInfoMark{bars[first + 3].v[0], {"年报"}}, KLineInfoMark{bars[last - 1].v[0], {"分红"}},
                     KLineInfoMark{bars[first - 1].v[0], {"看不见"}}, KLineInfoMark{19900101, {"无此日"}}});
  page.SetIndexFileDates({bars[last - 6].v[0]});
  // Ex-rights days in no order, one before the shown bars and one of no bar.
  const std::vector<int> exRighted{first + 2, first + 9, last};
  CExRightsList* list = GetExRightsList(&page.GetStock()->m_code);
  ASSERT_NE(list, nullptr);
  for (int date : {bars[last].v[0], bars[first - 1].v[0], bars[first + 9].v[0], 19900101, bars[first + 2].v[0]})
    list->Add(NewExRightsItem(date, 0, 0, 0, 0.1f));
  platform::RecordingDC surface(kArea.right, kArea.bottom, RGB(0, 0, 0));
  main->Draw(CDC::FromHandle(surface.Handle()), nullptr);
  const RECT plot = main->GetPlotRect();
  std::vector<int> mineX, memoX, exRightsX;
  for (const platform::DrawCall& call : surface.Calls()) {
    if (call.kind == platform::DrawKind::Polygon && call.points.size() == 3 && call.points[0].y == plot.top + 2)
      mineX.push_back(call.points[2].x);
    if (call.kind == platform::DrawKind::Rectangle && call.rect.top == plot.bottom - 28)
      memoX.push_back(call.rect.left + 3);
    if (call.kind == platform::DrawKind::Polygon && call.points.size() == 3 && call.points[0].y == plot.bottom - 12)
      exRightsX.push_back(call.points[0].x);
  }
  std::vector<int> expectedMines, expectedMemos, expectedExRights;
  for (int bar : mined) expectedMines.push_back(main->GetBarX(bar));
  for (int bar : memo) expectedMemos.push_back(main->GetBarX(bar));
  for (int bar : exRighted) expectedExRights.push_back(main->GetBarX(bar));
  EXPECT_EQ(mineX, expectedMines);
  EXPECT_EQ(memoX, expectedMemos);
  EXPECT_EQ(exRightsX, expectedExRights);
}

TEST_F(KLinePartsTest, ExRightsMarksTipTheirTerms) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const int bar = main->GetFirstBar() + main->GetVisibleCount() - 8;
  const int date = page.GetBars()[bar].v[0];
  CExRightsList* list = GetExRightsList(&page.GetStock()->m_code);
  ASSERT_NE(list, nullptr);
  list->Add(NewExRightsItem(date, 0, 0, 0, 0.35f));  // a cash dividend only
  const RECT plot = main->GetPlotRect();
  CString title, text;
  // In the bottom strip, near the bar (a neighbour of it names it too).
  ASSERT_TRUE(main->GetMarkTip(bar + 1, main->GetBarX(bar + 1), plot.bottom - 5, title, text));
  EXPECT_EQ(title, "除权日提示");
  CString expected;
  expected.Format("%04d年%02d月%02d日除权(每十股:红利3.500元)", date / 10000, date / 100 % 100, date % 100);
  EXPECT_EQ(text, expected);
  EXPECT_FALSE(main->GetMarkTip(bar, main->GetBarX(bar), plot.top + 100, title, text));
  EXPECT_FALSE(main->GetMarkTip(bar + 6, main->GetBarX(bar + 6), plot.bottom - 5, title, text));
}

// The last condition selection's hits as the jobs hand them over.
class CHintJobs : public CJobHost {
 public:
  BOOL GetSelectionHints(const CodeInfo& code, std::vector<int>& out, CString& conditions) override {
    if (CString(code.szCode, 6) != stock) return FALSE;
    out = dates;
    conditions = text;
    return !dates.empty();
  }
  CString stock, text;
  std::vector<int> dates;
};

// Selection hints mark the bars of their days (and no others), answer the mouse in the bottom
// strip with the day and the conditions, draw a diamond over each shown bar of theirs, and follow
// the next selection when the bars are prepared again; minute bars carry none.
TEST_F(KLinePartsTest, SelectionHintsMarkTheirDaysAndTipTheConditions) {
  CHintJobs jobs;
  jobs.stock = CString(Stock(1)->m_code.szCode, 6);
  jobs.text = "1.下列条件同时成立\r\n1.1 技术指标 CXG";
  ScopedHostRoles<CJobHost> bound(&jobs);
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const int first = main->GetFirstBar(), last = first + main->GetVisibleCount() - 1;
  ASSERT_GT(first, 0);
  const BarWords* bars = page.GetBars();
  // Two shown days, one scrolled off, and a day the stock did not trade.
  jobs.dates = {bars[last - 2].v[0], bars[first + 4].v[0], bars[first - 1].v[0], 19900102};
  page.RebuildShownBars();
  bars = page.GetBars();
  std::vector<int> marked, expected;
  for (int i = 0; i < page.GetShownCount(); ++i) {
    if (bars[i].v[8] & BAR_MARK_STOCK_INFO) marked.push_back(i);
    for (int d : jobs.dates)
      if (bars[i].v[0] == d) expected.push_back(i);
  }
  EXPECT_EQ(marked, (std::vector<int>{first - 1, first + 4, last - 2}));
  EXPECT_EQ(marked, expected);
  EXPECT_TRUE(bars[last - 2].v[8] & BAR_MARK_RECORD);

  const RECT plot = main->GetPlotRect();
  const int date = bars[last - 2].v[0];
  CString title, text, want;
  want.Format("%04d年%02d月%02d日 %s", date / 10000, date / 100 % 100, date % 100, (LPCSTR)jobs.text);
  for (int bar : {last - 2, last - 1}) {  // the bar itself, and a neighbour names it too
    ASSERT_TRUE(main->GetMarkTip(bar, main->GetBarX(bar), plot.bottom - 5, title, text)) << bar;
    EXPECT_EQ(title, "选股提示");
    EXPECT_EQ(text, want);
  }
  EXPECT_FALSE(main->GetMarkTip(last - 8, main->GetBarX(last - 8), plot.bottom - 5, title, text));

  platform::RecordingDC surface(kArea.right, kArea.bottom, RGB(0, 0, 0));
  main->Draw(CDC::FromHandle(surface.Handle()), nullptr);
  std::vector<int> drawnX;
  for (const platform::DrawCall& call : surface.Calls())
    if (call.kind == platform::DrawKind::Polygon && call.points.size() == 4 && call.points[0].y == plot.bottom - 16)
      drawnX.push_back(call.points[0].x);
  EXPECT_EQ(drawnX, (std::vector<int>{main->GetBarX(first + 4), main->GetBarX(last - 2)}));

  // The next selection kept nothing for the stock: its marks go with the next preparation.
  jobs.dates.clear();
  page.RebuildShownBars();
  for (int i = 0; i < page.GetShownCount(); ++i) EXPECT_FALSE(page.GetBars()[i].v[8] & BAR_MARK_STOCK_INFO) << i;
  jobs.dates = {date};
  page.ChangePeriod(KPERIOD_MIN5);
  for (int i = 0; i < page.GetShownCount(); ++i) EXPECT_FALSE(page.GetBars()[i].v[8] & BAR_MARK_STOCK_INFO) << i;
}

TEST_F(KLinePartsTest, MainChartKindsAndUnknownNames) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  EXPECT_EQ(page.OnCommand(28725), 1);
  EXPECT_EQ(page.GetMainFigure()->GetTechObj()->GetKind(), 28725);
  EXPECT_EQ(page.SetMainChartKind("NOSUCH"), 0);
  EXPECT_EQ(page.GetMainFigure()->GetTechObj()->GetKind(), 28725);
  EXPECT_NE(ReadFile(GetSpecialPath(SF_SETTING) + "runlog.dat").find("内存分配错误"), std::string::npos);
  const int before = page.GetShownCount();
  page.OnCommand(KLINE_BARS_TREND);
  EXPECT_LT(page.GetShownCount(), before);
  page.OnCommand(KLINE_BARS_ORDINARY);
  EXPECT_EQ(page.GetShownCount(), before);
}

TEST_F(KLinePartsTest, IndicatorsSwitchByNameAndKeys) {
  CCutTechAnalysis page(nullptr, Stock(2), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  ASSERT_NE(page.GetSelectedFigure(), nullptr);
  EXPECT_EQ(page.GetSelectedFigure()->GetTechObj()->m_Label.name, "MACD");
  EXPECT_EQ(page.OnKeyDown(VK_MULTIPLY, 0, 0, nullptr), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;KDJ;");
  EXPECT_EQ(ReadProfileCombination(), "KLINE,MA;VOL;KDJ;");
  // The new indicator computes over the page's bars.
  CTechAnalysisObj* kdj = page.GetPane(2)[0]->GetTechObj();
  ASSERT_GE(kdj->GetLineCount(), 3);
  EXPECT_EQ(kdj->GetOutputLine(0)->count, page.GetShownCount());
  page.OnKeyDown(VK_DIVIDE, 0, 0, nullptr);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;MACD;");
  EXPECT_EQ(page.ApplyIndicator("KDJ", page.GetPane(1)[0], TRUE), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL,KDJ;MACD;");
  EXPECT_EQ(page.ApplyIndicator("NOSUCH", nullptr, FALSE), 0);
  EXPECT_EQ(page.ApplyIndicator("KDJ", page.GetMainFigure(), FALSE), 0);  // the bars stay
}

TEST(KLineAnswerParseTest, CountsAreBoundedByTheBytesAndDayAnswersLoseWeekendTails) {
  // 0x0409: count, start position, then the records; the count claims 5, the bytes hold 1.5.
  std::vector<BYTE> a(24 + 48, 0);
  const WORD type = 0x0409;
  const int count = 5, start = 120, stamp = 20240308;
  memcpy(a.data(), &type, 2);
  memcpy(a.data() + 16, &count, 4);
  memcpy(a.data() + 20, &start, 4);
  memcpy(a.data() + 24, &stamp, 4);
  std::vector<BarWords> bars;
  int position = 0;
  ASSERT_TRUE(ParseKLineAnswer(a.data(), (int)a.size(), nullptr, bars, &position));
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].v[0], stamp);
  EXPECT_EQ(position, start);
  EXPECT_FALSE(ParseKLineAnswer(a.data(), 22, nullptr, bars, &position));
  const int negative = -7;
  memcpy(a.data() + 16, &negative, 4);
  ASSERT_TRUE(ParseKLineAnswer(a.data(), (int)a.size(), nullptr, bars, &position));
  EXPECT_TRUE(bars.empty());
  auto day = [](int stamp) {
    BarWords b{};
    b.v[0] = stamp;
    return b;
  };
  std::vector<BarWords> days = {day(20240308), day(20240309)};  // Friday, Saturday
  TrimServerDayBars(days);
  EXPECT_EQ(days.size(), 1u);
  days = {day(20240307), day(20240308), day(20240308)};
  TrimServerDayBars(days);
  EXPECT_EQ(days.size(), 2u);
  days = {day(20240309)};  // a single record is kept
  TrimServerDayBars(days);
  EXPECT_EQ(days.size(), 1u);
}

class KLineAnswersTest : public KLinePartsTest {
 protected:
  std::vector<BYTE> Answer(WORD type, const CCutTechAnalysis& page, int bodyBytes) {
    std::vector<BYTE> a(16 + bodyBytes, 0);
    memcpy(a.data(), &type, 2);
    a[2] = (BYTE)NextRequestSerial(0);
    const DWORD requester = GetRequesterId(const_cast<CCutTechAnalysis*>(&page));
    memcpy(a.data() + 4, &requester, 4);
    memcpy(a.data() + 8, &const_cast<CCutTechAnalysis&>(page).GetStock()->m_code, 8);
    return a;
  }
  // The page's live clock at 14:00 of its last bar's day; that time.
  static struct tm LiveAtTwoOfTheLastDay(CCutTechAnalysis& page) {
    const UINT date = (UINT)page.GetBars()[page.GetShownCount() - 1].v[0];
    struct tm t {};
    t.tm_year = (int)(date / 10000) - 1900, t.tm_mon = (int)(date / 100 % 100) - 1, t.tm_mday = (int)(date % 100);
    t.tm_hour = 14, t.tm_isdst = -1;
    struct tm copy = t;
    page.SetLiveNow(mktime(&copy));
    return t;
  }
  static int Feed(CCutTechAnalysis& page, std::vector<BYTE>& a, int received = -1) {
    CommNotice notice{};
    notice.nStage = COMM_STAGE_COMPLETE;
    notice.pData = a.data();
    notice.nReceived = received < 0 ? (int)a.size() : received;
    return page.OnCommData(&notice, nullptr);
  }
};

TEST_F(KLineAnswersTest, PagingAsksForOlderBarsUntilThereAreNone) {
  CCutTechAnalysis page(nullptr, Stock(4), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  SHORT length = 0;
  BYTE* first = page.MakeRequests(nullptr, NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  KLineRequest request;
  memcpy(&request, first, sizeof request);
  delete[] first;
  EXPECT_EQ(request.block.wWantCount, page.GetMainFigure()->GetExtraBars());
  EXPECT_EQ(request.block.wSkipCount, 0);
  // 0x0409 tells where its bars start; a scroll back asks for the bars before them.
  std::vector<BYTE> a = Answer(0x0409, page, 8);
  const int zero = 0, start = 300;
  memcpy(a.data() + 16, &zero, 4);
  memcpy(a.data() + 20, &start, 4);
  EXPECT_EQ(Feed(page, a), 1);
  EXPECT_EQ(page.GetStartPosition(), 300);
  EXPECT_EQ(page.RequestOlderBars(), 1);
  EXPECT_TRUE(page.IsPagePending());
  EXPECT_EQ(page.RequestOlderBars(), 0);  // one request at a time
  BYTE* older = page.MakeRequests(nullptr, NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
  memcpy(&request, older, sizeof request);
  delete[] older;
  EXPECT_EQ(request.block.wSkipCount, 300);
  EXPECT_EQ(request.block.wWantCount, 100);
  // 0x0206: nothing older exists.
  a = Answer(0x0206, page, 0);
  EXPECT_EQ(Feed(page, a), 1);
  EXPECT_FALSE(page.IsPagePending());
  EXPECT_EQ(page.GetHistoryPagingCount(), 0);
  EXPECT_EQ(page.HandleKey(VK_LEFT, 0, 0), 1);
  EXPECT_FALSE(page.IsPagePending());
}

TEST_F(KLineAnswersTest, TheInformationListMarksItsDates) {
  CCutTechAnalysis page(nullptr, Stock(4), 3, KPERIOD_DAY);
  const int n = page.GetShownCount();
  const int date = page.GetBars()[n - 3].v[0];
  InfoItem items[3] = {};
  items[0].nDate = items[1].nDate = date;
  strcpy(items[0].szTitle, "业绩预告");
  strcpy(items[1].szTitle, "股东大会");
  items[2].nDate = 19990101;
  strcpy(items[2].szTitle, "旧闻");
  std::vector<BYTE> a = Answer(0x0502, page, 420 - 16 + sizeof items);
  strcpy(reinterpret_cast<char*>(a.data() + 32), "%s盘后资讯路径");
  const int size = (int)sizeof items;
  memcpy(a.data() + 416, &size, 4);
  memcpy(a.data() + 420, items, sizeof items);
  // A list cut short is refused whole; so is one whose size fits no whole items, or one that
  // claims more than came: no marks, nothing read beyond the answer.
  EXPECT_EQ(Feed(page, a, (int)a.size() - 10), 0);
  EXPECT_EQ(page.GetBarInfoMark(n - 3), nullptr);
  for (const int claimed : {size - 7, size + 1, 0x7FFFFFF0, -size}) {
    std::vector<BYTE> damaged = a;
    memcpy(damaged.data() + 416, &claimed, 4);
    EXPECT_EQ(Feed(page, damaged), 0) << claimed;
    EXPECT_EQ(page.GetBarInfoMark(n - 3), nullptr) << claimed;
  }
  EXPECT_TRUE(page.GetInfoList().empty());
  ASSERT_EQ(Feed(page, a), 1);
  EXPECT_EQ(page.GetInfoList().size(), 3u);
  // A damaged list later keeps the marks the good one gave.
  std::vector<BYTE> cut = a;
  const int odd = size - 7;
  memcpy(cut.data() + 416, &odd, 4);
  EXPECT_EQ(Feed(page, cut), 0);
  const KLineInfoMark* mark = page.GetBarInfoMark(n - 3);
  ASSERT_NE(mark, nullptr);
  ASSERT_EQ(mark->titles.size(), 2u);
  EXPECT_EQ(mark->titles[1], "股东大会");
  EXPECT_EQ(page.GetBarInfoMark(n - 2), nullptr);
}

TEST_F(KLineAnswersTest, MinuteBarsCountVolumeFromTheQuoteOfTheDay) {
  CCutTechAnalysis page(nullptr, Stock(4), 3, KPERIOD_MIN5);
  const int count = page.GetShownCount();
  if (count == 0) GTEST_SKIP() << "no minute bars in the sample";
  const BarWords last = page.GetBars()[count - 1];
  const UINT stamp = (UINT)last.v[0];
  struct tm t {};
  t.tm_year = (int)(stamp / 100000000u) + 90, t.tm_mon = (int)(stamp / 1000000u % 100) - 1;
  t.tm_mday = (int)(stamp / 10000u % 100), t.tm_hour = (int)(stamp / 100u % 100), t.tm_min = (int)(stamp % 100) - 2;
  t.tm_isdst = -1;
  page.SetLiveNow(mktime(&t));
  // 0x0201: one record of the stock, its cumulated volume at 48.
  const CodeInfo code = page.GetStock()->m_code;
  const int size = GetQuoteRecordSize(reinterpret_cast<const BYTE*>(&code));
  ASSERT_GE(size, 56);
  std::vector<BYTE> a = Answer(0x0201, page, 4 + size);
  const int one = 1;
  const DWORD dayVolume = 800000;
  memcpy(a.data() + 16, &one, 4);
  memcpy(a.data() + 20, &code, sizeof code);
  memcpy(a.data() + 20 + 48, &dayVolume, 4);
  ASSERT_EQ(Feed(page, a), 1);
  BYTE record[32 + 112] = {};
  const int prices[4] = {last.v[1], last.v[2], last.v[3], last.v[4]};
  memcpy(record + 32, prices, sizeof prices);
  // 5,000 more shares: the quote counts shares, the bars lots of 100.
  const DWORD later = dayVolume + 5000;
  memcpy(record + 48, &later, 4);
  ASSERT_EQ(page.OnRealtimeBar(record, sizeof record), 1);
  EXPECT_EQ(page.GetShownCount(), count);
  EXPECT_EQ((UINT)page.GetBars()[count - 1].v[6], (UINT)last.v[6] + 50);
}

TEST_F(KLineAnswersTest, FormulaDataIsTakenOnlyWithinTheBytesReceived) {
  CCutTechAnalysis page(nullptr, Stock(4), 3, KPERIOD_DAY);
  std::vector<BYTE> a = Answer(0x0509, page, 8 + 2 * 40);
  const WORD key = 7;
  memcpy(a.data() + 16, &key, 2);
  int length = 2 * 40;
  memcpy(a.data() + 20, &length, 4);
  const int stamp = 20240308;
  memcpy(a.data() + 24 + 40, &stamp, 4);
  EXPECT_EQ(Feed(page, a, (int)a.size() - 1), 0);  // one byte short of the body
  CQvDataSource* source = page.GetMainFigure()->GetDataSource();
  EXPECT_EQ(source->GetKLinesFor(key), nullptr);
  length = 0x7FFFFFF0;
  memcpy(a.data() + 20, &length, 4);
  EXPECT_EQ(Feed(page, a), 0);
  length = 2 * 40;
  memcpy(a.data() + 20, &length, 4);
  ASSERT_EQ(Feed(page, a), 1);
  ASSERT_NE(source->GetKLinesFor(key), nullptr);
  EXPECT_EQ(source->GetKLinesFor(key)->count, 2);
  EXPECT_EQ(source->GetKLinesFor(key)->records[1].nTime, stamp);
  const WORD wild = 100;
  memcpy(a.data() + 16, &wild, 2);
  EXPECT_EQ(Feed(page, a), 0);
}

TEST_F(KLineAnswersTest, PushedQuotesExtendTheLastDayOrStartANewOne) {
  CCutTechAnalysis page(nullptr, Stock(4), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  const int count = page.GetShownCount();
  const BarWords last = page.GetBars()[count - 1];
  const UINT date = (UINT)last.v[0];
  struct tm t = LiveAtTwoOfTheLastDay(page);
  BYTE record[32 + 112] = {};
  const int prices[4] = {last.v[1], last.v[2] + 50, last.v[3], last.v[4] + 30};
  memcpy(record + 32, prices, sizeof prices);
  const DWORD volume = (DWORD)last.v[6] + 100;
  const float amount = (float)(last.v[5] + 5) * 1000.0f;
  memcpy(record + 48, &volume, 4);
  memcpy(record + 52, &amount, 4);
  ASSERT_EQ(page.OnRealtimeBar(record, sizeof record), 1);
  EXPECT_EQ(page.GetShownCount(), count);
  EXPECT_EQ(page.GetBars()[count - 1].v[4], last.v[4] + 30);
  EXPECT_EQ(page.GetBars()[count - 1].v[2], last.v[2] + 50);
  EXPECT_EQ(page.OnRealtimeBar(record, sizeof record), 0);  // the same quote: nothing new
  page.SetLiveNow(mktime(&t) + 86400 * (WeekdayOf(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) == 4 ? 3 : 1));
  ASSERT_EQ(page.OnRealtimeBar(record, sizeof record), 1);
  EXPECT_EQ(page.GetShownCount(), count + 1);
  EXPECT_GT((UINT)page.GetBars()[count].v[0], date);
  EXPECT_EQ(page.OnRealtimeBar(record, 40), 0);  // a cut record
}

TEST_F(KLineAnswersTest, APushedPacketReachesTheLiveBarUnlessThePageIgnoresPushes) {
  CCutTechAnalysis page(nullptr, Stock(4), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  const int count = page.GetShownCount();
  const BarWords last = page.GetBars()[count - 1];
  LiveAtTwoOfTheLastDay(page);
  // 0x0A01: the push head, a record count and the stock's quote record (code first, prices at 32).
  const CodeInfo code = page.GetStock()->m_code;
  const int size = GetQuoteRecordSize(reinterpret_cast<const BYTE*>(&code));
  ASSERT_GE(size, 56);
  std::vector<BYTE> push(20 + size, 0);
  const WORD type = PACKET_QUOTE_PUSH;
  const int one = 1;
  memcpy(push.data(), &type, 2);
  memcpy(push.data() + 16, &one, 4);
  memcpy(push.data() + 20, &code, sizeof code);
  const int prices[4] = {last.v[1], last.v[2] + 70, last.v[3], last.v[4] + 40};
  memcpy(push.data() + 20 + 32, prices, sizeof prices);
  // The 180-minute chart and the reciprocal display take no pushes; a cut packet changes nothing.
  CCutTechAnalysis longer(nullptr, Stock(4), 3, KPERIOD_DAY);
  longer.ChangePeriod(KPERIOD_MIN180);
  EXPECT_EQ(Feed(longer, push), 0);
  EXPECT_EQ(Feed(page, push, 20 + size - 1), 0);
  EXPECT_EQ(page.GetBars()[count - 1].v[4], last.v[4]);
  ASSERT_EQ(Feed(page, push), 1);
  EXPECT_EQ(page.GetShownCount(), count);
  EXPECT_EQ(page.GetBars()[count - 1].v[4], last.v[4] + 40);
  EXPECT_EQ(page.GetBars()[count - 1].v[2], last.v[2] + 70);
  page.OnCommand(28734);  // "反汇率": the prices shown the other way round
  const int unit = GetPriceUnitOfCode(&code);
  const int inverted = page.GetBars()[count - 1].v[4];
  EXPECT_EQ(inverted, (int)((double)unit * unit / (last.v[4] + 40)));
  const int higher = last.v[4] + 90;
  memcpy(push.data() + 20 + 32 + 12, &higher, 4);
  EXPECT_EQ(Feed(page, push), 0);
  EXPECT_EQ(page.GetBars()[count - 1].v[4], inverted);
}

TEST_F(KLinePartsTest, TheMultiPeriodTakesDaysMinutesOrSecondsFromTheProfile) {
  const CString ini = GetProfileIniPath();
  ::WritePrivateProfileString("多日线天数", "多周期类型", "2", ini);
  ::WritePrivateProfileString("多日线天数", "多秒钟", "15", ini);
  CCutTechAnalysis page(nullptr, Stock(4), 3, KPERIOD_MULTI);
  EXPECT_EQ(page.GetPeriodName(), "15秒");
  EXPECT_EQ(page.GetMultiKind(), 2);
  EXPECT_EQ(page.GetShownCount(), 0);  // no files of seconds: the server's bars only
  SHORT length = 0;
  BYTE* bytes = page.MakeRequests(nullptr, NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
  ASSERT_NE(bytes, nullptr);
  KLineRequest request;
  memcpy(&request, bytes, sizeof request);
  delete[] bytes;
  EXPECT_EQ(request.block.wPeriodCode, PERIOD_SECONDS);
  EXPECT_EQ(request.block.nMultiplier, 15);  // merged by the server
  EXPECT_EQ(page.FormatBarTime(308093015u), "03/08-09:30:15");
  // Bars of seconds from the server: the time axis labels their minutes.
  BarWords bars[3] = {};
  const UINT stamps[3] = {308093000u, 308093015u, 308093100u};
  for (int i = 0; i < 3; ++i) {
    bars[i].v[0] = (int)stamps[i];
    bars[i].v[1] = bars[i].v[2] = bars[i].v[3] = bars[i].v[4] = 1000;
  }
  std::vector<BYTE> answer(20 + 3 * 32, 0);
  const WORD type = PACKET_KLINE;
  const int three = 3;
  memcpy(answer.data(), &type, 2);
  answer[2] = (BYTE)NextRequestSerial(0);
  const DWORD requester = GetRequesterId(&page);
  memcpy(answer.data() + 4, &requester, 4);
  memcpy(answer.data() + 8, &page.GetStock()->m_code, 8);
  memcpy(answer.data() + 16, &three, 4);
  for (int i = 0; i < 3; ++i) memcpy(answer.data() + 20 + i * 32, bars[i].v, 32);
  CommNotice notice{};
  notice.nStage = COMM_STAGE_COMPLETE;
  notice.pData = answer.data();
  notice.nReceived = (int)answer.size();
  ASSERT_EQ(page.OnCommData(&notice, nullptr), 1);
  ASSERT_EQ(page.GetShownCount(), 3);
  CString label;
  EXPECT_EQ(page.GetNextTimeLabel(1, label), 2);
  EXPECT_EQ(label, "09:31");
  ::WritePrivateProfileString("多日线天数", "多周期类型", "1", ini);
  ::WritePrivateProfileString("多日线天数", "多分钟", "0", ini);  // no count: three
  EXPECT_GE(page.ChangePeriod(KPERIOD_MULTI), 0);
  EXPECT_EQ(page.GetPeriodName(), "3分");
  ::WritePrivateProfileString("多日线天数", nullptr, nullptr, ini);
  page.ChangePeriod(KPERIOD_MULTI);
  EXPECT_EQ(page.GetPeriodName(), "10日线");
  EXPECT_EQ(page.GetMultiKind(), 0);
}

TEST_F(KLinePartsTest, EnterTakesTypedTextAsAnIndicatorOrAStockAndClearsIt) {
  CCutTechAnalysis page(nullptr, Stock(0), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  StockScope* entry = GetCurrentStockScope();
  // An indicator's name: the selected figure shows it, the entry is emptied.
  entry->SetName("KDJ");
  page.MoveCursor(page.GetShownCount() - 5, -1);
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, nullptr), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;KDJ;");
  EXPECT_TRUE(entry->IsEmpty());
  // A main-chart kind's name switches the bars' kind.
  entry->SetName("close");
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, nullptr), 1);
  EXPECT_EQ(page.GetMainFigure()->GetTechObj()->GetKind(), 28725);
  EXPECT_TRUE(entry->IsEmpty());
  // A stock's code: the page shows that stock.
  const CString code = Stock(3)->GetCode();
  entry->SetName(code);
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, nullptr), 1);
  ASSERT_NE(page.GetStock(), nullptr);
  EXPECT_EQ(page.GetStock()->GetCode(), code);
  EXPECT_TRUE(entry->IsEmpty());
  // Text that names nothing is dropped; no text: the cursor's day for its intraday chart.
  entry->SetName("no such thing");
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, nullptr), 0);
  EXPECT_TRUE(entry->IsEmpty());
  page.MoveCursor(page.GetShownCount() - 3, -1);
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, nullptr), 40003);
  EXPECT_EQ(page.GetHistoryDate(), page.GetBars()[page.GetShownCount() - 3].v[0]);
  page.MoveCursor(page.GetShownCount() - 1, -1);
  EXPECT_EQ(page.OnKeyDown(VK_RETURN, 0, 0, nullptr), -40003);
}

TEST_F(KLinePartsTest, CursorShapesAndDropTargetsFollowThePoint) {
  CCutTechAnalysis page(nullptr, Stock(0), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* axis = page.GetAxisFigure();
  RECT area;
  axis->GetArea(&area);
  const int strip = axis->GetTimeAxisHeight();
  ASSERT_GT(strip, 0);
  EXPECT_EQ(page.GetCursorIdAt(0, 50, area.bottom - strip / 2), 28563);   // the time axis: left-right
  EXPECT_EQ(page.GetCursorIdAt(0, area.right - 50, area.bottom - strip / 2), -1);  // the period box's end
  EXPECT_EQ(page.GetCursorIdAt(0, 50, 100), -1);
  // Dragging the VOL figure: not moved yet, over the MACD pane (merge), off the page (no drop).
  CDrawTechKLine* vol = page.GetPane(1)[0];
  RECT volArea, macdArea;
  vol->GetArea(&volArea);
  page.GetPane(2)[0]->GetArea(&macdArea);
  page.BeginFigureDrag((int)vol->GetId(), 30, volArea.top + 5);
  EXPECT_EQ(page.GetCursorIdAt(0, 30, volArea.top + 5), 28542);
  page.TrackFigureDrag(300, (macdArea.top + macdArea.bottom) / 2);
  EXPECT_EQ(page.GetCursorIdAt(0, 300, (macdArea.top + macdArea.bottom) / 2), 28543);
  EXPECT_EQ(page.GetCursorIdAt(0, 300, kArea.bottom + 40), 28545);
  EXPECT_EQ(page.EndFigureDrag(300, 300, TRUE), 0);
  // Something dragged over the page: the top strip, the bottom strip, a figure framed in place.
  EXPECT_EQ(page.TrackDropTarget(300, 5, FALSE, -1), -100);
  EXPECT_EQ(page.TrackDropTarget(300, kArea.bottom - 10, FALSE, -1), -200);
  platform::RecordingDC surface(kArea.right, kArea.bottom, RGB(0, 0, 0));
  CDC* dc = CDC::FromHandle(surface.Handle());
  const int y = (volArea.top + volArea.bottom) / 2;
  EXPECT_EQ(page.TrackDropTarget(300, y, TRUE, -1, dc), (int)vol->GetId());
  // The frame is inset 70 pixels on the left, in the background's inverse.
  const COLORREF frame = PainterColor(4)->GetInvertedColor();
  EXPECT_EQ(surface.Pixel(volArea.left + 70, y), frame);
  EXPECT_NE(surface.Pixel(volArea.left + 60, y), frame);
}

TEST_F(KLinePartsTest, TheCompanionFollowsTheCursorBarOnDayChartsOnly) {
  CQvViewObj host;
  CCutTechAnalysis page(&host, Stock(0), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, &host, 0);
  const int count = page.GetShownCount();
  ASSERT_GT(count, 10);
  page.MoveCursor(count - 8, -1);
  EXPECT_EQ(page.SyncCursorBar(0, -1), count - 8);  // -1: the cursor bar
  EXPECT_EQ(page.SyncCursorBar(0, count + 50), count - 1);  // past the bars: the last one
  EXPECT_EQ(page.SyncCursorBar(0, 3), 3);
  CCutTechAnalysis week(&host, Stock(0), 3, KPERIOD_WEEK);
  EXPECT_EQ(week.SyncCursorBar(0, 3), -1);
  CCutTechAnalysis alone(nullptr, Stock(0), 3, KPERIOD_DAY);
  EXPECT_EQ(alone.SyncCursorBar(0, 3), -1);
}

TEST_F(KLinePartsTest, FormulaUpdatesRebuildTheBarsAndRecomputeTheFigures) {
  CCutTechAnalysis page(nullptr, Stock(0), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  const int count = page.GetShownCount();
  // Bars changed behind the page (trend-merged by hand): an g_nMsgCompileUpdateData builds them again.
  page.OnCommand(KLINE_BARS_TREND);
  const int merged = page.GetShownCount();
  ASSERT_LT(merged, count);
  page.OnCommand(KLINE_BARS_ORDINARY);
  ASSERT_EQ(page.GetShownCount(), count);
  page.OnUpdateData(nullptr, (void*)(UINT_PTR)12345, 0);  // another message: no rebuild
  EXPECT_EQ(page.GetShownCount(), count);
  page.OnUpdateData(nullptr, (void*)(UINT_PTR)g_nMsgCompileUpdateData, 0);
  EXPECT_EQ(page.GetShownCount(), count);
  CDrawTechKLine* macd = page.GetPane(2)[0];
  int bars = 0;
  macd->GetBars(&bars);
  EXPECT_EQ(bars, count);
}

TEST_F(KLinePartsTest, CursorDataGivesTurnoverAndTheValueOfBondsAndFunds) {
  CCutTechAnalysis page(nullptr, Stock(3), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  const int count = page.GetShownCount();
  page.MoveCursor(count - 2, -1);
  const CStringArray& texts = page.GetBarInfoTexts();
  ASSERT_GE(texts.GetSize(), 10);
  // Stamp, four prices, volume, amount, change, turnover (a percentage, or 0 without shares), amplitude.
  const CString turnover = texts[8];
  EXPECT_TRUE(turnover == "0" || turnover.Right(1) == "%") << (LPCSTR)turnover;
  EXPECT_EQ(texts[9].Right(1), "%");
  // A fund (kind 4) shows its value from the eighth word, a negative one as 0.
  CStockInfo fund = *Stock(3);
  fund.m_code.wMarketType = (WORD)((fund.m_code.wMarketType & 0xFFF0) | 4);
  CCutTechAnalysis funds(nullptr, &fund, 3, KPERIOD_DAY);
  KLineBarInfo info;
  info.stamp = 20240308, info.close = 1000, info.previousClose = 990, info.high = 1010, info.low = 980;
  info.eighth = 1234;
  CStringArray values;
  EXPECT_EQ(funds.BuildBarInfoTexts(info, values) & 16, 16);
  ASSERT_GE(values.GetSize(), 10);
  EXPECT_EQ(values[9], "1.23");
  info.eighth = -5;
  funds.BuildBarInfoTexts(info, values);
  EXPECT_EQ(values[9], "0.00");
  // Host mode 2 shows no cursor data.
  CCutTechAnalysis quiet(nullptr, Stock(3), 3, KPERIOD_DAY, 2);
  quiet.MoveCursor(quiet.GetShownCount() - 2, -1);
  EXPECT_EQ(quiet.GetBarInfoTexts().GetSize(), 0);
}

TEST_F(KLinePartsTest, APassivePageShowsItsIndicatorsSeries) {
  CCutTechAnalysis page(nullptr, Stock(2), 3, KPERIOD_DAY, 1);
  page.RecalcLayout(&kArea, nullptr, 0);
  EXPECT_EQ(page.GetPaneCount(), 1);  // the main figure only
  SHORT length = 0;
  EXPECT_EQ(page.MakeRequests(nullptr, 1, &length, 0, 0, nullptr, nullptr), nullptr);  // asks nothing
  EXPECT_EQ(page.RebuildFinanceSeries(), 0);  // no indicator yet
  const std::vector<BarWords> bars(page.GetBars(), page.GetBars() + page.GetShownCount());
  ASSERT_FALSE(bars.empty());
  // VOL drawn over the bars: its volumes become the series, one bar each, stamped with them.
  ASSERT_EQ(page.ApplyIndicator("VOL", page.GetMainFigure(), TRUE), 1);
  ASSERT_EQ(page.GetShownCount(), (int)bars.size());
  for (size_t i = 0; i < bars.size(); i += bars.size() / 7 + 1) {
    EXPECT_EQ((UINT)page.GetBars()[i].v[0], (UINT)bars[i].v[6]) << i;
    EXPECT_EQ(page.GetBars()[i].v[4], 0x7FFFFFFF);
  }
  EXPECT_EQ(page.GetPane(0)[1]->m_bNoAxes, 0);  // the series' figure draws its axes
  EXPECT_EQ(page.GetMainFigure()->m_bNoAxes, 1);
}

TEST_F(KLinePartsTest, ReplayStepsThroughTheBarsAndComesBackAtATableWidth) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  main->SetZoomLevel(12);  // 40 pixels a bar
  ASSERT_EQ(main->BeginReplay(), 1);
  EXPECT_TRUE(main->IsReplaying());
  EXPECT_EQ(main->GetFirstBar(), 0);
  EXPECT_EQ(main->GetBarWidth(), 6.0f);
  const int end = main->GetReplayEnd();
  EXPECT_EQ(main->StepReplay(5), 1);
  EXPECT_EQ(main->GetReplayPosition(), 5);
  EXPECT_EQ(main->StepReplay(-10), 1);
  EXPECT_EQ(main->GetReplayPosition(), 0);
  EXPECT_EQ(main->StepReplay(-1), 0);  // already at the start
  main->StepReplay(end + 100);
  EXPECT_EQ(main->GetReplayPosition(), end);
  EXPECT_LE(main->GetFirstBar() + main->GetVisibleCount(), end + main->GetVisibleCount());
  SYSTEMTIME date{};
  ASSERT_TRUE(main->GetReplayBarDate(3, &date));
  EXPECT_EQ(date.wYear * 10000 + date.wMonth * 100 + date.wDay, page.GetBars()[3].v[0]);
  EXPECT_EQ(main->FindReplayBar(date), 3);
  EXPECT_FALSE(main->GetReplayBarDate(-1, &date));
  ASSERT_EQ(main->EndReplay(), 1);
  EXPECT_FALSE(main->IsReplaying());
  EXPECT_EQ(main->GetZoomLevel(), 16);  // from 40 pixels: level 16, 80 pixels
  EXPECT_EQ(main->GetBarWidth(), 80.0f);
}

TEST_F(KLinePartsTest, TheCentredSnapshotMarksItsBarAndLeavesTheViewAsItWas) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const int first = main->GetFirstBar(), level = main->GetZoomLevel(), visible = main->GetVisibleCount();
  RECT area;
  main->GetArea(&area);
  platform::RecordingDC surface(400, 300, RGB(0, 0, 0));
  CDC* dc = CDC::FromHandle(surface.Handle());
  const int bar = 40;
  const RECT box{0, 0, 400, 300};
  main->DrawCentredSnapshot(dc, bar, box);
  // The dotted line at the bar stands in the middle of the box.
  int marked = -1;
  for (int x = 0; x < 400 && marked < 0; ++x)
    for (int y = 20; y < 280; ++y)
      if (surface.Pixel(x, y) == RGB(255, 255, 0) && surface.Pixel(x, y + 2) == RGB(255, 255, 0)) {
        marked = x;
        break;
      }
  EXPECT_NEAR(marked, 170, 20);  // the plot's middle: the value axis takes the right 55 pixels
  EXPECT_EQ(main->GetFirstBar(), first);
  EXPECT_EQ(main->GetZoomLevel(), level);
  EXPECT_EQ(main->GetVisibleCount(), visible);
  RECT after;
  main->GetArea(&after);
  EXPECT_TRUE(::EqualRect(&area, &after));
}

TEST_F(KLinePartsTest, TheLastBarTimeIsTheLastDayOrTheMinuteBarBeforeTheGrowingOne) {
  CCutTechAnalysis days(nullptr, Stock(4), 3, KPERIOD_DAY);
  const int n = days.GetShownCount();
  ASSERT_GT(n, 2);
  EXPECT_EQ(days.GetLastBarTime(), BarTimeToTime((UINT)days.GetBars()[n - 1].v[0], KPERIOD_DAY));
  CCutTechAnalysis minutes(nullptr, Stock(4), 3, KPERIOD_MIN5);
  const int m = minutes.GetShownCount();
  if (m < 3) GTEST_SKIP() << "no minute bars in the sample";
  // Minute stamps of 2024 pass the signed range: read unsigned.
  EXPECT_GT((UINT)minutes.GetBars()[m - 2].v[0], 2147483647u);
  EXPECT_EQ(minutes.GetLastBarTime(), BarTimeToTime((UINT)minutes.GetBars()[m - 2].v[0], KPERIOD_MIN5));
}

TEST_F(KLinePartsTest, DroppedFormulasReplaceJoinOrLeaveTheirPanes) {
  kline_demo::AddIndicator("BBI", "BBI:(MA(CLOSE,3)+MA(CLOSE,6)+MA(CLOSE,12)+MA(CLOSE,24))/4;");
  FindIndicatorFormula("BBI", FORMULA_KIND_TECH)->AddStyle(8);  // drawn over the bars
  CCutTechAnalysis page(nullptr, Stock(0), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CCutTechAnalysis::Drop drop;
  drop.formula = "KDJ";
  // In place of the selected figure's (MACD, the lowest pane's).
  ASSERT_EQ(page.ApplyDrop(0, drop), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;VOL;KDJ;");
  // At a point: the figure under it.
  RECT vol;
  page.GetPane(1)[0]->GetArea(&vol);
  drop.formula = "MACD";
  ASSERT_EQ(page.ApplyDrop(1, drop, 300, (vol.top + vol.bottom) / 2), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;MACD;KDJ;");
  // A curve drawn over the bars joins the main pane; dropped again it goes.
  drop.formula = "BBI";
  ASSERT_EQ(page.ApplyDrop(0, drop), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA,BBI;MACD;KDJ;");
  ASSERT_EQ(page.ApplyDrop(0, drop), 1);
  EXPECT_EQ(page.GetCombinationText(), "KLINE,MA;MACD;KDJ;");
  // Records naming figures come only from the page's own window; an unknown formula does nothing.
  drop.type = 12;
  drop.formula = "VOL";
  EXPECT_EQ(page.ApplyDrop((int)page.GetPane(1)[0]->GetId(), drop), 0);
  drop.type = 14;
  drop.formula = "NOSUCH";
  EXPECT_EQ(page.ApplyDrop(0, drop), 0);
  // A combination replaces the panes.
  drop.combination = "KLINE,MA;VOL;";
  ASSERT_EQ(page.ApplyDrop(4096, drop), 1);
  EXPECT_EQ(page.GetPaneCount(), 2);
}

}  // namespace

namespace {
// Whether the volume pane draws a stick over x (a rising bar's outline or a falling bar's body).
bool DrawsStickAt(CDrawTechKLine* vol, int x) {
  platform::RecordingDC surface(900, 600, RGB(0, 0, 0));
  vol->Draw(CDC::FromHandle(surface.Handle()), nullptr);
  const RECT plot = vol->GetPlotRect();
  for (const platform::DrawCall& call : surface.Calls()) {
    if (call.kind == platform::DrawKind::Fill && call.rect.bottom == plot.bottom && call.rect.left <= x &&
        call.rect.right > x)
      return true;
    if (call.kind == platform::DrawKind::Line && call.points.size() >= 2 && call.points.front().y >= plot.bottom - 1) {
      int low = call.points.front().x, high = low;
      for (const POINT& pt : call.points) low = std::min(low, (int)pt.x), high = std::max(high, (int)pt.x);
      if (low <= x && high >= x) return true;
    }
  }
  return false;
}

// A pushed quote five weeks on starts a new bar on every day-based period; the volume pane draws its
// column beside the others.
TEST_F(KLineAnswersTest, TheLiveBarsVolumeColumnIsDrawnOnEveryPeriod) {
  for (int period : {KPERIOD_DAY, KPERIOD_WEEK, KPERIOD_MONTH}) {
    CCutTechAnalysis page(nullptr, Stock(4), 3, period);
    page.RecalcLayout(&kArea, nullptr, 0);
    const int count = page.GetShownCount();
    struct tm t = LiveAtTwoOfTheLastDay(page);
    const BarWords last = page.GetBars()[count - 1];
    BYTE record[32 + 112] = {};
    const int prices[4] = {last.v[1], last.v[2] + 50, last.v[3], last.v[4] + 30};
    memcpy(record + 32, prices, sizeof prices);
    const DWORD volume = 5000000;
    memcpy(record + 48, &volume, 4);
    page.SetLiveNow(mktime(&t) + 86400 * 35);
    ASSERT_EQ(page.OnRealtimeBar(record, sizeof record), 1) << period;
    const int now = page.GetShownCount();
    ASSERT_EQ(now, count + 1) << period;
    CDrawTechKLine* vol = page.GetPane(1)[0];
    ASSERT_EQ(vol->GetTechObj()->m_Label.name, "VOL");
    const int x = vol->GetBarX(now - 1);
    ASSERT_GE(x, 0) << period;
    EXPECT_TRUE(DrawsStickAt(vol, x)) << period;
  }
}

// A value's row: the bottom less its share of the plot's rows rounded to the nearest row, for values
// on the scale, on the half-row boundaries and a hair either side; values far beyond the scale land
// 30000 rows off the plot, never wrapped around, and a value that is not a number on the bottom.
TEST_F(KLinePartsTest, ValuesLandOnTheRowsOfTheirScaleAndFarOnesStayOffThePlot) {
  CCutTechAnalysis page(nullptr, Stock(0), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* figure = page.GetMainFigure();
  double low = 0, high = 0;
  figure->GetShownRange(&low, &high);
  ASSERT_LT(low, high);
  const RECT plot = figure->GetPlotRect();
  const double rows = plot.bottom - plot.top, span = high - low;
  std::vector<double> values = {low, high, (low + high) / 2, low - span, high + span, 1e15, -1e15, 1e300, -1e300};
  for (int k = 0; k <= (int)rows; k += 7) {
    const double edge = low + (k + 0.5) * span / rows;
    for (double v : {edge, std::nextafter(edge, -1e300), std::nextafter(edge, 1e300)}) values.push_back(v);
  }
  for (double v : values) {
    const double row = std::floor((v - low) * rows / span + 0.5);
    const double want = std::clamp(plot.bottom - row, plot.top - 30000.0, plot.bottom + 30000.0);
    EXPECT_EQ(figure->LineValueToPoint(0, v).y, (int)want) << v;
  }
  EXPECT_EQ(figure->LineValueToPoint(0, std::nan("")).y, plot.bottom);
}

// Hundreds of day bars a few to a pixel column, with the averages, volume and MACD panes: the page
// drawn on the screen (candles, sticks and curves gathered by pixel column, dotted grid lines as
// styled lines) and on paper (every candle, stick, segment and grid dot drawn in turn) is the same
// picture, pixel for pixel, but for the white title texts, which paper prints in its text colour.
TEST_F(KLinePartsTest, ADensePageGathersItsLinesByColumnIntoTheSamePicture) {
  CCutTechAnalysis page(nullptr, Stock(0), 3, KPERIOD_DAY);
  const RECT area{0, 0, 420, 330};
  page.RecalcLayout(&area, nullptr, 0);
  KLineZoomRecord fit;
  fit.kind = 1, fit.count = 10000, fit.value = (float)(page.GetShownCount() - 1);
  page.HandleKey(1025, (INT_PTR)&fit, 0);
  CDrawTechKLine* figure = page.GetMainFigure();
  ASSERT_GT(figure->GetVisibleCount(), 2 * (figure->GetPlotRect().right - figure->GetPlotRect().left));
  std::vector<COLORREF> pictures[2];
  for (BOOL paper : {FALSE, TRUE}) {
    // A memory picture, as the page's window paints through.
    HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 420, 330);
    HGDIOBJ old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, 420, 330, BLACKNESS);
    CDC* dc = CDC::FromHandle(memory);
    dc->m_bPrinting = paper;
    page.DrawAll(dc);
    dc->m_bPrinting = FALSE;
    for (int y = 0; y < 330; ++y)
      for (int x = 0; x < 420; ++x) pictures[paper].push_back(GetPixel(memory, x, y));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  // A row crossed by a title may differ by its text only: grey to white on the screen, the print
  // text colour on paper. Every other row is the same pixel for pixel.
  const COLORREF printText = GetChartPrintTextColor();
  int inked = 0, textRows = 0;
  for (int y = 0; y < 330; ++y) {
    bool text = false;
    for (int x = 0; x < 420; ++x) {
      const COLORREF screen = pictures[0][y * 420 + x], paper = pictures[1][y * 420 + x];
      inked += screen != 0;
      text |= screen != paper && GetRValue(screen) == GetGValue(screen) && GetGValue(screen) == GetBValue(screen) &&
              paper == printText;
    }
    if (text) {
      ++textRows;
      continue;
    }
    for (int x = 0; x < 420; ++x) ASSERT_EQ(pictures[0][y * 420 + x], pictures[1][y * 420 + x]) << "at " << x << "," << y;
  }
  EXPECT_GT(inked, 420 * 330 / 20);
  EXPECT_LE(textRows, 3 * 14);  // the three panes' title lines
}

// A window standing for the data editor: it keeps what the charts send it.
std::vector<std::pair<WPARAM, LPARAM>> g_editorMessages;
LRESULT CALLBACK EditorStandInProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == g_nMsgCompileData) {
    g_editorMessages.emplace_back(w, l);
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(KLinePartsTest, TheDataEditorSeesTheBarsChangesThemAndGetsTheDoubleClickedBar) {
  CActionHost host;
  auto* page = new CCutTechAnalysis(&host, Stock(2), 3, KPERIOD_DAY);
  page->RecalcLayout(&kArea, nullptr, 0);
  CKLineBarEditTarget* target = page;
  EXPECT_EQ(target->GetEditPeriodKind(), 6);
  std::vector<KLineRecord> bars = target->GetEditBars();
  ASSERT_GT(bars.size(), 10u);
  EXPECT_EQ((int)bars.size(), page->GetBaseCount());

  // "修改数据" without an editor asks the host for one, with the page.
  EXPECT_EQ(page->OnCommand(FIGURE_ACTION_EDIT_DATA), 0);
  ASSERT_EQ(host.m_actions.size(), 1u);
  EXPECT_EQ(host.m_actions[0], FIGURE_ACTION_EDIT_DATA);

  // A bar replaced and one deleted: the chart shows the changed bars at once.
  const int generation = target->GetEditGeneration();
  bars[bars.size() - 2].nClose += 1000;
  bars.erase(bars.begin());
  target->ReplaceEditBars(bars, TRUE);
  const std::vector<KLineRecord> now = target->GetEditBars();
  ASSERT_EQ(now.size(), bars.size());
  EXPECT_EQ(now[now.size() - 2].nClose, bars[bars.size() - 2].nClose);
  EXPECT_EQ(page->GetShownCount(), (int)bars.size());
  EXPECT_EQ(target->GetEditGeneration(), generation);  // its own change, not new bars

  // With the editor open, a double click on a bar hands it over instead of switching figures.
  WNDCLASS wc{};
  wc.lpfnWndProc = EditorStandInProc;
  wc.lpszClassName = "EditorStandIn";
  RegisterClass(&wc);
  HWND editor = CreateWindow(wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  KLineDataEditorWindow() = editor;
  g_editorMessages.clear();
  CDrawTechKLine* main = page->GetMainFigure();
  const int bar = main->GetFirstBar() + 3;
  const int y = (main->GetPlotRect().top + main->GetPlotRect().bottom) / 2;
  EXPECT_EQ(page->OnLButtonDblClk(0, main->GetBarX(bar), y, nullptr), 1);
  ASSERT_EQ(g_editorMessages.size(), 1u);
  EXPECT_EQ(g_editorMessages[0].second, (LPARAM)target);
  EXPECT_EQ(target->GetEditCursorBar(), bar);
  EXPECT_EQ(target->GetEditBars()[(size_t)bar].nTime, page->GetBars()[bar].v[0]);

  // Another stock: the bars came anew; the page going tells the editor.
  target->SwitchEditStock(Stock(3));
  EXPECT_NE(target->GetEditGeneration(), generation);
  delete page;
  ASSERT_EQ(g_editorMessages.size(), 2u);
  EXPECT_EQ(g_editorMessages[1], std::make_pair((WPARAM)1, (LPARAM)target));
  KLineDataEditorWindow() = nullptr;
  DestroyWindow(editor);
}

}  // namespace
