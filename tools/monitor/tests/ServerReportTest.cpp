// The load report: the request's bytes, the answer read within what arrived, the local file kept
// whole, the sample files and the merging into statistics intervals.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "testing/TempFolder.h"
#include "tools/monitor/ServerReport.h"

namespace {

namespace fs = std::filesystem;

// Memory figures are derived from the CPU value, so samples with different CPU values also differ
// there, and a merge that averages the wrong field shows up.
ServerSample Sample(int32_t time, int32_t cpu = 0, int32_t received = 0, int32_t sent = 0, int32_t connections = 0) {
  ServerSample s;
  // Records are written to files and compared byte by byte, so the fields not set below must hold
  // known zeros.
  memset(&s, 0, sizeof s);
  s.time = time;
  s.cpu = cpu;
  s.connections = connections;
  s.totalMemory = 1000 + cpu;
  s.usedMemory = 500 + cpu;
  s.received = received;
  s.sent = sent;
  return s;
}

// Builds an answer packet: the type at byte 0, the requester's handle at 4, the length field, then
// the records. The announced length can be set apart from the real one, which is how the tests
// make answers that claim more or less than they carry.
std::vector<BYTE> Answer(HWND requester, const ServerSampleList& samples, int32_t announced = INT32_MIN) {
  const int32_t length = (int32_t)(samples.size() * sizeof(ServerSample));
  std::vector<BYTE> answer(SERVER_REPORT_DATA_AT + length, 0);
  const uint16_t type = PACKET_SERVER_REPORT;
  // The packet has four bytes for the handle, so only its low 32 bits travel; the test handles are
  // small enough to survive that.
  const uint32_t handle = (uint32_t)(uintptr_t)requester;
  memcpy(answer.data(), &type, 2);
  memcpy(answer.data() + 4, &handle, 4);
  // INT32_MIN means no length was given. Zero or -1 could not serve as the marker, because 0 and
  // negative lengths are themselves cases to announce.
  const int32_t field = announced != INT32_MIN ? announced : length;
  memcpy(answer.data() + SERVER_REPORT_LENGTH_AT, &field, 4);
  if (length) memcpy(answer.data() + SERVER_REPORT_DATA_AT, samples.data(), length);
  return answer;
}

std::vector<BYTE> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ServerReportTest, TheRequestCarriesTypeLengthKindAndNameAndNothingElse) {
  const HWND window = (HWND)(uintptr_t)0x1234;
  const ServerReportRequest request = BuildServerReportRequest(window, 1, "EveryReport", 12);
  // The expected bytes start as zeros, so a stray value in a field the request should leave alone
  // fails the comparison as well.
  std::vector<BYTE> expected(292, 0);
  expected[0] = 0x04, expected[1] = 0x04;
  expected[4] = 0x34, expected[5] = 0x12;
  // Low byte first this is 0x0110 = 272, which is the 292 bytes of the request less the first 20.
  expected[16] = 0x10, expected[17] = 0x01;
  expected[20] = 0x01;
  // The name field begins at 36 and its 256 bytes run to the end, 36 + 256 = 292. The terminating
  // NUL is already there from the zero fill.
  memcpy(expected.data() + 36, "EveryReport", 11);
  ASSERT_EQ(sizeof request, 292u);
  EXPECT_EQ(memcmp(&request, expected.data(), 292), 0);
  // A name longer than the field keeps its last byte NUL.
  const std::string longName(400, 'x');
  const ServerReportRequest cut = BuildServerReportRequest(window, 1, longName.c_str(), 400);
  EXPECT_EQ(cut.szFileName[255], 0);
  EXPECT_EQ(strlen(cut.szFileName), 255u);
}

