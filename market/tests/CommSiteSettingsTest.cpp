// "Communication.ini": records in two-letter text, the class check of server names, the walk
// through a class's servers and the scrambled passwords of the key-list form.
#include "foundation/IniAccess.h"
#include "foundation/ConnectionSwitches.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "market/CommSiteSettings.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test gets a new folder and a new settings object, so nothing written by one test is read by
// another. SetUp asks for the path once and the tests hand it to the calls that take a file; calls
// without that argument, such as WriteBinary and ReadServer, must reach the same file by
// themselves, or the checks that read ini would fail.
struct CommSiteSettingsTest : ::testing::Test {
  platform::TempFolder folder;
  CCommSiteSettings settings;
  CString ini;

  void SetUp() override {
    // The caches are dropped before the path is asked for, since a directory remembered from an
    // earlier test would lead to that test's folder.
    ResetProgramDirCaches();
    ini = GetCommunicationIniPath();
  }
  void TearDown() override { ResetProgramDirCaches(); }

  void AddServer(const char* name, const char* address, WORD port, const char* user = "u", const char* pw = "p") {
    ServerRecord r{};
    strncpy(r.params.szName, name, 127);
    strncpy(r.params.szAddress, address, 127);
    strncpy(r.params.szUserId, user, 63);
    strncpy(r.params.szPassword, pw, 63);
    r.params.wPort = port;
    // The name is both the section and the szName inside the record. A failed assertion leaves
    // only this helper; the calling test goes on.
    ASSERT_TRUE(settings.WriteServerRecord(name, &r, ini));
  }
};

TEST_F(CommSiteSettingsTest, BinaryFormsDifferButBothReadBack) {
  const BYTE bytes[] = {0x81, 0x00, 0x7F, 0xFF};
  settings.WriteBinary("s", "unsigned", bytes, 4);
  WriteProfileBinary("s", "signed", bytes, 4, ini);
  // Each byte becomes two letters, low half first, counted from 'A': 0x81 gives 1 and 8, so B and
  // I; 0x7F gives 15 and 7, so P and H.
  EXPECT_EQ(ReadProfileStringCopy("s", "unsigned", "", ini), "BIAAPHPP");
  // Taken as signed, 0x81 is -127, which divides by 16 into -7 with remainder -15. Counted from
  // 'A' (65) these are ':' (58) and '2' (50), and again the low half comes first.
  EXPECT_STREQ(ReadProfileStringCopy("s", "signed", "", ini).Left(2), "2:");
  for (const char* key : {"unsigned", "signed"}) {
    BYTE back[4] = {};
    // The result counts letters, not bytes. One reader serves both forms, since -7 * 16 - 15 is
    // -127, the same byte 0x81.
    EXPECT_EQ(ReadProfileBinary("s", key, back, 4, ini), 8) << key;
    EXPECT_EQ(memcmp(back, bytes, 4), 0) << key;
  }
}

TEST_F(CommSiteSettingsTest, SiteCommonPrefersTheDefaultFileAndMendsTheDataServer) {
  SiteCommonRecord record{};
  // Nothing read from a missing file, yet the read succeeds and leaves the record alone.
  record.byAutoConnect = 7;
  EXPECT_TRUE(settings.ReadSiteCommon(&record, ini));
  EXPECT_EQ(record.byAutoConnect, 7);

  SiteCommonRecord inMain{}, inDefault{};
  strcpy(inMain.szServer[0], "行情主站");
  strcpy(inDefault.szServer[0], "行情备站");
  WriteProfileBinary("站点公共信息", "站点公共信息", &inMain, sizeof inMain, ini);
  // A file that holds the section but no record fails.
  SiteCommonRecord out{};
  // The empty value overwrites the record written just before, so the record has to be written
  // again before the read that succeeds.
  WriteProfileStringValue("站点公共信息", "站点公共信息", "", ini);
  EXPECT_FALSE(settings.ReadSiteCommon(&out, ini));
  WriteProfileBinary("站点公共信息", "站点公共信息", &inMain, sizeof inMain, ini);
  ASSERT_TRUE(settings.ReadSiteCommon(&out, ini));
  EXPECT_STREQ(out.szServer[0], "行情主站");
  EXPECT_EQ(out.byDataServer[0], 1);  // all six were 0
  EXPECT_EQ((int)out.nMigrated, 1);

  // The main file still holds 行情主站 after this call, so getting 行情备站 back shows which of the two
  // files wins.
  ASSERT_TRUE(settings.WriteSiteCommon(&inDefault, ini));  // goes to Communication_Default.ini
  ASSERT_TRUE(settings.ReadSiteCommon(&out, ini));
  EXPECT_STREQ(out.szServer[0], "行情备站");
}

