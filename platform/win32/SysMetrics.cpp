// System metrics, colours and parameters: the classic Windows XP values, one monitor that is
// the layer's desktop.
#include <cstring>

#include "win32/WinGdi.h"
#include "win32/user/UserState.h"

using namespace platform::user;

namespace {

// The guard is held while the desktop window's rectangle is read, and the size goes back by value,
// so callers keep no reference into the window. Edges are subtracted: a rectangle from 0,0 to
// 1024,768 gives 1024 by 768. Nothing is cached, so each call sees the rectangle as it is then.
SIZE ScreenSize() {
  UserGuard lock;
  const RECT& r = DesktopWnd()->rcWindow;
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The colour table is indexed by the COLOR_ constants, so the order of the entries matters: entry
// 5 (COLOR_WINDOW) is white and entry 15 (COLOR_BTNFACE) is 212, 208, 200. The bound 31 is
// repeated in the functions below and must change together with both arrays.
struct Colors {
  COLORREF value[31] = {
      RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
      RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
      RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
      RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
      RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
      RGB(236, 233, 216)};
  // Filled on demand: null means no brush has been made for the entry's present colour.
  HBRUSH brush[31] = {};
  // Guards both arrays, so a brush and the colour it was made from change together. It is not
  // recursive: code holding it must not call back into the colour functions.
  std::mutex mutex;
};

// Made on first use and never deleted, so colours can still be asked for while other static
// objects are being destroyed at exit.
Colors& SysColors() {
  static Colors* c = new Colors;
  return *c;
}

}  // namespace

// Screen sizes come from the desktop window at the time of the call; the rest are constants. An
// unknown index gives 0, which a caller cannot tell from a metric that really is 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXIMIZED:
    // A maximized window hangs its 4 pixel frame over both screen edges, hence 8 more: a 1024
    // pixel screen gives 1032, and 1036 for the largest tracking width.
    case SM_CXMAXTRACK: return ScreenSize().cx + (index == SM_CXMAXIMIZED ? 8 : index == SM_CXMAXTRACK ? 12 : 0);
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXIMIZED:
    case SM_CYMAXTRACK: return ScreenSize().cy + (index == SM_CYMAXIMIZED ? 8 : index == SM_CYMAXTRACK ? 12 : 0);
    // The client height of a maximized window: the screen less the 19 pixel caption, so 768 gives
    // 749.
    case SM_CYFULLSCREEN: return ScreenSize().cy - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    // One more than the caption height of 18 in SPI_GETNONCLIENTMETRICS, because the metric counts
    // a border line too; keep the two in step.
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return 15;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_DBCSENABLED:
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
    case SM_NETWORK: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_SWAPBUTTON:
    case SM_DEBUG:
    case SM_MENUDROPALIGNMENT:
    case SM_REMOTESESSION:
    case SM_CLEANBOOT:
    case SM_SHOWSOUNDS:
    case SM_ARRANGE: return 0;
  }
  return 0;
}

DWORD GetSysColor(int index) {
  Colors& c = SysColors();
  std::lock_guard<std::mutex> lock(c.mutex);
  // An index outside 0 to 30 gives 0, the same value as black.
  return index >= 0 && index < 31 ? c.value[index] : 0;
}

// The brush belongs to the table and is shared by all callers, so they must not delete it. It is
// made under the lock, so two threads asking at once get the same one.
HBRUSH GetSysColorBrush(int index) {
  Colors& c = SysColors();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (index < 0 || index >= 31) return nullptr;
  if (!c.brush[index]) c.brush[index] = CreateSolidBrush(c.value[index]);
  return c.brush[index];
}

