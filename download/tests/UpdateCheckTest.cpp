// The program update check against an HTTP server of the test's own on the loopback: versions
// compared as numbers, the address's placeholder filled in, a newer version offered and its
// updater started only with the checksum the version file names, a current one reported when the
// user asked, and a failed fetch leaving the last version file.
#include "download/UpdateProgramThread.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace {

// Answers every GET with one body and keeps the request lines.
class HttpServer {
 public:
  // Port 0 in the zeroed address lets the system pick a free port, which getsockname then reads
  // back. Listening starts before the thread does, so a client may connect as soon as the
  // constructor returns and wait in the queue.
  explicit HttpServer(std::string body) : m_body(std::move(body)) {
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    listen(m_socket, 4);
    m_thread = std::thread([this] { Serve(); });
  }
  // The thread normally sits in accept. Shutting the socket down makes that call fail, Serve
  // returns, and only then can the join finish; joining first would wait forever.
  ~HttpServer() {
    m_stop = true;
    shutdown(m_socket, SHUT_RDWR);
    close(m_socket);
    m_thread.join();
  }
  int Port() const { return m_port; }
  // Returns a copy made under the lock, because the server thread may be adding a line at the same
  // time.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
  }

 private:
  void Serve() {
    while (!m_stop) {
      const int client = accept(m_socket, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, (size_t)n);
      }
      {
        // The request line is stored before the answer is sent, so once a client has the body,
        // Requests already includes it. The lock is released before the sending.
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(request.substr(0, request.find("\r\n")));
      }
      const std::string answer = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(m_body.size()) + "\r\n\r\n" + m_body;
      send(client, answer.data(), answer.size(), 0);
      close(client);
    }
  }
  std::string m_body;
  int m_socket = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};

struct RecordingCheck : CUpdateCheck {
  std::vector<std::string> asked;
  std::vector<std::string> started;
  int answer = IDOK;
  bool closed = false;
  CString LocalVersion() override { return "7.07.11.59"; }
  int Ask(LPCSTR text, UINT) override {
    asked.push_back(text);
    return answer;
  }
  BOOL StartProgram(const CString& path, const CString& parameters, const CString& folder, int show) override {
    started.push_back(std::string(path) + " " + std::string(parameters) + " [" + std::string(folder) + "] " +
                      std::to_string(show));
    return TRUE;
  }
  void CloseProgram() override { closed = true; }
};

// CRC-32, reflected polynomial 0xEDB88320, starting at 0 and without a final complement.
std::string Crc(const std::string& bytes) {
  unsigned crc = 0;
  for (unsigned char c : bytes) {
    crc ^= c;
    // Subtracting the low bit from zero gives a mask of all ones or of none, so the polynomial is
    // applied only when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  char text[16];
  snprintf(text, sizeof text, "%08X", crc);
  return text;
}

struct UpdateCheckTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override {
    ResetProgramDirCaches();
    // The asked flag is static and outlives a check, so it is cleared before and after each test;
    // otherwise one test's manual check would carry over into the next.
    CUpdateCheck::SetAsked(FALSE);
    folder.MakeFolder("Setting");
  }
  void TearDown() override { CUpdateCheck::SetAsked(FALSE); }
  void PointAt(int port, const std::string& path = "/UpdateConfig.txt") {
    folder.Write("Setting/FilterMenu.cfg",
                 "[VersionInfo]\r\nVerURL=http://127.0.0.1:" + std::to_string(port) + path + "\r\n");
  }
};

TEST(UpdateVersions, AreComparedAsNumbersPartByPart) {
  struct Case {
    const char* local;
    const char* server;
    int sign;
  } cases[] = {{"7.07.11.59", "7.10", -1},  {"7.07.11.59", "10.0", -1}, {"7.07.11.59", "7.08|新版说明", -1},
               {"7.07.11.59", "7.07.11.59", 0}, {"7.07.11.59", "", 1},   {"7.07.11.59", "7.07.11", 1},
               {"7.07", "7.07.0.0", 0},          {"7.9", "7.10", -1}};
  for (const Case& c : cases) {
    const int result = CompareVersions(c.local, c.server);
    // Only the sign is compared, so CompareVersions is free to return any positive or negative
    // number.
    EXPECT_EQ(result < 0 ? -1 : result > 0 ? 1 : 0, c.sign) << c.local << " / " << c.server;
  }
}