TEST_F(CommSiteSettingsTest, OldSettingsBlockMovesOnceToItsNewPlace) {
  SiteCommonRecord record{};
  BYTE* raw = reinterpret_cast<BYTE*>(&record);
  // Bytes 915 to 1170 are filled first, then two ints are laid over bytes 1060 to 1067 inside that
  // range; in the other order the fill would wipe them out.
  memset(raw + 915, 0x5A, 256);
  int values[2] = {11, 22};
  memcpy(raw + 1060, values, 8);
  record.byDataServer[2] = 3;
  WriteProfileBinary("站点公共信息", "站点公共信息", &record, sizeof record, ini);
  SiteCommonRecord out{};
  ASSERT_TRUE(settings.ReadSiteCommon(&out, ini));
  EXPECT_EQ(out.settings[0], 0x5A);
  EXPECT_EQ((int)out.nSettingValues[0], 11);
  EXPECT_EQ((int)out.nSettingValues[1], 22);
  EXPECT_EQ(out.byDataServer[0], 0);  // a selector was set: nothing mended
}

TEST_F(CommSiteSettingsTest, ServerNamesMustBeginWithTheClassWord) {
  AddServer("期货一号", "10.0.0.2", 7000);
  ServerRecord r{};
  // The name begins with 期货, the word of class 2. Class 20 takes it too, while 1, 3 and 0 refuse
  // it.
  struct Case {
    int commClass;
    BOOL found;
  } cases[] = {{1, FALSE}, {2, TRUE}, {20, TRUE}, {3, FALSE}, {0, FALSE}};
  // The five reads share one record. Classes 2 and 20 fill it, and the refusals for 3 and 0 that
  // follow leave the port at 7000.
  for (const auto& c : cases) EXPECT_EQ(settings.ReadServerRecord("期货一号", &r, c.commClass, ini), c.found) << c.commClass;
  EXPECT_EQ((int)r.params.wPort, 7000);
  // The site-common and proxy sections are never servers.
  SiteCommonRecord sc{};
  strcpy(sc.szServer[0], "行情");
  WriteProfileBinary("站点公共信息", "站点公共信息", &sc, sizeof sc, ini);
  // Class 20 accepted the futures server above, but this section is refused even though it holds a
  // filled record.
  EXPECT_FALSE(settings.ReadServerRecord("站点公共信息", &r, 20, ini));
}

TEST_F(CommSiteSettingsTest, NextServerWalksTheClassListAndWraps) {
  AddServer("行情一", "10.0.0.1", 1);
  AddServer("期货一", "10.0.0.9", 9);
  AddServer("行情二", "10.0.0.2", 2);
  AddServer("行情三", "10.0.0.3", 3);
  CStringArray list;
  ASSERT_EQ(settings.ListClassServers(list, 1, ini), 3);
  ServerRecord r{};
  // A current name outside the class list, be it a futures server or empty, gives no successor
  // rather than the first entry.
  struct Case {
    const char* current;
    BOOL found;
    WORD port;
  } cases[] = {{"行情一", TRUE, 2}, {"行情二", TRUE, 3}, {"行情三", TRUE, 1}, {"期货一", FALSE, 0}, {"", FALSE, 0}};
  for (const auto& c : cases) {
    // Zeroing before each call lets port 0 show that a failed call wrote no port; otherwise the
    // previous case's port would still be there.
    memset(&r, 0, sizeof r);
    EXPECT_EQ(settings.SelectNextServer(c.current, &r, 1, ini), c.found) << c.current;
    EXPECT_EQ((int)r.params.wPort, (int)c.port) << c.current;
  }
  ASSERT_TRUE(settings.SelectRandomServer(&r, 1, ini));
  // Which server comes is left to chance, so only the class word at the start of the name can be
  // checked.
  EXPECT_EQ(strncmp(r.params.szName, "行情", 4), 0);
}

