/*
 * Checks how Windows paths on drive Z: become Linux paths, and how the file API reports those that
 * cannot. FullWindowsPath makes a path absolute and normalises it, SplitWindowsPath cuts it into
 * names, and ExactLinuxPath must agree with converting those names one by one. ResolvePath also
 * looks at the disk to match names without regard to case. Narrow strings on the Windows side are
 * GBK and Linux names are UTF-8, so separators have to be found by character, not by byte. Tests
 * that depend on the current directory or on files create a TempFolder first.
 */
#include "testing/TempFolder.h"
#include "win32/FileApi.h"
#include "win32/Paths.h"
#include "win32/TextCodec.h"

#include <gtest/gtest.h>

using platform::TempFolder;

TEST(Paths, FullPathsNormaliseLikeWindows) {
  TempFolder tmp;
  ASSERT_TRUE(SetCurrentDirectory("Z:\\tmp"));
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Z:\\a\\b\\..\\c.txt", "Z:\\a\\c.txt"},
      {"z:/a//b/./c", "Z:\\a\\b\\c"},
      {"\\x\\y\\", "Z:\\x\\y\\"},
      {"rel\\f.dat", "Z:\\tmp\\rel\\f.dat"},
      {"Z:rel", "Z:\\tmp\\rel"},
      {"..\\..\\..\\up", "Z:\\up"},
      {"Z:\\name. . .", "Z:\\name"},
      {"Z:\\", "Z:\\"},
      {"\\\\?\\Z:\\long", "Z:\\long"},
      // "\xB1\x5C" is one GBK character whose second byte is a backslash.
      {"Z:\\\xB1\x5C\\..\\k", "Z:\\k"},
      {"Z:\\d\\\xB1\x5C", "Z:\\d\\\xB1\x5C"},
  };
  // Normalising changes only the drive letter's case, drops trailing dots and spaces from a name,
  // and keeps a trailing backslash.
  for (const Case& c : cases) {
    std::string full;
    DWORD error = 0;
    ASSERT_TRUE(platform::FullWindowsPath(c.in, full, error)) << c.in;
    EXPECT_EQ(full, c.out) << c.in;
  }
}

// The exact Linux name of a path, reached in one pass for paths already in full form, must be the
// one the name-by-name road gives: normalised, each name converted from GBK on its own.
TEST(Paths, ExactLinuxNamesMatchTheNameByNameRoad) {
  TempFolder tmp;
  ASSERT_TRUE(SetCurrentDirectory("Z:\\tmp"));
  const char* const paths[] = {
      "Z:\\data\\day\\600000.day",
      "z:\\data\\DAY\\600000.day",
      "Z:\\\xB9\xFA\xC4\xDA\\\xC9\xCF\xD6\xA4\\day\\600000.day",  // GBK names
      "Z:\\d\\\xB1\x5C\\x.day",  // a GBK character whose second byte is a backslash
      "Z:\\d\\\xB1\x5C",
      "Z:\\a\\b\\..\\c.txt",
      "Z:\\a\\.\\c.txt",
      "Z:\\a\\\\c.txt",
      "z:/a/b",
      "Z:\\name. .",
      "Z:\\dir\\",
      "Z:\\",
      "rel\\f.dat",
      "Z:rel",
      "Z:\\bad\x81",  // a lead byte without its second byte
  };
  // The test creates none of these files, so success must not depend on the path existing.
  for (const char* path : paths) {
    std::string full;
    DWORD error = 0;
    ASSERT_TRUE(platform::FullWindowsPath(path, full, error)) << path;
    std::string expected;
    // Skipping two characters removes "Z:". For "Z:\a\b\..\c.txt" the full form is "Z:\a\c.txt",
    // the names are "a" and "c.txt", and the result is "/a/c.txt". Splitting before converting
    // keeps a GBK character that contains a backslash byte in one piece.
    for (const std::string& name : platform::SplitWindowsPath(std::string_view(full).substr(2)))
      expected += "/" + platform::GbkToUtf8(name);
    // The root has no names, so the loop adds nothing for it.
    if (expected.empty()) expected = "/";
    std::string linuxPath, windowsPath;
    ASSERT_TRUE(platform::ExactLinuxPath(path, linuxPath, windowsPath, error)) << path;
    EXPECT_EQ(linuxPath, expected) << path;
    EXPECT_EQ(windowsPath, full) << path;
  }
  std::string linuxPath, windowsPath;
  DWORD error = 0;
  // The single pass must still refuse bad names and other drives, not just convert whatever it is
  // given.
  EXPECT_FALSE(platform::ExactLinuxPath("Z:\\a\\b?c", linuxPath, windowsPath, error));
  EXPECT_EQ(error, (DWORD)ERROR_INVALID_NAME);
  EXPECT_FALSE(platform::ExactLinuxPath("C:\\a", linuxPath, windowsPath, error));
}

