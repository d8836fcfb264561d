/*
 * Checks where the local data roots and file names end up and how the small file helpers treat odd
 * input. The path tests compare plain strings with the fixture's folder, so the fixture has to
 * have set up the roots before a test body runs. Several checks look at the disk as well, because
 * setting the roots and asking for a file name also create folders. The last tests follow open
 * files: who owns the CFile, where its position stands and when the link closes it.
 */
#include "LocalDataFixture.h"
#include "foundation/IniAccess.h"
#include "foundation/FileRoutines.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/StoreFile.h"

#include <fstream>

class LocalDataPathsTest : public LocalDataTest {};

TEST_F(LocalDataPathsTest, EmptyRootsFallBackToTheProgramFolderAndKeepTheKeys) {
  EXPECT_EQ(GetDataRoot(), CString(m_folder.Windows("data\\").c_str()));
  EXPECT_EQ(GetIntradayRoot(), CString(m_folder.Windows("VOZE\\dat\\").c_str()));
  EXPECT_EQ(Relative(GetInfoRoot()), "InfoData\\wsat\\");
  for (const char* folder : {"data/qsinfo", "data/OTHER", "VOZE/dat", "InfoData/wsat/SHASE/F10",
                             "InfoData/wsat/SZNSE/INFO1", "InfoData/wsat/spec"})
    EXPECT_TRUE(m_folder.Exists(folder)) << folder;
  // The key names are counted, not their values. A fallback that dropped one of the two keys from
  // the section would leave a count below 2.
  const CString profile = GetSpecialPath(SF_SETTING) + "Merowlind.ini";
  CStringArray keys;
  ASSERT_TRUE(ReadProfileSectionKeys(DATA_ROOT_SECTION, keys, profile));
  EXPECT_EQ(keys.GetSize(), 2);
}

TEST_F(LocalDataPathsTest, ARootWithoutBackslashGetsOne) {
  // The order matters: the roots are reset, the key is written, and InitLocalDataRoots then takes
  // what the profile holds at that moment.
  ResetLocalDataRoots();
  WriteProfileStringValue(DATA_ROOT_SECTION, DATA_ROOT_KEY, m_folder.Windows("elsewhere").c_str(),
                          GetSpecialPath(SF_SETTING) + "Merowlind.ini");
  InitLocalDataRoots();
  EXPECT_EQ(GetDataRoot(), CString(m_folder.Windows("elsewhere\\").c_str()));
  EXPECT_TRUE(m_folder.Exists("elsewhere/OTHER"));
}

