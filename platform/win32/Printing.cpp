/*
 * Prints through cairo: a printer DC owns a Page whose pixel surface takes the drawing, and the
 * finished pixels become one image on a PDF page. The calls must run StartDocA, StartPage,
 * EndPage, EndDoc; the inDoc and inPage flags reject most calls out of turn with SP_ERROR. The
 * cairo surface lives from StartDocA until CloseDocument, which EndDoc, AbortDoc and the Page
 * destructor share. The print folder is the one setting shared by all DCs and has its own lock.
 */
#include "win32/Printing.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "win32/ConfigFolder.h"
#include "win32/ErrorApi.h"
#include "win32/Paths.h"

using namespace platform::gdi;

namespace platform::gdi {

namespace {

// Closes the document; an aborted one leaves no file behind.
void CloseDocument(Page& p, bool keep) {
  // Finishing makes cairo write out the rest of the PDF, so it must come before the file is kept
  // or removed. Nulling the pointer makes a second close harmless to the surface.
  if (p.pdf) {
    auto* s = static_cast<cairo_surface_t*>(p.pdf);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    p.pdf = nullptr;
  }
  if (!keep && !p.output.empty()) std::remove(p.output.c_str());
  p.inDoc = p.inPage = false;
}

// Ignores ASCII case and a leading device prefix, then accepts anything that starts with DISPLAY:
// "\\.\Display1" is cut to "Display1" and matches. A null name does not.
bool IsDisplay(LPCSTR name) {
  if (!name) return false;
  const char* n = name;
  if (std::strncmp(n, "\\\\.\\", 4) == 0) n += 4;
  std::string up(n);
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  return up == "DISPLAY" || up.rfind("DISPLAY", 0) == 0;
}

std::mutex g_folderLock;
std::string g_printFolder;

std::string PrintFolder() {
  std::lock_guard<std::mutex> lock(g_folderLock);
  return g_printFolder.empty() ? (std::filesystem::path(platform::ConfigFolder()) / "prints").string() : g_printFolder;
}

// Null for a bad handle or a DC of another kind, which is how the document calls below refuse
// anything but a printer DC.
Page* PageOf(HDC hdc) {
  DC* dc = AsDC(hdc);
  return dc && dc->kind == DcKind::Printer ? dc->page.get() : nullptr;
}

}  // namespace

// A DC destroyed in mid-document keeps the pages already ended; a page still open is dropped,
// since only EndPage writes it.
Page::~Page() { CloseDocument(*this, true); }

}  // namespace platform::gdi

void platform::SetPrintFolder(const std::string& linuxPath) {
  std::lock_guard<std::mutex> lock(g_folderLock);
  g_printFolder = linuxPath;
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const void*) {
  // The device name counts only when no driver is given. Any other combination yields a printer
  // DC, whatever printer it names.
  if (IsDisplay(driver) || (!driver && IsDisplay(device))) {
    // What callers ask of "DISPLAY" is the screen's capabilities; drawing on the screen goes
    // through GetDC(NULL).
    return NewInfoDC();
  }
  HDC h = NewPrinterDC(kPrinterDpi);
  DC* dc = AsDC(h);
  dc->page = std::make_unique<Page>();
  return h;
}

HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode) {
  return CreateDCA(driver, device, output, devmode);
}

int StartDocA(HDC hdc, const DOCINFOA* di) {
  Page* p = PageOf(hdc);
  if (!p || p->inDoc) return SP_ERROR;
  static std::atomic<int> job{0};
  int id = ++job;
  std::string out;
  if (di && di->lpszOutput && *di->lpszOutput) {
    platform::ResolvedPath rp;
    DWORD err = 0;
    if (!platform::ResolvePath(di->lpszOutput, rp, err)) {
      SetLastError(err);
      return SP_ERROR;
    }
    out = rp.linuxPath;
  } else {
    // No file named: the documents go to the layer's print folder.
    std::filesystem::path dir = PrintFolder();
    std::error_code ec;
    // A failure here is not reported at once; it shows up below, when cairo cannot create the
    // file.
    std::filesystem::create_directories(dir, ec);
    out = (dir / ("job-" + std::to_string(id) + ".pdf")).string();
  }
  int w = PrinterPageWidth(kPrinterDpi), h = PrinterPageHeight(kPrinterDpi);
  // PDF sizes are in points, 72 to the inch: 2481 x 3507 pixels at 300 dpi give 595.44 x 841.68
  // points.
  cairo_surface_t* s = cairo_pdf_surface_create(out.c_str(), w * 72.0 / kPrinterDpi, h * 72.0 / kPrinterDpi);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    SetLastError(ERROR_ACCESS_DENIED);
    return SP_ERROR;
  }
  p->pdf = s;
  p->output = out;
  p->inDoc = true;
  p->pages = 0;
  return id;
}

int StartPage(HDC hdc) {
  Page* p = PageOf(hdc);
  if (!p || !p->inDoc || p->inPage) return SP_ERROR;
  // An abort in mid-page leaves its pixels behind, so the surface is emptied before it is sized
  // and filled with white.
  p->surface.pixels.clear();
  p->surface.width = p->surface.height = 0;
  p->surface.Resize(PrinterPageWidth(kPrinterDpi), PrinterPageHeight(kPrinterDpi), 0xFFFFFF);
  p->inPage = true;
  return 1;
}

// The page's pixels go onto the PDF page as one image at the printer's resolution.
int EndPage(HDC hdc) {
  Page* p = PageOf(hdc);
  if (!p || !p->inPage) return SP_ERROR;
  // The callback is asked before the page is written; a zero answer cancels the whole document and
  // removes its file.
  if (p->abort && !p->abort(hdc, 0)) {
    AbortDoc(hdc);
    return SP_ERROR;
  }
  int w = p->surface.width, h = p->surface.height;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  // Copied row by row because cairo's stride may be larger than the four bytes per pixel of a row.
  for (int y = 0; y < h; ++y) std::memcpy(data + (size_t)y * stride, p->surface.Row(y), (size_t)w * 4);
  cairo_surface_mark_dirty(img);
  auto* pdf = static_cast<cairo_surface_t*>(p->pdf);
  cairo_t* cr = cairo_create(pdf);
  cairo_scale(cr, 72.0 / kPrinterDpi, 72.0 / kPrinterDpi);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(img);
  p->inPage = false;
  ++p->pages;
  p->surface.pixels.clear();
  p->surface.pixels.shrink_to_fit();
  p->surface.width = p->surface.height = 0;
  return 1;
}

int EndDoc(HDC hdc) {
  Page* p = PageOf(hdc);
  if (!p || !p->inDoc) return SP_ERROR;
  if (p->inPage) EndPage(hdc);
  // Must be read before CloseDocument destroys the surface. If the abort callback cancelled inside
  // EndPage, the pointer is already null and the result is SP_ERROR.
  bool ok = p->pdf && cairo_surface_status(static_cast<cairo_surface_t*>(p->pdf)) == CAIRO_STATUS_SUCCESS;
  CloseDocument(*p, true);
  return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  Page* p = PageOf(hdc);
  if (!p) return SP_ERROR;
  CloseDocument(*p, false);
  return 1;
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  Page* p = PageOf(hdc);
  if (!p) return SP_ERROR;
  p->abort = proc;
  return 1;
}
