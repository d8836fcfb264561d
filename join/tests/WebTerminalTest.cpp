// The news ticker, the expert bar and the publishing dialog against the information station: the
// station's notices scroll in the status strip and one opens in the browser, a question to the
// experts is answered after the station's delay, and an item written in the publishing dialog
// reaches the station.
#include <gtest/gtest.h>

#include <string>

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/web/DynNewsWnd.h"
#include "info/web/ExpertOnlineStatusBar.h"
#include "info/web/ExportOnlineFile.h"
#include "info/web/InfoSend.h"
#include "info/web/QvFloatWnd.h"
#include "join/WebServices.h"
#include "join/tests/TerminalTest.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "resources/Resource.h"
#include "testing/ModalWatch.h"

namespace qs = quoteserver_testing;

namespace {

class WebTerminalTest : public terminal_testing::TerminalTest {
 protected:
  WebTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}
  platform::ModalWatch modals{platform::ModalWatch::Ending::Ok};

  void TearDown() override {
    if (CDlgZarnetDataBrowse* browser = GetInfoBrowser()) browser->DestroyWindow();
    TerminalTest::TearDown();
    info.Stop();
    station.Stop();
  }
  // The stations and the terminal, logged in to both; the question service answers after 300 ms.
  void StartAll() {
    ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
    info.SetExtraArgs({"--point-terminal", folder.LinuxPath(), "--expert-port", "0", "--expert-delay", "300"});
    ASSERT_TRUE(info.Start(terminal_testing::StationTree(), 0, 0, 30000, QV_INFOSERVER_PATH));
    const std::string expert = info.Control("expert", "expert ");
    ASSERT_FALSE(expert.empty());
    const CString ini = CString(folder.Windows("Setting\\Merowlind.ini").c_str());
    WriteProfileStringValue("ExpertOnline", "Host", "127.0.0.1", ini);
    WriteProfileStringValue("ExpertOnline", "Port", expert.substr(7).c_str(), ini);
    WriteProfileStringValue("UserData", "InfoRights", "40000000", ini);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); }));
    ASSERT_TRUE(WaitFor([&] { return info.LoginCount(2000) > 0; }, 2000));
  }
  qs::QuoteServerProcess station, info;
};

TEST_F(WebTerminalTest, TickerScrollsTheStationsNoticesAndOpensOne) {
  StartAll();
  auto* ticker = static_cast<CDynNewsWnd*>(terminal::NewsTickerWindow());
  ASSERT_NE(ticker, nullptr) << "the status strip has no ticker";
  EXPECT_TRUE(ticker->IsWindowVisible());
  ASSERT_EQ(info.Control("ticker", "pushed"), "pushed ticker");
  ASSERT_TRUE(WaitFor([&] { return ticker->GetItemCount() > 0; })) << "the notices never came";
  EXPECT_LE(ticker->GetItemCount(), DYNNEWS_MAX_NOTICES);
  EXPECT_EQ(ticker->GetItem(0)->kind, DYNNEWS_KIND_NOTICE);
  EXPECT_FALSE(ticker->GetItem(0)->text.IsEmpty());
  const int before = ticker->GetOffset();
  ASSERT_TRUE(WaitFor([&] { return ticker->GetOffset() != before; })) << "the ticker does not scroll";
  Shot("ticker");
  // A click on a notice opens the notice list in the browser.
  EXPECT_EQ(ticker->GetItem(0)->Activate(ticker), 1);
  ASSERT_TRUE(WaitFor([] { return GetInfoBrowser() != nullptr; }));
  Settle();
  Shot("ticker-notice");
}

TEST_F(WebTerminalTest, AnExpertQuestionGetsItsAnswer) {
  StartAll();
  terminal::NewsTickerWindow();
  auto* bar = static_cast<CExpertOnlineBar*>(terminal::ExpertOnlineBarWindow());
  ASSERT_NE(bar, nullptr);
  // The bar shows at the foot of the main window, above the status strip's bar.
  CRect barRect;
  bar->GetWindowRect(barRect);
  EXPECT_TRUE(bar->IsWindowVisible());
  EXPECT_GE(barRect.Height(), 21) << barRect.left << "," << barRect.top << " " << barRect.Width() << "x" << barRect.Height();
  bar->m_code.SetWindowText("600000 浦发银行");
  bar->m_question.SetWindowText("后市如何? 量&价");
  bar->SendQuestion();
  CExpertQuestion asked;
  asked.m_strName = bar->RefreshUserName();
  asked.m_strCode = "600000";
  asked.m_strQuestion = "后市如何? 量&价";
  ASSERT_FALSE(asked.m_strName.IsEmpty()) << "no login name on the information connection";
  ASSERT_TRUE(WaitFor([&] { return asked.GetAnswerState() == 1; })) << "the question was never recorded as sent";
  // The list is fetched after the service's delay; the answer shows and is kept.
  ASSERT_TRUE(WaitFor([&] {
    if (!bar->IsSending()) bar->StartAnswerPoll();
    return asked.GetAnswerState() == 2;
  })) << "no answer came";
  CQvFloatWnd* answers = bar->GetAnswersWindow();
  ASSERT_NE(answers, nullptr);
  EXPECT_EQ(answers->GetList()->GetCount(), 1);
  EXPECT_TRUE(answers->IsWindowVisible());
  Settle();
  Shot("expert-answer");
}

TEST_F(WebTerminalTest, AnItemIsPublishedThroughTheDialog) {
  StartAll();
  // 发表地雷 on the page frame opens the dialog.
  ASSERT_TRUE(Offered(ID_INFO_PUBLISH));
  terminal_testing::ActivePage()->SendMessage(WM_COMMAND, ID_INFO_PUBLISH);
  Settle();
  CInfoSend* dialog = GetLastInfoSend();
  ASSERT_NE(dialog, nullptr);
  dialog->SetDlgItemText(IDC_SEND_TITLE, "午后市场观察");
  dialog->SetBodyText("<p>成交温和放大。</p>");
  ASSERT_TRUE(dialog->AddAttachment("note.txt", std::vector<BYTE>{'o', 'k'}));
  Settle();
  Shot("publish-dialog");
  // The menu bar's 隐藏/显示工具条 takes the editor's toolbar away and brings it back.
  ASSERT_NE(dialog->GetMenu(), nullptr);
  dialog->SendMessage(WM_COMMAND, ID_SEND_TOGGLE_TOOLBAR, 0);
  Settle();
  Shot("publish-dialog-toolbar-toggled");
  dialog->SendMessage(WM_COMMAND, ID_SEND_TOGGLE_TOOLBAR, 0);
  Settle();
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_SUBMIT, BN_CLICKED));
  ASSERT_TRUE(WaitFor([&] { return !dialog->IsAwaitingAcknowledgement(); })) << "no acknowledgement";
  EXPECT_TRUE(dialog->Attachments().empty()) << "the acknowledgement clears the dialog";
  const std::string published = info.Control("published", "published ");
  EXPECT_EQ(published.substr(0, 12), "published 1 ");
  EXPECT_NE(published.find("午后市场观察"), std::string::npos) << published;
  // Closing the dialog closes the dialog only.
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_EXIT, BN_CLICKED));
  Settle();
  EXPECT_TRUE(app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd));
}

}  // namespace
