// The shell namespace over a temporary home: the desktop's special folders and its folder's
// items, enumeration flags, names, attributes, order, paths, parsing, the system image lists,
// and identifiers that are malformed or name something gone.
#include "win32/Windows.h"
#include "win32/Paths.h"
#include "win32/ShlObj.h"
#include "testing/TempFolder.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each wide unit comes from at least one byte, so size + 1 leaves room for the terminator. Length
// -1 makes the returned count include that terminator: "5" gives n = 2 and a string of one
// character. A failed conversion gives n = 0 and an empty string.
std::wstring Wide(const std::string& gbk) {
  std::vector<WCHAR> w(gbk.size() + 1);
  int n = MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), -1, w.data(), (int)w.size());
  return std::wstring(w.data(), n > 0 ? (size_t)n - 1 : 0);
}

// The text of a name the shell handed back, freeing what it allocated.
std::string Text(const STRRET& s, LPCITEMIDLIST pidl) {
  switch (s.uType) {
    // The text is task memory that now belongs to the caller; without the free, the block count in
    // TearDown would not balance.
    case STRRET_WSTR: {
      char buf[MAX_PATH * 2] = {};
      WideCharToMultiByte(CP_ACP, 0, s.pOleStr, -1, buf, sizeof buf, nullptr, nullptr);
      CoTaskMemFree(s.pOleStr);
      return buf;
    }
    // The text lies inside the identifier itself, so pidl must be the very one passed to
    // GetDisplayNameOf and still be alive. The returned string is a copy.
    case STRRET_OFFSET: return reinterpret_cast<const char*>(pidl) + s.uOffset;
    default: return s.cStr;
  }
}

// Owns one identifier list and frees it with ILFree. Copying is deleted because two owners would
// free the same block; Parse can still return one by value, since the result is built in place.
// Tests also pass &x.p as an output argument, which is right only while p is null, or the old list
// would leak.
struct Pidl {
  LPITEMIDLIST p = nullptr;
  Pidl() = default;
  explicit Pidl(LPITEMIDLIST q) : p(q) {}
  Pidl(const Pidl&) = delete;
  ~Pidl() { ILFree(p); }
  operator LPCITEMIDLIST() const { return p; }
};

