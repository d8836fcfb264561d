/*
 * Checks the Win32 profile calls, which read and write INI files, against real files in a scratch
 * folder. Most tests either lay down exact bytes and read them through the calls, or write through
 * the calls and compare the file's bytes. The fixture's helpers turn returned buffers into strings
 * by the returned length, so a wrong count shows as wrong text. Later tests cover refused writes,
 * bare file names, Windows paths, changes made behind the calls' back and writers on several
 * threads.
 */
#include "win32/Profile.h"
#include "win32/ErrorApi.h"
#include "win32/FileApi.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

class ProfileTest : public ::testing::Test {
protected:
  // A full path, because a bare name would be looked up in the profile folder instead.
  std::string Ini(const char* name = "t.ini") const { return m_dir.File(name); }
  // Reads one value; without a file name it uses t.ini. The buffer is prefilled with '#', so a
  // count that runs past the text brings those marks into the result.
  std::string Read(const char* section, const char* key, const char* def = "", DWORD size = 256,
                   const std::string& file = {}) {
    std::vector<char> buf(size + 1, '#');
    DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, (file.empty() ? Ini() : file).c_str());
    return std::string(buf.data(), n);
  }
  // A list as returned: items and their NULs up to the final one.
  std::string List(const char* section, DWORD size = 256) {
    // A null key asks for the section's key names, and a null section for all section names. The
    // count includes each item's NUL but not the extra one that closes the list: "B" and "C" give
    // 4.
    std::vector<char> buf(size + 1, '#');
    DWORD n = GetPrivateProfileString(section, nullptr, nullptr, buf.data(), size, Ini().c_str());
    return std::string(buf.data(), n);
  }

  ScratchFolder m_dir;
};

TEST_F(ProfileTest, WrittenValueReadsBackThroughAnotherCase) {
  ASSERT_TRUE(WritePrivateProfileString("Server", "HostName", "quote.example", Ini().c_str()));
  EXPECT_EQ(Read("SERVER", "hostname"), "quote.example");
  // Blanks and tabs around the names passed in are ignored too.
  EXPECT_EQ(Read("  server ", " HOSTNAME\t"), "quote.example");

  // Rewriting through another case changes the one key and keeps its spelling.
  ASSERT_TRUE(WritePrivateProfileString("server", "HOSTNAME", "backup", Ini().c_str()));
  EXPECT_EQ(m_dir.Read("t.ini"), "[Server]\r\nHostName=backup\r\n");
}

TEST_F(ProfileTest, GbkNamesAreComparedByteForByte) {
  // Trail bytes 0x41 ('A') and 0x61 ('a') belong to two different characters, and 0x5D (']')
  // inside a name must not end the header.
  m_dir.Write("t.ini",
              "[\xB0\x41]\r\nk=upper\r\n"
              "[\xB0\x61]\r\nk=lower\r\n"
              "[\xB0\x5D\xB0\x41]\r\nk=bracket\r\n");
  // Folding case byte by byte would turn 0x41 into 0x61 and make the first two sections one.
  EXPECT_EQ(Read("\xB0\x41", "k"), "upper");
  // A plain ASCII key still matches in either case.
  EXPECT_EQ(Read("\xB0\x61", "K"), "lower");
  EXPECT_EQ(Read("\xB0\x5D\xB0\x41", "k"), "bracket");
  // The length is spelled out because the text contains NULs: 2+1 and 2+1 and 4+1 bytes make 11.
  EXPECT_EQ(List(nullptr), std::string("\xB0\x41\0\xB0\x61\0\xB0\x5D\xB0\x41\0", 11));

  ASSERT_TRUE(WritePrivateProfileString("行情", "代码", "沪深", Ini().c_str()));
  EXPECT_EQ(Read("行情", "代码"), "沪深");
  EXPECT_NE(m_dir.Read("t.ini").find("[行情]\r\n代码=沪深\r\n"), std::string::npos);
}

