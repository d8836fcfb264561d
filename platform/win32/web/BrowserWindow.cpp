// The WC_WEBBROWSER window: navigation, history, events to the parent, scrolling and input over
// one HtmlPage at a time.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "win32/MemoryApi.h"
#include "win32/RectApi.h"
#include "win32/TextCodec.h"
#include "win32/WebBrowser.h"
#include "win32/WinGdi.h"
#include "win32/controls/ControlSupport.h"
#include "win32/web/EditSession.h"
#include "win32/web/HtmlDocument.h"
#include "win32/web/HtmlPage.h"
#include "win32/web/WebAddress.h"
#include "win32/web/WebFetch.h"

namespace platform {
namespace {

using web::Answer;
using web::HtmlPage;
using web::Scheme;

// Given to StartHttp with the window handle as the message that announces finished transfers; Proc
// answers it by emptying the inbox. The number must differ from the control's other messages in
// the WM_USER range.
constexpr UINT kFetchDone = WM_USER + 0x0B01;
// Read once, in Browser's constructor. A later change touches browsers created afterwards, while
// existing ones follow their own SetOffline.
std::atomic<bool> g_startOffline{false};
// Pixels in one scroll line. A wheel notch of 120 moves three lines: 120 * 3 * 16 / 120 = 48
// pixels.
constexpr int kLine = 16;
constexpr int kMaxTransfers = 6;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT_PTR kCaretTimer = 2;
constexpr UINT_PTR kDragScrollTimer = 3;  // a selection dragged past the edge scrolls on
// Counts distinct addresses entered in m_sheets, including sheets still on their way and sheets
// that failed.
constexpr size_t kMaxSheets = 12;
constexpr size_t kMaxSheetBytes = 1u << 20;
// A picture that would pass this total still reaches the page but is not kept, so a re-read of the
// page asks for it again.
constexpr size_t kMaxImageCacheBytes = 32u << 20;

// Goes over the text once, so the '&' of an entity just written is not escaped again. It works
// bytewise on GBK as well as UTF-8: GBK trail bytes start at 0x40, above the codes of '<', '>' and
// '&'.
std::string EscapeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// A target that names another window than this one.
bool OpensNewWindow(std::string target) {
  // The cast matters because tolower is undefined for negative values, and bytes of GBK text are
  // negative where char is signed.
  for (char& c : target) c = (char)tolower((unsigned char)c);
  return !target.empty() && target != "_self" && target != "_top" && target != "_parent";
}

// Takes both the WBE_ codes and plain HTTP statuses; a number without its own case is printed, so
// 500 gives the general server message ending in 500.
std::string ErrorReason(long status) {
  switch (status) {
    case WBE_REFUSED_SCHEME: return "这种地址不能在此打开。";
    case WBE_NOT_FOUND: return "找不到该文件。";
    case WBE_CONNECT: return "无法连接到服务器。";
    case WBE_TOO_LARGE: return "网页太大，不能显示。";
    case WBE_OFFLINE: return "当前处于脱机状态。";
    case WBE_TIMEOUT: return "连接超时。";
    default: return "服务器返回错误 " + std::to_string(status) + "。";
  }
}

// One object per window, made at WM_NCCREATE and freed by WindowGone or by the last Entry.
// Requests pass from Go to Load, then to Show or Fail, at once for local addresses and through the
// inbox for network ones. The parent is notified along the way and may call back in, navigate
// again or destroy the window, so state is set before an event is sent.
class Browser final : public IWebBrowser2, public web::PageHost {
 public:
  // The inbox is held by shared_ptr because it is also handed to transfers, which may finish after
  // this object has gone.
  explicit Browser(HWND hwnd) : m_hwnd(hwnd), m_inbox(std::make_shared<web::Inbox>()), m_offline(g_startOffline) {}
  ~Browser() { CancelLoads(); }

  // ---- IWebBrowser2

  HRESULT Navigate(LPCSTR url, DWORD flags, LPCSTR target, const BYTE* post, int postLength, LPCSTR headers) override {
    // Must be the first local: the parent may destroy the window during the events below, and this
    // keeps the object alive until the others have been destructed.
    Entry entry(this);
    const std::string address = web::NormalizeAddress(url ? url : "");
    if (address.empty()) return E_INVALIDARG;
    Request r;
    r.url = address;
    r.flags = flags;
    r.target = target ? target : "";
    // A null buffer or a length of zero leaves the request a plain one without a body.
    if (post && postLength > 0) {
      r.post.assign(reinterpret_cast<const char*>(post), (size_t)postLength);
      r.isPost = true;
    }
    r.headers = headers ? headers : "";
    Go(r);
    // The result says that the address was accepted, not that a page came: a refusal by the parent
    // or a failed load returns S_OK too, and failures are told through WBN_NAVIGATEERROR.
    return S_OK;
  }

  HRESULT LoadHtml(const std::string& html, LPCSTR baseUrl) override {
    Entry entry(this);
    // Load is bypassed here, so its two first steps are repeated: transfers of the old page are
    // cancelled, and the new serial makes their late answers count as stale.
    CancelLoads();
    m_serial++;
    Request r;
    // The base address becomes the location, against which Reachable judges the pictures and
    // sheets in the given HTML.
    r.url = baseUrl && *baseUrl ? web::NormalizeAddress(baseUrl) : "about:blank";
    Answer a;
    a.body = html;
    a.contentType = "text/html";
    a.url = r.url;
    Show(r, a);
    return S_OK;
  }

  HRESULT GoBack() override {
    Entry entry(this);
    return GoToHistory(m_index - 1);
  }

  // A page from the network reaches no local file or resource, by link, picture or style sheet.
  bool Reachable(Scheme target) const {
    // Judged by m_location, so Show has to set that before the new page is parsed. Http to Res is
    // refused; Res to Http or File to File is allowed.
    return !(web::SchemeOf(m_location) == Scheme::Http && (target == Scheme::File || target == Scheme::Res));
  }
  HRESULT GoForward() override {
    Entry entry(this);
    return GoToHistory(m_index + 1);
  }

  // The window may be destroyed by the parent while it answers an event: the object then lives
  // on until the outermost call into it returns.
  void WindowGone() {
    // Example: the parent destroys the window while answering WBN_TITLECHANGE. m_calls is at least
    // 1, so the object is only marked, Show runs to its end, and the outermost Entry deletes it.
    if (m_calls > 0) m_dead = true;
    else delete this;
  }

  HRESULT Stop() override {
    Entry entry(this);
    // The serial stays as it is: picture answers that still arrive belong to the page shown and
    // are used, while a late page answer finds m_pendingPage empty and is dropped.
    CancelLoads();
    KillTimer(m_hwnd, kRefreshTimer);
    m_busy = false;
    return S_OK;
  }

  HRESULT Refresh() override {
    Entry entry(this);
    if (m_location.empty()) return S_FALSE;
    Request r;
    r.url = m_location;
    // Naming the current entry makes Show keep the history as it is. Calling Load directly, not
    // Go, is what spares the parent the before-navigate event.
    r.historyIndex = m_index;
    r.quiet = true;
    Load(r);
    return S_OK;
  }

  BOOL CanGoBack() const override { return m_index > 0; }
  BOOL CanGoForward() const override { return m_index + 1 < (int)m_history.size(); }
  std::string LocationURL() const override { return m_location; }
  std::string LocationName() const override { return m_title.empty() ? m_location : m_title; }
  BOOL Busy() const override { return m_busy; }
  BOOL Offline() const override { return m_offline; }
  void SetOffline(BOOL offline) override { m_offline = offline != FALSE; }
  int Zoom() const override { return m_zoom; }

