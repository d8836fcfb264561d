/*
 * Lets a grid be tested without a server: SetUp installs a request sender that drops what it is
 * given, and a test then builds the answer bytes with Answer or Push and passes them to the window
 * through Deliver. The sender is set on the grid class and not on one grid, so TearDown takes it
 * out again. Packet starts as zeros, so a field the test does not set reads as 0.
 */
#pragma once
// A sample market and a parent window for the right-panel containers, with packet makers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "localdata/tests/SampleTreeCopy.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "rightgrids/RightGridContainers.h"
#include "testing/TempFolder.h"

namespace rightgridtest {

struct Packet {
  std::vector<BYTE> bytes;
  explicit Packet(size_t size) : bytes(size, 0) {}
  template <class T>
  Packet& Put(size_t at, T value) {
    // A value that would cross the end is dropped without a sign: in 28 bytes an int fits at 24
    // but not at 25.
    if (at + sizeof value <= bytes.size()) memcpy(bytes.data() + at, &value, sizeof value);
    return *this;
  }
  template <class T>
  T Get(size_t at) const {
    // A read past the end gives a zero value.
    T v{};
    if (at + sizeof v <= bytes.size()) memcpy(&v, bytes.data() + at, sizeof v);
    return v;
  }
};

// An answer head: type, serial, requester, code.
inline Packet Answer(WORD type, BYTE serial, DWORD requester, const CodeInfo& code, size_t size) {
  Packet p(size);
  p.Put<WORD>(0, type).Put<BYTE>(2, serial).Put<DWORD>(4, requester).Put<CodeInfo>(8, code);
  return p;
}

// A push (0x0A01) of one record of `body` bytes after the 32-byte head.
inline Packet Push(const CodeInfo& code, int body) {
  // With a body of 48 the packet has 100 bytes: the count at 16, the code at 20 and the body from
  // 52.
  Packet p(20 + 32 + (size_t)body);
  p.Put<WORD>(0, 0x0A01).Put<int>(16, 1).Put<CodeInfo>(20, code);
  return p;
}

// SendMessage returns only after the window has handled the message, so the notice can live on the
// stack and point into the caller's packet.
inline void Deliver(CWnd* window, Packet& packet) {
  CommNotice notice{};
  notice.nStage = 4;
  notice.nTotal = (int)packet.bytes.size();
  notice.nReceived = notice.nTotal;
  notice.pData = packet.bytes.data();
  window->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
}

// value / unit with the decimals, behind the sign against the base, as the panels print prices.
inline std::string Signed(int value, int base, int unit, int decimals) {
  // 1050 against 1000 with unit 100 and two decimals gives "+10.50"; equal values get a blank in
  // place of the sign.
  char text[64];
  std::snprintf(text, sizeof text, "%c%.*f", value > base ? '+' : value < base ? '-' : ' ', decimals,
                (double)value / unit);
  return text;
}

// The lines of a four-line cell.
inline std::vector<std::string> Lines(const CString& cell) {
  std::vector<std::string> out;
  std::string text(cell);
  size_t start = 0;
  // The rest after the last break is a line too, so an empty cell gives one empty line.
  for (;;) {
    const size_t end = text.find("\r\n", start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 2;
  }
}

struct RightGridFixture : ::testing::Test {
  platform::TempFolder folder;
  CWnd parent;

  void SetUp() override {
    ResetProgramDirCaches();
    InstallStockLookup();
    SampleDataSpec spec;
    spec.stocksPerMarket = 10;
    spec.firstDate = 20241101;
    spec.hongKongAndFutures = true;
    // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs;
    // hence its check that the parent window exists.
    ASSERT_TRUE(sample_testing::MakeSampleDataOnce(folder.LinuxPath(), spec));
    InitLocalDataRoots();
    // Requests go nowhere: the tests answer them by hand.
    CQvGridTable::SetRequestSender([](CWnd*, BYTE, CPtrArray*, CShortArray*, CPtrArray*, int) {});
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr,
                                nullptr));
  }
  void TearDown() override {
    CQvGridTable::SetRequestSender(nullptr);
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    platform::desktop::Pump();
  }
  static CStockInfo* Stock(WORD type, const char* code) {
    CodeInfo info{};
    info.wMarketType = type;
    // At most six characters are copied; a shorter code keeps the zeros of `info` behind it.
    memcpy(info.szCode, code, std::min<size_t>(strlen(code), 6));
    return FindStockByCode(&info, 1);
  }
  template <class Container>
  Container* Make(int width = 400, int height = 300) {
    // EXPECT does not return on failure, so the pane comes back even when Create failed.
    auto* pane = new Container;
    EXPECT_TRUE(pane->Create(&parent, 40031));
    pane->MoveWindow(0, 0, width, height);
    return pane;
  }
};

}  // namespace rightgridtest
