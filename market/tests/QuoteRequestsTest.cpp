// The real-time quote request for a list of stocks, byte for byte.
#include "market/QuoteRequests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Copies exactly six characters without a terminator, so the literal passed in must have at least
// six.
CStockInfo Stock(WORD type, const char* code) {
  CStockInfo stock;
  stock.m_code.wMarketType = type;
  memcpy(stock.m_code.szCode, code, 6);
  return stock;
}

// The bytes of the request written out field by field.
std::vector<BYTE> Expected(BYTE serial, DWORD requester, const std::vector<const CStockInfo*>& list) {
  // A 20-byte head and 8 bytes per stock, all zero at first: whatever is not written below, such
  // as the slot of a null entry, is expected to be zero in the packet. Three stocks make 44 bytes.
  std::vector<BYTE> bytes(20 + 8 * list.size(), 0);
  bytes[0] = 0x01, bytes[1] = 0x02;  // 0x0201, little-endian
  bytes[2] = serial;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = (BYTE)(requester >> (8 * i));
  // The head carries a code just for a list of one; for longer lists bytes 8 to 15 stay zero.
  if (list.size() == 1 && list[0]) memcpy(&bytes[8], &list[0]->m_code, 8);
  // The count includes null entries, so {&a, nullptr, &c} is sent as 3.
  bytes[16] = (BYTE)list.size(), bytes[17] = (BYTE)(list.size() >> 8);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]) memcpy(&bytes[20 + 8 * i], &list[i]->m_code, 8);
  return bytes;
}

TEST(RealtimeRequest, ListsEachStockInOrderAfterTheHead) {
  CStockInfo a = Stock(0x1101, "600000"), b = Stock(0x1201, "000001"), c = Stock(0x1101, "600036");
  struct Case {
    const char* name;
    std::vector<const CStockInfo*> list;
    int serial;
    DWORD requester;
  };
  const Case cases[] = {
      {"one stock: its code in the head too", {&a}, 7, 0x00012345},
      {"three stocks: head code zero", {&a, &b, &c}, 0x1FF, 0xFEDCBA98},  // serial keeps its low byte
      {"a null entry leaves its slot zero", {&a, nullptr, &c}, 3, 1},
  };
  for (const Case& test : cases) {
    CPtrArray stocks, out;
    for (const CStockInfo* s : test.list) stocks.Add(const_cast<CStockInfo*>(s));
    SHORT length = -1;
    // The packet comes back as an array the caller owns and must release with delete[].
    std::unique_ptr<BYTE[]> packet(BuildRealtimeRequest(&stocks, test.serial, &length, test.requester, &out));
    ASSERT_NE(packet, nullptr) << test.name;
    const std::vector<BYTE> expected = Expected((BYTE)test.serial, test.requester, test.list);
    ASSERT_EQ(length, (SHORT)expected.size()) << test.name;
    EXPECT_EQ(std::vector<BYTE>(packet.get(), packet.get() + length), expected) << test.name;
    // The out list skips null entries while the packet keeps their slots: the last case has three
    // slots but two listed stocks, still in order.
    std::vector<const void*> listed;
    for (const CStockInfo* s : test.list)
      if (s) listed.push_back(s);
    ASSERT_EQ(out.GetSize(), (INT_PTR)listed.size()) << test.name;
    for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(out[(INT_PTR)i], listed[i]) << test.name;
  }
}

TEST(RealtimeRequest, NothingForAnEmptyOrOverlongList) {
  CStockInfo a = Stock(0x1101, "600000");
  CPtrArray empty, overlong;
  // The <= adds one stock more than the limit. The same stock is repeated throughout, and repeated
  // entries are not merged, as the full length checked at the end shows.
  for (int i = 0; i <= MAX_REALTIME_REQUEST_STOCKS; ++i) overlong.Add(&a);
  for (const CPtrArray* list : {(const CPtrArray*)nullptr, (const CPtrArray*)&empty, (const CPtrArray*)&overlong}) {
    // Starts at 99 so that the 0 below must have been written by the failing call.
    SHORT length = 99;
    CPtrArray out;
    EXPECT_EQ(BuildRealtimeRequest(list, 1, &length, 1, &out), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(out.GetSize(), 0);
  }
  // The longest list still fits the 16-bit length.
  overlong.RemoveAt(0);
  SHORT length = 0;
  // The out list is optional; a null pointer is accepted here.
  std::unique_ptr<BYTE[]> packet(BuildRealtimeRequest(&overlong, 1, &length, 1, nullptr));
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ((int)length, 20 + 8 * MAX_REALTIME_REQUEST_STOCKS);
  // A length beyond 32767 would turn negative in a SHORT, which this would catch when the limit is
  // raised.
  EXPECT_GT(length, 0);
}

}  // namespace
