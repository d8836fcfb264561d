// The page's road to the servers and back: the views' requests travel as one bundle to the quote
// server and its answers reach the requesting view; answers of another site are flagged; the
// broadcast windows get every answer, newest first; broken answers reach nobody.
#include "PageFrameFixture.h"

#include "companions/QuoteServer/QuoteServer.h"
#include "market/CommSiteSettings.h"
#include "market/PacketRoutines.h"

#include <thread>

namespace {

// Exercises both directions of a page's traffic. In the first test a view's request is collected
// by the frame, sent over a loopback connection to an in-process server, and the reply is awaited
// in the view. The later tests inject notices straight into a window, after NameLink has tied a
// link number to a site, so the sender in a notice tells where the answer came from. Results are
// read from view->answers, which is cleared between steps because it keeps growing.
constexpr int kRoutingQuotes = 77, kInfo = 78;

// A quote request for one Shanghai A share.
Packet QuoteRequest(DWORD requester) {
  // The 28 bytes are exactly filled: a 16-byte head, the count at 16, the market at 20 and six
  // code characters at 22 to 27, without a terminator.
  Packet request = MakeAnswer(0x0201, requester, 28, 0);
  request[2] = 0;
  const SHORT count = 1;
  memcpy(&request[16], &count, 2);
  const WORD market = 0x1101;
  memcpy(&request[20], &market, 2);
  memcpy(&request[22], "600000", 6);
  return request;
}

// SendMessage returns only after the frame has handled the notice, so the notice on this stack and
// the caller's bytes stay valid, and the view can be checked at once.
CommNotice Deliver(CQvChildFrame* frame, Packet& bytes, int sender) {
  CommNotice notice = DataNotice(bytes, sender);
  frame->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  return notice;
}

}  // namespace

class PageFrameRoutingTest : public PageFrameTest {};

TEST_F(PageFrameRoutingTest, TheViewsRequestsTravelAsOneBundleAndTheAnswerComesBackToTheView) {
  companions::QuoteServer server;
  const int port = server.Start();
  ASSERT_NE(port, 0);
  // Every part of a bundle is answered by its own head and an int32 0, in one answer bundle.
  server.SetRequestHandler([](const companions::QuoteServer::Packet& request) {
    std::vector<companions::QuoteServer::Packet> out;
    // A bundle needs its 16-byte head and the 2-byte part count at offset 16, so a request under
    // 18 bytes gets no answer.
    if (request.size() < 18) return out;
    std::vector<Packet> parts;
    for (const AnswerPart& part : SplitBundleAnswer(const_cast<BYTE*>(request.data()), (int)request.size())) {
      // Copying the head brings the requester number at offset 4 back to the view; the resize adds
      // four zero bytes, 20 in all, the size the wait below looks for.
      Packet answer(part.pData, part.pData + 16);
      answer.resize(20, 0);
      parts.push_back(answer);
    }
    const Packet bundle = MakeBundle(parts);
    out.emplace_back(bundle.begin(), bundle.end());
    return out;
  });
  ServerRecord record{};
  strcpy(record.params.szName, "行情一");
  strcpy(record.params.szAddress, "127.0.0.1");
  strcpy(record.params.szUserId, "trader");
  record.params.wPort = (WORD)port;
  CCommSiteSettings settings;
  ASSERT_TRUE(settings.WriteServerRecord("行情一", &record, GetCommunicationIniPath()));
  SiteCommonRecord common{};
  strcpy(common.szServer[0], "行情一");
  ASSERT_TRUE(settings.WriteSiteCommon(&common, GetCommunicationIniPath()));

  ASSERT_NE(GetCommDataManager().ConnectSite(COMM_CLASS_QUOTES, TRUE, 0, nullptr, 0), 0);
  CCommLink* link = GetCommDataManager().GetSiteLink(COMM_CLASS_QUOTES);
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return link->HasHandle() && link->IsConnected(); }));
  // The predicate never holds, so this only pumps messages until its limit runs out.
  PumpUntil([&] { return false; }, 200);  // the initial exchange settles
  view->answers.clear();

  view->request = QuoteRequest(0x4242);
  CPtrArray receivers, packets;
  CShortArray lengths;
  // The cast keeps the serial within 0 to 255: a counter value of 257 would be used as 1.
  const int serial = (BYTE)NextRequestSerial(1);
  EXPECT_EQ(frame->CollectRequests(&receivers, serial, &packets, &lengths), 1);
  EXPECT_EQ(view->lastSerial, serial);
  EXPECT_FALSE(view->gotArrays);  // a plain page's view gives one packet, the frame keeps the arrays
  ASSERT_EQ(packets.GetSize(), 1);
  EXPECT_EQ(receivers[0], (void*)view);
  SendRequestBatch(serial, &packets, &lengths, nullptr, BATCH_SEND_NOW | BATCH_NO_CODE_LISTS, frame);

  ASSERT_TRUE(PumpUntil([&] { return !server.Requests().empty(); }));
  const auto sent = server.Requests().back();
  WORD type;
  memcpy(&type, sent.data(), 2);
  EXPECT_EQ(type, REQUEST_BUNDLE);
  // Type 0x0201 is stored low byte first, so it appears as 0x01, 0x02; with the 20-byte length
  // this picks the server's reply out of whatever else the view receives.
  ASSERT_TRUE(PumpUntil([&] {
    for (const SeenAnswer& a : view->answers)
      if (a.bytes.size() == 20 && a.bytes[0] == 0x01 && a.bytes[1] == 0x02) return true;
    return false;
  }));
  for (const SeenAnswer& a : view->answers) {
    if (a.bytes.size() != 20 || a.bytes[0] != 0x01 || a.bytes[1] != 0x02) continue;
    DWORD requester;
    memcpy(&requester, &a.bytes[4], 4);
    EXPECT_EQ(requester, 0x4242u);
    EXPECT_EQ(a.wParam, 0u);  // from the quotes site
  }
  link->Disconnect();
  server.Stop();
}

