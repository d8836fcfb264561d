/*
 * Checks a Windows-style C runtime from both sides of the file: bytes placed raw through
 * TempFolder are read back by the stdio calls, and what those calls write is compared with the raw
 * bytes on disk. The tests cover CR LF translation, Ctrl-Z, append, file positions, errno and path
 * handling. TempFolder gives a test its own folder, and the folder test also relies on it being
 * the current directory. Failures are read from errno, which the next failing call may overwrite,
 * so it is checked straight after the call.
 */
#include "testing/TempFolder.h"
#include "win32/Crt.h"
#include "win32/FileApi.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

using platform::TempFolder;

TEST(Crt, TextModeWritesCrLfAndReadsItBack) {
  TempFolder tmp;
  FILE* f = fopen(tmp.Windows("T.TXT").c_str(), "w");  // text is the default
  ASSERT_NE(f, nullptr);
  fputs("a\nb\n", f);
  fprintf(f, "%d\n", 42);
  fclose(f);
  EXPECT_EQ(tmp.Read("T.TXT"), "a\r\nb\r\n42\r\n");

  // The file was created as T.TXT, so this open also needs name lookup to ignore case.
  f = fopen(tmp.Windows("t.txt").c_str(), "rt");
  ASSERT_NE(f, nullptr);
  char line[16];
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "a\n");
  int n = 0;
  // Reads past "b\n" so that fscanf starts at "42".
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(fscanf(f, "%d", &n), 1);
  EXPECT_EQ(n, 42);
  fclose(f);
}

// Only a CR directly before an LF is dropped. In "\r\r\n" the first CR is followed by another CR
// and stays, while the second folds into the LF, giving "\r\n".
TEST(Crt, TextReadingFoldsCrLfKeepsLoneCrAndStopsAtCtrlZ) {
  TempFolder tmp;
  struct Case {
    std::string onDisk;
    std::string read;
  } cases[] = {
      {"x\r\ny\r\n", "x\ny\n"},
      {"lone\rcr", "lone\rcr"},
      {"end\r", "end\r"},
      {"data\r\n\x1Ahidden\r\n", "data\n"},
      {"\x1A", ""},
      {"\r\r\n", "\r\n"},
  };
  for (const Case& c : cases) {
    tmp.Write("f.txt", c.onDisk);
    FILE* f = fopen(tmp.Windows("f.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string got;
    char buf[4];  // small reads so CR LF pairs fall across read boundaries
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, f)) > 0)
      got.append(buf, k);
    // Ctrl-Z must count as end of file even with bytes still behind it, as in the "hidden" case.
    EXPECT_TRUE(feof(f));
    fclose(f);
    EXPECT_EQ(got, c.read) << testing::PrintToString(c.onDisk);
  }
  // The same bytes in binary mode are left alone.
  tmp.Write("f.txt", "a\r\n\x1A");
  FILE* f = fopen(tmp.Windows("f.txt").c_str(), "rb");
  char buf[8];
  EXPECT_EQ(fread(buf, 1, sizeof buf, f), 4u);
  fclose(f);
}

TEST(Crt, CrLfSplitAcrossTheStreamBufferStillFolds) {
  TempFolder tmp;
  std::string disk, expected;
  // Lines take 8 to 11 bytes on disk, 31,890 in total, so the CR LF pairs fall at shifting offsets
  // from any buffer boundary.
  for (int i = 0; i < 3000; ++i) {
    disk += "line " + std::to_string(i) + "\r\n";
    expected += "line " + std::to_string(i) + "\n";
  }
  tmp.Write("big.txt", disk);
  FILE* f = fopen(tmp.Windows("big.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string got;
  char line[64];
  while (fgets(line, sizeof line, f))
    got += line;
  fclose(f);
  EXPECT_EQ(got, expected);
}

// If the final Ctrl-Z stayed, later text reads would stop there and never reach the appended
// lines.
TEST(Crt, AppendModeAddsAtTheEndAndDropsAFinalCtrlZ) {
  TempFolder tmp;
  tmp.Write("log.txt", "old\r\n\x1A");
  FILE* f = fopen(tmp.Windows("LOG.txt").c_str(), "a");
  ASSERT_NE(f, nullptr);
  fputs("new\n", f);
  fseek(f, 0, SEEK_SET);  // appending ignores the position
  fputs("last\n", f);
  fclose(f);
  EXPECT_EQ(tmp.Read("log.txt"), "old\r\nnew\r\nlast\r\n");
  // Append mode creates the missing file, and "b" keeps the lone LF untranslated.
  f = fopen(tmp.Windows("bin.dat").c_str(), "ab");
  fwrite("\n", 1, 1, f);
  fclose(f);
  EXPECT_EQ(tmp.Read("bin.dat"), "\n");
}

TEST(Crt, OpenFailuresSetErrno) {
  TempFolder tmp;
  struct Case {
    std::string path;
    const char* mode;
    int err;
  } cases[] = {
      {tmp.Windows("none.txt"), "r", ENOENT},
      {tmp.Windows("nodir\\x.txt"), "w", ENOENT},
      {"C:\\x.txt", "r", ENOENT},
      {tmp.Windows("x.txt"), "q", EINVAL},
  };
  for (const Case& c : cases) {
    // Two neighbouring cases expect the same ENOENT, so a value left from the previous one could
    // hide a call that sets nothing.
    errno = 0;
    EXPECT_EQ(fopen(c.path.c_str(), c.mode), nullptr) << c.path;
    EXPECT_EQ(errno, c.err) << c.path;
  }
  tmp.Write("locked.dat", "x");
  // The stream has to stay open until the second open has been tried, because the sharing denial
  // lasts only as long as it does.
  FILE* f = _fsopen(tmp.Windows("locked.dat").c_str(), "rb", _SH_DENYRW);
  ASSERT_NE(f, nullptr);
  errno = 0;
  EXPECT_EQ(fopen(tmp.Windows("locked.dat").c_str(), "rb"), nullptr);
  EXPECT_EQ(errno, EACCES);
  fclose(f);
}

TEST(Crt, SplitAndMakePathFollowTheRuntime) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  } cases[] = {
      {"Z:\\opt\\qv\\Merowlind.exe", "Z:", "\\opt\\qv\\", "Merowlind", ".exe"},
      {"Setting/a.b.ini", "", "Setting/", "a.b", ".ini"},
      {"noext", "", "", "noext", ""},
      {"C:\\dir.x\\", "C:", "\\dir.x\\", "", ""},
      {"\xB1\x5C.txt", "", "", "\xB1\x5C", ".txt"},  // a trail byte 0x5C is no separator
  };
  for (const Case& c : cases) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(c.path, drive, dir, fname, ext);
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(fname, c.fname) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
    char rebuilt[_MAX_PATH];
    // The split pieces keep their own colon, slashes and dot, so joining them gives back the exact
    // input, forward slash included.
    _makepath(rebuilt, drive, dir, fname, ext);
    EXPECT_STREQ(rebuilt, c.path) << c.path;
  }
  char out[_MAX_PATH];
  // With bare pieces, _makepath supplies the colon, backslash and dot itself.
  _makepath(out, "Z", "dir", "name", "txt");
  EXPECT_STREQ(out, "Z:dir\\name.txt");
}

