/*
 * Places a dialog's children from stored percentages and pixel offsets, not from their last
 * positions, so repeated resizing adds no rounding drift. A message enters the anchor layer, which
 * answers the size-limit query itself and passes the rest to the state layer for painting, hit
 * testing and menu work; what that layer does not finish goes to the base class. Children are laid
 * out only after the base has handled WM_SIZE. The first WM_SIZE also fixes the minimum size, and
 * no limit takes effect before it.
 */
#pragma once
// The resizable-window engine, written once over any dialog-like base: CUiWndStateLayer keeps the
// placement text, the size gripper, the dock-style background and the system-menu popup;
// CUiWndAnchorLayer moves the anchored children on every size change and holds the tracking limits.
// Each instantiation (dialog, property page, property sheet) keeps its own static brush.
#include <cmath>
#include <cstdio>

#include "mfc/Afx.h"
#include "docking/UiResizableSupport.h"

// Where a child's edges stay: percentages of the client size plus fixed pixel offsets.
struct AnchorRecord {
  // An edge lies at size * percent / 100 + offset: with pctLeft 100 and offLeft -50, a client
  // width of 300 puts the left edge at 250.
  int pctLeft;
  int pctTop;
  int offLeft;
  int offTop;
  int pctRight;
  int pctBottom;
  int offRight;
  int offBottom;
};

// A named anchor: percentage of the width, percentage of the height.
struct AnchorPair {
  int cx;
  int cy;
};

#define UI_TIMER_SYSMENU 301

template <class TBase>
class CUiWndStateLayer : public TBase {
public:
  enum : BYTE { StatePlacement = 0x02, StateSysMenuOpen = 0x04, StateGripper = 0x08 };

  template <class... Args>
  explicit CUiWndStateLayer(Args&&... args) : TBase(std::forward<Args>(args)...) {
    // A derived class that wants the gripper sets its flag in its own constructor body, which runs
    // after this.
    m_bStateFlags &= ~0x0F;
    ::SetRectEmpty(&m_rcGripper);
  }

  virtual void SetGripperVisible(bool bVisible) {
    // The XOR below is a correct switch only because an unchanged state has returned here.
    if (bVisible == ((m_bStateFlags & StateGripper) != 0)) return;
    m_bStateFlags ^= StateGripper;
    if (::IsWindow(this->m_hWnd)) ::InvalidateRect(this->m_hWnd, &m_rcGripper, TRUE);
  }

  // "left,top,right,bottom,showCmd,flags" of the restored rectangle.
  virtual void StorePlacement() {
    // GetWindowPlacement needs the length set first. A normal window from 100,80 to 500,380 is
    // saved as "100,80,500,380,1,0"; a maximized one still saves its restored rectangle, with
    // another showCmd.
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    if (!::IsWindow(this->m_hWnd) || !::GetWindowPlacement(this->m_hWnd, &wp)) return;
    CString text;
    text.Format("%d,%d,%d,%d,%d,%d", (int)wp.rcNormalPosition.left, (int)wp.rcNormalPosition.top,
                (int)wp.rcNormalPosition.right, (int)wp.rcNormalPosition.bottom, (int)wp.showCmd, (int)wp.flags);
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString(m_strSection, m_strEntry, text);
  }

