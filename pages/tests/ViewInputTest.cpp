// The mouse over a page view reaches its chart page; figure commands reach the page, the frame or
// the linked figure; a page's data are exported where the user says, after asking.
#include <cstring>

#include "PagesFixture.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvDrawObj.h"
#include "display/Desktop.h"
#include "foundation/IniAccess.h"
#include "globals/Messages.h"

namespace {

// A chart page that records what reaches it.
class CInputRecordingPage : public CCutBase {
 public:
  int OnMouseMove(UINT flags, int x, int y, CWnd*) override {
    m_moves.push_back(CPoint(x, y));
    return 0;
  }
  int OnMouseHover(UINT, int, int) override { return ++m_nHovers; }
  int ForwardToChildren(WPARAM id, LPARAM) override {
    m_commands.push_back((UINT)id);
    return 1;
  }
  int Export(CString path, int kind, CWnd*) override {
    m_exports.push_back(path + "|" + CString(std::to_string(kind).c_str()));
    return 1;
  }
  std::vector<CPoint> m_moves;
  std::vector<UINT> m_commands;
  std::vector<CString> m_exports;
  int m_nHovers = 0;
};

class CInputView : public CViewWithPage<CInputRecordingPage> {
  DECLARE_DYNCREATE(CInputView)
 public:
  int IsLinkedView() override { return m_bLinked; }
  int ExportPage(LPCSTR path, CWnd*) override {
    m_ownExports.push_back(path);
    return 1;
  }
  BOOL m_bLinked = FALSE;
  std::vector<CString> m_ownExports;
};
IMPLEMENT_DYNCREATE(CInputView, CViewCutPage)

// A page frame that answers the frame's figure command and "Compile Data".
class CCommandFrame : public CTestPageFrame {
 public:
  CView* GetCurrentView() override { return m_pCurrent; }
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    m_commands.push_back(LOWORD(wParam));
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCompileData) {
      m_compiled.push_back({(int)wParam, reinterpret_cast<LPCSTR>(lParam)});
      return 1;
    }
    return CTestPageFrame::WindowProc(message, wParam, lParam);
  }
  CView* m_pCurrent = nullptr;
  std::vector<UINT> m_commands;
  std::vector<std::pair<int, CString>> m_compiled;
};

CFrameWnd* g_inputFrame = nullptr;
CFrameWnd* InputFrame() { return g_inputFrame; }

CString g_exportPath;
int g_exportKind = 0;
BOOL g_exportChosen = FALSE;
BOOL ExportDialog(int mode, CWnd*, CString* path, int* kind) {
  if (mode != 7 || !g_exportChosen) return FALSE;
  *path = g_exportPath;
  *kind = g_exportKind;
  return TRUE;
}

class ViewInputTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    m_view = MakeFrameWithView<CCommandFrame, CInputView>(&m_frame);
    g_inputFrame = m_frame;
    GetPageLayerServices().activeFrame = InputFrame;
    GetPageLayerServices().runExportDialog = ExportDialog;
  }
  void TearDown() override {
    GetPageLayerServices().activeFrame = nullptr;
    GetPageLayerServices().runExportDialog = nullptr;
    g_inputFrame = nullptr;
    g_exportChosen = FALSE;
    PagesTest::TearDown();
  }
  CCommandFrame* m_frame = nullptr;
  CInputView* m_view = nullptr;
};

TEST_F(ViewInputTest, TheMouseReachesThePageAndHoversOnlyOverTheCurrentView) {
  m_view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
  ASSERT_EQ(m_view->m_page.m_moves.size(), 1u);
  CPoint logical(100, 50);
  m_view->DPtoLP(&logical);
  EXPECT_EQ(m_view->m_page.m_moves[0], logical);
  EXPECT_EQ(m_view->m_page.m_nHovers, 0);
  // The same point again is no move.
  m_view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
  EXPECT_EQ(m_view->m_page.m_moves.size(), 1u);
  m_frame->m_pCurrent = m_view;
  m_view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(101, 50));
  EXPECT_EQ(m_view->m_page.m_nHovers, 1);
  EXPECT_EQ(m_view->m_page.m_moves.size(), 2u);
}

