/*
 * Shows a small topmost popup with a title strip, a text box, and lock and close buttons. A
 * request enters through ShowDialogTip or the registered message and reaches Show, which records
 * the point, has Layout measure the text, and starts a timer; when it fires, ShowAt places the
 * window and records it as the shown tip. Thread hooks for keyboard and mouse watch that shown tip
 * and hide it when the user types, clicks elsewhere or moves away. Colours, delay, line limit and
 * hooks are shared by all tips through TipModule, while fonts, text and flags belong to one tip.
 * Create must succeed before a tip can appear.
 */
#include "uikit/QvDataTip.h"

#include <algorithm>

#include "foundation/GdiTable.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "uikit/GbkTrim.h"
#include "uikit/TevButton.h"
#include "uikit/UikitBitmaps.h"

namespace {

// Layout adds this strip to the height of the text and PlaceTextBox takes it off again, so both
// must use the same value.
constexpr int kTitleHeight = 15;
constexpr int kMinWidth = 130;
constexpr int kDefaultOffset = 14;
constexpr UINT_PTR kShowTimerId = 1;
constexpr LPCSTR kClassName = "CQvDataTip";

// Module-wide state of the tips, all on the UI thread that built the first one.
struct TipModule {
  // The tip GetDataTip builds and reuses, whereas shown is whichever tip is on screen. They can
  // differ, since any tip may call ShowAt.
  CQvDataTip* shared = nullptr;
  CQvDataTip* shown = nullptr;
  BOOL classRegistered = FALSE;
  HBRUSH classBrush = nullptr;
  HHOOK keyboardHook = nullptr;
  HHOOK mouseHook = nullptr;
  WORD instances = 0;
  // Borrowed addresses of the caller's colour variables, read again at each paint, so those
  // variables must outlive the tips. Null selects the matching default below.
  COLORREF* textBack = nullptr;
  COLORREF* textColor = nullptr;
  COLORREF* titleBack = nullptr;
  COLORREF* titleColor = nullptr;
  COLORREF defTextBack = ::GetSysColor(COLOR_INFOBK);
  COLORREF defTextColor = ::GetSysColor(COLOR_INFOTEXT);
  COLORREF defTitleBack = ::GetSysColor(COLOR_INFOBK);
  COLORREF defTitleColor = ::GetSysColor(COLOR_INFOTEXT);
  HBRUSH textBrush = nullptr;
  // Milliseconds the mouse must rest before a tip appears at the cursor; tips at a given point use
  // a fixed 250 instead.
  short delay = 800;
  short lineLimit = 8;
  // How far past the right and bottom edges the mouse may stray before the hook hides the tip.
  // Show sets both each time it picks a side of the cursor.
  short zoneRight = 10;
  short zoneBottom = 10;
  short extentWidth = 16;
  short extentHeight = 16;
};

TipModule& Module() {
  // Built on the first call, which is also when the default system colours are read.
  static TipModule module;
  return module;
}

CString DialogTipFile() { return GetSpecialPath(SF_SETTING) + "DialogTip.cfg"; }

void RebuildTextBrush(COLORREF color) {
  TipModule& m = Module();
  // A brush holds its colour by value, so a new one is needed whenever the background colour may
  // have changed.
  if (m.textBrush) ::DeleteObject(m.textBrush);
  m.textBrush = ::CreateSolidBrush(color);
}

// A wrapper can outlive its window, so a non-null pointer is not enough to call window methods.
bool TipIsLive(CQvDataTip* tip) { return tip != nullptr && ::IsWindow(AfxHwndOf(tip)); }

// For a keyboard hook wParam is the virtual key, and both press and release arrive here. F1 and
// Shift leave the tip up; other keys hide it even when it is locked, and Hide then clears the
// lock. The event is passed on in every case, so other hooks and the target window still get it.
LRESULT CALLBACK TipKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  TipModule& m = Module();
  if (code >= 0 && wParam != VK_F1 && wParam != VK_SHIFT && TipIsLive(m.shown)) m.shown->Hide();
  return ::CallNextHookEx(m.keyboardHook, code, wParam, lParam);
}

