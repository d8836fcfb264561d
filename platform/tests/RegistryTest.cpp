/*
 * Exercises the Reg* calls on top of a store file kept in a scratch folder. The fixture points the
 * registry at that file before a test body starts, and pointing it there again drops the state in
 * memory and reads the file back, which stands in for a restart of the program. Tests that care
 * about persistence write through key handles, reload, open the key anew and compare. The others
 * compare return codes, sizes and order in memory alone. Handles come from the fixture's helpers,
 * and the test that asked for one closes it.
 */
#include "win32/Registry.h"
#include "win32/ErrorApi.h"

#include "ScratchFolder.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// gtest builds a new fixture object for each test, so m_dir and the store inside it are not shared
// between tests.
class RegistryTest : public ::testing::Test {
protected:
  // Has to run before the first Reg call of a test, so that its keys land in the scratch store.
  void SetUp() override { platform::SetRegistryStoreFile(Store()); }
  // SetUp and Reload must name the same path, or a reload would read a different store; both take
  // it from here.
  std::string Store() const { return m_dir.File("registry.dat"); }
  // Drops what is in memory and reads the store file again, as the next run would.
  void Reload() { platform::SetRegistryStoreFile(Store()); }

  // Expects success without stopping the test: after a failure the caller goes on with a null
  // handle. Intermediate keys of the path are created too, and the caller closes the result.
  HKEY Create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  // Read access is the default, so a test that writes through the handle must ask for more. The
  // path is printed on failure because some callers open keys in a loop.
  HKEY Open(HKEY root, const char* path, REGSAM access = KEY_READ) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(root, path, 0, access, &key), ERROR_SUCCESS) << path;
    return key;
  }

  ScratchFolder m_dir;
};

// The bytes are kept exactly as handed to RegSetValueEx, terminators included, so a test can
// compare length and content at once.
struct TypedValue {
  const char* name;
  DWORD type;
  std::string bytes;
};

