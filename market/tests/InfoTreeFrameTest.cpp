// The information tree round trip: the service reports in, the frame asks for the user's service
// list with its stored checksum, and the answer becomes "leftinfo.htm", the tree bar's entries
// and the new checksum; an unchanged list leaves the page alone.
#include "FrameFixture.h"

#include "companions/QuoteServer/QuoteServer.h"
#include "foundation/IniAccess.h"
#include "market/CommSiteSettings.h"

#include "ServiceAnswers.h"
#include "globals/Messages.h"

namespace {

const char kColumns[] = "9,%d,l_service_no,vc_service_name,l_color,l_title,vc_service_site,c_view_type,l_crc_zx,vc_link,l_reservation_no,";

// Three services of two sites; empty cells take their defaults.
std::string FullList() {
  // Each row carries checksum 9. The row of 要闻 leaves type, link and reservation empty, which the
  // page shows as 1, about:blank and 0.
  CString head;
  head.Format(kColumns, 3);
  return std::string((LPCSTR)head) +
         "1,要闻,255,,财经,,9,,,"
         "2,公告,0,0,公司,2,9,http://g,5,"
         "3,快讯,65280,1,财经,1,9,http://k,0,";
}

std::string UnchangedList() {
  CString head;
  head.Format(kColumns, 1);
  return std::string((LPCSTR)head) + "1,要闻,255,,财经,,-1,,,";
}

void WriteTemplates(const platform::TempFolder& folder) {
  GetSpecialPath(SF_SETTING);
  folder.Write("Setting/Main.txt", "<html>@@@Body@@@</html>");
  // The templates nest: Main takes the site blocks, and SubItem stands in Body.txt for a site's
  // links but in SubItem.txt for the service name.
  folder.Write("Setting/Body.txt", "<div @@@Key@@@ @@@Item@@@>@@@SubItem@@@</div>");
  folder.Write("Setting/SubItem.txt", "<a c=@@@FontColor@@@ t=@@@ShowType@@@ r=@@@Reservation@@@ l=@@@LinkURL@@@>@@@SubItem@@@</a>");
}

// Sites are numbered by first appearance and collect their rows: services 1 and 3 share KeyId0
// although service 2 lies between them. A line break separates the blocks and none follows the
// last.
const char kPage[] =
    "<html><div KeyId0 财经><a c=#FF0000 t=1 r=0 l=about:blank>要闻</a><a c=#00FF00 t=1 r=0 l=http://k>快讯</a></div>\r\n"
    "<div KeyId1 公司><a c=#000000 t=2 r=5 l=http://g>公告</a></div></html>";

class InfoTreeRoundTripTest : public MarketTest {
protected:
  void SetUp() override {
    MarketTest::SetUp();
    RegisterCompanions();
    FramePosts().clear();
    SetLoginUserId("u01");
    WriteTemplates(m_folder);
    // The server starts first because its port goes into the server record, and the settings are
    // written before the test creates the sites.
    ASSERT_NE(server.Start(), 0);
    ServerRecord r{};
    strcpy(r.params.szName, "行情一");
    strcpy(r.params.szAddress, "127.0.0.1");
    r.params.wPort = (WORD)server.Port();
    SiteCommonRecord sc{};
    strcpy(sc.szServer[0], "行情一");
    sc.byAutoConnect = 1;
    CCommSiteSettings settings;
    ASSERT_TRUE(settings.WriteServerRecord("行情一", &r, GetCommunicationIniPath()));
    ASSERT_TRUE(settings.WriteSiteCommon(&sc, GetCommunicationIniPath()));
    // This record is shared, so it is zeroed to keep values of an earlier test from being taken
    // for the ones just written.
    memset(&GetSiteCommonRecord(), 0, sizeof(SiteCommonRecord));
    window = CreateCommTestHost(HookFrameProc, "HookFrame");
    // The frame gets no manager of its own; the test creates its sites in the shared manager, so
    // TearDown frees them there.
    frame = new HookFrame(window);
    CurrentHookFrame() = frame;
  }
  void TearDown() override {
    GetCommDataManager().FreeSites();
    PumpMessages();
    CurrentHookFrame() = nullptr;
    delete frame;
    DestroyWindow(window);
    server.Stop();
    SetLoginUserId("");
    MarketTest::TearDown();
  }
  // Service requests the server got: their requester and table text (separators as commas).
  struct Seen {
    DWORD requester;
    std::string text;
  };
  std::vector<Seen> ServiceRequests() const {
    std::vector<Seen> seen;
    for (const auto& r : server.Requests()) {
      // The message type 0x0C0A lies low byte first, as 0A 0C. The length test comes first, as the
      // requester at 4 and the text from 43 on are read without further checks.
      if (r.size() < 43 || r[0] != 0x0A || r[1] != 0x0C) continue;
      Seen s;
      memcpy(&s.requester, &r[4], 4);
      s.text.assign((const char*)&r[43], r.size() - 43);
      for (char& c : s.text)
        if (c == '\x01') c = ',';
      seen.push_back(s);
    }
    return seen;
  }
  int TreePosts() const {
    int n = 0;
    for (const FramePost& p : FramePosts()) n += p.wParam == g_nMsgGetTevMain + 110;
    return n;
  }

  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  companions::QuoteServer server;
  HWND window = nullptr;
  HookFrame* frame = nullptr;
};

TEST_F(InfoTreeRoundTripTest, ServiceListBecomesThePageAndAnUnchangedListLeavesIt) {
  server.AddInitialPacket(MakeAnswer(0x0D04, 0, 20, 0));
  server.SetRequestHandler([](const companions::QuoteServer::Packet& request) {
    std::vector<companions::QuoteServer::Packet> answers;
    DWORD requester;
    memcpy(&requester, &request[4], 4);
    const std::string text((const char*)request.data() + 43, request.size() - 43);
    // Looks for a cell that is exactly 9, the stored checksum: the first request carries 0 and
    // gets the full list, the second carries 9. The literal is split because an unbroken one would
    // take the 9 into the hexadecimal escape.
    const bool known = text.find("\x01" "9\x01") != std::string::npos;
    answers.push_back(ServiceAnswer(0x0C0A, requester, ServicePayload(known ? UnchangedList() : FullList())));
    return answers;
  });
  ASSERT_EQ(GetCommDataManager().CreateSites(window, 0, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr), 1);
  clock.Advance(1000);
  ASSERT_TRUE(PumpUntil([&] { return TreePosts() == 1; }));

  const auto requests = ServiceRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requester, frame->comm.GetRequesterId());
  // Two columns, one row, the column names, then the user and the checksum, which is 0 as none is
  // stored yet.
  EXPECT_EQ(requests[0].text, "2,1,vc_user_no,l_crc_zx,u01,0,");
  EXPECT_EQ(m_folder.Read("Setting/leftinfo.htm"), kPage);
  EXPECT_EQ(ReadProfileStringCopy("LastUpdated", "leftinfo.htm", "", GetAppProfilePath()), "9");
  const CString tree = GetSpecialPath(SF_SETTING) + "InfoTree.ini";
  CStringArray keys;
  ReadProfileSectionKeys("_系统信息_", keys, tree);
  EXPECT_EQ(keys.GetSize(), 3);
  // The entry joins site and name, then the view type, then the link with the page's key for the
  // site.
  EXPECT_EQ(ReadProfileStringCopy("_系统信息_", "公司\\公告", "", tree), "公司\\公告;2;http://g\\KeyId1");
  EXPECT_EQ(frame->treeRebuilds, 2);  // the waiting page, then the list

