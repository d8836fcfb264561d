// Answers the detail grids read: the tick answer 0x0601, tick pushes 0x0A06 and quote pushes
// 0x0A01 through the tick detail and the price distribution, and statistics answers 0x0509 through
// a report table. The first byte picks the grid; the rest is the answer as it arrived.
#include <cstdint>
#include <cstring>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "fuzz/FuzzSupport.h"
#include "grid/reports/GridDetail.h"
#include "localdata/SampleData.h"

namespace {

template <class Grid>
struct Probe : Grid {
  explicit Probe(WORD type) {
    this->m_stock = new CStockInfo;
    this->m_stock->m_code = SampleStockCode(0x1100, 0);
    this->m_stock->m_code.wMarketType = type;
    this->m_stock->m_nPrevClose = 10000;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size < 1 || size > (1 << 20)) return 0;
  static const WORD kTypes[] = {0x1101, 0x2101, 0x4101, 0x5101, 0x5900, 0x8101};
  const WORD type = kTypes[(data[0] >> 2) % 6];
  std::vector<BYTE> packet(data + 1, data + size);
  CommNotice notice{};
  notice.nStage = 4;
  notice.nTotal = (int)packet.size();
  notice.pData = packet.data();
  switch (data[0] & 3) {
    case 0: {
      Probe<CGridTrendDetail> grid(type);
      grid.OnAnswer(&notice);
      break;
    }
    case 1: {
      Probe<CGridSpread> grid(type);
      grid.OnAnswer(&notice);
      break;
    }
    case 2: {
      Probe<CGridTechDetail> grid(type);
      grid.OnAnswer(&notice);
      break;
    }
    default: {
      CQvGridTable table;
      table.ApplyStatsAnswer(packet.data(), (int)packet.size());
      table.OnAnswer(&notice);
      break;
    }
  }
  return 0;
}