// Gives each test a home of its own with an empty desktop folder, holds the desktop's
// IShellFolder, and compares the counts of live shell objects and task memory blocks before and
// after. Identifiers a test obtains must therefore be freed by the end of its body, mostly by
// Pidl.
class ShellNamespaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Both counts are taken before SHGetDesktopFolder, so the desktop object itself has to be
    // given back as well.
    m_objects = platform::LiveShellObjects();
    m_blocks = platform::TaskMemoryBlocksInUse();
    m_dir.MakeFolder("home");
    m_dir.MakeFolder("home/Desktop");
    ASSERT_EQ(SHGetDesktopFolder(&m_desktop), S_OK);
  }
  void TearDown() override {
    // Released before the counts are compared. The test body's local Pidl objects are already
    // destroyed when TearDown runs.
    m_desktop->Release();
    // Every folder, enumerator and identifier handed out was given back.
    EXPECT_EQ(platform::LiveShellObjects(), m_objects);
    EXPECT_EQ(platform::TaskMemoryBlocksInUse(), m_blocks);
  }

  // Takes the name in the ANSI code page and with backslashes, unlike MakeFolder and Write, which
  // get UTF-8 and forward slashes. Without an argument it is the desktop folder's own path, with
  // no separator at the end.
  std::string Desktop(const std::string& gbk = "") { return m_dir.Windows("home\\Desktop" + (gbk.empty() ? "" : "\\" + gbk)); }

  // attributes goes both ways: the caller sets the bits it asks about and reads back those the
  // item has. A failure is recorded without stopping the test, and the Pidl returned then holds
  // whatever the call left in pidl.
  Pidl Parse(const std::string& gbkPath, ULONG* attributes = nullptr) {
    std::wstring w = Wide(gbkPath);
    LPITEMIDLIST pidl = nullptr;
    HRESULT hr = m_desktop->ParseDisplayName(nullptr, nullptr, w.data(), nullptr, &pidl, attributes);
    EXPECT_EQ(hr, S_OK) << gbkPath;
    return Pidl(pidl);
  }

  std::string Name(IShellFolder* folder, LPCITEMIDLIST pidl, SHGDNF flags = SHGDN_NORMAL) {
    STRRET s{};
    // No expected name looks like this, so a failing call shows up in the comparison.
    if (folder->GetDisplayNameOf(pidl, flags, &s) != S_OK) return "<failed>";
    return Text(s, pidl);
  }

  // The names of a folder's items in the folder's own order.
  std::vector<std::string> List(IShellFolder* folder, SHCONTF flags) {
    IEnumIDList* e = nullptr;
    EXPECT_EQ(folder->EnumObjects(nullptr, flags, &e), S_OK);
    std::vector<LPITEMIDLIST> items;
    LPITEMIDLIST item;
    // Each item that Next hands over belongs to this function; the first result other than S_OK
    // ends the list.
    ULONG got;
    while (e && e->Next(1, &item, &got) == S_OK) items.push_back(item);
    if (e) e->Release();
    // Sorted with the folder's own CompareIDs, so the expected lists check that order whatever
    // order the enumerator uses.
    std::stable_sort(items.begin(), items.end(), [folder](LPITEMIDLIST a, LPITEMIDLIST b) {
      HRESULT hr = folder->CompareIDs(0, a, b);
      EXPECT_TRUE(SUCCEEDED(hr));
      // The result sits in the low 16 bits of the HRESULT as a signed number: 0xFFFF means -1, so
      // a comes first. Without the cast to short it would read as 65535 and nothing would ever
      // sort before anything else.
      return (short)(hr & 0xFFFF) < 0;
    });
    std::vector<std::string> names;
    for (LPITEMIDLIST i : items) {
      names.push_back(Name(folder, i));
      // Freed only after Name has run, because the name may be read out of the item.
      CoTaskMemFree(i);
    }
    return names;
  }

  // GetAttributesOf narrows the mask it is given to the bits that hold. A failed call gives
  // 0xDEAD, which equals none of the values the tests expect.
  SFGAOF Attributes(LPCITEMIDLIST pidl, SFGAOF asked) {
    SFGAOF a = asked;
    LPCITEMIDLIST list[1] = {pidl};
    return m_desktop->GetAttributesOf(1, list, &a) == S_OK ? a : 0xDEAD;
  }

  platform::TempFolder m_dir;
  IShellFolder* m_desktop = nullptr;
  long m_objects = 0, m_blocks = 0;
};

TEST_F(ShellNamespaceTest, TheDesktopListsItsSpecialFoldersThenItsFolderInOrder) {
  // The names probe the ordering: "a9" before "A10" needs both case to be ignored and digits to be
  // compared as numbers, since 9 is less than 10 while the character '9' comes after '1'.
  for (const char* name : {"b", "A10", "a9", "_x", ".cache"}) m_dir.MakeFolder(std::string("home/Desktop/") + name);
  m_dir.MakeFolder("home/Desktop/" + U8(u8"行情"));
  m_dir.Write("home/Desktop/note.txt", "1");
  EXPECT_EQ(List(m_desktop, SHCONTF_FOLDERS),
            (std::vector<std::string>{"我的文档", "我的电脑", "_x", "a9", "A10", "b", "行情"}));
  EXPECT_EQ(List(m_desktop, SHCONTF_NONFOLDERS), (std::vector<std::string>{"note.txt"}));
  // Hidden items (a leading dot) only when asked for; folders before files.
  EXPECT_EQ(List(m_desktop, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN),
            (std::vector<std::string>{"我的文档", "我的电脑", ".cache", "_x", "a9", "A10", "b", "行情", "note.txt"}));
}

TEST_F(ShellNamespaceTest, MyComputerHoldsTheOneDriveOverTheLinuxRoot) {
  Pidl computer;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer.p), S_OK);
  IShellFolder* folder = nullptr;
  ASSERT_EQ(m_desktop->BindToObject(computer, nullptr, IID_IShellFolder, (void**)&folder), S_OK);
  EXPECT_EQ(List(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS), (std::vector<std::string>{"本地磁盘 (Z:)"}));
  // The drive counts as a folder, so asking for files alone finds nothing.
  EXPECT_EQ(List(folder, SHCONTF_NONFOLDERS), std::vector<std::string>{});
  folder->Release();
  // The drive is the root folder of the system: /tmp is in it.
  Pidl drive = Parse("Z:\\");
  ASSERT_EQ(m_desktop->BindToObject(drive, nullptr, IID_IShellFolder, (void**)&folder), S_OK);
  std::vector<std::string> top = List(folder, SHCONTF_FOLDERS);
  EXPECT_NE(std::find(top.begin(), top.end(), "tmp"), top.end());
  folder->Release();
  char path[MAX_PATH] = "stale";
  EXPECT_TRUE(SHGetPathFromIDList(drive, path));
  EXPECT_STREQ(path, "Z:\\");
  // My Computer is no place in the file system. The failed call must also empty the buffer, which
  // still holds "Z:\" from the call before.
  EXPECT_FALSE(SHGetPathFromIDList(computer, path));
  EXPECT_STREQ(path, "");
}

