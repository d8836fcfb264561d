// The main icon of a program file, exported and replaced; the desktop entry; processes by path.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramIcon.h"
#include "foundation/tests/ProgramFolderFixture.h"
#include "testing/TempFolder.h"

namespace {

using IconBytes = std::vector<BYTE>;

// memcpy is used because fields may lie at odd offsets. The vector must already reach past the
// field, since nothing is grown here.
void Put16(IconBytes& b, size_t at, WORD v) { memcpy(&b[at], &v, 2); }
void Put32(IconBytes& b, size_t at, DWORD v) { memcpy(&b[at], &v, 4); }

// The width also serves as the height. The data is plain filler, not a real picture; only its size
// and bytes are compared.
struct Image {
  BYTE width;
  IconBytes data;
};

// A small program file: a header, the ".rsrc" section header, and a resource tree holding the
// group icon 10111 (or groupId) over icons 1..n, then the icon images.
std::string MakeProgram(const std::vector<Image>& images, WORD groupId = MAIN_ICON_GROUP_ID,
                        bool withIcons = true) {
  // raw is where the resource section starts in the file, va the address it has once loaded.
  // Offsets inside the tree count from the start of the section, but the data entries hold
  // addresses based on va, so both are needed.
  const DWORD raw = 0x200, va = 0x3000;
  IconBytes file(raw, 0);
  file[0] = 'M';
  file[1] = 'Z';
  // A section header begins with its 8-byte name; the address is at 12 and the file position at
  // 20.
  memcpy(&file[0x80], ".rsrc\0\0\0", 8);
  Put32(file, 0x80 + 12, va);
  Put32(file, 0x80 + 20, raw);
  // Directories: root, then per type an id directory, then per resource a language directory.
  IconBytes tree(4096, 0);
  // The next free byte of the tree. Directories and data entries are handed out from here, and the
  // tree is cut to this size at the end.
  size_t used = 0;
  // Writes one directory at the next free place and returns its offset: a 16-byte header with the
  // number of id entries at 14, then 8 bytes per entry, the id and an offset. Two entries
  // therefore take 32 bytes.
  auto directory = [&](std::vector<std::pair<WORD, DWORD>> entries) {
    size_t at = used;
    Put16(tree, at + 14, (WORD)entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      Put32(tree, at + 16 + 8 * i, entries[i].first);
      Put32(tree, at + 20 + 8 * i, entries[i].second);
    }
    used += 16 + 8 * entries.size();
    return (DWORD)at;
  };
  IconBytes data;  // resource bytes, placed after the tree
  std::vector<std::pair<size_t, size_t>> dataEntries;  // tree offset of entry, data offset
  // Reserves a 16-byte data entry, fills in its size, and wraps it in a language directory. The
  // address stays open because the tree's final size is not known yet. The high bit in the
  // returned offset marks a subdirectory rather than a data entry.
  auto leaf = [&](const IconBytes& bytes) {
    size_t entry = used;
    used += 16;
    dataEntries.push_back({entry, data.size()});
    Put32(tree, entry + 4, (DWORD)bytes.size());
    data.insert(data.end(), bytes.begin(), bytes.end());
    return directory({{0x804, (DWORD)entry}}) | 0x80000000u;
  };
  // A group resembles the table of an icon file, but its entries have 14 bytes, not 16: they end
  // in a 2-byte icon id where the file has a 4-byte offset.
  IconBytes group(6 + 14 * images.size(), 0);
  Put16(group, 2, 1);
  Put16(group, 4, (WORD)images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    group[6 + 14 * i] = images[i].width;
    group[6 + 14 * i + 1] = images[i].width;
    Put16(group, 6 + 14 * i + 4, 1);
    Put16(group, 6 + 14 * i + 6, 32);
    Put32(group, 6 + 14 * i + 8, (DWORD)images[i].data.size());
    // Must be the same id under which the image is listed in iconIds below, as the group finds its
    // images by it.
    Put16(group, 6 + 14 * i + 12, (WORD)(i + 1));
  }
  // The root has to stand at offset 0, yet it needs the offsets of directories built later. Its 32
  // bytes are therefore left free now and written last.
  used = 16 + 8 * 2;  // room for the root
  std::vector<std::pair<WORD, DWORD>> iconIds;
  for (size_t i = 0; i < images.size(); ++i) iconIds.push_back({(WORD)(i + 1), leaf(images[i].data)});
  DWORD icons = directory(iconIds) | 0x80000000u;
  DWORD groupLeaf = leaf(group);
  DWORD groups = directory({{groupId, groupLeaf}}) | 0x80000000u;
  const size_t end = used;
  // Goes back to the reserved place to write the root; the real end is restored afterwards.
  used = 0;
  // 3 is the resource type of single icons, 14 that of icon groups. Without the icon type the root
  // has one entry and leaves part of its room unused.
  if (withIcons) directory({{3, icons}, {14, groups}});
  else directory({{14, groups}});
  used = end;
  // The tree has its final size now, so the open addresses can be filled in. With images of 40 and
  // 60 bytes the tree takes 208 bytes, and the second image gets 0x3000 + 208 + 40 = 0x30F8.
  for (auto& [entry, offset] : dataEntries) Put32(tree, entry, (DWORD)(va + used + offset));
  tree.resize(used);
  file.insert(file.end(), tree.begin(), tree.end());
  file.insert(file.end(), data.begin(), data.end());
  file.resize(file.size() + 32, 0xCC);  // trailing bytes the patch must keep
  return std::string(file.begin(), file.end());
}

// An icon file; images may be stored out of entry order (the offsets then say where).
std::string MakeIco(const std::vector<Image>& images, WORD type = 1) {
  IconBytes file(6 + 16 * images.size(), 0);
  Put16(file, 2, type);
  Put16(file, 4, (WORD)images.size());
  // The first image follows the table directly. With two images that is 6 + 2 * 16 = 38, and the
  // second lies at 38 plus the first one's size.
  DWORD offset = (DWORD)file.size();
  for (size_t i = 0; i < images.size(); ++i) {
    file[6 + 16 * i] = images[i].width;
    file[6 + 16 * i + 1] = images[i].width;
    Put32(file, 6 + 16 * i + 8, (DWORD)images[i].data.size());
    Put32(file, 6 + 16 * i + 12, offset);
    offset += (DWORD)images[i].data.size();
  }
  for (const Image& image : images) file.insert(file.end(), image.data.begin(), image.data.end());
  return std::string(file.begin(), file.end());
}

// A fill byte of its own for each image makes a swapped or mixed-up image visible.
Image Img(BYTE width, size_t size, BYTE fill) { return Image{width, IconBytes(size, fill)}; }

class ProgramIconTest : public ProgramFolderTest {};

TEST_F(ProgramIconTest, TheMainIconIsExportedInEntryOrder) {
  WriteHostFile("Merowlind.exe", MakeProgram({Img(16, 40, 0x11), Img(32, 60, 0x22)}));
  // The source is not named: the export reads Merowlind.exe in the program folder. The folders
  // icons and sub do not exist before and must be created by the export.
  ASSERT_TRUE(ExportProgramIcon(Win("icons\\sub\\main.ico").c_str()));
  // Bytes 4 to 7 of each entry are expected to be zero, although the group in the program holds 1
  // and 32 in those fields.
  EXPECT_EQ(ReadHostFile("icons/sub/main.ico"), MakeIco({Img(16, 40, 0x11), Img(32, 60, 0x22)})
                                                    .replace(6 + 4, 4, std::string(4, '\0'))
                                                    .replace(22 + 4, 4, std::string(4, '\0')));
}

TEST_F(ProgramIconTest, AnIconFileReplacesTheImagesInPlace) {
  const std::string before = MakeProgram({Img(16, 40, 0x11), Img(32, 60, 0x22)});
  WriteHostFile("copy.exe", before);
  // The first image fills its 40-byte place exactly, the second has 50 bytes for a place of 60.
  // Smaller images are allowed and the file keeps its length.
  WriteHostFile("new.ico", MakeIco({Img(20, 40, 0x33), Img(48, 50, 0x44)}));
  ASSERT_EQ(ReplaceExeIcon(Win("copy.exe").c_str(), Win("new.ico").c_str()), ICON_DONE);
  const std::string after = ReadHostFile("copy.exe");
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(after.size() - 32), std::string(32, '\xCC'));
  // Exporting the patched program gives the new widths, sizes and images.
  WriteHostFile("Merowlind.exe", after);
  ASSERT_TRUE(ExportProgramIcon(Win("out.ico").c_str()));
  const std::string ico = ReadHostFile("out.ico");
  // Entries start at 6 and are 16 bytes long, so the widths are at 6 and 22.
  EXPECT_EQ((BYTE)ico[6], 20);
  EXPECT_EQ((BYTE)ico[22], 48);
  // Exactly 40 and 50 bytes follow the table at 38; the ten bytes left over in the second place
  // are not exported.
  EXPECT_EQ(ico.substr(6 + 32), std::string(40, '\x33') + std::string(50, '\x44'));
}