// The low byte takes part in the choice: 0x1101 has a name, while 0x1140 of the same high byte has
// none. A type without a name comes back as its four hexadecimal digits, as 0x7000 does.
TEST_F(LocalDataPathsTest, MarketFolderNames) {
  const struct {
    WORD type;
    const char* name;
  } cases[] = {
      {0x1101, "国内股票-上证证券"}, {0x1200, "国内股票-深证证券"}, {0x2300, "港股-指数市场"},
      {0x4503, "期货-股指期货"},     {0x4620, "期货-大连套利"},     {0x51B0, "国际指数-马来西亚"},
      {0x5C00, "外盘-LIBOR"},        {0x8200, "外汇-交叉汇率"},     {0x7000, "7000"},
      {0x1140, "1140"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetMarketDisplayName(c.type), CString(c.name)) << std::hex << c.type;
}

// The multiplier picks the period folder: type 16 goes to week with 7 and to day with 1, type 48
// with 12 goes to min60. A caller's folder replaces the market folder. There type 16 in mode 0 is
// the bare code, mode 2 adds the day folder and extension, and type 192 gets a subfolder for 5 but
// none for 1. Type 0x0205 yields only a folder, 0x0B03 one file shared by the codes, and the
// unlisted 0x0777 the bare code in the market folder.
TEST_F(LocalDataPathsTest, FileNamesByTypeMultiplierAndMode) {
  const CodeInfo sh = Code(0x1101, "600000");
  const CodeInfo sz = Code(0x1201, "000001");
  const CString caller = m_folder.Windows("mine\\").c_str();
  const struct {
    const CodeInfo* code;
    WORD type;
    int mode;
    bool callerFolder;
    SHORT multiplier;
    const char* expected;  // below the program folder
  } cases[] = {
      {&sh, 16, 0, false, 7, "data\\国内股票-上证证券\\week\\600000.week"},
      {&sh, 16, 0, false, 1, "data\\国内股票-上证证券\\day\\600000.day"},
      {&sh, 16, 0, true, 1, "mine\\600000"},
      {&sh, 16, 2, true, 1, "mine\\day\\600000.day"},
      {&sh, 48, 0, false, 12, "data\\国内股票-上证证券\\min60\\600000.60"},
      {&sh, 192, 0, false, 1, "data\\国内股票-上证证券\\min1\\600000.nmn"},
      {&sh, 192, 0, true, 5, "mine\\min5\\600000.nmn5"},
      {&sh, 192, 0, true, 1, "mine\\600000.nmn"},
      {&sz, 0x0305, 0, false, 0, "data\\国内股票-深证证券\\TICK\\000001.tik"},
      {&sz, 0x0305, 1, true, 0, "mine\\0001.tik"},
      {&sz, 0x0602, 0, false, 0, "data\\国内股票-深证证券\\tend\\000001.bso"},
      {&sz, 0x0205, 0, false, 0, "data\\国内股票-深证证券\\OTHER\\"},
      {&sz, 0x0B03, 0, false, 0, "data\\qvNew.txt"},
      {&sz, 0x0777, 0, false, 0, "data\\国内股票-深证证券\\000001"},
  };
  for (const auto& c : cases) {
    const CString path = GetLocalDataFileName(c.code, c.type, c.mode, c.callerFolder ? caller : CString(), &c.multiplier);
    EXPECT_EQ(Relative(path), c.expected);
  }
  // Building a name also creates its folder: the test body writes no file, yet these two folders
  // exist afterwards.
  EXPECT_TRUE(m_folder.Exists(Disk(GetMarketFolder(0x1101) + "week")));
  EXPECT_TRUE(m_folder.Exists("mine/min5"));
  // The shortened stem is what mode 1 used above for 0001.tik, while mode 0 kept the six
  // characters of 000001.
  EXPECT_EQ(GetCodeFileStem(sz), "0001");
  EXPECT_EQ(GetCodeFileStem(sh), "600000");
}

TEST_F(LocalDataPathsTest, TrailingBlanksOfTheFolderAreTrimmedOnlyAtTheEnd) {
  const CodeInfo blank = Code(0x1101, "6000");
  SHORT one = 1;
  // A code of four characters ends the name at once, with no padding after it.
  EXPECT_EQ(GetLocalDataFileName(&blank, 16, 0, "x\\", &one), "x\\6000");
  // Without a code the result is the folder alone, and its two trailing blanks are gone.
  EXPECT_EQ(GetLocalDataFileName(nullptr, 16, 0, "x\\y  ", &one), "x\\y");
}

// A download's name keeps a GBK character whose second byte is a backslash (0x5C in "\xD7\x5C").
TEST_F(LocalDataPathsTest, TheFileNameAfterTheLastSeparatorKeepsWholeCharacters) {
  // In the last case the separator is the backslash after x. A search by single bytes would stop
  // at the 0x5C inside the first character and return only the four letters and two bytes behind
  // it. A path that ends in a separator has an empty name.
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"a\\b\\c.dat", "c.dat"}, {"a/b.dat", "b.dat"}, {"c.dat", "c.dat"}, {"a\\", ""},
      {"x\\\xD7\x5C\xB1\xED.txt", "\xD7\x5C\xB1\xED.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.path), CString(c.name)) << c.path;
}

TEST_F(LocalDataPathsTest, ExtensionsAndSignatures) {
  // The comparison ignores case and a trailing blank in the path.
  EXPECT_TRUE(HasFileExtension("a\\b.DAD ", "dad"));
  EXPECT_FALSE(HasFileExtension("a\\b", "dad"));
  // The file is a signature with filler behind it, so IsZipArchive has to decide by the head of
  // the file. A file shorter than the signature and a missing file both count as no archive.
  m_folder.Write("z.zip", std::string("PK\x03\x04rest", 8));
  m_folder.Write("short.zip", "PK");
  m_folder.Write("p.pkg", std::string("\xCA\xD7\xB5\xFF", 4));
  EXPECT_TRUE(IsZipArchive(m_folder.Windows("z.zip").c_str()));
  EXPECT_FALSE(IsZipArchive(m_folder.Windows("short.zip").c_str()));
  EXPECT_FALSE(IsZipArchive(m_folder.Windows("missing.zip").c_str()));
  EXPECT_TRUE(HasPackageMagic(m_folder.Windows("p.pkg").c_str()));
  EXPECT_FALSE(UnzipFile(m_folder.Windows("missing.zip").c_str(), m_folder.Windows("").c_str()));
  EXPECT_FALSE(UnzipFile(m_folder.Windows("z.zip").c_str(), m_folder.Windows("no such folder").c_str()));
  EXPECT_FALSE(UnzipFile(m_folder.Windows("z.zip").c_str(), ""));
}

// WriteFileWhole goes through a neighbouring file with the temporary suffix, and the target
// changes only when that file is complete. After a success no temporary file is left.
TEST_F(LocalDataPathsTest, WholeFileWriteKeepsTheOldFileWhenItCannotFinish) {
  const std::string path = m_folder.Windows("f.bin");
  ASSERT_TRUE(WriteFileWhole(path.c_str(), "new", 3));
  EXPECT_EQ(m_folder.Read("f.bin"), "new");
  EXPECT_FALSE(m_folder.Exists(std::string("f.bin") + WHOLE_FILE_TEMP_SUFFIX));
  // A folder in the temporary name's place: nothing can be written, the old file stays.
  m_folder.MakeFolder(std::string("f.bin") + WHOLE_FILE_TEMP_SUFFIX);
  EXPECT_FALSE(WriteFileWhole(path.c_str(), "other", 5));
  EXPECT_EQ(m_folder.Read("f.bin"), "new");
}

TEST_F(LocalDataPathsTest, MarketFoldersAndDataFilesOpen) {
  const CString folder = m_folder.Windows("m\\sub").c_str();
  EXPECT_EQ(CreateMarketDataFolders(folder), folder);
  for (const char* sub : {"m/sub/BASE", "m/sub/TREND", "m/sub/WEIGHT", "m/sub/FINANCE"}) EXPECT_TRUE(m_folder.Exists(sub)) << sub;

  const CString path = m_folder.Windows("m\\f.bin").c_str();
  EXPECT_EQ(OpenDataFile(path, true), nullptr);  // reading needs the file
  // An empty path is refused even when the file may be created.
  EXPECT_EQ(OpenDataFile("", false), nullptr);
  CFile* file = OpenDataFile(path, false);
  ASSERT_NE(file, nullptr);
  file->Write("abc", 3);
  // For a file already open the rewind keeps the same object and moves it to the start, so the
  // read below returns the bytes just written.
  EXPECT_TRUE(RewindDataFile(&file, path));
  char back[3] = {};
  EXPECT_EQ(file->Read(back, 3), 3u);
  EXPECT_EQ(std::string(back, 3), "abc");
  file->Close();
  delete file;
  CFile* again = nullptr;
  // With a null pointer the rewind opens the file by its path and stores a new object, which the
  // caller has to delete.
  EXPECT_TRUE(RewindDataFile(&again, path));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetLength(), 3u);
  delete again;
  EXPECT_EQ(GetDataFileSize(path), 3);
  // A missing file has size 0, so this result alone does not tell it from an empty one.
  EXPECT_EQ(GetDataFileSize(m_folder.Windows("none").c_str()), 0);
}

