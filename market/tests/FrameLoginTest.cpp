// A login answer through the configuration worker: the configuration lands in the settings, the
// user's rights reach the page frames, and the login completes when the worker reports back.
#include "FrameFixture.h"

#include "companions/QuoteServer/QuoteServer.h"
#include "foundation/IniAccess.h"
#include "foundation/MarketFilter.h"
#include "market/CommLink.h"
#include "globals/Messages.h"

namespace {

// Writes config at offset 16 and the text length at 20, then appends the text. In these tests
// config 0 goes with a configuration as the text, and -1 with a message for the user.
Packet LoginWithText(WORD flags, short config, const std::string& text) {
  Packet p = companions::QuoteServer::LoginAnswer(LOGIN_QUOTES, 4711, flags);
  memcpy(&p[16], &config, 2);
  const int length = (int)text.size();
  memcpy(&p[20], &length, 4);
  p.insert(p.end(), text.begin(), text.end());
  return p;
}

const char kConfig[] =
    "[用户权限]\r\n限制查看=market=4353|express=a;b|group=vip|class=3\r\n"
    "[个股资料]\r\n公告=http://x;url\r\n";

class FrameLoginTest : public FrameTest {
protected:
  CString Profile() const { return GetAppProfilePath(); }
  // Offset 103 is the post that announces the completed login.
  bool Completed() const {
    for (const FramePost& p : FramePosts())
      if (p.wParam == g_nMsgGetTevMain + 103) return true;
    return false;
  }
};

TEST_F(FrameLoginTest, ConfigurationIsAppliedByTheWorkerAndTheLoginCompletesOnItsReport) {
  WritePrivateProfileString("选项", "是否使用超文本状态条_资讯浏览", "1", Profile());
  WritePrivateProfileString("选项", "是否使用超文本状态条_资讯浏览_URL", "http://status", Profile());
  CCommLink* link = manager.GetSiteLink(COMM_CLASS_QUOTES);
  link->SetLoginData("secret", 6, 0);
  frame->comm.m_progress.bExists = TRUE;
  GetUserGroupList().RemoveAll();
  // A leftover entry shows that the new rights replace the list: its size must end at 1, not 2.
  GetUserGroupList().Add("stale");

  Packet answer = LoginWithText(LOGIN_FLAG_CLASS1, 0, kConfig);
  CommNotice n = Data(answer);
  EXPECT_EQ(frame->comm.OnServerIdentity(&n), 0);
  // The size stays the same, so the zeros land in the bytes that n.pData points to; a worker still
  // reading them would lose the configuration.
  answer.assign(answer.size(), 0);  // the worker holds its own copy
  ASSERT_TRUE(PumpUntil([&] { return Completed(); }));

  EXPECT_EQ(ReadProfileStringCopy("个股资料", "公告", "", GetSpecialPath(SF_SETTING) + "InfoTree.ini"), "http://x;url");
  EXPECT_TRUE(IsMarketRestricted(4353));
  ASSERT_EQ(GetUserGroupList().GetSize(), 1);
  EXPECT_EQ(GetUserGroupList()[0], "vip");
  ASSERT_EQ(GetExpressTextList().GetSize(), 2);
  // The rights line's express=a;b is split at the semicolon, while the semicolon in the 公告 value
  // above is kept.
  EXPECT_EQ(GetExpressTextList()[1], "b");
  EXPECT_EQ(GetUserClassValue(), 3);

  ASSERT_EQ(FramePosts().size(), 1u);
  // The login class sits in the high word and the flags in the low word.
  EXPECT_EQ(FramePosts()[0].lParam, (LPARAM)((LOGIN_QUOTES << 16) | LOGIN_FLAG_CLASS1));
  EXPECT_FLOAT_EQ(frame->comm.m_fIndicator, 1.0f);
  ASSERT_FALSE(frame->progressShown.empty());
  EXPECT_EQ(frame->progressShown.back(), "行情一:连接成功");
  EXPECT_EQ(link->m_pLoginData, nullptr);
  EXPECT_EQ(frame->treeRebuilds, 1);
  ASSERT_EQ(frame->statusUrls.size(), 1u);
  EXPECT_EQ(frame->statusUrls[0], "http://status");
  // Restrictions are kept outside the frame, so they are cleared here for the tests that follow.
  ClearRestrictedMarkets();
}

TEST_F(FrameLoginTest, WithoutConfigurationTheMessageIsShownAndNothingIsAnnounced) {
  WritePrivateProfileString("选项", "是否使用超文本状态条_资讯浏览", "1", Profile());
  GetUserGroupList().RemoveAll();
  GetUserGroupList().Add("stale");
  Packet answer = LoginWithText(0, -1, "请升级");
  CommNotice n = Data(answer);
  frame->comm.OnServerIdentity(&n);
  ASSERT_EQ(frame->prompts.size(), 1u);
  EXPECT_EQ(frame->prompts[0], "请升级");
  // The worker still reports, and the frame takes over the (empty) rights lists.
  ASSERT_TRUE(PumpUntil([&] { return GetUserGroupList().GetSize() == 0; }));
  // The emptied list shows that the report has been handled, so these checks do not run too early.
  EXPECT_TRUE(FramePosts().empty());
  EXPECT_TRUE(frame->statusUrls.empty());
  EXPECT_EQ(frame->treeRebuilds, 0);
  EXPECT_FLOAT_EQ(frame->comm.m_fIndicator, 0.0f);
}

TEST_F(FrameLoginTest, AReportForAJobTheFrameDidNotStartIsIgnored) {
  // The block lives on the stack, so the frame must not take it over. SendMessage to a window of
  // the same thread runs the procedure before it returns, so no pumping is needed.
  InfoConfigStartBlock forged;
  forged.nValues[1] = 1;
  SendMessage(window, g_nMsgGetTevMain, g_nMsgGetTevMain + 112, (LPARAM)&forged);
  EXPECT_FLOAT_EQ(frame->comm.m_fIndicator, 0.0f);
  EXPECT_TRUE(FramePosts().empty());
}

TEST_F(FrameLoginTest, AFrameWithoutAWindowAppliesTheConfigurationAndCompletesAtOnce) {
  // With a null window no report can come back as a message, so the work is done inside the call
  // and the checks follow without pumping.
  HookFrame bare(nullptr, &manager);
  Packet answer = LoginWithText(LOGIN_FLAG_CLASS1, 0, "[甲]\r\nk=v\r\n");
  CommNotice n = Data(answer);
  bare.comm.OnServerIdentity(&n);
  EXPECT_EQ(ReadProfileStringCopy("甲", "k", "", GetSpecialPath(SF_SETTING) + "InfoTree.ini"), "v");
  EXPECT_FLOAT_EQ(bare.comm.m_fIndicator, 1.0f);
  EXPECT_EQ(bare.treeRebuilds, 1);
}

}  // namespace