TEST_F(ShellNamespaceTest, NamesPathsAndAttributesOfEachKindOfItem) {
  m_dir.MakeFolder("home/Desktop/" + U8(u8"行情"));
  m_dir.MakeFolder("home/Desktop/" + U8(u8"行情/日线"));
  m_dir.MakeFolder("home/Desktop/empty");
  // A leading dot hides .git, and a hidden subfolder does not earn its parent SFGAO_HASSUBFOLDER.
  m_dir.MakeFolder("home/Desktop/dots");
  m_dir.MakeFolder("home/Desktop/dots/.git");
  m_dir.Write("home/Desktop/run.lnk", "");
  Pidl computer, documents, desktop;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer.p), S_OK);
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &documents.p), S_OK);
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop.p), S_OK);
  // The desktop is the root of the namespace, so its identifier is an empty list: only the
  // two-byte terminator.
  EXPECT_EQ(ILGetSize(desktop), 2u);
  Pidl market = Parse(Desktop("行情")), empty = Parse(Desktop("empty")), dots = Parse(Desktop("dots")),
       link = Parse(Desktop("run.lnk")), drive = Parse("Z:\\");
  const SFGAOF asked = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_LINK;
  struct Case {
    const char* what;
    LPCITEMIDLIST pidl;
    SFGAOF attributes;
    const char* path;  // nullptr: none
  } cases[] = {
      {"computer", computer, SFGAO_FOLDER | SFGAO_HASSUBFOLDER, nullptr},
      {"drive", drive, SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM, "Z:\\"},
      {"folder with a subfolder", market, SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM, nullptr},
      {"empty folder", empty, SFGAO_FOLDER | SFGAO_FILESYSTEM, nullptr},
      {"folder with a hidden subfolder only", dots, SFGAO_FOLDER | SFGAO_FILESYSTEM, nullptr},
      {"shortcut file", link, SFGAO_FILESYSTEM | SFGAO_LINK, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(Attributes(c.pidl, asked), c.attributes) << c.what;
  // Only these two bits are compared, so whether Documents has subfolders is left open.
  EXPECT_EQ(Attributes(documents, asked) & (SFGAO_FOLDER | SFGAO_FILESYSTEM), SFGAO_FOLDER | SFGAO_FILESYSTEM);

  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDList(market, path));
  EXPECT_EQ(std::string(path), Desktop("行情"));
  ASSERT_TRUE(SHGetPathFromIDList(desktop, path));
  EXPECT_EQ(std::string(path), Desktop());
  // SetUp makes only home and its Desktop; the Documents path is expected under that same home.
  ASSERT_TRUE(SHGetPathFromIDList(documents, path));
  EXPECT_EQ(std::string(path), m_dir.Windows("home\\Documents"));

  // Normal names: the special folders as wide text, a drive in place, a file-system name at an
  // offset into the identifier; parsing names are full paths.
  EXPECT_EQ(Name(m_desktop, desktop), "桌面");
  EXPECT_EQ(Name(m_desktop, computer), "我的电脑");
  EXPECT_EQ(Name(m_desktop, documents), "我的文档");
  EXPECT_EQ(Name(m_desktop, drive), "本地磁盘 (Z:)");
  EXPECT_EQ(Name(m_desktop, market), "行情");
  EXPECT_EQ(Name(m_desktop, market, SHGDN_FORPARSING), Desktop("行情"));
  EXPECT_EQ(Name(m_desktop, drive, SHGDN_FORPARSING), "Z:\\");
}