TEST_F(LocalDataPathsTest, TheLinkKeepsOneDataFileOpenByPath) {
  CLocalDiskLink link;
  const CString first = m_folder.Windows("c\\First.bin").c_str();
  const CString second = m_folder.Windows("c\\second.bin").c_str();
  // The flag starts with the opposite of the expected value, so the call has to write it.
  bool reused = true;
  // The link owns what it returns: the test deletes none of these files.
  CFile* file = link.OpenCachedDataFile(first, &reused, false);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(reused);
  file->Write("abc", 3);

  // The same path in other letters is the same file, its position kept.
  CString upper = first;
  upper.MakeUpper();
  EXPECT_EQ(link.OpenCachedDataFile(upper, &reused, true), file);
  EXPECT_TRUE(reused);
  EXPECT_EQ(file->GetPosition(), 3u);

  // Another path closes the first one; coming back opens it afresh.
  CFile* other = link.OpenCachedDataFile(second, &reused, false);
  // From here on the pointer in file must not be used, because the link has closed that file.
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(reused);
  CFile* back = link.OpenCachedDataFile(first, &reused, true);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(reused);
  EXPECT_EQ(back->GetPosition(), 0u);
  EXPECT_EQ(back->GetLength(), 3u);

  // A file that does not open drops the kept one and is never handed back as reused.
  EXPECT_EQ(link.OpenCachedDataFile(m_folder.Windows("c\\missing.bin").c_str(), &reused, true), nullptr);
  EXPECT_FALSE(reused);
  EXPECT_EQ(link.OpenCachedDataFile(m_folder.Windows("c\\missing.bin").c_str(), &reused, true), nullptr);
  EXPECT_FALSE(reused);
  EXPECT_EQ(link.OpenCachedDataFile("", &reused, false), nullptr);
}
