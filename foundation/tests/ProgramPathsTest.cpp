/*
 * Checks how a folder kind, for some kinds together with a market code, becomes a path under the
 * program folder, and how folders are created, deleted and registered and file names cleaned. The
 * fixture supplies a program folder whose Windows form is m_dir; Win builds Windows paths inside
 * it, while HostExists and WriteHostFile reach the same folder from the host side. The program
 * folder and the profile's data folder are kept for the process, so a new value shows only after
 * ResetProgramDirCaches.
 */
#include "foundation/ProgramPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ProgramFolderFixture.h"

namespace {

class ProgramPathsTest : public ProgramFolderTest {};

TEST_F(ProgramPathsTest, FoldersByKindAreCreatedOnFirstUse) {
  // In these cases the market picks the folder for kinds 0 and 27: kind 0 gives HQBlock with
  // 0x1101, WHBlock with 0x8100, and plain Block with 0x5000 or 0. Kinds -1, 9 and 29 land in
  // Default.
  struct Case {
    int kind, market;
    const char* folder;
  } cases[] = {
      {0, 0x1101, "HQBlock\\"}, {0, 0x8100, "WHBlock\\"},  {0, 0x5000, "Block\\"},
      {0, 0, "Block\\"},        {27, 0x2001, "GGBlock\\"}, {27, 0x4000, "QHBlock\\"},
      {1, 0, "SaveDrawInfo\\"}, {4, 0, "Setting\\"},       {9, 0, "Default\\"},
      {-1, 0, "Default\\"},     {29, 0, "Default\\"},      {19, 0, "InitDat\\"},
      {28, 0, "Face\\"},        {23, 0, "ExternDll\\"},
  };
  for (const Case& c : cases) {
    CString path = GetSpecialPath(c.kind, c.market);
    EXPECT_EQ(std::string((LPCSTR)path), m_dir + c.folder) << c.kind;
    std::string host = c.folder;
    host.pop_back();
    EXPECT_TRUE(HostExists(host)) << c.folder;
  }
  CString out;
  GetSpecialPath(out, 0, 0x1101);
  EXPECT_EQ(out.Right(8), "HQBlock\\");
}

TEST_F(ProgramPathsTest, KindSeventeenIsAFileAndElevenIsNotCreated) {
  EXPECT_EQ(std::string((LPCSTR)GetSpecialPath(17)), m_dir + "UserDefineIndex\\UserDefineIndex.dat");
  EXPECT_TRUE(HostExists("UserDefineIndex"));
  EXPECT_FALSE(HostExists("UserDefineIndex/UserDefineIndex.dat"));
  // No application object here: nothing is cached and nothing created.
  EXPECT_TRUE(GetSpecialPath(11).IsEmpty());
}

TEST_F(ProgramPathsTest, MarketPointerFormTakesTheKindAsASignedByte) {
  WORD market = 0x1101;
  EXPECT_EQ(GetSpecialPathOfMarket(0x100, &market).Right(8), "HQBlock\\");  // 0x100 -> kind 0
  EXPECT_EQ(GetSpecialPathOfMarket(0xFF, &market).Right(8), "Default\\");   // -1
  // A null market gives an empty path even for kind 4, which the by-value form resolves to Setting
  // without a market.
  EXPECT_TRUE(GetSpecialPathOfMarket(4, nullptr).IsEmpty());
}

TEST_F(ProgramPathsTest, CreatesWholePathsLevelByLevel) {
  std::string a = Win("a");
  ASSERT_TRUE(CreatePathFolders(a.c_str(), FALSE));
  EXPECT_TRUE(HostExists("a"));
  EXPECT_TRUE(CreatePathFolders(Win("a\\b\\c").c_str(), TRUE));
  EXPECT_TRUE(HostExists("a/b/c"));
  EXPECT_TRUE(CreatePathFoldersAlt(Win("a\\b\\c").c_str(), TRUE));  // exists: nothing to do
  // Without the flag only one level is tried, and the answer is still 1.
  EXPECT_TRUE(CreatePathFolders(Win("x\\y").c_str(), FALSE));
  EXPECT_FALSE(HostExists("x"));
  // A file in the way cannot become a folder.
  WriteHostFile("f", "data");
  EXPECT_FALSE(CreatePathFolders(Win("f\\g").c_str(), TRUE));
}

TEST_F(ProgramPathsTest, DeletesTreesAndStopsAtAFileItCannotDelete) {
  WriteHostFile("t/one.txt", "1");
  WriteHostFile("t/sub/two.txt", "2");
  EXPECT_TRUE(DeleteFolderTree(Win("t\\").c_str()));
  EXPECT_FALSE(HostExists("t"));
  EXPECT_TRUE(DeleteFolderTree(Win("t").c_str()));  // missing: nothing to delete
  EXPECT_FALSE(DeleteFolderTree(""));

  WriteHostFile("r/locked.txt", "1");
  // Windows refuses to delete a read-only file, which makes the tree deletion fail; the attribute
  // is cleared again below so that the file can be removed afterwards.
  ASSERT_TRUE(SetFileAttributes(Win("r\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(DeleteFolderTree(Win("r").c_str()));
  EXPECT_TRUE(HostExists("r/locked.txt"));
  SetFileAttributes(Win("r\\locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);

  WriteHostFile("single.txt", "1");
  EXPECT_TRUE(DeleteFolderTree(Win("single.txt").c_str()));
  EXPECT_FALSE(HostExists("single.txt"));
}

// The extension survives the cut: x?y.txt keeps x, drops ?y and gets .txt back, while a<b>c|d has
// no extension and ends as a. The folder part stays, and the result is TRUE even when nothing had
// to change.
TEST(SanitizeFileName, CutsTheNameAtItsFirstForbiddenCharacter) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"C:\\data\\x?y.txt", "C:\\data\\x.txt"},
               {"C:\\data\\plain.txt", "C:\\data\\plain.txt"},
               {"b*c", "b"},
               {"C:\\d\\a<b>c|d", "C:\\d\\a"},
               {"C:\\d\\na\"me.blk", "C:\\d\\na.blk"}};
  for (const Case& c : cases) {
    CString path = c.in;
    EXPECT_TRUE(SanitizeFileName(path));
    EXPECT_STREQ(path, c.out) << c.in;
  }
}

TEST(GetSelfBackupZipName, NamesTheBackedUpFolders) {
  EXPECT_STREQ(GetSelfBackupZipName(27), "selfBlock.zip");
  EXPECT_STREQ(GetSelfBackupZipName(4), "_selfSetting.zip");
  EXPECT_STREQ(GetSelfBackupZipName(28), "_selfFace.zip");
  EXPECT_STREQ(GetSelfBackupZipName(0), "");
}

TEST_F(ProgramPathsTest, RegisteredFoldersKeepTheFirstEntryOfAnId) {
  CFolderMap map;
  FolderEntry e = RegisterFolderEntry(7, "mine", "Reg", &map, m_dir.c_str());
  EXPECT_EQ(std::string((LPCSTR)e.path), m_dir + "Reg\\");
  EXPECT_TRUE(HostExists("Reg"));
  // Id 7 is already in the map, so the stored entry comes back and the new name and folder are
  // ignored.
  FolderEntry again = RegisterFolderEntry(7, "other", "Other", &map, m_dir.c_str());
  EXPECT_STREQ(again.name, "mine");
  EXPECT_FALSE(HostExists("Other"));
  EXPECT_TRUE(GetRegisteredFolder(12345).IsEmpty());
}

TEST_F(ProgramPathsTest, ProgramFolderIsKept) {
  EXPECT_EQ(std::string((LPCSTR)GetProgramDir()), m_dir);
  CString out;
  GetProgramDir(out);
  EXPECT_EQ(std::string((LPCSTR)out), m_dir);
  EXPECT_FALSE(InitProgramDir());
  // Computed from the module when nothing was set.
  ResetProgramDirCaches();
  // Just the closing backslash is checked, as the module's folder depends on where the test
  // program lies.
  EXPECT_EQ(GetProgramDir().Right(1), "\\");
  EXPECT_EQ(GetExeDir().Right(1), "\\");
}

}  // namespace

namespace {

// An application object whose profile is an ini file of the test's folder.
class AppProfileTest : public ProgramFolderTest {
protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    m_profile = Win("Setting\\Merowlind.ini");
    // MFC's CWinApp releases this string with free, so the old one is freed here and the new one
    // must come from malloc; size() + 1 takes in the terminator.
    std::free((void*)m_app.m_pszProfileName);
    char* copy = (char*)std::malloc(m_profile.size() + 1);
    std::memcpy(copy, m_profile.c_str(), m_profile.size() + 1);
    m_app.m_pszProfileName = copy;
    m_folder.MakeFolder("Setting");
  }
  CWinApp m_app{"Merowlind"};
  std::string m_profile;
};

// Without a profile entry the default comes back as a relative path and no folder is created. The
// entry written afterwards has no effect until the caches are reset, and then D:\info gains its
// closing backslash.
TEST_F(AppProfileTest, InformationDataFolderComesFromTheProfileOnce) {
  EXPECT_STREQ(GetSpecialPath(SF_INFODATA_PROFILE), "wsat\\");
  EXPECT_FALSE(HostExists("wsat"));
  m_app.WriteProfileString("数据读取路径", "当前缺省资讯数据路径", "D:\\info");
  EXPECT_STREQ(GetSpecialPath(SF_INFODATA_PROFILE), "wsat\\");  // kept for the process
  ResetProgramDirCaches();
  EXPECT_STREQ(GetSpecialPath(SF_INFODATA_PROFILE), "D:\\info\\");
}

}  // namespace
