// A chosen install path becomes the list of packages to read, and one file its reader.
#include "LocalDataFixture.h"
#include "localdata/DadPackageReader.h"
#include "localdata/DownloadInstaller.h"
#include "localdata/KvtPackageReader.h"

#include <memory>

class DownloadInstallerTest : public LocalDataTest {};

// With a list given, the call returns no reader and fills the list instead. A last folder named
// "data" without an ending backslash becomes the two day folders below it; with the backslash, or
// with no folder before it, it stays one entry. Other folders just get the backslash, and a zip
// that is no archive adds nothing.
TEST_F(DownloadInstallerTest, PackagePathsBecomeTheFilesToInstall) {
  m_folder.Write("notzip.zip", "plain text, no archive");
  struct Case {
    std::string path;
    std::vector<std::string> files;
  } cases[] = {
      {"D:\\pack\\SH.dad", {"D:\\pack\\SH.dad"}},
      {"D:\\pack\\SZ.KVT", {"D:\\pack\\SZ.KVT"}},
      {"D:\\pack\\read.me", {"D:\\pack\\read.me"}},
      {"D:\\history\\data", {"D:\\history\\data\\shase\\DAY\\", "D:\\history\\data\\sznse\\DAY\\"}},
      {"D:\\history\\DATA\\", {"D:\\history\\DATA\\"}},
      {"D:\\history\\day", {"D:\\history\\day\\"}},
      {"DATA", {"DATA\\"}},
      {m_folder.Windows("notzip.zip"), {}},
  };
  for (const Case& c : cases) {
    CStringArray list;
    // Starts at a value other than CLASSIFY_DAY, so the check proves that the call sets it.
    int classification = -1;
    EXPECT_EQ(ClassifyDownloadedPath(c.path.c_str(), classification, &list), nullptr);
    EXPECT_EQ(classification, CLASSIFY_DAY) << c.path;
    std::vector<std::string> got;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) got.push_back((LPCSTR)list[i]);
    EXPECT_EQ(got, c.files) << c.path;
  }
}

TEST_F(DownloadInstallerTest, OneFileGetsItsReader) {
  int classification = 0;
  // Without a list the caller gets a new reader and owns it, hence the unique_ptr.
  std::unique_ptr<CKLineSource> dad(ClassifyDownloadedPath("x.dad", classification, nullptr));
  EXPECT_NE(dynamic_cast<CDadPackageReader*>(dad.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CKvtPackageReader*>(dad.get()), nullptr);
  std::unique_ptr<CKLineSource> kvt(ClassifyDownloadedPath("x.Kvt", classification, nullptr));
  EXPECT_NE(dynamic_cast<CKvtPackageReader*>(kvt.get()), nullptr);
  EXPECT_EQ(classification, CLASSIFY_DAY);

  EXPECT_EQ(ClassifyDownloadedPath("x.txt", classification, nullptr), nullptr);
  // An unknown extension gives no reader and is marked by adding CLASSIFY_OTHER to the day value.
  EXPECT_EQ(classification, CLASSIFY_DAY + CLASSIFY_OTHER);

  struct FolderSource : CKLineSource {
    bool Open(CString, int*) override { return true; }
    CDataBuffer* ReadKLines(const RequestHead*, int) override { return nullptr; }
  } folder;
  // The folder source is registered by address and handed back as the same object, not as a new
  // one. The caller must not delete it, and it has to be unregistered before this local object
  // ends.
  SetFolderKLineSource(&folder);
  EXPECT_EQ(ClassifyDownloadedPath("D:\\data", classification, nullptr), &folder);
  EXPECT_EQ(classification, CLASSIFY_DAY + CLASSIFY_FOLDER);
  SetFolderKLineSource(nullptr);
}

TEST_F(DownloadInstallerTest, UnpackingEmptiesTheTemporaryFolderFirst) {
  m_folder.MakeFolder("$&Temp^");
  m_folder.Write("$&Temp^/left.dad", "from an earlier job");
  m_folder.Write("broken.zip", "PK\x03\x04 but cut short");
  CStringArray list;
  list.Add("kept");
  EXPECT_EQ(UnzipToTemp(m_folder.Windows("broken.zip").c_str(), list), 1);
  // The old package goes even though the archive is cut short, so it cannot be taken for a part of
  // the new job. The folder itself stays.
  EXPECT_FALSE(m_folder.Exists("$&Temp^/left.dad"));
  EXPECT_TRUE(m_folder.Exists("$&Temp^"));
}
