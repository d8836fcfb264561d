#include "testing/TempFolder.h"
#include "win32/FileApi.h"
#include "win32/FolderNames.h"
#include "win32/Paths.h"
#include "win32/ProcessApi.h"
#include "win32/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>

using platform::TempFolder;

namespace {

// The spelling on disk a Windows path reaches, or "" when it names nothing.
std::string OnDisk(const TempFolder& tmp, const std::string& windows) {
  platform::ResolvedPath r;
  DWORD error;
  if (!platform::ResolvePath(tmp.Windows(windows), r, error) || !r.exists) return "";
  return r.linuxPath.substr(tmp.LinuxPath().size() + 1);
}

bool Create(const TempFolder& tmp, const std::string& windows) {
  HANDLE h = CreateFile(tmp.Windows(windows).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  return h != INVALID_HANDLE_VALUE && CloseHandle(h);
}

}  // namespace

// Many new names in one folder read the folder once, not once per name, and every create, rename
// and delete the program makes is found (or gone) under any case right after.
TEST(FolderNames, NewNamesReadTheFolderOnceAndTheProgramsOwnChangesAreKept) {
  TempFolder tmp;
  tmp.MakeFolder("day");
  const size_t before = platform::FolderListingsRead();
  char name[32];
  for (int i = 0; i < 300; ++i) {
    snprintf(name, sizeof name, "day\\SH%06d.Day", i);
    ASSERT_TRUE(Create(tmp, name)) << name;
  }
  EXPECT_LE(platform::FolderListingsRead() - before, 2u);
  for (int i = 0; i < 300; i += 37) {
    snprintf(name, sizeof name, "DAY\\sh%06d.DAY", i);
    char disk[32];
    snprintf(disk, sizeof disk, "day/SH%06d.Day", i);
    EXPECT_EQ(OnDisk(tmp, name), disk);
  }

  ASSERT_TRUE(MoveFile(tmp.Windows("day\\sh000000.day").c_str(), tmp.Windows("day\\Moved.Day").c_str()));
  ASSERT_TRUE(DeleteFile(tmp.Windows("DAY\\SH000001.DAY").c_str()));
  ASSERT_TRUE(CreateDirectory(tmp.Windows("day\\Sub").c_str(), nullptr));
  ASSERT_TRUE(Create(tmp, "day\\Sub\\x.dat"));
  ASSERT_TRUE(platform::ReplaceWholeFile(tmp.Linux("day/Whole.Ini"), "[a]\n"));
  ASSERT_TRUE(CopyFile(tmp.Windows("day\\whole.ini").c_str(), tmp.Windows("day\\Copy.Ini").c_str(), TRUE));
  struct Case {
    const char* windows;
    const char* disk;
  } cases[] = {
      {"day\\MOVED.DAY", "day/Moved.Day"}, {"day\\SH000000.DAY", ""},       {"day\\sh000001.day", ""},
      {"DAY\\SUB\\X.DAT", "day/Sub/x.dat"}, {"day\\WHOLE.INI", "day/Whole.Ini"}, {"day\\copy.ini", "day/Copy.Ini"},
  };
  for (const Case& c : cases) EXPECT_EQ(OnDisk(tmp, c.windows), c.disk) << c.windows;
  // No temporary name of the whole-file write is left to be found.
  EXPECT_EQ(OnDisk(tmp, "day\\whole.ini.~" + std::to_string(GetCurrentProcessId())), "");

  ASSERT_TRUE(DeleteFile(tmp.Windows("day\\sub\\X.DAT").c_str()));
  ASSERT_TRUE(RemoveDirectory(tmp.Windows("DAY\\sub").c_str()));
  EXPECT_EQ(OnDisk(tmp, "day\\SUB"), "");
  // A name made again after its delete takes the new spelling.
  ASSERT_TRUE(Create(tmp, "day\\SUB"));
  EXPECT_EQ(OnDisk(tmp, "day\\sub"), "day/SUB");
}

// Names another program makes or removes are seen too: its change moves the folder's time, and a
// folder read within the tick of its last change is read again.
TEST(FolderNames, ChangesByAnotherProgramAreSeen) {
  TempFolder tmp;
  tmp.MakeFolder("fresh");
  tmp.Write("fresh/a.txt", "a");
  EXPECT_EQ(OnDisk(tmp, "fresh\\NONE.TXT"), "");
  tmp.Write("fresh/Late.Txt", "l");  // right after the read, perhaps in the same tick
  EXPECT_EQ(OnDisk(tmp, "fresh\\LATE.TXT"), "fresh/Late.Txt");

  // A folder whose last change is long past: another program's change a tick later.
  tmp.MakeFolder("old");
  tmp.Write("old/Gone.Txt", "g");
  timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, tmp.Linux("old").c_str(), past, 0), 0);
  EXPECT_EQ(OnDisk(tmp, "old\\GONE.TXT"), "old/Gone.Txt");
  tmp.Write("old/Outside.Txt", "o");
  ASSERT_EQ(::remove(tmp.Linux("old/Gone.Txt").c_str()), 0);
  EXPECT_EQ(OnDisk(tmp, "old\\OUTSIDE.TXT"), "old/Outside.Txt");
  EXPECT_EQ(OnDisk(tmp, "old\\GONE.TXT"), "");

  // Several names equal but for case: the byte-wise smallest, the next one once it goes.
  tmp.Write("old/dup.txt", "1");
  tmp.Write("old/DUP.txt", "2");
  EXPECT_EQ(OnDisk(tmp, "old\\Dup.Txt"), "old/DUP.txt");
  ASSERT_TRUE(DeleteFile(tmp.Windows("old\\DUP.txt").c_str()));
  EXPECT_EQ(OnDisk(tmp, "old\\Dup.Txt"), "old/dup.txt");
}
