// Packets find their connection class; bundled and compressed answers are walked only within
// the bytes that arrived.
#include "PacketBuilders.h"
#include "market/ClassTables.h"
#include "market/PacketRoutines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds a zeroed request with the type at 0, the head code's market at 8, a unit count of 1 at 16
// and the first unit's market at 20. The size checks keep the writes inside short packets; size
// must be at least 10 for the head market.
std::vector<BYTE> Request(WORD type, WORD headMarket, WORD unitMarket, size_t size) {
  std::vector<BYTE> p(size, 0);
  memcpy(&p[0], &type, 2);
  memcpy(&p[8], &headMarket, 2);
  SHORT count = 1;
  if (size >= 18) memcpy(&p[16], &count, 2);
  if (size >= 22) memcpy(&p[20], &unitMarket, 2);
  return p;
}

TEST(PacketClass, CodesMapToTheirConnectionClass) {
  // The top digit of the market decides: 0x4310 gives 2 and 0x5102 gives 6. Digit 3 has no class
  // here, so class 3 is reached through a request's class bits instead.
  struct Case {
    WORD market;
    int commClass;
  } cases[] = {{0x1101, 1}, {0x1200, 1}, {0x4310, 2}, {0x8001, 4}, {0x2100, 5}, {0x5102, 6},
               {0x3000, -1}, {0x0000, -1}, {0x6000, -1}};
  for (const auto& c : cases) {
    CodeInfo code{c.market, {}};
    EXPECT_EQ(GetConnectionClassOfCode(&code), c.commClass) << std::hex << c.market;
  }
  EXPECT_EQ(GetConnectionClassOfCode(nullptr), -1);
}

TEST(PacketClass, RequestsTakeTheirClassFromBitsHeadOrFirstUnit) {
  // Without class bits a request needs 28 bytes, a 20-byte head and one 8-byte code, before its
  // codes are looked at; 27 bytes give -1.
  auto quote27 = Request(0x0201, 0x1101, 0, 27);
  EXPECT_EQ(GetConnectionClassOfRequest(quote27.data(), 27), -1);
  auto quote28 = Request(0x0201, 0x1101, 0, 28);
  EXPECT_EQ(GetConnectionClassOfRequest(quote28.data(), 28), 1);
  // The head market is zero, so the class comes from the first unit at offset 20: 0x2100 gives 5.
  auto viaUnit = Request(0x0201, 0, 0x2100, 28);
  EXPECT_EQ(GetConnectionClassOfRequest(viaUnit.data(), 28), 5);
  // A bundle gets no class from its head code, although 0x1101 alone would give 1.
  auto bundle = Request(PACKET_BUNDLE, 0x1101, 0, 40);
  EXPECT_EQ(GetConnectionClassOfRequest(bundle.data(), 40), -1);
  // Class bits win over the codes, even on a short packet.
  auto marked = Request(0x0500, 0x1101, 0, 16);
  // The class sits above the two lowest bits of byte 3, so class 3 is stored as 0x0C. Reading it
  // takes 16 bytes; with 15 the answer is -1.
  marked[3] = 3 << 2;
  EXPECT_EQ(GetConnectionClassOfRequest(marked.data(), 16), 3);
  EXPECT_EQ(GetConnectionClassOfRequest(marked.data(), 15), -1);
}

TEST(PacketClass, ClassBitsFollowTheLoginTypeAndKeepTheTypeBits) {
  auto p = Request(0x0201, 0x1101, 0, 28);
  // Starts as 0x1B: type bits 0x03 plus class 6 shifted to 0x18. Login type 300 clears the class
  // part and leaves 0x03, and LOGIN_INFO then makes it 0x0F.
  p[3] = 0x03 | (6 << 2);
  SetRequestClassBits(p.data(), 28, 300);
  EXPECT_EQ(p[3], 0x03);
  SetRequestClassBits(p.data(), 28, LOGIN_INFO);
  EXPECT_EQ(p[3], 0x03 | (3 << 2));
  EXPECT_EQ(GetConnectionClassOfRequest(p.data(), 28), 3);
  // One byte below the 28-byte minimum, so the call must leave byte 3 untouched.
  auto shortPacket = Request(0x0201, 0x1101, 0, 27);
  SetRequestClassBits(shortPacket.data(), 27, LOGIN_INFO);
  EXPECT_EQ(shortPacket[3], 0);
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(GetClassOfLoginType(GetLoginTypeOfClass(c)), c);
}

TEST(BundleAnswer, PartsComeInTableOrderWithinTheReceivedBytes) {
  // The table ends at 18 + 2 * 3 = 24, so the parts start at 24, 44 and 74 and the answer is 91
  // bytes long. The fill values 1, 2 and 3 tell the parts apart.
  auto b = MakeBundle({MakeAnswer(0x0201, 0, 20, 1), MakeAnswer(0x0402, 0, 30, 2), MakeAnswer(0x0A02, 0, 17, 3)});
  auto parts = SplitBundleAnswer(b.data(), (int)b.size());
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].nLength, 20);
  EXPECT_EQ(parts[1].nLength, 30);
  EXPECT_EQ(parts[2].nLength, 17);
  EXPECT_EQ(parts[1].pData[10], 2);
  // The parts point into the answer itself instead of holding copies, so they may be used just as
  // long as its buffer lives.
  EXPECT_EQ(parts[2].pData + 17, b.data() + b.size());

  auto empty = MakeBundle({});
  EXPECT_TRUE(SplitBundleAnswer(empty.data(), (int)empty.size()).empty());
}

