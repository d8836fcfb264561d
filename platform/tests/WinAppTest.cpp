/*
 * These tests drive CWinApp's profile calls through both of its stores, an ini file and the
 * registry, and check what is stored as well as what reads back. The fixture first points the
 * registry store and the profile folder into a scratch folder, so each test starts from its own
 * files. A test then builds an app and picks the store: UseIni names an ini file, SetRegistryKey
 * switches to the registry, and doing neither leaves the app's default ini.
 */
#include "mfc/WinApp.h"

#include "ScratchFolder.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class WinAppTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::SetRegistryStoreFile(m_dir.File("registry.dat"));
    platform::SetProfileFolder(m_dir.Path());
  }
  // The profile folder is process-wide state, so it is reset here, while m_dir still exists.
  void TearDown() override { platform::SetProfileFolder(""); }
  // As the terminal sets its profile file: free the old copy, put in its own.
  void UseIni(CWinApp& app, const std::string& path) {
    // The name is released with free, so whatever replaces it must come from malloc or strdup, not
    // from a literal or new.
    std::free(const_cast<char*>(app.m_pszProfileName));
    app.m_pszProfileName = strdup(path.c_str());
  }

  static std::vector<BYTE> Binary(CWinApp& app, LPCSTR section, LPCSTR entry) {
    LPBYTE data = nullptr;
    UINT size = 0;
    if (!app.GetProfileBinary(section, entry, &data, &size)) {
      // A failed read must leave the pointer null, since nobody would free a buffer here.
      EXPECT_EQ(data, nullptr);
      return {};
    }
    // On success the caller owns the buffer, which is released with delete[].
    std::unique_ptr<BYTE[]> owned(data);
    return std::vector<BYTE>(data, data + size);
  }

  ScratchFolder m_dir;
};

TEST_F(WinAppTest, IniProfileKeepsStringsIntsAndBinaryAsLetters) {
  CWinApp app("Merowlind");
  UseIni(app, m_dir.File("Merowlind.ini"));
  EXPECT_EQ(AfxGetApp(), &app);
  EXPECT_STREQ(AfxGetAppName(), "Merowlind");

  const BYTE bytes[] = {0x12, 0xAB, 0x00, 0xFF};
  EXPECT_TRUE(app.WriteProfileString("界面", "风格", "经典"));
  EXPECT_TRUE(app.WriteProfileInt("界面", "Zoom", -3));
  EXPECT_TRUE(app.WriteProfileBinary("界面", "Bar", const_cast<BYTE*>(bytes), sizeof bytes));
  // Each byte becomes two letters counted from A, low half first: 0x12 gives C (2) then B (1), and
  // 0xAB gives L (11) then K (10).
  EXPECT_EQ(m_dir.Read("Merowlind.ini"), "[界面]\r\n风格=经典\r\nZoom=-3\r\nBar=CBLKAAPP\r\n");

  EXPECT_EQ(CString(app.GetProfileString("界面", "风格")), CString("经典"));
  // Entry names match without regard to case. The getter returns unsigned, so the cast brings -3
  // back.
  EXPECT_EQ(static_cast<int>(app.GetProfileInt("界面", "ZOOM", 5)), -3);
  EXPECT_EQ(app.GetProfileInt("界面", "Absent", 5), 5u);
  EXPECT_EQ(app.GetProfileString("界面", "Absent"), CString(""));
  EXPECT_EQ(app.GetProfileString("界面", "Absent", "dflt"), CString("dflt"));

  EXPECT_EQ(Binary(app, "界面", "bar"), std::vector<BYTE>(bytes, bytes + sizeof bytes));
  EXPECT_TRUE(Binary(app, "界面", "Absent").empty());

  // A null entry name removes the whole section, leaving the file empty.
  EXPECT_TRUE(app.WriteProfileString("界面", nullptr, nullptr));
  EXPECT_EQ(m_dir.Read("Merowlind.ini"), "");
}

TEST_F(WinAppTest, LongIniValuesComeBackWhole) {
  CWinApp app("Merowlind");
  UseIni(app, m_dir.File("Merowlind.ini"));
  // 3000 bytes are stored as 6000 letters, so a read through a short fixed buffer would lose the
  // tail.
  std::vector<BYTE> state(3000);
  for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<BYTE>(i * 7);
  ASSERT_TRUE(app.WriteProfileBinary("Bars", "State", state.data(), static_cast<UINT>(state.size())));
  EXPECT_EQ(Binary(app, "Bars", "State"), state);
}

TEST_F(WinAppTest, RegistryProfileLivesUnderSoftwareKeyAppSection) {
  CWinApp app("kvt");
  app.SetRegistryKey("Sorvane Corp");
  EXPECT_STREQ(app.m_pszProfileName, "kvt");

  const BYTE zoom[] = {0xCD, 0xCC, 0x8C, 0x3F};
  EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "行情"));
  EXPECT_TRUE(app.WriteProfileInt("Settings", "Count", 42));
  EXPECT_TRUE(app.WriteProfileBinary("Settings", "Zoom", const_cast<BYTE*>(zoom), sizeof zoom));

  HKEY key = nullptr;
  // Reading through the registry API checks the key path and value type independently of the app's
  // own getters.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Sorvane Corp\\kvt\\Settings", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD type = 0, value = 0, cb = sizeof value;
  EXPECT_EQ(RegQueryValueEx(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 42u);
  RegCloseKey(key);

  EXPECT_EQ(app.GetProfileString("settings", "name"), CString("行情"));
  EXPECT_EQ(app.GetProfileInt("Settings", "Count", 0), 42u);
  EXPECT_EQ(app.GetProfileInt("Settings", "Name", 7), 7u);  // a string is no integer
  // Types are not converted: a number read as a string yields the default.
  EXPECT_EQ(app.GetProfileString("Settings", "Count", "dflt"), CString("dflt"));
  EXPECT_EQ(Binary(app, "Settings", "Zoom"), std::vector<BYTE>(zoom, zoom + sizeof zoom));

  // A null value deletes just this entry; the null entry name below deletes the section's key.
  EXPECT_TRUE(app.WriteProfileString("Settings", "Name", nullptr));
  EXPECT_EQ(app.GetProfileString("Settings", "Name", "gone"), CString("gone"));
  EXPECT_TRUE(app.WriteProfileString("Settings", nullptr, nullptr));
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Sorvane Corp\\kvt\\Settings", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(WinAppTest, WithoutAProfileFileTheAppIniIsUsed) {
  {
    // The inner scope destroys the app before the last check, which expects no current app to
    // remain.
    CWinApp app("Tool");
    EXPECT_TRUE(app.WriteProfileInt("S", "n", 1));
  }
  EXPECT_EQ(m_dir.Read("Tool.INI"), "[S]\r\nn=1\r\n");
  EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
