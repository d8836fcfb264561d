// Message boxes drawn by the layer: a modal window with the text, an icon mark and its buttons.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win32/ErrorApi.h"
#include "win32/MessageBoxText.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

// Shows a modal message box and runs its own message loop until a button is chosen. MessageBoxEx
// builds a Box on its stack, lets LayOut measure the text and place the buttons, creates the
// window and hangs the Box on it as a property. BoxProc finds the Box through that property, and
// mouse, keyboard and close messages all end in Finish, which stores the answer and sets the flag
// the loop tests. The Box must outlive the property, so the property is removed before
// MessageBoxEx returns.
struct BoxButton {
  int id;
  const char* text;
  RECT rc{};
};

struct Box {
  HWND hwnd = nullptr;
  HWND owner = nullptr;
  std::string text;
  UINT type = 0;
  std::vector<BoxButton> buttons;
  int focus = 0;  // index of the button Enter presses
  // Index of the button the mouse went down on, -1 when there is none. PaintBox draws that one
  // pushed in.
  int pressed = -1;
  RECT textRect{};
  bool done = false;
  int result = 0;
};

// The box a window shows hangs on the window itself: a lookup through per-thread state read that
// state after the thread had destroyed it, when a thread left inside a box's loop (its windows
// are destroyed last, after its thread-local objects).
constexpr char kBoxProperty[] = "QvMessageBox";

// Captions are indexed from zero while button ids start at 1, so IDOK (1) reads caption 0 and
// IDCANCEL (2) caption 1.
BoxButton Button(int id) { return {id, ::MB_GetString((UINT)id - 1)}; }

std::vector<BoxButton> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {Button(IDOK), Button(IDCANCEL)};
    case MB_ABORTRETRYIGNORE: return {Button(IDABORT), Button(IDRETRY), Button(IDIGNORE)};
    case MB_YESNOCANCEL: return {Button(IDYES), Button(IDNO), Button(IDCANCEL)};
    case MB_YESNO: return {Button(IDYES), Button(IDNO)};
    case MB_RETRYCANCEL: return {Button(IDRETRY), Button(IDCANCEL)};
  }
  // MB_OK and any type value without a case above get a lone OK, so a box has at least one button.
  // BoxProc relies on that when it reads buttons[0] and takes the focus modulo the button count.
  return {Button(IDOK)};
}

// What Escape and the close box answer: Cancel where there is one; a lone OK otherwise.
int CancelId(const Box& b) {
  for (const BoxButton& bt : b.buttons)
    if (bt.id == IDCANCEL) return IDCANCEL;
  // Zero means the box has no cancelling answer, as with MB_YESNO. Finish ignores it, so Escape
  // and the close box then leave the box open.
  return b.buttons.size() == 1 ? b.buttons[0].id : 0;
}

Box* BoxOf(HWND hwnd) { return static_cast<Box*>(GetProp(hwnd, kBoxProperty)); }

// Only records the answer. The window stays until the loop in MessageBoxEx sees done and closes
// it, so the Box is still valid when BoxProc returns from here.
void Finish(Box& b, int id) {
  if (!id) return;
  b.result = id;
  b.done = true;
}

int ButtonAt(const Box& b, POINT client) {
  for (size_t i = 0; i < b.buttons.size(); ++i)
    if (InRect(b.buttons[i].rc, client)) return (int)i;
  return -1;
}