TEST_F(ProfileTest, ValuesAreTrimmedUnquotedAndDefaulted) {
  // The first entry stands before any header and so belongs to no section. The first header has
  // blanks inside its brackets and text after them, and the last section uses bare LF line ends.
  m_dir.Write("t.ini",
              "top=not in a section\r\n"
              "[ S ] trailing text\r\n"
              "  blanks  =  a b  \r\n"
              "dq=\"  quoted  \"\r\n"
              "sq='x'\r\n"
              "mixed=\"x'\r\n"
              "lone=\"\r\n"
              "url=http://host/?a=b\r\n"
              "dup=first\r\n"
              "dup=second\r\n"
              "; note=comment\r\n"
              "empty=\r\n"
              "[T]\n"
              "lf=unix\n");
  // One pair of matching quotes is taken off; a mixed pair or a lone quote stays. Only the first
  // "=" separates, so the address keeps its own. A key that is present but empty beats the
  // default. The default loses its trailing blanks but keeps leading ones, and a null default
  // reads as empty.
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  } cases[] = {
      {"S", "blanks", "", "a b"},
      {"S", "dq", "", "  quoted  "},
      {"S", "sq", "", "x"},
      {"S", "mixed", "", "\"x'"},
      {"S", "lone", "", "\""},
      {"S", "url", "", "http://host/?a=b"},
      {"S", "dup", "", "first"},
      {"S", "; note", "dflt", "dflt"},
      {"S", "empty", "dflt", ""},
      {"S", "absent", "dflt  \t", "dflt"},
      {"S", "absent", "  lead", "  lead"},
      {"S", "absent", nullptr, ""},
      {"T", "lf", "", "unix"},
      {"S", "top", "dflt", "dflt"},
      {"None", "blanks", "dflt", "dflt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Read(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, ShortBuffersAnswerAsWindowsDoes) {
  m_dir.Write("t.ini", "[A]\r\nk=abcdef\r\n[BB]\r\n");
  // A value is cut to size - 1 characters: "abcdef" in 6 bytes gives "abcde". A list needs one
  // more NUL at its end, so "A" and "BB" take 3 + 2 + 1 = 6 bytes. With 5 bytes the list is cut to
  // "A", NUL, "B" and closed by two NULs, and the count is 3.
  struct Case {
    const char* section;
    const char* key;
    DWORD size;
    std::string expected;
    bool cut;  // the answer ends at the buffer's end
  } cases[] = {
      {"A", "k", 7, "abcdef", false},
      {"A", "k", 6, "abcde", true},  // size - 1
      {"A", "k", 2, "a", true},
      {"A", "k", 1, "", true},
      {"A", "absent", 3, "de", true},  // the default is cut the same way
      {nullptr, nullptr, 6, std::string("A\0BB\0", 5), false},
      {nullptr, nullptr, 5, std::string("A\0B", 3), true},  // size - 2, then two NULs
      {nullptr, nullptr, 4, std::string("A\0", 2), true},
      {"A", nullptr, 3, std::string("k\0", 2), false},
      {"A", nullptr, 2, std::string("", 0), true},
  };
  for (const auto& c : cases) {
    // Four spare marked bytes, so a write past the stated size is caught without leaving the
    // vector.
    std::vector<char> buf(c.size + 4, '#');
    DWORD n = GetPrivateProfileString(c.section, c.key, "def", buf.data(), c.size, Ini().c_str());
    SCOPED_TRACE(c.size);
    EXPECT_EQ(std::string(buf.data(), n), c.expected);
    // Checks the NUL right behind the answer, which the count leaves out.
    EXPECT_EQ(buf[c.expected.size()], '\0');
    if (c.cut) {
      EXPECT_EQ(buf[c.size - 1], '\0');
      // Only lists, asked for with a null key, end in two NULs when cut.
      if (!c.key && c.size >= 2) {
        EXPECT_EQ(buf[c.size - 2], '\0');
      }
    }
    EXPECT_EQ(buf[c.size], '#');  // nothing beyond the buffer
  }
  char untouched = '#';
  // With a size of 0 there is no room even for a NUL, so the buffer must stay as it was.
  EXPECT_EQ(GetPrivateProfileString("A", "k", "", &untouched, 0, Ini().c_str()), 0u);
  EXPECT_EQ(untouched, '#');
}

TEST_F(ProfileTest, ListsKeepFileOrderAndDuplicates) {
  // The comment line and the line without a key name must not appear in any list, and neither must
  // the entry of the second [Z].
  m_dir.Write("t.ini", "[Z]\r\nb=1\r\n;c=3\r\na=2\r\n=x\r\n[y]\r\n[Z]\r\nc=3\r\n");
  EXPECT_EQ(List(nullptr), std::string("Z\0y\0Z\0", 6));
  EXPECT_EQ(List("z"), std::string("b\0a\0", 4));  // the first section of a name answers
  // An empty section and an absent one give the same answer.
  EXPECT_EQ(List("y"), "");
  EXPECT_EQ(List("absent"), "");

  char buf[64];
  // Returns whole "key=value" entries where the key list gives names only; the count again leaves
  // out the closing NUL.
  DWORD n = GetPrivateProfileSection("Z", buf, sizeof buf, Ini().c_str());
  EXPECT_EQ(std::string(buf, n), std::string("b=1\0a=2\0", 8));
  n = GetPrivateProfileSectionNames(buf, sizeof buf, Ini().c_str());
  EXPECT_EQ(std::string(buf, n), std::string("Z\0y\0Z\0", 6));
}

TEST_F(ProfileTest, MissingFileGivesDefaultsAndEmptyLists) {
  // Cleared first, so that the code checked below must come from the read.
  SetLastError(0);
  EXPECT_EQ(Read("S", "k", "dflt "), "dflt");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  char buf[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, nullptr, buf, 4, Ini().c_str()), 0u);
  EXPECT_EQ(buf[0], '\0');
  // The result is unsigned, so a default of -7 comes back as 4294967289.
  EXPECT_EQ(GetPrivateProfileInt("S", "k", -7, Ini().c_str()), static_cast<UINT>(-7));
  // Reading must not create the file.
  EXPECT_FALSE(m_dir.Exists("t.ini"));
}

