#pragma once
// The sample tree served through the local store, a stock page fed from it, and an off-screen
// canvas to paint the page on.
#include <cstring>
#include <vector>

#include "charts/trend/CutStockTrend.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/StockFind.h"
#include "mfc/GdiObject.h"

class TrendPageFixture : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    GetPublicData()->BuildDefaultItems();
  }
  CStockInfo* Stock(int index = 0, WORD market = 0x1100) {
    const CodeInfo code = SampleStockCode(market, index);
    return FindStockByCode(&code, FALSE);
  }
  // The page's requests answered by the store, each answer handed back to the page; the answers.
  static std::vector<std::vector<BYTE>> Serve(CCutStockTrend& page) {
    CPtrArray packets;
    CArray<SHORT, SHORT> lengths;
    SHORT length = 0;
    const int serial = (BYTE)NextRequestSerial(1);
    page.MakeRequests(nullptr, serial, &length, 0, 0, &packets, &lengths);
    std::vector<std::vector<BYTE>> all;
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      for (auto& answer : ServeFromLocalStore(packets[i], lengths[i])) {
        page.TakeAnswer(answer.data(), (int)answer.size());
        all.push_back(std::move(answer));
      }
      delete[] static_cast<BYTE*>(packets[i]);
    }
    return all;
  }
  // The page laid out over `area` and fed from the store; the answers.
  static std::vector<std::vector<BYTE>> Open(CCutStockTrend& page, const RECT& area = kArea) {
    page.RecalcLayout(&area, nullptr, 0);
    return Serve(page);
  }
  // The stock's real-time record as the station pushes it (a quote answer of type 0x0A01).
  static std::vector<BYTE> QuotePush(const CodeInfo& code) {
    std::vector<BYTE> request(28, 0);
    RequestHead head{};
    head.wType = 0x0201;
    head.code = code;
    memcpy(request.data(), &head, sizeof head);
    const SHORT one = 1;
    memcpy(&request[16], &one, 2);
    memcpy(&request[20], &code, 8);
    auto answers = ServeFromLocalStore(request.data(), (int)request.size());
    if (answers.empty()) return {};
    const WORD push = 0x0A01;
    memcpy(answers[0].data(), &push, 2);
    return answers[0];
  }
  static constexpr RECT kArea{0, 0, 1200, 800};
};

// A bitmap the size of the area with a memory DC on it.
class TrendCanvas {
 public:
  TrendCanvas(int width, int height) : m_width(width), m_height(height) {
    m_screen = ::GetDC(nullptr);
    dc.Attach(::CreateCompatibleDC(m_screen));
    m_bitmap.Attach(::CreateCompatibleBitmap(m_screen, width, height));
    m_old = ::SelectObject(dc.m_hDC, m_bitmap.m_hObject);
  }
  ~TrendCanvas() {
    ::SelectObject(dc.m_hDC, m_old);
    ::ReleaseDC(nullptr, m_screen);
  }
  // Paints the page's shown figures in order, as the page view does.
  void Paint(CCutStockTrend& page) {
    for (int i = 0; i < page.GetFigureCount(); ++i)
      if (auto* f = dynamic_cast<CTrendFigure*>(page.GetFigure(i)))
        if (f->IsShown()) f->DrawPane(&dc, RECT{0, 0, m_width, m_height});
  }
  COLORREF At(int x, int y) const { return ::GetPixel(dc.m_hDC, x, y) & 0xFFFFFF; }
  // Every pixel of the bitmap at once.
  std::vector<DWORD> Pixels() const {
    std::vector<DWORD> all((size_t)m_width * m_height);
    ::GetBitmapBits((HBITMAP)m_bitmap.m_hObject, (LONG)(all.size() * 4), all.data());
    return all;
  }
  CDC dc;

 private:
  int m_width, m_height;
  HDC m_screen = nullptr;
  CBitmap m_bitmap;
  HGDIOBJ m_old = nullptr;
};