TEST_F(ProgramIconTest, APatchOrExportThatCannotFinishLeavesTheOldFile) {
  const std::string before = MakeProgram({Img(16, 40, 0x11), Img(32, 60, 0x22)});
  WriteHostFile("copy.exe", before);
  WriteHostFile("Merowlind.exe", before);
  WriteHostFile("new.ico", MakeIco({Img(20, 40, 0x33), Img(48, 50, 0x44)}));
  WriteHostFile("out.ico", "old icon");
  // A directory that already has the temporary file's name keeps that file from being created.
  // Both calls then have to give up before they touch the real target.
  for (const char* name : {"copy.exe", "out.ico"})
    std::filesystem::create_directory(Host(std::string(name) + WHOLE_FILE_TEMP_SUFFIX));
  EXPECT_EQ(ReplaceExeIcon(Win("copy.exe").c_str(), Win("new.ico").c_str()), ICON_EXE_UNOPENED);
  EXPECT_EQ(ReadHostFile("copy.exe"), before);
  EXPECT_FALSE(ExportProgramIcon(Win("out.ico").c_str()));
  EXPECT_EQ(ReadHostFile("out.ico"), "old icon");
}

TEST_F(ProgramIconTest, ImagesAreTakenOneAfterAnotherWhateverTheirOffsets) {
  // Both images have the same size, so nothing but their order can tell the two readings apart.
  WriteHostFile("copy.exe", MakeProgram({Img(16, 4, 0x11), Img(32, 4, 0x22)}));
  std::string ico = MakeIco({Img(16, 4, 0x55), Img(32, 4, 0x66)});
  IconBytes swapped(ico.begin(), ico.end());
  // The offsets were 38 and 42 and are exchanged. The result still has 0x55 first, which shows
  // that the images are read in sequence and the offsets ignored.
  Put32(swapped, 6 + 12, 6 + 32 + 4);  // entry 0 claims the second slot, entry 1 the first
  Put32(swapped, 22 + 12, 6 + 32);
  WriteHostFile("new.ico", std::string(swapped.begin(), swapped.end()));
  ASSERT_EQ(ReplaceExeIcon(Win("copy.exe").c_str(), Win("new.ico").c_str()), ICON_DONE);
  WriteHostFile("Merowlind.exe", ReadHostFile("copy.exe"));
  ASSERT_TRUE(ExportProgramIcon(Win("out.ico").c_str()));
  EXPECT_EQ(ReadHostFile("out.ico").substr(38), std::string(4, '\x55') + std::string(4, '\x66'));
}

