/*
 * Checks that panel switches are kept as single bits in a small byte set, that ids without a bit
 * are ignored, and that a host style can override the stored bits.
 */
#include "charts/kline/PanelFlags.h"

#include <gtest/gtest.h>

#include "chartbase/QvViewObj.h"

namespace {

TEST(PanelFlagsTest, OneBitPerKindAndNothingForOthers) {
  PanelFlags flags;
  for (int id : {40001, 40030, 40008, 40033, 40035, 39999}) EXPECT_EQ(flags.GetFlag(id, nullptr), 0) << id;
  flags.SetFlag(40030, 1, nullptr);
  EXPECT_EQ(flags.GetFlag(40030, nullptr), -1);
  EXPECT_EQ(flags.bits[0], 0x10);
  flags.SetFlag(40007, 3, nullptr);
  EXPECT_EQ(flags.bits[0], 0x90);
  // The values 1 and 3 set a bit and 2 clears it, leaving the neighbouring 0x10 alone.
  flags.SetFlag(40007, 2, nullptr);
  EXPECT_EQ(flags.bits[0], 0x10);
  flags.SetFlag(40031, 1, nullptr);
  EXPECT_EQ(flags.bits[1], 0x08);
  flags.SetFlag(40033, 1, nullptr);
  EXPECT_EQ(flags.GetFlag(40033, nullptr), 0);
  EXPECT_EQ(flags.bits[0], 0x10);
  EXPECT_EQ(flags.bits[1], 0x08);
}

TEST(PanelFlagsTest, AHostWithEverySwitchOnReadsOneAndDoubleClicksChangeNothing) {
  CQvViewObj host;
  PanelFlags flags;
  flags.Toggle(40008, &host);
  EXPECT_EQ(flags.GetFlag(40008, &host), -1);
  flags.Toggle(40008, &host);
  EXPECT_EQ(flags.GetFlag(40008, &host), 0);
  host.SetStyle(0x800000, 0);
  // The bit was cleared by the second toggle; the 1 comes from the host's style, even for 40035,
  // which has no bit.
  EXPECT_EQ(flags.GetFlag(40008, &host), 1);
  EXPECT_EQ(flags.GetFlag(40035, &host), 1);
  flags.Toggle(40008, &host);
  EXPECT_EQ(flags.bits[1], 0);
}

}  // namespace
