// Archives unpack through the archive companion, loaded by name.
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

#include "companions/Companions.h"
#include "foundation/ZipDll.h"
#include "foundation/tests/ProgramFolderFixture.h"
#include "win32/LibLoader.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // name, content

class ZipDllTest : public ProgramFolderTest {
protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    RegisterCompanions();
    m_folder.MakeFolder("out");
  }
  // Writes an archive with the given entries (names as stored, '/' or '\' as the test says).
  std::string MakeArchive(const std::string& name, const Entries& entries, bool utf8Names = false) {
    std::string host = Host(name).string();
    zipFile zip = zipOpen64(host.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& [entry, content] : entries) {
      zip_fileinfo info{};
      EXPECT_EQ(zipOpenNewFileInZip4_64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                        Z_DEFAULT_STRATEGY, nullptr, 0, 0, utf8Names ? 0x800 : 0, 0),
                ZIP_OK);
      if (!content.empty()) zipWriteInFileInZip(zip, content.data(), (unsigned)content.size());
      zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return Win(name);
  }
};

TEST_F(ZipDllTest, UnpacksFilesAndFoldersIntoTheDestination) {
  std::string archive = MakeArchive("pack.zip", {{"day/SH600000.day", std::string("\x01\x00\x02", 3)},
                                                 {"readme.txt", "hello"},
                                                 {"empty/", ""}});
  CZipDll zip;
  ASSERT_TRUE(zip.Load());
  EXPECT_NE(zip.UnZip(archive.c_str(), Win("out").c_str()), 0);
  EXPECT_EQ(ReadHostFile("out/day/SH600000.day"), std::string("\x01\x00\x02", 3));
  EXPECT_EQ(ReadHostFile("out/readme.txt"), "hello");
  EXPECT_TRUE(std::filesystem::is_directory(Host("out/empty")));
}

TEST_F(ZipDllTest, ADamagedEntryLeavesTheFileItWouldReplace) {
  std::string archive = MakeArchive("pack.zip", {{"readme.txt", std::string(4000, 'n') + "new text"}});
  std::string bytes = ReadHostFile("pack.zip");
  bytes[30 + 10 + 2] ^= 0x5A;  // inside the entry's compressed data, after its local header and name
  WriteHostFile("pack.zip", bytes);
  m_folder.Write("out/readme.txt", "old text");
  EXPECT_EQ(UnZipArchive(archive.c_str(), Win("out").c_str()), 0);
  EXPECT_EQ(ReadHostFile("out/readme.txt"), "old text");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host("out")), {}), 1);  // no partial file left
}

TEST_F(ZipDllTest, NamesMarkedAsUtf8BecomeTheProgramsNames) {
  const std::string utf8 = reinterpret_cast<const char*>(u8"日线/上证.day");
  std::string archive = MakeArchive("names.zip", {{utf8, "k"}, {"plain.txt", "p"}}, true);
  ASSERT_NE(UnZipArchive(archive.c_str(), Win("out").c_str()), 0);
  // Found through the program's own (GBK) name, which the layer maps to the same file.
  CFileStatus status;
  EXPECT_TRUE(CFile::GetStatus(CString(Win("out\\日线\\上证.day").c_str()), status));
  EXPECT_EQ(status.m_size, 1);
  EXPECT_EQ(ReadHostFile("out/plain.txt"), "p");
}

TEST_F(ZipDllTest, AnEntryLeavingTheFolderRefusesTheWholeArchive) {
  const char* escapes[] = {"../evil.txt", "a/../../evil.txt", "..\\evil.txt", "/tmp/evil.txt",
                           "\\evil.txt", "C:\\evil.txt", "C:evil.txt", "a/ ../evil.txt"};
  for (const char* bad : escapes) {
    SCOPED_TRACE(bad);
    std::string archive = MakeArchive("bad.zip", {{"good.txt", "kept out"}, {bad, "x"}});
    CZipDll zip;
    ASSERT_TRUE(zip.Load());
    EXPECT_EQ(zip.UnZip(archive.c_str(), Win("out").c_str()), 0);
    // Nothing of the archive is written, not even the harmless entry before the bad one.
    EXPECT_FALSE(HostExists("out/good.txt"));
    EXPECT_FALSE(HostExists("evil.txt"));
  }
}

TEST_F(ZipDllTest, UnreadableInputsFailWithZero) {
  std::string archive = MakeArchive("pack.zip", {{"a.txt", "a"}});
  WriteHostFile("notzip.zip", "this is no archive");
  struct Case {
    std::string archive, folder;
  } cases[] = {
      {archive, Win("missing")},         // destination must exist
      {Win("nothing.zip"), Win("out")},  // archive must exist
      {Win("notzip.zip"), Win("out")},   // not an archive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive + " -> " + c.folder);
    EXPECT_EQ(UnZipArchive(c.archive.c_str(), c.folder.c_str()), 0);
  }
  EXPECT_NE(UnZipArchive(archive.c_str(), Win("out").c_str()), 0);
  EXPECT_EQ(ReadHostFile("out/a.txt"), "a");
}

TEST_F(ZipDllTest, AMissingLibraryMakesEveryCallReturnZero) {
  // The process-wide binding keeps the library loaded once a test in this process used it.
  if (GetModuleHandleA("ZipDll.dll")) GTEST_SKIP() << "the archive library is loaded already";
  platform::UnregisterBuiltinModule("ZipDll.dll");
  std::string archive = MakeArchive("pack.zip", {{"a.txt", "a"}});
  CZipDll zip;
  EXPECT_FALSE(zip.Load());
  EXPECT_EQ(zip.UnZip(archive.c_str(), Win("out").c_str()), 0);
  EXPECT_EQ(zip.TevUnzip("a", "b", 0), 0);
  EXPECT_FALSE(HostExists("out/a.txt"));
  RegisterCompanions();
}

}  // namespace