// Lengths are given explicitly because a std::string built from a bare literal stops at the first
// NUL. In GBK the four characters of the first value take 8 bytes, and the NUL makes 9. The 10 of
// the second count 8 characters, the written NUL and the literal's own, so both NULs must come
// back. The empty name is the key's default value, and the last entry checks data of zero length.
const TypedValue kValues[] = {
    {"Name", REG_SZ, std::string("行情终端\0", 9)},
    {"Path", REG_EXPAND_SZ, std::string("%HOME%\\x\0", 10)},
    {"ProxyEnable", REG_DWORD, std::string("\x01\x00\x00\x00", 4)},
    {"Font Zoom", REG_BINARY, std::string("\xCD\xCC\x8C\x3F", 4)},
    {"Zeros", REG_BINARY, std::string("\x00\x00\xFF\x00", 4)},
    {"List", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
    {"", REG_SZ, std::string("default\0", 8)},
    {"Empty", REG_BINARY, std::string()},
};

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveTheStoreFile) {
  // Both the path and the value names are looked up later in another letter case, so this test
  // covers case-insensitive lookup along with storage.
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Sorvane Corp\\Client Software\\kvt股票分析软件\\Font Settings");
  for (const auto& v : kValues)
    ASSERT_EQ(RegSetValueEx(key, v.name, 0, v.type, reinterpret_cast<const BYTE*>(v.bytes.data()),
                            static_cast<DWORD>(v.bytes.size())),
              ERROR_SUCCESS);
  // No close: the terminal ends by terminating itself, so each change is already on disk.
  Reload();
  key = Open(HKEY_CURRENT_USER, "SOFTWARE\\sorvane corp\\CLIENT SOFTWARE\\kvt股票分析软件\\font settings");
  for (const auto& v : kValues) {
    std::string lower = v.name;
    for (char& c : lower) c = static_cast<char>(tolower(c));
    BYTE buf[64];
    // The size goes in as the buffer's room and comes out as the data's length, so it must be set
    // again for each value.
    DWORD type = 0, size = sizeof buf;
    ASSERT_EQ(RegQueryValueEx(key, lower.c_str(), nullptr, &type, buf, &size), ERROR_SUCCESS) << v.name;
    EXPECT_EQ(type, v.type) << v.name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), v.bytes) << v.name;
  }
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// Writing a value its own bytes again leaves the store file alone; any change of data, length or type
// is on disk at once. The store file is taken away between writes to see which ones wrote it.
TEST_F(RegistryTest, OnlyAChangedValueRewritesTheStoreFile) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Zarnet\\Pelmorin");
  const std::string first("main window\0", 12);
  // Captures key by reference: the loop below opens a new handle after each reload, and the next
  // write has to go through that one.
  auto set = [&](DWORD type, const std::string& bytes) {
    return RegSetValueEx(key, "Title", 0, type, reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size());
  };
  struct Case {
    DWORD type;
    std::string bytes;
    bool written;
  };
  // The order matters, since each entry is compared with what the one before it left. The first
  // repeats the initial write and the last repeats its predecessor, so those two must not touch
  // the file.
  const Case cases[] = {
      {REG_SZ, first, false},
      {REG_SZ, std::string("main wiNdow\0", 12), true},   // one byte differs
      {REG_SZ, std::string("main wiNdow", 11), true},      // shorter
      {REG_BINARY, std::string("main wiNdow", 11), true},  // same bytes, another type
      {REG_BINARY, std::string("main wiNdow", 11), false},
  };
  ASSERT_EQ(set(REG_SZ, first), ERROR_SUCCESS);
  for (const Case& c : cases) {
    std::filesystem::remove(Store());
    ASSERT_FALSE(std::filesystem::exists(Store()));
    ASSERT_EQ(set(c.type, c.bytes), ERROR_SUCCESS);
    const bool written = std::filesystem::exists(Store());
    EXPECT_EQ(written, c.written) << c.bytes << " " << c.type;
    // With no file written there is nothing to reload: reading the store now would find no file
    // and lose the key. The value stays in memory for the next case.
    if (!written) continue;
    Reload();
    // The file was removed before the write, so finding the key here shows that the whole store
    // was written, not just the change. Full access is needed because the next case writes through
    // this handle.
    key = Open(HKEY_CURRENT_USER, "Software\\Zarnet\\Pelmorin", KEY_ALL_ACCESS);
    BYTE buf[32];
    DWORD type = 0, size = sizeof buf;
    ASSERT_EQ(RegQueryValueEx(key, "Title", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), c.bytes);
  }
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, SizesAreProbedWithMoreData) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Probe");
  const char server[] = "proxy.example:8080";
  ASSERT_EQ(RegSetValueEx(key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server), sizeof server),
            ERROR_SUCCESS);

  // With no data buffer the call succeeds and reports the size needed: 18 characters and the NUL,
  // 19 bytes.
  DWORD size = 0, type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "proxyserver", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof server);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

  char small[8] = "unset";
  // 8 bytes cannot hold 19: the call fails, still reports the full size, and leaves the buffer as
  // it was.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "ProxyServer", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof server);
  EXPECT_STREQ(small, "unset");

  size = 4;
  EXPECT_EQ(RegQueryValueEx(key, "Absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A data buffer without a size is refused, since the call could not know how much room there is.
  EXPECT_EQ(RegQueryValueEx(key, "ProxyServer", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
            ERROR_INVALID_PARAMETER);

  // A string stored without its NUL reads back as a string when the buffer has room.
  ASSERT_EQ(RegSetValueEx(key, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
  char buf[8];
  // Filling with x makes the terminator visible: if the query added none, the comparison below
  // would read past "abc". The reported size stays 3, without the added NUL.
  std::memset(buf, 'x', sizeof buf);
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueEx(key, "Bare", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(buf, "abc");
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationListsKeysByNameAndValuesInOrder) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Enum");
  // The last path reaches the existing "beta" under another case, so it adds a subkey there and
  // neither a fourth key nor a new spelling.
  for (const char* sub : {"beta", "Alpha", "gamma", "Beta\\inner"}) RegCloseKey(Create(key, sub));
  DWORD one = 1;
  for (const char* name : {"z", "a", "LongerName"})
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof one);

  std::vector<std::string> keys;
  char name[32];
  for (DWORD i = 0;; ++i) {
    // Goes in as the room in name and comes out as the length without the NUL, so it is reset on
    // each pass.
    DWORD cch = sizeof name;
    FILETIME ft{};
    LONG err = RegEnumKeyEx(key, i, name, &cch, nullptr, nullptr, nullptr, &ft);
    if (err == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(err, ERROR_SUCCESS);
    EXPECT_EQ(cch, strlen(name));
    // The high half of a FILETIME is nonzero for any time later than about seven minutes into
    // 1601, so this tells a real write time from an unset one.
    EXPECT_NE(ft.dwHighDateTime, 0u);
    keys.push_back(name);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));

  std::vector<std::string> values;
  for (DWORD i = 0;; ++i) {
    DWORD cch = sizeof name, type = 0, data = 0, cb = sizeof data;
    LONG err = RegEnumValue(key, i, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(&data), &cb);
    if (err == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(err, ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(data, 1u);
    values.push_back(name);
  }
  // Values keep the order in which they were set; sorted by name, "z" would not come first.
  EXPECT_EQ(values, (std::vector<std::string>{"z", "a", "LongerName"}));

  DWORD cch = 5;  // "Alpha" needs 6 with its NUL
  EXPECT_EQ(RegEnumKeyEx(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = 10;
  // The name "z" fits, but 2 bytes are too few for a DWORD, so the failure comes from the data and
  // cb reports the 4 needed.
  DWORD cb = 2;
  BYTE data[4];
  EXPECT_EQ(RegEnumValue(key, 0, name, &cch, nullptr, nullptr, data, &cb), ERROR_MORE_DATA);
  EXPECT_EQ(cb, 4u);

  DWORD subKeys = 0, maxSub = 0, values_ = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values_, &maxName,
                            &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  // The longest names are counted without their NUL: 5 for "Alpha" and "gamma", 10 for
  // "LongerName".
  EXPECT_EQ(maxSub, 5u);
  EXPECT_EQ(values_, 3u);
  EXPECT_EQ(maxName, 10u);
  EXPECT_EQ(maxData, 4u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeletionFollowsWindowsRules) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "software\\Dravolt\\QvCorvanex\\FilePath");
  const char path[] = "Z:\\opt\\qv\\Merowlind.exe";
  RegSetValueEx(key, "FileFullPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);

  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "software\\Dravolt\\QvCorvanex"), ERROR_ACCESS_DENIED);  // has subkeys
  EXPECT_EQ(RegDeleteValue(key, "Absent"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(key, "filefullpath"), ERROR_SUCCESS);
  // With all outputs null the query only asks whether the value exists.
  EXPECT_EQ(RegQueryValueEx(key, "FileFullPath", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\dravolt\\qvcorvanex\\filepath"), ERROR_SUCCESS);
  // The handle outlives its key: writing through it reports the deletion, yet it must still be
  // closed, and closing succeeds.
  EXPECT_EQ(RegSetValueEx(key, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "software\\Dravolt\\QvCorvanex\\FilePath"), ERROR_FILE_NOT_FOUND);

  Reload();
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\Dravolt\\QvCorvanex\\FilePath", 0, KEY_READ, &gone),
            ERROR_FILE_NOT_FOUND);
  // Deleting the subkey leaves its parent in the store.
  RegCloseKey(Open(HKEY_LOCAL_MACHINE, "software\\Dravolt\\QvCorvanex"));
}

TEST_F(RegistryTest, PathsAndHandlesAreCheckedAsWindowsDoes) {
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Zarnet\\Pelmorin"));
  struct Case {
    HKEY root;
    const char* path;
    LONG expected;
  } cases[] = {
      {HKEY_CURRENT_USER, "Software\\Zarnet\\Pelmorin\\", ERROR_SUCCESS},  // trailing backslash
      {HKEY_CURRENT_USER, "software\\ZARNET", ERROR_SUCCESS},
      {HKEY_CURRENT_USER, "", ERROR_SUCCESS},
      {HKEY_CURRENT_USER, "\\Software", ERROR_BAD_PATHNAME},
      {HKEY_CURRENT_USER, "Software\\\\Zarnet", ERROR_BAD_PATHNAME},
      {HKEY_CURRENT_USER, "Software\\Zarnet\\Brenvick", ERROR_FILE_NOT_FOUND},
      {HKEY_LOCAL_MACHINE, "Software\\Zarnet", ERROR_FILE_NOT_FOUND},  // another root
      {HKEY_PERFORMANCE_DATA, nullptr, ERROR_FILE_NOT_FOUND},
      {reinterpret_cast<HKEY>(0x7777), "Software", ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    HKEY key = nullptr;
    // The null path is replaced for printing, because streaming a null char pointer is not
    // allowed.
    EXPECT_EQ(RegOpenKeyEx(c.root, c.path, 0, KEY_READ, &key), c.expected) << (c.path ? c.path : "(null)");
    if (key) RegCloseKey(key);
  }

  // A GBK name whose trail byte is a backslash is one name, not two.
  HKEY gbk = Create(HKEY_CURRENT_USER, "Software\\\xB1\x5C");
  RegCloseKey(gbk);
  char name[8];
  HKEY parent = Open(HKEY_CURRENT_USER, "Software");
  DWORD cch = sizeof name;
  // Index 1 is the second subkey: "Zarnet" sorts before a name starting with byte B1, and the
  // failed opens above created nothing. Had the path been split at the trail byte, the name would
  // come back as B1 alone.
  ASSERT_EQ(RegEnumKeyEx(parent, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "\xB1\x5C");
  RegCloseKey(parent);

  HKEY key = Open(HKEY_CURRENT_USER, "Software");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle is no longer valid, whereas a predefined root may be closed without harm.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

  DWORD size = 0;
  EXPECT_NE(RegQueryValueEx(HKEY_PERFORMANCE_DATA, "Counters", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AccessRightsOfAHandleHold) {
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Rights"));
  // KEY_READ includes neither setting values nor creating subkeys, so both attempts must fail even
  // though the key itself exists.
  HKEY reader = Open(HKEY_CURRENT_USER, "Software\\Rights", KEY_READ);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueEx(reader, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyEx(reader, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(reader);

  HKEY writer = Open(HKEY_CURRENT_USER, "Software\\Rights", KEY_WRITE);
  EXPECT_EQ(RegSetValueEx(writer, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
  // KEY_WRITE does not imply reading: the value just written cannot be queried through the same
  // handle.
  EXPECT_EQ(RegQueryValueEx(writer, "x", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  DWORD disposition = 0;
  EXPECT_EQ(RegCreateKeyEx(writer, "New", 0, nullptr, 0, KEY_READ, nullptr, &child, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(child);
  // Differs from the first create only in case, so it must open that key, and disposition must
  // change from created to opened.
  EXPECT_EQ(RegCreateKeyEx(writer, "new", 0, nullptr, 0, KEY_READ, nullptr, &child, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(child);
  RegCloseKey(writer);
}

TEST_F(RegistryTest, ShortFormsWorkOnTheDefaultValue) {
  const char* clsid = "CLSID\\{11112222-3333-4444-5555-666677778888}";
  std::string icon = std::string(clsid) + "\\DefaultIcon";
  // RegSetValue creates the missing keys on the path before setting the default value.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, clsid, REG_SZ, "行情", 0), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, icon.c_str(), REG_SZ, "Z:\\opt\\qv.exe,0", 0), ERROR_SUCCESS);

  char buf[64];
  LONG size = sizeof buf;
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, clsid, buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "行情");
  // Two GBK characters of 2 bytes each and the NUL make 5.
  EXPECT_EQ(size, 5);
  size = 2;
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, icon.c_str(), buf, &size), ERROR_MORE_DATA);
  // The size needed is reported on failure too: 15 characters and the NUL.
  EXPECT_EQ(size, 16);

  // A key without a default value reads as an empty string.
  HKEY shell = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "CLSID\\Empty", &shell), ERROR_SUCCESS);
  size = sizeof buf;
  EXPECT_EQ(RegQueryValue(shell, nullptr, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 1);
  EXPECT_STREQ(buf, "");
  HKEY same = nullptr;
  EXPECT_EQ(RegOpenKey(shell, nullptr, &same), ERROR_SUCCESS);
  // Opening a null subkey hands back the same handle, so it is closed only once below.
  EXPECT_EQ(same, shell);
  RegCloseKey(shell);
}

TEST_F(RegistryTest, DamagedStoreIsSetAsideNotOverwritten) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Keep");
  DWORD v = 7;
  RegSetValueEx(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
  RegCloseKey(key);
  std::string good = m_dir.Read("registry.dat");

  // Cuts the file one byte short, then to 12 and to 3 bytes. Each round starts from the intact
  // copy, so what an earlier round wrote does not matter.
  for (size_t cut : {good.size() - 1, size_t{12}, size_t{3}}) {
    std::string damaged = good.substr(0, cut);
    m_dir.Write("registry.dat", damaged);
    Reload();
    HKEY absent = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Keep", 0, KEY_READ, &absent), ERROR_FILE_NOT_FOUND);
    // The damaged bytes are kept under another name, and each round replaces those of the round
    // before.
    EXPECT_EQ(m_dir.Read("registry.dat.bad"), damaged) << cut;
    // The registry must remain usable after the damage: a new key is stored and survives the next
    // reload.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\After"));
    Reload();
    RegCloseKey(Open(HKEY_CURRENT_USER, "Software\\After"));
  }
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // The key is created or opened and closed again for each value, so the threads contend on
      // handles and on the shared parent key as well as on writes. A failed call is not reported
      // here; it shows up as a count below 20 after the reload.
      for (DWORD i = 0; i < 20; ++i) {
        HKEY key = nullptr;
        std::string sub = "Software\\Threads\\T" + std::to_string(t);
        if (RegCreateKeyEx(HKEY_CURRENT_USER, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
          continue;
        std::string name = "v" + std::to_string(i);
        RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), sizeof i);
        RegCloseKey(key);
      }
    });
  // Reloading replaces the state in memory, so all writers must have finished first.
  for (auto& th : threads) th.join();
  Reload();
  for (int t = 0; t < 4; ++t) {
    std::string sub = "Software\\Threads\\T" + std::to_string(t);
    HKEY key = Open(HKEY_CURRENT_USER, sub.c_str());
    DWORD values = 0;
    EXPECT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 20u) << sub;
    RegCloseKey(key);
  }
}

}  // namespace
