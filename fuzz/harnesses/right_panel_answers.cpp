// Answers the right-side panels read, through the bottom-right pane of a stock: quote tables
// (stocks, bonds, funds, ETFs, indices, futures, Hong Kong, category 0x8000), tick lists, the price
// ladder, the averages, the Hong Kong statistics, bid/ask and broker tables, the long/short table,
// a live day or a past day. An input is
//   byte 0: bits 0-4 the panel kind (from the list below), bit 5 a past day (the tables take only
//           history answers), bits 6-7 spare;
//   byte 1: the stock's market (from the list below, modulo its size);
//   the rest: answers, each an uint16 length and its bytes (cut to what is left), handed to the
//   pane as complete answers of the current serial.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "charts/rightpanels/CutRBottom.h"
#include "companions/RecvSend/CommNotice.h"
#include "fuzz/FuzzSupport.h"
#include "localdata/SampleData.h"
#include "market/Packets.h"
#include "market/StockFind.h"

namespace {

const int kPanelKinds[] = {40000, 40001, 40002, 40005, 40010, 40012, 40013, 40014, 40015, 40016, 40017,
                      40018, 40019, 40020, 40021, 40022, 40023, 40024, 40025, 40026, 40027, 40028,
                      40029, 40039, 40040};
const WORD kPanelMarkets[] = {0x1101, 0x1103, 0x1104, 0x1109, 0x1100, 0x1201, 0x2100, 0x2103,
                         0x4501, 0x4401, 0x5100, 0x5900, 0x8101, 0x1200, 0x1108, 0x5200};

CStockInfo MakePanelStock(WORD market) {
  CStockInfo stock;
  CodeInfo code = (market & 0xF000) == 0x1000 && (market & 0x000F) == 0 ? SampleIndexCode(market & 0xFF00)
                                                                          : SampleStockCode(0x1100, 0);
  if (CStockInfo* found = FindStockByCode(&code, FALSE)) stock = *found;
  stock.m_code = code;
  stock.m_code.wMarketType = market;
  if (stock.m_nPrevClose <= 0) stock.m_nPrevClose = 10000;
  stock.m_nAvgVolume = 1;
  return stock;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  static const bool settings = [] {
    GetPublicData()->BuildDefaultItems();
    return true;
  }();
  (void)settings;
  if (size < 2 || size > (1 << 20)) return 0;
  const int kind = kPanelKinds[(data[0] & 0x1F) % (sizeof kPanelKinds / sizeof kPanelKinds[0])];
  const BOOL pastDay = (data[0] & 0x20) != 0;
  CStockInfo stock = MakePanelStock(kPanelMarkets[data[1] % (sizeof kPanelMarkets / sizeof kPanelMarkets[0])]);
  CQvViewObj host;
  RECT area{0, 0, 226, 900};
  CCutRBottom pane(&area, &stock, &host);
  if (pastDay) pane.SetStyleBits(0x800000);
  pane.MoveTo(&area, nullptr);
  pane.SetPanelType(kind);
  size_t at = 2;
  while (at + 2 <= size) {
    uint16_t length;
    memcpy(&length, data + at, 2);
    at += 2;
    const size_t take = std::min<size_t>(length, size - at);
    std::vector<BYTE> packet(data + at, data + at + take);
    at += take;
    if (packet.size() >= 3) packet[2] = (BYTE)NextRequestSerial(0);
    CommNotice notice{};
    notice.nSize = COMMNOTICE_SIZE;
    notice.nEvent = 32;
    notice.nStage = COMM_STAGE_COMPLETE;
    notice.nTotal = notice.nReceived = (int)packet.size();
    notice.pData = packet.empty() ? nullptr : packet.data();
    pane.OnCommData(&notice, nullptr);
  }
  return 0;
}