TEST_F(ShellNamespaceTest, ParsingFindsTheSpellingOnDiskAndRefusesWhatIsNotThere) {
  m_dir.MakeFolder("home/Desktop/Day");
  // Asked for in capitals, the folder must come back as "Day", the way it was created.
  Pidl day = Parse(Desktop("DAY"));
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDList(day, path));
  EXPECT_EQ(std::string(path), Desktop("Day"));
  // Set to the bits being asked about; both must still be set after the call.
  ULONG attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM;
  Pidl again = Parse(Desktop("Day"), &attributes);
  EXPECT_EQ(attributes, (ULONG)(SFGAO_FOLDER | SFGAO_FILESYSTEM));
  // Either spelling must lead to an equal identifier, which CompareIDs reports as 0.
  EXPECT_EQ((short)(m_desktop->CompareIDs(0, day, again) & 0xFFFF), 0);

  // A missing last part gives "file not found", while a missing part before it, or a drive that is
  // not there, gives "path not found". "Day" is refused although the desktop has such a folder,
  // because the desktop takes full paths here, and "D*" because of its wildcard.
  struct Bad {
    std::string path;
    HRESULT result;
  } bad[] = {
      {Desktop("missing"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {Desktop("missing\\deeper"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {"C:\\Windows", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {"Day", E_INVALIDARG},
      {Desktop("D*"), E_INVALIDARG},
  };
  for (const Bad& b : bad) {
    std::wstring w = Wide(b.path);
    // A value that is no real pointer, never followed: it shows that a failed call itself sets the
    // output to null.
    LPITEMIDLIST pidl = (LPITEMIDLIST)1;
    EXPECT_EQ(m_desktop->ParseDisplayName(nullptr, nullptr, w.data(), nullptr, &pidl, nullptr), b.result) << b.path;
    EXPECT_EQ(pidl, nullptr);
  }
  // Below a folder, names lead only down.
  m_dir.MakeFolder("home/Desktop/Day/5");
  IShellFolder* folder = nullptr;
  ASSERT_EQ(m_desktop->BindToObject(day, nullptr, IID_IShellFolder, (void**)&folder), S_OK);
  // "5\..\5" would lead to a folder that exists, so its refusal is due to the ".." and not to
  // anything missing.
  for (const char* name : {"..\\Day", ".", "5\\..\\5"}) {
    std::wstring w = Wide(name);
    LPITEMIDLIST pidl = nullptr;
    EXPECT_EQ(folder->ParseDisplayName(nullptr, nullptr, w.data(), nullptr, &pidl, nullptr), E_INVALIDARG) << name;
  }
  std::wstring five = Wide("5");
  Pidl child;
  ASSERT_EQ(folder->ParseDisplayName(nullptr, nullptr, five.data(), nullptr, &child.p, nullptr), S_OK);
  // The folder's own parser gives an identifier relative to that folder. SHGetPathFromIDList
  // expects one that starts at the desktop, so the parent's is put in front.
  Pidl whole(ILCombine(day, child));
  ASSERT_TRUE(SHGetPathFromIDList(whole, path));
  EXPECT_EQ(std::string(path), Desktop("Day\\5"));
  folder->Release();
}

TEST_F(ShellNamespaceTest, AFolderGoneAfterListingGivesErrorsNotCrashes) {
  m_dir.MakeFolder("home/Desktop/gone");
  m_dir.MakeFolder("home/Desktop/gone/inner");
  // The identifier and the bound folder are both obtained while the directory still exists, since
  // parsing would fail afterwards.
  Pidl gone = Parse(Desktop("gone"));
  IShellFolder* folder = nullptr;
  ASSERT_EQ(m_desktop->BindToObject(gone, nullptr, IID_IShellFolder, (void**)&folder), S_OK);
  EXPECT_EQ(Attributes(gone, SFGAO_HASSUBFOLDER), (SFGAOF)SFGAO_HASSUBFOLDER);
  // rmdir removes only empty directories, so the inner one has to go first.
  rmdir(m_dir.Linux("home/Desktop/gone/inner").c_str());
  rmdir(m_dir.Linux("home/Desktop/gone").c_str());
  IEnumIDList* e = (IEnumIDList*)1;
  EXPECT_EQ(folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &e), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(e, nullptr);
  folder->Release();
  // What the identifier holds is still known; asking to validate it fails.
  EXPECT_EQ(Attributes(gone, SFGAO_FOLDER | SFGAO_HASSUBFOLDER), (SFGAOF)SFGAO_FOLDER);
  SFGAOF a = SFGAO_FOLDER | SFGAO_VALIDATE;
  LPCITEMIDLIST list[1] = {gone};
  EXPECT_EQ(m_desktop->GetAttributesOf(1, list, &a), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // A file is no folder to bind to.
  m_dir.Write("home/Desktop/f.txt", "x");
  Pidl file = Parse(Desktop("f.txt"));
  folder = (IShellFolder*)1;
  // Only failure is required here, not a particular code; the output pointer must still be set to
  // null.
  EXPECT_FALSE(SUCCEEDED(m_desktop->BindToObject(file, nullptr, IID_IShellFolder, (void**)&folder)));
  EXPECT_EQ(folder, nullptr);
}

// Hand-made identifiers: item bytes followed by the terminator.
std::string Item(std::string bytes) {
  // The size field counts its own two bytes: four bytes of content give 6. The list's terminator
  // is not included; the test appends it.
  USHORT cb = (USHORT)(bytes.size() + 2);
  return std::string(reinterpret_cast<const char*>(&cb), 2) + bytes;
}

TEST_F(ShellNamespaceTest, MalformedIdentifiersAreRefused) {
  // The explicit length keeps the zeros inside; built from the bare literal, the string would stop
  // at the first one. The same goes for the cases below.
  std::string fsHead("\x31\0\0\0\0\0\0\0\0\0\x10\0", 12);
  struct Case {
    const char* what;
    std::string bytes;
    bool wellFormed;  // a sound item in the wrong place: comparable, but names nothing
  } cases[] = {
      {"size one", std::string("\x01\x00\x31", 3), false},
      {"unknown type", Item(std::string("\x77\0\0\0", 4)), false},
      {"name without end", Item(fsHead + "abc"), false},
      {"name with a separator", Item(fsHead + std::string("..\\x\0", 5)), false},
      {"parent folder", Item(fsHead + std::string("..\0\0", 4)), false},
      {"unknown special folder", Item(std::string("\x1F\x50", 2) + std::string(16, '\x11')), false},
      {"drive not under my computer", Item(std::string("\x2FZ:\\\0\0", 6)), true},
  };
  for (const Case& c : cases) {
    // Zeros after the item end the list and leave readable bytes behind the cases that are cut
    // short. The string has to outlive pidl, which points into it.
    std::string list = c.bytes + std::string(4, '\0');
    auto pidl = reinterpret_cast<LPCITEMIDLIST>(list.data());
    char path[MAX_PATH];
    EXPECT_FALSE(SHGetPathFromIDList(pidl, path)) << c.what;
    IShellFolder* folder = (IShellFolder*)1;
    EXPECT_EQ(m_desktop->BindToObject(pidl, nullptr, IID_IShellFolder, (void**)&folder), E_INVALIDARG) << c.what;
    EXPECT_EQ(folder, nullptr);
    // Each identifier is compared with itself, so a well-formed one must give S_OK, meaning equal;
    // the others must be refused even then.
    EXPECT_EQ(m_desktop->CompareIDs(0, pidl, pidl), c.wellFormed ? S_OK : E_INVALIDARG) << c.what;
    SHFILEINFO info{};
    EXPECT_EQ(SHGetFileInfo((LPCSTR)pidl, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX), 0u) << c.what;
  }
}

TEST_F(ShellNamespaceTest, IdentifierListsAreJoinedAndCopiedWithTheTaskAllocator) {
  m_dir.MakeFolder("home/Desktop/a");
  m_dir.MakeFolder("home/Desktop/a/b");
  Pidl a = Parse(Desktop("a")), ab = Parse(Desktop("a\\b"));
  // Points into ab and owns nothing, so it must not be freed and is good only as long as ab lives.
  LPCITEMIDLIST lastB = ILFindLastID(ab);
  Pidl first(ILCloneFirst(lastB));
  // One item of cb bytes followed by the two-byte terminator.
  EXPECT_EQ(ILGetSize(first), lastB->mkid.cb + 2u);
  // Joining keeps a single terminator, so the folder's list plus the last item must match, byte
  // for byte, the list parsed in one go.
  Pidl joined(ILCombine(a, first));
  EXPECT_EQ(ILGetSize(joined), ILGetSize(ab));
  EXPECT_EQ(std::memcmp(joined.p, ab.p, ILGetSize(ab)), 0);
  Pidl copy(ILClone(ab));
  EXPECT_EQ(std::memcmp(copy.p, ab.p, ILGetSize(ab)), 0);
  EXPECT_EQ(ILGetSize(nullptr), 0u);
  IMalloc* malloc = nullptr;
  ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
  void* block = malloc->Alloc(10);
  // At least 10, as an allocator may round a request up.
  EXPECT_GE(malloc->GetSize(block), 10u);
  malloc->Free(block);
  malloc->Release();
}

// The colour image `index` of a list shows at its middle row.
std::vector<COLORREF> MiddleRow(HIMAGELIST list, int index) {
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, cx, cy);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bm);
  RECT r{0, 0, cx, cy};
  // White shows through wherever ILD_TRANSPARENT draws nothing, so the caller can tell painted
  // pixels from empty ones.
  FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
  std::vector<COLORREF> row;
  for (int x = 0; x < cx; ++x) row.push_back(GetPixel(dc, x, cy / 2));
  // The bitmap has to be out of the device context before it is deleted, because GDI does not
  // delete a selected one.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  return row;
}

TEST_F(ShellNamespaceTest, FileInfoGivesTheSystemImageListsAndTheItemsIcons) {
  m_dir.MakeFolder("home/Desktop/f");
  SHFILEINFO info{};
  // The image list programs ask for with the system drive's root.
  auto small = (HIMAGELIST)SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  auto large = (HIMAGELIST)SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_LARGEICON);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  int cx, cy;
  ImageList_GetIconSize(small, &cx, &cy);
  EXPECT_EQ(cx, 16);
  ImageList_GetIconSize(large, &cx, &cy);
  EXPECT_EQ(cx, 32);
  // Each call overwrites info, so this index comes from the request for large icons. It is used
  // with the small list further down, so both lists must number their images alike.
  const int driveIcon = info.iIcon;
  // The image lists are given out for "C:\" even though there is no such drive, but a display name
  // needs an item that exists.
  EXPECT_EQ(SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_DISPLAYNAME), 0u);

  Pidl folder = Parse(Desktop("f")), computer;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer.p), S_OK);
  const UINT pidlFlags = SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
  // SHGFI_PIDL makes the first argument an identifier instead of a path, hence the cast. The small
  // list must be the same handle as before.
  EXPECT_EQ((HIMAGELIST)SHGetFileInfo((LPCSTR)folder.p, 0, &info, sizeof info, pidlFlags), small);
  const int closed = info.iIcon;
  SHGetFileInfo((LPCSTR)folder.p, 0, &info, sizeof info, pidlFlags | SHGFI_OPENICON);
  const int open = info.iIcon;
  SHGetFileInfo((LPCSTR)computer.p, 0, &info, sizeof info, pidlFlags);
  const int computerIcon = info.iIcon;
  EXPECT_NE(closed, open);
  EXPECT_NE(closed, computerIcon);
  EXPECT_NE(driveIcon, computerIcon);
  for (int index : {closed, open, computerIcon, driveIcon}) {
    ASSERT_LT(index, ImageList_GetImageCount(small));
    std::vector<COLORREF> row = MiddleRow(small, index);
    // The row is 16 pixels wide, so 16 white ones would mean that nothing was drawn across the
    // middle.
    EXPECT_NE(std::count(row.begin(), row.end(), RGB(255, 255, 255)), 16) << "blank icon " << index;
  }
  // The closed folder is yellow inside its brown outline.
  std::vector<COLORREF> row = MiddleRow(small, closed);
  EXPECT_EQ(row[1], RGB(255, 224, 138));

  // Names and types, of an existing path or of attributes alone.
  ASSERT_NE(SHGetFileInfo(Desktop("f").c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME | SHGFI_TYPENAME), 0u);
  EXPECT_STREQ(info.szDisplayName, "f");
  EXPECT_STREQ(info.szTypeName, "文件夹");
  // With SHGFI_USEFILEATTRIBUTES the file need not exist: the type name is made from the extension
  // in capitals, and the display name from the path.
  ASSERT_NE(SHGetFileInfo("报表.xls", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                          SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_DISPLAYNAME), 0u);
  EXPECT_STREQ(info.szTypeName, "XLS 文件");
  EXPECT_STREQ(info.szDisplayName, "报表.xls");
  EXPECT_EQ(SHGetFileInfo(Desktop("missing").c_str(), 0, &info, sizeof info, SHGFI_TYPENAME), 0u);
  // An icon handle of its own, for the caller to destroy.
  ASSERT_NE(SHGetFileInfo(Desktop("f").c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON), 0u);
  EXPECT_NE(info.hIcon, nullptr);
  DestroyIcon(info.hIcon);
}

}  // namespace
