/*
 * Checks the log writers by reading back the files they leave in the fixture's folder. A manual
 * clock stands still until a test advances it, so time stamps and the dated file name can be
 * compared exactly. WriteRunLog adds stamped lines to one shared file, which is emptied once it
 * has grown past a limit, while the daily log takes its text bare.
 */
#include "foundation/RunLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "ProgramFolderFixture.h"
#include "win32/Clock.h"

namespace {

constexpr int64_t kMarch5At9 = 1709600400LL * 1000000;  // 2024-03-05 09:00:00 in Shanghai

class RunLogTest : public ProgramFolderTest {
protected:
  platform::ManualClock m_clock{kMarch5At9};
  // Declared after m_clock because it refers to it: members are built in this order and destroyed
  // in reverse.
  platform::ScopedClock m_use{m_clock};
};

TEST_F(RunLogTest, AppendsStampedLinesAndCreatesTheSettingsFolder) {
  ASSERT_FALSE(HostExists("Setting"));
  WriteRunLog("first");
  // Milliseconds: 61000 moves 09:00:00 to 09:01:01.
  m_clock.Advance(61000);
  WriteRunLog("second", 0);
  EXPECT_EQ(ReadHostFile("Setting/runlog.dat"),
            "2024-03-05 09:00:00\tfirst\r\n2024-03-05 09:01:01\tsecond\r\n");
}

TEST_F(RunLogTest, ErrorReportsSpanTwoLines) {
  WriteErrorReport(RUNLOG_MODULE_BASE, "Unit.cpp", 42, "boom");
  CString expected;
  expected.Format("2024-03-05 09:00:00\t模块：DoDavor  文件：Unit.cpp 行：42 \r\n\t\t\t描述：boom\r\n");
  EXPECT_EQ(ReadHostFile("Setting/runlog.dat"), std::string((LPCSTR)expected));
}

TEST_F(RunLogTest, EmptiesTheLogOnlyBeyondTheLimit) {
  struct Case {
    size_t size;
    bool emptied;
  } cases[] = {{RUNLOG_SIZE_LIMIT, false}, {RUNLOG_SIZE_LIMIT + 1, true}};
  for (const Case& c : cases) {
    WriteHostFile("Setting/runlog.dat", std::string(c.size, 'x'));
    WriteRunLog("next");
    auto size = std::filesystem::file_size(Host("Setting/runlog.dat"));
    const size_t line = std::string("2024-03-05 09:00:00\tnext\r\n").size();
    // The old size decides: a log of exactly the limit still grows by the new line, while one byte
    // more leaves the new line alone in the file.
    EXPECT_EQ(size, c.emptied ? line : c.size + line) << c.size;
  }
}

TEST_F(RunLogTest, ConcurrentWritersKeepTheirLinesWhole) {
  const int threads = 6, lines = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([t] {
      for (int i = 0; i < lines; ++i) {
        CString text;
        text.Format("worker %d line %d %s", t, i, std::string(40, 'a' + t).c_str());
        WriteRunLog(text);
      }
    });
  for (auto& w : workers) w.join();
  std::istringstream log(ReadHostFile("Setting/runlog.dat"));
  std::set<std::string> seen;
  std::string line;
  while (std::getline(log, line)) {
    // The stamp is 19 characters plus a tab. getline takes off the line feed only, so a whole line
    // still ends in a carriage return.
    ASSERT_EQ(line.substr(0, 20), "2024-03-05 09:00:00\t");
    ASSERT_EQ(line.back(), '\r');
    seen.insert(line);
  }
  // Each of the 6 * 200 texts is unique, so a lost line leaves the set short of 1200.
  EXPECT_EQ(seen.size(), (size_t)threads * lines);
}

TEST_F(RunLogTest, DailyLogTakesTodaysNameAndTheTextUnchanged) {
  WriteDailyLog("raw text", "");
  WriteDailyLog(" more", "");
  WriteDailyLog("named", "mine.log");
  EXPECT_EQ(ReadHostFile("Setting/VOV_20240305.log"), "raw text more");
  EXPECT_EQ(ReadHostFile("Setting/mine.log"), "named");
}

TEST_F(RunLogTest, RunTextLogGoesToTheTemporaryFolder) {
  WriteRunTextLog("one");
  m_clock.Advance(5000);
  WriteRunTextLog("two");
  // Named after the first entry's time, kept for the whole run.
  auto files = std::vector<std::filesystem::path>();
  for (auto& e : std::filesystem::directory_iterator(Host("SelfTemp"))) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  std::string content = ReadHostFile("SelfTemp/" + files[0].filename().string());
  EXPECT_EQ(content, "2024-03-05 09:00:00\tone\r\n2024-03-05 09:00:05\ttwo\r\n");
}

}  // namespace