TEST(ServerReportTest, AnAnswerIsReadOnlyWithinTheBytesThatArrived) {
  const HWND window = (HWND)(uintptr_t)0x55;
  const ServerSampleList two = {Sample(100), Sample(160)};
  std::vector<BYTE> answer = Answer(window, two);
  EXPECT_TRUE(IsReportAnswerFor(answer.data(), (int)answer.size(), window));
  EXPECT_FALSE(IsReportAnswerFor(answer.data(), (int)answer.size(), (HWND)(uintptr_t)0x56));
  const BYTE* file = nullptr;
  // Two records of 178 bytes make 356.
  EXPECT_EQ(GetReportAnswerFile(answer.data(), (int)answer.size(), &file), 356);
  // The pointer leads into the answer itself, at the first record, so it is usable only while that
  // buffer lives.
  EXPECT_EQ(file, answer.data() + 280);
  const struct {
    int32_t announced;
    int received;  // -1: all
    // A result of 0 or more is the number of report bytes; -1 means the length field itself did
    // not arrive, -2 that it announces more than came. A zero or negative announcement counts as
    // an empty report, not as an error.
    int result;
  } cases[] = {
      {356, -1, 356},
      {357, -1, -2},           // announces a byte more than came
      {0x7FFFFFFF, -1, -2},    // a hostile length
      {0, -1, 0},              // empty report
      {-5, -1, 0},
      {356, 279, -1},          // too short to hold the length field
      {100, 380, 100},         // a cut answer still holds what it announces
  };
  for (const auto& c : cases) {
    std::vector<BYTE> a = Answer(window, two, c.announced);
    // The buffer always holds the full 636 bytes; only the count passed in shrinks. With 380
    // received, 380 - 280 = 100 report bytes are there, just enough for an announced 100.
    const int received = c.received < 0 ? (int)a.size() : c.received;
    EXPECT_EQ(GetReportAnswerFile(a.data(), received, &file), c.result) << c.announced << " " << received;
  }
}

TEST(ServerReportTest, StoringKeepsTheLastReportWholeWhenTheNewOneCannotBeWritten) {
  platform::TempFolder folder;
  const HWND window = (HWND)(uintptr_t)0x77;
  ServerSampleList read;
  const std::vector<BYTE> first = Answer(window, {Sample(10, 1), Sample(20, 2)});
  ASSERT_EQ(StoreReportAnswer(first.data(), (int)first.size(), read, folder.WindowsPath().c_str()),
            ReportStoreResult::Stored);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].cpu, 2);
  const fs::path local = fs::path(folder.LinuxPath()) / "EveryReport";
  const std::vector<BYTE> before = FileBytes(local);
  // Only the two records reach the file, 2 * 178 bytes; the 280 bytes before them are left out.
  EXPECT_EQ(before.size(), 356u);

  // An empty report and a malformed one leave the file as it was.
  const std::vector<BYTE> empty = Answer(window, {});
  EXPECT_EQ(StoreReportAnswer(empty.data(), (int)empty.size(), read, folder.WindowsPath().c_str()),
            ReportStoreResult::Empty);
  EXPECT_STREQ(ReportStoreMessage(ReportStoreResult::Empty), "服务器无监控数据");
  // Announces five records, 890 bytes, while one of 178 follows.
  const std::vector<BYTE> lying = Answer(window, {Sample(30)}, 178 * 5);
  EXPECT_EQ(StoreReportAnswer(lying.data(), (int)lying.size(), read, folder.WindowsPath().c_str()),
            ReportStoreResult::Malformed);
  // The new file cannot be made (its temporary name is taken by a folder): the old one stays.
  fs::create_directory(fs::path(folder.LinuxPath()) / "EveryReport.qvpart");
  const std::vector<BYTE> third = Answer(window, {Sample(40, 4)});
  // The report is well formed this time, so the failure comes from the file step alone.
  EXPECT_EQ(StoreReportAnswer(third.data(), (int)third.size(), read, folder.WindowsPath().c_str()),
            ReportStoreResult::CreateFailed);
  EXPECT_STREQ(ReportStoreMessage(ReportStoreResult::CreateFailed), "本地操作失败");
  // One comparison at the end covers the empty, the malformed and the unwritable report together.
  EXPECT_EQ(FileBytes(local), before);
}