  virtual void RestorePlacement(bool bHide) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !::IsWindow(this->m_hWnd)) return;
    CString text = app->GetProfileString(m_strSection, m_strEntry);
    if (text.IsEmpty()) return;
    // The current placement is read first so that the minimized and maximized positions, which the
    // text does not hold, keep their values.
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    ::GetWindowPlacement(this->m_hWnd, &wp);
    int l, t, r, b, show, flags;
    // Text with fewer than six readable numbers moves nothing, but the window is still redrawn
    // below.
    if (std::sscanf(text, "%d,%d,%d,%d,%d,%d", &l, &t, &r, &b, &show, &flags) == 6) {
      ::SetRect(&wp.rcNormalPosition, l, t, r, b);
      wp.showCmd = bHide ? SW_HIDE : (UINT)show;
      wp.flags = (UINT)flags;
      ::SetWindowPlacement(this->m_hWnd, &wp);
    }
    ::RedrawWindow(this->m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  }

  // Before the window exists this only records the entry, and the restore is left to a later
  // RestorePlacement call. The flag makes WM_DESTROY save the placement.
  virtual void AttachPlacementEntry(LPCSTR pszSection, LPCSTR pszEntry, bool bHideOnRestore) {
    m_strSection = pszSection ? pszSection : "";
    m_strEntry = pszEntry ? pszEntry : "";
    m_bStateFlags |= StatePlacement;
    if (::IsWindow(this->m_hWnd)) RestorePlacement(bHideOnRestore);
  }

  // pt null: just below the caption, at the frame's left edge.
  virtual bool PopupSystemMenu(const POINT* pt, bool bKeyboard) {
    HWND hWnd = this->m_hWnd;
    // Only windows with the popup style get this menu; for others the caller gets false.
    if (!::IsWindow(hWnd) || (::GetWindowLong(hWnd, GWL_STYLE) & WS_POPUP) == 0) return false;
    if (resizable::IsAnyMenuOpen()) resizable::CloseOpenMenus();
    m_bStateFlags &= ~StateSysMenuOpen;
    POINT at;
    if (pt != nullptr) {
      at = *pt;
    } else {
      RECT rcWindow, rcClient;
      ::GetWindowRect(hWnd, &rcWindow);
      ::GetClientRect(hWnd, &rcClient);
      POINT top{0, 0};
      ::ClientToScreen(hWnd, &top);
      at.x = rcWindow.left + ::GetSystemMetrics(SM_CXFRAME);
      at.y = top.y;
    }
    HWND focus = ::GetFocus();
    // GetFocus sees only this thread's windows. Focus already on the dialog or one of its children
    // stays where it is.
    if (focus != nullptr && focus != hWnd && !::IsChild(hWnd, focus)) ::SetFocus(hWnd);
    if (resizable::TrackSystemMenu(this, at, bKeyboard)) {
      // WM_TIMER polls every 20 ms until no menu is open, then clears this flag and stops the
      // timer.
      m_bStateFlags |= StateSysMenuOpen;
      ::SetTimer(hWnd, UI_TIMER_SYSMENU, 20, nullptr);
    }
    return (m_bStateFlags & StateSysMenuOpen) != 0;
  }

  BOOL PreTranslateMessage(MSG* pMsg) override {
    const UINT m = pMsg->message;
    // Bit 29 of lParam is set while Alt is down, so this catches Alt+Space, whichever child has
    // the focus.
    if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) && (pMsg->lParam & (1 << 29)) &&
        pMsg->wParam == VK_SPACE) {
      HWND hWnd = this->m_hWnd;
      const bool popup = (::GetWindowLong(hWnd, GWL_STYLE) & WS_POPUP) != 0;
      if (m != WM_SYSKEYUP && popup) {
        HWND active = ::GetActiveWindow();
        if ((active == hWnd || (::GetWindowLong(active, GWL_STYLE) & WS_POPUP) == 0) &&
            ::GetSystemMenu(hWnd, FALSE) != nullptr)
          PopupSystemMenu(nullptr, true);
      }
      // Swallowing the key down keeps TranslateMessage from making the WM_SYSCHAR that would open
      // the standard system menu. The key up is swallowed too but opens nothing.
      if (popup) return TRUE;
    }
    return TBase::PreTranslateMessage(pMsg);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SIZE:
        return OnStateSize(message, wParam, lParam);
      case WM_NCHITTEST:
        if (m_bStateFlags & StateGripper) {
          // Screen coordinates can be negative on a monitor left of or above the primary one, so
          // the words are read as signed: 0xFFF6 is -10, not 65526.
          POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
          ::ScreenToClient(this->m_hWnd, &pt);
          // With this answer Windows itself runs the corner resize when the user drags the
          // gripper.
          if (::PtInRect(&m_rcGripper, pt)) return HTBOTTOMRIGHT;
        }
        break;
      case WM_PAINT:
        // The base never sees WM_PAINT, so everything the window draws in its client area comes
        // from OnStatePaint.
        OnStatePaint();
        return 0;
      case WM_ERASEBKGND:
        if (resizable::HasDockerBackground(this)) resizable::ExcludeOpaqueChildren(this->m_hWnd, (HDC)wParam);
        break;
      case WM_WINDOWPOSCHANGED: {
        LRESULT r = TBase::WindowProc(message, wParam, lParam);
        // Done after the base call, which can send WM_SIZE and move the children, so the repaint
        // covers their final places.
        if (WholeWindowRepaint()) ::InvalidateRect(this->m_hWnd, nullptr, TRUE);
        return r;
      }
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSTATIC:
        return OnStateCtlColor(message, wParam, lParam);
      case WM_DESTROY:
        // Saved before the base handles the message, while the handle can still be asked for its
        // placement.
        if (m_bStateFlags & StatePlacement) StorePlacement();
        break;
      case WM_TIMER:
        if (wParam == UI_TIMER_SYSMENU) {
          // The menu may have closed in any way, so its end is found by polling. Timers with other
          // ids go on to the base.
          if (!resizable::IsAnyMenuOpen()) {
            m_bStateFlags &= ~StateSysMenuOpen;
            ::KillTimer(this->m_hWnd, UI_TIMER_SYSMENU);
          }
          return 0;
        }
        break;
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
      case WM_NCLBUTTONUP:
      case WM_NCRBUTTONUP:
        if (OnStateNcButton(message, wParam, lParam)) return 0;
        break;
      default:
        break;
    }
    return TBase::WindowProc(message, wParam, lParam);
  }

  CString m_strSection;
  CString m_strEntry;
  BYTE m_bStateFlags = 0;
  RECT m_rcGripper;

