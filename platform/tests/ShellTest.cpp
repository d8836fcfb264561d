/*
 * Runs the shell calls against a temporary folder and compares the results with what lies on disk.
 * Folder asks the component for a special folder, while Home works out the expected answer
 * independently from the fixture's m_dir. MakeLink writes a link through one COM object, and the
 * tests then read the file as raw bytes or load it into a second object. Text passes through in
 * three forms: GBK for narrow calls, UTF-8 for Linux names and wide strings for IPersistFile, so a
 * comparison has to bring both sides to the same form first.
 */
#include "win32/Windows.h"
#include "win32/Paths.h"
#include "testing/TempFolder.h"
#include "Utf8Text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Linux file names are UTF-8, while narrow literals here are GBK.
// The temporary folder's "home" holds the special folders.
class ShellTest : public ::testing::Test {
protected:

  std::string Folder(int csidl) {
    // Starts non-empty so that a call which reports success without writing a path shows up in the
    // caller's comparison.
    char path[MAX_PATH] = "stale";
    EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, path, csidl, FALSE)) << csidl;
    return path;
  }
  std::string Home(const std::string& relativeUtf8) {
    // The name goes in as UTF-8 and comes back as a Windows path, the form Folder returns. GBK
    // text passed here would name another folder.
    return platform::WindowsPathFromLinux(m_dir.Linux("home/" + relativeUtf8));
  }

  // Creates a link the way callers do: through the component, saved under a wide name.
  HRESULT MakeLink(const std::string& linkPath, const char* target, const char* arguments = nullptr,
                   const char* description = nullptr, const char* workingDir = nullptr) {
    IShellLink* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink, (void**)&link);
    if (FAILED(hr)) return hr;
    // The setters' results are not looked at: the returned code tells of creation, the interface
    // query or Save. A null optional argument leaves its setter uncalled, so that text stays unset
    // in the link.
    link->SetPath(target);
    if (arguments) link->SetArguments(arguments);
    if (description) link->SetDescription(description);
    if (workingDir) link->SetWorkingDirectory(workingDir);
    IPersistFile* file = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, (void**)&file);
    if (SUCCEEDED(hr)) {
      hr = file->Save(Wide(linkPath).c_str(), TRUE);
      // QueryInterface added a reference of its own, so the file and the link are each released
      // once.
      file->Release();
    }
    link->Release();
    return hr;
  }
  static std::wstring Wide(const std::string& gbk) {
    WCHAR wide[MAX_PATH] = {};
    // The length -1 converts up to and including the terminator. CP_ACP has to mean GBK here, or
    // the Chinese names would turn into different ones.
    MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), -1, wide, MAX_PATH);
    return wide;
  }

  platform::TempFolder m_dir;
};

TEST_F(ShellTest, SpecialFoldersAreTheXdgFoldersMadeOnDemand) {
  struct Case {
    int csidl;
    const char* relative;
  } cases[] = {
      {CSIDL_DESKTOP, "Desktop"},
      {CSIDL_DESKTOPDIRECTORY, "Desktop"},
      {CSIDL_PROGRAMS, ".local/share/applications"},
      {CSIDL_STARTMENU | CSIDL_FLAG_CREATE, ".local/share/applications"},
      {CSIDL_COMMON_PROGRAMS, ".local/share/applications"},
      {CSIDL_STARTUP, ".config/autostart"},
      {CSIDL_PERSONAL, "Documents"},
      {CSIDL_APPDATA, ".local/share"},
      {CSIDL_LOCAL_APPDATA, ".local/share"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Folder(c.csidl), Home(c.relative)) << c.csidl;
    // Folder passes FALSE for creation, yet the folder must exist now, so the lookup itself makes
    // it. This check has to come after that call.
    EXPECT_TRUE(m_dir.Exists(std::string("home/") + c.relative)) << c.relative;
    char path[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPath(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::string(path), Home(c.relative));
  }
}

TEST_F(ShellTest, DesktopFollowsTheUserDirsFile) {
  m_dir.MakeFolder("home");
  m_dir.MakeFolder("home/.config");
  m_dir.Write("home/.config/user-dirs.dirs",
              U8(u8"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_TEMPLATES_DIR=\"/elsewhere\"\n"));
  // $HOME in the file must expand to the test's home. Home takes the name as UTF-8 and
  // m_dir.Windows takes it as GBK; both must give the same path.
  EXPECT_EQ(Folder(CSIDL_DESKTOP), Home(U8(u8"桌面")));
  EXPECT_EQ(Folder(CSIDL_DESKTOP), m_dir.Windows("home\\桌面"));
  EXPECT_TRUE(m_dir.Exists(U8(u8"home/桌面")));
  // The file has no entry for documents, so the default name still applies.
  EXPECT_EQ(Folder(CSIDL_PERSONAL), Home("Documents"));
}

TEST_F(ShellTest, FoldersWithoutCounterpartFail) {
  char path[MAX_PATH] = "stale";
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x0006 /* favourites */, TRUE));
  // A failed lookup empties the buffer instead of leaving the earlier "stale" in it.
  EXPECT_STREQ(path, "");
  EXPECT_EQ(SHGetFolderPath(nullptr, 0x0006, nullptr, 0, path), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPath(nullptr, CSIDL_DESKTOP, nullptr, 0, nullptr), E_INVALIDARG);
  // A file where the folder should be: the folder cannot be made.
  m_dir.MakeFolder("home");
  m_dir.Write("home/Documents", "x");
  EXPECT_EQ(SHGetFolderPath(nullptr, CSIDL_PERSONAL, nullptr, 0, path), E_FAIL);
}

