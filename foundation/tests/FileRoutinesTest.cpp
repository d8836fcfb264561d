#include <gtest/gtest.h>

#include "ProgramFolderFixture.h"
#include "foundation/FileRoutines.h"
#include "foundation/MemoryRoutines.h"
#include "foundation/SharedUtils.h"
#include "foundation/WholeFileBatch.h"

namespace {

__time64_t LocalFileTime(int y, int mo, int d, int h, int mi) { return CTime(y, mo, d, h, mi, 0).GetTime(); }

class FileRoutinesTest : public ProgramFolderTest {};

TEST_F(FileRoutinesTest, CrcOfARangeAsTextModeReadsIt) {
  EXPECT_EQ(CrcUpdate(0, "123456789", 9), 0x2DFD2D88u);
  WriteHostFile("digits.txt", "123456789");
  std::string path = Win("digits.txt");
  EXPECT_EQ(FileRangeCrc(path.c_str(), -1, -1), 0x2DFD2D88u);
  EXPECT_EQ(FileRangeCrc(path.c_str(), 0, 100), 0x2DFD2D88u);
  EXPECT_EQ(FileRangeCrc(path.c_str(), 3, 3), 0u);
  EXPECT_EQ(FileRangeCrc(path.c_str(), 2, 5), CrcUpdate(0, "345", 3));
  EXPECT_EQ(FileRangeCrc(Win("none").c_str(), 0, 5), 0u);

  WriteHostFile("crlf.txt", std::string("12\r\n34\x1A" "56", 9));
  EXPECT_EQ(FileRangeCrc(Win("crlf.txt").c_str(), -1, -1), CrcUpdate(0, "12\n34", 5));
}

TEST_F(FileRoutinesTest, FolderPathsAndModificationTimes) {
  EXPECT_EQ(CreateFolderPath(""), -1);
  EXPECT_EQ(CreateFolderPath(Win("p\\q\\file.txt").c_str()), 0);
  EXPECT_TRUE(HostExists("p/q"));
  EXPECT_FALSE(HostExists("p/q/file.txt"));

  char buf[32] = "C:\\dir";
  EXPECT_STREQ(AppendBackslash(buf), "C:\\dir\\");
  EXPECT_STREQ(AppendBackslash(buf), "C:\\dir\\");

  WriteHostFile("m.txt", "x");
  std::string m = Win("m.txt");
  __time64_t when = LocalFileTime(2020, 5, 6, 7, 8);
  EXPECT_EQ(SetFileModifiedTime(m.c_str(), when), when);
  EXPECT_EQ(GetFileModifiedTime(m.c_str()), when);
  EXPECT_EQ(GetFileModifiedTime(Win("none").c_str()), 0);
  EXPECT_EQ(SetFileModifiedTime(Win("none").c_str(), when), 0);
}

TEST_F(FileRoutinesTest, WritesByteBlocksToNewFiles) {
  WriteHostFile("w.bin", "old content");
  EXPECT_TRUE(WriteBytesToFile(Win("w.bin").c_str(), "\x01\x00\x02", 3));
  EXPECT_EQ(ReadHostFile("w.bin"), std::string("\x01\x00\x02", 3));
  EXPECT_FALSE(WriteBytesToFile(Win("z.bin").c_str(), "x", 0));
  EXPECT_FALSE(HostExists("z.bin"));
}

// A whole-file write leaves the old file or the new one: the bytes go beside it first, and what a
// killed process left there is swept at the next start, other files untouched.
TEST_F(FileRoutinesTest, WholeFileWritesReplaceOrLeaveTheOldFile) {
  WriteHostFile("InitDat/4352.int", "old records");
  EXPECT_TRUE(WriteFileWhole(Win("InitDat\\4352.int").c_str(), "new", 3));
  EXPECT_EQ(ReadHostFile("InitDat/4352.int"), "new");
  EXPECT_FALSE(HostExists("InitDat/4352.int" WHOLE_FILE_TEMP_SUFFIX));
  // A folder where the file should be: nothing replaced, nothing left beside it.
  WriteHostFile("Block/x.blk/inside", "kept");
  EXPECT_FALSE(WriteFileWhole(Win("Block\\x.blk").c_str(), "abc", 3));
  EXPECT_EQ(ReadHostFile("Block/x.blk/inside"), "kept");
  EXPECT_FALSE(HostExists("Block/x.blk" WHOLE_FILE_TEMP_SUFFIX));
  EXPECT_FALSE(WriteFileWhole(Win("none\\f.dat").c_str(), "abc", 3));

  // A kill in mid-write: the old file whole, a part beside it, swept at the next start.
  WriteHostFile("InitDat/4608.int" WHOLE_FILE_TEMP_SUFFIX, "half");
  WriteHostFile("Setting/curfinance.fin" WHOLE_FILE_TEMP_SUFFIX, "half");
  WriteHostFile("Setting/notes.tmp", "the user's");
  // The settings' own temporary file of a killed process goes too; this process's, and a name
  // that only looks alike, stay.
  const std::string own = "Setting/Merowlind.ini.~" + std::to_string(GetCurrentProcessId());
  WriteHostFile(own, "this run's");
  WriteHostFile("Setting/Merowlind.ini.~1", "half");
  WriteHostFile("Setting/notes.~draft", "the user's");
  // Folders named like a temporary are walked, not removed; what lies deeper than the sweep
  // reaches stays.
  WriteHostFile("Data/x" WHOLE_FILE_TEMP_SUFFIX "/SH/600000.day" WHOLE_FILE_TEMP_SUFFIX, "half");
  WriteHostFile("Data/y.~7/kept.day", "bars");
  WriteHostFile("Data/SH/Day/Old/600000.day" WHOLE_FILE_TEMP_SUFFIX, "beyond the sweep");
  EXPECT_EQ(RemoveStaleWholeFileTemps(Win("").c_str(), 3), 4);
  EXPECT_FALSE(HostExists("Data/x" WHOLE_FILE_TEMP_SUFFIX "/SH/600000.day" WHOLE_FILE_TEMP_SUFFIX));
  EXPECT_TRUE(HostExists("Data/x" WHOLE_FILE_TEMP_SUFFIX "/SH"));
  EXPECT_EQ(ReadHostFile("Data/y.~7/kept.day"), "bars");
  EXPECT_TRUE(HostExists("Data/SH/Day/Old/600000.day" WHOLE_FILE_TEMP_SUFFIX));
  EXPECT_FALSE(HostExists("Setting/Merowlind.ini.~1"));
  EXPECT_TRUE(HostExists(own));
  EXPECT_TRUE(HostExists("Setting/notes.~draft"));
  EXPECT_FALSE(HostExists("InitDat/4608.int" WHOLE_FILE_TEMP_SUFFIX));
  EXPECT_FALSE(HostExists("Setting/curfinance.fin" WHOLE_FILE_TEMP_SUFFIX));
  EXPECT_TRUE(HostExists("Setting/notes.tmp"));
  EXPECT_EQ(ReadHostFile("InitDat/4352.int"), "new");
}

// A batch of whole writes: each file still replaced whole at once, the flush once at Commit; a
// batch whose folder is gone says so, and a second Commit has nothing left to do.
TEST_F(FileRoutinesTest, ABatchOfWholeWritesReplacesEachFileAndFlushesOnce) {
  WriteHostFile("Data/SH/Day/600000.day", "old");
  {
    CWholeFileBatch batch(Win("").c_str());
    EXPECT_TRUE(WriteFileWhole(Win("Data\\SH\\Day\\600000.day").c_str(), "new bars", 8));
    EXPECT_TRUE(WriteFileWhole(Win("Data\\SH\\Day\\600001.day").c_str(), "more", 4));
    EXPECT_EQ(ReadHostFile("Data/SH/Day/600000.day"), "new bars");
    EXPECT_FALSE(HostExists("Data/SH/Day/600000.day" WHOLE_FILE_TEMP_SUFFIX));
    EXPECT_TRUE(batch.Commit());
    EXPECT_TRUE(batch.Commit());
  }
  EXPECT_EQ(ReadHostFile("Data/SH/Day/600001.day"), "more");
  CWholeFileBatch gone(Win("no such folder").c_str());
  EXPECT_FALSE(gone.Commit());
  // Closed batches leave later writes flushing on their own.
  EXPECT_TRUE(WriteFileWhole(Win("Data\\SH\\Day\\600002.day").c_str(), "x", 1));
}

TEST(MemoryRoutines, ZeroedBlocksAndInPlaceGrowth) {
  EXPECT_EQ(HeapAllocZero(0), nullptr);
  void* p = HeapAllocZero(32);
  ASSERT_NE(p, nullptr);
  EXPECT_GE(HeapBlockSize(p), 32u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(((BYTE*)p)[i], 0);
  void* same = HeapReAllocZero(p, 16);  // shrinking stays in place
  EXPECT_TRUE(same == nullptr || same == p);
  HeapFreeAndClear(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(HeapBlockSize(nullptr), 0u);
  void* q = AllocZero(0, 8);
  EXPECT_EQ(((BYTE*)q)[7], 0);
  EXPECT_TRUE(FreeBlock(q));
}

}  // namespace
