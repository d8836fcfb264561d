// The main window's docked bars for a person to look at (QV_DISPLAY=sdl shows them in a real
// window): the main button strip on the left, the right panel bar, the page bar and the status
// strip with two index groups, the market breadth, the progress clock and the function-group
// bar. Index quotes are made up here. With an argument the screen is saved as a PNG after the
// first paints and the demo ends.
#include <cstdio>
#include <cstring>

#include "app/BarServices.h"
#include "app/DlgToolBars.h"
#include "app/FunctionGroupBar.h"
#include "app/QvStatusWnd.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "market/StockList.h"
#include "mfc/Afx.h"
#include "uikit/DockBarEx.h"
#include "uikit/ToolBarEx.h"
#include "win32/StringTable.h"

namespace {

CMapWordToPtr g_bars(10);
CToolBarEx* g_toolBar = nullptr;
CToolBarEx* g_toolBar2 = nullptr;
CToolBar* g_sizedBar = nullptr;
const platform::StringEntry kButtonTexts[] = {
    {30013, "分时走势\n分时"}, {29849, "日线图\n日线"}, {29862, "选择指标\n指标"}, {29869, "预警系统\n预警"}};
CFrameWnd* g_frame = nullptr;

void AddIndexMarket(WORD type, std::initializer_list<std::pair<const char*, const char*>> stocks, int prevClose) {
  auto* list = new CStockList(type);
  list->m_info.wType = type;
  strcpy(list->m_info.szName, "demo");
  list->m_info.nTypeCount = 1;
  StockTypeInfo& entry = list->m_info.types[0];
  strcpy(entry.szName, "指数");
  entry.wType = type;
  entry.nCount = (SHORT)stocks.size();
  entry.nPriceUnit = 1000;
  list->Allocate((int)stocks.size());
  int i = 0;
  for (const auto& [code, name] : stocks) {
    CStockInfo* s = list->GetStock(i);
    s->m_code.wMarketType = type;
    memset(s->m_code.szCode, ' ', 6);
    memcpy(s->m_code.szCode, code, strlen(code));
    strncpy(s->m_szName, name, 15);
    s->m_nPrevClose = prevClose;
    list->AddStockKeys(code, name, "", i++);
  }
  AddMarket(list);
}

void FeedIndices() {
  CUserDefineIndex* settings = GetUserDefineIndex();
  if (settings == nullptr) return;
  settings->m_show[1] = 1;
  CPtrArray codes;
  settings->CollectCodes(codes);
  BuildStatusTextItems(0);
  IndexQuote sh{};
  sh.price = 3031250;
  sh.amount = 1.8345e8f;
  UpdateIndexPanel(&settings->Record(0, 0).stock.m_code, &sh);
  IndexQuote sz{};
  sz.price = 9875430;
  sz.amount = 2.1276e8f;
  UpdateIndexPanel(&settings->Record(1, 0).stock.m_code, &sz);

  // The breadth of both reference indices.
  BYTE answer[20 + 2 * 32] = {};
  const SHORT count = 2;
  memcpy(answer + 16, &count, 2);
  IndexQuoteEntry entries[2] = {};
  entries[0].code = settings->Record(0, 0).stock.m_code;
  entries[0].quote = {3031250, 0, 0, 612, 301, 3, 5, 2, 1000};
  entries[1].code = settings->Record(1, 0).stock.m_code;
  entries[1].quote = {9875430, 0, 0, 380, 702, 6, 4, 1, 1200};
  memcpy(answer + 20, entries, sizeof entries);
  if (CQvStatusWnd* status = GetStatusWindow()) {
    status->UpdateBreadth(answer, sizeof answer);
    entries[0].quote.statB = 6;
    entries[1].quote.statA = 2;
    memcpy(answer + 20, entries, sizeof entries);
    status->UpdateBreadth(answer, sizeof answer);
    status->SetProgress(0.4f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::desktop::SetScreenSize(1000, 640);
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "barsdemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  GetPublicData()->BuildDefaultItems();
  ::WritePrivateProfileString("CLIENT_TITLE", "状态条", "模拟行情", GetSpecialPath(SF_SETTING) + "Merowlind.ini");
  AddIndexMarket(0x1100, {{"1A0001", "上证指数"}, {"1B0007", "上证180"}}, 3000000);
  AddIndexMarket(0x1200, {{"2A01", "深证成指"}}, 10000000);

  GetBarServices().barMapOf = [](CWnd* w) -> CMapWordToPtr* { return w == g_frame ? &g_bars : nullptr; };
  GetBarServices().activeChildFrame = []() -> CWnd* { return g_frame; };

  g_frame = new CFrameWnd;
  g_frame->Create(nullptr, "工具条演示", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 640));
  // The frame places its bars in the order they were made: the status strip takes the bottom edge
  // first.
  CreateMainFrameStatusBar(g_frame, &g_bars);
  GetOrCreateToolBar(&g_bars, g_frame, nullptr, BAR_ID_PAGE);
  GetOrCreateToolBar(&g_bars, g_frame, nullptr, BAR_ID_MAIN);
  GetOrCreateToolBar(&g_bars, g_frame, nullptr, BAR_ID_RIGHT);
  // A customisable tool bar at the top, labels on the right; "--customize" opens its dialog.
  platform::RegisterStrings(kButtonTexts);
  g_toolBar = new CToolBarEx;
  g_toolBar->CreateEx(g_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_GRIPPER);
  const UINT ids[] = {30013, 29849, 0, 29862, 29869};
  g_toolBar->SetButtons(ids, 5);
  g_toolBar->SetWindowText("主工具条");
  g_toolBar->SetBarId(30859);
  g_toolBar->InitButtons();
  g_toolBar->SetTextOption(CToolBarEx::kTextRight, TRUE);
  // A second flat bar; both dock in the frame's own dock bars, side by side in the top row, and
  // can be dragged along the row, to other rows and sides, or out to float.
  g_toolBar2 = new CToolBarEx;
  g_toolBar2->CreateEx(g_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_GRIPPER, CRect(0, 0, 0, 0),
                       AFX_IDW_TOOLBAR + 2);
  const UINT ids2[] = {29862, 29869, 0, 30013};
  g_toolBar2->SetButtons(ids2, 4);
  g_toolBar2->SetWindowText("辅助工具条");
  g_toolBar2->SetBarId(30860);
  g_toolBar2->InitButtons();
  g_toolBar2->SetTextOption(CToolBarEx::kTextRight, TRUE);
  // A plain tool bar of dynamic size: floating, the edges of its small frame wrap its buttons.
  g_sizedBar = new CToolBar;
  g_sizedBar->CreateEx(g_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC,
                       CRect(2, 2, 2, 2), AFX_IDW_TOOLBAR + 3);
  const UINT ids3[] = {30013, 29849, 29862, 0, 29869, 30013, 29849, 29862};
  g_sizedBar->SetButtons(ids3, 8);
  const char* texts3[] = {"分时", "日线", "指标", "", "预警", "分时", "日线", "指标"};
  for (int i = 0; i < 8; ++i)
    if (ids3[i] != 0) g_sizedBar->SetButtonText(i, texts3[i]);
  g_sizedBar->SetWindowText("可调工具条");
  EnableDockingEx(g_frame, CBRS_ALIGN_ANY);
  EnableBarDockingEx(g_toolBar, CBRS_ALIGN_ANY);
  EnableBarDockingEx(g_toolBar2, CBRS_ALIGN_ANY);
  EnableBarDockingEx(g_sizedBar, CBRS_ALIGN_ANY);
  g_frame->DockControlBar(g_toolBar, AFX_IDW_DOCKBAR_TOP);
  g_frame->RecalcLayout();
  CRect first;
  g_toolBar->GetWindowRect(&first);
  first.OffsetRect(first.Width(), 0);
  g_frame->DockControlBar(g_toolBar2, AFX_IDW_DOCKBAR_TOP, &first);
  g_frame->RecalcLayout();
  g_frame->FloatControlBar(g_sizedBar, CPoint(400, 300), CBRS_ALIGN_TOP);
  FeedIndices();
  if (argc > 1 && strcmp(argv[1], "--customize") == 0) {
    argc = 1;
    g_toolBar->PostMessage(TB_CUSTOMIZE);
  }

  MSG msg;
  int paints = 0;
  // The frame deletes itself when it is closed: its handle tells whether it still lives.
  const HWND frameWindow = g_frame->m_hWnd;
  while (::IsWindow(frameWindow)) {
    if (argc > 1) {
      platform::desktop::Pump();
      if (++paints == 3) {
        platform::desktop::SaveScreenPng(argv[1]);
        break;
      }
      continue;
    }
    if (!::GetMessage(&msg, nullptr, 0, 0)) break;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  DestroyAllToolBars(&g_bars, TRUE);
  if (::IsWindow(AfxHwndOf(g_toolBar))) g_toolBar->DestroyWindow();
  delete g_toolBar;
  if (::IsWindow(AfxHwndOf(g_toolBar2))) g_toolBar2->DestroyWindow();
  delete g_toolBar2;
  if (::IsWindow(AfxHwndOf(g_sizedBar))) g_sizedBar->DestroyWindow();
  delete g_sizedBar;
  if (::IsWindow(frameWindow)) g_frame->DestroyWindow();
  platform::desktop::StopSdl();
  return 0;
}