TEST(Paths, OtherDrivesAndSharesFail) {
  struct Case {
    const char* in;
    DWORD error;
  } cases[] = {{"C:\\DhtmlEdit.htm", ERROR_PATH_NOT_FOUND}, {"c:\\", ERROR_PATH_NOT_FOUND},
               {"\\\\server\\share\\x", ERROR_BAD_NETPATH}, {"", ERROR_PATH_NOT_FOUND}};
  for (const Case& c : cases) {
    std::string full;
    DWORD error = 0;
    EXPECT_FALSE(platform::FullWindowsPath(c.in, full, error)) << c.in;
    EXPECT_EQ(error, c.error) << c.in;
  }
  // The same refusal has to reach callers of the file API through GetLastError.
  EXPECT_EQ(CreateFile("C:\\hqicon.ico", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST(Paths, NamesWindowsRefusesAreRefused) {
  TempFolder tmp;
  // Each name holds one refused character. The colon is refused too, so "ads:stream" does not open
  // an alternate stream, and the tab stands for control characters.
  for (const char* name : {"a?b.blk", "x*.ini", "a<b", "pipe|name", "quote\"s", "ads:stream", "tab\tname"}) {
    HANDLE h = CreateFile(tmp.Windows(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME) << name;
  }
  // 0x7C ('|') as the second byte of a double-byte character is part of a valid name.
  HANDLE h = CreateFile(tmp.Windows("\x81\x7C.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST(Paths, NamesAreFoundWithoutRegardToCaseInEveryComponent) {
  TempFolder tmp;
  tmp.MakeFolder("x");
  tmp.MakeFolder("x/day");
  tmp.Write("x/a.txt", "hello");
  tmp.Write("x/day/600000.day", "d");
  struct Case {
    const char* windows;
    const char* linux;
  } cases[] = {
      {"X\\a.TXT", "x/a.txt"},
      {"x\\A.txt", "x/a.txt"},
      {"X\\DAY\\600000.DAY", "x/day/600000.day"},
      {"X\\Day\\", "x/day"},
  };
  for (const Case& c : cases) {
    platform::ResolvedPath r;
    DWORD error;
    // Success only means the path could be resolved; whether anything is there is told by
    // r.exists, as the missing names below show. The trailing backslash of "X\Day\" does not
    // appear in the Linux path.
    ASSERT_TRUE(platform::ResolvePath(tmp.Windows(c.windows), r, error));
    EXPECT_TRUE(r.exists) << c.windows;
    EXPECT_EQ(r.linuxPath, tmp.Linux(c.linux)) << c.windows;
  }
  // A missing name keeps the caller's spelling, so creating it makes that name.
  platform::ResolvedPath r;
  DWORD error;
  // Names found on disk take the disk's spelling and the rest keep the caller's: X becomes x,
  // while TREND, which is missing, stays as written. Since TREND is the parent of New.Ten,
  // parentExists is false.
  ASSERT_TRUE(platform::ResolvePath(tmp.Windows("X\\TREND\\New.Ten"), r, error));
  EXPECT_FALSE(r.exists);
  EXPECT_FALSE(r.parentExists);
  EXPECT_EQ(r.linuxPath, tmp.Linux("x/TREND/New.Ten"));
  // In a folder spelled as on disk, a missing name has its folder.
  ASSERT_TRUE(platform::ResolvePath(tmp.Windows("x\\day\\New.Ten"), r, error));
  EXPECT_FALSE(r.exists);
  EXPECT_TRUE(r.parentExists);
  EXPECT_EQ(r.linuxPath, tmp.Linux("x/day/New.Ten"));
}

TEST(Paths, TheDocumentedExampleOpensThroughAnUpperCasePath) {
  TempFolder tmp;
  tmp.MakeFolder("x");
  tmp.Write("x/a.txt", "abc");
  // Z:<tmp>\X\a.TXT names <tmp>/x/a.txt.
  std::string path = "Z:" + tmp.LinuxPath() + "\\X\\a.TXT";
  // The path mixes the forward slashes of the Linux folder with backslashes, and both must
  // separate names.
  HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[8] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
  // ReadFile adds no terminator, so the string is built from the count it returned.
  EXPECT_EQ(std::string(buf, got), "abc");
  EXPECT_TRUE(CloseHandle(h));
}

TEST(Paths, GbkNamesReachTheDiskAsUtf8) {
  TempFolder tmp;
  // "页面设置.cfg" in GBK is created as the UTF-8 name Linux tools show.
  HANDLE h = CreateFile(tmp.Windows("\xD2\xB3\xC3\xE6\xC9\xE8\xD6\xC3.cfg").c_str(), GENERIC_WRITE, 0, nullptr,
                        CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(tmp.Exists("\xE9\xA1\xB5\xE9\x9D\xA2\xE8\xAE\xBE\xE7\xBD\xAE.cfg"));
  WIN32_FIND_DATA fd;
  HANDLE f = FindFirstFile(tmp.Windows("*.cfg").c_str(), &fd);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // The search converts the UTF-8 disk name back, so the program sees the same GBK bytes it
  // created.
  EXPECT_STREQ(fd.cFileName, "\xD2\xB3\xC3\xE6\xC9\xE8\xD6\xC3.cfg");
  FindClose(f);
}

TEST(Paths, ProgramFolderAndCurrentDirectoryFollowTheTestFolder) {
  TempFolder tmp;
  char buf[MAX_PATH];
  DWORD n = GetModuleFileName(nullptr, buf, sizeof buf);
  // WindowsPath ends with a backslash, so names are appended to it directly.
  EXPECT_EQ(std::string(buf, n), tmp.WindowsPath() + "Merowlind.exe");
  // Too small a buffer: cut, terminated, and the error says so.
  char small[6];
  // The result is the buffer size, not the length needed: six bytes hold five characters and the
  // terminator, hence the five-character prefix compared below.
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 6u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(small, tmp.WindowsPath().substr(0, 5).c_str());

  tmp.MakeFolder("Setting");
  EXPECT_TRUE(SetCurrentDirectory("setting"));
  n = GetCurrentDirectory(sizeof buf, buf);
  // The folder on disk is "Setting", but the current directory keeps the spelling the caller gave.
  EXPECT_EQ(std::string(buf, n), tmp.WindowsPath() + "setting");
  EXPECT_EQ(GetCurrentDirectory(3, buf), n + 1);  // size needed, with the terminator
  EXPECT_FALSE(SetCurrentDirectory("nothere"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

  LPSTR part = nullptr;
  // The current directory is the "setting" subfolder, so ".." leads back to the test folder. The
  // file need not exist, and part points at the last name inside buf.
  n = GetFullPathName("..\\Merow.ini", sizeof buf, buf, &part);
  EXPECT_EQ(std::string(buf, n), tmp.WindowsPath() + "Merow.ini");
  EXPECT_STREQ(part, "Merow.ini");
}

TEST(Paths, ShortNamesAreDeterministic) {
  // A name that already fits is returned unchanged, even in lower case. Otherwise spaces and inner
  // dots are dropped, the base is cut to six characters plus "~1", the extension to three, and all
  // is upper-cased: "Long Name.html" gives LONGNA~1.HTM and "a.b.c" gives AB~1.C.
  struct Case {
    const char* name;
    const char* shortName;
  } cases[] = {{"Merowlind.exe", "MEROWL~1.EXE"}, {"abc.txt", "abc.txt"}, {"Long Name.html", "LONGNA~1.HTM"},
               {"a.b.c", "AB~1.C"}, {"NOEXTENSIONS", "NOEXTE~1"}};
  for (const Case& c : cases)
    EXPECT_EQ(platform::ShortNameOf(c.name), c.shortName) << c.name;
  TempFolder tmp;
  tmp.Write("Merowlind.exe", "");
  char buf[MAX_PATH];
  DWORD n = GetShortPathName(tmp.Windows("merowlind.EXE").c_str(), buf, sizeof buf);
  ASSERT_GT(n, 0u);
  // Only the last name is compared, because the folders above it depend on where the test folder
  // lies and may be shortened too.
  EXPECT_EQ(std::string(buf, n).substr(std::string(buf, n).rfind('\\') + 1), "MEROWL~1.EXE");
}
