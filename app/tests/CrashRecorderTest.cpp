// The crash files: the report's lines, the stack dump's layout, files replaced whole, and the
// verdict with and without the reporter.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CrashRecorder.h"
#include "testing/TempFolder.h"

namespace {

// Only text ended by CR LF becomes a line, and an unfinished tail is dropped. "a\r\n\r\nb" gives
// "a" and an empty line, so a report's last line is found only if it is terminated.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  return lines;
}

// Lets the recorder read the fixture's code and stack arrays without asking the system.
BOOL AllReadable(ULONG_PTR) { return TRUE; }

// The pointers refer to the fixture's own record and context, so a test can alter either after
// SetUp and the recorder sees the change.
struct CrashTest : ::testing::Test {
  platform::TempFolder folder;
  alignas(16) BYTE stack[64] = {};
  BYTE code[16] = {0x8B, 0x45, 0x08, 0xC3};
  CrashExceptionRecord record{};
  CrashContext context{};
  CrashPointers pointers{&record, &context};

  void SetUp() override {
    record.code = 0xC0000005;
    record.address = (ULONG_PTR)code;
    record.parameterCount = 2;
    // For an access violation the first parameter tells the kind of access, 1 being a write, and
    // the second holds the address. Together they yield the line "Write to location 00001234".
    record.parameters[0] = 1;
    record.parameters[1] = 0x1234;
    context.eip = (ULONG_PTR)code;
    context.esp = (ULONG_PTR)stack;
    context.stackBase = (ULONG_PTR)(stack + 40);  // ten words: two lines and a half
    context.isReadable = AllReadable;
    // Twelve bytes without a terminator fill three words. Read as little-endian, "ABCD" shows in
    // the dump as 44434241, and the rest of the stack stays zero.
    memcpy(stack, "ABCDpassword", 12);
  }
};

