/*
 * Checks how single request packets become bundles and when those bundles leave. A test fills the
 * parallel arrays packets and lengths through Add, passes them to SendRequestBatch and reads the
 * resulting bundles from capture.sent. Depending on the batch flags, a bundle arrives there during
 * the call, or only after the manual clock has moved and Pump has run. The link option and a
 * pending batch are shared state beyond the test object, so the fixture resets them around each
 * test. The last two tests need no fixture and check answer serials and code comparison directly.
 */
#include "chartbase/RequestBatch.h"

#include <gtest/gtest.h>

#include "chartbase/tests/BatchCapture.h"
#include "win32/Clock.h"
#include "win32/Windows.h"

namespace {

// Empties the thread's message queue without blocking. Moving the clock alone does not send a
// delayed batch; its timer message must also be dispatched here.
void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

class RequestBatchTest : public ::testing::Test {
 protected:
  void SetUp() override { *GetLinkOptionBuffer() = 0; }
  void TearDown() override {
    // Lets a queued batch go before the next test.
    clock.Advance(1000);
    // Must run before the window is destroyed, while the timer message can still reach it. The
    // 1000 ms above are well past the 150 ms delay.
    Pump();
    *GetLinkOptionBuffer() = 0;
    DestroyRequestTimerWindow();
  }
  void Add(WORD type, WORD market, const char* code, BYTE flags = 0) {
    // MakeRequest reports the packet size through len, so the packet has to be built before the
    // length is added. A packet and its length share one index.
    SHORT len;
    packets.Add(MakeRequest(type, market, code, flags, &len));
    lengths.Add(len);
  }
  platform::ManualClock clock;
  // Declared after clock, so it is built later and destroyed earlier than the clock it refers to.
  platform::ScopedClock scoped{clock};
  BatchCapture capture;
  CPtrArray packets, codes;
  CShortArray lengths;
};

TEST_F(RequestBatchTest, CodeListRequestListsEachCodeOnceAfterItsHead) {
  CStockInfo a = MakeStock(0x1101, "600000"), b = MakeStock(0x1101, "600000"), c = MakeStock(0x1201, "000002");
  codes.Add(&a);
  codes.Add(nullptr);
  codes.Add(&b);
  codes.Add(&c);
  SHORT len = 0;
  BYTE* p = BuildCodeListRequest(&codes, 0x37, &len, 1);
  // A 20-byte head, 8 bytes per code and 8 zero bytes. The null entry and the second 600000 are
  // dropped, which leaves two codes: 20 + 2 * 8 + 8 = 44.
  ASSERT_EQ(len, 28 + 16);
  // 0x01 0x0A is the type 0x0A01 in little-endian order, 0x37 the serial, 0x04 the class 1 shifted
  // left by two, and the 2 at offset 16 the number of codes.
  const BYTE head[20] = {0x01, 0x0A, 0x37, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(0, memcmp(p, head, 20));
  EXPECT_EQ(0, memcmp(p + 20, &a.m_code, 8));
  EXPECT_EQ(0, memcmp(p + 28, &c.m_code, 8));
  const BYTE zeros[8] = {};
  EXPECT_EQ(0, memcmp(p + 36, zeros, 8));
  delete[] p;
}

TEST_F(RequestBatchTest, MarketCodeListKeepsOnlyTheMarketsServedByTheClass) {
  CStockInfo fut = MakeStock(0x4501, "IF2401"), outer = MakeStock(0x5900, "HSI   "), share = MakeStock(0x1101, "600000"),
             other = MakeStock(0x4502, "CU2401");
  for (CStockInfo* s : {&fut, &outer, &share, &other}) codes.Add(s);
  SHORT len = 0;
  // For class 0 the markets 0x4501 and 0x5900 pass, while 0x1101 and 0x4502 are left out. The kept
  // codes stay in input order.
  BYTE* p = BuildMarketCodeListRequest(&codes, 1, &len, 0);
  ASSERT_EQ(len, 28 + 16);
  EXPECT_EQ(*(WORD*)p, 0x0209);
  EXPECT_EQ(0, memcmp(p + 20, &fut.m_code, 8));
  EXPECT_EQ(0, memcmp(p + 28, &outer.m_code, 8));
  delete[] p;
  // Class 2 serves the futures code by its market, not the outer-market one.
  p = BuildMarketCodeListRequest(&codes, 1, &len, 2);
  ASSERT_EQ(len, 28 + 8);
  EXPECT_EQ(0, memcmp(p + 20, &fut.m_code, 8));
  delete[] p;
}

TEST_F(RequestBatchTest, CodeListBeyondTheLengthFieldIsCutToWhatItCanSay) {
  // Sized once up front, because codes keeps pointers into the vector and a reallocation would
  // leave them dangling.
  std::vector<CStockInfo> stocks(4100);
  for (int i = 0; i < 4100; ++i) {
    char code[8];
    snprintf(code, sizeof code, "%06d", i);
    stocks[i] = MakeStock(0x1101, code);
    codes.Add(&stocks[i]);
  }
  SHORT len = 0;
  // All 4100 codes would need 28 + 8 * 4100 = 32828 bytes, more than the 32767 a SHORT can hold,
  // and len would turn negative.
  BYTE* p = BuildCodeListRequest(&codes, 1, &len, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(len, 28 + 8 * MAX_CODE_LIST_CODES);
  EXPECT_GT(len, 0);
  EXPECT_EQ(*(SHORT*)(p + 16), MAX_CODE_LIST_CODES);
  delete[] p;
}

TEST_F(RequestBatchTest, PlainBundleCarriesLengthsThenPartsAndThePriority) {
  struct Case {
    BYTE flagsByte;
    int batchFlags;
    // The low two bits of flagsByte are read as a signed number: 1 stays 1, 2 is -2 (0xFE) and 3
    // is -1 (0xFF). With 0x0200 added to the batch flags, as in 0x1B00, the bundle carries 1 where
    // it would have had -2.
    BYTE expected;
  } cases[] = {{0x01, 0x1900, 0x01}, {0x02, 0x1900, 0xFE}, {0x03, 0x1900, 0xFF}, {0x02, 0x1B00, 0x01}, {0x00, 0x1900, 0x00}};
  for (const Case& c : cases) {
    capture.sent.clear();
    Add(0x0201, 0x1101, "600000", c.flagsByte);
    SendRequestBatch(5, &packets, &lengths, &codes, c.batchFlags);
    ASSERT_EQ(capture.sent.size(), 1u);
    const SentBundle& b = capture.sent[0];
    EXPECT_EQ(b.Word(0), 0x8FFE);
    EXPECT_EQ(b.bytes[3], c.expected) << (int)c.flagsByte;
    EXPECT_EQ(b.Parts(), 1);
    EXPECT_EQ((SHORT)b.Word(18), 28);
    // 18 bytes of bundle head, one 2-byte length, then the 28-byte part.
    ASSERT_EQ(b.bytes.size(), 18u + 2 + 28);
    std::vector<BYTE> part = b.Part(0);
    EXPECT_EQ(*(WORD*)part.data(), 0x0201);
    // The left shift moves bit 1 into the sign position and the signed shift back copies it down:
    // 0x02 becomes 0x80, then 0xFE. The part keeps that value even with 0x1B00, where the bundle's
    // own byte is 1.
    EXPECT_EQ(part[3], (BYTE)((signed char)(c.flagsByte << 6) >> 6));
    EXPECT_EQ(b.commClass, 1);
    EXPECT_EQ(b.flags, c.batchFlags);
    // Sending nulls the slots but does not shrink the arrays. Tests that add again without
    // RemoveAll rely on null slots being skipped.
    EXPECT_EQ(packets[0], nullptr);
    EXPECT_EQ(lengths[0], 0);
    packets.RemoveAll();
    lengths.RemoveAll();
  }
}

TEST_F(RequestBatchTest, WrappedBundlePutsAnEnvelopeBeforeEachPart) {
  *GetLinkOptionBuffer() = 1;
  clock.Advance(5000);
  Add(0x0201, 0x1101, "600000", 0x01);
  SendRequestBatch(5, &packets, &lengths, &codes, 0x1900);
  ASSERT_EQ(capture.sent.size(), 1u);
  const SentBundle& b = capture.sent[0];
  EXPECT_EQ(b.bytes[3], 0);  // no priority in this form
  // 16 envelope bytes plus the 28-byte packet. The envelope holds the packet's length at offset 4
  // and the tick count at 8; the packet itself starts at 16.
  EXPECT_EQ((SHORT)b.Word(18), 44);
  std::vector<BYTE> part = b.Part(0);
  EXPECT_EQ(*(WORD*)part.data(), 0x0904);
  EXPECT_EQ(*(int*)(part.data() + 4), 28);
  EXPECT_EQ(*(DWORD*)(part.data() + 8), GetTickCount());
  EXPECT_EQ(*(WORD*)(part.data() + 16), 0x0201);
}

TEST_F(RequestBatchTest, GroupsGoNewestClassFirstAfterTheEmptyCodeLists) {
  Add(0x0201, 0x8100, "USDJPY");  // class 4 by its code
  Add(0x0201, 0x1101, "600000");  // class 1
  SendRequestBatch(7, &packets, &lengths, &codes, 0x1800);
  ASSERT_EQ(capture.sent.size(), 2u);
  EXPECT_EQ(capture.sent[0].commClass, 1);
  EXPECT_EQ(capture.sent[1].commClass, 4);

  capture.sent.clear();
  Add(0x0201, 0x8100, "USDJPY");
  Add(0x0201, 0x1101, "600000");
  // Unlike 0x1800 and 0x1900, 0x1100 lacks the bit 0x0800, and without it the code lists go out
  // ahead of the packets, even though codes is empty.
  SendRequestBatch(7, &packets, &lengths, &codes, 0x1100);
  ASSERT_EQ(capture.sent.size(), 3u);
  // First the class-1 bundle of five empty code lists and the market list, all serial 0.
  const SentBundle& empty = capture.sent[0];
  EXPECT_EQ(empty.commClass, 1);
  ASSERT_EQ(empty.Parts(), 6);
  for (int i = 0; i < 6; ++i) {
    std::vector<BYTE> part = empty.Part(i);
    ASSERT_EQ(part.size(), 28u);
    EXPECT_EQ(*(WORD*)part.data(), i < 5 ? 0x0A01 : 0x0209);
    EXPECT_EQ(part[2], 0);
    EXPECT_EQ(*(SHORT*)(part.data() + 16), 0);
  }
  EXPECT_EQ(capture.sent[1].commClass, 1);
  EXPECT_EQ(capture.sent[2].commClass, 4);
}

TEST_F(RequestBatchTest, PacketWithoutClassIsDroppedAndItsEntriesCleared) {
  SHORT len = 14;
  packets.Add(new BYTE[14]());
  lengths.Add(len);
  Add(0x0201, 0x0000, "      ");  // no class bits, no code
  // Neither packet yields a class, so no bundle is made, yet the slots are cleared as after a real
  // send and the caller has no pointer left to free.
  SendRequestBatch(1, &packets, &lengths, &codes, 0x1800);
  EXPECT_TRUE(capture.sent.empty());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(packets[i], nullptr);
    EXPECT_EQ(lengths[i], 0);
  }
}

TEST_F(RequestBatchTest, CodeListAloneGoesToEveryBroadcastClass) {
  CStockInfo a = MakeStock(0x1101, "600000");
  codes.Add(&a);
  // Codes without packets are sent during the call, with no Pump needed. Each class gets its own
  // bundle, and byte 3 of its list is class << 2, so 4 for class 1 and 24 for class 6.
  SendRequestBatch(9, &packets, &lengths, &codes, 0);
  ASSERT_EQ(capture.sent.size(), 5u);
  const int classes[] = {1, 2, 4, 5, 6};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(capture.sent[i].commClass, classes[i]);
    ASSERT_EQ(capture.sent[i].Parts(), 6);
    std::vector<BYTE> list = capture.sent[i].Part(0);
    EXPECT_EQ(list[2], 9);
    EXPECT_EQ(list[3], classes[i] << 2);
  }
  EXPECT_EQ(GetPendingRequestBatch(), 0u);
}

TEST_F(RequestBatchTest, NewerBatchWithin150msReplacesThePendingOne) {
  Add(0x0201, 0x1101, "600000");
  SendRequestBatch(1, &packets, &lengths, &codes, 0x900);
  Add(0x0201, 0x1101, "600001");
  SendRequestBatch(2, &packets, &lengths, &codes, 0x900);
  // Both calls happened at the same clock time, so 149 ms falls just short of the delay and one
  // more reaches it.
  clock.Advance(149);
  Pump();
  EXPECT_TRUE(capture.sent.empty());
  clock.Advance(1);
  Pump();
  ASSERT_EQ(capture.sent.size(), 1u);
  EXPECT_EQ(0, memcmp(capture.sent[0].Part(0).data() + 10, "600001", 6));
  EXPECT_EQ(GetPendingRequestBatch(), 0u);
}

TEST_F(RequestBatchTest, SameSerialKeepsThePendingBatchWhenAsked) {
  Add(0x0201, 0x1101, "600000");
  SendRequestBatch(3, &packets, &lengths, &codes, 0x900);
  Add(0x0201, 0x1101, "600001");
  // 0x2900 is 0x900 plus 0x2000. Together with the equal serial this keeps the older batch, so
  // 600000 goes out and 600001 does not.
  SendRequestBatch(3, &packets, &lengths, &codes, 0x2900);
  clock.Advance(150);
  Pump();
  ASSERT_EQ(capture.sent.size(), 1u);
  EXPECT_EQ(0, memcmp(capture.sent[0].Part(0).data() + 10, "600000", 6));
}

TEST_F(RequestBatchTest, AnotherPagesPendingBatchIsSentNotLost) {
  // Only the two addresses matter, as the identities of two pages.
  int pageA = 0, pageB = 0;
  Add(0x0201, 0x1101, "600000");
  SendRequestBatch(1, &packets, &lengths, &codes, 0x900, &pageA);
  Add(0x0201, 0x1101, "600001");
  SendRequestBatch(2, &packets, &lengths, &codes, 0x900, &pageB);
  // The first batch leaves inside the second call, before the clock moves, because the new batch
  // belongs to another page.
  ASSERT_EQ(capture.sent.size(), 1u);
  EXPECT_EQ(0, memcmp(capture.sent[0].Part(0).data() + 10, "600000", 6));
  clock.Advance(150);
  Pump();
  ASSERT_EQ(capture.sent.size(), 2u);
  EXPECT_EQ(0, memcmp(capture.sent[1].Part(0).data() + 10, "600001", 6));
  // A request of no page (type data, say) does not drop a page's batch either.
  Add(0x0201, 0x1101, "600002");
  SendRequestBatch(3, &packets, &lengths, &codes, 0x900, &pageA);
  Add(0x0F01, 0x1101, "600003");
  // This batch itself is still pending when the test ends; TearDown lets it go.
  SendRequestBatch(4, &packets, &lengths, &codes, 0x900);
  ASSERT_EQ(capture.sent.size(), 3u);
  EXPECT_EQ(0, memcmp(capture.sent[2].Part(0).data() + 10, "600002", 6));
}

TEST(RequestSerialTest, CurrentAnswerFollowsTheSerial) {
  BYTE answer[20] = {};
  *(WORD*)answer = 0x0A05;
  // Type 0x0A05 is accepted although its serial is 100 off. Type 0x0201 below must match the
  // latest serial, so the next NextRequestSerial(1) makes the same answer stale.
  answer[2] = (BYTE)(NextRequestSerial(0) + 100);
  EXPECT_EQ(IsCurrentAnswer(answer), 1);
  *(WORD*)answer = 0x0201;
  answer[2] = (BYTE)NextRequestSerial(1);
  EXPECT_EQ(IsCurrentAnswer(answer), 1);
  NextRequestSerial(1);
  EXPECT_EQ(IsCurrentAnswer(answer), 0);
  EXPECT_EQ(IsCurrentAnswer(nullptr), 0);
  *(WORD*)answer = 0x0A01;
  EXPECT_EQ(IsAnswerType(answer, 0), 1);
  EXPECT_EQ(IsAnswerType(answer, 0x0A01), 1);
  EXPECT_EQ(IsAnswerType0A06(answer), 0);
}

TEST(RequestSerialTest, SameCodeIgnoresCaseButNotMarket) {
  // a and b differ only in letter case, b and c only in market. The six characters fill the code
  // and leave no room for a terminator.
  CodeInfo a{0x4501, {'i', 'f', '2', '4', '0', '1'}}, b{0x4501, {'I', 'F', '2', '4', '0', '1'}},
      c{0x4502, {'I', 'F', '2', '4', '0', '1'}};
  EXPECT_EQ(IsSameCode(&a, &b), 1);
  EXPECT_EQ(IsSameCode(&a, &c), 0);
  EXPECT_EQ(IsSameCode(&a, nullptr), 0);
}

}  // namespace
