/*
 * Checks the connection switches, proxy text parsing, 16-byte flag records, the information tree
 * and the proxy and autodial settings by putting real files and registry values in place and
 * reading them back through the routines. The folder-based tests share a fixture that supplies the
 * program folder, and the registry ones also keep their registry in a file there. Within a test
 * the stored state builds up line by line, so most expectations depend on the writes above them.
 */
#include "foundation/ConnectionSwitches.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ProgramFolderFixture.h"

namespace {

class ConnectionSwitchesTest : public ProgramFolderTest {};

TEST_F(ConnectionSwitchesTest, SwitchesAreOnOnlyAtExactlyOne) {
  EXPECT_FALSE(IsAutoReconnect());  // no file: all off
  EXPECT_TRUE(SetAutoReconnect(TRUE));
  // Seven reads back as on, while a stored 2 reads as off for the backup switch below; under one
  // common rule the setter has to store 1 for a nonzero argument.
  EXPECT_TRUE(SetUseIEProxy(7));
  EXPECT_TRUE(SetAutoSelectSite(FALSE));
  EXPECT_TRUE(IsAutoReconnect());
  EXPECT_TRUE(IsUseIEProxy());
  EXPECT_FALSE(IsAutoSelectSite());
  EXPECT_FALSE(IsReconnectToBackup());
  // Goes past the setter to put a 2 in the file, which no setter call here would show: nonzero
  // alone does not switch it on.
  WritePrivateProfileString("行情站点信息", "重连使用备分站点", "2",
                             Win("Setting\\Communication.ini").c_str());
  EXPECT_FALSE(IsReconnectToBackup());
  SetReconnectToBackup(TRUE);
  EXPECT_TRUE(IsReconnectToBackup());
}

TEST(ParseProxyServerText, PicksTheEntryOfTheProtocol) {
  struct Case {
    const char* text;
    int protocol;
    BOOL found;
    int kind;
    const char* host;
    int port;
  } cases[] = {
      {"http=hostA:8080;socks=hostB:1080", PROXY_SOCKS, FALSE, 0, "", 0},
      {"http=hostA:8080;socks=hostB:1080", PROXY_HTTP, TRUE, 1, "hostA", 8080},
      {"http=hostA:8080;sockets=hostB:1080", PROXY_SOCKS, TRUE, 0, "hostB", 1080},
      {"proxy:3128", PROXY_HTTP, TRUE, 1, "proxy", 3128},
      {"proxy", PROXY_HTTP, FALSE, 0, "", 0},
      {"a:b:c", PROXY_HTTP, FALSE, 0, "", 0},
      {"proxy:70000", PROXY_HTTP, TRUE, 1, "proxy", 70000 - 65536},
  };
  for (const Case& c : cases) {
    IEProxyInfo proxy;
    // No row expects kind 9, so finding it afterwards shows that a failed parse did not touch the
    // field.
    proxy.nKind = 9;
    EXPECT_EQ(ParseProxyServerText(c.text, c.protocol, proxy), c.found) << c.text;
    if (!c.found) {
      EXPECT_EQ(proxy.nKind, 9) << "record left alone";
      continue;
    }
    EXPECT_EQ(proxy.nKind, c.kind);
    EXPECT_STREQ(proxy.strHost, c.host);
    // The last row gives 70000 - 65536 = 4464: a port beyond 16 bits wraps and the parse still
    // succeeds.
    EXPECT_EQ(proxy.nPort, c.port);
  }
}

TEST_F(ConnectionSwitchesTest, FlagRecordsFollowTheirDataFile) {
  const BYTE record[16] = {1, 2, 3, 0x80, 0xFF, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
  std::string folder = Win("Data\\");
  WriteHostFile("Data/day.dat", "bars");
  ASSERT_TRUE(WriteFlagRecord16(record, folder.c_str(), "day.dat", "DownLoadCfg.cfg"));
  BYTE back[16];
  // The filler differs from every byte of the record, so the comparison can pass only if all 16
  // bytes were really read.
  std::memset(back, 0xEE, sizeof back);
  // Success is reported as 32, twice the 16 bytes compared below, so the result must not be taken
  // for the number of bytes filled in.
  EXPECT_EQ(ReadFlagRecord16(back, folder.c_str(), "day.dat", "DownLoadCfg.cfg"), 32);
  EXPECT_EQ(0, std::memcmp(back, record, 16));

  // With its data file gone the record counts as stale: the next read returns 0 and also removes
  // the entry from the configuration file, so reading can write.
  std::filesystem::remove(Host("Data/day.dat"));
  EXPECT_EQ(ReadFlagRecord16(back, folder.c_str(), "day.dat", "DownLoadCfg.cfg"), 0);
  EXPECT_EQ(ReadHostFile("Data/DownLoadCfg.cfg").find("day.dat"), std::string::npos);
  EXPECT_FALSE(WriteFlagRecord16(nullptr, folder.c_str(), "day.dat", "DownLoadCfg.cfg"));
  EXPECT_EQ(ReadFlagRecord16(nullptr, folder.c_str(), "day.dat", "DownLoadCfg.cfg"), 0);
}

TEST_F(ConnectionSwitchesTest, InfoTreeItemsAndAdvanceFilePath) {
  EXPECT_FALSE(HasInfoTreeItems());
  CString ini = GetSpecialPath(SF_SETTING) + "InfoTree.ini";
  // This section must be left out: three sections are written and two are returned.
  WritePrivateProfileString("其他", "a", "1", ini);
  WritePrivateProfileString("网上个股资料一", "F10", "x", ini);
  WritePrivateProfileString("新网上个股资料", "k1", "y", ini);
  WritePrivateProfileString("新网上个股资料", "k2", "z", ini);
  CStringArray sections, keys;
  ASSERT_EQ(ReadInfoTreeItems(sections), 2);
  EXPECT_STREQ(sections[0], "网上个股资料一");
  // The keys of both sections land in one array in section order, 1 + 2 = 3, which puts "k2" at
  // index 2.
  EXPECT_EQ(ReadInfoTreeSectionKeys(sections, keys), 3);
  EXPECT_STREQ(keys[2], "k2");
  EXPECT_TRUE(HasInfoTreeItems());
  EXPECT_EQ(GetAdvanceFileCfgPath().Right(15), "AdvanceFile.cfg");
}

}  // namespace

namespace {

const char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

class InternetSettingsTest : public ProgramFolderTest {
protected:
  void SetUp() override {
    // The base goes first because the registry file lies in its folder; teardown runs in the
    // reverse order.
    ProgramFolderTest::SetUp();
    platform::SetRegistryStoreFile(Host("registry.dat").string());
  }
  void TearDown() override {
    platform::SetRegistryStoreFile("");
    ProgramFolderTest::TearDown();
  }
  void SetDword(const char* key, const char* name, DWORD v) {
    HKEY h;
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL), ERROR_SUCCESS);
    RegSetValueEx(h, name, 0, REG_DWORD, (const BYTE*)&v, sizeof v);
    RegCloseKey(h);
  }
  void SetText(const char* key, const char* name, const char* text) {
    HKEY h;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL), ERROR_SUCCESS);
    // The length of a REG_SZ value includes the terminating zero, hence the extra one.
    RegSetValueEx(h, name, 0, REG_SZ, (const BYTE*)text, (DWORD)std::strlen(text) + 1);
    RegCloseKey(h);
  }
  std::string Log() { return ReadHostFile("Setting/runlog.dat"); }
};