TEST_F(CrashTest, ReportHasItsLinesInOrderAndReplacesAnOldOne) {
  // Longer than a few lines on purpose: were the old file overwritten in place, leftover x's could
  // survive behind the new text.
  folder.Write("ERRORLOG.TXT", std::string(5000, 'x'));
  EXPECT_EQ(CrashRecorder(&pointers, "ExceptionAttacher - AfxWinMain", FALSE, 1), 1);
  const std::string report = folder.Read("ERRORLOG.TXT");
  EXPECT_EQ(report.find("xxxxxxxx"), std::string::npos);
  const auto lines = Lines(report);
  ASSERT_GT(lines.size(), 30u);
  EXPECT_NE(lines[0].find(" caused an Access Violation (0xc0000005) "), std::string::npos);
  EXPECT_EQ(lines[1].rfind("in module Merowlind.exe at 0000:", 0), 0u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Exception handler called in ExceptionAttacher - AfxWinMain.");
  EXPECT_EQ(lines[4].rfind("Error occurred at ", 0), 0u);
  EXPECT_EQ(lines[6], "Operating system:  Windows XP (5.1.2600).");
  EXPECT_EQ(lines[15], "Write to location 00001234 caused an access violation.");
  EXPECT_EQ(lines[17], "Context:");
  EXPECT_EQ(lines[23], "Bytes at CS:EIP:");
  EXPECT_EQ(lines[24].substr(0, 12), "8b 45 08 c3 ");
  EXPECT_EQ(lines[26], "Stack:");
  // Ten words: two full lines, then two words and two blank columns before the text.
  EXPECT_NE(lines[27].find("44434241 73736170 64726f77 00000000 ABCDpassword...."), std::string::npos);
  // Each missing word leaves nine blanks, eight digits and a space, so two leave 18 and the text
  // column stays aligned. Only the eight bytes present get a dot.
  EXPECT_NE(lines[29].find("00000000 00000000 " + std::string(18, ' ') + "........"), std::string::npos);
  EXPECT_EQ(lines[30], "");
  EXPECT_EQ(lines.back(), "===== [end of ERRORLOG.TXT] =====");
  // The temporary name must not outlive a finished report.
  EXPECT_FALSE(folder.Exists("ERRORLOG.TXT.part"));
  EXPECT_TRUE(folder.Exists("CRASH.DMP"));
  EXPECT_EQ(folder.Read("CRASH.DMP").size(), 116u + 40u);  // header and the ten stack words
}

TEST_F(CrashTest, UnknownCodesAndShortAccessViolations) {
  EXPECT_STREQ(GetExceptionDescription(0x12345678), "an Unknown exception type");
  EXPECT_STREQ(GetExceptionDescription(0xC00000FD), "a Stack Overflow");
  // With one parameter there is no address to name, so the report must omit the access line
  // instead of reading an unset parameter.
  record.parameterCount = 1;
  // Without a readability check the report carries error text where memory would be shown, yet it
  // is still completed.
  context.isReadable = nullptr;
  EXPECT_EQ(CrashRecorder(&pointers, "site", FALSE, 1), 1);
  const std::string report = folder.Read("ERRORLOG.TXT");
  EXPECT_EQ(report.find("caused an access violation"), std::string::npos);
  EXPECT_NE(report.find("write log error write log error "), std::string::npos);
}

// Asked to use a reporter that cannot be found, the recorder answers 0, where the calls passing
// FALSE get 1.
TEST_F(CrashTest, AMissingReporterLetsTheExceptionPass) {
  SetCrashReporterName("NoSuchReporter.exe");
  EXPECT_EQ(CrashRecorder(&pointers, "site", TRUE, 1), 0);
  EXPECT_TRUE(folder.Exists("ERRORLOG.TXT"));  // the report is written all the same
  // The name outlives the fixture, so it is cleared for the tests that follow.
  SetCrashReporterName(nullptr);
}

// An address no mapping holds, out of the compiler's sight so that it does not judge the store.
__attribute__((noinline)) volatile int* BadAddress() { return reinterpret_cast<volatile int*>(uintptr_t{0x40}); }

// Runs only in the death test's child process, so neither the reporter name nor the installed
// guard reaches the other tests.
void CrashInGuardedProgram() {
  SetCrashReporterName("NoSuchReporter.exe");
  InstallCrashGuard();
  *BadAddress() = 1;
}

TEST_F(CrashTest, AFaultOfTheRunningProgramIsRecordedAndEndsItAsAFailure) {
  // Forked, the child crashes in this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The child must exit with code 1, not die from a signal. The empty pattern accepts whatever it
  // prints.
  EXPECT_EXIT(CrashInGuardedProgram(), ::testing::ExitedWithCode(1), "");
  const std::vector<std::string> lines = Lines(folder.Read("ERRORLOG.TXT"));
  ASSERT_GT(lines.size(), 6u);
  EXPECT_NE(lines[0].find("an Access Violation (0xc0000005)"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[3], "Exception handler called in ExceptionAttacher - AfxWinMain.");
  // The address is the one BadAddress returns, 0x40, printed as eight digits.
  EXPECT_NE(folder.Read("ERRORLOG.TXT").find("Write to location 00000040 caused an access violation."),
            std::string::npos);
  EXPECT_TRUE(folder.Exists("CRASH.DMP"));
}

TEST(CrashPiecesTest, FileNamesAndTimes) {
  EXPECT_STREQ(FileNamePart("C:\\a\\b\\prog.exe"), "prog.exe");
  EXPECT_STREQ(FileNamePart("prog.exe"), "prog.exe");
  // The third field is the day of the week, so this is 5 March, 09:07:31. The odd second shows the
  // rounding down to 30.
  SYSTEMTIME st{2024, 3, 0, 5, 9, 7, 31, 0};
  FILETIME local{}, utc{};
  ASSERT_TRUE(SystemTimeToFileTime(&st, &local));
  // The formatter takes UTC and prints local time, so converting first makes the expected text the
  // same in whatever time zone the test runs.
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  char text[64];
  FormatFileTimeText(text, sizeof text, utc);
  EXPECT_STREQ(text, "3/5/2024 09:07:30");  // seconds at two-second resolution
}

}  // namespace
