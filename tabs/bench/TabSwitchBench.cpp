// Switching the report's market tab on a 5,000-stock market, at 1920×1080, until the report is
// repainted: the tab chosen through the bar (its record, the report's new stock list, the request
// and both windows drawn), beside the anchor of the grid switching its scope by itself and being
// drawn. Run by hand from the Release build; the goal is 20 ms or less.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "foundation/ProgramPaths.h"
#include "grid/reports/GridTableReport.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "tabs/TableBaseWnd.h"
#include "testing/TempFolder.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kStocks = 5000;

void Capture(CWnd*, BYTE, CPtrArray* packets, CShortArray*, CPtrArray*, int) {
  for (INT_PTR i = 0; i < packets->GetSize(); ++i) delete[] static_cast<BYTE*>(packets->GetAt(i));
  packets->RemoveAll();
}

// The A shares of both markets, 5,000 each, in the market tables only (no files behind them).
void MakeMarket(WORD market, const char* name) {
  FreeMarket(market);
  auto* list = new CStockList(market);
  strncpy(list->m_info.szName, name, sizeof list->m_info.szName - 1);
  list->m_info.wType = market;
  list->m_info.nTypeCount = 2;
  list->m_info.types[1].wType = (WORD)(market | 1);
  list->m_info.types[1].nCount = kStocks;
  list->Allocate(kStocks);
  for (int i = 0; i < kStocks; ++i) {
    CStockInfo* stock = list->GetStock(i);
    stock->m_code.wMarketType = (WORD)(market | 1);
    char code[8];
    snprintf(code, sizeof code, "%06d", (market == 0x1100 ? 600000 : 1) + i);
    memcpy(stock->m_code.szCode, code, 6);
    snprintf(stock->m_szName, sizeof stock->m_szName, "%s%04d", name, i);
  }
  AddMarket(list);
}

struct Scene {
  platform::TempFolder folder;
  CWnd parent;
  CTableBaseWnd* bar = nullptr;
  CGridTableReport* anchor = nullptr;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;

  Scene() {
    ResetProgramDirCaches();
    InstallStockLookup();
    MakeMarket(0x1100, "上海");
    MakeMarket(0x1200, "深圳");
    folder.MakeFolder("Setting");
    folder.Write("Setting/ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n");
    CQvGridTable::SetRequestSender(Capture);
    parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    StockItemInfo item{};
    item.category = 0x82;
    item.flags = 0x8100;
    item.code.wMarketType = 0x1101;
    bar = new CTableBaseWnd;
    bar->CreateTable(&item, CRect(0, 0, kWidth, kHeight), &parent, 1);
    anchor = new CGridTableReport;
    anchor->CreateTable(&parent, CRect(0, 0, kWidth, kHeight), 2);
    anchor->ShowWindow(SW_HIDE);
    HDC screen = ::GetDC(nullptr);
    memory = ::CreateCompatibleDC(screen);
    bitmap = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    oldBitmap = ::SelectObject(memory, bitmap);
    ::ReleaseDC(nullptr, screen);
  }
  ~Scene() {
    ::SelectObject(memory, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    parent.DestroyWindow();
    CQvGridTable::SetRequestSender(nullptr);
  }
  // The tab chosen as a click chooses it: the strip's notice to the bar, then the paint.
  void ChooseTab(int index) {
    CTevCoolTab& strip = bar->GetTabStrip();
    strip.SetCurSel(index, TRUE);
    CoolTabNotify notice{COOLTAB_CHOSEN, &strip};
    bar->SendMessage(CoolTabChangeMessage(), (WPARAM)index, (LPARAM)&notice);
    auto* grid = dynamic_cast<CQvGridTable*>(bar->GetReport());
    grid->OnDraw(CDC::FromHandle(memory));
    strip.DrawStrip(CDC::FromHandle(memory));
  }
};

Scene& GetScene() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_AnchorGridScopeSwitch(benchmark::State& state) {
  Scene& scene = GetScene();
  int n = 0;
  for (auto _ : state) {
    ReportScope scope;
    scope.first = REPORT_SCOPE_MARKET;
    scope.kind = 0x100;
    scope.code.wMarketType = (n++ & 1) ? 0x1101 : 0x1201;
    scene.anchor->SetScope(scope, 0);
    scene.anchor->OnDraw(CDC::FromHandle(scene.memory));
  }
  state.counters["rows"] = (double)scene.anchor->GetRowStocks().GetSize();
}
BENCHMARK(BM_AnchorGridScopeSwitch)->Unit(benchmark::kMillisecond);

void BM_MarketTabSwitchToRepaintedReport(benchmark::State& state) {
  Scene& scene = GetScene();
  int n = 0;
  for (auto _ : state) scene.ChooseTab(n++ & 1 ? 0 : 1);
  auto* grid = dynamic_cast<CQvGridTable*>(scene.bar->GetReport());
  state.counters["rows"] = (double)grid->GetRowStocks().GetSize();
}
BENCHMARK(BM_MarketTabSwitchToRepaintedReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
