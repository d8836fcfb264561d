#include "foundation/ConnectionSwitches.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ProgramFolderFixture.h"

namespace {

class ConnectionSwitchesTest : public ProgramFolderTest {};

TEST_F(ConnectionSwitchesTest, SwitchesAreOnOnlyAtExactlyOne) {
  EXPECT_FALSE(IsAutoReconnect());  // no file: all off
  EXPECT_TRUE(SetAutoReconnect(TRUE));
  EXPECT_TRUE(SetUseIEProxy(7));
  EXPECT_TRUE(SetAutoSelectSite(FALSE));
  EXPECT_TRUE(IsAutoReconnect());
  EXPECT_TRUE(IsUseIEProxy());
  EXPECT_FALSE(IsAutoSelectSite());
  EXPECT_FALSE(IsReconnectToBackup());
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
    proxy.nKind = 9;
    EXPECT_EQ(ParseProxyServerText(c.text, c.protocol, proxy), c.found) << c.text;
    if (!c.found) {
      EXPECT_EQ(proxy.nKind, 9) << "record left alone";
      continue;
    }
    EXPECT_EQ(proxy.nKind, c.kind);
    EXPECT_STREQ(proxy.strHost, c.host);
    EXPECT_EQ(proxy.nPort, c.port);
  }
}

TEST_F(ConnectionSwitchesTest, FlagRecordsFollowTheirDataFile) {
  const BYTE record[16] = {1, 2, 3, 0x80, 0xFF, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
  std::string folder = Win("Data\\");
  WriteHostFile("Data/day.dat", "bars");
  ASSERT_TRUE(WriteFlagRecord16(record, folder.c_str(), "day.dat", "DownLoadCfg.cfg"));
  BYTE back[16];
  std::memset(back, 0xEE, sizeof back);
  EXPECT_EQ(ReadFlagRecord16(back, folder.c_str(), "day.dat", "DownLoadCfg.cfg"), 32);
  EXPECT_EQ(0, std::memcmp(back, record, 16));

  std::filesystem::remove(Host("Data/day.dat"));
  EXPECT_EQ(ReadFlagRecord16(back, folder.c_str(), "day.dat", "DownLoadCfg.cfg"), 0);
  EXPECT_EQ(ReadHostFile("Data/DownLoadCfg.cfg").find("day.dat"), std::string::npos);
  EXPECT_FALSE(WriteFlagRecord16(nullptr, folder.c_str(), "day.dat", "DownLoadCfg.cfg"));
  EXPECT_EQ(ReadFlagRecord16(nullptr, folder.c_str(), "day.dat", "DownLoadCfg.cfg"), 0);
}

TEST_F(ConnectionSwitchesTest, InfoTreeItemsAndAdvanceFilePath) {
  EXPECT_FALSE(HasInfoTreeItems());
  CString ini = GetSpecialPath(SF_SETTING) + "InfoTree.ini";
  WritePrivateProfileString("其他", "a", "1", ini);
  WritePrivateProfileString("网上个股资料一", "F10", "x", ini);
  WritePrivateProfileString("新网上个股资料", "k1", "y", ini);
  WritePrivateProfileString("新网上个股资料", "k2", "z", ini);
  CStringArray sections, keys;
  ASSERT_EQ(ReadInfoTreeItems(sections), 2);
  EXPECT_STREQ(sections[0], "网上个股资料一");
  EXPECT_EQ(ReadInfoTreeSectionKeys(sections, keys), 3);
  EXPECT_STREQ(keys[2], "k2");
  EXPECT_TRUE(HasInfoTreeItems());
  EXPECT_EQ(GetAdvanceFileCfgPath().Right(15), "AdvanceFile.cfg");
}

}  // namespace