BOOL SetSysColors(int count, const INT* elements, const COLORREF* values) {
  {
    Colors& c = SysColors();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (int i = 0; i < count; ++i) {
      int e = elements[i];
      // A bad index is skipped and the other elements still apply. If an element is listed twice,
      // the later value wins.
      if (e < 0 || e >= 31) continue;
      c.value[e] = values[i];
      // The cached brush has the old colour; dropping it makes the next GetSysColorBrush create
      // one in the new colour.
      if (c.brush[e]) {
        DeleteObject(c.brush[e]);
        c.brush[e] = nullptr;
      }
    }
  }
  // Sent after the inner block has released the mutex: a window that answers by calling
  // GetSysColor would otherwise block on it.
  SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

// Answers queries only: an action not listed, including those that set something, returns FALSE.
// For plain numbers and flags a null pointer still returns TRUE with nothing written, while the
// structure queries refuse it.
BOOL SystemParametersInfo(UINT action, UINT, PVOID pv, UINT) {
  auto setInt = [&](int v) {
    if (pv) *(int*)pv = v;
    return TRUE;
  };
  auto setBool = [&](BOOL v) {
    if (pv) *(BOOL*)pv = v;
    return TRUE;
  };
  switch (action) {
    case SPI_GETWORKAREA:
      if (pv) {
        // No taskbar is taken off, so the work area is the whole screen, as in GetMonitorInfo.
        SIZE s = ScreenSize();
        *(RECT*)pv = RECT{0, 0, s.cx, s.cy};
      }
      return TRUE;
    case SPI_GETBORDER: return setInt(1);
    case SPI_GETWHEELSCROLLLINES: return setInt(3);
    case SPI_GETKEYBOARDDELAY: return setInt(1);
    case SPI_GETKEYBOARDSPEED: return setInt(31);
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT: return setInt(4);
    case SPI_GETMOUSEHOVERTIME:
    case SPI_GETMENUSHOWDELAY: return setInt(400);
    case SPI_GETCARETWIDTH: return setInt(1);
    case SPI_GETFOREGROUNDLOCKTIMEOUT: return setInt(200000);
    case SPI_GETBEEP:
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETKEYBOARDCUES:
    case SPI_GETSHOWIMEUI:
    // Keyboard cues are the one setting of this group that is off.
    case SPI_GETICONTITLEWRAP: return setBool(action == SPI_GETKEYBOARDCUES ? FALSE : TRUE);
    case SPI_GETFONTSMOOTHING:
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETHOTTRACKING:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
    case SPI_GETUIEFFECTS:
    case SPI_GETSCREENSAVEACTIVE:
    case SPI_GETSCREENREADER:
    case SPI_GETKEYBOARDPREF:
    case SPI_GETLOWPOWERACTIVE:
    case SPI_GETSCREENSAVERRUNNING:
    case SPI_GETACTIVEWINDOWTRACKING:
    case SPI_GETMENUDROPALIGNMENT: return setBool(FALSE);
    case SPI_ICONHORIZONTALSPACING:
    case SPI_ICONVERTICALSPACING: return setInt(75);
    case SPI_GETNONCLIENTMETRICS: {
      if (!pv) return FALSE;
      auto* m = (NONCLIENTMETRICSA*)pv;
      // The caller's cbSize is kept across the clearing and put back.
      UINT size = m->cbSize;
      memset(m, 0, sizeof *m);
      m->cbSize = size;
      m->iBorderWidth = 1;
      m->iScrollWidth = m->iScrollHeight = 16;
      m->iCaptionWidth = m->iCaptionHeight = 18;
      m->iSmCaptionWidth = 12;
      m->iSmCaptionHeight = 14;
      m->iMenuWidth = m->iMenuHeight = 18;
      for (LOGFONTA* f : {&m->lfCaptionFont, &m->lfSmCaptionFont, &m->lfMenuFont, &m->lfStatusFont, &m->lfMessageFont}) {
        // A negative height asks for the character height without internal leading: 12 pixels is 9
        // points at 96 dpi.
        f->lfHeight = -12;
        // The address comparison picks out the main caption font, the only bold one of the five.
        f->lfWeight = f == &m->lfCaptionFont ? FW_BOLD : FW_NORMAL;
        f->lfCharSet = GB2312_CHARSET;
        strcpy(f->lfFaceName, "宋体");
      }
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT: {
      if (!pv) return FALSE;
      auto* f = (LOGFONTA*)pv;
      memset(f, 0, sizeof *f);
      f->lfHeight = -12;
      f->lfWeight = FW_NORMAL;
      f->lfCharSet = GB2312_CHARSET;
      strcpy(f->lfFaceName, "宋体");
      return TRUE;
    }
  }
  return FALSE;
}

namespace {
const HMONITOR kMonitor = ValueToHandle<HMONITOR>(0x00010001);
}

// With a single monitor the arguments do not matter: even a point off the screen, or a flag asking
// for null in that case, gets this handle.
HMONITOR MonitorFromWindow(HWND, DWORD) { return kMonitor; }
HMONITOR MonitorFromPoint(POINT, DWORD) { return kMonitor; }
HMONITOR MonitorFromRect(LPCRECT, DWORD) { return kMonitor; }

BOOL GetMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
  // Only the handle the functions above give out is accepted.
  if (monitor != kMonitor || !info) return FALSE;
  SIZE s = ScreenSize();
  info->rcMonitor = info->rcWork = RECT{0, 0, s.cx, s.cy};
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}