TEST_F(PageFrameRoutingTest, AnswersReachTheViewFlaggedByTheirSiteAndEveryBroadcastWindowNewestFirst) {
  NameLink(COMM_CLASS_QUOTES, kRoutingQuotes);
  NameLink(COMM_CLASS_INFO, kInfo);
  std::vector<std::string> log;
  CListener first(&log, "first"), second(&log, "second");
  RegisterCommDataWindow(&first);
  RegisterCommDataWindow(&second);
  // A repeated registration adds another entry instead of being ignored, so one answer is logged
  // as first, second, first.
  RegisterCommDataWindow(&first);

  Packet quote = MakeAnswer(0x0201, 5, 40);
  Deliver(frame, quote, kRoutingQuotes);
  Packet info = MakeAnswer(0x0502, 6, 40);
  Deliver(frame, info, kInfo);

  ASSERT_EQ(view->answers.size(), 2u);
  EXPECT_EQ(view->answers[0].wParam, 0u);
  EXPECT_EQ(view->answers[0].bytes, quote);
  EXPECT_EQ(view->answers[1].wParam, 1u);
  EXPECT_EQ(view->answers[1].bytes, info);
  const std::vector<std::string> once = {"first", "second", "first"};
  std::vector<std::string> twice = once;
  // Two answers times three entries make six log lines, and the round for one answer ends before
  // the next begins.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(log, twice);

  // One unregistration removes both entries of a window.
  UnregisterCommDataWindow(&first);
  log.clear();
  Deliver(frame, quote, kRoutingQuotes);
  EXPECT_EQ(log, std::vector<std::string>{"second"});
  UnregisterCommDataWindow(&second);
  EXPECT_EQ(GetBroadcastWindowCount(), 0);
  first.DestroyWindow();
  second.DestroyWindow();
}

