#pragma once
// Printer DCs: each page is drawn into a surface at the printer's resolution and put on a PDF page.
#include <string>

#include "win32/GdiObjects.h"

namespace platform::gdi {

// A4 portrait.
inline int PrinterPageWidth(int dpi) { return dpi * 827 / 100; }
inline int PrinterPageHeight(int dpi) { return dpi * 1169 / 100; }

constexpr int kPrinterDpi = 300;

struct Page {
  Surface surface;
  bool inDoc = false, inPage = false;
  int pages = 0;
  std::string output;   // the PDF file, UTF-8 Linux path
  void* pdf = nullptr;  // cairo surface of the document while printing
  ABORTPROC abort = nullptr;
  ~Page();
  PixelView View() {
    if (!inPage) return {};
    return {surface.pixels.data(), surface.width, surface.height, surface.width, false};
  }
};

HDC NewMemoryDC();
HDC NewInfoDC();  // the screen's capabilities, no pixels
HDC NewPrinterDC(int dpi);

}  // namespace platform::gdi

namespace platform {
// Where documents printed without an output file go (a Linux path); empty: "prints" in the
// layer's configuration folder. Tests point it at their own folder.
void SetPrintFolder(const std::string& linuxPath);
}  // namespace platform