TEST_F(CommSiteSettingsTest, ParametersComeFromTheCurrentServerOrTheSharedLogin) {
  AddServer("行情一", "10.0.0.1", 8001, "own", "ownpw");
  SiteCommonRecord sc{};
  // Slot 0 of szServer names the current server of class 1; FillConnectParams goes from that name
  // to the server's own record.
  strcpy(sc.szServer[0], "行情一");
  strcpy(sc.szSharedUser, "shared");
  strcpy(sc.szSharedPassword, "sharedpw");
  // bySharedLogin is still 0, so the first call must pass over the shared user and password
  // although they are already filled in.
  sc.bySharedLoginOption = 9;
  ASSERT_TRUE(settings.WriteSiteCommon(&sc, ini));
  ConnectParams params{};
  ASSERT_TRUE(settings.FillConnectParams(&params, 1, nullptr, ini));
  EXPECT_STREQ(params.szUserId, "own");
  EXPECT_STREQ(params.szAddress, "10.0.0.1");
  sc.bySharedLogin = 1;
  ASSERT_TRUE(settings.WriteSiteCommon(&sc, ini));
  ASSERT_TRUE(settings.FillConnectParams(&params, 1, nullptr, ini));
  EXPECT_STREQ(params.szUserId, "shared");
  EXPECT_STREQ(params.szPassword, "sharedpw");
  EXPECT_EQ(params.byLoginOption, 9);
  EXPECT_FALSE(settings.FillConnectParams(&params, 2, nullptr, ini));  // no futures server

  // No server of this name was added: SetCurrentServer stores the name without needing a record
  // for it.
  ASSERT_TRUE(settings.SetCurrentServer("行情二", 1, ini));
  SiteCommonRecord back{};
  ASSERT_TRUE(settings.ReadSiteCommon(&back, ini));
  EXPECT_EQ(GetClassServerName(&back, 1), "行情二");
  EXPECT_EQ(GetClassServerName(&back, 8), "");
}

TEST_F(CommSiteSettingsTest, MissingFileKeepsParametersThatAlreadyName_A_Server) {
  ConnectParams params{};
  // With no file and nothing in params there is no server to connect to, so the call fails; an
  // address and a port already in place are enough for it to succeed.
  EXPECT_FALSE(settings.FillConnectParams(&params, 1, nullptr, ini));
  strcpy(params.szAddress, "10.1.1.1");
  params.wPort = 80;
  EXPECT_TRUE(settings.FillConnectParams(&params, 1, nullptr, ini));
}

TEST_F(CommSiteSettingsTest, KeyListDefaultsAndScrambledPasswords) {
  KeyListServer server;
  WriteProfileStringValue("资讯", "Socket/Http/Https_Address0", "10.2.2.2", ini);
  // The return value is the index of the entry, or -1 when it is missing. Only the address is
  // stored, so the port falls back to 8001.
  EXPECT_EQ(settings.ReadServer("资讯", server, 0), 0);
  EXPECT_EQ(server.nPort, 8001);
  EXPECT_EQ(settings.ReadServer("资讯", server, 1), -1);
  KeyListProxy proxy;
  settings.ReadProxy("资讯", proxy);
  EXPECT_EQ(proxy.nPort, 1080);

  KeyListLogin login;
  login.strUser = "user";
  login.strPassword = "secret9";
  login.bSavePassword = TRUE;
  settings.WriteServerLogin("资讯", login, 0);
  const CString stored = ReadProfileStringCopy("资讯", "Socket/Http/Https_Pwd0", "", ini);
  // Seven characters make 34 letters. That is what two passes give if each puts one byte in front
  // and spells every byte as two letters: 7 becomes 16, then 34.
  EXPECT_EQ(stored.GetLength(), 4 * 7 + 6);
  EXPECT_EQ(stored.Find("secret"), -1);
  KeyListLogin back;
  settings.ReadServerLogin("资讯", back, 0);
  EXPECT_EQ(back.strPassword, "secret9");
  // Without the save flag the password is neither written nor read.
  login.bSavePassword = FALSE;
  settings.WriteServerLogin("资讯", login, 0);
  EXPECT_TRUE(ReadProfileStringCopy("资讯", "Socket/Http/Https_Pwd0", "", ini).IsEmpty());
  // back still holds secret9 from the read above, so an empty password means that this read
  // cleared it and did not merely skip the field.
  settings.ReadServerLogin("资讯", back, 0);
  EXPECT_TRUE(back.strPassword.IsEmpty());
}

TEST_F(CommSiteSettingsTest, ScrambleRoundTripsEveryByteValue) {
  // The empty text and the bytes from 0x7F up are the edge cases. The length depends on the text's
  // length alone: 6 letters for the empty one, 10 for "a".
  for (const char* text : {"", "a", "pass word", "\xB2\xE2\xCA\xD4", "\x7F\x80\xFF"}) {
    const CString letters = ScramblePassword(text);
    EXPECT_EQ(letters.GetLength(), 4 * (int)strlen(text) + 6) << text;
    EXPECT_EQ(UnscramblePassword(letters), text);
  }
}

