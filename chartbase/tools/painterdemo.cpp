// Paints a day-bar pane through the chart painter into PNG pictures for a person to look at:
//   painterdemo OUTDIR
#include <cstdio>
#include <string>

#include "chartbase/tools/DemoPane.h"
#include "win32/RecordingDC.h"

namespace {

// Paints into a bitmap in memory, so no window is needed. The background is filled first because
// the pane does not paint it; black serves when no colour is found.
bool PaintPicture(const std::string& path, int width, int height, int bars) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  CChartDC dc(CDC::FromHandle(memory));
  ColorSetting* background = PainterColor(4);
  dc.FillSolidRect(0, 0, width, height, background ? background->color : RGB(0, 0, 0));
  demo::Pane pane(bars);
  pane.Paint(&dc, RECT{0, 0, width, height});
  const bool saved = platform::SavePng(memory, path.c_str());
  // GDI does not delete a bitmap that is still selected, so the old one returns first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  demo::PrepareSettings();
  bool ok = PaintPicture(folder + "/painter-pane.png", 960, 600, 120);
  // The call stands left of &&, so the second picture is painted even if the first failed.
  ok = PaintPicture(folder + "/painter-pane-500.png", 1920, 1080, 500) && ok;
  std::printf("%s\n", ok ? "written" : "failed");
  return ok ? 0 : 1;
}