TEST_F(PageFrameRoutingTest, BundlesAndPackedAnswersArriveWholeWhileBrokenOnesReachNobody) {
  NameLink(COMM_CLASS_QUOTES, kRoutingQuotes);
  // The real length and the announced size are both 52, so the unpacked answer must match inner
  // byte for byte.
  Packet inner = MakeAnswer(0x0A02, 0, 52, 0x22);
  Packet packed = MakeCompressed(inner, 52);
  Deliver(frame, packed, kRoutingQuotes);
  Packet bundle = MakeBundle({MakeAnswer(0x0201, 5, 40), MakeAnswer(0x0402, 6, 30)});
  Deliver(frame, bundle, kRoutingQuotes);
  // One packed answer plus two bundle parts make three deliveries; parts arrive separately and in
  // bundle order.
  ASSERT_EQ(view->answers.size(), 3u);
  EXPECT_EQ(view->answers[0].bytes, inner);
  EXPECT_EQ(view->answers[1].bytes.size(), 40u);
  EXPECT_EQ(view->answers[2].bytes.size(), 30u);

  view->answers.clear();
  struct Case {
    const char* what;
    Packet bytes;
  };
  std::vector<Case> broken = {
      {"packed answer one byte short of its announced size", MakeCompressed(inner, 53)},
      {"packed answer with a broken stream", [&] {
         Packet p = MakeCompressed(inner, 52);
         // Bytes 0 to 13 stay as built; each later byte is changed, since XOR with a nonzero value
         // cannot leave it as it was.
         for (size_t i = 14; i < p.size(); ++i) p[i] ^= 0x5A;
         return p;
       }()},
      {"packed answer announcing a huge size", MakeCompressed(inner, 0x7FFFFFFF)},
      {"answer shorter than its head", MakeAnswer(0x0201, 5, 10)},
      {"bundle whose part runs past the answer", MakeBundle({MakeAnswer(0x0201, 5, 40)}, 500)},
      {"bundle with a negative part count", [] {
         Packet p = MakeBundle({MakeAnswer(0x0201, 5, 40)});
         const SHORT n = -3;
         memcpy(&p[16], &n, 2);
         return p;
       }()},
      {"type outside the answers", MakeAnswer(0x0050, 5, 40)},
  };
  for (Case& c : broken) {
    Deliver(frame, c.bytes, kRoutingQuotes);
    EXPECT_TRUE(view->answers.empty()) << c.what;
    // Clearing here keeps one failed case from failing the ones after it.
    view->answers.clear();
  }
  // A notice without data or with a length past its bytes changes nothing either.
  CommNotice empty{};
  empty.nSize = COMMNOTICE_SIZE;
  empty.nSender = kRoutingQuotes;
  empty.nEvent = COMM_EVENT_DATA;
  empty.nStage = COMM_STAGE_COMPLETE;
  // The notice claims 100 bytes while its remaining fields are zero.
  empty.nTotal = 100;
  frame->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&empty);
  EXPECT_TRUE(view->answers.empty());
}

TEST_F(PageFrameRoutingTest, ConnectionEventsReachTheFrameAndTheHostsIndicator) {
  struct Host : CStatusStripHost {
    std::vector<float> indicator;
    void SetConnectionIndicator(float v) override { indicator.push_back(v); }
  } host;
  BindHostRoles<CStatusStripHost>(&host);
  NameLink(COMM_CLASS_QUOTES, kRoutingQuotes);
  CommNotice closed = EventNotice(COMM_EVENT_CLOSED, kRoutingQuotes);
  main->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&closed);
  // The host lives on this stack and a failed ASSERT returns at once, so the binding is dropped
  // before the checks.
  BindHostRoles<CStatusStripHost>(nullptr);
  ASSERT_FALSE(host.indicator.empty());
  EXPECT_FLOAT_EQ(host.indicator.back(), -1.0f);
  EXPECT_FLOAT_EQ(frame->GetComm().m_fIndicator, -1.0f);
}

TEST_F(PageFrameRoutingTest, RequestsLeaveOnlyFromTheUiThreadWhileNoPageFileIsRead) {
  ASSERT_NE(GetLocalDiskLinkHandle(), 0);
  Packet request = QuoteRequest(7);
  // Another thread sends nothing and touches nothing.
  int fromWorker = -1;
  // join blocks the UI thread without pumping messages, so the refusal must come from the worker's
  // own call and may not wait for this thread.
  std::thread worker([&] { fromWorker = frame->SendRequestOnLink(request.data(), (int)request.size(), LINK_LOCAL_ONLY, 1); });
  worker.join();
  EXPECT_EQ(fromWorker, 0);
  // While a page file is read nothing leaves.
  SetPageLoadingGuard(FALSE);
  EXPECT_EQ(frame->SendRequest(request.data(), (int)request.size(), LINK_LOCAL_ONLY, 1), 0);
  // The guard is on while FALSE is set. It must be lifted before the last check, which also
  // expects 0 and would otherwise get it for the wrong reason.
  SetPageLoadingGuard(TRUE);
  // A packet whose class cannot be told is not sent.
  Packet noClass = MakeAnswer(0x0000, 7, 10);
  EXPECT_EQ(frame->SendRequest(noClass.data(), (int)noClass.size(), 0, 0), 0);
}