// For a mouse hook wParam is the mouse message. Locked or pinned tips are skipped, so they stay
// until a key, the close button or another tip takes them down.
LRESULT CALLBACK TipMouseHook(int code, WPARAM wParam, LPARAM lParam) {
  TipModule& m = Module();
  CQvDataTip* tip = m.shown;
  if (code >= 0 && TipIsLive(tip) && wParam != WM_LBUTTONDBLCLK && !(tip->GetFlags() & (TIP_LOCKED | TIP_PINNED))) {
    const MOUSEHOOKSTRUCT* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    CRect window;
    tip->GetWindowRect(&window);
    CRect zone = window;
    DWORD flags = tip->GetFlags();
    if (!(flags & TIP_AT_POINT)) {
      // Reaches back to the cursor the tip was shown for, and out by the extensions of the show.
      zone.left -= kDefaultOffset + 1;
      zone.top -= kDefaultOffset + 1;
      zone.right += m.zoneRight;
      zone.bottom += m.zoneBottom;
    } else {
      if (flags & TIP_BOTTOM) zone.bottom += 20;
      if (flags & TIP_TOP) zone.top -= 20;
    }
    UINT msg = (UINT)wParam;
    if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE) {
      if (!zone.PtInRect(info->pt)) tip->Hide();
    } else if ((msg >= WM_LBUTTONDOWN && msg <= WM_RBUTTONUP) || (msg >= WM_NCLBUTTONDOWN && msg <= WM_NCRBUTTONUP)) {
      // Clicks are tested against the window itself, not the wider zone. The ranges run from left
      // button down to right button up, so the middle button and the wheel do not hide the tip.
      if (msg != WM_NCLBUTTONDBLCLK && !window.PtInRect(info->pt)) tip->Hide();
    }
  }
  return ::CallNextHookEx(m.mouseHook, code, wParam, lParam);
}

}  // namespace

// ---- the text box

BEGIN_MESSAGE_MAP(CQvDataTipEdit, CEdit)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

void CQvDataTipEdit::OnLButtonDown(UINT, CPoint point) {
  CWnd* tip = GetParent();
  if (tip == nullptr) return;
  // WM_NCLBUTTONDOWN carries screen coordinates. Reported as a caption hit on the parent, the
  // click starts the system's window move, so the tip can be dragged by its text; the edit control
  // does not see the click and sets no caret.
  ClientToScreen(&point);
  tip->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

// Not calling the base class keeps the edit control from extending a selection while the mouse
// moves over it.
void CQvDataTipEdit::OnMouseMove(UINT, CPoint) {}

BOOL CQvDataTipEdit::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  // TRUE ends the cursor handling, otherwise the edit control would put its text cursor back.
  return TRUE;
}

// ---- the tip

IMPLEMENT_DYNCREATE(CQvDataTip, CWnd)

BEGIN_MESSAGE_MAP(CQvDataTip, CWnd)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_REGISTERED_MESSAGE(g_nMsgOpenDataTip, OnOpenDataTip)
  ON_COMMAND_RANGE(4096, 4352, OnButtonRange)
END_MESSAGE_MAP()

CQvDataTip::CQvDataTip()
    : m_nOffsetX(kDefaultOffset), m_nOffsetY(kDefaultOffset), m_nPointX(0), m_nPointY(0), m_bCreated(FALSE),
      m_nShowTimer(0), m_nWidth(0), m_nHeight(0), m_pTitleFont(new CFont), m_pTextFont(new CFont),
      m_pTextBox(nullptr), m_dwFlags(0), m_buttons(10) {
  m_pTitleFont->Attach(CreateFontSimple("Arial", 12, 2));
  m_pTextFont->Attach(CreateFontSimple("Arial", 12, 0));
  TipModule& m = Module();
  // The brush has to exist before the class that refers to it is registered. Both are kept after
  // the last tip has gone, ready for the next one.
  if (m.classBrush == nullptr) m.classBrush = ::CreateSolidBrush(::GetSysColor(COLOR_INFOBK));
  if (!m.classRegistered) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = m.classBrush;
    wc.lpszClassName = kClassName;
    if (!::RegisterClass(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) AfxThrowResourceException();
    m.classRegistered = TRUE;
  }
  // Both hooks are limited to the current thread, so no module handle is needed, and they see
  // input of that thread alone.
  if (m.keyboardHook == nullptr) m.keyboardHook = ::SetWindowsHookEx(WH_KEYBOARD, TipKeyboardHook, nullptr, ::GetCurrentThreadId());
  if (m.mouseHook == nullptr) m.mouseHook = ::SetWindowsHookEx(WH_MOUSE, TipMouseHook, nullptr, ::GetCurrentThreadId());
  // Counts living tips: the destructor that brings this to zero removes the hooks.
  ++m.instances;
}

