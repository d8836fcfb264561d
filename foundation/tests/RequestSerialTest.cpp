/*
 * Checks that the request serial steps and wraps as a signed byte, whatever its starting value.
 */
#include "foundation/RequestSerial.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestSerial, AdvancesAsASignedByte) {
  signed char start = GetCurrentSerialByte();
  EXPECT_EQ(AdvanceSerialByte(1), (signed char)(start + 1));
  EXPECT_EQ(AdvanceSerialByte(0), (signed char)(start + 1));
  // 1 + 255 = 256, a full turn.
  AdvanceSerialByte(255);  // wraps round
  EXPECT_EQ(GetCurrentSerialByte(), start);
}

}  // namespace