// A clock reading whose first draw is 0 must still give a nonzero lead byte, and the scramble
// must lead with that same byte.
TEST_F(CommSiteSettingsTest, LeadByteSkipsZeroDrawsAndLeadsTheScramble) {
  unsigned zeroFirst = 0;
  int expected = 0;
  for (unsigned t = 1; t < 1000000 && !zeroFirst; ++t) {
    srand(t);
    if (rand() % 256 != 0) continue;
    zeroFirst = t;
    // This goes on in the sequence of the found seed, right after the zero, as DrawLeadByte has to
    // do too. Reseeding here would only draw the zero again.
    do expected = rand() % 256;
    while (expected == 0);
  }
  ASSERT_NE(zeroFirst, 0u);
  // The found seed goes in as the clock's second value, which DrawLeadByte has to seed from for
  // the result to match. The clock stands still, so ScrambleText below draws the same byte.
  platform::ManualClock clock(1700000000LL * 1000000, zeroFirst);
  platform::ScopedClock useClock(clock);
  EXPECT_EQ(DrawLeadByte(), expected);
  const CString letters = ScrambleText("");
  ASSERT_EQ(letters.GetLength(), 2);
  BYTE lead[2] = {};
  TextDecodeHexLetters(letters, 2, lead, 1);
  EXPECT_EQ(lead[0], expected);
}

TEST_F(CommSiteSettingsTest, AutomaticSiteChoiceWithOneSectionReadsTheGivenSection) {
  // The switch itself makes the file's one section; with no other there is nothing to pick
  // from, and nothing may divide by zero: the given section is read as without the switch.
  SetAutoSelectSite(TRUE);
  CStringArray sections;
  // A null section asks for the names of the sections instead of the keys of one.
  ReadProfileSectionKeys(nullptr, sections, ini);
  ASSERT_EQ(sections.GetSize(), 1);
  const CString only = sections[0];
  WriteProfileStringValue(only, "Socket/Http/Https_Address0", "10.3.3.3", ini);
  WriteProfileStringValue(only, "Socket/Http/Https_Port0", "9100", ini);
  KeyListServer server;
  EXPECT_EQ(settings.ReadRandomSiteServer(only, server, 0), 0);
  EXPECT_EQ(server.nPort, 9100);
  // A second section is picked (never the first) and recorded as the current one.
  WriteProfileStringValue("备用", "Socket/Http/Https_Address0", "10.4.4.4", ini);
  EXPECT_EQ(settings.ReadRandomSiteServer(only, server, 0), 0);
  EXPECT_EQ(server.strAddress, "10.4.4.4");
  // The picked section has no port and the reused server held 9100 before, so 8001 shows that the
  // default replaces an old value.
  EXPECT_EQ(server.nPort, 8001);
  EXPECT_EQ(ReadProfileStringCopy(only, "Socket/Http/Https_Cur_Server", "", ini), "备用");
}

TEST_F(CommSiteSettingsTest, ServerRecordComesBackByteForByte) {
  ServerRecord written;
  BYTE* raw = reinterpret_cast<BYTE*>(&written);
  // Because 37 is odd, the pattern passes through all 256 byte values before it repeats, starting
  // 11, 48, 85. It also sets any padding, which memcmp compares as well.
  for (size_t i = 0; i < sizeof written; ++i) raw[i] = (BYTE)(i * 37 + 11);
  // The name goes over the pattern afterwards; sizeof counts its final zero, without which it
  // would run on into the pattern.
  memcpy(written.params.szName, "行情测试站", sizeof "行情测试站");
  ASSERT_TRUE(settings.WriteServerRecord("行情测试站", &written, ini));
  ServerRecord back{};
  ASSERT_TRUE(settings.ReadServerRecord("行情测试站", &back, 1, ini));
  EXPECT_EQ(memcmp(&back, &written, sizeof written), 0);
}