  void SetZoom(int level) override {
    Entry entry(this);
    // Five text sizes, 0 to 4, with 2 as the start value; a level of 9 becomes 4, and an unchanged
    // level costs no re-read.
    level = std::clamp(level, 0, 4);
    if (level == m_zoom) return;
    m_zoom = level;
    if (!m_page) return;
    // The page is read again from its bytes with the new text size; images it had stay asked for.
    Relayout(true);
  }

  BOOL Copy() override {
    const std::string text = SelectedText();
    if (text.empty()) return FALSE;
    // One byte more than the text, for the terminator that CF_TEXT ends with.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!mem) return FALSE;
    char* p = (char*)GlobalLock(mem);
    memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    if (!OpenClipboard(m_hwnd)) {
      GlobalFree(mem);
      return FALSE;
    }
    EmptyClipboard();
    // On success the clipboard owns the memory and it must not be freed here; on failure it is
    // still ours, hence the next line.
    const bool ok = SetClipboardData(CF_TEXT, mem) != nullptr;
    if (!ok) GlobalFree(mem);
    CloseClipboard();
    return ok;
  }

  // Sets a flag that makes SelectedText return the whole page text. A mouse press on a page not
  // being edited, or a newly shown page, clears it.
  void SelectAll() override { m_allSelected = true; }
  std::string SelectedText() const override {
    if (!m_page) return std::string();
    return Utf8ToGbk(m_allSelected ? m_page->Text() : m_page->SelectedText());
  }

  HRESULT ExecWB(int command, int value, int* result) override {
    switch (command) {
      case OLECMDID_ZOOM:
        // A negative value leaves the zoom alone, so a caller can pass -1 to read the current
        // level through result.
        if (value >= 0) SetZoom(value);
        if (result) *result = m_zoom;
        return S_OK;
      case OLECMDID_COPY: return Copy() ? S_OK : S_FALSE;
      case OLECMDID_SELECTALL: SelectAll(); return S_OK;
      case OLECMDID_REFRESH: return Refresh();
      case OLECMDID_STOP: return Stop();
      case OLECMDID_PRINT: return PrintPage();
      default: return E_NOTIMPL;
    }
  }

  // The page as laid out on screen, cut into slices of a paper's height and each slice scaled
  // onto one printed page inside half-inch margins.
  HRESULT PrintPage() {
    if (!m_page) return S_FALSE;
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    // A page narrower than the window is printed at the window's width, so it keeps its
    // proportions and is not blown up to fill the paper.
    const int pageWidth = std::max(m_page->Width(), (int)(rc.right - rc.left));
    const int pageHeight = std::max(m_page->Height(), 1);
    if (pageWidth <= 0) return S_FALSE;
    HDC printer = CreateDCA("WINSPOOL", nullptr, nullptr, nullptr);
    if (!printer) return E_FAIL;
    // Pixels per inch halved is half an inch. With 600 dpi and 4800 by 6600 printable pixels, the
    // margin is 300 and the area left is 4200 by 6000.
    const int margin = GetDeviceCaps(printer, LOGPIXELSX) / 2;
    const int paperWidth = GetDeviceCaps(printer, HORZRES) - 2 * margin;
    const int paperHeight = GetDeviceCaps(printer, VERTRES) - 2 * margin;
    const double scale = (double)paperWidth / pageWidth;
    // Continuing those numbers for a page 1050 wide: the scale is 4 and a slice is 1500 page
    // pixels, so a page 3200 high takes three sheets, from 0, 1500 and 3000. The floor of 1 keeps
    // the loop moving when the paper height comes out tiny.
    const int slice = std::max(1, (int)(paperHeight / scale));
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = m_title.c_str();
    // A failed start does not return here: the loop is skipped through result and the cleanup
    // below still runs.
    HRESULT result = StartDocA(printer, &doc) > 0 ? S_OK : E_FAIL;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, pageWidth, slice);
    HGDIOBJ old = SelectObject(mem, bitmap);
    HBRUSH canvas = CreateSolidBrush(m_page->CanvasColour());
    // A page without end (a huge layout) is cut off rather than printed for ever.
    constexpr int kMaxPrintedPages = 200;
    for (int top = 0, pages = 0; result == S_OK && top < pageHeight && pages < kMaxPrintedPages; top += slice, ++pages) {
      const RECT whole{0, 0, pageWidth, slice};
      // Each slice starts from bare canvas; otherwise the last one, often shorter than the bitmap,
      // would show the rest of the slice before it.
      FillRect(mem, &whole, canvas);
      m_page->Paint(mem, 0, -top, whole);
      if (StartPage(printer) <= 0) result = E_FAIL;
      StretchBlt(printer, margin, margin, paperWidth, (int)(slice * scale), mem, 0, 0, pageWidth, slice, SRCCOPY);
      if (EndPage(printer) <= 0) result = E_FAIL;
    }
    DeleteObject(canvas);
    // GDI does not delete a bitmap while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    if (result == S_OK && EndDoc(printer) <= 0) result = E_FAIL;
    if (result != S_OK) AbortDoc(printer);
    DeleteDC(printer);
    return result;
  }

  std::string DocumentText() const override { return m_page ? Utf8ToGbk(m_page->Text()) : std::string(); }
  std::string DocumentSource() const override { return m_source; }

  std::string LinkAt(POINT pt) const override {
    if (!m_page) return std::string();
    return Utf8ToGbk(m_page->LinkAt(pt.x + m_scrollX, pt.y + m_scrollY, pt.x, pt.y));
  }

  SIZE PageSize() const override { return m_page ? SIZE{m_page->Width(), m_page->Height()} : SIZE{0, 0}; }
  BOOL HasFocusedField() const override { return m_page && m_page->HasFocusedField(); }

  web::HtmlDocument* EditableDocument() override {
    // The first request starts the session from the current source; later ones get the same
    // document until Show ends the session. The reference added below belongs to the caller, who
    // must release it.
    if (!m_edit.Active()) m_edit.Begin(m_source, m_location);
    web::HtmlDocument* doc = m_edit.Document();
    if (doc) doc->AddRef();
    return doc;
  }

  // ---- PageHost

  void FollowLink(const std::string& url, const std::string& target) override {
    // Only noted here, since the page calls this from inside its own methods. Navigating at once
    // could replace m_page while it is still running, so Proc and Char call RunPendingLink after
    // the page has returned.
    m_pendingLink = std::make_unique<Request>();
    m_pendingLink->url = Utf8ToGbk(url);
    m_pendingLink->target = Utf8ToGbk(target);
    m_pendingLink->isLink = true;
  }

  void SubmitForm(const std::string& url, const std::string& target, const std::string& post, bool isPost) override {
    m_pendingLink = std::make_unique<Request>();
    m_pendingLink->url = Utf8ToGbk(url);
    m_pendingLink->target = Utf8ToGbk(target);
    // The body is passed on as the page encoded it, without the GBK conversion that the address
    // and the target go through.
    m_pendingLink->post = post;
    m_pendingLink->isPost = isPost;
    if (isPost) m_pendingLink->headers = "Content-Type: application/x-www-form-urlencoded";
    m_pendingLink->isLink = true;
  }

