// Web pages (from information servers, local files and the page files the information view
// writes): parsed, laid out and painted by the browser control's page, with the mouse over it.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "win32/PictureLoader.h"
#include "win32/Windows.h"
#include "win32/web/HtmlPage.h"
#include "win32/web/WebAddress.h"

namespace {

class FuzzPageHost : public platform::web::PageHost {
 public:
  std::vector<std::string> images;
  void FollowLink(const std::string&, const std::string&) override {}
  void SubmitForm(const std::string&, const std::string&, const std::string&, bool) override {}
  void RequestImage(const std::string& url) override { images.push_back(url); }
  bool ReadStyleSheet(const std::string&, std::string&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The address readers on the same bytes: a refresh order, and the bytes as a link.
  int seconds = 0;
  std::string target;
  platform::web::MetaRefreshOf(bytes, seconds, target);
  const std::string_view link = bytes.substr(0, 512);
  platform::web::ResolveAddress("http://info.example/f10/page.htm?x=1", link);
  platform::web::ResolveAddress("file:///Z:/qv/html/content.htm", link);
  platform::web::FilePathOf(platform::web::NormalizeAddress(link));
  std::string type, name;
  platform::web::ResourceNameOf(link, type, name);
  // The pictures pages name: the bytes as a GIF, JPEG, PNG or BMP.
  if (HBITMAP picture = LoadPictureBitmap(data, (DWORD)size, nullptr)) DeleteObject(picture);
  FuzzPageHost host;
  platform::web::HtmlPage page(&host);
  page.Load(bytes, "", "http://info.example/f10/page.htm", (int)(size % 5));
  page.Layout(320, 240);
  // Pictures that never come, and one that is the page's own bytes.
  for (size_t i = 0; i < host.images.size(); i++) page.SetImage(host.images[i], i == 0 ? bytes : std::string_view());
  if (page.NeedsLayout()) page.Layout(200, 240);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 240);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT clip{0, 0, 200, 240};
  page.Paint(dc, 0, -10, clip);
  for (int y = 5; y < 240; y += 40) {
    page.MouseMove(20, y, 20, y);
    page.MouseDown(20, y, 20, y);
    page.MouseUp(20, y, 20, y);
    page.LinkAt(20, y, 20, y);
  }
  page.TypeText("600000");
  page.Backspace();
  page.Enter();
  page.Paint(dc, 0, 0, clip);
  page.AnchorTop("a");
  (void)page.Text();
  (void)page.Title();
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return 0;
}