TEST_F(UpdateCheckTest, ANewerVersionStartsTheUpdaterOnlyWithTheNamedChecksum) {
  const std::string updater = "updater program bytes";
  folder.Write("AutoUpdate.exe", updater);
  {
    // The named checksum is not that of the updater written above. The user agrees to the update,
    // yet the second message follows the question, and nothing is started or closed.
    HttpServer server("[UPDATE]\r\nVersion=10.0|大版本\r\nAutoUpdateCRC=00000000\r\n");
    PointAt(server.Port(), "/v/#LocVersion#/UpdateConfig.txt?from=#LocVersion#");
    RecordingCheck check;
    EXPECT_EQ(check.Run(), 1);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET /v/7.07.11.59/UpdateConfig.txt?from=7.07.11.59 HTTP/1.1");
    ASSERT_EQ(check.asked.size(), 2u);
    EXPECT_EQ(check.asked[0], "发现新的客户端版本，是否立即更新？");
    EXPECT_EQ(check.asked[1], "升级程序校验失败，没有启动升级。");
    EXPECT_TRUE(check.started.empty());
    EXPECT_FALSE(check.closed);
  }
  {
    HttpServer server("[UPDATE]\r\nVersion=10.0\r\nAutoUpdateCRC=" + Crc(updater) + "\r\n");
    PointAt(server.Port());
    // One check object runs twice against the same server. The checksum is right both times, so
    // the user's answer alone decides whether the updater starts. Run returns 1 in both cases: its
    // result says that the check was carried out, not that an update began.
    RecordingCheck check;
    check.answer = IDCANCEL;
    EXPECT_EQ(check.Run(), 1);
    EXPECT_TRUE(check.started.empty());  // the user said no
    check.answer = IDOK;
    EXPECT_EQ(check.Run(), 1);
    ASSERT_EQ(check.started.size(), 1u);
    // The updater gets the program's name and its present version as a single parameter; the empty
    // brackets are an empty working folder.
    EXPECT_EQ(check.started[0], folder.WindowsPath() + "AutoUpdate.exe /Merowlind.exe/7.07.11.59 [] " + std::to_string(SW_SHOWNA));
    EXPECT_TRUE(check.closed);
  }
}

// The runs share one server and one settings folder, and their order matters: the manual checks
// leave the version file behind, the automatic one uses the same answer, and the failed ones must
// not touch what was kept.
TEST_F(UpdateCheckTest, ACurrentVersionIsReportedWhenAskedAndAFailedFetchKeepsTheLastFile) {
  HttpServer server("[UPDATE]\r\nVersion=7.07.11.59\r\n[FileConfig]\r\nColor.cfg=1\r\n");
  PointAt(server.Port());
  for (int i = 0; i < 2; ++i) {
    CUpdateCheck::SetAsked(TRUE);
    RecordingCheck check;
    EXPECT_EQ(check.Run(), 1);
    ASSERT_EQ(check.asked.size(), 1u);
    EXPECT_EQ(check.asked[0], "当前版本是最新版本！");
    EXPECT_TRUE(check.started.empty());
  }
  const std::string kept = folder.Read("Setting/UpdateConfig.ini");
  EXPECT_NE(kept.find("7.07.11.59"), std::string::npos);

  // The automatic check: new configuration files are offered, their updater checked first.
  CUpdateCheck::SetAsked(FALSE);
  // The versions are equal, so what is offered comes from the FileConfig section. The default
  // answer agrees, but the version file names no checksum for the configuration updater, so it is
  // not started.
  RecordingCheck automatic;
  EXPECT_EQ(automatic.Run(), 1);
  // The automatic run leaves the flag set, which is why it is cleared again before the next
  // automatic run below.
  EXPECT_TRUE(CUpdateCheck::IsAsked());
  ASSERT_EQ(automatic.asked.size(), 2u);
  EXPECT_EQ(automatic.asked[1], "配置升级程序校验失败，没有启动升级。");
  EXPECT_TRUE(automatic.started.empty());

  // Nobody listens on the address any more: the check ends with 0 and the file stays.
  PointAt(1, "/none");
  CUpdateCheck::SetAsked(FALSE);
  RecordingCheck failed;
  EXPECT_EQ(failed.Run(), 0);
  EXPECT_TRUE(failed.asked.empty());  // the automatic check says nothing
  RecordingCheck asked;
  // The flag is set after the object is made and still takes effect, so it is read during Run.
  // With it set, the same failure that passed silently above is reported.
  CUpdateCheck::SetAsked(TRUE);
  EXPECT_EQ(asked.Run(), 0);
  ASSERT_EQ(asked.asked.size(), 1u);
  EXPECT_EQ(asked.asked[0], "无法取得新版本信息，请稍后再试。");
  EXPECT_EQ(folder.Read("Setting/UpdateConfig.ini"), kept);
}

}  // namespace