TEST_F(ProfileTest, DeletionsKeepEverythingElse) {
  const std::string before =
      "; settings of the quote pages\r\n"
      "[Keep]\r\n"
      "a = 1 \r\n"
      "\r\n"
      "[Drop]\r\n"
      "x=1\r\n"
      "[Keys]\r\n"
      "gone=1\r\n"
      "stay=\"2\"\r\n";
  m_dir.Write("t.ini", before);
  // A null key removes the section with its entries; a null value, in the next call, removes one
  // key. Both find their names in another case.
  ASSERT_TRUE(WritePrivateProfileString("drop", nullptr, nullptr, Ini().c_str()));
  ASSERT_TRUE(WritePrivateProfileString("KEYS", "GONE", nullptr, Ini().c_str()));
  // Comments, blank lines, the spacing in "a = 1 " and the quotes must come through the rewrite
  // byte for byte.
  EXPECT_EQ(m_dir.Read("t.ini"),
            "; settings of the quote pages\r\n"
            "[Keep]\r\n"
            "a = 1 \r\n"
            "\r\n"
            "[Keys]\r\n"
            "stay=\"2\"\r\n");
  EXPECT_EQ(Read("Drop", "x", "none"), "none");

  // Deleting from a file that does not exist does not create it.
  EXPECT_TRUE(WritePrivateProfileString("S", nullptr, nullptr, m_dir.File("new.ini").c_str()));
  EXPECT_TRUE(WritePrivateProfileString("S", "k", nullptr, m_dir.File("new.ini").c_str()));
  EXPECT_FALSE(m_dir.Exists("new.ini"));
}

TEST_F(ProfileTest, WritesCreateFileSectionAndKeyWithCrLf) {
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", Ini().c_str()));
  ASSERT_TRUE(WritePrivateProfileString("S", "k2", "v2", Ini().c_str()));
  // An empty value writes a "k=" line, unlike a null value, which deletes.
  ASSERT_TRUE(WritePrivateProfileString("T", "k", "", Ini().c_str()));
  EXPECT_EQ(m_dir.Read("t.ini"), "[S]\r\nk=v\r\nk2=v2\r\n[T]\r\nk=\r\n");

  // A key added to a section lands after its last entry, not after the blank line that follows.
  m_dir.Write("t.ini", "[S]\nk=v\n\n[T]\nx=1\n");
  // The file was laid down with LF only; a write turns all its line ends into CRLF, even on lines
  // it does not otherwise change.
  ASSERT_TRUE(WritePrivateProfileString("S", "n", "2", Ini().c_str()));
  EXPECT_EQ(m_dir.Read("t.ini"), "[S]\r\nk=v\r\nn=2\r\n\r\n[T]\r\nx=1\r\n");
}

TEST_F(ProfileTest, WriteFailsWhenTheFolderIsMissing) {
  std::string path = m_dir.File("absent/t.ini");
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // A failed write must not leave the missing folder behind.
  EXPECT_FALSE(m_dir.Exists("absent"));
}