// Hooks go first when this is the last tip, then the shared pointers, so nothing can reach a
// half-destroyed object. Destroying the window also destroys its child windows; Detach then leaves
// the text box wrapper without a handle before it is deleted. The fonts go last because the
// controls use them.
CQvDataTip::~CQvDataTip() {
  TipModule& m = Module();
  if (--m.instances == 0) {
    if (m.keyboardHook) ::UnhookWindowsHookEx(m.keyboardHook);
    if (m.mouseHook) ::UnhookWindowsHookEx(m.mouseHook);
    // Null lets the constructor of a later tip install the hooks again.
    m.keyboardHook = m.mouseHook = nullptr;
  }
  if (m.shown == this) m.shown = nullptr;
  if (m.shared == this) m.shared = nullptr;
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  if (m_pTextBox != nullptr) {
    m_pTextBox->Detach();
    delete m_pTextBox;
  }
  DeleteButtons();
  delete m_pTitleFont;
  delete m_pTextFont;
}

// The parent argument is ignored: the popup is made without an owner. The window starts with no
// height and stays hidden until ShowAt, after Layout has worked out a size.
BOOL CQvDataTip::Create(CWnd*, DWORD dwFlags) {
  m_dwFlags = dwFlags;
  m_nWidth = kMinWidth;
  m_nHeight = 0;
  RebuildTextBrush(*GetTextBackColor());
  // Topmost: a dialog activated after the tip was made must not cover it.
  m_bCreated = CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, "", WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS, 0, 0, kMinWidth, 0,
                        nullptr, nullptr);
  if (!m_bCreated) return FALSE;
  m_pTextBox = new CQvDataTipEdit;
  m_pTextBox->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                     CRect(0, 0, kMinWidth, 0), this, IDC_DATATIP_TEXT);
  m_pTextBox->SetFont(m_pTextFont);
  CreateButton(IDC_DATATIP_LOCK);
  CreateButton(IDC_DATATIP_CLOSE);
  return m_bCreated;
}

BOOL CQvDataTip::DestroyWindow() {
  // The timer belongs to the window, so it has to be stopped while the handle is still valid.
  if (m_nShowTimer) KillTimer(m_nShowTimer);
  m_nShowTimer = 0;
  return CWnd::DestroyWindow();
}

void CQvDataTip::SetFontsAndColors(CFont* pTextFont, CFont* pTitleFont, COLORREF* pTextBack, COLORREF* pTextColor,
                                   COLORREF* pTitleBack, COLORREF* pTitleColor) {
  // A null argument leaves that setting as it was. Colours apply to all tips, fonts to this one.
  TipModule& m = Module();
  if (pTextBack) m.textBack = pTextBack;
  if (pTextColor) m.textColor = pTextColor;
  if (pTitleBack) m.titleBack = pTitleBack;
  if (pTitleColor) m.titleColor = pTitleColor;
  LOGFONT lf;
  if (pTextFont && AfxHandleOf(pTextFont) && pTextFont->GetLogFont(&lf)) {
    // The caller keeps its font, since a copy is built from its description. The old font is
    // replaced once the copy has been created, so a failure leaves the tip with a usable one.
    CFont* copy = new CFont;
    if (copy->CreateFontIndirect(&lf)) {
      delete m_pTextFont;
      m_pTextFont = copy;
      if (m_hWnd && m_pTextBox && m_pTextBox->m_hWnd) {
        SendMessage(WM_SETFONT, (WPARAM)AfxHandleOf(m_pTextFont), TRUE);
        m_pTextBox->SendMessage(WM_SETFONT, (WPARAM)AfxHandleOf(m_pTextFont), TRUE);
        CClientDC dc(m_pTextBox);
        CFont* old = dc.SelectObject(m_pTextFont);
        CSize size = dc.GetTextExtent("A", 1);
        dc.SelectObject(old);
        m.extentWidth = (short)size.cx;
        m.extentHeight = (short)size.cy;
      }
    } else {
      delete copy;
    }
  }
  if (pTitleFont && AfxHandleOf(pTitleFont) && pTitleFont->GetLogFont(&lf)) {
    CFont* copy = new CFont;
    if (copy->CreateFontIndirect(&lf)) {
      delete m_pTitleFont;
      m_pTitleFont = copy;
    } else {
      delete copy;
    }
  }
  RebuildTextBrush(*GetTextBackColor());
}

