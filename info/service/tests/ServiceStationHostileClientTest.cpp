// The broker main station program fed a hostile client on its quote port and its report site: it
// still answers, stops cleanly and does not grow.
#include "localdata/tests/HostileClientRun.h"

#include <gtest/gtest.h>

TEST(ServiceStationHostileClientTest, TheServiceStationOutlivesEveryAttackAndKeepsItsSize) {
  EXPECT_EQ(hostile_testing::AttackStation(QV_SERVICESERVER_PATH, {"--http-port", "0"}, "http", "http 127.0.0.1:"), "");
}
