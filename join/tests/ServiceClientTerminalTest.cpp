// The broker information service end to end against the broker main station (a child process on
// the sample tree): the terminal logs in to the service with the quote account, receives a pushed
// item into its prompt list, fetches research reports over HTTP into an escaped page, downloads an
// attachment that is only ever saved where the user says, runs a server screening and makes a
// reservation.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "info/browse/DlgAutoInfoPrompt.h"
#include "info/service/DlgDownloadAttachFile.h"
#include "info/service/DlgVRZiXunInfo.h"
#include "info/service/PakDlgSrvCondition.h"
#include "info/service/PakPrompList.h"
#include "info/service/PakStockYjbg.h"
#include "info/service/PakTip.h"
#include "info/service/ServiceAccount.h"
#include "info/service/ServiceHub.h"
#include "app/BarServices.h"
#include "chartbase/MainDataObject.h"
#include "foundation/InfoRecords.h"
#include "join/tests/TerminalTest.h"
#include "localdata/SampleData.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "market/CommSiteSettings.h"
#include "resources/Resource.h"
#include "testing/ModalWatch.h"

namespace qs = quoteserver_testing;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A value of the station's own ini file, read with plain file reads.
std::string StationIni(const std::string& file, const std::string& section, const std::string& key) {
  std::istringstream lines(ReadFile(terminal_testing::StationTree() + "/" + file));
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line[0] == '[') inside = line == "[" + section + "]";
    else if (inside && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

class ServiceClientTerminalTest : public terminal_testing::TerminalTest {
 protected:
  ServiceClientTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayTrading) {}
  void TearDown() override {
    if (PakDlgSrvCondition* screening = PakDlgSrvCondition::Current()) screening->DestroyWindow();
    TerminalTest::TearDown();
    station.Stop();
  }

  // The station on the sample tree, the terminal's quote server with the account u01.
  bool StartStation(const std::string& password) {
    const std::string tree = terminal_testing::StationTree();
    if (access((tree + "/InitDat").c_str(), F_OK) != 0 && !qs::MakeSampleTree(tree)) return false;
    if (!station.Start(tree, 0, 0, 30000, QV_SERVICESERVER_PATH) || !qs::PointTerminalAt(station.Port())) return false;
    CCommSiteSettings settings;
    ServerRecord record{};
    const CString ini = GetCommunicationIniPath();
    if (!settings.ReadServerRecord("行情主站", &record, 1, ini)) return false;
    strcpy(record.params.szUserId, "u01");
    memset(record.params.szPassword, 0, sizeof record.params.szPassword);
    strncpy(record.params.szPassword, password.c_str(), sizeof record.params.szPassword - 1);
    return settings.WriteServerRecord("行情主站", &record, ini) != FALSE;
  }
  qs::QuoteServerProcess station;
};

TEST_F(ServiceClientTerminalTest, AWrongPasswordIsRefusedAndNothingIsKept) {
  ASSERT_TRUE(StartStation("not-the-password"));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  ASSERT_TRUE(WaitFor([] { return !GetInfoServiceLoginError().IsEmpty(); })) << "no answer to the service login";
  EXPECT_EQ(GetInfoServiceLoginError(), "用户名或密码错误");
  CString user, password;
  EXPECT_FALSE(GetBarServices().infoServiceLogin(user, password));
  // The password reached neither the run log nor any file of the terminal.
  EXPECT_EQ(folder.Read("Setting/runlog.dat").find("not-the-password"), std::string::npos);
}