TEST_F(ViewInputTest, FigureCommandsGoToThePageTheFrameOrTheLinkedFigure) {
  // Broker names only on a linked view.
  m_view->SendMessage(WM_COMMAND, 29988, 0);
  EXPECT_TRUE(m_view->m_page.m_commands.empty());
  m_view->m_bLinked = TRUE;
  m_view->SendMessage(WM_COMMAND, 29990, 0);
  ASSERT_EQ(m_view->m_page.m_commands.size(), 1u);
  EXPECT_EQ(m_view->m_page.m_commands[0], 29990u);
  // 28826 is the frame's 30849; the others go to the current view's page.
  m_view->SendMessage(WM_COMMAND, 28826, 0);
  ASSERT_EQ(m_frame->m_commands.size(), 1u);
  EXPECT_EQ(m_frame->m_commands[0], 30849u);
  m_frame->m_pCurrent = m_view;
  m_view->SendMessage(WM_COMMAND, 28830, 0);
  EXPECT_EQ(m_view->m_page.m_commands.back(), 28830u);
}

TEST_F(ViewInputTest, AnIndicatorCombinationCommandNamesItsCombination) {
  CWinApp own("Merowlind");
  const std::string profile = Win("Setting\\Merowlind.ini");
  own.m_pszProfileName = _strdup(profile.c_str());  // the application frees it
  WriteProfileStringValue("我的收藏夹", "趋势组合", "MA;MACD", profile.c_str());
  WriteProfileStringValue("我的收藏夹", "量能组合", "VOL;OBV", profile.c_str());
  for (UINT id : {28857u, 28858u, 28859u, 28860u}) m_view->SendMessage(WM_COMMAND, id, 0);
  // 28858 is the first combination; 28857 and those past the list name none.
  ASSERT_EQ(m_frame->m_compiled.size(), 2u);
  EXPECT_EQ(m_frame->m_compiled[0].first, 4102);
  EXPECT_EQ(m_frame->m_compiled[0].second, CString("趋势组合"));
  EXPECT_EQ(m_frame->m_compiled[1].second, CString("量能组合"));
}

TEST_F(ViewInputTest, ExportAsksAndWritesThroughThePageOrTheViewsOwnWriter) {
  // Cancelled, or an empty path: nothing.
  m_view->ExportData();
  g_exportChosen = TRUE;
  g_exportPath = "";
  m_view->ExportData();
  EXPECT_TRUE(m_view->m_page.m_exports.empty());
  // Confirmed with Yes: kind 3 goes to the chart page, kind 2 to the view's own writer.
  g_exportPath = Win("out.txt").c_str();
  g_exportKind = 3;
  platform::desktop::PressKey('Y');
  m_view->ExportData();
  ASSERT_EQ(m_view->m_page.m_exports.size(), 1u);
  EXPECT_EQ(m_view->m_page.m_exports[0], g_exportPath + "|3");
  g_exportKind = 2;
  platform::desktop::PressKey('Y');
  m_view->ExportData();
  ASSERT_EQ(m_view->m_ownExports.size(), 1u);
  // No leaves everything alone.
  platform::desktop::PressKey('N');
  m_view->ExportData();
  EXPECT_EQ(m_view->m_ownExports.size(), 1u);
  EXPECT_EQ(m_view->m_page.m_exports.size(), 1u);
}

// The intraday page shows several days (29937-29947) or one again (29858): the page is told and its
// day marks follow.
TEST_F(ViewInputTest, TheIntradayPageTakesItsDayCount) {
  CStockInfo stock;
  stock.m_code.wMarketType = 0x1101;
  memcpy(stock.m_code.szCode, "600000", 6);
  strcpy(stock.m_szName, "浦发银行");
  m_view->m_page.SetStyleBits(0x400000);
  m_view->SetStockFromCode(&stock, 29940, nullptr);
  ASSERT_EQ(m_view->GetItem()->category, 96);
  ASSERT_FALSE(m_view->m_page.m_commands.empty());
  EXPECT_EQ(m_view->m_page.m_commands.back(), 29940u);
  EXPECT_TRUE(m_view->m_page.GetStyle() & 0x200000);
  EXPECT_FALSE(m_view->m_page.GetStyle() & 0x400000);
  m_view->SetStockFromCode(&stock, 29858, nullptr);
  EXPECT_EQ(m_view->m_page.m_commands.back(), 29858u);
  m_view->SetStockFromCode(&stock, 30013, nullptr);
  EXPECT_FALSE(m_view->m_page.GetStyle() & 0x200000);
}

// In context-help mode a right-button release leaves the mode instead of opening a menu; the mouse
// shows the help cursor meanwhile and the page is not told of moves.
TEST_F(ViewInputTest, TheContextHelpModeEndsWithARightButtonRelease) {
  GetPublicData()->AddSwitches(kContextHelpSwitch, 0);
  m_view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
  EXPECT_TRUE(m_view->m_page.m_moves.empty());
  m_view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 40));
  EXPECT_FALSE(GetPublicData()->TestSwitch(kContextHelpSwitch));
  m_view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(41, 40));
  EXPECT_EQ(m_view->m_page.m_moves.size(), 1u);
}

}  // namespace
