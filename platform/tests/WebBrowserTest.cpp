// The browser control on the off-screen desktop: a local page with text, a table, a link and a
// picture lays out and paints; navigation events come with the right values and can cancel;
// history goes back and forth; errors (refused schemes, missing files, HTTP 404, answers past
// the size limit) take the error road; pages from a loopback HTTP server load on the worker.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/PictureLoader.h"
#include "win32/WebBrowser.h"
#include "win32/Windows.h"
#include "win32/controls/ControlSupport.h"
#include "win32/web/WebAddress.h"

namespace desk = platform::desktop;

namespace {

struct Event {
  UINT code;
  std::string url, text;
  long status = 0;
  int command = 0;
  BOOL enable = FALSE;
  std::string post;
};

std::vector<Event> g_browserEvents;
std::string g_cancelBefore;  // addresses holding this are cancelled before navigation
bool g_cancelError = false;
UINT g_destroyOn = 0;  // the host destroys the control when this event comes

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMWEBBROWSER*>(lp);
    Event e{nm->hdr.code, nm->url ? nm->url : "", nm->text ? nm->text : "", nm->statusCode, nm->command, nm->enable,
            nm->postData ? std::string((const char*)nm->postData, (size_t)nm->postLength) : std::string()};
    g_browserEvents.push_back(e);
    if (nm->hdr.code == WBN_BEFORENAVIGATE2 && !g_cancelBefore.empty() && e.url.find(g_cancelBefore) != std::string::npos)
      nm->cancel = TRUE;
    if (nm->hdr.code == WBN_NAVIGATEERROR && g_cancelError) nm->cancel = TRUE;
    if (nm->hdr.code == g_destroyOn) DestroyWindow(nm->hdr.hwndFrom);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

std::string g_redBitmap;  // the bytes of the red picture the tests save

// Saves a 16x16 red picture as a 24-bit BMP file through the layer and keeps its bytes.
void SaveRedBitmap(const std::string& path) {
  void* bits = nullptr;
  HBITMAP dib = platform::CreateTopDownDib(16, 16, 24, &bits);
  ASSERT_NE(dib, nullptr);
  unsigned char* p = static_cast<unsigned char*>(bits);
  for (int i = 0; i < 16 * 16; i++) p[i * 3 + 2] = 255;
  ASSERT_TRUE(platform::SaveBmpFile(dib, path.c_str()));
  DeleteObject(dib);
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[4096];
  g_redBitmap.assign(buf, fread(buf, 1, sizeof buf, f));
  fclose(f);
}

std::string g_localPicture;  // a "file:" address the served page names

// A loopback HTTP server that answers a fixed number of requests by path.
class TinyServer {
 public:
  explicit TinyServer(int requests) {
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_socket, (sockaddr*)&addr, sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(m_socket, (sockaddr*)&addr, &len);
    m_port = ntohs(addr.sin_port);
    listen(m_socket, 8);
    m_thread = std::thread([this, requests] {
      for (int i = 0; i < requests; i++) {
        int c = accept(m_socket, nullptr, nullptr);
        if (c < 0) return;
        Serve(c);
        close(c);
      }
    });
  }
  ~TinyServer() {
    shutdown(m_socket, SHUT_RDWR);
    close(m_socket);
    m_thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

 private:
  static void Send(int c, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
      const ssize_t n = send(c, s.data() + done, s.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += (size_t)n;
    }
  }
  static void Serve(int c) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, (size_t)n);
    }
    const std::string path = request.substr(request.find(' ') + 1, request.find(' ', request.find(' ') + 1) - request.find(' ') - 1);
    if (path == "/page") {
      // GBK text, declared only by the answer's header.
      const std::string body = "<html><head><title>网上资料</title></head><body><p>行情资讯</p><img src=\"/red.bmp\"></body></html>";
      Send(c, "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=gb2312\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\n\r\n" + body);
    } else if (path == "/red.bmp") {
      const std::string body = g_redBitmap;
      Send(c, "HTTP/1.0 200 OK\r\nContent-Type: image/bmp\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    } else if (path == "/styled" || path == "/local") {
      const std::string body = path == "/styled"
                                   ? "<html><head><link rel=stylesheet href=\"/style.css\"></head><body><p>x</p></body></html>"
                                   : "<html><body style=\"margin:0\"><img src=\"" + g_localPicture + "\" width=16 height=16></body></html>";
      Send(c, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    } else if (path == "/links") {
      const std::string body = "<body style=\"margin:0;font-size:20px\"><a href=\"file:///etc/hosts\" target=_blank>本地文件</a></body>";
      Send(c, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    } else if (path == "/style.css") {
      const std::string body = "body { background: #00ff00 }";
      Send(c, "HTTP/1.0 200 OK\r\nContent-Type: text/css\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    } else if (path == "/huge") {
      Send(c, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n");
      const std::string block(1 << 20, 'x');
      for (int i = 0; i < 18; i++) Send(c, block);
    } else {
      Send(c, "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\nnot found");
    }
  }
  int m_socket = -1;
  int m_port = 0;
  std::thread m_thread;
};

struct WebBrowserTest : ::testing::Test {
  wintest::CleanDesktop clean;
  platform::TempFolder folder;
  HWND host = nullptr, view = nullptr;
  IWebBrowser2* browser = nullptr;

  void SetUp() override {
    platform::RegisterControlClasses();
    g_browserEvents.clear();
    g_cancelBefore.clear();
    g_cancelError = false;
    g_destroyOn = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "WebBrowserTestHost";
    RegisterClass(&wc);
    host = CreateWindow("WebBrowserTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr, nullptr, nullptr);
    view = CreateWindow(WC_WEBBROWSER, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 400, 300, host, (HMENU)0xE900, nullptr, nullptr);
    browser = platform::WebBrowserOf(view);
    ASSERT_NE(browser, nullptr);
    SaveRedBitmap(folder.Windows("red.bmp"));
  }

  void Write(const std::string& name, const std::string& bytes) {
    FILE* f = fopen(folder.Windows(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }

  std::vector<Event> Of(UINT code) const {
    std::vector<Event> out;
    for (const Event& e : g_browserEvents)
      if (e.code == code) out.push_back(e);
    return out;
  }

  // Runs messages until an event of this code has come (answers of the worker wake the queue).
  void WaitFor(UINT code) {
    MSG msg;
    while (Of(code).empty() && GetMessage(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  uint32_t PixelAt(int x, int y) {
    desk::Pump();
    POINT pt{x, y};
    ClientToScreen(view, &pt);
    const platform::Surface& screen = desk::Screen();
    return screen.pixels[(size_t)pt.y * screen.width + pt.x] & 0xFFFFFF;
  }
};

const char kInfoPage[] =
    "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=gb2312\"><title>公司资料</title></head>"
    "<body style=\"margin:0\"><img src=\"red.bmp\" width=16 height=16>"
    "<p>浦发银行公司概况</p><table border=1><tr><td>营业收入</td><td>1736</td></tr></table>"
    "<p><a href=\"second.htm\" id=go>下一页</a></p></body></html>";

TEST_F(WebBrowserTest, LocalInformationPageLaysOutPaintsAndReportsItsTitle) {
  Write("info.htm", kInfoPage);
  browser->Navigate(folder.Windows("info.htm").c_str());
  desk::Pump();
  const std::string address = browser->LocationURL();
  EXPECT_EQ(address.compare(0, 8, "file:///"), 0) << address;
  ASSERT_EQ(Of(WBN_BEFORENAVIGATE2).size(), 1u);
  ASSERT_EQ(Of(WBN_DOCUMENTCOMPLETE).size(), 1u);
  EXPECT_EQ(Of(WBN_DOCUMENTCOMPLETE)[0].url, address);
  ASSERT_EQ(Of(WBN_TITLECHANGE).size(), 1u);
  EXPECT_EQ(Of(WBN_TITLECHANGE)[0].text, "公司资料");
  EXPECT_EQ(browser->LocationName(), "公司资料");
  EXPECT_FALSE(browser->Busy());
  // The Chinese text reads back as GBK, the table's cells included.
  const std::string text = browser->DocumentText();
  EXPECT_NE(text.find("浦发银行公司概况"), std::string::npos);
  EXPECT_NE(text.find("营业收入"), std::string::npos);
  EXPECT_GT(browser->PageSize().cy, 60);
  // The picture is drawn at the top left; the page below it is white, and some text is dark.
  EXPECT_EQ(PixelAt(4, 4), 0xFF0000u);
  EXPECT_EQ(PixelAt(300, 250), 0xFFFFFFu);
  int dark = 0;
  for (int y = 16; y < 60; y++)
    for (int x = 0; x < 200; x++)
      if ((PixelAt(x, y) & 0xFF) < 0x60) dark++;
  EXPECT_GT(dark, 50);
  EXPECT_NE(browser->LinkAt(POINT{4, 4}), "x");

  // A UTF-8 page shows the same Chinese text.
  const std::string utf8Page = reinterpret_cast<const char*>(u8"<meta charset=utf-8><title>资料</title><p>浦发银行公司概况</p>");
  Write("utf8.htm", utf8Page);
  browser->Navigate(folder.Windows("utf8.htm").c_str());
  desk::Pump();
  EXPECT_NE(browser->DocumentText().find("浦发银行公司概况"), std::string::npos);
  EXPECT_EQ(browser->LocationName(), "资料");

  // Old colour attributes: a black body with yellow text; its links turn light to stay readable.
  browser->LoadHtml("<body bgcolor=RGB(0,0,0) text=RGB(255,255,0) style=\"margin:0;font-size:20px\">"
                    "<p style=\"margin:0\">黄字</p><a href=x.htm>链接链接</a></body>", folder.Windows("dark.htm").c_str());
  desk::Pump();
  EXPECT_EQ(PixelAt(300, 250), 0u);
  int yellow = 0, lightBlue = 0;
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 100; x++) {
      const uint32_t c = PixelAt(x, y);
      if ((c >> 16) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) < 0x40) yellow++;
      if ((c & 0xFF) > 0xC0 && (c >> 16) > 0x60 && (c >> 16) < 0xC0) lightBlue++;
    }
  EXPECT_GT(yellow, 10);
  EXPECT_GT(lightBlue, 10);
}

TEST_F(WebBrowserTest, LongPagesScrollByWheelAndScrollBarAndTextZooms) {
  std::string page = "<body style=\"margin:0\"><img src=\"red.bmp\" width=16 height=16>";
  for (int i = 0; i < 100; i++) page += "<p>第" + std::to_string(i) + "行</p>";
  Write("long.htm", page);
  browser->Navigate(folder.Windows("long.htm").c_str());
  desk::Pump();
  EXPECT_EQ(PixelAt(4, 4), 0xFF0000u);
  POINT over{200, 150};
  ClientToScreen(view, &over);
  desk::MouseMove(over.x, over.y);
  SetFocus(view);  // the wheel turns the window with the focus
  desk::Wheel(-WHEEL_DELTA);
  desk::Pump();
  EXPECT_NE(PixelAt(4, 4), 0xFF0000u);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(view, SB_VERT, &si));
  EXPECT_GT(si.nPos, 0);
  EXPECT_EQ(si.nMax + 1, browser->PageSize().cy);
  SendMessage(view, WM_VSCROLL, SB_TOP, 0);
  desk::Pump();
  EXPECT_EQ(PixelAt(4, 4), 0xFF0000u);
  // A larger text size makes the page longer.
  const int normal = browser->PageSize().cy;
  int level = -1;
  browser->ExecWB(OLECMDID_ZOOM, 4, &level);
  EXPECT_EQ(level, 4);
  EXPECT_GT(browser->PageSize().cy, normal);
}

TEST_F(WebBrowserTest, LinksAskBeforeNavigatingAndHistoryGoesBackAndForth) {
  Write("info.htm", kInfoPage);
  Write("second.htm", "<title>第二页</title><p><a href=\"#end\">end</a></p><p id=end>end</p>");
  browser->Navigate(folder.Windows("info.htm").c_str());
  desk::Pump();
  const std::string first = browser->LocationURL();
  // Find the link on the screen by scanning for the address under the mouse.
  POINT link{-1, -1};
  for (int y = 0; y < 200 && link.x < 0; y += 2)
    for (int x = 0; x < 200 && link.x < 0; x += 2)
      if (!browser->LinkAt(POINT{x, y}).empty()) link = POINT{x, y};
  ASSERT_GE(link.x, 0);
  EXPECT_NE(browser->LinkAt(link).find("second.htm"), std::string::npos);

  // A cancelled link leaves the page as it is.
  g_cancelBefore = "second.htm";
  g_browserEvents.clear();
  desk::ClickClient(view, link.x, link.y);
  desk::Pump();
  ASSERT_EQ(Of(WBN_BEFORENAVIGATE2).size(), 1u);
  EXPECT_NE(Of(WBN_BEFORENAVIGATE2)[0].url.find("second.htm"), std::string::npos);
  EXPECT_TRUE(Of(WBN_DOCUMENTCOMPLETE).empty());
  EXPECT_EQ(browser->LocationURL(), first);

  g_cancelBefore.clear();
  g_browserEvents.clear();
  desk::ClickClient(view, link.x, link.y);
  desk::Pump();
  const std::string second = browser->LocationURL();
  EXPECT_NE(second.find("second.htm"), std::string::npos);
  EXPECT_EQ(Of(WBN_TITLECHANGE).at(0).text, "第二页");
  EXPECT_TRUE(browser->CanGoBack());
  EXPECT_FALSE(browser->CanGoForward());

  browser->GoBack();
  desk::Pump();
  EXPECT_EQ(browser->LocationURL(), first);
  EXPECT_TRUE(browser->CanGoForward());
  browser->GoForward();
  desk::Pump();
  EXPECT_EQ(browser->LocationURL(), second);
  EXPECT_EQ(browser->LocationName(), "第二页");
}

TEST_F(WebBrowserTest, RefusedAndMissingAddressesTakeTheErrorRoad) {
  Write("info.htm", kInfoPage);
  browser->Navigate(folder.Windows("info.htm").c_str());
  desk::Pump();
  struct Case {
    const char* url;
    long status;
  } cases[] = {{"javascript:alert(1)", WBE_REFUSED_SCHEME}, {"ftp://example.com/x", WBE_REFUSED_SCHEME},
               {"mailto:a@b.c", WBE_REFUSED_SCHEME}};
  for (const Case& c : cases) {
    g_browserEvents.clear();
    browser->Navigate(c.url);
    desk::Pump();
    ASSERT_EQ(Of(WBN_NAVIGATEERROR).size(), 1u) << c.url;
    EXPECT_EQ(Of(WBN_NAVIGATEERROR)[0].status, c.status) << c.url;
    EXPECT_EQ(browser->LocationName(), "无法显示网页") << c.url;
  }
  // Missing files, folders and files that are no plain files are not found.
  mkfifo(folder.Linux("pipe").c_str(), 0600);
  for (const std::string& path : {folder.Windows("missing.htm"), folder.Windows(""), folder.Windows("pipe"), std::string("/dev/zero")}) {
    g_browserEvents.clear();
    browser->Navigate(path.c_str());
    desk::Pump();
    ASSERT_EQ(Of(WBN_NAVIGATEERROR).size(), 1u) << path;
    EXPECT_EQ(Of(WBN_NAVIGATEERROR)[0].status, WBE_NOT_FOUND) << path;
  }

  // A cancelled error keeps what was shown.
  browser->Navigate(folder.Windows("info.htm").c_str());
  desk::Pump();
  g_cancelError = true;
  browser->Navigate("javascript:void(0)");
  desk::Pump();
  EXPECT_EQ(browser->LocationName(), "公司资料");
  EXPECT_FALSE(browser->Busy());
}

TEST_F(WebBrowserTest, FormsSendTheirFieldsByGet) {
  Write("form.htm",
        "<form action=\"result.htm\"><input name=code value=600000><input type=checkbox name=all checked>"
        "<input type=hidden name=k value=\"a b\"><input type=submit value=go id=s></form>");
  Write("result.htm", "<title>结果</title>");
  browser->Navigate(folder.Windows("form.htm").c_str());
  desk::Pump();
  g_cancelBefore = "result.htm";
  // Typing into the text field adds to its value; Backspace takes one character off.
  desk::ClickClient(view, 20, 12);
  desk::Pump();
  desk::TypeText("17");
  desk::PressKey(VK_BACK);
  desk::Pump();
  // The submit button stands after the text field and the check box on the first line.
  for (int x = 200; x < 400 && Of(WBN_BEFORENAVIGATE2).size() < 2; x += 6) {
    desk::ClickClient(view, x, 18);
    desk::Pump();
  }
  ASSERT_EQ(Of(WBN_BEFORENAVIGATE2).size(), 2u);
  const std::string url = Of(WBN_BEFORENAVIGATE2)[1].url;
  EXPECT_NE(url.find("result.htm?code=6000001&all=on&k=a+b"), std::string::npos) << url;
}

TEST_F(WebBrowserTest, HttpPagesAndPicturesLoadOnTheWorker) {
  TinyServer server(4);
  browser->Navigate(server.Url("/page").c_str());
  EXPECT_TRUE(browser->Busy());
  WaitFor(WBN_DOCUMENTCOMPLETE);
  EXPECT_EQ(Of(WBN_TITLECHANGE).at(0).text, "网上资料");
  EXPECT_NE(browser->DocumentText().find("行情资讯"), std::string::npos);
  EXPECT_FALSE(browser->Busy());
  // The picture follows on the worker; the page is laid out again when it comes.
  const int before = browser->PageSize().cy;
  MSG msg;
  while (browser->PageSize().cy == before && GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  EXPECT_GT(browser->PageSize().cy, before);

  g_browserEvents.clear();
  browser->Navigate(server.Url("/missing").c_str());
  WaitFor(WBN_NAVIGATEERROR);
  EXPECT_EQ(Of(WBN_NAVIGATEERROR)[0].status, 404);
  EXPECT_EQ(browser->LocationName(), "无法显示网页");

  // An answer past the size limit is cut off and refused.
  g_browserEvents.clear();
  browser->Navigate(server.Url("/huge").c_str());
  WaitFor(WBN_NAVIGATEERROR);
  EXPECT_EQ(Of(WBN_NAVIGATEERROR)[0].status, WBE_TOO_LARGE);
}

TEST_F(WebBrowserTest, StyleSheetsComeOverHttpAndNetworkPagesReachNoLocalFiles) {
  TinyServer server(4);
  browser->Navigate(server.Url("/styled").c_str());
  WaitFor(WBN_DOCUMENTCOMPLETE);
  // The page is read again once its sheet is in: the body turns green.
  MSG msg;
  while (PixelAt(300, 250) != 0x00FF00u && GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  EXPECT_EQ(PixelAt(300, 250), 0x00FF00u);

  // A picture named by a local address stays away from a page from the network.
  g_localPicture = "file:///" + folder.LinuxPath().substr(1) + "/red.bmp";
  g_browserEvents.clear();
  browser->Navigate(server.Url("/local").c_str());
  WaitFor(WBN_DOCUMENTCOMPLETE);
  EXPECT_NE(PixelAt(4, 4), 0xFF0000u);
  // A link of a network page to a local file, in a window of its own: the new-window event comes,
  // then the navigation is refused.
  g_browserEvents.clear();
  browser->Navigate(server.Url("/links").c_str());
  WaitFor(WBN_DOCUMENTCOMPLETE);
  g_browserEvents.clear();
  desk::ClickClient(view, 10, 10);
  desk::Pump();
  ASSERT_EQ(Of(WBN_NEWWINDOW2).size(), 1u);
  EXPECT_EQ(Of(WBN_NEWWINDOW2)[0].url, "file:///etc/hosts");
  ASSERT_EQ(Of(WBN_NAVIGATEERROR).size(), 1u);
  EXPECT_EQ(Of(WBN_NAVIGATEERROR)[0].status, WBE_REFUSED_SCHEME);
  // The same page from a local file shows it.
  Write("local.htm", "<html><body style=\"margin:0\"><img src=\"" + g_localPicture + "\" width=16 height=16></body></html>");
  browser->Navigate(folder.Windows("local.htm").c_str());
  desk::Pump();
  EXPECT_EQ(PixelAt(4, 4), 0xFF0000u);
}

TEST_F(WebBrowserTest, APageThatAsksToMoveOnDoesSoAfterItsDelay) {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  Write("a.htm", "<meta http-equiv=\"Refresh\" content=\"3; URL='b.htm'\"><title>甲</title>");
  Write("b.htm", "<title>乙</title>");
  browser->Navigate(folder.Windows("a.htm").c_str());
  desk::Pump();
  EXPECT_EQ(browser->LocationName(), "甲");
  clock.Advance(2999);
  desk::Pump();
  EXPECT_EQ(browser->LocationName(), "甲");
  g_browserEvents.clear();
  clock.Advance(1);
  desk::Pump();
  EXPECT_EQ(browser->LocationName(), "乙");
  ASSERT_EQ(Of(WBN_BEFORENAVIGATE2).size(), 1u);
  EXPECT_NE(Of(WBN_BEFORENAVIGATE2)[0].url.find("b.htm"), std::string::npos);
  int seconds = -1;
  std::string url;
  EXPECT_TRUE(platform::web::MetaRefreshOf("<META HTTP-EQUIV=refresh CONTENT=99999999>", seconds, url));
  EXPECT_EQ(seconds, 86400);
  EXPECT_EQ(url, "");
  EXPECT_FALSE(platform::web::MetaRefreshOf("<meta name=refresh content=1>", seconds, url));
}

TEST_F(WebBrowserTest, DeepAndOversizedPagesAreBounded) {
  std::string deep;
  for (int i = 0; i < 20000; i++) deep += "<div><b>";
  deep += "底部";
  browser->LoadHtml(deep, folder.Windows("deep.htm").c_str());
  desk::Pump();
  EXPECT_EQ(Of(WBN_DOCUMENTCOMPLETE).size(), 1u);
  // Cut where the nesting passes its bound, so the text at the bottom is gone.
  EXPECT_EQ(browser->DocumentText().find("底部"), std::string::npos);

  const std::string cut = platform::web::BoundMarkup("<div><div><p>x</p></div></div><div>", 3, 100);
  EXPECT_EQ(cut, "<div><div><p>x</p></div></div><div>");
  EXPECT_EQ(platform::web::BoundMarkup("<div><div><div>x", 2, 100), "<div><div>");
  EXPECT_EQ(platform::web::BoundMarkup("<br><br><br>", 10, 2), "<br><br>");
  EXPECT_EQ(platform::web::BoundMarkup("<script><div><div><div></script>ok", 1, 100), "<script><div><div><div></script>ok");
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    text = (const char*)GlobalLock(h);
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

TEST_F(WebBrowserTest, DraggingSelectsTextInReadingOrderAndCopyTakesIt) {
  Write("sel.htm", "<body style=\"margin:0;font-size:20px\"><p style=\"margin:0\">甲乙丙丁</p><p>第二段</p></body>");
  browser->Navigate(folder.Windows("sel.htm").c_str());
  desk::Pump();
  POINT from{1, 10}, to{399, 12};
  ClientToScreen(view, &from);
  ClientToScreen(view, &to);
  desk::MouseMove(from.x, from.y);
  desk::Pump();
  desk::MouseDown();
  desk::Pump();
  desk::MouseMove(to.x, to.y);
  desk::Pump();
  desk::MouseUp();
  desk::Pump();
  EXPECT_EQ(browser->SelectedText(), "甲乙丙丁");
  // The selected characters are drawn inverted: the first is no longer on white.
  EXPECT_NE(PixelAt(1, 1), 0xFFFFFFu);
  ASSERT_TRUE(browser->Copy());
  EXPECT_EQ(ClipboardText(), "甲乙丙丁");

  // A click clears it; select-all copies the whole page.
  desk::ClickClient(view, 300, 250);
  desk::Pump();
  EXPECT_EQ(browser->SelectedText(), "");
  EXPECT_EQ(browser->ExecWB(OLECMDID_SELECTALL, 0, nullptr), S_OK);
  ASSERT_EQ(browser->ExecWB(OLECMDID_COPY, 0, nullptr), S_OK);
  EXPECT_NE(ClipboardText().find("第二段"), std::string::npos);
}

TEST_F(WebBrowserTest, AControlDestroyedByItsParentInAnEventIsNotUsedAfterwards) {
  Write("info.htm", kInfoPage);
  for (UINT code : {WBN_BEFORENAVIGATE2, WBN_TITLECHANGE, WBN_DOCUMENTCOMPLETE, WBN_NAVIGATEERROR}) {
    HWND control = CreateWindow(WC_WEBBROWSER, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, host, (HMENU)0xE901, nullptr, nullptr);
    IWebBrowser2* b = platform::WebBrowserOf(control);
    ASSERT_NE(b, nullptr);
    g_destroyOn = code;
    b->Navigate(code == WBN_NAVIGATEERROR ? "javascript:x" : folder.Windows("info.htm").c_str());
    desk::Pump();
    EXPECT_FALSE(IsWindow(control)) << code;
  }
}

TEST(WebAddress, LinksResolveAgainstTheirPage) {
  using platform::web::ResolveAddress;
  struct Case {
    const char *base, *link, *expected;
  } cases[] = {
      {"http://a.com/x/y.htm", "z.htm", "http://a.com/x/z.htm"},
      {"http://a.com/x/y.htm", "../z.htm", "http://a.com/z.htm"},
      {"http://a.com/x/y.htm", "/r?q=1", "http://a.com/r?q=1"},
      {"http://a.com/x/y.htm?a=1", "?b=2", "http://a.com/x/y.htm?b=2"},
      {"http://a.com/x/y.htm", "#top", "http://a.com/x/y.htm#top"},
      {"http://a.com/x/y.htm", "//b.com/p", "http://b.com/p"},
      {"file:///Z:/tmp/a/b.htm", "c\\d.htm", "file:///Z:/tmp/a/c/d.htm"},
      {"file:///Z:/tmp/a/b.htm", "https://s.com/", "https://s.com/"},
      {"about:blank", "www.x.com", "http://www.x.com"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveAddress(c.base, c.link), c.expected) << c.base << " + " << c.link;
  EXPECT_EQ(platform::web::NormalizeAddress("C:\\a\\b.htm"), "file:///C:/a/b.htm");
  EXPECT_EQ(platform::web::NormalizeAddress("/tmp/x.htm"), "file:///tmp/x.htm");
  EXPECT_EQ(platform::web::FilePathOf("file:///Z:/tmp/a%20b.htm"), "Z:/tmp/a b.htm");
  EXPECT_EQ(platform::web::FilePathOf("file:///tmp/x.htm#y"), "/tmp/x.htm");
  EXPECT_EQ(platform::web::FilePathOf("file://server/share"), "");
}

TEST(WebAddress, PagesBecomeUtf8FromTheCharsetTheyName) {
  using platform::web::PageToUtf8;
  const std::string gbk = "中文";  // GBK in this build
  const std::string utf8 = reinterpret_cast<const char*>(u8"中文");
  EXPECT_EQ(PageToUtf8(gbk, ""), utf8);                      // no charset: not UTF-8, so GBK
  EXPECT_EQ(PageToUtf8(utf8, ""), utf8);                     // valid UTF-8 stays
  EXPECT_EQ(PageToUtf8(gbk, "gb2312"), utf8);
  EXPECT_EQ(PageToUtf8("<meta charset=gbk>" + gbk, "").substr(18), utf8);
  EXPECT_EQ(PageToUtf8("\xEF\xBB\xBF" + utf8, "gbk"), utf8);  // the byte-order mark wins
  // A cut double-byte character becomes a replacement character, not lost input.
  EXPECT_EQ(PageToUtf8(gbk.substr(0, 3), "gbk"), reinterpret_cast<const char*>(u8"中\uFFFD"));
}

}  // namespace