  // The next request carries the new checksum; the server's "-1" keeps the page.
  m_folder.Write("Setting/leftinfo.htm", "kept");
  // The marker text was written because a rewrite from the same list could give the same bytes and
  // go unseen. An unchanged list is still announced, so the wait for a second post ends.
  frame->comm.RequestInfoTree(GetCommDataManager().GetSiteLink(COMM_CLASS_QUOTES));
  ASSERT_TRUE(PumpUntil([&] { return TreePosts() == 2; }));
  EXPECT_EQ(ServiceRequests().back().text, "2,1,vc_user_no,l_crc_zx,u01,9,");
  EXPECT_EQ(m_folder.Read("Setting/leftinfo.htm"), "kept");
  EXPECT_EQ(ReadProfileStringCopy("LastUpdated", "leftinfo.htm", "", GetAppProfilePath()), "9");
}

class InfoTreeAnswerTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    WriteTemplates(m_folder);
    m_folder.Write("Setting/leftinfo.htm", "old");
  }
};

TEST_F(InfoTreeAnswerTest, AnswersForOthersOrCutShortLeaveThePage) {
  Packet other = ServiceAnswer(0x0C0A, frame->comm.GetRequesterId() + 1, ServicePayload(FullList()));
  Deliver(other);
  Packet cut = ServiceAnswer(0x0C0A, frame->comm.GetRequesterId(), ServicePayload(FullList()));
  cut.resize(cut.size() - 3);
  Deliver(cut);
  // Nine columns are announced but only one is named, which gives the second log line below; the
  // shortened packet gives the first.
  Packet broken = ServiceAnswer(0x0C0A, frame->comm.GetRequesterId(), ServicePayload("9,1,a,"));
  Deliver(broken);
  EXPECT_EQ(m_folder.Read("Setting/leftinfo.htm"), "old");
  EXPECT_EQ(frame->treeRebuilds, 0);
  EXPECT_TRUE(FramePosts().empty());
  const std::string log = RunLog();
  EXPECT_NE(log.find("information tree answer: length past the answer"), std::string::npos);
  EXPECT_NE(log.find("information tree answer: 行列返回错误！"), std::string::npos);
}

TEST_F(InfoTreeAnswerTest, TextFormRewritesThePageEveryTime) {
  const std::string text =
      "head\r\n[service]\r\n"
      "1|财经|要闻|1|0|about:blank|1|-|255\r\n"
      "2|财经|短|1\r\n"
      "3|公司|公告|2|5|http://g|1|-|0\r\n";
  Packet p = MakeAnswer(0x0C0A, 0, 20, 0);
  const int length = (int)text.size();
  memcpy(&p[16], &length, 4);
  p.insert(p.end(), text.begin(), text.end());
  CommNotice n = Data(p);
  frame->comm.OnInfoTreeData(&n);
  EXPECT_EQ(m_folder.Read("Setting/leftinfo.htm"),
            "<html><div KeyId0 财经><a c=#0000FF t=1 r=0 l=about:blank>要闻</a></div>\r\n"
            "<div KeyId1 公司><a c=#000000 t=2 r=5 l=http://g>公告</a></div></html>");
  EXPECT_EQ(frame->treeRebuilds, 1);
}

}  // namespace
