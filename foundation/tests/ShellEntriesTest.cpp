// Shell links, program groups and resource bytes of the program.
#include <gtest/gtest.h>

#include "foundation/ProgramIcon.h"
#include "foundation/tests/ProgramFolderFixture.h"

namespace {

// The program folder's "home" holds the special folders.
class ShellEntriesTest : public ProgramFolderTest {
protected:
  // A failed lookup is recorded, but the test goes on with an empty path, because an EXPECT does
  // not stop the caller. The FALSE asks the shell not to create a folder that is absent.
  std::string Special(int csidl) {
    char path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, path, csidl, FALSE));
    return path;
  }
  // The target a link file points at, read back through the shell-link component.
  static std::string LinkTarget(const std::string& linkPath) {
    // Failing to create the component, a missing link and a link without a target all give an
    // empty string, so an empty result can stand for "no link there".
    IShellLink* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink, (void**)&link)))
      return "";
    IPersistFile* file = nullptr;
    char target[MAX_PATH] = {};
    WCHAR wide[MAX_PATH] = {};
    // IPersistFile takes wide paths only, while the rest of the test works in the ANSI code page.
    MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
      if (SUCCEEDED(file->Load(wide, STGM_READ))) link->GetPath(target, MAX_PATH, nullptr, 0);
      // The file interface is a second reference to the same object, so it is released separately
      // from link.
      file->Release();
    }
    link->Release();
    return target;
  }
};

TEST_F(ShellEntriesTest, LinkPathWithAnOutPathIsOnlyReported) {
  struct Case {
    const char* folder;
    std::string expected;
  } cases[] = {
      {"#2", Special(CSIDL_DESKTOPDIRECTORY) + "\\行情.lnk"},
      {"#1", Special(CSIDL_PROGRAMS) + "\\行情.lnk"},
      {"#3", "#3\\行情.lnk"},
      {"D:\\links", "D:\\links\\行情.lnk"},
      {"", "行情.lnk"},
  };
  for (const Case& c : cases) {
    // The old text must be replaced in each case. Only #1 and #2 are turned into special folders;
    // #3 is kept as an ordinary folder name, and an empty folder adds no leading backslash.
    CString out = "stale";
    EXPECT_EQ(CreateShellLink(c.folder, "行情.lnk", Win("Merowlind.exe").c_str(), &out), 1) << c.folder;
    EXPECT_EQ(std::string((LPCSTR)out), c.expected);
  }
  EXPECT_FALSE(HostExists("home/Desktop/行情.lnk"));
  EXPECT_EQ(LinkTarget(Special(CSIDL_DESKTOPDIRECTORY) + "\\行情.lnk"), "");
}

TEST_F(ShellEntriesTest, LinkIsWrittenWhereTheFolderTextSays) {
  const std::string target = Win("Merowlind.exe");
  ASSERT_EQ(CreateShellLink("#2", "desk.lnk", target.c_str(), nullptr), 1);
  EXPECT_EQ(LinkTarget(Special(CSIDL_DESKTOPDIRECTORY) + "\\desk.lnk"), target);
  ASSERT_EQ(CreateShellLink("#1", "menu.lnk", target.c_str(), nullptr), 1);
  EXPECT_EQ(LinkTarget(Special(CSIDL_PROGRAMS) + "\\menu.lnk"), target);
  const std::string folder = Win("links");
  // The folder has to exist beforehand, since saving a link does not create it, as the missing
  // folder at the end shows.
  ASSERT_TRUE(CreateDirectory(folder.c_str(), nullptr));
  ASSERT_EQ(CreateShellLink(folder.c_str(), "own.lnk", target.c_str(), nullptr), 1);
  EXPECT_EQ(LinkTarget(Win("links\\own.lnk")), target);
  // The failing save's result comes back as it is.
  EXPECT_EQ(CreateShellLink(Win("missing").c_str(), "x.lnk", target.c_str(), nullptr),
            HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

TEST_F(ShellEntriesTest, ProgramGroupIsAFolderOfTheProgramsMenu) {
  const std::string expected = Special(CSIDL_PROGRAMS) + "\\行情终端";
  // The group text is both input and output: the call replaces the bare name with the full path,
  // with or without an out path. It must therefore be set again before each further call.
  CString group = "行情终端", out;
  EXPECT_EQ(CreateProgramGroup(group, &out), 1);
  EXPECT_EQ(std::string((LPCSTR)group), expected);
  EXPECT_EQ(std::string((LPCSTR)out), expected);
  // With an out path the call reports where the group would go and creates nothing.
  EXPECT_EQ(GetFileAttributes(expected.c_str()), INVALID_FILE_ATTRIBUTES);

  group = "行情终端";
  EXPECT_EQ(CreateProgramGroup(group, nullptr), TRUE);
  EXPECT_EQ(std::string((LPCSTR)group), expected);
  EXPECT_NE(GetFileAttributes(expected.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  group = "行情终端";
  EXPECT_EQ(CreateProgramGroup(group, nullptr), FALSE);  // already there
}

TEST_F(ShellEntriesTest, ResourceBytesAreCopiedOrNothing) {
  // The zero byte before the last one would cut the copy short if the resource were treated as
  // text.
  static const BYTE gif[] = {'G', 'I', 'F', '8', '9', 'a', 0, 7};
  platform::RegisterResource(nullptr, "GIF", MAKEINTRESOURCE(131), gif, sizeof gif);
  platform::RegisterResource(nullptr, "GIF", "EMPTY", gif, 0);
  CByteArray bytes;
  EXPECT_EQ(LoadResourceBytes(bytes, MAKEINTRESOURCE(131), "GIF"), sizeof gif);
  ASSERT_EQ(bytes.GetSize(), (INT_PTR)sizeof gif);
  EXPECT_EQ(memcmp(bytes.GetData(), gif, sizeof gif), 0);
  // Windows reads "#131" as the integer id 131 and ignores case in resource types, so this finds
  // the same entry.
  EXPECT_EQ(LoadResourceBytes(bytes, "#131", "gif"), sizeof gif);

  struct Case {
    LPCSTR name, type;
  } missing[] = {{"EMPTY", "GIF"}, {MAKEINTRESOURCE(132), "GIF"}, {MAKEINTRESOURCE(131), "PNG"}, {nullptr, "GIF"}};
  // The array still holds the GIF from the last successful load, so a size of 0 in the first case
  // shows that a failed load empties it.
  for (const Case& c : missing) {
    EXPECT_EQ(LoadResourceBytes(bytes, c.name, c.type), 0u);
    EXPECT_EQ(bytes.GetSize(), 0);
  }
  // The entries were registered outside the fixture, so they are removed here to keep them from
  // later tests.
  platform::ClearResources();
}

}  // namespace