TEST(ServerReportTest, ReportFilesReadWholeRecordsAndAFileOfNothingFails) {
  platform::TempFolder folder;
  // Whole records are counted by division: 200 bytes give one sample and 22 are dropped. 177 bytes
  // hold none yet still read successfully, while an empty file fails just like a missing one.
  const struct {
    size_t bytes;
    int result;
    size_t samples;
  } cases[] = {{356, 1, 2}, {200, 1, 1}, {177, 1, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    const fs::path path = fs::path(folder.LinuxPath()) / ("r" + std::to_string(c.bytes));
    std::vector<BYTE> bytes(c.bytes, 7);
    // The stream is a temporary, so it is closed at the end of this statement and the bytes are in
    // the file before it is read. It is written by the Linux path and read by the Windows path of
    // the same folder.
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), bytes.size());
    ServerSampleList samples;
    EXPECT_EQ(ReadReportFile((folder.WindowsPath() + "\\r" + std::to_string(c.bytes)).c_str(), samples), c.result);
    EXPECT_EQ(samples.size(), c.samples) << c.bytes;
  }
  ServerSampleList none;
  EXPECT_EQ(ReadReportFile((folder.WindowsPath() + "\\missing").c_str(), none), 0);
}

TEST(ServerReportTest, SampleFilesAreWrittenAs178ByteRecordsAndReadBack) {
  platform::TempFolder folder;
  ServerSampleList samples = {Sample(1, 5, 100, 200, 3), Sample(2, 6, 300, 400, 4)};
  // Puts something in a text field too, so the byte comparison below covers more than the numbers.
  strcpy(samples[0].text1, "first");
  const std::string name = folder.WindowsPath() + "\\everytimedata.15";
  ASSERT_TRUE(WriteSampleFile(samples, name.c_str()));
  // Two records and nothing else: the file has no header.
  EXPECT_EQ(fs::file_size(fs::path(folder.LinuxPath()) / "everytimedata.15"), 356u);
  ServerSampleList back;
  ASSERT_EQ(ReadReportFile(name.c_str(), back), 1);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(memcmp(back.data(), samples.data(), 356), 0);
}

// Plain intervals: each starts at its first sample and takes the samples less than the window after it.
ServerSampleList ReferenceMerge(const ServerSampleList& in, int minutes) {
  ServerSampleList out;
  size_t i = 0;
  while (i < in.size()) {
    const int32_t start = in[i].time;
    int64_t sums[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    // The first sample is 0 seconds from the start, so with positive minutes it is always taken;
    // this moves i forward and keeps count from being 0 in the averages below. Minutes of 0 would
    // break both.
    for (; i < in.size() && in[i].time - start < minutes * 60; ++i, ++count) {
      sums[0] += in[i].cpu, sums[1] += in[i].connections, sums[2] += in[i].totalMemory;
      sums[3] += in[i].usedMemory, sums[4] += in[i].received, sums[5] += in[i].sent;
    }
    ServerSample s;
    memset(&s, 0, sizeof s);
    s.time = start;
    s.cpu = (int32_t)(sums[0] / count), s.connections = (int32_t)(sums[1] / count);
    s.totalMemory = (int32_t)(sums[2] / count), s.usedMemory = (int32_t)(sums[3] / count);
    // The byte sums are narrowed without a limit, so this reference holds only for cases whose
    // sums fit 32 bits; the limit has its own check at the end of the merging test.
    s.received = (int32_t)sums[4], s.sent = (int32_t)sums[5];
    out.push_back(s);
  }
  return out;
}

// A window is half open: with 5 minutes, 299 still belongs to the interval from 0 and 300 starts
// the next. That one takes 301, and 900 begins a third. The last interval is kept although no
// later sample closes it.
TEST(ServerReportTest, MergingAveragesLoadSumsBytesAndKeepsTheLastInterval) {
  const struct {
    std::vector<int32_t> times;
    int minutes;
    std::vector<int32_t> starts;
  } cases[] = {
      {{0, 30, 60, 90, 150}, 1, {0, 60, 150}},
      {{0, 0, 30, 60}, 1, {0, 60}},        // equal stamps stay in one interval
      {{5}, 5, {5}},
      {{0, 299, 300, 301, 900}, 5, {0, 300, 900}},
      {{100, 100, 100}, 1, {100}},
  };
  for (const auto& c : cases) {
    ServerSampleList samples;
    // The figures grow with the index, so a sample put in the wrong interval changes the averages
    // or the sums.
    for (size_t k = 0; k < c.times.size(); ++k)
      samples.push_back(Sample(c.times[k], 3 + (int)k, 1000 * (int)(k + 1), 7 * (int)k, (int)k));
    ServerSampleList merged;
    MergeSamples(samples, c.minutes, merged);
    const ServerSampleList expected = ReferenceMerge(samples, c.minutes);
    ASSERT_EQ(merged.size(), c.starts.size()) << c.times.size();
    for (size_t k = 0; k < merged.size(); ++k) {
      EXPECT_EQ(merged[k].time, c.starts[k]);
      // Compares whole records, so the text fields of a merged sample must be zero as in the
      // reference.
      EXPECT_EQ(memcmp(&merged[k], &expected[k], sizeof(ServerSample)), 0) << k;
    }
  }
  // CPU 3 and 4 average to 3, received 1000 and 2000 add to 3000.
  ServerSampleList merged;
  MergeSamples({Sample(0, 3, 1000), Sample(10, 4, 2000)}, 1, merged);
  ASSERT_EQ(merged.size(), 1u);
  // The average is a whole division: (3 + 4) / 2 = 3.
  EXPECT_EQ(merged[0].cpu, 3);
  EXPECT_EQ(merged[0].received, 3000);
  // Byte sums that pass the field stop at its top.
  merged.clear();
  MergeSamples({Sample(0, 0, 0x7FFFFFF0), Sample(1, 0, 0x7FFFFFF0)}, 1, merged);
  EXPECT_EQ(merged[0].received, 0x7FFFFFFF);
}

}  // namespace

