// Answers the right-panel grids read, through their containers as the right-hand view makes them:
// the bid/ask list (40031), the chart values (40034), the finance values (40030), the large orders
// (40033), and the bid/ask detail page's history grid. An input is
//   byte 0: bits 0-2 the grid (the order above, modulo 5); bit 3 keeps the answers' requester ids
//           and serials, else each answer gets the grid's own, so mutated answers reach it;
//   byte 1: the stock (from the list below, modulo its size);
//   the rest: answers, each an uint16 length and its bytes (cut to what is left).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chartbase/PublicData.h"
#include "companions/RecvSend/CommNotice.h"
#include "display/Desktop.h"
#include "fuzz/FuzzSupport.h"
#include "globals/Messages.h"
#include "grid/table/ReportTableHost.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "rightgrids/GridHisBuySellOrder.h"
#include "rightgrids/GridMassData.h"
#include "rightgrids/RightGridContainers.h"

namespace {

const WORD kGridMarkets[] = {0x1101, 0x1201, 0x1100, 0x2100, 0x4501, 0x5100, 0x1103, 0x8101};

// The serial a grid's answers must carry (its latest request's).
struct SerialOf : CQvGridTable {
  static BYTE Get(CQvGridTable* grid) { return grid->*(&SerialOf::m_nLastSerial); }
};

struct RightGrids {
  CWnd parent;
  CDefRightBase* panes[4] = {};
  CGridHisBuySellOrder* history = nullptr;
  CStockInfo stocks[sizeof kGridMarkets / sizeof kGridMarkets[0]];

  RightGrids() {
    CQvGridTable::SetRequestSender([](CWnd*, BYTE, CPtrArray*, CShortArray*, CPtrArray*, int) {});
    parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr);
    const int commands[4] = {40031, 40034, 40030, 40033};
    for (int i = 0; i < 4; ++i) {
      switch (i) {
        case 0: panes[i] = new CDefBuySellOrder; break;
        case 1: panes[i] = new CDefRightChartValue; break;
        case 2: panes[i] = new CDefFinance; break;
        default: panes[i] = new CDefMassData; break;
      }
      panes[i]->Create(&parent, (UINT)commands[i]);
      panes[i]->MoveWindow(0, 0, 300, 400);
    }
    history = new CGridHisBuySellOrder;
    history->CreateTable(&parent, CRect(0, 0, 400, 400), 301);
    for (size_t k = 0; k < sizeof kGridMarkets / sizeof kGridMarkets[0]; ++k) {
      const WORD market = kGridMarkets[k];
      CodeInfo code = market == 0x1100 ? SampleIndexCode(0x1100) : SampleStockCode((market & 0xFF00) == 0x1200 ? 0x1200 : 0x1100, (int)k % 4);
      if (CStockInfo* found = FindStockByCode(&code, FALSE)) stocks[k] = *found;
      stocks[k].m_code = code;
      stocks[k].m_code.wMarketType = market;
      if (stocks[k].m_nPrevClose <= 0) stocks[k].m_nPrevClose = 10000;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size < 2 || size > (1 << 20)) return 0;
  static RightGrids* grids = [] {
    GetPublicData()->BuildDefaultItems();
    return new RightGrids;
  }();
  const int target = (data[0] & 7) % 5;
  const BOOL keep = (data[0] & 8) != 0;
  CStockInfo* stock = &grids->stocks[data[1] % (sizeof kGridMarkets / sizeof kGridMarkets[0])];
  CQvGridTable* grid = nullptr;
  if (target < 4) {
    CDefRightBase* pane = grids->panes[target];
    pane->OnPaneCommand(pane->GetDlgCtrlID(), stock);
    grid = pane->GetGrid();
  } else {
    ReportScope scope;
    scope.first = 104;
    scope.code = stock->m_code;
    grids->history->SetScopeAndColumns(scope);
    SHORT length = 0;
    delete[] grids->history->BuildRequests(nullptr, 7, &length, 0, nullptr, nullptr, nullptr);
    grid = grids->history;
  }
  if (!grid || !::IsWindow(grid->m_hWnd)) return 0;
  size_t at = 2;
  while (at + 2 <= size) {
    uint16_t length;
    memcpy(&length, data + at, 2);
    at += 2;
    const size_t take = std::min<size_t>(length, size - at);
    std::vector<BYTE> packet(data + at, data + at + take);
    at += take;
    if (!keep && packet.size() >= 8) {
      // The grid's own serial and requester, as its own answers carry them (a push keeps its type
      // word in the requester field).
      WORD type;
      memcpy(&type, packet.data(), 2);
      packet[2] = SerialOf::Get(grid);
      if (type != 0x0A01) {
        const DWORD requester = grid->RequesterId();
        memcpy(packet.data() + 4, &requester, 4);
      }
    }
    CommNotice notice{};
    notice.nStage = 4;
    notice.nTotal = notice.nReceived = (int)packet.size();
    notice.pData = packet.empty() ? nullptr : packet.data();
    grid->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  }
  platform::desktop::Pump();
  return 0;
}