  // The page asks while it is being parsed or laid out. Answers known at once are queued in
  // m_localImages for Relayout to deliver; an empty string there stands for a picture that could
  // not be had. Only network pictures become jobs.
  void RequestImage(const std::string& url) override {
    const std::string address = Utf8ToGbk(url);
    const Scheme scheme = web::SchemeOf(address);
    auto cached = m_imageCache.find(url);
    if (cached != m_imageCache.end()) {
      m_localImages.emplace_back(url, cached->second);
      return;
    }
    if (!Reachable(scheme)) {
      m_localImages.emplace_back(url, std::string());
      return;
    }
    if (scheme == Scheme::File || scheme == Scheme::Res) {
      const Answer a = web::ReadLocal(address, web::PageLimits::kMaxImageBytes);
      m_localImages.emplace_back(url, a.status == 0 ? a.body : std::string());
      return;
    }
    if (scheme != Scheme::Http || m_offline) {
      m_localImages.emplace_back(url, std::string());
      return;
    }
    web::FetchJob job;
    job.serial = m_serial;
    job.image = true;
    // The page's own UTF-8 spelling is kept because DrainInbox uses it as the key for the cache
    // and for SetImage.
    job.url = url;
    job.cap = web::PageLimits::kMaxImageBytes;
    StartJob(job);
  }

  bool ReadStyleSheet(const std::string& url, std::string& text) override {
    const std::string address = Utf8ToGbk(url);
    const Scheme scheme = web::SchemeOf(address);
    if (!Reachable(scheme)) return false;
    if (scheme == Scheme::Http) {
      // Sheets from the network come on the worker; the page is read again once all are in.
      auto it = m_sheets.find(url);
      // An empty entry means the sheet is on its way or has failed; either way the page goes on
      // without it and no second fetch starts.
      if (it != m_sheets.end()) {
        text = it->second;
        return !text.empty();
      }
      if (m_offline || m_sheets.size() >= kMaxSheets) return false;
      // Creates that empty entry, which marks the sheet as asked for and counts it against
      // kMaxSheets.
      m_sheets[url];
      m_sheetsWaiting++;
      web::FetchJob job;
      job.serial = m_serial;
      job.styleSheet = true;
      job.url = url;
      job.cap = kMaxSheetBytes;
      StartJob(job);
      return false;
    }
    if (scheme != Scheme::File && scheme != Scheme::Res) return false;
    const Answer a = web::ReadLocal(address, 1u << 20);
    if (a.status != 0) return false;
    text = web::PageToUtf8(a.body, "");
    return true;
  }

  int ChooseOption(const std::vector<std::string>& labels, int current) override {
    HMENU menu = CreatePopupMenu();
    for (size_t i = 0; i < labels.size(); i++) {
      const std::string text = Utf8ToGbk(labels[i]);
      // Ids start at 1 because TrackPopupMenu returns 0 when the menu is dismissed. Picking the
      // third label gives 3 and so index 2; a dismissal returns the current index.
      AppendMenu(menu, MF_STRING | ((int)i == current ? MF_CHECKED : 0), i + 1, text.c_str());
    }
    POINT pt;
    GetCursorPos(&pt);
    const int chosen = (int)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, pt.x, pt.y, 0, m_hwnd, nullptr);
    DestroyMenu(menu);
    return chosen > 0 ? chosen - 1 : current;
  }

  // ---- window messages

  LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) {
    // Held over the whole message, since many of the cases below send events in which the parent
    // may destroy the window.
    Entry entry(this);
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        Paint(dc, ps.rcPaint);
        EndPaint(m_hwnd, &ps);
        return 0;
      }
      // Paint fills the background in its own bitmap, so erasing here would only add flicker.
      case WM_ERASEBKGND: return 1;
      case WM_SIZE: Relayout(false); return 0;
      case WM_VSCROLL: ScrollBy(0, ScrollAmount(SB_VERT, LOWORD(wp), HIWORD(wp))); return 0;
      case WM_HSCROLL: ScrollBy(ScrollAmount(SB_HORZ, LOWORD(wp), HIWORD(wp)), 0); return 0;
      // Multiplying before dividing keeps fine wheel steps: a delta of 30 gives 12 pixels. The
      // sign is turned because a positive delta means up, toward smaller offsets.
      case WM_MOUSEWHEEL: ScrollBy(0, -GET_WHEEL_DELTA_WPARAM(wp) * 3 * kLine / WHEEL_DELTA); return 0;
      case WM_MOUSEMOVE:
        MouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        if (m_pressed && m_edit.Editable()) EditDrag(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        else if (m_pressed) Drag(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        SetFocus(m_hwnd);
        // An edited page follows no link and selects no page text: the click places the caret.
        if (m_edit.Editable()) {
          // A click starts a new column for Up and Down.
          m_lineX = -1;
          EditPress(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), (wp & MK_SHIFT) != 0);
          // Relies on EditPress having just put the caret under the mouse: the word is looked up
          // at the selection's focus.
          if (msg == WM_LBUTTONDBLCLK) EditSelectWord();
          return 0;
        }
        // With the mouse captured, a drag that leaves the window still sends its moves and its
        // release here.
        SetCapture(m_hwnd);
        m_pressed = true;
        m_dragged = false;
        // Kept in page coordinates, so scrolling during the drag does not shift the selection's
        // start.
        m_pressAt = POINT{GET_X_LPARAM(lp) + m_scrollX, GET_Y_LPARAM(lp) + m_scrollY};
        m_allSelected = false;
        if (m_page) {
          // Asked before clearing: the window has to be redrawn if a selection vanished, even when
          // the page reports no change from the press.
          const bool hadSelection = m_page->HasSelection();
          m_page->ClearSelection();
          if (m_page->MouseDown(GET_X_LPARAM(lp) + m_scrollX, GET_Y_LPARAM(lp) + m_scrollY, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)) ||
              hadSelection)
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
        return 0;
      case WM_LBUTTONUP:
        if (GetCapture() == m_hwnd) ReleaseCapture();
        m_pressed = false;
        KillTimer(m_hwnd, kDragScrollTimer);
        if (m_edit.Editable()) return 0;
        if (m_page && m_page->MouseUp(GET_X_LPARAM(lp) + m_scrollX, GET_Y_LPARAM(lp) + m_scrollY, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)))
          InvalidateRect(m_hwnd, nullptr, FALSE);
        // A drag selects text: it follows no link.
        if (m_dragged) m_pendingLink.reset();
        // Comes last, since it may replace the page that MouseUp was just called on.
        RunPendingLink();
        return 0;
      case WM_SETCURSOR:
        // The client-area test leaves the scroll bars with their normal cursor.
        if (LOWORD(lp) == HTCLIENT && m_page && m_page->OverLink()) {
          SetCursor(LoadCursor(nullptr, IDC_HAND));
          return TRUE;
        }
        break;
      // An edited page takes Enter and Tab too, as a text box of many lines does.
      case WM_GETDLGCODE: return m_edit.Editable() ? DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS : DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_KEYDOWN:
        // GetKeyState is negative while a key is down, so this takes Up and Down without Ctrl;
        // with Ctrl they go on to the edit session.
        if (m_edit.Editable() && (wp == VK_UP || wp == VK_DOWN) && GetKeyState(VK_CONTROL) >= 0 &&
            EditLineMove(wp == VK_DOWN, GetKeyState(VK_SHIFT) < 0)) {
          CaretMoved(true);
          return 0;
        }
        // Shift is left out because pressing it sends a WM_KEYDOWN of its own, which would lose
        // the column just before a Shift+Down.
        if (wp != VK_SHIFT) m_lineX = -1;
        // The edit session has first refusal of each key; what it does not take scrolls the page
        // or runs a shortcut.
        if (m_edit.KeyDown((UINT)wp, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0)) CaretMoved(true);
        else KeyDown((UINT)wp);
        return 0;
      case WM_CHAR:
        if (m_edit.Char((unsigned char)wp)) CaretMoved(true);
        else Char((unsigned char)wp);
        return 0;
      case WM_SETFOCUS:
        CaretMoved(false);
        return 0;
      case WM_KILLFOCUS:
        // The focus may not have left yet while this is told: the caret stops here.
        CaretMoved(false, false);
        return 0;
      case kFetchDone: DrainInbox(); return 0;
      case WM_TIMER:
        if (wp == kCaretTimer) {
          m_caretShown = !m_caretShown;
          InvalidateCaret();
          return 0;
        }
        if (wp == kDragScrollTimer) {
          // Repeats the drag from the last mouse position, since a mouse held still sends no
          // moves. Once the button or the capture is gone, the timer ends itself.
          if (m_pressed && m_edit.Editable() && GetCapture() == m_hwnd) EditDrag(m_dragAt.x, m_dragAt.y);
          else KillTimer(m_hwnd, kDragScrollTimer);
          return 0;
        }
        if (wp == kRefreshTimer) {
          // Window timers repeat, so it is stopped before loading to make this a single shot.
          KillTimer(m_hwnd, kRefreshTimer);
          Request r;
          r.url = m_refreshTarget;
          // Treated as a link so that Go applies Reachable: a network page cannot send the browser
          // on to a local file.
          r.isLink = true;
          // A page refreshing itself is loaded directly. Through Go it would gain a history entry,
          // and an address with a fragment would merely scroll.
          if (r.url == m_location) {
            r.historyIndex = m_index;
            Load(r);
          } else {
            Go(r);
          }
          return 0;
        }
        break;
      // Cast to the interface before becoming an integer: Browser has two bases, and WebBrowserOf
      // turns the number straight back into an IWebBrowser2 pointer.
      case WBM_GETBROWSER: return (LRESULT) static_cast<IWebBrowser2*>(this);
      default: break;
    }
    return DefWindowProc(m_hwnd, msg, wp, lp);
  }

 private:
  // Counts the calls now inside the object. If the parent calls Navigate from an event, the count
  // is 2, and a window destroyed there sets m_dead; the delete happens when the count falls back
  // to 0.
  struct Entry {
    explicit Entry(Browser* b) : browser(b) { browser->m_calls++; }
    ~Entry() {
      if (--browser->m_calls == 0 && browser->m_dead) delete browser;
    }
    Browser* browser;
  };

  struct Request {
    std::string url;  // GBK, absolute
    DWORD flags = 0;
    std::string target, post, headers;
    bool isPost = false;
    bool isLink = false;
    bool quiet = false;       // no before-navigate event (refresh)
    // -1 makes Show add an entry, unless navNoHistory is set; an index from 0 up moves there
    // without changing the list.
    int historyIndex = -1;    // a history entry being revisited
  };

  LRESULT Notify(UINT code, NMWEBBROWSER& nm) {
    return SendNotify(m_hwnd, code, &nm.hdr);
  }

  // Asks the parent; true when it cancelled.
  bool BeforeNavigate(const Request& r) {
    // Zeroed, so a parent that does nothing lets the navigation go on. The pointers lead into the
    // request's strings and hold only as long as the request does.
    NMWEBBROWSER nm{};
    nm.url = r.url.c_str();
    nm.flags = r.flags;
    nm.targetFrame = r.target.c_str();
    nm.postData = r.isPost ? reinterpret_cast<const BYTE*>(r.post.data()) : nullptr;
    nm.postLength = r.isPost ? (int)r.post.size() : 0;
    nm.headers = r.headers.c_str();
    Notify(WBN_BEFORENAVIGATE2, nm);
    return nm.cancel != FALSE;
  }

  void Go(Request r) {
    // Applies to links and forms. If the parent does not cancel the new window, the page opens in
    // this one.
    const bool newWindow = r.isLink && !r.target.empty() && OpensNewWindow(r.target);
    if (newWindow) {
      NMWEBBROWSER nm{};
      nm.url = r.url.c_str();
      nm.targetFrame = r.target.c_str();
      Notify(WBN_NEWWINDOW2, nm);
      if (nm.cancel) return;
    }
    if (BeforeNavigate(r)) return;
    // Tested for links, forms and page refreshes alone; an address the parent gives to Navigate
    // may lead from a network page to a local file.
    if (r.isLink && !Reachable(web::SchemeOf(r.url))) {
      // Fail shows a page without passing through Load, so old transfers are cancelled and the
      // serial is moved on here.
      CancelLoads();
      m_serial++;
      Fail(r, WBE_REFUSED_SCHEME);
      return;
    }
    // A link within the page shown moves to its anchor: nothing is loaded.
    if (!r.isPost && !m_location.empty() && web::WithoutFragment(r.url) == web::WithoutFragment(m_location) &&
        !web::FragmentOf(r.url).empty()) {
      // Example: from page.htm, a link to page.htm#two gets here and scrolls, with a history entry
      // of its own. A link to plain page.htm has no fragment and is loaded again.
      m_location = r.url;
      AddHistory(r.url);
      ScrollToAnchor(web::FragmentOf(r.url));
      CommandStates();
      return;
    }
    Load(r);
  }

  void Load(const Request& r) {
    // The order matters: old transfers and the old page's refresh timer are stopped and the serial
    // moves on before anything new starts, so nothing left over can disturb this load.
    CancelLoads();
    KillTimer(m_hwnd, kRefreshTimer);
    m_serial++;
    m_busy = true;
    switch (web::SchemeOf(r.url)) {
      case Scheme::Refused: Fail(r, WBE_REFUSED_SCHEME); return;
      case Scheme::About: {
        Answer a;
        a.url = r.url;
        a.contentType = "text/html";
        Show(r, a);
        return;
      }
      case Scheme::File:
      case Scheme::Res: {
        Answer a = web::ReadLocal(r.url, web::FetchLimits::kMaxPageBytes);
        // Local reads report success as 0, unlike network answers, where DrainInbox looks for a
        // status in the 200s.
        if (a.status != 0) {
          Fail(r, a.status);
          return;
        }
        Show(r, a);
        return;
      }
      case Scheme::Http: {
        if (m_offline) {
          Fail(r, WBE_OFFLINE);
          return;
        }
        // Kept until the answer comes in through DrainInbox; meanwhile the old page stays on
        // screen and usable.
        m_pendingPage = std::make_unique<Request>(r);
        web::FetchJob job;
        job.serial = m_serial;
        job.url = r.url;
        job.post = r.post;
        job.isPost = r.isPost;
        job.headers = r.headers;
        StartJob(job);
        return;
      }
    }
  }

  // At most kMaxTransfers run at once; the rest wait their turn (pages first).
  void StartJob(const web::FetchJob& job) {
    // Pictures queue at the back, pages and style sheets at the front, because layout waits for
    // those.
    if (job.image) m_waiting.push_back(job);
    else m_waiting.push_front(job);
    StartWaiting();
  }

  void StartWaiting() {
    while (m_running < kMaxTransfers && !m_waiting.empty()) {
      // One flag is shared by the transfers started since the last CancelLoads. It is made anew
      // here because the old one stays set for the transfers it stopped.
      if (!m_cancel) m_cancel = std::make_shared<std::atomic<bool>>(false);
      m_running++;
      web::StartHttp(m_waiting.front(), m_inbox, m_hwnd, kFetchDone, m_cancel);
      m_waiting.pop_front();
    }
  }

  // m_running is left alone: cancelled transfers hold their slots until their answers are taken
  // from the inbox. The flag is set before the pointer is dropped, since transfers look at the
  // same flag.
  void CancelLoads() {
    if (m_cancel) m_cancel->store(true);
    m_cancel.reset();
    m_pendingPage.reset();
    m_waiting.clear();
  }

  void DrainInbox() {
    bool relayout = false, reload = false;
    for (auto& [job, answer] : m_inbox->Take()) {
      // Counted down before the stale check, because a dropped answer frees its slot as well.
      m_running--;
      // Compared anew for each answer: a Show earlier in this loop may have let the parent
      // navigate, which makes the rest of the batch stale.
      if (job.serial != m_serial) continue;  // a load that was stopped or replaced
      if (job.image) {
        const std::string bytes = answer.status == 200 ? answer.body : std::string();
        // Failed pictures are stored too, as empty strings, so a re-read of the page does not
        // fetch them again.
        if (m_imageCacheBytes + bytes.size() <= kMaxImageCacheBytes) {
          m_imageCacheBytes += bytes.size();
          m_imageCache[job.url] = bytes;
        }
        // Only noted: a batch of ten pictures causes one layout after the loop, not ten.
        if (m_page && m_page->SetImage(job.url, bytes)) relayout = true;
        continue;
      }
      if (job.styleSheet) {
        m_sheets[job.url] = answer.status == 200 ? web::PageToUtf8(answer.body, web::CharsetOfContentType(answer.contentType)) : std::string();
        // The page is parsed again when the last awaited sheet is in, not once per sheet.
        if (--m_sheetsWaiting == 0 && m_page) reload = true;
        continue;
      }
      if (!m_pendingPage) continue;
      // Copied and cleared before Show or Fail runs, because their events may start another
      // navigation that fills m_pendingPage again.
      Request r = *m_pendingPage;
      m_pendingPage.reset();
      if (answer.status < 200 || answer.status >= 300) {
        Fail(r, answer.status);
        continue;
      }
      Show(r, answer);
    }
    // A re-read includes a layout, so it also covers pictures that came in the same batch.
    if (reload) Relayout(true);
    else if (relayout) Relayout(false);
    // Comes last, to fill the freed slots with waiting jobs, including any that the re-read has
    // just queued.
    StartWaiting();
  }

  void Fail(const Request& r, long status) {
    NMWEBBROWSER nm{};
    nm.url = r.url.c_str();
    nm.targetFrame = r.target.c_str();
    nm.statusCode = status;
    Notify(WBN_NAVIGATEERROR, nm);
    // A parent that cancels keeps the page it had. Otherwise an error page takes the failed
    // address as its location, so Refresh tries that address again.
    if (nm.cancel) {
      m_busy = false;
      return;
    }
    Answer a;
    a.url = r.url;
    // The address inside is GBK, and the literals must be as well, for this declared charset to
    // fit the whole body.
    a.contentType = "text/html; charset=gbk";
    a.body = "<html><head><title>无法显示网页</title></head><body style=\"font-family:宋体\">"
             "<h3>无法显示网页</h3><p>" +
             EscapeText(ErrorReason(status)) + "</p><p>" + EscapeText(r.url) + "</p></body></html>";
    Show(r, a);
  }

  void Show(const Request& r, const Answer& answer) {
    KillTimer(m_hwnd, kRefreshTimer);
    KillTimer(m_hwnd, kCaretTimer);
    // Ends editing of the outgoing page, so the next EditableDocument call starts from the new
    // source.
    m_edit.End();
    std::string type = answer.contentType;
    for (char& c : type) c = (char)tolower((unsigned char)c);
    std::string body = answer.body;
    std::string charset = web::CharsetOfContentType(type);
    if (type.compare(0, 6, "image/") == 0) {
      // A bare picture is shown through a small page that names its own address; the page then
      // asks for it through RequestImage like any other.
      body = "<html><body><img src=\"" + EscapeText(GbkToUtf8(r.url)) + "\"></body></html>";
      charset = "utf-8";
    } else if (type.compare(0, 10, "text/plain") == 0) {
      body = "<html><body><pre>" + EscapeText(web::PageToUtf8(answer.body, charset)) + "</pre></body></html>";
      charset = "utf-8";
    }
    m_source = answer.body;
    m_sourceCharset = charset;
    // Set before the page is parsed below, as Reachable uses it to judge each picture and sheet
    // the parser asks for.
    m_location = r.url;
    m_allSelected = false;
    if (r.historyIndex >= 0) m_index = r.historyIndex;
    else if (!(r.flags & navNoHistory)) AddHistory(r.url);
    m_page = std::make_unique<HtmlPage>(this);
    // The old page's pictures and sheets are cleared before Load, not after, because parsing
    // already calls RequestImage and ReadStyleSheet, which fill these again.
    m_localImages.clear();
    m_imageCache.clear();
    m_imageCacheBytes = 0;
    m_sheets.clear();
    m_sheetsWaiting = 0;
    m_page->Load(body, charset, GbkToUtf8(r.url), m_zoom);
    m_scrollX = m_scrollY = 0;
    Relayout(false);
    // Cleared before the events, so a parent that asks Busy from its handler hears that the load
    // is over.
    m_busy = false;
    const std::string title = m_page->Title().empty() ? m_location : Utf8ToGbk(m_page->Title());
    if (title != m_title) {
      m_title = title;
      NMWEBBROWSER nm{};
      nm.url = m_location.c_str();
      nm.text = m_title.c_str();
      Notify(WBN_TITLECHANGE, nm);
    }
    NMWEBBROWSER done{};
    done.url = m_location.c_str();
    Notify(WBN_NAVIGATECOMPLETE2, done);
    CommandStates();
    if (!web::FragmentOf(m_location).empty()) ScrollToAnchor(web::FragmentOf(m_location));
    Notify(WBN_DOCUMENTCOMPLETE, done);
    // A page that asks to be refreshed or sent on is, after its delay, through the usual road.
    int seconds = 0;
    std::string target;
    // m_dead is tested because one of the events above may have destroyed the window. A delay of 5
    // seconds sets the timer to 5000 ms, and an empty target means this same page.
    if (!m_dead && web::MetaRefreshOf(web::PageToUtf8(body, charset), seconds, target)) {
      m_refreshTarget = target.empty() ? m_location : web::ResolveAddress(m_location, Utf8ToGbk(target));
      SetTimer(m_hwnd, kRefreshTimer, (UINT)seconds * 1000, nullptr);
    }
  }

  // The editable document changed: the page is its serialisation from now on, where it was.
  void ShowEdited() {
    const int x = m_scrollX, y = m_scrollY;
    m_source = m_edit.Utf8Html();
    m_sourceCharset = "utf-8";
    m_page = std::make_unique<HtmlPage>(this);
    // m_imageCache is not cleared, so pictures the page already had come back at once without a
    // new transfer.
    m_localImages.clear();
    m_page->Load(m_source, m_sourceCharset, GbkToUtf8(m_location), m_zoom);
    m_scrollX = x;
    m_scrollY = y;
    Relayout(false);
  }

  void EditStateChanged() {
    // Lights the caret again at its new place without scrolling; the key handlers in Proc do the
    // scrolling with CaretMoved(true).
    CaretMoved(false);
    NMWEBBROWSER nm{};
    nm.url = m_location.c_str();
    Notify(WBN_UPDATEUI, nm);
  }

  // Local pictures are read while the page is parsed; they are given to it once it exists.
  void ApplyLocalImages() {
    // Taken out of the member first, so an image asked for while these are handed over goes into a
    // fresh list and not the one being walked.
    auto images = std::move(m_localImages);
    m_localImages.clear();
    for (auto& [url, bytes] : images) m_page->SetImage(url, bytes);
  }

  // With reload, the page is parsed again from m_source, with the zoom and the sheets known by
  // now; without it, the parsed page is only laid out for the current window size.
  void Relayout(bool reload) {
    if (!m_page) {
      InvalidateRect(m_hwnd, nullptr, FALSE);
      return;
    }
    if (reload) {
      m_page = std::make_unique<HtmlPage>(this);
      m_page->Load(m_source, m_sourceCharset, GbkToUtf8(m_location), m_zoom);
    }
    ApplyLocalImages();
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    const int width = rc.right - rc.left;
    // A minimised or collapsed window has no width, and the layout is given at least one pixel.
    m_page->Layout(std::max(width, 1), rc.bottom - rc.top);
    // Local images asked for during layout come in at once; one more layout places them.
    if (!m_localImages.empty()) {
      ApplyLocalImages();
      m_page->Layout(std::max(width, 1), rc.bottom - rc.top);
    }
    // The new layout may be shorter than the old one; this pulls the scroll position back into
    // range before the repaint.
    UpdateScrollBars();
    InvalidateRect(m_hwnd, nullptr, FALSE);
  }

  void UpdateScrollBars() {
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    const int pageW = m_page ? m_page->Width() : 0, pageH = m_page ? m_page->Height() : 0;
    // Keeps the offset between 0 and the part of the page that does not fit: 1000 pixels in a
    // window of 400 allow 0 to 600. The other scrolling methods rely on this clamp.
    m_scrollX = std::clamp(m_scrollX, 0, std::max(0, pageW - rc.right));
    m_scrollY = std::clamp(m_scrollY, 0, std::max(0, pageH - rc.bottom));
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // The vertical bar is disabled, not hidden, when the page fits, so the client width used for
    // layout does not change with the page's height.
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    // The maximum is inclusive: for 1000 pixels and a window of 400 it is 999, and the bar's last
    // position is 999 - 400 + 1 = 600, the same as the clamp above.
    si.nMax = std::max(0, pageH - 1);
    si.nPage = (UINT)std::max(0L, (long)rc.bottom);
    si.nPos = m_scrollY;
    SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
    si.fMask = SIF_ALL;
    si.nMax = std::max(0, pageW - 1);
    si.nPage = (UINT)std::max(0L, (long)rc.right);
    si.nPos = m_scrollX;
    SetScrollInfo(m_hwnd, SB_HORZ, &si, TRUE);
  }

  // Returns a distance to move by, not a position; ScrollBy adds it and clamps.
  int ScrollAmount(int bar, int code, int thumb) {
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    const int page = bar == SB_VERT ? rc.bottom : rc.right;
    const int pos = bar == SB_VERT ? m_scrollY : m_scrollX;
    switch (code) {
      case SB_LINEUP: return -kLine;
      case SB_LINEDOWN: return kLine;
      // One line less than the window, so a line of the old view stays visible: 384 pixels for a
      // height of 400. In a very low window it still moves a full line.
      case SB_PAGEUP: return -std::max(kLine, page - kLine);
      case SB_PAGEDOWN: return std::max(kLine, page - kLine);
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        // The position in the scroll message has 16 bits; a drag on a page taller than 65535
        // pixels needs the full one from here.
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(m_hwnd, bar, &si);
        return (code == SB_THUMBTRACK ? si.nTrackPos : thumb) - pos;
      }
      case SB_TOP: return -pos;
      // Far more than is needed on purpose: the clamp in UpdateScrollBars turns it into the end of
      // the page.
      case SB_BOTTOM: return 1 << 24;
      default: return 0;
    }
  }

  void ScrollBy(int dx, int dy) {
    const int oldX = m_scrollX, oldY = m_scrollY;
    m_scrollX += dx;
    m_scrollY += dy;
    UpdateScrollBars();
    // Compared after the clamp, so scrolling against either end repaints nothing.
    if (oldX != m_scrollX || oldY != m_scrollY) InvalidateRect(m_hwnd, nullptr, FALSE);
  }

  void ScrollToAnchor(const std::string& name) {
    if (!m_page) return;
    const int top = m_page->AnchorTop(GbkToUtf8(name));
    // A negative answer means there is no such anchor, and the page stays where it is.
    if (top < 0) return;
    m_scrollY = top;
    UpdateScrollBars();
    InvalidateRect(m_hwnd, nullptr, FALSE);
  }

  void Paint(HDC dc, const RECT& area) {
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    if (rc.right <= 0 || rc.bottom <= 0) return;
    // Everything is drawn into a bitmap first and copied in one step, so neither the background
    // nor the inverted marks flicker. Just the invalid area is copied back.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    HBRUSH canvas = CreateSolidBrush(m_page ? m_page->CanvasColour() : RGB(255, 255, 255));
    FillRect(mem, &rc, canvas);
    DeleteObject(canvas);
    if (m_page) m_page->Paint(mem, -m_scrollX, -m_scrollY, area);
    if (m_page && m_edit.Editable()) PaintEditMarks(mem);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, mem, area.left, area.top, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
  }

  // ---- design mode: caret, selection and the mouse

  // The selection's ends as run places of the page drawn; false when either has none.
  bool SelectionRuns(size_t& anchorRun, size_t& anchorOffset, size_t& focusRun, size_t& focusOffset) const {
    web::HtmlDocument* doc = m_edit.Document();
    if (!doc || doc->SelectionType() == web::HtmlSelectionType::Control) return false;
    // Page positions come from the document's points; if either end has no place in a run, there
    // is nothing to draw and the callers leave off.
    return doc->PointRun(doc->Anchor(), anchorRun, anchorOffset) && doc->PointRun(doc->Focus(), focusRun, focusOffset);
  }

  // The selected element's control number, when the selection is one.
  bool SelectedControl(size_t& control) const {
    web::HtmlDocument* doc = m_edit.Document();
    if (!doc || doc->SelectionType() != web::HtmlSelectionType::Control) return false;
    web::HtmlRange* range = doc->CreateRange();
    if (!range) return false;
    const bool found = range->ControlCount() > 0 && doc->ControlIndex(range->ControlItem(0), control);
    // The range comes with a reference of its own, given back here whether or not the control was
    // found.
    range->Release();
    return found;
  }

  // The caret's rectangle in client coordinates; false when there is no collapsed selection.
  bool CaretRect(RECT& rc) const {
    size_t ar = 0, ao = 0, fr = 0, fo = 0;
    // The order counts: SelectionRuns fills in the focus place that EditCaretRect then measures.
    // The result is in page coordinates until the scroll offset is taken off.
    if (!m_page || !SelectionRuns(ar, ao, fr, fo) || !m_page->EditCaretRect(fr, fo, rc)) return false;
    OffsetRect(&rc, -m_scrollX, -m_scrollY);
    // A bar of two pixels reads better than one on a light page.
    rc.right = std::max(rc.right, rc.left + 2);
    return true;
  }

  void PaintEditMarks(HDC dc) {
    size_t ar = 0, ao = 0, fr = 0, fo = 0, control = 0;
    RECT rc{};
    if (SelectionRuns(ar, ao, fr, fo)) {
      if (ar != fr || ao != fo) {
        for (RECT r : m_page->EditSelectionRects(ar, ao, fr, fo)) {
          OffsetRect(&r, -m_scrollX, -m_scrollY);
          // Inverting keeps the text under the selection readable without drawing it again.
          InvertRect(dc, &r);
        }
      } else if (m_caretShown && m_caretFocused && GetFocus() == m_hwnd && CaretRect(rc)) {
        PatBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, DSTINVERT);
      }
    } else if (SelectedControl(control) && m_page->EditControlRect(control, rc)) {
      // A selected picture, rule or table is framed, a little outside its box.
      OffsetRect(&rc, -m_scrollX, -m_scrollY);
      InflateRect(&rc, 2, 2);
      HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
      FrameRect(dc, &rc, frame);
      InflateRect(&rc, -1, -1);
      FrameRect(dc, &rc, frame);
      DeleteObject(frame);
    }
  }

  void InvalidateCaret() {
    RECT rc{};
    if (CaretRect(rc)) InvalidateRect(m_hwnd, &rc, FALSE);
  }

  // The caret moved, the document changed or the focus came or went: the caret shows at once
  // (blinking again from its lit half) while the window has the focus, and a key keeps it in view.
  void CaretMoved(bool scrollToCaret, bool focused = true) {
    const bool blink = focused && m_edit.Editable() && GetFocus() == m_hwnd;
    m_caretShown = true;
    m_caretFocused = focused;
    // Setting the running timer again restarts its period, so the caret stays lit while keys keep
    // coming.
    if (blink) SetTimer(m_hwnd, kCaretTimer, GetCaretBlinkTime(), nullptr);
    else KillTimer(m_hwnd, kCaretTimer);
    RECT rc{}, client{};
    if (scrollToCaret && blink && CaretRect(rc)) {
      GetClientRect(m_hwnd, &client);
      int dx = 0, dy = 0;
      // The scroll is just enough to show the caret: with a client height of 400 and a caret from
      // 390 to 410, the page moves by 10.
      if (rc.top < 0) dy = rc.top;
      else if (rc.bottom > client.bottom) dy = rc.bottom - client.bottom;
      if (rc.left < 0) dx = rc.left;
      else if (rc.right > client.right) dx = rc.right - client.right;
      if (dx || dy) ScrollBy(dx, dy);
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
  }

  // A press: a picture, rule or table frame under it is selected whole, else the caret goes to
  // the nearest character (Shift keeps the anchor and extends); holding the button drags.
  void EditPress(int x, int y, bool shift) {
    web::HtmlDocument* doc = m_edit.Document();
    if (!m_page || !doc) return;
    const int px = x + m_scrollX, py = y + m_scrollY;
    size_t control = 0, run = 0, offset = 0;
    // With Shift the press extends the text selection, so elements under the mouse are passed
    // over. A selected element returns before the capture, and no drag starts from it.
    if (!shift && m_page->EditControlAt(px, py, control)) {
      if (web::HtmlNode* element = doc->ControlNode(control)) {
        doc->SelectElement(element);
        return;
      }
    }
    if (!m_page->EditPointAt(px, py, run, offset)) return;
    const web::HtmlPoint point = doc->RunPoint(run, offset);
    if (!point.node) return;
    if (shift && doc->SelectionType() != web::HtmlSelectionType::Control) doc->ExtendSelection(point);
    else doc->SetCaret(point);
    SetCapture(m_hwnd);
    m_pressed = true;
  }

  // The mouse past the window's edge scrolls the page that way (farther out, faster) and keeps
  // scrolling on a timer while the button is held there; the selection follows to the edge.
  void EditDrag(int x, int y) {
    web::HtmlDocument* doc = m_edit.Document();
    size_t run = 0, offset = 0;
    if (!m_page || !doc || doc->SelectionType() == web::HtmlSelectionType::Control) return;
    // Stored unclamped, so the timer repeats the drag at the same distance from the edge and hence
    // the same speed.
    m_dragAt = POINT{x, y};
    RECT client{};
    GetClientRect(m_hwnd, &client);
    // How far a value lies outside the window, 0 inside. For a height of 400, 399 gives 0, 400
    // gives 1 and -5 gives -5.
    auto beyond = [](int v, int low, int high) { return v < low ? v - low : v >= high ? v - high + 1 : 0; };
    const int dx = beyond(x, 0, client.right), dy = beyond(y, 0, client.bottom);
    if (dx || dy) {
      const int oldX = m_scrollX, oldY = m_scrollY;
      ScrollBy(std::clamp(dx, -kLine * 4, kLine * 4), std::clamp(dy, -kLine * 4, kLine * 4));
      // The timer runs on while the page still moves; at the end of the page it stops, as there is
      // nothing more to scroll to.
      if (oldX != m_scrollX || oldY != m_scrollY) SetTimer(m_hwnd, kDragScrollTimer, 50, nullptr);
      else KillTimer(m_hwnd, kDragScrollTimer);
      // The point is brought back to the last visible pixel, so the selection ends at the edge of
      // the view that has just been scrolled.
      x = std::clamp(x, 0, std::max(0, (int)client.right - 1));
      y = std::clamp(y, 0, std::max(0, (int)client.bottom - 1));
    } else {
      KillTimer(m_hwnd, kDragScrollTimer);
    }
    if (!m_page->EditPointAt(x + m_scrollX, y + m_scrollY, run, offset)) return;
    const web::HtmlPoint point = doc->RunPoint(run, offset);
    if (point.node) doc->ExtendSelection(point);
  }

  // A double click selects the word it landed on.
  void EditSelectWord() {
    web::HtmlDocument* doc = m_edit.Document();
    if (!doc || doc->SelectionType() == web::HtmlSelectionType::Control) return;
    if (!doc->SelectWordAt(doc->Focus())) return;
    // The word stays as chosen: moving on with the button held does not drag from it.
    if (GetCapture() == m_hwnd) ReleaseCapture();
    m_pressed = false;
    CaretMoved(false);
  }

  // Up and Down: the caret goes to the laid-out line above or below, as near as it can to the
  // column it started from (kept over a run of such keys); Shift extends the selection.
  bool EditLineMove(bool down, bool shift) {
    web::HtmlDocument* doc = m_edit.Document();
    size_t ar = 0, ao = 0, fr = 0, fo = 0, run = 0, offset = 0;
    RECT caret{};
    // False hands the key on to the edit session and then to page scrolling. Further down true is
    // returned even without a next line, so Up on the first line does not scroll.
    if (!m_page || !doc || !SelectionRuns(ar, ao, fr, fo) || !m_page->EditCaretRect(fr, fo, caret)) return false;
    if (m_lineX < 0) m_lineX = caret.left;
    if (!m_page->EditPointOnNextLine(m_lineX, caret.top, caret.bottom, down, run, offset)) return true;
    const web::HtmlPoint point = doc->RunPoint(run, offset);
    if (!point.node) return true;
    const int keep = m_lineX;
    if (shift) doc->ExtendSelection(point);
    else doc->SetCaret(point);
    // Put back after the selection calls, so that the column outlasts whatever they set off.
    m_lineX = keep;
    return true;
  }

  void MouseMove(int x, int y) {
    if (!m_page) return;
    if (m_page->MouseMove(x + m_scrollX, y + m_scrollY, x, y)) InvalidateRect(m_hwnd, nullptr, FALSE);
    const std::string link = Utf8ToGbk(m_page->LinkAt(x + m_scrollX, y + m_scrollY, x, y));
    // The parent hears of it when the link under the mouse changes, not on each move; leaving a
    // link sends an empty text.
    if (link != m_status) {
      m_status = link;
      NMWEBBROWSER nm{};
      nm.text = m_status.c_str();
      Notify(WBN_STATUSTEXTCHANGE, nm);
    }
  }

  void Drag(int x, int y) {
    if (!m_page) return;
    const POINT at{x + m_scrollX, y + m_scrollY};
    // A small tremble stays a click: 2 across and 1 down is 3 and ignored, 3 and 1 is 4 and starts
    // the drag. After that m_dragged is set, and coming back close to the start still selects.
    if (!m_dragged && std::abs(at.x - m_pressAt.x) + std::abs(at.y - m_pressAt.y) < 4) return;
    m_dragged = true;
    m_page->Select(m_pressAt, at);
    InvalidateRect(m_hwnd, nullptr, FALSE);
  }

  void KeyDown(UINT vk) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    switch (vk) {
      case VK_UP: ScrollBy(0, -kLine); break;
      case VK_DOWN: ScrollBy(0, kLine); break;
      case VK_LEFT: ScrollBy(-kLine, 0); break;
      case VK_RIGHT: ScrollBy(kLine, 0); break;
      case VK_PRIOR: ScrollBy(0, -std::max(kLine, (int)rc.bottom - kLine)); break;
      case VK_NEXT: ScrollBy(0, std::max(kLine, (int)rc.bottom - kLine)); break;
      case VK_HOME: ScrollBy(0, -m_scrollY); break;
      case VK_END: ScrollBy(0, 1 << 24); break;
      case VK_F5: Refresh(); break;
      case VK_BACK:
        // In a form field Backspace deletes a character; elsewhere it goes back in the history.
        if (m_page && m_page->HasFocusedField()) {
          m_page->Backspace();
          InvalidateRect(m_hwnd, nullptr, FALSE);
        } else {
          GoBack();
        }
        break;
      case 'A':
        if (ctrl) SelectAll();
        break;
      case 'C':
        if (ctrl) Copy();
        break;
      default: break;
    }
  }

  void Char(unsigned char c) {
    if (!m_page || !m_page->HasFocusedField()) return;
    if (c == '\r') {
      m_page->Enter();
      InvalidateRect(m_hwnd, nullptr, FALSE);
      // Enter may have submitted a form through SubmitForm; the request runs now that the page's
      // method has returned.
      RunPendingLink();
      return;
    }
    // Control characters are no text. Backspace arrives here too, but KeyDown has already dealt
    // with it.
    if (c < 0x20 || c == 0x7F) return;
    // A double-byte character comes as two characters: the lead byte waits for its trail.
    if (m_leadByte) {
      // Example: 0xC4 is held back, and when 0xE3 follows, the two are converted together as one
      // character.
      const char pair[2] = {(char)m_leadByte, (char)c};
      m_leadByte = 0;
      m_page->TypeText(GbkToUtf8(std::string_view(pair, 2)));
    } else if (c >= 0x81 && c <= 0xFE) {
      m_leadByte = c;
      return;
    } else {
      const char one = (char)c;
      m_page->TypeText(std::string_view(&one, 1));
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
  }

  void RunPendingLink() {
    if (!m_pendingLink) return;
    Request r = std::move(*m_pendingLink);
    // Cleared before Go, whose events may lead back here; the same link is not followed twice.
    m_pendingLink.reset();
    Go(r);
  }

  HRESULT GoToHistory(int index) {
    if (index < 0 || index >= (int)m_history.size()) return S_FALSE;
    Request r;
    r.url = m_history[(size_t)index];
    r.historyIndex = index;
    if (BeforeNavigate(r)) return S_OK;
    // Entries that differ in their fragment alone are the same document, so the page just scrolls.
    // For a real load m_index is left for Show to move, and a load that brings no page leaves the
    // place in the history unchanged.
    if (web::WithoutFragment(r.url) == web::WithoutFragment(m_location) && m_page) {
      m_index = index;
      m_location = r.url;
      ScrollToAnchor(web::FragmentOf(r.url));
      CommandStates();
      return S_OK;
    }
    Load(r);
    return S_OK;
  }

  void AddHistory(const std::string& url) {
    // A new address cuts off the way forward: with A, B, C and the index at A, adding D leaves A,
    // D.
    if (m_index + 1 < (int)m_history.size()) m_history.resize((size_t)m_index + 1);
    m_history.push_back(url);
    // The list is bounded: the oldest entries go.
    if (m_history.size() > 100) m_history.erase(m_history.begin());
    m_index = (int)m_history.size() - 1;
  }

  void CommandStates() {
    const struct {
      int command;
      BOOL now;
      BOOL* told;
    } states[] = {{CSC_NAVIGATEBACK, CanGoBack(), &m_backState}, {CSC_NAVIGATEFORWARD, CanGoForward(), &m_forwardState}};
    for (const auto& state : states) {
      // Each command is reported when it differs from what the parent was last told. The new state
      // is stored before the event goes out, so a call back into here does not repeat it.
      if (state.now == *state.told) continue;
      *state.told = state.now;
      NMWEBBROWSER nm{};
      nm.command = state.command;
      nm.enable = state.now;
      Notify(WBN_COMMANDSTATECHANGE, nm);
    }
  }

  HWND m_hwnd;
  std::shared_ptr<web::Inbox> m_inbox;
  std::shared_ptr<std::atomic<bool>> m_cancel;
  std::unique_ptr<HtmlPage> m_page;
  // The session reports back through these two: the first rebuilds the page after a change to the
  // document, the second follows the caret and tells the parent.
  web::EditSession m_edit{[this] { ShowEdited(); }, [this] { EditStateChanged(); }};
  std::unique_ptr<Request> m_pendingPage, m_pendingLink;
  // Pairs of address and bytes waiting for ApplyLocalImages, empty bytes for a picture that
  // failed.
  std::vector<std::pair<std::string, std::string>> m_localImages;
  std::deque<web::FetchJob> m_waiting;
  std::map<std::string, std::string> m_imageCache, m_sheets;  // this page's pictures and sheets
  size_t m_imageCacheBytes = 0;
  int m_sheetsWaiting = 0;
  // Transfers begun whose answers have not been taken yet, cancelled ones included.
  int m_running = 0;
  std::string m_location, m_title, m_source, m_sourceCharset, m_status, m_refreshTarget;
  std::vector<std::string> m_history;
  // The entry shown, or -1 while the history is empty.
  int m_index = -1;
  // Stamped on each job and moved on with each new load; an answer with another number is dropped.
  unsigned m_serial = 0;
  bool m_offline = false;
  bool m_busy = false, m_allSelected = false;
  BOOL m_backState = FALSE, m_forwardState = FALSE;
  int m_zoom = 2;
  int m_scrollX = 0, m_scrollY = 0;
  // The first half of a GBK character typed into a field, 0 when none is waiting.
  unsigned char m_leadByte = 0;
  bool m_pressed = false, m_dragged = false;
  POINT m_dragAt{};   // where an edit drag's mouse last was, in client coordinates
  int m_lineX = -1;   // the page column Up and Down keep; -1 until one of them moves
  bool m_caretShown = true;    // the lit half of the caret's blink
  bool m_caretFocused = true;  // false from the focus's leaving until it comes back
  POINT m_pressAt{};
  int m_calls = 0;
  bool m_dead = false;
};