protected:
  bool WholeWindowRepaint() {
    return ::IsWindowVisible(this->m_hWnd) && resizable::HasDockerBackground(this) && resizable::IsHighColorScreen();
  }

  LRESULT OnStateSize(UINT message, WPARAM wParam, LPARAM lParam) {
    // When the whole window will be repainted, the separate gripper repaints are left out.
    const bool whole = WholeWindowRepaint();
    const bool gripper = (m_bStateFlags & StateGripper) != 0;
    // The old gripper area is invalidated before its rectangle is replaced; otherwise the old mark
    // would stay visible inside a growing window.
    if (gripper && !::IsRectEmpty(&m_rcGripper) && !whole) ::InvalidateRect(this->m_hWnd, &m_rcGripper, TRUE);
    LRESULT r = TBase::WindowProc(message, wParam, lParam);
    if (gripper) {
      ::GetClientRect(this->m_hWnd, &m_rcGripper);
      // The gripper is one scroll bar wide and high: with 17-pixel bars, a 300 by 200 client area
      // gives 283,183,300,200. WM_NCHITTEST tests against this same rectangle.
      m_rcGripper.left = m_rcGripper.right - ::GetSystemMetrics(SM_CXVSCROLL);
      m_rcGripper.top = m_rcGripper.bottom - ::GetSystemMetrics(SM_CYHSCROLL);
      ::InvalidateRect(this->m_hWnd, whole ? nullptr : &m_rcGripper, TRUE);
    } else if (whole) {
      ::InvalidateRect(this->m_hWnd, nullptr, TRUE);
    }
    return r;
  }

  void OnStatePaint() {
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(this->m_hWnd, &ps);
    if (resizable::HasDockerBackground(this)) resizable::PaintDockerBackground(this, hdc);
    // A maximized window shows no gripper.
    if ((m_bStateFlags & StateGripper) && !::IsZoomed(this->m_hWnd)) resizable::PaintGripper(hdc, m_rcGripper);
    ::EndPaint(this->m_hWnd, &ps);
  }

  LRESULT OnStateCtlColor(UINT message, WPARAM wParam, LPARAM lParam) {
    // The base is called for what it sets in the device context; the brush it returns is dropped.
    LRESULT r = TBase::WindowProc(message, wParam, lParam);
    (void)r;
    if (message == WM_CTLCOLORSTATIC) {
      ::SetBkMode((HDC)wParam, TRANSPARENT);
      // An embedded dialog returns an empty brush so that its static controls leave the painted
      // background visible.
      if ((::GetWindowLong(this->m_hWnd, GWL_STYLE) & WS_CHILD) && resizable::HasDockerBackground(this))
        return (LRESULT)::GetStockObject(NULL_BRUSH);
    }
    const COLORREF face = resizable::FaceColor();
    // The brush is shared by all windows of this instantiation, so no single window may delete it.
    // Windows does not take ownership of a brush returned here.
    if (s_hbrFace == nullptr || s_clrFace != face) {
      if (s_hbrFace != nullptr) ::DeleteObject(s_hbrFace);
      s_hbrFace = ::CreateSolidBrush(face);
      s_clrFace = face;
    }
    return (LRESULT)s_hbrFace;
  }

  bool OnStateNcButton(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    if (wParam == HTSYSMENU) {
      // The menu opens on release. The press is swallowed as well, so that default handling does
      // not open the standard menu first.
      if (message == WM_NCLBUTTONUP || message == WM_NCRBUTTONUP) PopupSystemMenu(nullptr, false);
      return true;
    }
    if (wParam == HTCAPTION && (message == WM_NCRBUTTONDOWN || message == WM_NCRBUTTONUP)) {
      PopupSystemMenu(&pt, false);
      return true;
    }
    return false;
  }

  // One brush per instantiation, remade when the face colour changes.
  static inline HBRUSH s_hbrFace = nullptr;
  // Starts as a value that is no real colour, so the first request makes the brush.
  static inline COLORREF s_clrFace = (COLORREF)-1;
};

