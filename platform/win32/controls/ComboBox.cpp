// The "ComboBox" class: a list box joined to an edit (simple, drop-down) or to a static field
// (drop-down list). The list of a drop-down is a popup shown below the field; a choice made in it
// closes it and tells the parent CBN_SELCHANGE, CBN_SELENDOK and CBN_CLOSEUP. The items live in
// the list box, so every CB_ message on them is the list box's.
#include <algorithm>
#include <string>
#include <type_traits>

#include "win32/controls/ControlSupport.h"

namespace platform {

namespace {

// Only the child list of a simple combo gets this id; the popup list has none. WM_COMMAND
// therefore tells the list and the edit apart by window handle, not by id.
const int kListId = 1000;  // the list's id, as Windows gives it
const int kEditId = 1001;

// One per combo box, from WM_NCCREATE to WM_NCDESTROY. The edit stays null for a drop-down list,
// and code tests that to choose between the edit's text and the list's item. A fieldHeight of 0
// means none was set, and focus covers the combo and its edit as one control.
struct ComboState {
  HWND edit = nullptr;
  HWND list = nullptr;
  bool dropped = false;
  bool extendedUI = false;
  int droppedWidth = 0;
  int fieldHeight = 0;
  int committed = -1;  // the item the field shows; the open list may highlight another
  HFONT font = nullptr;
  bool focus = false;
};

// The low two style bits hold the kind: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3.
// They are a number, not separate flags, so compare them whole.
DWORD Kind(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE) & 3; }

void NotifyCombo(HWND h, UINT code) { NotifyParent(h, code); }

// A negative index, such as the LB_ERR of a list without a selection, gives an empty string, as
// does an index the list rejects. The buffer is one longer than the text because LB_GETTEXT also
// writes a terminator; the resize drops it again.
std::string ItemText(HWND list, int i) {
  if (i < 0) return std::string();
  LRESULT n = SendMessage(list, LB_GETTEXTLEN, (WPARAM)i, 0);
  if (n == LB_ERR) return std::string();
  std::string s((size_t)n + 1, '\0');
  SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)s.data());
  s.resize((size_t)n);
  return s;
}

// The field shows the chosen item: in the edit for the kinds that have one.
void ShowChoice(HWND h, ComboState* st) {
  int i = (int)SendMessage(st->list, LB_GETCURSEL, 0, 0);
  st->committed = i;
  if (st->edit) {
    std::string t = ItemText(st->list, i);
    // The edit's own change notice is not the user's editing: hold it back.
    SetProp(h, "QvComboQuiet", (HANDLE)1);
    SetWindowText(st->edit, t.c_str());
    RemoveProp(h, "QvComboQuiet");
    SendMessage(st->edit, EM_SETSEL, 0, -1);
  }
  InvalidateRect(h, nullptr, TRUE);
}

// Places the children inside the client area. A simple combo has no drop button and its list fills
// the space under the field: 120 pixels with a field of 21 leave 99. A popup list is not placed
// here but in ShowDropDown, each time it opens.
void Layout(HWND h, ComboState* st) {
  RECT rc;
  GetClientRect(h, &rc);
  int field = st->fieldHeight > 0 ? st->fieldHeight : std::min<int>(rc.bottom, 21);
  int button = Kind(h) == CBS_SIMPLE ? 0 : GetSystemMetrics(SM_CXVSCROLL);
  if (st->edit) MoveWindow(st->edit, 0, 0, rc.right - button, field, TRUE);
  if (Kind(h) == CBS_SIMPLE) MoveWindow(st->list, 0, field, rc.right, std::max<int>(0, rc.bottom - field), TRUE);
}

