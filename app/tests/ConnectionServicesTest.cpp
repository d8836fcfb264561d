// The text request's layout and sizes, and the count of switched-on market classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/ConnectionServices.h"
#include "foundation/InfoRequests.h"
#include "market/Packets.h"

namespace {

TEST(TextRequestTest, SizesLeaveAZeroAfterTheText) {
  // The text starts at byte 28, and text plus at least one zero fills whole 8-byte units: 7
  // characters need 8 bytes, giving 36, while 8 need 9, rounded up to 16, giving 44.
  const struct { size_t length; WORD size; } cases[] = {{0, 36}, {7, 36}, {8, 44}, {15, 44}, {16, 52}};
  for (const auto& c : cases) {
    const std::string text(c.length, 'a');
    WORD size = 0;
    BYTE* packet = BuildTextQueryRequest(text.c_str(), 9, &size, 0x12345678);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(size, c.size) << c.length;
    WORD type = 0, units = 0;
    DWORD value = 0, length = 0;
    memcpy(&type, packet, 2);
    memcpy(&units, packet + 16, 2);
    memcpy(&value, packet + 20, 4);
    memcpy(&length, packet + 24, 4);
    EXPECT_EQ(type, 0x0506);
    EXPECT_EQ(packet[2], 9);
    // Units count what follows the first 20 bytes: size 36 gives 2, size 52 gives 4.
    EXPECT_EQ(units, (size - 20) / 8);
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(std::string((const char*)packet + 28, c.length), text);
    for (size_t i = 28 + c.length; i < size; ++i) EXPECT_EQ(packet[i], 0) << i;
    for (size_t i = 3; i < 16; ++i) EXPECT_EQ(packet[i], 0) << i;
    // The packet belongs to the caller, who frees it as an array.
    delete[] packet;
  }
}

TEST(TextRequestTest, TextBeyondTheSixteenBitSizeIsRefused) {
  const std::string text(70000, 'x');
  // Starts at 1 so that the 0 checked below must have been written by the refusal.
  WORD size = 1;
  EXPECT_EQ(BuildTextQueryRequest(text.c_str(), 1, &size, 0), nullptr);
  EXPECT_EQ(size, 0);
}

TEST(TextRequestTest, EnabledClassesAreTheSumOfTheSwitchBytes) {
  SiteCommonRecord site{};
  BYTE* bytes = reinterpret_cast<BYTE*>(&site) + 776;
  // The bytes are added, not counted as set or unset: 1 + 1 + 200 gives 202.
  bytes[0] = 1, bytes[2] = 1, bytes[5] = 200;
  EXPECT_EQ(CountEnabledMarketClasses(&site), 202);
  EXPECT_EQ(CountEnabledMarketClasses(nullptr), 0);
}

}  // namespace