TEST_F(InternetSettingsTest, ProxyIsReadOnlyWhenEnabled) {
  IEProxyInfo proxy;
  EXPECT_FALSE(ReadIEProxySettings(proxy, PROXY_ANY));
  EXPECT_NE(Log().find("open regedit HKEY_CURRENT_USER error"), std::string::npos);

  // Writing this value also creates the key, so the next read gets past opening it and fails on
  // the absent ProxyEnable instead.
  SetText(kSettingsKey, "ProxyServer", "proxy:3128");
  EXPECT_FALSE(ReadIEProxySettings(proxy, PROXY_ANY));
  EXPECT_NE(Log().find("ProxyEnable error"), std::string::npos);

  SetDword(kSettingsKey, "ProxyEnable", 0);
  EXPECT_FALSE(ReadIEProxySettings(proxy, PROXY_ANY));
  SetDword(kSettingsKey, "ProxyEnable", 1);
  ASSERT_TRUE(ReadIEProxySettings(proxy, PROXY_ANY));
  EXPECT_EQ(proxy.nKind, 1);
  EXPECT_STREQ(proxy.strHost, "proxy");
  EXPECT_EQ(proxy.nPort, 3128);

  SetText(kSettingsKey, "ProxyServer", "http=hostA:8080;socks=hostB:1080");
  IEProxyInfo socks;
  EXPECT_FALSE(ReadIEProxySettings(socks, PROXY_SOCKS));
  EXPECT_TRUE(ReadIEProxySettings(socks, PROXY_HTTP));
  EXPECT_STREQ(socks.strHost, "hostA");
}

TEST_F(InternetSettingsTest, AutodialNeedsTheDefaultConnection) {
  DWORD noNet = 77;
  // Both outputs start with stale values; the name must be emptied even when the read fails.
  CString name = "stale";
  SetDword(kSettingsKey, "EnableAutodial", 0);
  EXPECT_FALSE(ReadIEAutodialSettings(noNet, name));
  EXPECT_TRUE(name.IsEmpty());

  SetDword(kSettingsKey, "EnableAutodial", 1);
  SetDword(kSettingsKey, "NoNetAutodial", 1);
  EXPECT_FALSE(ReadIEAutodialSettings(noNet, name));
  EXPECT_NE(Log().find("open regedit RemoteAccess error"), std::string::npos);

  // This key sits directly under HKEY_CURRENT_USER, not below the Internet settings key.
  SetText("RemoteAccess", "InternetProfile", "拨号连接");
  ASSERT_TRUE(ReadIEAutodialSettings(noNet, name));
  EXPECT_EQ(noNet, 1u);
  EXPECT_STREQ(name, "拨号连接");
}

}  // namespace
