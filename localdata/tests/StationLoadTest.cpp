// The station's own load report: what it counted, in the records a data server's report holds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "localdata/StationLoad.h"

namespace {

// The name is copied without its terminator and relies on the zero fill to end it. At size 100 the
// name still fits, since 36 + 11 = 47, so that request differs from the good one only in length.
std::vector<uint8_t> ReportRequest(const char* name, size_t size = 292) {
  std::vector<uint8_t> request(size, 0);
  request[0] = 0x04, request[1] = 0x04;
  request[4] = 0x99;
  if (size >= 36 + strlen(name)) memcpy(request.data() + 36, name, strlen(name));
  return request;
}

// Copies instead of casting because records of 178 bytes put fields at unaligned offsets: the
// second one starts at 280 + 178 = 458.
int32_t At(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t v;
  memcpy(&v, bytes.data() + offset, 4);
  return v;
}

TEST(StationLoadTest, OnlyTheEveryReportFileRequestIsTheLoadReport) {
  const std::vector<uint8_t> good = ReportRequest("EveryReport");
  EXPECT_TRUE(CStationLoad::IsReportRequest(good.data(), good.size()));
  const std::vector<uint8_t> other = ReportRequest("Notice.cfg");
  EXPECT_FALSE(CStationLoad::IsReportRequest(other.data(), other.size()));
  const std::vector<uint8_t> cut = ReportRequest("EveryReport", 100);
  EXPECT_FALSE(CStationLoad::IsReportRequest(cut.data(), cut.size()));
  std::vector<uint8_t> typed = good;
  // Changes the type from 0x0404 to 0x0405 and leaves the name and size as they were.
  typed[0] = 0x05;
  EXPECT_FALSE(CStationLoad::IsReportRequest(typed.data(), typed.size()));
}

TEST(StationLoadTest, TheReportCarriesTheCountedBytesAndConnectionsInWholeRecords) {
  CStationLoad load;
  load.NoteRequest(100, 2000, 3);
  load.NoteRequest(50, 1000, 2);
  load.NoteSent(500, 2);
  const std::vector<uint8_t> request = ReportRequest("EveryReport");
  const std::vector<uint8_t> answer = load.BuildReportAnswer(request.data(), 2);
  // The answer echoes the request's head and carries its file from 280, its length at 276.
  EXPECT_EQ(memcmp(answer.data(), request.data(), 16), 0);
  const int32_t length = At(answer, 276);
  // Checked on its own because a length of 0 would pass the whole-record test below.
  ASSERT_GT(length, 0);
  ASSERT_EQ(length % 178, 0);
  // Must hold before the loop, whose reads are bounded by the length field and not by the buffer.
  ASSERT_EQ(answer.size(), 280u + length);
  // Bytes are summed over the records and connections taken as their highest value, so the
  // expected totals hold however the notes are spread over records.
  int64_t received = 0, sent = 0;
  int32_t connections = 0, previous = 0;
  for (int32_t at = 280; at < 280 + length; at += 178) {
    EXPECT_GE(At(answer, at), previous);  // times in order
    previous = At(answer, at);
    const int32_t cpu = At(answer, at + 4);
    EXPECT_GE(cpu, 0);
    EXPECT_LE(cpu, 100);
    connections = std::max(connections, At(answer, at + 8));
    EXPECT_GE(At(answer, at + 12), At(answer, at + 16));  // the machine's memory holds the station's
    received += At(answer, at + 20);
    sent += At(answer, at + 24);
  }
  EXPECT_EQ(received, 150);
  // Answer bytes noted with the requests and bytes sent unasked count together: 2000 + 1000 + 500.
  EXPECT_EQ(sent, 3500);
  EXPECT_EQ(connections, 3);
  EXPECT_EQ(load.ReportFile().size(), (size_t)length);
}

}  // namespace