TEST_F(ShellTest, LinkFileHasTheShellLinkLayout) {
  const std::string target = m_dir.Windows("app.exe");
  m_dir.Write("app.exe", "MZ");
  ASSERT_EQ(MakeLink(m_dir.Windows("a.lnk"), target.c_str()), S_OK);
  const std::string bytes = m_dir.Read("a.lnk");
  // Stops the test on a short file before the fixed offsets below are read.
  ASSERT_GE(bytes.size(), 76u + 28 + 17 + target.size() + 2 + 4);
  // The first four bytes are the little-endian header size, 0x4C = 76, which is why the next block
  // is read from byte 76. The other 16 are the class id.
  static const unsigned char head[20] = {0x4C, 0, 0, 0, 0x01, 0x14, 0x02, 0, 0, 0, 0, 0,
                                         0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
  DWORD flags = 0, show = 0, infoSize = 0, baseOffset = 0;
  std::memcpy(&flags, &bytes[20], 4);
  std::memcpy(&show, &bytes[60], 4);
  EXPECT_EQ(flags, 0x82u);  // link info, unicode texts
  EXPECT_EQ(show, 1u);
  std::memcpy(&infoSize, &bytes[76], 4);
  std::memcpy(&baseOffset, &bytes[76 + 16], 4);
  // The offset counts from the start of the link info, not of the file, and the path ends at its
  // zero byte.
  EXPECT_EQ(std::string(&bytes[76 + baseOffset]), target);
  // No optional texts were set, so nothing stands between the link info and the four closing zero
  // bytes.
  EXPECT_EQ(bytes.size(), 76 + infoSize + 4);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
  EXPECT_FALSE(m_dir.Exists("a.desktop"));  // an ordinary folder gets only the link
}

TEST_F(ShellTest, LinkReadsBackWhatWasSaved) {
  const std::string target = m_dir.Windows("行情\\app.exe");
  ASSERT_EQ(MakeLink(m_dir.Windows("b.lnk"), target.c_str(), "-q \"数据 目录\"", "行情终端", m_dir.Windows("行情").c_str()),
            S_OK);
  IShellLink* link = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink, (void**)&link), S_OK);
  IPersistFile* file = nullptr;
  ASSERT_EQ(link->QueryInterface(IID_IPersistFile, (void**)&file), S_OK);
  // Loads into a fresh object, so the values below can only have come from the file.
  ASSERT_EQ(file->Load(Wide(m_dir.Windows("b.lnk")).c_str(), STGM_READ), S_OK);
  char text[MAX_PATH] = {};
  EXPECT_EQ(link->GetPath(text, MAX_PATH, nullptr, 0), S_OK);
  EXPECT_EQ(std::string(text), target);
  link->GetArguments(text, MAX_PATH);
  EXPECT_STREQ(text, "-q \"数据 目录\"");
  link->GetDescription(text, MAX_PATH);
  EXPECT_STREQ(text, "行情终端");
  link->GetWorkingDirectory(text, MAX_PATH);
  EXPECT_EQ(std::string(text), m_dir.Windows("行情"));
  // S_FALSE is a success code, so a SUCCEEDED test would not tell a missing target from a found
  // one.
  EXPECT_EQ(link->Resolve(nullptr, SLR_NO_UI), S_FALSE);  // the target does not exist
  LPOLESTR current = nullptr;
  EXPECT_EQ(file->GetCurFile(&current), S_OK);
  EXPECT_EQ(std::wstring(current), Wide(m_dir.Windows("b.lnk")));
  // GetCurFile hands over memory that the caller must free.
  CoTaskMemFree(current);
  file->Release();
  link->Release();
}