void PaintBox(HWND hwnd, Box& b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Fills the whole client area itself, because BoxProc answers WM_ERASEBKGND without erasing
  // anything.
  FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  if (b.type & MB_ICONMASK) {
    // A round mark in the icon's colour, with its sign: stop, question, warning, information.
    UINT icon = b.type & MB_ICONMASK;
    COLORREF c = icon == MB_ICONHAND ? RGB(255, 0, 0) : icon == MB_ICONEXCLAMATION ? RGB(255, 204, 0) : RGB(0, 0, 255);
    HBRUSH brush = CreateSolidBrush(c);
    HGDIOBJ ob = SelectObject(dc, brush);
    Ellipse(dc, 12, 12, 44, 44);
    // The brush has to leave the device context before it is deleted, since GDI does not allow
    // deleting a selected object.
    SelectObject(dc, ob);
    DeleteObject(brush);
    const char* sign = icon == MB_ICONHAND ? "X" : icon == MB_ICONQUESTION ? "?" : icon == MB_ICONEXCLAMATION ? "!" : "i";
    SetTextColor(dc, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    RECT ir{12, 12, 44, 44};
    DrawText(dc, sign, 1, &ir, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT tr = b.textRect;
  // Font and format flags match those LayOut measured with. A difference would wrap the text at
  // other places than the rectangle was sized for.
  DrawText(dc, b.text.c_str(), (int)b.text.size(), &tr, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  for (size_t i = 0; i < b.buttons.size(); ++i) {
    RECT r = b.buttons[i].rc;
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | ((int)i == b.pressed ? DFCS_PUSHED : 0));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // No DT_NOPREFIX here, unlike the text above: the & in a caption underlines its mnemonic
    // letter instead of being shown.
    DrawText(dc, b.buttons[i].text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if ((int)i == b.focus) {
      RECT f{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
      DrawFocusRect(dc, &f);
    }
  }
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

// The mnemonic is the character after the first & of a caption, compared without case: "是(&Y)"
// answers to both y and Y. Captions without an & are passed over.
int MnemonicButton(const Box& b, BYTE ch) {
  for (size_t i = 0; i < b.buttons.size(); ++i) {
    const char* amp = strchr(b.buttons[i].text, '&');
    if (amp && toupper((unsigned char)amp[1]) == toupper(ch)) return (int)i;
  }
  return -1;
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Box* b = BoxOf(hwnd);
  // No property means the window is still being created or Closer has already detached the box, so
  // the message gets default handling.
  if (!b) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // Destroyed from outside the box's loop (its thread ending): the loop ends with Cancel.
      RemoveProp(hwnd, kBoxProperty);
      // Tells Closer that the window is already gone, so it does not destroy it a second time.
      b->hwnd = nullptr;
      // A box without a cancelling answer takes its first button, Yes for MB_YESNO. Passing 0 to
      // Finish would leave the loop running without a window.
      Finish(*b, CancelId(*b) ? CancelId(*b) : b->buttons[0].id);
      break;
    case WM_PAINT: PaintBox(hwnd, *b); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE: Finish(*b, CancelId(*b)); return 0;
    case WM_LBUTTONDOWN:
      b->pressed = ButtonAt(*b, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (b->pressed >= 0) {
        b->focus = b->pressed;
        // With the capture, the button-up arrives here even when the mouse is released outside the
        // window, so pressed is always reset.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP: {
      int at = ButtonAt(*b, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      int was = b->pressed;
      b->pressed = -1;
      ReleaseCapture();
      InvalidateRect(hwnd, nullptr, FALSE);
      // Counts as a click only if the mouse is released over the button it went down on; sliding
      // off first cancels it.
      if (was >= 0 && at == was) Finish(*b, b->buttons[(size_t)at].id);
      return 0;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RETURN:
        case VK_SPACE: Finish(*b, b->buttons[(size_t)b->focus].id); break;
        case VK_ESCAPE: Finish(*b, CancelId(*b)); break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_TAB: {
          int n = (int)b->buttons.size();
          bool back = wParam == VK_LEFT || (wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
          // Adding n - 1 steps back without going negative: with three buttons and focus 0, back
          // gives (0 + 2) % 3 = 2, the last one.
          b->focus = (b->focus + (back ? n - 1 : 1)) % n;
          InvalidateRect(hwnd, nullptr, FALSE);
          break;
        }
      }
      return 0;
    case WM_CHAR: {
      int i = MnemonicButton(*b, (BYTE)wParam);
      if (i >= 0) Finish(*b, b->buttons[(size_t)i].id);
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        Finish(*b, CancelId(*b));
        return 0;
      }
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

const char* BoxClass() {
  // Dialog boxes' own class when the dialog manager has registered it, so a box can be found as
  // one; the layer's private class otherwise.
  WNDCLASS wc{};
  if (GetClassInfo(nullptr, "#32770", &wc)) return "#32770";
  // Registers the private class once; later boxes find it already there.
  if (!GetClassInfo(nullptr, "QvMessageBox", &wc)) {
    wc.lpfnWndProc = BoxProc;
    wc.lpszClassName = "QvMessageBox";
    RegisterClass(&wc);
  }
  return "QvMessageBox";
}

void LayOut(Box& b, int* width, int* height) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int maxText = GetSystemMetrics(SM_CXSCREEN) * 5 / 8;
  RECT tr{0, 0, maxText, 0};
  // DT_CALCRECT draws nothing: it wraps at five eighths of the screen width and writes the size
  // needed back into tr.
  DrawText(dc, b.text.c_str(), (int)b.text.size(), &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  int iconSpace = (b.type & MB_ICONMASK) ? 56 : 12;
  int textW = tr.right - tr.left, textH = std::max<int>(tr.bottom - tr.top, (b.type & MB_ICONMASK) ? 32 : 0);
  const int bw = 75, bh = 23, gap = 6;
  int buttonsW = (int)b.buttons.size() * bw + ((int)b.buttons.size() - 1) * gap;
  // The wider of text and button row decides. Three buttons take 3 * 75 + 2 * 6 = 237, so such a
  // box is at least 261 wide.
  int w = std::max(iconSpace + textW + 18, buttonsW + 24);
  b.textRect = RECT{iconSpace, 16, iconSpace + textW, 16 + (tr.bottom - tr.top)};
  // Centres short text beside the 32-pixel mark: a 13-pixel line moves down by 19 / 2 - 4 = 5 and
  // covers 21 to 34, level with the mark's middle at 28.
  if ((b.type & MB_ICONMASK) && tr.bottom - tr.top < 32) OffsetRectBy(b.textRect, 0, (32 - (tr.bottom - tr.top)) / 2 - 4);
  int y = 16 + textH + 16;
  int x = (w - buttonsW) / 2;
  for (BoxButton& bt : b.buttons) {
    bt.rc = RECT{x, y, x + bw, y + bh};
    x += bw + gap;
  }
  *width = w;
  *height = y + bh + 12;
}

}  // namespace

}  // namespace platform::user

using namespace platform::user;

LPCSTR MB_GetString(UINT index) {
  static const char* const kCaptions[] = {"确定",   "取消",     "中止(&A)", "重试(&R)", "忽略(&I)", "是(&Y)",
                                          "否(&N)", "关闭(&C)", "帮助",     "重试(&T)", "继续(&C)"};
  return index < sizeof kCaptions / sizeof kCaptions[0] ? kCaptions[index] : nullptr;
}

int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD) {
  Box box;
  box.text = text ? text : "";
  box.type = type;
  box.buttons = ButtonsFor(type);
  UINT def = (type & MB_DEFMASK) >> 8;
  // MB_DEFBUTTON2 gives 1, the second button. A default beyond the last button falls back to the
  // first.
  box.focus = def < box.buttons.size() ? (int)def : 0;
  // The owner may be a child window; its top-level window is the one to disable and centre on.
  HWND top = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
  box.owner = top;
  int cw, ch;
  LayOut(box, &cw, &ch);
  RECT r{0, 0, cw, ch};
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  DWORD ex = WS_EX_DLGMODALFRAME | ((type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0);
  // LayOut gives the client size; this grows it by caption and frame to the size CreateWindowEx
  // expects.
  AdjustWindowRectEx(&r, style, FALSE, ex);
  int w = r.right - r.left, h = r.bottom - r.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (top && IsWindowVisible(top)) GetWindowRect(top, &area);
  int x = std::max<int>(0, (area.left + area.right - w) / 2), y = std::max<int>(0, (area.top + area.bottom - h) / 2);

  const char* cls = BoxClass();
  box.hwnd = CreateWindowEx(ex, cls, caption ? caption : "错误", style, x, y, w, h, top, nullptr, nullptr, nullptr);
  if (!box.hwnd) return 0;
  // Set only after creation, so messages sent during creation find no box and get default
  // handling.
  SetProp(box.hwnd, kBoxProperty, (HANDLE)&box);
  if (strcmp(cls, "QvMessageBox") != 0) SetWindowLongPtr(box.hwnd, GWLP_WNDPROC, (LONG_PTR)BoxProc);
  // An owner that was already disabled, for instance by an outer box, must stay disabled when this
  // one closes.
  bool reenable = top && IsWindowEnabled(top);
  // Whatever way the loop is left (a thread ending inside it unwinds through here), the window
  // goes and stops naming the box, and the owner takes input again.
  struct Closer {
    Box& box;
    HWND top;
    bool reenable;
    void Close() {
      // The owner is enabled before the box is destroyed, so that it can take activation back when
      // the box goes.
      if (reenable && IsWindow(top)) EnableWindow(top, TRUE);
      reenable = false;
      if (box.hwnd && IsWindow(box.hwnd)) {
        // Detaching first keeps the WM_NCDESTROY from DestroyWindow away from the Box, so the
        // answer already chosen is not overwritten.
        RemoveProp(box.hwnd, kBoxProperty);
        DestroyWindow(box.hwnd);
      }
      box.hwnd = nullptr;
    }
    ~Closer() { Close(); }
  } closer{box, top, reenable};
  if (reenable) EnableWindow(top, FALSE);
  ShowWindow(box.hwnd, SW_SHOW);
  SetFocus(box.hwnd);
  MessageBeep(type & MB_ICONMASK);

  MSG msg;
  bool quit = false;
  int quitCode = 0;
  while (!box.done) {
    if (top && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      SendMessage(top, WM_ENTERIDLE, MSGF_MESSAGEBOX, (LPARAM)box.hwnd);
      // The owner's WM_ENTERIDLE handler can run code that ends the box; without this test
      // GetMessage could block with the answer already given.
      if (box.done) break;
    }
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    // Zero is WM_QUIT and -1 an error; both end the box, but only a quit is passed on after
    // closing.
    if (got <= 0) {
      quit = got == 0;
      quitCode = (int)msg.wParam;
      Finish(box, CancelId(box) ? CancelId(box) : box.buttons[0].id);
      break;
    }
    if (CallMsgFilter(&msg, MSGF_MESSAGEBOX)) continue;
    // The keyboard belongs to the box while it is up.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.hwnd != box.hwnd) msg.hwnd = box.hwnd;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  closer.Close();
  if (top && IsWindow(top)) SetActiveWindow(top);
  if (quit) PostQuitMessage(quitCode);  // the outer loop must see it too
  return box.result;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxEx(owner, text, caption, type, 0);
}
