/*
 * Exercises the Win32 file calls on a Linux disk: opening, sharing, locking, searching, copying,
 * folders, temporary names and file times. A test sets up its own TempFolder, calls the API with
 * Windows paths into it, and often looks at the disk again through the folder's helpers. Names
 * must match without regard to case although the disk tells cases apart, so many calls change the
 * spelling on purpose. GetLastError is part of the result and can be overwritten by the next call,
 * so it is read straight after the call it belongs to.
 */
#include "testing/TempFolder.h"
#include "win32/FileApi.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

using platform::TempFolder;

namespace {

// Opens with normal attributes and no template. Failure comes back as INVALID_HANDLE_VALUE, not
// null, with the reason in GetLastError.
HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFile(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Lists the names matching a spec in the order the search gives them, so callers also check
// sorting. No match and a failed search both give an empty list. The end of the search is
// confirmed before FindClose, which could change the last error.
std::vector<std::string> Find(const std::string& spec) {
  std::vector<std::string> names;
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(spec.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE)
    return names;
  do
    names.push_back(fd.cFileName);
  while (FindNextFile(h, &fd));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  return names;
}

}  // namespace

TEST(FileApi, DispositionsCreateOpenAndTruncateAsDocumented) {
  TempFolder tmp;
  std::string path = tmp.Windows("f.dat");
  // One open of the file in a known starting state. An existing file starts with "old", so
  // contentAfter tells whether it was kept or emptied.
  struct Step {
    DWORD disposition;
    bool existsBefore;
    bool opens;
    DWORD error;
    const char* contentAfter;  // null: no file
  } steps[] = {
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
  };
  for (const Step& s : steps) {
    // Each step starts without the file, whatever the step before left, and so doesn't depend on
    // the table's order.
    remove(tmp.Linux("f.dat").c_str());
    if (s.existsBefore)
      tmp.Write("f.dat", "old");
    // A value no step expects. It proves that a successful open sets the error too:
    // ERROR_ALREADY_EXISTS for the two ALWAYS dispositions on an existing file, ERROR_SUCCESS
    // otherwise.
    SetLastError(12345);
    HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, 0, s.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, s.opens) << s.disposition << " " << s.existsBefore;
    EXPECT_EQ(GetLastError(), s.error) << s.disposition << " " << s.existsBefore;
    if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
    EXPECT_EQ(tmp.Exists("f.dat"), s.contentAfter != nullptr);
    if (s.contentAfter) {
      EXPECT_EQ(tmp.Read("f.dat"), s.contentAfter) << s.disposition << " " << s.existsBefore;
    }
  }
  // Even CREATE_ALWAYS creates only the file, not the folder it should stand in.
  EXPECT_EQ(Open(tmp.Windows("nofolder\\f.dat"), GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

// OPEN_ALWAYS would create a second file if it looked only for the exact spelling. The size of 4
// shows that the old content was opened, and the last check that no "ABC.BLK" appeared beside it.
TEST(FileApi, CreatingAnExistingNameInOtherCaseOpensTheExistingFile) {
  TempFolder tmp;
  tmp.Write("abc.blk", "1234");
  HANDLE h = Open(tmp.Windows("ABC.BLK"), GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(h, nullptr), 4u);
  CloseHandle(h);
  EXPECT_FALSE(tmp.Exists("ABC.BLK"));
}

TEST(FileApi, ReadWriteSeekAndSetEndOfFile) {
  TempFolder tmp;
  HANDLE h = Open(tmp.Windows("rw.bin"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  // Four bytes back from the end of ten is offset 6, leaving "6789" to read.
  EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
  char buf[16] = {};
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "6789");
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // at the end: success with nothing read
  EXPECT_EQ(n, 0u);
  // The pointer stands at 10, so 20 back would be -10. A seek before the start fails.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_BEGIN), 3u);
  // Cuts the file at the current pointer, which the seek above put at 3.
  EXPECT_TRUE(SetEndOfFile(h));
  // Starts as 7 to show that GetFileSize really writes the high half.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 3u);
  EXPECT_EQ(high, 0u);
  // Writing past the end leaves zeros in the gap.
  EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
  EXPECT_TRUE(WriteFile(h, "X", 1, &n, nullptr));
  CloseHandle(h);
  // The length is given because the text holds zero bytes: three kept digits, two zeros for
  // offsets 3 and 4, and the X at 5.
  EXPECT_EQ(tmp.Read("rw.bin"), std::string("012\0\0X", 6));
}

// Three kinds of refusal: writing through a handle opened for reading, using a handle after
// closing it, and writing or deleting a read-only file. The first and the last report
// ERROR_ACCESS_DENIED, the closed handle ERROR_INVALID_HANDLE.
TEST(FileApi, AccessRightsAndStaleHandlesAreRefused) {
  TempFolder tmp;
  tmp.Write("ro.txt", "data");
  HANDLE h = Open(tmp.Windows("ro.txt"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n;
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_TRUE(CloseHandle(h));
  // The closed handle's value must be recognized as stale, both here and by ReadFile below.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  char c;
  EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

  EXPECT_TRUE(SetFileAttributes(tmp.Windows("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributes(tmp.Windows("RO.TXT").c_str()) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Open(tmp.Windows("ro.txt"), GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFile(tmp.Windows("ro.txt").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  // The attribute has to go first, as DeleteFile refuses a read-only file.
  EXPECT_TRUE(SetFileAttributes(tmp.Windows("ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFile(tmp.Windows("ro.txt").c_str()));
}

// Opening what exists is tried first by the name as given and only then without case: both roads
// must answer alike, for files, folders and names that are not there.
TEST(FileApi, OpeningExistingNamesAnswersAlikeInEitherSpelling) {
  TempFolder tmp;
  tmp.Write("Day.dat", "0123");
  ASSERT_TRUE(CreateDirectory(tmp.Windows("Sub").c_str(), nullptr));
  // One existing or missing name in its spelling on disk and in another, with the single answer
  // expected for both.
  struct Case {
    const char* exact;
    const char* otherCase;
    DWORD access;
    DWORD flags;
    DWORD error;  // ERROR_SUCCESS: opens
  } cases[] = {
      {"Day.dat", "DAY.DAT", GENERIC_READ, FILE_ATTRIBUTE_NORMAL, ERROR_SUCCESS},
      {"Day.dat", "day.DAT", GENERIC_READ | GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, ERROR_SUCCESS},
      {"Sub", "SUB", GENERIC_READ, FILE_ATTRIBUTE_NORMAL, ERROR_ACCESS_DENIED},
      {"Sub", "sub", GENERIC_READ, FILE_FLAG_BACKUP_SEMANTICS, ERROR_SUCCESS},
      {"Sub", "sUB", GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, ERROR_ACCESS_DENIED},
      {"Day.dat\\", "DAY.DAT\\", GENERIC_READ, FILE_ATTRIBUTE_NORMAL, ERROR_DIRECTORY},
      {"Day.dat\\x", "DAY.DAT\\x", GENERIC_READ, FILE_ATTRIBUTE_NORMAL, ERROR_PATH_NOT_FOUND},
      {"Sub\\none.dat", "SUB\\none.dat", GENERIC_READ, FILE_ATTRIBUTE_NORMAL, ERROR_FILE_NOT_FOUND},
      {"None\\none.dat", "NONE\\none.dat", GENERIC_READ, FILE_ATTRIBUTE_NORMAL, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    for (const char* name : {c.exact, c.otherCase}) {
      // Also checks that a successful open resets the error to ERROR_SUCCESS instead of leaving it
      // alone.
      SetLastError(12345);
      HANDLE h = CreateFile(tmp.Windows(name).c_str(), c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, c.flags, nullptr);
      EXPECT_EQ(GetLastError(), c.error) << name;
      // Ties the handle to the error, so a call can't report success and fail, or the reverse.
      ASSERT_EQ(h != INVALID_HANDLE_VALUE, c.error == ERROR_SUCCESS) << name;
      if (h == INVALID_HANDLE_VALUE) continue;
      // Only the folder case opens with backup semantics, and a folder has no bytes to compare.
      // The other successful cases must reach the four bytes of Day.dat.
      if (!(c.flags & FILE_FLAG_BACKUP_SEMANTICS)) {
        char buf[8] = {};
        DWORD n = 0;
        EXPECT_EQ(GetFileSize(h, nullptr), 4u) << name;
        EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr)) << name;
        EXPECT_EQ(std::string(buf, n), "0123") << name;
      }
      CloseHandle(h);
    }
  }
  // The read-only attribute holds on the first road too, and a missing drive is refused on both.
  EXPECT_TRUE(SetFileAttributes(tmp.Windows("Day.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  // Asking for write access fails on a read-only file, while the plain read below still succeeds.
  EXPECT_EQ(Open(tmp.Windows("Day.dat"), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  HANDLE h = Open(tmp.Windows("Day.dat"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(SetFileAttributes(tmp.Windows("Day.dat").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(Open("C:\\Day.dat", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

// Two opens get along only if each one's access is covered by the other's share mode. The check
// runs both ways: a reader that shares only reading is refused while a writer has the file open,
// although the writer itself allows readers.
TEST(FileApi, SharingModesDecideWhetherASecondOpenSucceeds) {
  TempFolder tmp;
  tmp.Write("s.dat", "x");
  std::string path = tmp.Windows("s.dat");
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},  // second must share writing
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_READ | GENERIC_WRITE, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_READ, 0, 0, 0, true},  // attributes only
  };
  // The first handle stays open while the second open is tried, and both are closed before the
  // next case, or they would disturb it.
  for (const Case& c : cases) {
    HANDLE a = Open(path, c.firstAccess, c.firstShare, OPEN_EXISTING);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = Open(path, c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.secondOpens) << c.firstAccess << "/" << c.firstShare << " then "
                                                        << c.secondAccess << "/" << c.secondShare;
    if (b == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    } else {
      CloseHandle(b);
    }
    CloseHandle(a);
  }
  // A refused CREATE_ALWAYS must not have emptied the file first.
  HANDLE a = Open(path, GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_EQ(Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  // The handle shares nothing, so deleting is refused as well, and the file must still hold its
  // "x" at the end.
  EXPECT_FALSE(DeleteFile(path.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  CloseHandle(a);
  EXPECT_EQ(tmp.Read("s.dat"), "x");
}

// Another process locking the same bytes, through its own open of the file: 0 when it got them.
int LockInOtherProcess(const std::string& linuxPath, off_t start, off_t length) {
  // The child is a copy of the test program, so it leaves by _exit, which skips exit handlers and
  // doesn't flush buffered output a second time.
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(linuxPath.c_str(), O_RDWR);
    // Zeroed as a whole because the F_OFD commands require l_pid to be 0.
    struct flock range{};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    // F_OFD_SETLK doesn't wait: a conflict fails at once and gives exit code 1, as does a failed
    // open. The lock belongs to this open of the file and ends with the child, so it can't hinder
    // later checks.
    _exit(fd >= 0 && fcntl(fd, F_OFD_SETLK, &range) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // -1 means that the child didn't exit normally, which matches neither expected result.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two handles of one process and a second process compete for byte ranges of one file. Both
// handles share reading and writing, so a refusal comes from the locks and not from the opens.
TEST(FileApi, LockedBytesAreRefusedToOtherHandlesAndProcessesUntilUnlockedOrClosed) {
  TempFolder tmp;
  tmp.Write("l.dat", "0123456789");
  const std::string path = tmp.Windows("l.dat");
  // The child opens the file with plain Linux calls and so needs the path on disk.
  const std::string onDisk = tmp.LinuxPath() + "/l.dat";
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE a = Open(path, GENERIC_READ | GENERIC_WRITE, share, OPEN_EXISTING);
  HANDLE b = Open(path, GENERIC_READ | GENERIC_WRITE, share, OPEN_EXISTING);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  // Offset and length each come as a low and a high half. This locks three bytes from 2, that is
  // 2, 3 and 4.
  ASSERT_TRUE(LockFile(a, 2, 0, 3, 0));
  // Another handle of this process: the same bytes are refused, others are free.
  EXPECT_FALSE(LockFile(b, 4, 0, 1, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_LOCK_VIOLATION);
  // Bytes 5 and 6 lie right behind the locked range, so this checks its end exactly. They are
  // unlocked again so that the child can take byte 6 below.
  EXPECT_TRUE(LockFile(b, 5, 0, 2, 0));
  EXPECT_TRUE(UnlockFile(b, 5, 0, 2, 0));
  // Another process as well.
  EXPECT_EQ(LockInOtherProcess(onDisk, 3, 1), 1);
  EXPECT_EQ(LockInOtherProcess(onDisk, 6, 1), 0);
  // Unlocked, the bytes are free; a lock ends with its handle too.
  EXPECT_TRUE(UnlockFile(a, 2, 0, 3, 0));
  // The other handle gets the same three bytes as soon as they are released.
  EXPECT_TRUE(LockFile(b, 2, 0, 3, 0));
  EXPECT_FALSE(LockFile(a, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF));  // to the end of all offsets: overlaps
  CloseHandle(b);
  // Handle b was closed without unlocking, so byte 3 is free only if closing dropped the lock.
  EXPECT_EQ(LockInOtherProcess(onDisk, 3, 1), 0);
  // The same request failed above while b held its range; now nothing overlaps it.
  EXPECT_TRUE(LockFile(a, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF));
  // A high half of 0x80000000 makes the offset 2 to the power of 63, one more than a signed 64-bit
  // offset can hold.
  EXPECT_FALSE(LockFile(a, 0, 0x80000000, 1, 0));  // past the largest offset
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  CloseHandle(a);
  EXPECT_EQ(tmp.Read("l.dat"), "0123456789");
}

// Matching ignores case, and so does the expected order: "ab" stands before "b.BLK", and "C.Blk2"
// before "noext". The order of creation is different, so the search has to sort.
TEST(FileApi, FindFirstFileMatchesWildcardsWithoutCase) {
  TempFolder tmp;
  tmp.MakeFolder("d");
  for (const char* name : {"b.BLK", "a.blk", "C.Blk2", "noext", "x.int", "readme.txt", "ab"})
    tmp.Write(std::string("d/") + name, "");
  tmp.MakeFolder("d/Sub");
  struct Case {
    const char* spec;
    std::vector<std::string> names;
  } cases[] = {
      {"*.*", {".", "..", "a.blk", "ab", "b.BLK", "C.Blk2", "noext", "readme.txt", "Sub", "x.int"}},
      {"*", {".", "..", "a.blk", "ab", "b.BLK", "C.Blk2", "noext", "readme.txt", "Sub", "x.int"}},
      {"*.blk", {"a.blk", "b.BLK"}},
      {"*.BLK*", {"a.blk", "b.BLK", "C.Blk2"}},
      {"?.blk", {"a.blk", "b.BLK"}},
      {"??", {"..", "ab"}},  // the dot entries take part in matching
      {"a*", {"a.blk", "ab"}},
      {"*.", {".", "..", "ab", "noext", "Sub"}},
      {"README.TXT", {"readme.txt"}},
      {"sub", {"Sub"}},
      {"*.int", {"x.int"}},
      {"*.zip", {}},
  };
  // The folder was made as "d" and is searched as "D", so case is ignored in the path as well as
  // in the pattern.
  for (const Case& c : cases)
    EXPECT_EQ(Find(tmp.Windows("D\\") + c.spec), c.names) << c.spec;

  WIN32_FIND_DATA fd;
  // The error tells a folder without a match from a folder that isn't there.
  EXPECT_EQ(FindFirstFile(tmp.Windows("d\\*.zip").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFile(tmp.Windows("missing\\*.*").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

  // A spec without wildcards finds a folder by its name and returns the entry itself, not its
  // contents.
  HANDLE h = FindFirstFile(tmp.Windows("d\\sub").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
}

// The folder filter leaves out what the listing shows is no folder and keeps what may lead to
// one (a link); the basic level gives no short names; what the call does not offer is refused.
TEST(FileApi, FindFirstFileExLimitsToFoldersAndLeavesShortNamesOut) {
  TempFolder tmp;
  tmp.MakeFolder("d");
  tmp.MakeFolder("d/Sub");
  tmp.MakeFolder("d/Longer folder name");
  tmp.Write("d/x.dat", "");
  tmp.Write("d/Sub.txt", "");
  // One link leads to a folder and one to a file. The attributes must describe the target, so only
  // ToSub is reported as a directory.
  ASSERT_EQ(symlink(tmp.Linux("d/Sub").c_str(), tmp.Linux("d/ToSub").c_str()), 0);
  ASSERT_EQ(symlink(tmp.Linux("d/x.dat").c_str(), tmp.Linux("d/ToFile").c_str()), 0);
  // Writes each entry as its name, a "/" if it is a directory, then a space and the short name if
  // there is one, as in "Longer folder name/ LONGER~1". One string comparison thus covers all
  // three.
  auto find = [&](const char* spec, FINDEX_INFO_LEVELS level, FINDEX_SEARCH_OPS op) {
    std::vector<std::string> names;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFileEx(tmp.Windows(spec).c_str(), level, &fd, op, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(std::string(fd.cFileName) + ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/" : "") +
                      (fd.cAlternateFileName[0] ? std::string(" ") + fd.cAlternateFileName : ""));
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return names;
  };
  // The link to a file is kept by the filter: its kind shows only in its attributes.
  EXPECT_EQ(find("d\\*", FindExInfoBasic, FindExSearchLimitToDirectories),
            (std::vector<std::string>{"./", "../", "Longer folder name/", "Sub/", "ToFile", "ToSub/"}));
  // At the standard level only the long name carries a short one; the others already fit the 8.3
  // form.
  EXPECT_EQ(find("d\\*", FindExInfoStandard, FindExSearchNameMatch),
            (std::vector<std::string>{"./", "../", "Longer folder name/ LONGER~1", "Sub/", "Sub.txt", "ToFile", "ToSub/",
                                      "x.dat"}));
  // The same search at the basic level differs from the one above only in the missing short name.
  EXPECT_EQ(find("d\\*", FindExInfoBasic, FindExSearchNameMatch),
            (std::vector<std::string>{"./", "../", "Longer folder name/", "Sub/", "Sub.txt", "ToFile", "ToSub/", "x.dat"}));
  // Pattern and filter apply together: x.dat matches the pattern but is no folder.
  EXPECT_EQ(find("d\\*.dat", FindExInfoBasic, FindExSearchLimitToDirectories), std::vector<std::string>{});
  WIN32_FIND_DATA fd;
  // One argument is wrong at a time, first the search operation and then the level, so each is
  // shown to be refused by itself.
  EXPECT_EQ(FindFirstFileEx(tmp.Windows("d\\*").c_str(), FindExInfoBasic, &fd, FindExSearchLimitToDevices, nullptr, 0),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(FindFirstFileEx(tmp.Windows("d\\*").c_str(), FindExInfoMaxInfoLevel, &fd, FindExSearchNameMatch, nullptr, 0),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// Besides the error codes, this checks what is left on disk: a failed copy must not have damaged
// the target, and a successful move must have removed the source.
TEST(FileApi, CopyAndMoveFailuresSetTheWindowsError) {
  TempFolder tmp;
  tmp.Write("src.dat", "source");
  tmp.Write("dst.dat", "dest");
  tmp.MakeFolder("dir");
  std::string src = tmp.Windows("src.dat"), dst = tmp.Windows("dst.dat");

  // TRUE asks the copy to fail if the target exists.
  EXPECT_FALSE(CopyFile(src.c_str(), dst.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
  EXPECT_EQ(tmp.Read("dst.dat"), "dest");
  EXPECT_FALSE(CopyFile(tmp.Windows("none.dat").c_str(), dst.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CopyFile(src.c_str(), tmp.Windows("nodir\\x.dat").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(CopyFile(src.c_str(), tmp.Windows("SRC.DAT").c_str(), FALSE));
  EXPECT_EQ(tmp.Read("src.dat"), "source");  // a copy onto itself must not empty it
  EXPECT_TRUE(CopyFile(src.c_str(), dst.c_str(), FALSE));
  EXPECT_EQ(tmp.Read("dst.dat"), "source");
  // A copy that cannot finish (a folder where its temporary file goes) leaves the old file whole.
  tmp.Write("dst.dat", "dest");
  // The copy writes to the target's name with ".~" and the process id added. A folder of that name
  // blocks it, so this line has to follow the naming used by CopyFile, or the copy would succeed.
  const std::string copyTemp = "dst.dat.~" + std::to_string(getpid());
  tmp.MakeFolder(copyTemp);
  EXPECT_FALSE(CopyFile(src.c_str(), dst.c_str(), FALSE));
  EXPECT_EQ(tmp.Read("dst.dat"), "dest");
  // Removing works only on an empty folder, so the failed copy left nothing inside it.
  ASSERT_TRUE(RemoveDirectory(tmp.Windows(copyTemp).c_str()));

  tmp.Write("dst.dat", "dest");
  // MoveFile does not replace an existing target, unlike MoveFileEx with the flag below.
  EXPECT_FALSE(MoveFile(src.c_str(), dst.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // The replace flag covers files only; a folder in the way is refused.
  EXPECT_FALSE(MoveFileEx(src.c_str(), tmp.Windows("dir").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_FALSE(MoveFileEx(tmp.Windows("none.dat").c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(MoveFileEx(src.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(tmp.Read("dst.dat"), "source");
  EXPECT_FALSE(tmp.Exists("src.dat"));

  // A change of case only renames.
  EXPECT_TRUE(MoveFile(dst.c_str(), tmp.Windows("DST.DAT").c_str()));
  // Checking both spellings shows that the entry itself was renamed, and that no copy under the
  // old name stayed behind.
  EXPECT_TRUE(tmp.Exists("DST.DAT"));
  EXPECT_FALSE(tmp.Exists("dst.dat"));
}

// Creates, fills, empties and removes one folder under changing spellings. A folder is a duplicate
// even if only its case differs.
TEST(FileApi, FoldersAreCreatedOneLevelAndRemovedWhenEmpty) {
  TempFolder tmp;
  EXPECT_TRUE(CreateDirectory(tmp.Windows("Day").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectory(tmp.Windows("DAY").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // Only the last level is created, so a missing parent is an error.
  EXPECT_FALSE(CreateDirectory(tmp.Windows("a\\b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  tmp.Write("Day/x.day", "");
  EXPECT_FALSE(RemoveDirectory(tmp.Windows("day").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
  // Both the folder and the file are found in another case; the folder is then empty and can go.
  EXPECT_TRUE(DeleteFile(tmp.Windows("DAY\\X.DAY").c_str()));
  EXPECT_TRUE(RemoveDirectory(tmp.Windows("day").c_str()));
  EXPECT_EQ(GetFileAttributes(tmp.Windows("day").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(FileApi, TempFileNamesAreUniqueAndCreated) {
  TempFolder tmp;
  char path[MAX_PATH];
  ASSERT_GT(GetTempPath(sizeof path, path), 0u);
  // The temporary path is this TempFolder's own, so the files made below land in it. It ends with
  // a separator, which is why cutting off its length leaves the bare file name.
  EXPECT_EQ(std::string(path), tmp.WindowsPath());
  char first[MAX_PATH], second[MAX_PATH];
  // With 0 as the number the call picks a free one and creates the file, so the second call has to
  // find another name.
  UINT a = GetTempFileName(path, "tev", 0, first);
  UINT b = GetTempFileName(path, "tev", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_STRNE(first, second);
  // For a missing file the attributes would have all bits set, the directory bit too, so this also
  // proves that the file was created.
  EXPECT_EQ(GetFileAttributes(first) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  std::string name = std::string(first).substr(tmp.WindowsPath().size());
  EXPECT_EQ(name.substr(0, 3), "tev");
  EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
  // A given number is used as it is, in hexadecimal, and returned. Only three letters of the
  // prefix count: "attach" and 0x1A2B give "att1A2B.TMP".
  EXPECT_EQ(GetTempFileName(path, "attach", 0x1A2B, first), 0x1A2Bu);
  EXPECT_EQ(std::string(first), tmp.WindowsPath() + "att1A2B.TMP");
}

TEST(FileApi, FileTimesRoundTrip) {
  TempFolder tmp;
  HANDLE h = Open(tmp.Windows("t.dat"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME set = platform::FileTimeFromUnix(1700000000, 0);
  // The null arguments leave the creation and access times alone; only the last write time is set,
  // and read back below.
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &set));
  FILETIME got{};
  EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &got));
  EXPECT_EQ(got.dwLowDateTime, set.dwLowDateTime);
  EXPECT_EQ(got.dwHighDateTime, set.dwHighDateTime);
  CloseHandle(h);
  // 1970-01-01 is 116444736000000000 in FILETIME units.
  FILETIME epoch = platform::FileTimeFromUnix(0, 0);
  // Joins the two 32-bit halves into one count before comparing.
  EXPECT_EQ(((uint64_t)epoch.dwHighDateTime << 32) | epoch.dwLowDateTime, 116444736000000000ULL);
  WIN32_FILE_ATTRIBUTE_DATA data;
  // The time must still be there after the handle is closed, and be found by name in another case.
  ASSERT_TRUE(GetFileAttributesEx(tmp.Windows("T.DAT").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, set.dwLowDateTime);
}
