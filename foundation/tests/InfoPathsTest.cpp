// The information server in use, source names, path entries, links and request packets.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/IniAccess.h"
#include "foundation/InfoRequests.h"
#include "foundation/tests/InfoFixture.h"

namespace {

class InfoPathsTest : public InfoFolderTest {
protected:
  void SetUp() override {
    InfoFolderTest::SetUp();
    // This entry names the station in use. Its value, 主站A, is the key under which the chosen
    // information server is stored in the application profile.
    WriteSetting("Communication.ini", "行情站点信息", "Socket/Http/Https_Cur_Server", "主站A");
  }
  // Hands the packet to a unique_ptr for arrays, so it is released with delete[] and a refused
  // request shows as a null pointer. Serial 7 and requester 0x12345678 are fixed for the tests to
  // find again.
  std::unique_ptr<BYTE[]> Request(const CodeInfo* code, WORD type, LPCSTR part0, const InfoItem* item,
                                  LPCSTR part1, LPCSTR part2, LPCSTR part3, WORD* length = nullptr) {
    WORD dummy = 0xFFFF;
    return std::unique_ptr<BYTE[]>(BuildInfoRequest(code, 7, length ? length : &dummy, type, part0,
                                                    0x12345678, item, part1, part2, part3));
  }
};

// The stored name is used just while infopath.ini has a section of that name. 巨潮资讯 is the second
// section there, so this result can't come from falling back to the first.
TEST_F(InfoPathsTest, TheCurrentServerIsTheStoredOneWhileInfopathListsIt) {
  WriteSetting("infopath.ini", "财汇资讯", "k", "v");
  WriteSetting("infopath.ini", "巨潮资讯", "k", "v");
  m_app.WriteProfileString("资讯商配置", "主站A", "巨潮资讯");
  EXPECT_EQ(GetCurrentInfoServer(), "巨潮资讯");

  // Drops the selection, so that the next call has to go back to the profile and meets the name
  // that is not listed.
  SaveInfoServerSelection("", FALSE);
  m_app.WriteProfileString("资讯商配置", "主站A", "已撤销");
  EXPECT_EQ(GetCurrentInfoServer(), "财汇资讯");  // not listed: the first section, and stored
  EXPECT_EQ(m_app.GetProfileString("资讯商配置", "主站A", ""), "财汇资讯");
}

TEST_F(InfoPathsTest, WithNothingStoredTheFirstSectionIsChosenOrNothing) {
  // With no section to choose from the answer is empty. That empty answer isn't kept: once a
  // section exists, the next call finds it without a reset.
  EXPECT_EQ(GetCurrentInfoServer(), "");
  WriteSetting("infopath.ini", "财汇资讯", "k", "v");
  EXPECT_EQ(GetCurrentInfoServer(), "财汇资讯");
  EXPECT_EQ(m_app.GetProfileString("资讯商配置", "主站A", ""), "财汇资讯");
}

// The third column applies while 巨潮资讯 is selected. The names there depend on more of the market
// value: 0x1103 is 上证 for 财汇资讯 but 上证债券 for 巨潮资讯, while 0x2101 gives 港股 for both.
TEST_F(InfoPathsTest, SourceNamesFollowTheServerAndMarket) {
  struct Case {
    WORD market;
    const char* plain;
    const char* juchao;
  } cases[] = {
      {0x2101, "港股", "港股"},         {0x1101, "上证", "上证"},
      {0x1103, "上证", "上证债券"},     {0x110A, "上证", "上证权证"},
      {0x1104, "上证", "上证基金"},     {0x1201, "深证", "深证"},
      {0x1203, "深证", "深证债券"},     {0x1204, "深证", "上证基金"},
      {0x120A, "深证", "深证权证"},     {0x1400, "股票", "股票"},
      {0x4100, "期货", "期货"},         {0x8001, "外汇", "外汇"},
      {0x5100, "外盘", "外盘"},         {0x3000, "未知", "未知"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.market);
    SaveInfoServerSelection("财汇资讯", FALSE);
    EXPECT_EQ(GetInfoSourceName(c.market), c.plain);
    SaveInfoServerSelection("巨潮资讯", FALSE);
    EXPECT_EQ(GetInfoSourceName(c.market), c.juchao);
  }
}

// The template is lowered first and filled afterwards, so "X/$JYS/$Code" becomes "x/$jys/$code"
// and the inserted "USD" stays in capitals. Trailing spaces of a code are dropped. A market
// without an exchange name, such as 0x2000, leaves that part empty and gives two slashes in a row.
TEST_F(InfoPathsTest, CodeUrlsFillExchangeAndCodeAfterLowerCasing) {
  struct Case {
    WORD market;
    const char* code;
    const char* expected;
  } cases[] = {
      {0x1101, "600000", "x/shase/600000"}, {0x1201, "000001", "x/sznse/000001"}, // the code keeps its case
      {0x4100, "IF01  ", "x/future/IF01"},  {0x8100, "USD", "x/exchange/USD"},
      {0x2000, "00005", "x//00005"},
  };
  for (const Case& c : cases) {
    CodeInfo code = Code(c.market, c.code);
    EXPECT_EQ(FillCodeUrl("X/$JYS/$Code", &code), c.expected) << c.code;
  }
  // Without a code the template comes back unchanged, not even lowered.
  EXPECT_EQ(FillCodeUrl("X/$JYS/$Code", nullptr), "X/$JYS/$Code");
}

TEST_F(InfoPathsTest, LinksJoinAndSplitFourParts) {
  // Empty and null parts are both written as one space.
  EXPECT_EQ(BuildInfoLink("a", "", "c", nullptr), "a; ;c; ");
  CString p0, p1, p2, p3;
  ParseInfoLink("a;b", p0, p1, p2, p3);
  EXPECT_EQ(p0, "a");
  EXPECT_EQ(p1, "b");
  EXPECT_EQ(p2, "");
  // A missing fourth part defaults to infopath.ini. One that is present but blank, as in the next
  // link, stays empty.
  EXPECT_EQ(p3, "infopath.ini");
  ParseInfoLink(" a ; ;c; ", p0, p1, p2, p3);
  EXPECT_EQ(p0, "a");
  EXPECT_EQ(p1, "");
  EXPECT_EQ(p3, "");
}

// Market 0x1201 has the source name 深证, which replaces %s in the template and gives the key
// 深证F10资讯路径. In the first part of that entry $JYS becomes sznse, and both $code and %s become
// 000001. The result is "http/sznse/000001/000001.html".
TEST_F(InfoPathsTest, CodeRequestsResolveTheKeyOfTheMarketsSource) {
  WriteSetting("infopath.ini", "巨潮资讯", "深证F10资讯路径", "http/$JYS/$code/%s.html;;extra");
  SaveInfoServerSelection("巨潮资讯", FALSE);
  CodeInfo code = Code(0x1201, "000001");
  WORD length = 0;
  auto packet = Request(&code, 0x0501, "%sF10资讯路径", nullptr, "", "", "infopath.ini", &length);
  ASSERT_TRUE(packet);
  EXPECT_EQ(length, 420);
  const InfoRequest* r = reinterpret_cast<const InfoRequest*>(packet.get());
  EXPECT_EQ(+r->wType, 0x0501);
  EXPECT_EQ(+r->bySerial, 7);
  // The connection class sits in this byte from bit 2 upwards, so class 1 reads as 4.
  EXPECT_EQ(+r->byFlags, 1 << 2);
  EXPECT_EQ(+r->dwRequester, 0x12345678u);
  EXPECT_EQ(+r->nCount, 50);
  EXPECT_EQ(memcmp(&r->code, &code, 8), 0);
  EXPECT_STREQ(r->szPath, "http/sznse/000001/000001.html");
  // The link travels with the request in its unresolved form, empty parts as spaces, while the
  // path field carries the resolved text.
  EXPECT_STREQ(r->szLink, "%sF10资讯路径; ; ;infopath.ini");

  // Missing entries are listed empty in the path file and build nothing.
  CodeInfo fund = Code(0x1104, "510050");
  EXPECT_FALSE(Request(&fund, 0x0501, "%sF10资讯路径", nullptr, "", "", "infopath.ini"));
  // The helper returns its default for an entry with an empty value, so it can't show that the key
  // was added. The search in the file's text below does that.
  EXPECT_EQ(ReadSetting("infopath.ini", "巨潮资讯", "上证基金F10资讯路径"), "<absent>");
  EXPECT_NE(ReadHostFile("Setting/infopath.ini").find("上证基金F10资讯路径="), std::string::npos);
  CString local;
  // The remote output is null and just the local folder is asked for. The empty server name falls
  // back to the selected one, and the empty key to the resolved template. The call also creates
  // the folder and ends the path with a backslash.
  EXPECT_TRUE(ResolveInfoPath(&code, "%sF10资讯路径", nullptr, &local, "", "", "", nullptr));
  EXPECT_EQ(local, CString(Win("InfoData\\巨潮资讯\\深证F10资讯路径\\").c_str()));
  EXPECT_NE(GetFileAttributes(local) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// Server and key names come from answers: a name that would climb out of the information folder,
// or name a root or a drive, resolves to nothing and makes no folder.
TEST_F(InfoPathsTest, NamesFromAnswersNeverLeaveTheInformationFolder) {
  CodeInfo code = Code(0x1201, "000001");
  const struct {
    const char* server;
    const char* key;
  } cases[] = {{"..\\..\\NNN", "k"}, {"巨潮资讯", "..\\x"}, {"巨潮资讯", "a\\..\\..\\b"}, {"\\root", "k"},
               {"Z:\\tmp", "k"}, {"...", "k"}, {"巨潮资讯", ". ."}};
  for (const auto& c : cases) {
    CString local;
    EXPECT_FALSE(ResolveInfoPath(&code, "%s", nullptr, &local, c.server, c.key, "", nullptr)) << c.server << " " << c.key;
    EXPECT_TRUE(local.IsEmpty());
  }
  CString local;
  // The same code and template with plain names do resolve, so the refusals above come from the
  // names alone.
  EXPECT_TRUE(ResolveInfoPath(&code, "%s", nullptr, &local, "巨潮资讯", "公告", "", nullptr));
  EXPECT_EQ(local, CString(Win("InfoData\\巨潮资讯\\公告\\").c_str()));
}

TEST_F(InfoPathsTest, OnlyTheBuiltTypesOfTheCategoryGivePackets) {
  SaveInfoServerSelection("巨潮资讯", FALSE);
  WORD length = 0;
  // For 0x0508 the length is set to 420 although no packet is built, and 0x0601 sets it back to 0.
  // A caller must therefore test the pointer, not the length.
  EXPECT_FALSE(Request(nullptr, 0x0508, "x", nullptr, "", "k", "infopath.ini", &length));
  EXPECT_EQ(length, 420);
  EXPECT_FALSE(Request(nullptr, 0x0601, "x", nullptr, "", "k", "infopath.ini", &length));
  EXPECT_EQ(length, 0);
}

TEST_F(InfoPathsTest, TheLinksPathFileDecidesTheConnectionClass) {
  const char* files[] = {"secrettree.ini", "SecretTree.INI", "BASEINFOTREE.ini", "infopath.ini"};
  const int classes[] = {3, 3, 3, 1};
  InfoItem item = Item(20240105, 1, "t");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(files[i]);
    auto packet = Request(nullptr, 0x0504, "Z:\\u\\a.txt", &item, "s", "k", files[i]);
    ASSERT_TRUE(packet);
    // Byte 3 of the packet is the flags byte, read here without the struct.
    EXPECT_EQ(packet[3], classes[i] << 2);
  }
}

TEST_F(InfoPathsTest, FileItemRequestsCarryTitleRangeAndTheItemsFile) {
  SaveInfoServerSelection("信息源", FALSE);
  InfoItem item = Item(20240105, 1, "公告标题", "2024\\01\\note.txt", 100, 50);
  // 264 is 0x108, and its low byte 8 equals the 2 << 2 expected for live commentary below. The
  // 0x0503 request with the same item keeps class 1.
  item.nLoginType = 264;
  // No path file: the remote path is the item's file name as stored.
  auto packet = Request(nullptr, 0x0503, "%s特色资讯路径", &item, "", "键", "");
  ASSERT_TRUE(packet);
  const InfoRequest* r = reinterpret_cast<const InfoRequest*>(packet.get());
  EXPECT_STREQ(r->szTitle, "公告标题");
  EXPECT_STREQ(r->szPath, "2024\\01\\note.txt");
  EXPECT_EQ(+r->nFirst, 100);
  // The end is the offset plus the length, 100 + 50, not the length itself.
  EXPECT_EQ(+r->nEnd, 150);
  EXPECT_EQ(+r->byFlags, 1 << 2);
  // Live commentary without a path file goes to the connection that served the item.
  packet = Request(nullptr, 0x0507, "x", &item, "实时解盘", "键", "");
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet[3], 2 << 2);
  // With a path file, the entry's second part and the last component of the item's name.
  WriteSetting("infopath.ini", "信息源", "键", "a;/files/%s;html");
  packet = Request(nullptr, 0x0503, "x", &item, "", "键", "infopath.ini");
  ASSERT_TRUE(packet);
  EXPECT_STREQ(reinterpret_cast<const InfoRequest*>(packet.get())->szPath, "/files/note.txt");
}

// Full fields have no terminating zero: the title fills its 64 bytes, and the 250-character path
// is cut to 192. Code that reads them must limit the length itself, as the checks below do by
// giving a size.
TEST_F(InfoPathsTest, LongTextsFillTheirFieldsWithoutTerminator) {
  SaveInfoServerSelection("s", FALSE);
  std::string title(64, 'T');
  InfoItem item = Item(1, 1, "");
  memcpy(item.szTitle, title.data(), 64);  // a full title, as the server may send it
  std::string path(250, 'p');
  auto packet = Request(nullptr, 0x0504, path.c_str(), &item, "s", "k", "infopath.ini");
  ASSERT_TRUE(packet);
  const InfoRequest* r = reinterpret_cast<const InfoRequest*>(packet.get());
  EXPECT_EQ(std::string(r->szTitle, 64), title);
  EXPECT_EQ(std::string(r->szPath, 192), path.substr(0, 192));
}

// Just %s is replaced, and the rest is plain text. With the source name 上证 the template "%n%d%s"
// becomes the key "%n%d上证", and in its value "a/%x/%s" the code fills %s while %x stays as it is.
TEST_F(InfoPathsTest, TemplatesFromOutsideAreNeverFormatsBeyondOneString) {
  SaveInfoServerSelection("s", FALSE);
  WriteSetting("infopath.ini", "s", "%n%d上证", "a/%x/%s");
  CodeInfo code = Code(0x1101, "600000");
  CString remote;
  ASSERT_TRUE(ResolveInfoPath(&code, "%n%d%s", &remote, nullptr, "", "", "infopath.ini", nullptr));
  EXPECT_EQ(remote, "a/%x/600000");
}

TEST_F(InfoPathsTest, SiteAndDownloadRequests) {
  WriteSetting("site.ini", "站点公共信息", "当前版本号", "42");
  WORD length = 0;
  std::unique_ptr<BYTE[]> site(BuildSiteInfoRequest(Setting("site.ini"), 3, &length, 9, 0x0405, FALSE));
  ASSERT_TRUE(site);
  EXPECT_EQ(length, 308);
  const SiteInfoRequest* s = reinterpret_cast<const SiteInfoRequest*>(site.get());
  EXPECT_EQ(+s->wType, 0x0405);
  EXPECT_EQ(+s->nCount, 35);
  EXPECT_EQ(+s->nValue, 9);
  // The version comes from the ini file named in the request. With TRUE as the last argument, as
  // below, 0 is sent instead, whatever the file says.
  EXPECT_EQ(+s->nVersion, 42);
  EXPECT_EQ(CString(s->szFile), Setting("site.ini"));
  site.reset(BuildSiteInfoRequest(Setting("site.ini"), 3, &length, 9, 0x0405, TRUE));
  EXPECT_EQ(reinterpret_cast<const SiteInfoRequest*>(site.get())->nVersion, 0);
  // An empty file name builds nothing, and the same holds for the download request.
  EXPECT_EQ(BuildSiteInfoRequest("", 3, &length, 9, 0x0405, FALSE), nullptr);

  std::unique_ptr<BYTE[]> down(BuildDownloadFileRequest(Win("data\\pack.zip").c_str(), 4, &length, FALSE, 77));
  ASSERT_TRUE(down);
  EXPECT_EQ(length, 436);
  const DownloadFileRequest* d = reinterpret_cast<const DownloadFileRequest*>(down.get());
  EXPECT_EQ(+d->wType, 0x0505);
  EXPECT_EQ(+d->nCount, 51);
  // Just the last component of the local path is sent.
  EXPECT_STREQ(d->szName, "pack.zip");
  int first = 0, read = 0;
  // The values are copied out with memcpy because they lie in plain bytes, where an int pointer
  // might be misaligned.
  memcpy(&first, d->record, 4);
  memcpy(&read, down.get() + 32, 4);
  EXPECT_EQ(first, 77);
  EXPECT_EQ(read, 1);
  EXPECT_EQ(BuildDownloadFileRequest("", 4, &length, FALSE, 0), nullptr);
}

TEST_F(InfoPathsTest, LocalFoldersAndMenuMarkers) {
  EXPECT_EQ(GetFavoritesFolder(), CString(Win("InfoData\\Favorites\\").c_str()));
  // Asking for the folder has already created it.
  EXPECT_TRUE(HostExists("InfoData/Favorites"));
  EXPECT_EQ(GetSearchFolder(), CString(Win("InfoData\\Search\\").c_str()));
  EXPECT_EQ(GetUserInfoFolder(), CString(Win("InfoData\\UsrDefInfo\\").c_str()));
  EXPECT_TRUE(IsInfoMenuEntry("添加主菜单-行情"));
  // Six dollar signs in front make a marker; five are not enough.
  EXPECT_TRUE(IsInfoMenuEntry("$$$$$$x"));
  EXPECT_FALSE(IsInfoMenuEntry("$$$$$"));
  EXPECT_FALSE(IsInfoMenuEntry(nullptr));
}

// A menu entry [section] key asks with its key as the server and its section as the key: the entry
// answers as written, and nothing empty is added to the file the menus are built from.
TEST_F(InfoPathsTest, MenuEntryAnswersARequestThatNamesItTheOtherWayRound) {
  // The request below names server 要闻 and key 财经资讯, while the file has them as key and section. No
  // section 要闻 exists, so the lookup is repeated with the two swapped, and the first part of the
  // value becomes the remote path.
  WriteSetting("InfoTree.ini", "财经资讯", "要闻", "news/yw.lst;news/%s;html");
  CString remote, folder;
  ASSERT_TRUE(ResolveInfoPath(nullptr, "%s特色资讯路径", &remote, &folder, "要闻", "财经资讯", "InfoTree.ini", nullptr));
  EXPECT_EQ(remote, "news/yw.lst");
  // The local folder keeps the order of the request, server before key, even though the entry was
  // found the other way round.
  EXPECT_GE(folder.Find("\\要闻\\财经资讯\\"), 0) << (LPCSTR)folder;
  CStringArray sections;
  // A null section lists the section names. Exactly one must remain: the failed first lookup must
  // not add an empty entry, as happens with a missing key in infopath.ini.
  ReadProfileSectionKeys(nullptr, sections, Setting("InfoTree.ini"));
  ASSERT_EQ(sections.GetSize(), 1);
  EXPECT_EQ(sections[0], "财经资讯");
  // Written the request's way round, that entry wins.
  WriteSetting("InfoTree.ini", "要闻", "财经资讯", "news/other.lst;news/%s;html");
  ASSERT_TRUE(ResolveInfoPath(nullptr, "%s特色资讯路径", &remote, nullptr, "要闻", "财经资讯", "InfoTree.ini", nullptr));
  EXPECT_EQ(remote, "news/other.lst");
}

}  // namespace
