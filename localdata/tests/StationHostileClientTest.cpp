// The quote station program fed a hostile client: every kind of bad traffic on its quote port and
// its package site, round after round (each sends it some 24 MB of requests it must not keep),
// and it still answers, stops cleanly and does not grow.
#include "localdata/tests/HostileClientRun.h"

#include <gtest/gtest.h>

TEST(StationHostileClientTest, TheQuoteStationOutlivesEveryAttackAndKeepsItsSize) {
  EXPECT_EQ(hostile_testing::AttackStation(QV_QUOTESERVER_PATH, {"--http", "0"}, "http", "http "), "");
}
