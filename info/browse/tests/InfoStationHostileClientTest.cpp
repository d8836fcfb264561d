// The information station program fed a hostile client on its information port and its question
// service: it still answers, stops cleanly and does not grow.
#include "localdata/tests/HostileClientRun.h"

#include <gtest/gtest.h>

TEST(InfoStationHostileClientTest, TheInfoStationOutlivesEveryAttackAndKeepsItsSize) {
  EXPECT_EQ(hostile_testing::AttackStation(QV_INFOSERVER_PATH, {"--expert-port", "0"}, "expert", "expert "), "");
}