template <class TBase>
class CUiWndAnchorLayer : public CUiWndStateLayer<TBase> {
  using Layer = CUiWndStateLayer<TBase>;

public:
  enum : BYTE { SizeCaptured = 0x01, SizeMaxTrack = 0x02, SizeMinTrack = 0x04, SizeMaximized = 0x08 };

  // As the second corner this means "same as the first": the child moves with that point and keeps
  // its size. As the first corner it is refused.
  static constexpr AnchorPair ANCHOR_NONE{-1, -1};
  static constexpr AnchorPair ANCHOR_TOP_LEFT{0, 0};
  static constexpr AnchorPair ANCHOR_TOP_RIGHT{100, 0};
  static constexpr AnchorPair ANCHOR_BOTTOM_LEFT{0, 100};
  static constexpr AnchorPair ANCHOR_BOTTOM_RIGHT{100, 100};

  template <class... Args>
  explicit CUiWndAnchorLayer(Args&&... args) : Layer(std::forward<Args>(args)...), m_anchors(10) {
    // The bucket count can be set only while the map is empty, so this comes before any SetAnchor
    // call.
    m_anchors.InitHashTable(17);
  }

  // The offsets are taken with the same rounding the layout uses, so that a child registered at
  // the current size stays exactly where it is at the next layout.
  virtual bool SetAnchor(HWND hChild, int pl, int pt, int pr, int pb) {
    HWND hWnd = this->m_hWnd;
    // The child must be a descendant that already exists; a handle from another window is refused.
    if ((pl == -1 && pt == -1) || !::IsWindow(hWnd) || !::IsChild(hWnd, hChild)) return false;
    RECT rcClient, r;
    ::GetClientRect(hWnd, &rcClient);
    const int w = rcClient.right - rcClient.left, h = rcClient.bottom - rcClient.top;
    ::GetWindowRect(hChild, &r);
    ::MapWindowPoints(nullptr, hWnd, (POINT*)&r, 2);
    // Both corners now follow one point. In a 200-pixel client, a button from 150 to 190 at 100
    // percent gets offsets -50 and -10; at 300 pixels it runs from 250 to 290, still 40 wide.
    if (pr == -1 && pb == -1) {
      pr = pl;
      pb = pt;
    }
    AnchorRecord rec;
    rec.pctLeft = pl;
    rec.pctTop = pt;
    rec.pctRight = pr;
    rec.pctBottom = pb;
    // MulDiv rounds to nearest: 50 percent of 101 is 51, here and in the layout, so the difference
    // cancels out exactly.
    rec.offLeft = r.left - ::MulDiv(w, pl, 100);
    rec.offTop = r.top - ::MulDiv(h, pt, 100);
    rec.offRight = r.right - ::MulDiv(w, pr, 100);
    rec.offBottom = r.bottom - ::MulDiv(h, pb, 100);
    // Registering a child again replaces its record, with offsets taken from its current position.
    m_anchors.SetAt(hChild, rec);
    return true;
  }

  bool SetAnchorById(UINT nID, AnchorPair leftTop, AnchorPair rightBottom) {
    if (leftTop.cx == -1 && leftTop.cy == -1) return false;
    if (!::IsWindow(this->m_hWnd)) return false;
    HWND hChild = ::GetDlgItem(this->m_hWnd, (int)nID);
    if (hChild == nullptr) return false;
    return SetAnchor(hChild, leftTop.cx, leftTop.cy, rightBottom.cx, rightBottom.cy);
  }

  // When the child has no record, rec is left as it was.
  bool GetAnchor(HWND hChild, AnchorRecord& rec) const { return m_anchors.Lookup(hChild, rec) != FALSE; }
  int GetAnchorCount() const { return (int)m_anchors.GetCount(); }