TEST_F(ShellTest, DamagedOrMissingLinksAreRefused) {
  ASSERT_EQ(MakeLink(m_dir.Windows("c.lnk"), m_dir.Windows("x.exe").c_str(), "-a", "d"), S_OK);
  const std::string whole = m_dir.Read("c.lnk");
  IShellLink* link = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink, (void**)&link), S_OK);
  IPersistFile* file = nullptr;
  ASSERT_EQ(link->QueryInterface(IID_IPersistFile, (void**)&file), S_OK);
  // Every cut before the texts end is refused; only the closing block may be missing.
  for (size_t cut = 0; cut + 4 < whole.size(); ++cut) {
    // For a 200-byte file the last cut is 195, one byte short of where the texts end at 196.
    m_dir.Write("cut.lnk", whole.substr(0, cut));
    EXPECT_EQ(file->Load(Wide(m_dir.Windows("cut.lnk")).c_str(), STGM_READ), E_FAIL) << cut;
  }
  std::string wrongClass = whole;
  // Byte 4 is the first of the class id, just after the header size. The rest stays intact, so the
  // refusal must come from the class check.
  wrongClass[4] ^= 1;
  m_dir.Write("class.lnk", wrongClass);
  EXPECT_EQ(file->Load(Wide(m_dir.Windows("class.lnk")).c_str(), STGM_READ), E_FAIL);
  EXPECT_TRUE(FAILED(file->Load(Wide(m_dir.Windows("none.lnk")).c_str(), STGM_READ)));
  EXPECT_EQ(file->Save(Wide(m_dir.Windows("no\\such\\d.lnk")).c_str(), TRUE), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  // Save must not make missing parent folders on its way to failing.
  EXPECT_FALSE(m_dir.Exists("no"));
  file->Release();
  link->Release();
}

TEST_F(ShellTest, ComRefusesWhatItDoesNotOffer) {
  const CLSID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  // Points at itself merely to be non-null, so the null check below proves that the failed call
  // cleared it.
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, other, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink, nullptr), E_POINTER);
}

TEST_F(ShellTest, LinksOnTheDesktopOrInTheMenuAlsoGetADesktopEntry) {
  m_dir.Write("my app$.exe", "#!/bin/sh\n");
  // The execute bit makes this target an Application entry; readme.txt, left without it, becomes a
  // Link entry.
  chmod(m_dir.Linux("my app$.exe").c_str(), 0755);
  m_dir.Write("readme.txt", "x");
  // These lookups also create both folders, which the subfolder and the links below need.
  const std::string desktop = Folder(CSIDL_DESKTOP), menu = Folder(CSIDL_PROGRAMS);
  ASSERT_TRUE(CreateDirectory((menu + "\\行情").c_str(), nullptr));
  ASSERT_EQ(MakeLink(desktop + "\\行情终端.lnk", m_dir.Windows("my app$.exe").c_str(), "-x 100% a\\b", "终端\n说明"), S_OK);
  ASSERT_EQ(MakeLink(menu + "\\行情\\说明.lnk", m_dir.Windows("readme.txt").c_str()), S_OK);

  const std::string program = m_dir.Read(U8(u8"home/Desktop/行情终端.desktop"));
  EXPECT_NE(program.find("Type=Application\n"), std::string::npos);
  EXPECT_NE(program.find(U8(u8"Name=行情终端\n")), std::string::npos);
  EXPECT_NE(program.find(U8(u8"Comment=终端\\n说明\n")), std::string::npos);
  // Each argument is quoted by itself and escaped twice, first for the quotes and then for the
  // file's string values. So $ becomes \$ and then \\$, and the single backslash in a\b becomes
  // two and then four. A percent sign is doubled, giving 100%%.
  EXPECT_NE(program.find("Exec=\"" + m_dir.LinuxPath() + "/my app\\\\$.exe" + "\" \"-x\" \"100%%\" \"a\\\\\\\\b\"\n"), std::string::npos)
      << program;
  struct stat st;
  ASSERT_EQ(stat(m_dir.Linux(U8(u8"home/Desktop/行情终端.desktop")).c_str(), &st), 0);
  // The entry itself must be executable by its owner, not just the program it starts.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  // The entry is an addition: the link stays beside it.
  EXPECT_TRUE(m_dir.Exists(U8(u8"home/Desktop/行情终端.lnk")));

  const std::string document = m_dir.Read(U8(u8"home/.local/share/applications/行情/说明.desktop"));
  EXPECT_NE(document.find("Type=Link\nURL=file://" + m_dir.Linux("readme.txt") + "\n"), std::string::npos) << document;
}

TEST_F(ShellTest, ChangeNoticeTouchesNothingOnDisk) {
  // Nothing on Linux listens for shell change notices: the call is taken and leaves the named
  // path and the user's folders as they were, whatever items it carries.
  const std::string named = m_dir.Linux("noticed.txt");
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSHNOWAIT, nullptr, nullptr);
  const std::string windows = "Z:" + named;
  SHChangeNotify(SHCNE_CREATE, SHCNF_PATH, windows.c_str(), nullptr);
  SHChangeNotify(SHCNE_DELETE, SHCNF_PATH, "", "Z:\\");
  // The file was never written, so its absence shows that the create notice did not make one.
  EXPECT_FALSE(m_dir.Exists("noticed.txt"));
}

}  // namespace