// These four getters return the caller's colour if one was set, else the default, so the result
// can be dereferenced without a check.
COLORREF* CQvDataTip::GetTextBackColor() { return Module().textBack ? Module().textBack : &Module().defTextBack; }
COLORREF* CQvDataTip::GetTextColor() { return Module().textColor ? Module().textColor : &Module().defTextColor; }
COLORREF* CQvDataTip::GetTitleBackColor() { return Module().titleBack ? Module().titleBack : &Module().defTitleBack; }
COLORREF* CQvDataTip::GetTitleTextColor() { return Module().titleColor ? Module().titleColor : &Module().defTitleColor; }

CTevButton* CQvDataTip::GetButton(WORD nID) const {
  void* p = nullptr;
  return m_buttons.Lookup(nID, p) ? static_cast<CTevButton*>(p) : nullptr;
}

CTevButton* CQvDataTip::CreateButton(WORD nID) {
  // Asking twice for the same id gives the same button. The map owns the buttons, and ids other
  // than lock and close get null.
  if (CTevButton* existing = GetButton(nID)) return existing;
  if (nID != IDC_DATATIP_LOCK && nID != IDC_DATATIP_CLOSE) return nullptr;
  RegisterUikitBitmaps();
  CTevButton* button = new CTevButton;
  CRect rc(0, 0, 14, 14);
  if (nID == IDC_DATATIP_CLOSE) {
    CRect client;
    GetClientRect(&client);
    // A provisional place at the right edge; OnSize moves the button whenever the width changes.
    rc.OffsetRect(client.right - 14, 0);
  }
  button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, nID);
  button->SetFrameStyle(1);
  if (nID == IDC_DATATIP_LOCK) {
    button->SetBitmaps(MAKEINTRESOURCE(IDB_TIP_UNLOCKED));
    button->SetTooltipText("打开总是显示锁定");
  } else {
    button->SetBitmaps(MAKEINTRESOURCE(IDB_TIP_CLOSE));
    button->SetTooltipText("关闭提示");
  }
  m_buttons.SetAt(nID, button);
  return button;
}

void CQvDataTip::DeleteButtons() {
  POSITION pos = m_buttons.GetStartPosition();
  while (pos != nullptr) {
    WORD id;
    void* p;
    m_buttons.GetNextAssoc(pos, id, p);
    CTevButton* button = static_cast<CTevButton*>(p);
    if (button->m_hWnd != nullptr && ::IsWindow(button->m_hWnd)) button->DestroyWindow();
    button->Detach();
    delete button;
  }
  // The loop leaves deleted pointers in the map. Emptying it makes a later GetButton return null
  // and a second call harmless.
  m_buttons.RemoveAll();
}

// Keeps the picture, the tooltip and the TIP_LOCKED bit in step. The bit is set even if there is
// no lock button, because Show, Move, Hide and the mouse hook go by it.
void CQvDataTip::SetLockLook(BOOL bLocked) {
  if (CTevButton* lock = GetButton(IDC_DATATIP_LOCK)) {
    lock->SetBitmaps(MAKEINTRESOURCE(bLocked ? IDB_TIP_LOCKED : IDB_TIP_UNLOCKED));
    lock->SetTooltipText(bLocked ? "取消总是显示锁定" : "打开总是显示锁定");
    lock->Invalidate();
  }
  if (bLocked) m_dwFlags |= TIP_LOCKED;
  else m_dwFlags &= ~TIP_LOCKED;
}

void CQvDataTip::OnButtonRange(UINT nID) { OnButton(nID); }

void CQvDataTip::OnButton(UINT nID) {
  CTevButton* button = GetButton((WORD)nID);
  // The message map forwards a wide range of ids; those without a button end here.
  if (button == nullptr) return;
  if (nID == IDC_DATATIP_LOCK) SetLockLook(!(m_dwFlags & TIP_LOCKED));
  else if (nID == IDC_DATATIP_CLOSE) Hide();
  if (button->m_hWnd) button->Invalidate();
}