  virtual void RelayoutChildren(int cx, int cy) {
    HWND hWnd = this->m_hWnd;
    // A negative value in either argument means "measure the client area now"; zero is taken as a
    // real size.
    if (cx < 0 || cy < 0) {
      RECT rc;
      ::GetClientRect(hWnd, &rc);
      cx = rc.right - rc.left;
      cy = rc.bottom - rc.top;
    }
    HDWP hdwp = ::BeginDeferWindowPos((int)m_anchors.GetCount());
    CArray<HWND, HWND> stale;
    POSITION pos = m_anchors.GetStartPosition();
    while (pos != nullptr) {
      HWND hChild;
      AnchorRecord a;
      m_anchors.GetNextAssoc(pos, hChild, a);
      // A destroyed child is only noted here, because removing its key during the walk could break
      // the map's position.
      if (!::IsWindow(hChild)) {
        stale.Add(hChild);
        continue;
      }
      const int x = ::MulDiv(cx, a.pctLeft, 100) + a.offLeft;
      const int y = ::MulDiv(cy, a.pctTop, 100) + a.offTop;
      const int width = ::MulDiv(cx, a.pctRight, 100) + a.offRight - x;
      const int height = ::MulDiv(cy, a.pctBottom, 100) + a.offBottom - y;
      // Transparent children are moved and redrawn at once, outside the batch, so their background
      // is drawn again at the new place.
      if (resizable::IsTransparentChild(hChild)) {
        ::MoveWindow(hChild, x, y, width, height, TRUE);
        RECT rcRedraw{0, 0, width, height};
        ::RedrawWindow(hChild, &rcRedraw, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_VALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW |
                           RDW_ERASENOW | RDW_NOFRAME);
      } else if (hdwp != nullptr) {
        // DeferWindowPos may return a new handle, so the old one must not be used again. After a
        // failure it is null and must not be passed to EndDeferWindowPos.
        hdwp = ::DeferWindowPos(hdwp, hChild, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
    if (hdwp != nullptr) ::EndDeferWindowPos(hdwp);
    for (INT_PTR i = 0; i < stale.GetSize(); ++i) m_anchors.RemoveKey(stale[i]);
  }

  // These are sizes of the whole window, not of its client area. The first WM_SIZE overwrites both
  // values, so a different minimum has to be set after it.
  void SetMinimumSize(int cx, int cy) {
    m_nLimits[0] = cx;
    m_nLimits[1] = cy;
    m_bSizeFlags |= SizeMinTrack;
  }
  void SetMaximumSize(int cx, int cy) {
    m_nLimits[2] = cx;
    m_nLimits[3] = cy;
    m_bSizeFlags |= SizeMaxTrack;
  }
  // Stored as position and size: 0,40,1920,1080 becomes 0,40,1920,1040.
  void SetMaximizedArea(const RECT& rc) {
    m_nLimits[4] = rc.left;
    m_nLimits[5] = rc.top;
    m_nLimits[6] = rc.right - rc.left;
    m_nLimits[7] = rc.bottom - rc.top;
    m_bSizeFlags |= SizeMaximized;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_GETMINMAXINFO) {
      OnAnchorMinMax((MINMAXINFO*)lParam);
      return 0;
    }
    LRESULT r = Layer::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) {
      // The first size becomes the minimum. The layout here uses the measured client area rather
      // than the message's numbers.
      if ((m_bSizeFlags & SizeCaptured) == 0) {
        RECT rc;
        ::GetWindowRect(this->m_hWnd, &rc);
        m_nLimits[0] = rc.right - rc.left;
        m_nLimits[1] = rc.bottom - rc.top;
        m_bSizeFlags |= SizeCaptured;
        RelayoutChildren(-1, -1);
      } else if (wParam != SIZE_MAXSHOW && wParam != SIZE_MAXHIDE) {
        RelayoutChildren(LOWORD(lParam), HIWORD(lParam));
      }
    }
    return r;
  }

  // The minimum limit is on from the start, but OnAnchorMinMax ignores it until a size has been
  // captured.
  BYTE m_bSizeFlags = SizeMinTrack;
  // Minimum w/h, maximum w/h, maximized left/top/width/height.
  int m_nLimits[8] = {};
  CMap<HWND, HWND, AnchorRecord, const AnchorRecord&> m_anchors;

protected:
  void OnAnchorMinMax(MINMAXINFO* mmi) {
    // Windows asks for limits while the window is still being created; until then its own defaults
    // stand. Later, a limit whose flag is off keeps the default too.
    if ((m_bSizeFlags & SizeCaptured) == 0 || mmi == nullptr) return;
    if (m_bSizeFlags & SizeMinTrack) mmi->ptMinTrackSize = POINT{m_nLimits[0], m_nLimits[1]};
    if (m_bSizeFlags & SizeMaxTrack) mmi->ptMaxTrackSize = POINT{m_nLimits[2], m_nLimits[3]};
    if (m_bSizeFlags & SizeMaximized) {
      mmi->ptMaxPosition = POINT{m_nLimits[4], m_nLimits[5]};
      mmi->ptMaxSize = POINT{m_nLimits[6], m_nLimits[7]};
    }
  }
};
