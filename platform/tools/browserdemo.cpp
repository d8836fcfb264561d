// The browser control showing a local information page (Chinese text, a table, a picture, links
// and a form), for a person to look at (QV_DISPLAY=sdl). Arguments: [seconds to stay] [address];
// without an address the demo writes its own page to a temporary folder.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/Desktop.h"
#include "win32/TextCodec.h"
#include "win32/PictureLoader.h"
#include "win32/WebBrowser.h"
#include "win32/Windows.h"

namespace {

// Stays null until main has created the control; FrameProc tests it because the frame can receive
// WM_SIZE while it is itself being created.
HWND g_browser = nullptr;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      // lp carries the new client width in its low word and the height in its high word, so the
      // browser keeps filling the frame.
      if (g_browser) MoveWindow(g_browser, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      return 0;
    case WM_NOTIFY: {
      // The cast relies on the browser control being the only child that main gives this frame;
      // the code is tested before text is used.
      auto* nm = reinterpret_cast<NMWEBBROWSER*>(lp);
      if (nm->hdr.code == WBN_TITLECHANGE) SetWindowText(hwnd, nm->text);
      return 0;
    }
    // The timer exists only when a stay time was given, and its first tick ends the message loop.
    case WM_TIMER: PostQuitMessage(0); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

// A 96x64 picture: a red-to-blue band over a green bottom, saved as a BMP file.
void SaveDemoBitmap(const std::string& path) {
  const int w = 96, h = 64;
  void* bits = nullptr;
  HBITMAP dib = platform::CreateTopDownDib(w, h, 24, &bits);
  if (!dib) return;
  // Bitmap rows are padded to a multiple of 4 bytes. At 96 pixels a row is 288 bytes and needs no
  // padding; 97 pixels would take 291 and be rounded up to 292.
  const int stride = (w * 3 + 3) & ~3;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char* p = static_cast<unsigned char*>(bits) + (size_t)y * stride + x * 3;
      // The green part starts at row 64 * 2 / 3 = 42.
      const bool bottom = y >= h * 2 / 3;
      // Bytes are in blue, green, red order. Across the band blue rises from 0 to 95 * 255 / 96 =
      // 252 while red falls from 255 to 3.
      p[0] = (unsigned char)(bottom ? 0 : x * 255 / w);
      p[1] = (unsigned char)(bottom ? 160 : 0);
      p[2] = (unsigned char)(bottom ? 0 : 255 - x * 255 / w);
    }
  platform::SaveBmpFile(dib, path.c_str());
  // The bitmap belongs to this function, so it is released once the file has been saved.
  DeleteObject(dib);
}

// Returns the path of the start page, or an empty string when the folder can't be made.
std::string WriteDemoPages() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp ? tmp : "/tmp") + "/browserdemo";
  std::string make = "mkdir -p '" + folder + "'";
  if (std::system(make.c_str()) != 0) return std::string();
  // Binary mode keeps the GBK bytes and the length exactly as given.
  auto write = [&](const std::string& name, const std::string& bytes) {
    FILE* f = fopen((folder + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  // The page names its picture without a path, so the bitmap must lie in the same folder as
  // index.htm.
  SaveDemoBitmap(folder + "/logo.bmp");
  // The literals below are GBK in this build: the page says so.
  write("index.htm",
        "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">"
        "<title>浦发银行(600000) 公司资料</title>"
        "<style>body{font-size:14px} .up{color:#d00000} .down{color:#008000} th{background:#dde6f4}</style></head>"
        "<body bgcolor=\"#ffffff\"><h2>浦发银行 600000 公司概况</h2>"
        "<img src=\"logo.bmp\" align=right width=96 height=64>"
        "<p>上海浦东发展银行股份有限公司是一家全国性股份制商业银行，总部设在上海。"
        "本页为本地信息页面示例：文字、表格、图片、链接与表单。</p>"
        "<table border=1 cellspacing=0 cellpadding=4>"
        "<tr><th>项目</th><th>2025年</th><th>2024年</th><th>变动</th></tr>"
        "<tr><td>营业收入(亿元)</td><td align=right>1,736.5</td><td align=right>1,707.5</td><td class=up>+1.7%</td></tr>"
        "<tr><td>净利润(亿元)</td><td align=right>452.6</td><td align=right>367.0</td><td class=up>+23.3%</td></tr>"
        "<tr><td>不良贷款率</td><td align=right>1.36%</td><td align=right>1.48%</td><td class=down>-0.12</td></tr>"
        "</table>"
        "<ul><li><a href=\"news.htm\">最新公告</a></li><li><a href=\"#form\">查询表单</a></li>"
        "<li><a href=\"http://www.example.com/f10?code=600000\">网上资料</a></li></ul>"
        "<a name=form></a><form action=\"news.htm\" method=get>代码: <input name=code value=600000 size=8> "
        "<input type=checkbox name=all checked> 全部 <select name=kind><option>公告</option><option selected>研报</option></select> "
        "<input type=submit value=\"查询\"></form>"
        "</body></html>");
  write("news.htm",
        "<html><head><meta charset=gbk><title>最新公告</title></head><body>"
        "<h3>最新公告</h3><ol><li>2026年第三季度报告</li><li>关于董事会决议的公告</li></ol>"
        "<p><a href=\"index.htm\">返回</a></p></body></html>");
  return folder + "/index.htm";
}

}  // namespace

int main(int argc, char** argv) {
  platform::desktop::SetScreenSize(800, 600);
  // Failing to open a real display isn't fatal: the demo says so and carries on without one.
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "browserdemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  // Has to come before the browser is created below, since CreateWindow needs the control's class
  // to be registered.
  platform::RegisterControlClasses();
  // A missing or non-numeric argument gives 0, which sets no timer, so the demo runs until its
  // window is destroyed. An address can only be given after a number of seconds.
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 0;
  const std::string address = argc > 2 ? argv[2] : WriteDemoPages();
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "BrowserDemoFrame";
  RegisterClass(&wc);
  HWND frame = CreateWindow("BrowserDemoFrame", "浏览器", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 760, 540, nullptr,
                            nullptr, nullptr, nullptr);
  RECT rc;
  // The browser didn't exist during the frame's creation and so missed any sizing then; its first
  // size is taken from the client area here.
  GetClientRect(frame, &rc);
  g_browser = CreateWindow(WC_WEBBROWSER, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, rc.right, rc.bottom, frame,
                           (HMENU)0xE900, nullptr, nullptr);
  platform::WebBrowserOf(g_browser)->Navigate(address.c_str());
  // The timer counts in milliseconds, so 5 seconds become 5000.
  if (seconds > 0) SetTimer(frame, 1, (UINT)seconds * 1000, nullptr);
  MSG msg;
  // GetMessage gives 0 for WM_QUIT and -1 on an error; comparing with > 0 ends the loop in both
  // cases.
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  platform::desktop::StopSdl();
  return 0;
}
