// Answers and pushes of the intraday pages, as the page view hands them on, through the pages of a
// small sample market: the stock page (buy/sell force, several days, TICK), the index pages (the
// leading composite, a plain index, the three sub-figures) and the two index groups; each page is
// painted after its answers and its cursor walked, so the figures' arithmetic runs on what came.
// An input is the page (first byte), then a run of answers, each
//   byte   bit 0 keeps the answer's serial, else the current one; bit 1 keeps its requester, else
//          the page's (of a group: the index of bits 2-4);
//   uint16 the answer's length, then its bytes (cut to what is left).
// With QV_FUZZ_SEEDS=<folder> the first run writes, as seeds in that form, the store's answers to
// every page's requests.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "charts/trend/CutMajorIndexADLBBI.h"
#include "charts/trend/CutMulIndex.h"
#include "charts/trend/CutSHSZIndex.h"
#include "charts/trend/CutStockTrend.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/RequesterIds.h"
#include "fuzz/FuzzSupport.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/SampleData.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "mfc/GdiObject.h"

// A namespace of its own: the replay program compiles the harnesses together.
namespace trend_fuzz {

constexpr int kPages = 10;
constexpr RECT kArea{0, 0, 640, 480};

CStockInfo* StockOf(WORD market, BOOL index) {
  const CodeInfo code = index ? SampleIndexCode(market) : SampleStockCode(market, 0);
  return FindStockByCode(&code, FALSE);
}

// The page of a selector; null when the sample lacks its stock.
std::unique_ptr<CCutBase> MakePage(int which) {
  switch (which) {
    case 0: case 1: case 2: {
      CStockInfo* stock = StockOf(0x1100, FALSE);
      if (!stock) return nullptr;
      auto page = std::make_unique<CCutStockTrend>(nullptr, stock, 0, TREND_SUB_BUY_SELL);
      if (which == 1) page->ShowSeveralDays(2);
      if (which == 2) page->OnKeyDown(VK_TAB, 1, 0, nullptr);
      return page;
    }
    case 3: case 4: {
      CStockInfo* index = StockOf(which == 3 ? 0x1100 : 0x1200, TRUE);
      return index ? std::make_unique<CCutMajorIndexTrend>(nullptr, index, which == 3) : nullptr;
    }
    case 5: case 6: case 7: {
      CStockInfo* index = StockOf(0x1100, TRUE);
      return index ? std::make_unique<CCutMajorIndexADLBBI>(nullptr, index, 21 + (which - 5)) : nullptr;
    }
    case 8: {
      CStockInfo* reference = GetReferenceIndexStock(24);
      return reference ? std::make_unique<CCutMulIndex>(nullptr, reference) : nullptr;
    }
    default:
      return std::make_unique<CCutSHSZIndex>(nullptr);
  }
}

// The pages whose figures take answers: the page itself, or a group's index pages.
std::vector<CCutStockTrend*> Receivers(CCutBase* page) {
  if (auto* group = dynamic_cast<CCutIndexGroup*>(page)) {
    std::vector<CCutStockTrend*> all;
    for (int i = 0; i < group->GetIndexCount(); ++i) all.push_back(group->GetIndexPage(i));
    return all;
  }
  return {dynamic_cast<CCutStockTrend*>(page)};
}

void Paint(CCutBase* page) {
  HDC screen = ::GetDC(nullptr);
  CDC dc;
  dc.Attach(::CreateCompatibleDC(screen));
  CBitmap bitmap;
  bitmap.Attach(::CreateCompatibleBitmap(screen, kArea.right, kArea.bottom));
  HGDIOBJ old = ::SelectObject(dc.m_hDC, bitmap.m_hObject);
  for (CCutStockTrend* p : Receivers(page)) {
    if (!p) continue;
    for (int i = 0; i < p->GetFigureCount(); ++i)
      if (auto* f = dynamic_cast<CTrendFigure*>(p->GetFigure(i)))
        if (f->IsShown()) f->DrawPane(&dc, kArea);
    p->DrawCursorLines(&dc);
  }
  ::SelectObject(dc.m_hDC, old);
  ::ReleaseDC(nullptr, screen);
}

void Deliver(CCutBase* page, std::vector<BYTE>& answer) {
  CommNotice notice{};
  notice.nStage = COMM_STAGE_COMPLETE;
  notice.pData = answer.data();
  notice.nReceived = (int)answer.size();
  notice.nTotal = (int)answer.size();
  page->OnCommData(&notice, nullptr);
}

void AppendAnswer(std::vector<BYTE>& seed, BYTE flags, const std::vector<BYTE>& answer) {
  if (answer.size() > 0xFFFF) return;
  const uint16_t length = (uint16_t)answer.size();
  seed.push_back(flags);
  seed.push_back((BYTE)(length & 0xFF));
  seed.push_back((BYTE)(length >> 8));
  seed.insert(seed.end(), answer.begin(), answer.end());
}

// The store's answers to each page's requests, written as seeds.
void WriteSeeds(const char* folder) {
  for (int which = 0; which < kPages; ++which) {
    std::unique_ptr<CCutBase> page = MakePage(which);
    if (!page) continue;
    std::vector<BYTE> seed{(BYTE)which};
    std::vector<CCutStockTrend*> receivers = Receivers(page.get());
    for (size_t r = 0; r < receivers.size(); ++r) {
      CPtrArray packets;
      CArray<SHORT, SHORT> lengths;
      SHORT length = 0;
      receivers[r]->MakeRequests(nullptr, (BYTE)NextRequestSerial(1), &length, 0, 0, &packets, &lengths);
      for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
        for (const auto& answer : ServeFromLocalStore(packets[i], lengths[i])) AppendAnswer(seed, (BYTE)(r << 2), answer);
        delete[] static_cast<BYTE*>(packets[i]);
      }
    }
    const std::string path = std::string(folder) + "/page" + std::to_string(which);
    if (FILE* f = fopen(path.c_str(), "wb")) {
      fwrite(seed.data(), 1, seed.size(), f);
      fclose(f);
    }
  }
}

}  // namespace trend_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  static const bool ready = [] {
    GetPublicData()->BuildDefaultItems();
    if (const char* seeds = getenv("QV_FUZZ_SEEDS")) trend_fuzz::WriteSeeds(seeds);
    return true;
  }();
  (void)ready;
  if (size < 1 || size > (1 << 20)) return 0;
  std::unique_ptr<CCutBase> page = trend_fuzz::MakePage(data[0] % trend_fuzz::kPages);
  if (!page) return 0;
  page->RecalcLayout(&trend_fuzz::kArea, nullptr, 0);
  std::vector<CCutStockTrend*> receivers = trend_fuzz::Receivers(page.get());
  const BYTE serial = (BYTE)NextRequestSerial(1);
  size_t at = 1;
  while (at + 3 <= size) {
    const BYTE flags = data[at];
    const size_t length = std::min<size_t>((size_t)data[at + 1] | (size_t)data[at + 2] << 8, size - at - 3);
    std::vector<BYTE> answer(data + at + 3, data + at + 3 + length);
    at += 3 + length;
    if (answer.size() >= sizeof(RequestHead)) {
      if (!(flags & 1)) answer[2] = serial;
      CCutStockTrend* to = receivers.empty() ? nullptr : receivers[(size_t)((flags >> 2) & 7) % receivers.size()];
      if (!(flags & 2) && to) {
        const DWORD requester = GetRequesterId(to);
        memcpy(&answer[4], &requester, 4);
      }
    }
    trend_fuzz::Deliver(page.get(), answer);
  }
  trend_fuzz::Paint(page.get());
  // The cursor over the minutes, its legends and the zoom.
  for (UINT key : {(UINT)VK_UP, (UINT)VK_LEFT, (UINT)VK_HOME, (UINT)VK_RIGHT, (UINT)VK_END, (UINT)VK_DOWN})
    page->OnKeyDown(key, 1, 0, nullptr);
  trend_fuzz::Paint(page.get());
  return 0;
}