void CQvDataTip::Show(int x, int y, const CString& title, const CString& text, CWnd* pOwner, DWORD dwFlags) {
  // The lock bit is carried over from the tip's own state, so a caller can neither set nor clear
  // it through dwFlags.
  m_dwFlags = (dwFlags & ~TIP_LOCKED) | (m_dwFlags & TIP_LOCKED);
  // OnButton toggles, so it is called only when the tip is not yet locked; otherwise a pinned
  // request would unlock it.
  if ((m_dwFlags & TIP_PINNED) && !(m_dwFlags & TIP_LOCKED)) OnButton(IDC_DATATIP_LOCK);
  // The caller's coordinates count only with TIP_AT_POINT and a positive x. Otherwise both are
  // replaced by the cursor position.
  if (!(m_dwFlags & TIP_AT_POINT) || x <= 0) {
    POINT pt;
    if (!::GetCursorPos(&pt)) return;
    x = pt.x;
    y = pt.y;
  }
  // Repeated requests while the mouse rests neither change the text nor restart the delay.
  if (x == m_nPointX && y == m_nPointY && !(m_dwFlags & TIP_PINNED)) return;
  m_nPointX = x;
  m_nPointY = y;
  m_strTitle = title;
  Layout(text);
  if (m_dwFlags & TIP_PINNED) {
    ShowAt();
    return;
  }
  // A locked tip on screen already got its new text and size from Layout, so it needs no delay and
  // no new position.
  if (m_hWnd && IsWindowVisible() && (m_dwFlags & TIP_LOCKED)) return;
  if (m_nShowTimer) KillTimer(m_nShowTimer);
  m_nShowTimer = 0;
  TipModule& m = Module();
  if (!(m_dwFlags & TIP_AT_POINT)) {
    CRect owner;
    ::GetWindowRect(pOwner ? AfxHwndOf(pOwner) : ::GetDesktopWindow(), &owner);
    CRect tip(x, y, x + m_nWidth + kDefaultOffset, y + m_nHeight + kDefaultOffset);
    tip.InflateRect(4, 2);
    // Too close to the right edge, the tip is shifted left. With the owner's edge at 1000, x = 950
    // and a width of 130, tip.right is 950 + 130 + 14 + 4 = 1098 and the offset 1000 - 1098 - 12 =
    // -110. The window then spans 836 to 974. The bottom edge works the same way.
    if (tip.right > owner.right) {
      m_nOffsetX = owner.right - tip.right - 12;
      m.zoneRight = 10;
    } else {
      m_nOffsetX = kDefaultOffset;
      m.zoneRight = 0;
    }
    if (tip.bottom > owner.bottom) {
      m_nOffsetY = owner.bottom - tip.bottom - 12;
      m.zoneBottom = 10;
    } else {
      m_nOffsetY = kDefaultOffset;
      m.zoneBottom = 0;
    }
  }
  if (m_hWnd) m_nShowTimer = SetTimer(kShowTimerId, (m_dwFlags & TIP_AT_POINT) ? 250 : (UINT)m.delay, nullptr);
}

void CQvDataTip::OnTimer(UINT_PTR nIDEvent) {
  // KillTimer does not remove a WM_TIMER already queued. Hide sets m_nShowTimer to 0, so such a
  // late message fails the second test.
  if (nIDEvent != kShowTimerId || nIDEvent != m_nShowTimer) return;
  KillTimer(m_nShowTimer);
  m_nShowTimer = 0;
  POINT pt{};
  // The cursor must be on exactly the recorded pixel; any movement during the delay cancels the
  // tip, unless it was asked for at a fixed point.
  BOOL still = ::GetCursorPos(&pt) && pt.x == m_nPointX && pt.y == m_nPointY;
  if ((m_dwFlags & TIP_AT_POINT) || still) ShowAt();
}

