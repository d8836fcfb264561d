#pragma once
// The layer's web browser control: a child window of class WC_WEBBROWSER that shows HTML pages
// (parsed by gumbo, laid out and drawn by litehtml with the layer's fonts on its DCs). It loads
// "file:", "res:" and "about:blank" addresses at once and "http:"/"https:" pages and images on a
// worker thread through libcurl; other schemes are refused. Pages never run scripts.
//
// Its events reach the parent as WM_NOTIFY with an NMWEBBROWSER; its browser interface (shaped
// like IWebBrowser2, but a plain object owned by the window: no reference counting) comes from
// WBM_GETBROWSER. Addresses and texts given and reported are GBK, as the program's texts are.
#include <string>

#include "win32/Com.h"
#include "win32/WinUser.h"

#define WC_WEBBROWSERA "QvWebBrowser"
#define WC_WEBBROWSER WC_WEBBROWSERA

// Returns the window's IWebBrowser2 (valid while the window lives).
#define WBM_GETBROWSER (WM_USER + 0x0B00)

// Notification codes.
#define WBN_FIRST (0U - 2900U)
#define WBN_BEFORENAVIGATE2 (WBN_FIRST - 0)    // set cancel to stop the navigation
#define WBN_NAVIGATECOMPLETE2 (WBN_FIRST - 1)
#define WBN_DOCUMENTCOMPLETE (WBN_FIRST - 2)
#define WBN_TITLECHANGE (WBN_FIRST - 3)        // text: the new title
#define WBN_NAVIGATEERROR (WBN_FIRST - 4)      // statusCode; set cancel to keep the error page away
#define WBN_NEWWINDOW2 (WBN_FIRST - 5)         // a link with a target of its own; cancel drops it
#define WBN_COMMANDSTATECHANGE (WBN_FIRST - 6) // command (CSC_*), enable
#define WBN_STATUSTEXTCHANGE (WBN_FIRST - 7)   // text: the link under the mouse, or empty
#define WBN_UPDATEUI (WBN_FIRST - 8)           // the editable document's tree, selection or states changed

#define CSC_NAVIGATEFORWARD 1
#define CSC_NAVIGATEBACK 2

// Flags of Navigate.
#define navNoHistory 0x2
#define navNoReadFromCache 0x4

// Status codes of WBN_NAVIGATEERROR besides the HTTP ones (400 and above).
#define WBE_REFUSED_SCHEME (-1)   // not http, https, file, res or about
#define WBE_NOT_FOUND (-2)        // a local file or resource that does not exist
#define WBE_CONNECT (-3)          // the server could not be reached or the transfer failed
#define WBE_TOO_LARGE (-4)        // the answer passed the size limit
#define WBE_OFFLINE (-5)          // a network address while the control is offline
#define WBE_TIMEOUT (-6)

struct NMWEBBROWSER {
  NMHDR hdr;
  LPCSTR url;          // the address concerned
  DWORD flags;
  LPCSTR targetFrame;
  const BYTE* postData;  // form bytes of a posted navigation, else null
  int postLength;
  LPCSTR headers;
  LPCSTR text;         // title or status text
  long statusCode;
  int command;
  BOOL enable;
  BOOL cancel;         // the parent's answer
};

// Commands of ExecWB.
#define OLECMDID_SAVEAS 4
#define OLECMDID_COPY 12
#define OLECMDID_SELECTALL 17
#define OLECMDID_ZOOM 19
#define OLECMDID_REFRESH 22
#define OLECMDID_STOP 23

namespace platform::web {
class HtmlDocument;
}

class IWebBrowser2 {
 public:
  // url may be relative to the page shown; postData (with postLength bytes) makes a POST.
  virtual HRESULT Navigate(LPCSTR url, DWORD flags = 0, LPCSTR targetFrame = nullptr, const BYTE* postData = nullptr,
                           int postLength = 0, LPCSTR headers = nullptr) = 0;
  // Shows an HTML text as the page at baseUrl (GBK unless the text names its charset).
  virtual HRESULT LoadHtml(const std::string& html, LPCSTR baseUrl) = 0;
  virtual HRESULT GoBack() = 0;
  virtual HRESULT GoForward() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Refresh() = 0;
  virtual BOOL CanGoBack() const = 0;
  virtual BOOL CanGoForward() const = 0;
  virtual std::string LocationURL() const = 0;
  virtual std::string LocationName() const = 0;  // the page title, or the address without one
  virtual BOOL Busy() const = 0;
  virtual BOOL Offline() const = 0;
  virtual void SetOffline(BOOL offline) = 0;
  // Zoom 0 (smallest) to 4 (largest); 2 is the normal size.
  virtual int Zoom() const = 0;
  virtual void SetZoom(int level) = 0;
  // Copies the selected text (all of the page's text after Select all) to the clipboard.
  virtual BOOL Copy() = 0;
  virtual void SelectAll() = 0;
  virtual std::string SelectedText() const = 0;
  // OLECMDID_*: zoom takes value as the level and returns the level in effect.
  virtual HRESULT ExecWB(int command, int value, int* result) = 0;
  // The text of the page, and the bytes it was loaded from.
  virtual std::string DocumentText() const = 0;
  virtual std::string DocumentSource() const = 0;
  // The link address under a client point, or empty.
  virtual std::string LinkAt(POINT client) const = 0;
  // Width and height of the laid-out page.
  virtual SIZE PageSize() const = 0;
  // Whether a text field of the page has the keyboard (typed characters go into it).
  virtual BOOL HasFocusedField() const = 0;
  // The page as an editable document (a new reference), made from the page shown when first
  // asked for and kept until another page is shown. While it lives the control draws it, again
  // after each change, tells its parent WBN_UPDATEUI, and in design mode gives it the keys.
  virtual platform::web::HtmlDocument* EditableDocument() = 0;

 protected:
  ~IWebBrowser2() = default;
};

namespace platform {
void RegisterWebBrowserClass();
// Whether controls created from now on start offline (tests keep them off the network).
void SetWebBrowsersStartOffline(BOOL offline);
// The browser interface of a control window, or null for any other window.
IWebBrowser2* WebBrowserOf(HWND hwnd);
}  // namespace platform