TEST(BundleAnswer, APartOrTableRunningPastTheEndEndsTheWalk) {
  // The last part claims 100 bytes more than arrived: the first two still go.
  auto b = MakeBundle({MakeAnswer(0x0201, 0, 20, 1), MakeAnswer(0x0402, 0, 30, 2), MakeAnswer(0x0A02, 0, 17, 3)}, 100);
  // The third entry claims 117 bytes while 17 are left.
  EXPECT_EQ(SplitBundleAnswer(b.data(), (int)b.size()).size(), 2u);
  // A table of 1000 parts in a 40-byte answer gives nothing.
  auto t = MakeBundle({MakeAnswer(0x0201, 0, 20, 1)});
  // Such a table would need 18 + 2 * 1000 = 2018 bytes.
  SHORT n = 1000;
  memcpy(&t[16], &n, 2);
  EXPECT_TRUE(SplitBundleAnswer(t.data(), (int)t.size()).empty());
  // Negative lengths stop the walk rather than step backwards.
  auto neg = MakeBundle({MakeAnswer(0x0201, 0, 20, 1), MakeAnswer(0x0402, 0, 20, 2)});
  SHORT minus = -20;
  // Offset 20 is the second length entry, 18 + 2 * 1, so the first part is still returned.
  memcpy(&neg[20], &minus, 2);
  EXPECT_EQ(SplitBundleAnswer(neg.data(), (int)neg.size()).size(), 1u);
}

TEST(CompressedAnswer, UnpacksOnlyToTheAnnouncedSize) {
  auto inner = MakeAnswer(0x0201, 0, 300, 7);
  auto good = MakeCompressed(inner, 300);
  std::vector<BYTE> out;
  ASSERT_TRUE(UnpackCompressedAnswer(good.data(), (int)good.size(), out));
  EXPECT_EQ(out, inner);

  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    int received;
  };
  // The stream yields 300 bytes; an announced 301 must fail, since the two sizes have to match
  // exactly.
  auto oneShort = MakeCompressed(inner, 301);
  auto zero = MakeCompressed(inner, 0);
  auto huge = MakeCompressed(inner, MAX_UNPACKED_ANSWER + 1);
  auto broken = good;
  // The compressed head takes 12 bytes, so this flips the third byte of the stream and leaves the
  // head valid.
  broken[14] ^= 0xFF;
  Case cases[] = {
      {"stream one byte shorter than announced", oneShort, (int)oneShort.size()},
      {"unpacked length zero", zero, (int)zero.size()},
      {"announced size beyond the limit", huge, (int)huge.size()},
      {"stream cut short", good, (int)good.size() - 5},
      {"head only", good, 12},
      {"less than a head", good, 8},
      {"broken stream", broken, (int)broken.size()},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(UnpackCompressedAnswer(c.bytes.data(), c.received, out)) << c.what;
    // The vector still held the good result when the loop began, so finding it empty shows that a
    // failed call clears it.
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(ClassTables, ConnectedStateAndLoginFlagsAreKeptApart) {
  // The class tables outlive a test, so they are cleared with class -1 both here and at the end.
  SetClassState(-1, 0);
  SetClassState(1, LOGIN_FLAG_CLASS1 | LOGIN_FLAG_CLASS5);
  SetClassState(3, 0xFFFF);
  EXPECT_EQ(SetClassConnected(1, 1), 1);
  EXPECT_EQ(SetClassConnected(7, 1), 1);  // nothing stored
  EXPECT_EQ(IsClassConnected(7), 0);
  EXPECT_EQ(IsClassConnected(1), 1);
  // Class -1 with a value other than 1 returns 0 and leaves class 1 disconnected.
  EXPECT_EQ(SetClassConnected(-1, 5), 0);
  EXPECT_EQ(IsClassConnected(1), 0);
  EXPECT_NE(IsClassStateSet(1), 0);  // the login flags survive
  EXPECT_EQ(IsClassStateSet(3), 0);  // no bit serves class 3
  EXPECT_EQ(IsClassStateSet(9), 0);
  SetClassState(-1, 0);
  EXPECT_EQ(IsClassStateSet(1), 0);
}

TEST(ClassTables, EachClassHasItsFlagBit) {
  // The bits do not follow the class numbers: class 5 has 0x02 and class 2 has 0x08. Classes
  // without a bit give 0 even for 0xFFFF.
  struct Case {
    int commClass, flag;
  } cases[] = {{1, 0x01}, {5, 0x02}, {6, 0x04}, {2, 0x08}, {4, 0x10}, {3, 0}, {0, 0}, {7, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetClassLoginFlag(c.commClass, 0xFFFF), c.flag) << c.commClass;
    EXPECT_EQ(GetClassLoginFlag(c.commClass, 0xFFFF & ~c.flag), 0) << c.commClass;
  }
  SiteCommonRecord record{};
  // Index 4 belongs to class 5, and 0xFF must come back as the signed value -1. Class 7 is read
  // from a field of its own.
  record.byRandomServer[4] = 0xFF;
  record.byClass7Random = 2;
  EXPECT_EQ(GetSiteClassByte(&record, 5), -1);
  EXPECT_EQ(GetSiteClassByte(&record, 7), 2);
  EXPECT_EQ(GetSiteClassByte(&record, 0x105), -1);  // only the low byte of the class counts
  EXPECT_EQ(GetSiteClassByte(&record, 8), 0);
}

}  // namespace