TEST_F(CommSiteSettingsTest, KeyListServerWrittenAsCurrentAndRemoved) {
  KeyListServer server;
  server.strName = "电信";
  server.strAddress = "10.1.2.3";
  server.strVirtualPath = "/never";
  server.nPort = 7709;
  settings.WriteServer("站点一", &server, 2);
  KeyListLogin login;
  login.strUser = "trader";
  login.strPassword = "secret";
  login.bSavePassword = TRUE;
  settings.WriteServerLogin("站点一", login, 2);
  // Only name, address and port are written by the server writer.
  EXPECT_EQ(ReadProfileStringCopy("站点一", "Socket/Http/Https_HttpVirtualPath2", "none", ini), "none");

  settings.WriteCurrentServer("首页", "站点一");
  KeyListServer back;
  // Index -1 follows the section named as current, here from 首页 to 站点一. Only entry 2 exists there,
  // so the read fails until entry 0 is written below.
  EXPECT_EQ(settings.ReadServer("首页", back, -1), -1);  // the current one is entry 0
  EXPECT_EQ(settings.ReadServer("站点一", back, 2), 2);
  EXPECT_EQ(back.strName, "电信");
  EXPECT_EQ(back.strAddress, "10.1.2.3");
  EXPECT_EQ(back.nPort, 7709);
  settings.WriteServer("站点一", &server, 0);
  EXPECT_EQ(settings.ReadServer("首页", back, -1), 0);
  EXPECT_EQ(back.strAddress, "10.1.2.3");

  // The index goes into the same key as the section name did and replaces it there.
  settings.WriteCurrentServerIndex("首页", 3);
  EXPECT_EQ(ReadProfileStringCopy("首页", "Socket/Http/Https_Cur_Server", "", ini), "3");

  // Removing a server takes its login with it, then the whole section.
  settings.WriteServer("站点一", nullptr, 2);
  EXPECT_EQ(settings.ReadServer("站点一", back, 2), -1);
  // The default "gone" comes back only when the key is absent, so these checks tell a removed key
  // from an emptied one.
  EXPECT_EQ(ReadProfileStringCopy("站点一", "Socket/Http/Https_Pwd2", "gone", ini), "gone");
  EXPECT_EQ(ReadProfileStringCopy("站点一", "Socket/Http/Https_Address0", "gone", ini), "gone");
}

TEST_F(CommSiteSettingsTest, DialSettingsSwitchOnlyWithAnEntryName) {
  struct Case {
    const char* entry;
    int useDial;
    const char* stored;
  } cases[] = {{"宽带连接", 1, "宽带连接"}, {"", 0, "宽带连接"}, {nullptr, 0, "宽带连接"}};
  // The cases share one file and depend on their order: the first stores the entry, the other two
  // switch dialling off and leave the stored entry alone.
  for (const Case& c : cases) {
    settings.WriteDialSettings("拨号", c.entry);
    EXPECT_EQ(settings.ReadInt("拨号", "UseDial", -1), c.useDial) << c.useDial;
    EXPECT_EQ(settings.ReadString("拨号", "DialEntry", ""), c.stored);
  }
  // Without a dial-up library nothing can be dialled, whatever the file says.
  settings.WriteDialSettings("拨号", "宽带连接");
  CString entry = "unchanged";
  EXPECT_EQ(settings.ReadDialSettings("拨号", entry), 0);
  EXPECT_EQ(entry, "unchanged");
}

TEST_F(CommSiteSettingsTest, ProfileFileNameRedirectsTheApplicationsProfile) {
  CWinApp app;
  const CString other = folder.Windows("other.ini").c_str();
  SetProfileFileName("");
  SetProfileFileName(nullptr);
  SetProfileFileName(other);
  EXPECT_STREQ(app.m_pszProfileName, other);
  app.WriteProfileString("窗口", "位置", "12");
  EXPECT_EQ(ReadProfileStringCopy("窗口", "位置", "", other), "12");
  // An empty name after a real one is ignored as well: the file set earlier stays in force.
  SetProfileFileName("");
  EXPECT_STREQ(app.m_pszProfileName, other);
}

TEST_F(CommSiteSettingsTest, InfoServerRecordRoundTripsAndIsRemoved) {
  BYTE record[324];
  // The values fall from 255 to 0 and start again at i = 256, so every byte value occurs. At two
  // letters a byte, 324 bytes take 648 letters.
  for (int i = 0; i < 324; ++i) record[i] = (BYTE)(255 - i);
  settings.WriteInfoServer("资讯站", record, 1);
  EXPECT_EQ(ReadProfileStringCopy("资讯站", "Socket/Http/Https_ZiXunSrv1", "", ini).GetLength(), 648);
  BYTE back[324];
  EXPECT_EQ(settings.ReadInfoServer("资讯站", back, 1), 1);
  EXPECT_EQ(memcmp(back, record, 324), 0);
  settings.WriteCurrentServer("首页", "资讯站");
  settings.WriteInfoServer("资讯站", record, 0);
  EXPECT_EQ(settings.ReadInfoServer("首页", back, -1), 0);
  EXPECT_EQ(memcmp(back, record, 324), 0);
  settings.WriteInfoServer("资讯站", nullptr, 1);
  // back still holds the record, whose first byte is 255, so the 0 checked next is the work of
  // this failed read.
  EXPECT_EQ(settings.ReadInfoServer("资讯站", back, 1), -1);
  EXPECT_EQ(back[0], 0);  // zeroed when missing
}

}  // namespace