LRESULT CALLBACK BrowserProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    // The first extra slot of the window owns the object. Messages that come before this find no
    // state and get the default handling.
    SetWindowLongPtr(hwnd, 0, (LONG_PTR) new Browser(hwnd));
    return DefWindowProc(hwnd, msg, wp, lp);
  }
  Browser* browser = ControlState<Browser>(hwnd);
  if (!browser) return DefWindowProc(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // The slot is emptied before the object may be deleted, so messages still to come cannot reach
    // freed memory.
    SetWindowLongPtr(hwnd, 0, 0);
    browser->WindowGone();
    return DefWindowProc(hwnd, msg, wp, lp);
  }
  return browser->Proc(msg, wp, lp);
}

}  // namespace

void SetWebBrowsersStartOffline(BOOL offline) { g_startOffline = offline != FALSE; }

// CS_DBLCLKS is needed: without it the window gets no WM_LBUTTONDBLCLK, and a double click selects
// no word.
void RegisterWebBrowserClass() { RegisterControlClass(WC_WEBBROWSER, BrowserProc, CS_DBLCLKS, IDC_ARROW); }

IWebBrowser2* WebBrowserOf(HWND hwnd) {
  char name[64] = {};
  // The class name is checked first because another window could answer the same message number
  // with any value, which would then be used as a pointer. The pointer returned is borrowed and
  // ends with the window.
  if (!hwnd || !GetClassName(hwnd, name, (int)sizeof name) || strcmp(name, WC_WEBBROWSER) != 0) return nullptr;
  return reinterpret_cast<IWebBrowser2*>(SendMessage(hwnd, WBM_GETBROWSER, 0, 0));
}

}  // namespace platform