// Opens or closes the popup list. Asking for the state it is already in does nothing, so callers
// need not check first and the parent gets no repeated notices.
void ShowDropDown(HWND h, ComboState* st, bool show) {
  if (Kind(h) == CBS_SIMPLE || show == st->dropped) return;
  if (show) {
    // Sent before the items are counted, so a parent that fills the list in response gets a popup
    // of the right height.
    NotifyCombo(h, CBN_DROPDOWN);
    RECT rc{};
    GetWindowRect(h, &rc);
    int width = std::max<int>(rc.right - rc.left, st->droppedWidth);
    // Shows between 1 and 8 rows, plus 2 pixels for the border. With items 16 high, 3 items give
    // 50 pixels, 20 items give 130, and an empty list still gives 18.
    int rows = std::max(1, std::min(8, (int)SendMessage(st->list, LB_GETCOUNT, 0, 0)));
    int height = rows * (int)SendMessage(st->list, LB_GETITEMHEIGHT, 0, 0) + 2;
    SetWindowPos(st->list, HWND_TOPMOST, rc.left, rc.top + (st->fieldHeight > 0 ? st->fieldHeight : rc.bottom - rc.top),
                 width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The open list holds the mouse, so a click anywhere else closes it.
    SetCapture(st->list);
    // The list opens with the field's item in view, from the top when all fit.
    int count = (int)SendMessage(st->list, LB_GETCOUNT, 0, 0);
    int cur = (int)SendMessage(st->list, LB_GETCURSEL, 0, 0);
    SendMessage(st->list, LB_SETTOPINDEX, (WPARAM)(count <= rows ? 0 : std::max(0, cur)), 0);
    st->dropped = true;
  } else {
    // The flag is cleared first because hiding the list, releasing the mouse and moving the focus
    // can all send messages back here. A nested request to close then returns at the top, and
    // CBN_CLOSEUP goes out once.
    st->dropped = false;
    ShowWindow(st->list, SW_HIDE);
    if (GetCapture() == st->list) ReleaseCapture();
    // The hidden list must not keep the focus: it returns to the edit, or to the combo itself if
    // there is none.
    if (GetFocus() == st->list) SetFocus(st->edit ? st->edit : h);
    NotifyCombo(h, CBN_CLOSEUP);
  }
}

// The check at the top lets several paths report the same loss of focus while the parent hears of
// it once. An open list is closed first, so CBN_CLOSEUP comes before CBN_KILLFOCUS.
void LoseFocus(HWND h, ComboState* st) {
  if (!st->focus && !st->dropped) return;
  st->focus = false;
  ShowDropDown(h, st, false);
  InvalidateRect(h, nullptr, TRUE);
  NotifyCombo(h, CBN_KILLFOCUS);
}

// The user chose item i (in the list or with the keys on a closed field).
void Choose(HWND h, ComboState* st, int i, bool close) {
  // The old item is read before ShowChoice overwrites it. The list's own selection would not do,
  // since it has already moved when the list reports a pick. With item 2 committed, picking 4
  // sends CBN_SELCHANGE, while picking 2 again sends only CBN_SELENDOK and CBN_CLOSEUP.
  int old = st->committed;
  if (i >= 0) SendMessage(st->list, LB_SETCURSEL, (WPARAM)i, 0);
  ShowChoice(h, st);
  if (i != old) NotifyCombo(h, CBN_SELCHANGE);
  if (close) {
    NotifyCombo(h, CBN_SELENDOK);
    ShowDropDown(h, st, false);
  }
}

// A simple combo draws nothing, as its children cover it. A drop-down gets a frame and a button,
// and its edit paints its own text; only a drop-down list has its item drawn here.
void PaintCombo(HWND h, HDC dc) {
  ComboState* st = ControlState<ComboState>(h);
  RECT rc;
  GetClientRect(h, &rc);
  if (Kind(h) == CBS_SIMPLE) return;
  int field = st->fieldHeight > 0 ? st->fieldHeight : rc.bottom;
  RECT fr = {0, 0, rc.right, field};
  // BF_ADJUST shrinks the rectangle to the inside of the frame, so the button and text placed from
  // it do not cover the edge.
  DrawEdge(dc, &fr, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  int bw = GetSystemMetrics(SM_CXVSCROLL);
  RECT button = {fr.right - bw, fr.top, fr.right, fr.bottom};
  DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (st->dropped ? DFCS_PUSHED : 0));
  if (Kind(h) == CBS_DROPDOWNLIST) {
    RECT text = {fr.left, fr.top, button.left, fr.bottom};
    HBRUSH br = ControlBrush(h, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &text, br);
    int i = (int)SendMessage(st->list, LB_GETCURSEL, 0, 0);
    DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = (UINT)GetDlgCtrlID(h);
      // With nothing selected, i is -1 and the owner receives 0xFFFFFFFF as the item id, with item
      // data 0. ODS_COMBOBOXEDIT tells the owner that it is drawing the field and not a row of the
      // list.
      dis.itemID = (UINT)i;
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (st->focus ? ODS_SELECTED | ODS_FOCUS : 0) | ODS_COMBOBOXEDIT;
      dis.hwndItem = h;
      dis.hDC = dc;
      dis.rcItem = text;
      dis.itemData = i >= 0 ? (DWORD_PTR)SendMessage(st->list, LB_GETITEMDATA, (WPARAM)i, 0) : 0;
      SendMessage(GetParent(h), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
      return;
    }
    HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
    std::string t = ItemText(st->list, i);
    if (st->focus) {
      FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    text.left += 2;
    // DT_NOPREFIX keeps an ampersand in an item as a character instead of turning it into an
    // underline.
    DrawText(dc, t.c_str(), (int)t.size(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
  }
}

// The list's messages that the combo box serves: its own CB_ messages map onto these.
UINT ListMessageFor(UINT msg) {
  switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETTOPINDEX: return LB_GETTOPINDEX;
    case CB_SETTOPINDEX: return LB_SETTOPINDEX;
    case CB_GETHORIZONTALEXTENT: return LB_GETHORIZONTALEXTENT;
    case CB_SETHORIZONTALEXTENT: return LB_SETHORIZONTALEXTENT;
    case CB_INITSTORAGE: return LB_INITSTORAGE;
    default: return 0;
  }
}

// An owner-draw message of the combo's list, sent on to the combo's parent as the combo's own.
template <class Item>
LRESULT ForwardAsCombo(HWND h, UINT msg, LPARAM lParam) {
  Item item = *(const Item*)lParam;
  item.CtlType = ODT_COMBOBOX;
  item.CtlID = (UINT)GetDlgCtrlID(h);
  constexpr bool measure = std::is_same_v<Item, MEASUREITEMSTRUCT>;
  if constexpr (!measure) item.hwndItem = h;
  const LRESULT r = SendMessage(GetParent(h), msg, item.CtlID, (LPARAM)&item);
  if constexpr (measure) {
    ((Item*)lParam)->itemHeight = item.itemHeight;
    ((Item*)lParam)->itemWidth = item.itemWidth;
  }
  return r;
}

LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    AttachControlState<ComboState>(h);
    // Templates give combos WS_VSCROLL for their list; the field itself has no scroll bars, or
    // the frame would draw one beside the drop button.
    const LONG own = GetWindowLong(h, GWL_STYLE);
    if (own & (WS_VSCROLL | WS_HSCROLL)) SetWindowLong(h, GWL_STYLE, own & ~(WS_VSCROLL | WS_HSCROLL));
  }
  ComboState* st = ControlState<ComboState>(h);
  if (st == nullptr) return DefWindowProc(h, msg, wParam, lParam);
  DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  if (UINT lm = ListMessageFor(msg)) {
    LRESULT r = SendMessage(st->list, lm, wParam, lParam);
    // Adding or removing an item can change what the field should show, so it is repainted.
    if (msg == CB_DELETESTRING || msg == CB_ADDSTRING || msg == CB_INSERTSTRING) InvalidateRect(h, nullptr, TRUE);
    return r;
  }
  switch (msg) {
    // The list's owner-draw family reaches the combo's parent as the combo's own, so the owner
    // draws its items and frees their data when they go.
    case WM_DRAWITEM:
      return ForwardAsCombo<DRAWITEMSTRUCT>(h, msg, lParam);
    case WM_MEASUREITEM:
      return ForwardAsCombo<MEASUREITEMSTRUCT>(h, msg, lParam);
    case WM_COMPAREITEM:
      return ForwardAsCombo<COMPAREITEMSTRUCT>(h, msg, lParam);
    case WM_DELETEITEM:
      return ForwardAsCombo<DELETEITEMSTRUCT>(h, msg, lParam);
    case WM_CREATE: {
      // LBS_NOTIFY is required: without it the list sends no LBN_ notices, and the combo would not
      // learn of a new selection.
      DWORD listStyle = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | (style & CBS_SORT ? LBS_SORT : 0) |
                        (style & CBS_HASSTRINGS ? LBS_HASSTRINGS : 0) |
                        (style & CBS_OWNERDRAWFIXED ? LBS_OWNERDRAWFIXED : 0) |
                        (style & CBS_OWNERDRAWVARIABLE ? LBS_OWNERDRAWVARIABLE : 0);
      if (Kind(h) == CBS_SIMPLE) {
        st->list = CreateWindowEx(0, WC_LISTBOX, "", WS_CHILD | WS_VISIBLE | listStyle, 0, 0, 0, 0, h,
                                  (HMENU)(INT_PTR)kListId, nullptr, nullptr);
      } else {
        // The list is a popup and not a child, so it can extend below the combo without being
        // clipped to it. It starts hidden, as WS_VISIBLE is missing.
        st->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WC_LISTBOX, "", WS_POPUP | listStyle, 0, 0, 0, 0,
                                  h, (HMENU)nullptr, nullptr, nullptr);
      }
      SetProp(st->list, kListOwnerProp, (HANDLE)h);
      if (Kind(h) != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | (style & CBS_AUTOHSCROLL ? ES_AUTOHSCROLL : 0) |
                   (style & CBS_UPPERCASE ? ES_UPPERCASE : 0) | (style & CBS_LOWERCASE ? ES_LOWERCASE : 0);
        st->edit = CreateWindowEx(0, WC_EDIT, "", es, 0, 0, 0, 0, h, (HMENU)(INT_PTR)kEditId, nullptr, nullptr);
      }
      // The height a drop-down combo is made with includes its list; the window itself is the field.
      const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
      // A drop-down made 120 high becomes 21 high. The resize can send WM_SIZE, and so run Layout,
      // at once; that is why the list and edit are created before it. The Layout call after it
      // also covers a combo that needed no resize.
      if (Kind(h) != CBS_SIMPLE && cs != nullptr && cs->cy > 21)
        SetWindowPos(h, nullptr, 0, 0, cs->cx, 21, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout(h, st);
      return 0;
    }
    case WM_NCDESTROY:
      // The child list of a simple combo is already gone by now, which IsWindow detects, but a
      // popup may still exist. It is destroyed before the state is freed, so messages it sends
      // while going still find that state.
      if (st->list && IsWindow(st->list)) DestroyWindow(st->list);
      FreeControlState<ComboState>(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_SIZE:
      Layout(h, st);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintCombo(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      if (st->edit) SendMessage(st->edit, WM_SETFONT, wParam, lParam);
      SendMessage(st->list, WM_SETFONT, wParam, lParam);
      return 0;
    case WM_GETFONT:
      return (LRESULT)st->font;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      // Set before the focus moves on to the edit, whose EN_SETFOCUS comes back through
      // WM_COMMAND. Seeing the flag already set, that branch does not send CBN_SETFOCUS a second
      // time. The WM_KILLFOCUS this move causes names the edit as the new owner and is ignored.
      st->focus = true;
      if (st->edit) SetFocus(st->edit);
      InvalidateRect(h, nullptr, TRUE);
      NotifyCombo(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if ((HWND)wParam == st->edit || (HWND)wParam == st->list) return 0;
      LoseFocus(h, st);
      return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != h && GetFocus() != st->edit) SetFocus(h);
      ShowDropDown(h, st, !st->dropped);
      return 0;
    case WM_KEYDOWN: {
      int n = (int)SendMessage(st->list, LB_GETCOUNT, 0, 0);
      int cur = (int)SendMessage(st->list, LB_GETCURSEL, 0, 0);
      switch (wParam) {
        case VK_F4:
          ShowDropDown(h, st, !st->dropped);
          return 0;
        case VK_UP:
        case VK_DOWN:
          if (GetKeyState(VK_MENU) < 0) {
            ShowDropDown(h, st, !st->dropped);
            return 0;
          }
          // The result is held within 0 and n - 1. With three items, down on item 2 stays at 2,
          // and Choose then reports no change. With no selection cur is -1, so either arrow picks
          // item 0.
          if (n > 0) Choose(h, st, std::max(0, std::min(n - 1, cur + (wParam == VK_UP ? -1 : 1))), false);
          return 0;
        case VK_RETURN:
        case VK_ESCAPE:
          if (st->dropped) {
            // The outcome is told before the list closes, so the parent knows whether the choice
            // was accepted or cancelled when CBN_CLOSEUP arrives.
            if (wParam == VK_RETURN) NotifyCombo(h, CBN_SELENDOK);
            else NotifyCombo(h, CBN_SELENDCANCEL);
            ShowDropDown(h, st, false);
          }
          return 0;
        default:
          return 0;
      }
    }
    case WM_CHAR:
      if (Kind(h) == CBS_DROPDOWNLIST && wParam >= 0x20) {
        char prefix[2] = {(char)wParam, 0};
        int cur = (int)SendMessage(st->list, LB_GETCURSEL, 0, 0);
        // The search starts after the current item and wraps round, so pressing the same letter
        // again steps through the items that begin with it.
        int i = (int)SendMessage(st->list, LB_FINDSTRING, (WPARAM)cur, (LPARAM)prefix);
        if (i >= 0) Choose(h, st, i, false);
      }
      return 0;
    case WM_COMMAND:
      if ((HWND)lParam == st->list) {
        if (HIWORD(wParam) == kListPicked) {
          Choose(h, st, (int)SendMessage(st->list, LB_GETCURSEL, 0, 0), true);
        } else if (HIWORD(wParam) == kListDismissed) {
          // A list that is already closed was not cancelled, so the notice depends on the flag.
          // The test must come before ShowDropDown, which clears it.
          if (st->dropped) NotifyCombo(h, CBN_SELENDCANCEL);
          ShowDropDown(h, st, false);
        } else if (HIWORD(wParam) == LBN_SELCHANGE) {
          Choose(h, st, (int)SendMessage(st->list, LB_GETCURSEL, 0, 0), false);
        } else if (HIWORD(wParam) == LBN_DBLCLK) {
          NotifyCombo(h, CBN_DBLCLK);
        }
      } else if ((HWND)lParam == st->edit && HIWORD(wParam) == EN_SETFOCUS) {
        // A click straight into the edit gives it the focus without the combo getting WM_SETFOCUS,
        // so the notice is sent from here.
        if (!st->focus) {
          st->focus = true;
          InvalidateRect(h, nullptr, TRUE);
          NotifyCombo(h, CBN_SETFOCUS);
        }
      } else if ((HWND)lParam == st->edit && HIWORD(wParam) == EN_KILLFOCUS) {
        // The focus leaving the field leaves the combo box: its open list goes with it.
        const HWND to = (HWND)GetProp(st->edit, kFocusGoingToProp);
        if (to != h && to != st->list) LoseFocus(h, st);
      } else if ((HWND)lParam == st->edit && !GetProp(h, "QvComboQuiet")) {
        // Reached only while the quiet property is absent, so text set by ShowChoice is not
        // reported as typing.
        if (HIWORD(wParam) == EN_CHANGE) NotifyCombo(h, CBN_EDITCHANGE);
        else if (HIWORD(wParam) == EN_UPDATE) NotifyCombo(h, CBN_EDITUPDATE);
      }
      return 0;
    case WM_SETTEXT: {
      if (st->edit) return SendMessage(st->edit, WM_SETTEXT, wParam, lParam);
      // A drop-down list shows only its items: the text picks the item it names.
      int i = (int)SendMessage(st->list, LB_FINDSTRINGEXACT, (WPARAM)-1, lParam);
      if (i < 0) return CB_ERR;
      SendMessage(st->list, LB_SETCURSEL, (WPARAM)i, 0);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (st->edit) return SendMessage(st->edit, WM_GETTEXT, wParam, lParam);
      std::string t = ItemText(st->list, (int)SendMessage(st->list, LB_GETCURSEL, 0, 0));
      // Must come before the subtraction below, which would wrap round to a huge size for 0. The
      // size counts the terminator: with 5, "Monday" is returned as "Mond" and the result is 4.
      if (wParam == 0) return 0;
      size_t n = std::min(t.size(), (size_t)wParam - 1);
      memcpy((char*)lParam, t.data(), n);
      ((char*)lParam)[n] = '\0';
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
      if (st->edit) return SendMessage(st->edit, WM_GETTEXTLENGTH, 0, 0);
      return (LRESULT)ItemText(st->list, (int)SendMessage(st->list, LB_GETCURSEL, 0, 0)).size();
    // A wParam of -1 clears the selection, and ShowChoice then empties the edit. A choice made by
    // the program sends no CBN_SELCHANGE.
    case CB_SETCURSEL: {
      LRESULT r = SendMessage(st->list, LB_SETCURSEL, wParam, 0);
      ShowChoice(h, st);
      return r;
    }
    case CB_SELECTSTRING: {
      int i = (int)SendMessage(st->list, LB_FINDSTRING, wParam, lParam);
      // Without a match, the selection and the field stay as they were.
      if (i < 0) return CB_ERR;
      SendMessage(st->list, LB_SETCURSEL, (WPARAM)i, 0);
      ShowChoice(h, st);
      return i;
    }
    case CB_RESETCONTENT:
      SendMessage(st->list, LB_RESETCONTENT, 0, 0);
      if (st->edit) SetWindowText(st->edit, "");
      InvalidateRect(h, nullptr, TRUE);
      return CB_OKAY;
    case CB_SHOWDROPDOWN:
      ShowDropDown(h, st, wParam != 0);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return st->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      RECT rc;
      GetWindowRect(h, &rc);
      rc.bottom = rc.top + std::max<LONG>(rc.bottom - rc.top, (LONG)(8 * SendMessage(st->list, LB_GETITEMHEIGHT, 0, 0)));
      *(RECT*)lParam = rc;
      return TRUE;
    }
    case CB_SETDROPPEDWIDTH:
      st->droppedWidth = (int)wParam;
      return st->droppedWidth;
    case CB_GETDROPPEDWIDTH: {
      RECT rc;
      GetWindowRect(h, &rc);
      // Applies the same rule as ShowDropDown, where the list is at least as wide as the combo.
      // For a combo 150 wide, a set width of 200 gives 200 and one of 100 gives 150. A new width
      // takes effect the next time the list opens.
      return std::max<LONG>(st->droppedWidth, rc.right - rc.left);
    }
    case CB_SETEXTENDEDUI:
      st->extendedUI = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return st->extendedUI;
    case CB_GETEDITSEL:
      return st->edit ? SendMessage(st->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (!st->edit) return CB_ERR;
      // Both positions are packed into lParam as 16-bit words. The cast to short keeps the sign,
      // so 0xFFFF reaches the edit as -1, which as an end position means the end of the text.
      SendMessage(st->edit, EM_SETSEL, (WPARAM)(short)LOWORD(lParam), (LPARAM)(short)HIWORD(lParam));
      return TRUE;
    case CB_LIMITTEXT:
      if (!st->edit) return CB_ERR;
      SendMessage(st->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_SETITEMHEIGHT:
      // Index -1 means the field and not an item. Its height is kept here and used by Layout,
      // PaintCombo and ShowDropDown; other indexes go to the list.
      if ((int)wParam == -1) {
        st->fieldHeight = LOWORD(lParam);
        Layout(h, st);
      } else {
        SendMessage(st->list, LB_SETITEMHEIGHT, wParam, lParam);
      }
      return 0;
    case CB_GETITEMHEIGHT:
      if ((int)wParam == -1) {
        RECT rc;
        GetClientRect(h, &rc);
        return st->fieldHeight > 0 ? st->fieldHeight : rc.bottom;
      }
      return SendMessage(st->list, LB_GETITEMHEIGHT, wParam, 0);
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
      // A drop-down list has no edit, so the clipboard messages do nothing there.
      return st->edit ? SendMessage(st->edit, msg, wParam, lParam) : 0;
    default:
      break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

// The list box and edit classes must also exist before the first combo is made, because WM_CREATE
// creates windows of both.
void RegisterComboBoxClass() {
  RegisterControlClass(WC_COMBOBOX, ComboProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW);
}

}  // namespace platform