void CQvDataTip::Layout(CString text) {
  TipModule& m = Module();
  m_strText = text;
  CStringArray lines;
  SplitStringByText(text, "\r", lines);
  CString longest;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i)
    if (lines[i].GetLength() > longest.GetLength()) longest = lines[i];
  if (m_pTextBox && m_pTextBox->m_hWnd && AfxHandleOf(m_pTextFont)) {
    CClientDC dc(m_pTextBox);
    CFont* old = dc.SelectObject(m_pTextFont);
    CSize size;
    ::GetTextExtentPoint32(dc.GetSafeHdc(), longest, longest.GetLength(), &size);
    dc.SelectObject(old);
    // Lines are as high as the box spaces them, whatever a fallback face adds to one extent.
    old = dc.SelectObject(m_pTextFont);
    CSize a = dc.GetTextExtent("A", 1);
    if (a.cy > 0) size.cy = a.cy;
    dc.SelectObject(old);
    m.extentWidth = (short)size.cx;
    m.extentHeight = (short)(size.cy > 0 ? size.cy : m.extentHeight);
    m_nWidth = size.cx + 16;
  }
  int half = ::GetSystemMetrics(SM_CXSCREEN) / 2;
  CRect desk;
  if (::GetWindowRect(::GetDesktopWindow(), &desk)) half = desk.Width() / 2;
  // Width stays between 130 and half the desktop; longer lines wrap.
  if (m_nWidth < kMinWidth) m_nWidth = kMinWidth;
  if (m_nWidth > half) m_nWidth = half;
  int n = 1;
  if (m_pTextBox && m_pTextBox->m_hWnd) {
    // The edit control wraps to its current width, so it must be resized before the text is set
    // and its lines are counted.
    m_pTextBox->SetWindowPos(nullptr, 0, 0, m_nWidth + 4, m_rcText.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_pTextBox->SetWindowText(text);
    // The two counts can differ, because the control breaks at words and the other divides pixel
    // widths. The larger one is used so that no line is cut off.
    n = std::max(m_pTextBox->GetLineCount(), WrappedLineCount(lines, m_nWidth));
    int limit = m.lineLimit > 0 ? m.lineLimit : 1;  // an option of 0 would leave no text line
    if (n > limit) {
      m_pTextBox->ModifyStyle(0, WS_VSCROLL);
      n = limit;
    } else {
      m_pTextBox->ModifyStyle(WS_VSCROLL, 0);
    }
  }
  // Three lines of 16 pixels give 16 * 3 + 15 = 63.
  m_nHeight = m.extentHeight * n + kTitleHeight;
  // Tips at a fixed point are sized in ShowAt instead, once their alignment is known.
  if (!(m_dwFlags & TIP_AT_POINT)) Move(m_nPointX, m_nPointY);
}

// Lines the text takes in the box, wrapped lines counted, measured in the text font.
int CQvDataTip::WrappedLineCount(const CStringArray& lines, int width) {
  if (!m_pTextBox || !m_pTextBox->m_hWnd || !AfxHandleOf(m_pTextFont)) return (int)lines.GetSize();
  // The box is width + 4 wide; its margins take the 4.
  int room = width > 16 ? width : 16;
  CClientDC dc(m_pTextBox);
  CFont* old = dc.SelectObject(m_pTextFont);
  int count = 0;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    CString line = lines[i];
    // Splitting at the carriage return leaves a line feed at the start of the next line, which
    // would distort the measured width.
    line.Remove('\n');
    CSize size;
    ::GetTextExtentPoint32(dc.GetSafeHdc(), line, line.GetLength(), &size);
    // Division rounded up: 450 pixels in a room of 200 give (450 + 199) / 200 = 3 lines. An empty
    // line gives 0 and is raised to 1.
    count += std::max(1, (int)((size.cx + room - 1) / room));
  }
  dc.SelectObject(old);
  return count;
}

void CQvDataTip::PlaceTextBox() {
  // Must follow each change of the window size. The rectangle is kept because Layout reuses its
  // height.
  GetClientRect(&m_rcText);
  m_rcText.top += kTitleHeight;
  if (m_pTextBox && m_pTextBox->m_hWnd) m_pTextBox->MoveWindow(&m_rcText);
}

void CQvDataTip::Move(int x, int y) {
  if (!m_hWnd) return;
  // The pair (0, 0) stands for the point recorded by Show.
  if (x == 0 && y == 0) {
    x = m_nPointX;
    y = m_nPointY;
  }
  // A locked tip keeps the place the user dragged it to and changes size alone. The title is
  // repainted to the right of the lock button, since its text may be new.
  if (m_dwFlags & TIP_LOCKED) {
    SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight + 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceTextBox();
    CRect title(15, 0, m_nWidth, kTitleHeight);
    InvalidateRect(&title);
    return;
  }
  CRect rc(x, y, x + m_nWidth, y + m_nHeight);
  rc.InflateRect(4, 2);
  rc.OffsetRect(m_nOffsetX, m_nOffsetY);
  SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceTextBox();
}

