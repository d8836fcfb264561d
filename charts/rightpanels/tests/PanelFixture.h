#pragma once
// The sample tree served through the local store, the display settings, a stock of it, and an
// off-screen canvas whose drawing a test can read back.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRTable.h"
#include "companions/RecvSend/CommNotice.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "win32/RecordingDC.h"

class PanelFixture : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    GetPublicData()->BuildDefaultItems();
  }
  static CStockInfo* Stock(WORD market = 0x1100, int index = 0) {
    const CodeInfo code = SampleStockCode(market, index);
    return FindStockByCode(&code, FALSE);
  }
  static CStockInfo* Index(WORD market = 0x1100) {
    const CodeInfo code = SampleIndexCode(market);
    return FindStockByCode(&code, FALSE);
  }
  // A complete answer as the page frame hands it on, with the current serial.
  struct Answer {
    std::vector<BYTE> bytes;
    CommNotice notice{};
    explicit Answer(std::vector<BYTE> b) : bytes(std::move(b)) {
      if (bytes.size() >= 3) bytes[2] = (BYTE)NextRequestSerial(0);
      notice.nSize = COMMNOTICE_SIZE;
      notice.nEvent = 32;
      notice.nStage = COMM_STAGE_COMPLETE;
      notice.nTotal = notice.nReceived = (int)bytes.size();
      notice.pData = bytes.data();
    }
    CommNotice* operator&() { return &notice; }
  };
  // The store's answer to a packet (the first one).
  static std::vector<BYTE> Serve(const void* packet, int length) {
    auto answers = ServeFromLocalStore(packet, length);
    return answers.empty() ? std::vector<BYTE>() : answers[0];
  }
  // A price in thousandths as the tables show it: its sign against the base, then the digits.
  static CString PriceText(int value, int base, int decimals) {
    CString text;
    text.Format("%c%.*f", value > base ? '+' : value < base ? '-' : ' ', decimals, std::abs(value) / 1000.0);
    return text;
  }
  // The stock's real-time record as the station pushes it.
  static std::vector<BYTE> QuotePush(const CodeInfo& code) {
    std::vector<BYTE> request(28, 0);
    RequestHead head{};
    head.wType = 0x0201;
    head.code = code;
    memcpy(request.data(), &head, sizeof head);
    const SHORT one = 1;
    memcpy(&request[16], &one, 2);
    memcpy(&request[20], &code, 8);
    std::vector<BYTE> answer = Serve(request.data(), (int)request.size());
    if (answer.size() < 2) return {};
    const WORD push = 0x0A01;
    memcpy(answer.data(), &push, 2);
    return answer;
  }
};

// The bottom-right pane of a stock on a plain host, 226 x 900, showing `kind`.
struct PaneOfStock {
  CQvViewObj host;
  RECT area{0, 0, 226, 900};
  CCutRBottom pane;
  PaneOfStock(CStockInfo* stock, int kind) : pane(&area, stock, &host) {
    pane.MoveTo(&area, nullptr);
    pane.SetPanelType(kind);
  }
  // The kind's own request (its first packet), its type; 0 when none.
  WORD OwnRequestType(int kind) {
    SHORT length = 0;
    BYTE* own = pane.MakeRequests(nullptr, 3, &length, kind, 0, nullptr, nullptr);
    WORD type = 0;
    if (own) memcpy(&type, own, 2);
    delete[] own;
    return type;
  }
  // The table's top meets the quote table's bottom.
  bool StandsBelowTheQuotes(CQvBase* table) {
    RECT quote, placed;
    if (!pane.GetQuoteTable() || !table) return false;
    pane.GetQuoteTable()->GetAreaRect(&quote);
    table->GetAreaRect(&placed);
    return placed.top == quote.bottom;
  }
};

// A bitmap with a memory DC on it.
class PanelCanvas {
 public:
  PanelCanvas(int width, int height) {
    m_screen = ::GetDC(nullptr);
    dc.Attach(::CreateCompatibleDC(m_screen));
    m_bitmap.Attach(::CreateCompatibleBitmap(m_screen, width, height));
    m_old = ::SelectObject(dc.m_hDC, m_bitmap.m_hObject);
  }
  ~PanelCanvas() {
    ::SelectObject(dc.m_hDC, m_old);
    ::ReleaseDC(nullptr, m_screen);
  }
  CDC dc;

 private:
  HDC m_screen = nullptr;
  CBitmap m_bitmap;
  HGDIOBJ m_old = nullptr;
};

// The texts drawn, in order, and the colour each was drawn in.
inline std::vector<std::pair<std::string, COLORREF>> DrawnTexts(const platform::DrawRecorder& recorder) {
  std::vector<std::pair<std::string, COLORREF>> texts;
  for (const auto& call : recorder.Calls(platform::DrawKind::Text)) texts.emplace_back(call.text, call.textColor);
  return texts;
}