TEST_F(ProgramIconTest, RefusalsLeaveTheProgramFileUntouched) {
  const std::string program = MakeProgram({Img(16, 40, 0x11), Img(32, 60, 0x22)});
  struct Case {
    const char* name;
    std::string exe, ico;
    int result;
  } cases[] = {
      {"one byte larger", program, MakeIco({Img(16, 40, 1), Img(32, 61, 2)}), ICON_IMAGE_TOO_LARGE},
      {"other count", program, MakeIco({Img(16, 40, 1)}), ICON_SHAPE_DIFFERS},
      {"other type", program, MakeIco({Img(16, 40, 1), Img(32, 60, 2)}, 2), ICON_SHAPE_DIFFERS},
      {"truncated icon", program, MakeIco({Img(16, 40, 1), Img(32, 60, 2)}).substr(0, 80),
       ICON_ICO_UNOPENED},
      {"no .rsrc", std::string(600, 'x'), MakeIco({Img(16, 40, 1)}), ICON_NO_RSRC},
      {"no group 10111", MakeProgram({Img(16, 40, 0x11)}, 1), MakeIco({Img(16, 40, 1)}),
       ICON_NO_MAIN_GROUP},
      {"no icon type", MakeProgram({Img(16, 40, 0x11)}, MAIN_ICON_GROUP_ID, false),
       MakeIco({Img(16, 40, 1)}), ICON_NO_ICON_TYPE},
      {"resources cut off", program.substr(0, 0x220), MakeIco({Img(16, 40, 1)}), ICON_NO_GROUP_TYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile("copy.exe", c.exe);
    WriteHostFile("new.ico", c.ico);
    EXPECT_EQ(ReplaceExeIcon(Win("copy.exe").c_str(), Win("new.ico").c_str()), c.result);
    // The whole file is compared, so a patch that was begun and then refused would show as well.
    EXPECT_EQ(ReadHostFile("copy.exe"), c.exe);
  }
  // A good program again, so that the refusal can only come from the missing icon.
  WriteHostFile("copy.exe", program);
  EXPECT_EQ(ReplaceExeIcon(Win("copy.exe").c_str(), Win("none.ico").c_str()), ICON_ICO_UNOPENED);
  EXPECT_EQ(ReplaceExeIcon(Win("none.exe").c_str(), Win("new.ico").c_str()), ICON_EXE_UNOPENED);
  EXPECT_EQ(ReplaceExeIcon("", Win("new.ico").c_str()), ICON_MISSING_ARGUMENT);
  // The group has id 1 here, so there is no main icon to export, and no empty target may be left
  // behind.
  WriteHostFile("Merowlind.exe", MakeProgram({Img(16, 40, 0x11)}, 1));
  EXPECT_FALSE(ExportProgramIcon(Win("x.ico").c_str()));
  EXPECT_FALSE(HostExists("x.ico"));
}

TEST_F(ProgramIconTest, TheDesktopEntryIsRegistered) {
  // Directs the registry to a file in the test's folder, so it must come before the registration.
  platform::SetRegistryStoreFile(Host("registry.dat").string());
  RegisterDesktopNamespace("{1234}", "行情终端", "Z:\\a.ico", "Z:\\a.exe");
  // Each row names a key and the text expected as its default value, which is why the query passes
  // a null name.
  struct Case {
    HKEY root;
    const char* key;
    const char* value;
  } cases[] = {
      {HKEY_CLASSES_ROOT, "CLSID\\{1234}", "行情终端"},
      {HKEY_CLASSES_ROOT, "CLSID\\{1234}\\DefaultIcon", "Z:\\a.ico"},
      {HKEY_CLASSES_ROOT, "CLSID\\{1234}\\Shell\\Open\\Command", "Z:\\a.exe"},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace\\{1234}",
       "行情终端"},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(c.root, c.key, 0, KEY_READ, &key), ERROR_SUCCESS) << c.key;
    char value[64] = {};
    DWORD size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, (BYTE*)value, &size), ERROR_SUCCESS);
    EXPECT_STREQ(value, c.value);
    RegCloseKey(key);
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "CLSID\\{1234}\\ShellFolder", 0, KEY_READ, &key), ERROR_SUCCESS);
  // Twice the expected size, so the 4 reported below is the length of the stored value and not the
  // limit of the buffer.
  BYTE attributes[8] = {};
  DWORD size = sizeof attributes, type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Attributes", nullptr, &type, attributes, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_BINARY);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(attributes[0], 0x20);
  RegCloseKey(key);
  platform::SetRegistryStoreFile("");
}

TEST_F(ProgramIconTest, ProcessesAreFoundByTheirModulePath) {
  char self[MAX_PATH] = {};
  GetModuleFileNameExA(GetCurrentProcess(), nullptr, self, MAX_PATH);
  CStringArray keywords, paths;
  CDWordArray ids;
  // A keyword without a match must not prevent the next one from being tried.
  keywords.Add("no-such-program-name");
  keywords.Add("Merowlind");
  const int found = FindProcessesByName(&keywords, &paths, &ids);
  // The test program may be running under another name. Its own entry can only be expected if its
  // path contains the keyword.
  if (strstr(self, "Merowlind")) {
    ASSERT_GE(found, 1);
    bool me = false;
    // Other matching processes may be listed too, in any order, so the whole list is searched for
    // this process.
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) me = me || ids[i] == GetCurrentProcessId();
    EXPECT_TRUE(me);
  }
  // No keyword list means nothing to look for: the count is 0.
  EXPECT_EQ(FindProcessesByName(nullptr, &paths, &ids), 0);
  // The running process does not count itself as another instance.
  EXPECT_EQ(FindOtherInstance(), 0u);
  TerminateProgramInstance(0);  // nothing else runs this program: nothing happens
}

}  // namespace