TEST(Crt, FolderCallsAndFindUseWindowsPaths) {
  TempFolder tmp;
  EXPECT_EQ(_mkdir("Block"), 0);
  EXPECT_EQ(_mkdir("BLOCK"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(_access("block", 0), 0);
  EXPECT_EQ(_access("nothing", 0), -1);
  EXPECT_EQ(errno, ENOENT);
  FILE* f = fopen("Block\\a.blk", "wb");
  ASSERT_NE(f, nullptr);
  fwrite("12345", 1, 5, f);
  fclose(f);

  struct _stat st;
  ASSERT_EQ(_stat("BLOCK\\A.BLK", &st), 0);
  EXPECT_EQ(st.st_size, 5);
  EXPECT_TRUE(st.st_mode & _S_IFREG);

  struct _finddata_t fd;
  intptr_t h = _findfirst("block\\*.BLK", &fd);
  ASSERT_NE(h, -1);
  // The name comes back as stored on disk, not in the case of the pattern.
  EXPECT_STREQ(fd.name, "a.blk");
  EXPECT_EQ(fd.size, 5u);
  EXPECT_EQ(_findnext(h, &fd), -1);
  EXPECT_EQ(_findclose(h), 0);
  // With no match there is no search handle, so nothing needs closing.
  EXPECT_EQ(_findfirst("block\\*.zip", &fd), -1);

  EXPECT_EQ(_rmdir("block"), -1);
  EXPECT_EQ(errno, ENOTEMPTY);
  EXPECT_EQ(_unlink("block\\A.BLK"), 0);
  EXPECT_EQ(_rmdir("block"), 0);

  // A null buffer makes _getcwd allocate the result, which the caller must free.
  char* cwd = _getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  EXPECT_EQ(std::string(cwd) + "\\", tmp.WindowsPath());
  free(cwd);
  char small[4];
  EXPECT_EQ(_getcwd(small, sizeof small), nullptr);
  EXPECT_EQ(errno, ERANGE);
  char full[_MAX_PATH];
  // Only the leading dot is resolved; the path need not exist, and the odd characters pass through
  // unchanged.
  ASSERT_NE(_fullpath(full, ".\\$&Temp^\\x", sizeof full), nullptr);
  EXPECT_EQ(std::string(full), tmp.WindowsPath() + "$&Temp^\\x");
}

TEST(Crt, TextPositionsAreThePositionsOnDisk) {
  TempFolder tmp;
  tmp.Write("pos.txt", "ab\r\ncd\r\nef\r\n");
  FILE* f = fopen(tmp.Windows("pos.txt").c_str(), "r+");
  ASSERT_NE(f, nullptr);
  char line[16];
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(ftell(f), 4);  // past "ab" CR LF
  long second = ftell(f);
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "cd\n");
  EXPECT_EQ(ftell(f), 8);
  // Back to a remembered position: the same line again.
  ASSERT_EQ(fseek(f, second, SEEK_SET), 0);
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "cd\n");
  // Offsets count disk bytes: "cd" CR LF is 4 bytes though the line read has 3 characters, so 8 -
  // 4 lands on 4.
  ASSERT_EQ(fseek(f, -4, SEEK_CUR), 0);
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "cd\n");
  // Writing at the current place, then the position follows the bytes written.
  fputs("X\n", f);
  // Writing started at 8, and "X" CR LF takes 3 bytes.
  EXPECT_EQ(ftell(f), 11);
  fseek(f, 0, SEEK_END);
  EXPECT_EQ(ftell(f), 12);
  fclose(f);
  // The write covered "ef" and its CR but did not shorten the file, so the old LF at offset 11
  // remains.
  EXPECT_EQ(tmp.Read("pos.txt"), "ab\r\ncd\r\nX\r\n\n");
}