void CQvDataTip::ShowAt() {
  if (!m_bCreated) return;
  TipModule& m = Module();
  // Has to come before m.shown is set below, because Hide clears that pointer for the tip it
  // hides.
  if (m.shown != nullptr && TipIsLive(m.shown)) m.shown->Hide();
  CPoint start(m_nPointX, m_nPointY);
  CPoint offset(m_nOffsetX, m_nOffsetY);
  if (m_dwFlags & TIP_AT_POINT) {
    CRect client(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    if (CWnd* main = AfxGetMainWnd()) main->GetClientRect(&client);
    offset = CPoint(0, 0);
    CRect tip(m_nPointX, m_nPointY, m_nPointX + m_nWidth, m_nPointY + m_nHeight);
    // The flags say which part of the tip sits on the point. For a 200 by 63 tip at (500, 300),
    // TIP_RIGHT with TIP_BOTTOM gives the rectangle from (300, 237) to (500, 300).
    if (m_dwFlags & TIP_RIGHT) tip.OffsetRect(-m_nWidth, 0);
    else if (m_dwFlags & TIP_HCENTER) tip.OffsetRect(-m_nWidth / 2, 0);
    if (m_dwFlags & TIP_BOTTOM) tip.OffsetRect(0, -m_nHeight);
    else if (m_dwFlags & TIP_VCENTER) tip.OffsetRect(0, -m_nHeight / 2);
    // An edge outside the main window's client area pushes the tip back in, with 2 pixels to
    // spare.
    if (tip.left < client.left) offset.x = client.left - tip.left + 2;
    else if (tip.right > client.right) offset.x = client.right - tip.right - 2;
    if (tip.top < client.top) offset.y = client.top - tip.top + 2;
    else if (tip.bottom > client.bottom) offset.y = client.bottom - tip.bottom - 2;
    SetWindowPos(nullptr, 0, 0, m_nWidth + 8, m_nHeight + 4, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceTextBox();
    start = tip.TopLeft();
  }
  // The window is larger than the text area by 4 pixels left and right and 2 above and below, as
  // in Move.
  start.Offset(-4, -2);
  start.Offset(offset);
  int boundW = ::GetSystemMetrics(SM_CXSCREEN), boundH = ::GetSystemMetrics(SM_CYSCREEN);
  if (CWnd* main = AfxGetMainWnd()) {
    CRect client;
    main->GetClientRect(&client);
    boundW = client.Width();
    boundH = client.Height();
  }
  // Last limit for either kind of tip: with a bound of 1000, a width of 200 and x = 900, the tip
  // moves to 798.
  if (start.x + m_nWidth + 2 > boundW) start.x = boundW - m_nWidth - 2;
  if (start.y + m_nHeight + 2 > boundH) start.y = boundH - m_nHeight - 2;
  // Shown without activation, so the keyboard focus stays where the user is working.
  SetWindowPos(nullptr, start.x, start.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Invalidate();
  if (m_pTextBox && m_pTextBox->m_hWnd) m_pTextBox->Invalidate(TRUE);  // no lines of an earlier text stay
  m.shown = this;
}

void CQvDataTip::Hide() {
  if (!m_bCreated) return;
  if (m_hWnd && IsWindowVisible()) ShowWindow(SW_HIDE);
  // Also cancels a tip still waiting for its delay, so hiding works before anything is visible.
  if (m_nShowTimer) KillTimer(m_nShowTimer);
  m_nShowTimer = 0;
  // Unlocking here lets the next request place the tip afresh.
  if (m_dwFlags & TIP_LOCKED) SetLockLook(FALSE);
  TipModule& m = Module();
  if (m.shown == this) m.shown = nullptr;
}

CQvDataTip* CQvDataTip::GetShownTip() { return Module().shown; }

void CQvDataTip::OnPaint() {
  CPaintDC dc(this);
  CRect title;
  GetClientRect(&title);
  // Only the strip is drawn; the text box covers the rest.
  title.bottom = title.top + kTitleHeight;
  dc.FillSolidRect(&title, *GetTitleBackColor());
  CFont* old = dc.SelectObject(m_pTitleFont);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(*GetTitleTextColor());
  dc.DrawText(m_strTitle, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(old);
}

HBRUSH CQvDataTip::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // An edit control that is read-only or disabled asks with the static colour code, so both codes
  // are handled. The returned brush still belongs to the module.
  if (nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetTextColor(*GetTextColor());
    pDC->SetBkColor(*GetTextBackColor());
    return Module().textBrush;
  }
  return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CQvDataTip::OnSize(UINT, int cx, int cy) {
  Default();
  // Skips the empty size the window is created with. Buttons may not exist yet either, hence the
  // null check.
  if (cx == 0 || cy == 0) return;
  if (CTevButton* close = GetButton(IDC_DATATIP_CLOSE)) close->MoveWindow(cx - 14, 0, 14, 14);
}

void CQvDataTip::OnLButtonDown(UINT, CPoint point) {
  Default();
  ClientToScreen(&point);
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CQvDataTip::OnLButtonUp(UINT, CPoint) {}

LRESULT CQvDataTip::OnOpenDataTip(WPARAM wParam, LPARAM lParam) {
  // Mirrors the memory the sender points to, so the order and types of the fields must not change.
  // The pointers make this message usable within one process only.
  struct Record {
    int32_t unused;
    CString title;
    CString text;
  };
  const Record* record = reinterpret_cast<const Record*>(lParam);
  if (record == nullptr || record->text.IsEmpty()) return 0;
  Show(0, 0, record->title, record->text, reinterpret_cast<CWnd*>(wParam), 0);
  return 1;
}

// ---- free functions

CQvDataTip* GetDataTip() {
  TipModule& m = Module();
  if (m.shared != nullptr) {
    if (TipIsLive(m.shared)) return m.shared;
    // The destructor clears the shared pointer and removes what is left of the old tip.
    delete m.shared;  // its window has gone: build a fresh one
    m.shared = nullptr;
  }
  CQvDataTip* tip = new CQvDataTip;
  m.shared = tip;
  tip->Create(AfxGetMainWnd(), 0);
  return tip;
}

void ReleaseDataTip() {
  TipModule& m = Module();
  // Pointers handed out by GetDataTip or ShowDialogTip are invalid after this.
  delete m.shared;
  m.shared = nullptr;
  m.shown = nullptr;
}

CQvDataTip* ShowDialogTip(int x, int y, CString title, CString text, DWORD flags, CWnd* wnd, int close) {
  TipModule& m = Module();
  if (close) {
    // Closing does not go through GetDataTip, which would build a tip just to hide it.
    if (TipIsLive(m.shared)) m.shared->Hide();
    return nullptr;
  }
  CQvDataTip* tip = GetDataTip();
  if (tip == nullptr) return nullptr;
  if (!(flags & TIP_CONTROL)) {
    tip->Show(x, y, title, text, wnd, flags);
    return tip;
  }
  if (wnd != nullptr && AfxHwndOf(wnd) != nullptr) {
    if (title.IsEmpty()) wnd->GetWindowText(title);
    if (text.IsEmpty()) {
      CString key;
      key.Format("%i", wnd->GetDlgCtrlID());
      CString section;
      // The dialog answers by filling in the string passed in lParam, which names the section to
      // look in. No answer means no tip for its controls.
      if (HWND parent = ::GetParent(AfxHwndOf(wnd))) {
        ::SendMessage(parent, g_nMsgOpenDataTip, 0, (LPARAM)&section);
        if (section.IsEmpty()) return nullptr;
      }
      char value[256] = {};
      ::GetPrivateProfileString(section, key, "", value, sizeof(value), DialogTipFile());
      text = CString(value, GbkTrimmedLength(value));  // 255 bytes may end inside a character
      // The file collects an entry for every control pointed at, waiting for its text.
      if (text.IsEmpty()) ::WritePrivateProfileString(section, key, title, DialogTipFile());
      // An entry equal to the title is a placeholder. For control 1001 titled "OK" the first visit
      // stores 1001=OK; later visits read "OK" back and show nothing until someone writes a real
      // text there.
      if (text.CompareNoCase(title) == 0) text.Empty();
    }
  }
  // The main window is passed as owner, so its edges decide on which side of the cursor the tip
  // goes.
  if (!text.IsEmpty()) tip->Show(x, y, title, text, AfxGetMainWnd(), flags);
  return tip;
}

void ForwardToDataTip(CFont* textFont, CFont* titleFont, COLORREF* textBack, COLORREF* textColor,
                      COLORREF* titleBack, COLORREF* titleColor) {
  // Builds the shared tip if there is none, so fonts can be set before the first text is shown.
  if (CQvDataTip* tip = GetDataTip()) tip->SetFontsAndColors(textFont, titleFont, textBack, textColor, titleBack, titleColor);
}

void SetDataTipDelay(short ms) { Module().delay = ms; }
// Takes effect at the next layout, where zero or less counts as one line.
void SetDataTipLineLimit(short lines) { Module().lineLimit = lines; }
short GetDataTipDelay() { return Module().delay; }
short GetDataTipLineLimit() { return Module().lineLimit; }