namespace {

// Only a complete data notice of a packet for this window is taken; its length bounds what is read.
TEST(ServerReportTest, ANoticeIsTakenOnlyWhenCompleteDataForThisWindow) {
  platform::TempFolder folder;
  char before[MAX_PATH] = {};
  ::GetCurrentDirectory(MAX_PATH, before);
  // TakeReportNotice is given no folder and stores in the current directory, so the test moves
  // into its temporary folder first.
  ASSERT_TRUE(::SetCurrentDirectory(folder.WindowsPath().c_str()));
  // The destructor restores the directory even when an ASSERT leaves the test early. Being
  // declared after the temporary folder, it runs first, so the process has left that folder before
  // it is cleaned up.
  struct Back {
    const char* folder;
    ~Back() { ::SetCurrentDirectory(folder); }
  } back{before};
  const HWND window = (HWND)(uintptr_t)0x91;
  std::vector<BYTE> answer = Answer(window, {Sample(10, 7), Sample(20, 8)});
  auto notice = [&](int event, INT_PTR stage, int received) {
    CommNotice n{};
    n.nSize = COMMNOTICE_SIZE;
    n.nEvent = event;
    n.nStage = stage;
    n.nTotal = (int)answer.size();
    n.nReceived = received;
    // The notice only points at the answer, which has to outlive it.
    n.pData = answer.data();
    return n;
  };
  // The first case matches in event, stage and requester; the others each change one of the three
  // and must be turned down.
  const struct {
    int event;
    INT_PTR stage;
    HWND requester;
    bool taken;
  } cases[] = {
      {32, 4, window, true}, {32, 1, window, false}, {4, 4, window, false}, {32, 4, (HWND)(uintptr_t)0x92, false},
  };
  for (const auto& c : cases) {
    const CommNotice n = notice(c.event, c.stage, (int)answer.size());
    ServerSampleList samples;
    // Starts from a value other than the expected one, so Stored must come from the call.
    ReportStoreResult result = ReportStoreResult::Empty;
    EXPECT_EQ(TakeReportNotice(&n, c.requester, samples, &result), c.taken) << c.event << " " << c.stage;
    if (c.taken) {
      EXPECT_EQ(result, ReportStoreResult::Stored);
      ASSERT_EQ(samples.size(), 2u);
      EXPECT_EQ(samples[1].cpu, 8);
    }
  }
  // The notice says fewer bytes arrived than the answer's length field claims: refused, file kept.
  const CommNotice cut = notice(32, 4, (int)answer.size() - 100);
  ServerSampleList samples;
  ReportStoreResult result = ReportStoreResult::Stored;
  // True says the notice was meant for this window, not that the report was stored; the result
  // tells that.
  EXPECT_TRUE(TakeReportNotice(&cut, window, samples, &result));
  EXPECT_EQ(result, ReportStoreResult::Malformed);
  ServerSampleList kept;
  ASSERT_EQ(ReadReportFile("", kept), 1);
  // These are the two samples stored by the first case of the loop above, so this check depends on
  // running after it.
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_FALSE(TakeReportNotice(nullptr, window, samples, &result));
}

}  // namespace