TEST_F(ProfileTest, UnreadableFileIsNeverReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  m_dir.Write("t.ini", "[S]\r\nk=precious\r\n");
  // Without read permission the old contents cannot be carried over. Treating the file as empty
  // would lose them, so the write has to fail.
  chmod(Ini().c_str(), 0);
  EXPECT_FALSE(WritePrivateProfileString("S", "n", "v", Ini().c_str()));
  // Permission is given back before the check, which has to read the file.
  chmod(Ini().c_str(), 0644);
  EXPECT_EQ(m_dir.Read("t.ini"), "[S]\r\nk=precious\r\n");
}

// A read-only file (the owner's write bit off, honoured even for root) is refused as on Windows:
// the write fails with access denied and the file keeps its bytes.
TEST_F(ProfileTest, AReadOnlyFileIsRefusedAndKept) {
  m_dir.Write("t.ini", "[S]\r\nk=precious\r\n");
  ASSERT_TRUE(SetFileAttributes(Ini().c_str(), FILE_ATTRIBUTE_READONLY));
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileString("S", "n", "v", Ini().c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Takes the read-only mark off again once the refusal has been checked.
  SetFileAttributes(Ini().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(m_dir.Read("t.ini"), "[S]\r\nk=precious\r\n");
}

TEST_F(ProfileTest, IntegersReadAsDecimalText) {
  m_dir.Write("t.ini",
              "[N]\r\nmin=-2147483648\r\nneg=-5\r\nlead=12abc\r\nword=abc\r\nblank=  7  \r\n"
              "empty=\r\nquoted=\"42\"\r\nplus=+3\r\n");
  // Digits are read up to the first other character, so "12abc" gives 12 and "abc" gives 0. An
  // empty value yields the default 99, not 0. Quotes and blanks are gone before the number is
  // read, and negative numbers wrap into UINT.
  struct Case {
    const char* key;
    UINT expected;
  } cases[] = {
      {"min", 0x80000000u}, {"neg", static_cast<UINT>(-5)}, {"lead", 12}, {"word", 0},
      {"blank", 7},         {"empty", 99},                  {"quoted", 42}, {"plus", 3},
      {"absent", 99},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileInt("n", c.key, 99, Ini().c_str()), c.expected) << c.key;
}

TEST_F(ProfileTest, SectionWritesReplaceTheWholeSection) {
  m_dir.Write("t.ini", "[A]\r\nold=1\r\n[B]\r\nb=2\r\n");
  // The literal's own closing NUL follows the one written out, which makes the double NUL that
  // ends the list.
  ASSERT_TRUE(WritePrivateProfileSection("a", "x=1\0 y = 2 \0", Ini().c_str()));
  // Entries are stored as given, blanks included, and are trimmed only when read. The header keeps
  // the file's "A" although the call said "a".
  EXPECT_EQ(m_dir.Read("t.ini"), "[A]\r\nx=1\r\n y = 2 \r\n[B]\r\nb=2\r\n");
  EXPECT_EQ(Read("A", "y"), "2");

  ASSERT_TRUE(WritePrivateProfileSection("B", "", Ini().c_str()));  // an empty section stays
  // A section not yet in the file is added at its end.
  ASSERT_TRUE(WritePrivateProfileSection("C", "c=3\0", Ini().c_str()));
  EXPECT_EQ(m_dir.Read("t.ini"), "[A]\r\nx=1\r\n y = 2 \r\n[B]\r\n[C]\r\nc=3\r\n");
  // A null list removes the section with its header, where an empty one only clears it.
  ASSERT_TRUE(WritePrivateProfileSection("A", nullptr, Ini().c_str()));
  EXPECT_EQ(List(nullptr), std::string("B\0C\0", 4));
}

TEST_F(ProfileTest, StructsCarryAChecksum) {
  const BYTE data[5] = {0x00, 0x7F, 0xFF, 0x10, 0xA5};
  ASSERT_TRUE(WritePrivateProfileStruct("S", "blob", data, sizeof data, Ini().c_str()));
  EXPECT_EQ(Read("S", "blob"), "007FFF10A533");  // sum 0x233 cut to a byte

  BYTE back[5] = {};
  ASSERT_TRUE(GetPrivateProfileStruct("S", "blob", back, sizeof back, Ini().c_str()));
  EXPECT_EQ(0, memcmp(back, data, sizeof data));

  BYTE other[4] = {1, 2, 3, 4};
  EXPECT_FALSE(GetPrivateProfileStruct("S", "blob", other, sizeof other, Ini().c_str()));  // wrong size
  // A refused read leaves the caller's buffer alone.
  EXPECT_EQ(other[0], 1);
  // The right checksum is 33, so 34 must be refused; the next text has the right length but is not
  // hex.
  WritePrivateProfileString("S", "blob", "007FFF10A534", Ini().c_str());
  EXPECT_FALSE(GetPrivateProfileStruct("S", "blob", back, sizeof back, Ini().c_str()));
  WritePrivateProfileString("S", "blob", "007FFF10A5ZZ", Ini().c_str());
  EXPECT_FALSE(GetPrivateProfileStruct("S", "blob", back, sizeof back, Ini().c_str()));
}

TEST_F(ProfileTest, BareFileNamesLiveInTheProfileFolder) {
  // Sends names without a folder to the scratch folder. The setting outlives the test, so it is
  // put back below.
  platform::SetProfileFolder(m_dir.Path());
  // Names no file, so the entry goes to win.ini.
  EXPECT_TRUE(WriteProfileString("windows", "device", "none"));
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "own.ini"));
  char buf[16];
  EXPECT_EQ(GetProfileString("WINDOWS", "Device", "", buf, sizeof buf), 4u);
  platform::SetProfileFolder("");
  EXPECT_EQ(m_dir.Read("win.ini"), "[windows]\r\ndevice=none\r\n");
  EXPECT_EQ(m_dir.Read("own.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileTest, WindowsPathsReachTheSameFile) {
  // Drive Z: stands for the root of the file system. The loop then turns each slash into a
  // backslash, so the path is purely Windows style.
  std::string win = "Z:" + m_dir.Path() + "/sub\\t.ini";
  for (char& c : win)
    if (c == '/') c = '\\';
  // Made beforehand, because a write does not create folders.
  mkdir(m_dir.File("sub").c_str(), 0700);
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", win.c_str()));
  EXPECT_EQ(m_dir.Read("sub/t.ini"), "[S]\r\nk=v\r\n");

  // Names are found without regard to case, and GBK names are UTF-8 on disk.
  m_dir.Write("Upper.INI", "[S]\r\nk=upper\r\n");
  EXPECT_EQ(Read("S", "k", "", 256, m_dir.File("upper.ini")), "upper");
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", m_dir.File("行情.ini").c_str()));
  // The name passed in GBK must be on disk as the UTF-8 bytes of the same two characters.
  EXPECT_EQ(m_dir.Read("\xE8\xA1\x8C\xE6\x83\x85.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileTest, OutsideChangesAreSeenEvenWithinOneClockTick) {
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "aaaa", Ini().c_str()));
  EXPECT_EQ(Read("S", "k"), "aaaa");
  // Neither size nor time need differ here, so a cache that compared only those could still answer
  // "aaaa".
  m_dir.Write("t.ini", "[S]\r\nk=bbbb\r\n");  // same size, probably the same file time
  EXPECT_EQ(Read("S", "k"), "bbbb");

  // A file that has been still for long is trusted from memory until its stamp moves.
  auto age = [&](long seconds) {
    // Sets both access and modification time to a fixed moment in the past, moved by the given
    // seconds.
    timespec times[2] = {{1600000000 + seconds, 0}, {1600000000 + seconds, 0}};
    utimensat(AT_FDCWD, Ini().c_str(), times, 0);
  };
  // Makes the file look long unchanged, so the next read may keep it in memory.
  age(0);
  EXPECT_EQ(Read("S", "k"), "bbbb");
  m_dir.Write("t.ini", "[S]\r\nk=cccc\r\n");
  // The new text has the same length, and the stamp moves by one second but stays old. That
  // difference alone must make the next read go back to the file.
  age(1);
  EXPECT_EQ(Read("S", "k"), "cccc");
}

TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each write changes one key in a file that all threads share. If two writers started from
      // the same old contents, the later one would wipe out the other's key.
      for (int i = 0; i < 25; ++i) {
        std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
        WritePrivateProfileString("S", key.c_str(), "v", Ini().c_str());
      }
    });
  for (auto& th : threads) th.join();
  // Ample: 100 names of at most 5 characters and a NUL take no more than 600 bytes.
  std::vector<char> buf(4096);
  DWORD n = GetPrivateProfileString("S", nullptr, nullptr, buf.data(), buf.size(), Ini().c_str());
  int count = 0;
  // Each name brings one NUL and the closing one is not in n, so the NULs count the keys: 4
  // threads times 25.
  for (DWORD i = 0; i < n; ++i) count += buf[i] == '\0';
  EXPECT_EQ(count, 100);
}

}  // namespace