TEST_F(ServiceClientTerminalTest, LoginPushReportAttachmentScreeningAndReservation) {
  const std::string tree = terminal_testing::StationTree();
  ASSERT_TRUE(access((tree + "/InitDat").c_str(), F_OK) == 0 || qs::MakeSampleTree(tree));
  const std::string password = StationIni("Service/accounts.ini", "u01", "password");
  ASSERT_FALSE(password.empty()) << "the sample tree has no service accounts";
  ASSERT_TRUE(StartStation(password));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";

  // -- the service login, with the quote account
  ASSERT_TRUE(WaitFor([] { return GetServiceAccount().IsLoggedIn(); })) << (LPCSTR)GetInfoServiceLoginError();
  CString user, given;
  ASSERT_TRUE(GetBarServices().infoServiceLogin(user, given));
  EXPECT_EQ(user, "u01");
  EXPECT_EQ(std::string((LPCSTR)given), password);
  EXPECT_EQ(GetServiceAccount().GetUserName(), "张三");
  EXPECT_EQ(GetServiceAccount().GetDepartNo(), 10);
  EXPECT_EQ(folder.Read("Setting/runlog.dat").find(password), std::string::npos);

  // -- a pushed item lands in the prompt list, which the status bar opens
  const CString list = GetPromptListPath();
  ASSERT_FALSE(list.IsEmpty());
  ASSERT_TRUE(station.Push());
  ASSERT_TRUE(WaitFor([&] { return GetPrivateProfileInt("PROMP", "LIST", 0, list) == 1; })) << "no push kept";
  // The information pop-up shows it at once.
  {
    CDlgAutoInfoPrompt* popup = ShowInfoPromptWindow(AfxGetMainWnd(), FALSE);
    ASSERT_NE(popup, nullptr) << "the push showed no pop-up";
    CString header, text;
    popup->GetShownText(header, text);
    EXPECT_NE(std::string((LPCSTR)text).find("今日晨会纪要"), std::string::npos) << (LPCSTR)text;
    EXPECT_TRUE(popup->IsWindowVisible());
    Settle();
    Shot("push-popup");
  }
  std::vector<std::string> rows;
  {
    platform::ModalWatch watch(platform::ModalWatch::Ending::Close);
    watch.step = [&](HWND modal, const std::string& caption, int) {
      if (caption != "信息列表") return false;
      auto* dialog = static_cast<CPakPrompList*>(CWnd::FromHandlePermanent(modal));
      for (int i = 0; dialog && i < dialog->List().GetItemCount(); ++i) rows.emplace_back((LPCSTR)dialog->List().GetItemText(i, 0));
      Shot("prompt-list");
      return false;
    };
    GetBarServices().showPromptList(AfxGetMainWnd());
  }
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("今日晨会纪要"), std::string::npos) << rows[0];

  // -- the research reports of the first Shanghai stock, over HTTP, into an escaped page
  const CodeInfo first = SampleStockCode(0x1100, 0);
  CStockInfo* stock = FindStockInfo(&first, 0);
  ASSERT_NE(stock, nullptr);
  CPtrArray stocks;
  stocks.Add(stock);
  CPakStockYjbg* reports = CreateStockYjbgDialog(AfxGetMainWnd(), &reports, 1, SW_SHOW);
  ASSERT_NE(reports, nullptr);
  reports->CenterWindow();
  Settle();
  Shot("research-report-window");
  // The window fetches, shows the page and closes itself once the page is open.
  reports->SetStocks(stocks);
  ASSERT_TRUE(WaitFor([&] { return reports == nullptr; })) << "the report window stayed: " << (LPCSTR)reports->GetStatusText();
  ASSERT_TRUE(folder.Exists("Setting/GgyjHtml.html"));
  Settle();
  Shot("research-report-page");
  const std::string html = ReadFile(folder.Linux("Setting/GgyjHtml.html"));
  EXPECT_NE(html.find("业绩稳健增长,维持&quot;买入&quot;评级"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;四季度&lt;/b&gt;经营点评"), std::string::npos) << "a title's markup is shown, not run";

  // -- the research-report search from the menu: the typed code asks the page frame for the reports
  ASSERT_TRUE(Offered(ID_RESEARCH_SEARCH));
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_RESEARCH_SEARCH, 0);
  Settle();
  CWnd* searchWindow = CWnd::FindWindow(nullptr, "研究报告查询");
  ASSERT_NE(searchWindow, nullptr) << "the menu entry opened no search";
  auto* search = DYNAMIC_DOWNCAST(CPakTip, CWnd::FromHandlePermanent(searchWindow->m_hWnd));
  ASSERT_NE(search, nullptr);
  search->SetDlgItemText(IDC_TIP_CODES, CString("nothing ") + CString(first.szCode, 6) + " " + CString(first.szCode, 6));
  Settle();
  Shot("research-search");
  EXPECT_TRUE(search->Search());
  EXPECT_EQ(search->GetStatus(), CString("查询 1 只股票"));
  search->SetDlgItemText(IDC_TIP_CODES, "nothing");
  EXPECT_FALSE(search->Search());
  search->DestroyWindow();
  Settle();
  EXPECT_EQ(html.find("<b>四季度"), std::string::npos);
  EXPECT_NE(html.find("class=lb5"), std::string::npos);
  EXPECT_NE(html.find("class=lb6"), std::string::npos);
  EXPECT_NE(html.find("wj=A1001.pdf&amp;lx=2&amp;ZEZOZUZIZOD&amp;R1001&amp;2"), std::string::npos);
  EXPECT_EQ(html.find("深市样本"), std::string::npos) << "another stock's report came along";

  // -- the attachment: downloaded on 下载, saved through the save dialog, never opened
  InfoRequest request{};
  request.wType = 0x0507;
  strcpy(request.szPath, "Service\\attach\\A1001.pdf");
  CDlgDownloadAttachFile* attach = nullptr;
  attach = new CDlgDownloadAttachFile(CWnd::GetDesktopWindow(), &attach, IDD_ATTACH_DOWNLOAD);
  attach->SetCaption("下载附件");
  attach->SetNameLabel("附件名称");
  attach->SetFileName("..\\..\\A1001.pdf");
  attach->SetRequest(reinterpret_cast<const BYTE*>(&request), sizeof request);
  ASSERT_TRUE(attach->Create(CWnd::GetDesktopWindow()));
  CDlgDownloadAttachFile* const window = attach;
  std::string state;
  ASSERT_TRUE(WaitFor([&] {
    if (attach) state = (LPCSTR)window->ProgressText();
    return !attach || state == "链接成功...";
  }));
  ASSERT_NE(attach, nullptr) << "the download window closed before its connection was up: " << state;
  Shot("attachment-connected");
  const std::string saved = folder.Windows("A1001-saved.pdf");
  std::string proposed;
  {
    platform::ModalWatch watch(platform::ModalWatch::Ending::Cancel);
    watch.step = [&](HWND modal, const std::string&, int visit) {
      if (visit > 0) return true;
      for (HWND child = ::GetWindow(modal, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = {};
        ::GetClassName(child, cls, sizeof cls);
        if (std::string(cls) != "Edit") continue;
        char text[260] = {};
        ::GetWindowText(child, text, sizeof text);
        proposed = text;
        ::SetWindowText(child, saved.c_str());
        Shot("attachment-save-dialog");
        ::PostMessage(modal, WM_COMMAND, IDOK, 0);
        return true;
      }
      return false;
    };
    window->SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return attach == nullptr; })) << "the download window stayed";
  }
  EXPECT_EQ(proposed, "A1001.pdf") << "the server's folders are not proposed";
  const std::string bytes = ReadFile(folder.Linux("A1001-saved.pdf"));
  EXPECT_EQ(bytes, ReadFile(terminal_testing::StationTree() + "/Service/attach/A1001.pdf"));
  EXPECT_GT(bytes.size(), 1000u);

  // -- the server screening of the page command
  ASSERT_TRUE(Offered(ID_SERVER_SCREENING));
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_SERVER_SCREENING, 0);
  PakDlgSrvCondition* screening = PakDlgSrvCondition::Current();
  ASSERT_NE(screening, nullptr);
  EXPECT_EQ(screening->Conditions().GetItemText(0, 0), "放量上涨");
  EXPECT_EQ(screening->Explanation(), "成交量较前五日均量放大一倍以上且收盘上涨的股票。");
  ASSERT_TRUE(WaitFor([&] { return screening->Results().GetItemCount() == 3; }));
  std::string codes;
  for (int i = 0; i < 3; ++i) codes += std::string((LPCSTR)screening->Results().GetItemText(i, 0)) + ",";
  EXPECT_EQ(codes + "\r", StationIni("Service/pools.ini", "pools", "放量上涨") + ",\r");
  Settle();
  Shot("server-screening");
  screening->DestroyWindow();

  // -- a reservation through the page command's dialog; the service's answer is shown
  ASSERT_TRUE(Offered(ID_INFO_PROVIDER_SETTINGS));
  std::string answer;
  int services = 0;
  {
    bool submitted = false;
    platform::ModalWatch watch(platform::ModalWatch::Ending::Close);
    watch.step = [&](HWND modal, const std::string&, int visit) {
      auto* dialog = dynamic_cast<CDlgVRZiXunInfo*>(CWnd::FromHandlePermanent(modal));
      if (!dialog) {
        // The message box with the service's answer.
        for (HWND child = ::GetWindow(modal, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
          char text[256] = {};
          ::GetWindowText(child, text, sizeof text);
          if (std::string(text).find("预约") != std::string::npos) answer = text;
        }
        if (visit == 0) Shot("reservation-answer");
        // As a person answers it: Enter on the box.
        ::SetForegroundWindow(modal);
        platform::desktop::PressKey(VK_RETURN);
        return true;
      }
      // The service's answer, as the window is about to show it.
      if (submitted && !dialog->LastMessage().IsEmpty()) {
        answer = (LPCSTR)dialog->LastMessage();
        dialog->EndDialog(IDCANCEL);
        return true;
      }
      if (!submitted && dialog->Tree().GetCount() >= 3) {
        services = dialog->Tree().GetCount();
        dialog->Tree().SelectItem(dialog->Tree().GetRootItem());
        dialog->SetDlgItemText(IDC_RESERVATION_TEL, "021-5555 0000");
        dialog->SetDlgItemText(IDC_RESERVATION_MAIL, "zs@example.cn,copy");
        Shot("reservation");
        dialog->PostMessage(WM_COMMAND, IDOK, 0);
        submitted = true;
      }
      // The answers come from the station while the dialog waits.
      ::PostMessage(modal, WM_NULL, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return true;
    };
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_INFO_PROVIDER_SETTINGS, 0);
  }
  EXPECT_EQ(services, 3);
  EXPECT_EQ(answer, "预约成功,我们的工作人员会尽快与您联系");
  const std::string log = ReadFile(terminal_testing::StationTree() + "/Service/reservations.log");
  EXPECT_NE(log.find("u01\t1\t021-5555 0000\tzs@example.cn copy"), std::string::npos) << log;
}

}  // namespace
