// The toolbar's customise dialog (TB_CUSTOMIZE): the buttons the notify window offers on the left,
// the bar's buttons on the right, and commands to add, remove, move and reset them. The notify
// window decides through TBN_QUERYINSERT and TBN_QUERYDELETE and hears TBN_TOOLBARCHANGE after
// every change. The dialog is an ordinary modal dialog, so a WH_CBT hook sees it created and may
// subclass it; its lists are owner-drawn and their rows carry the item data described below.
#include <algorithm>
#include <string>
#include <vector>

#include "win32/BarControls.h"
#include "win32/Dialogs.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// A row's item data: the image in the low word; in the high word the offer's number, or flags.
const WORD kSeparatorRow = 0x2000;
const WORD kFixedRow = 0x4000;  // on the bar and the notify window keeps it there
// High word 0xA000 marks the blank last row of the right-hand list. Its index equals the button
// count, so inserting there appends, while remove and move refuse it.
const WORD kEndRow = 0x8000 | kSeparatorRow;

// An offer's index in Session::offers is the number stored in the list rows, so the vector must
// not be reordered while rows refer to it.
struct Offer {
  TBBUTTON button;
  std::string text;
};

// Lives on the stack of RunCustomizeDialog. The dialog keeps a plain pointer to it, which holds
// because the modal call returns only after the dialog has ended.
struct Session {
  HWND bar;
  HWND notify;
  std::vector<Offer> offers;
  bool hideHelp = false;
};

// Without a notify window the answer is 0, which the callers read as a refusal: no offers are
// collected, every button counts as fixed, and nothing can be inserted or removed.
LRESULT Tell(Session* s, NMHDR* hdr) {
  return s->notify ? SendMessage(s->notify, WM_NOTIFY, hdr->idFrom, (LPARAM)hdr) : 0;
}

LRESULT TellPlain(Session* s, UINT code) {
  NMHDR nm{s->bar, (UINT_PTR)GetDlgCtrlID(s->bar), code};
  return Tell(s, &nm);
}

// The button is copied into the notification, so whatever the receiver writes there does not reach
// the caller. Only the return value does.
LRESULT TellButton(Session* s, UINT code, int item, const TBBUTTON* b) {
  NMTOOLBAR nm{};
  nm.hdr = NMHDR{s->bar, (UINT_PTR)GetDlgCtrlID(s->bar), code};
  nm.iItem = item;
  if (b) nm.tbButton = *b;
  return Tell(s, &nm.hdr);
}

// What the notify window offers: TBN_GETBUTTONINFO for item 0, 1, ... until it answers FALSE.
void CollectOffers(Session* s) {
  s->offers.clear();
  for (int k = 0;; ++k) {
    char text[260] = {0};
    NMTOOLBAR nm{};
    nm.hdr = NMHDR{s->bar, (UINT_PTR)GetDlgCtrlID(s->bar), TBN_GETBUTTONINFO};
    nm.iItem = k;
    nm.pszText = text;
    nm.cchText = (int)sizeof text;
    // The first zero answer ends the list; nothing is stored for that item.
    if (!Tell(s, &nm.hdr)) break;
    // Guarantees a terminator even if the notify window filled all 260 bytes.
    text[sizeof text - 1] = 0;
    s->offers.push_back(Offer{nm.tbButton, text});
  }
}

// Finds the first offer with this command, or -1. Separators are passed over because their
// idCommand does not name a command.
int OfferOf(const Session* s, int command) {
  for (size_t k = 0; k < s->offers.size(); ++k)
    if (!(s->offers[k].button.fsStyle & TBSTYLE_SEP) && s->offers[k].button.idCommand == command) return (int)k;
  return -1;
}

// Takes a copy of the bar's buttons. The index in the result is the position on the bar, which
// Refill relies on when it asks about a button by position.
std::vector<TBBUTTON> BarButtons(const Session* s) {
  std::vector<TBBUTTON> out((size_t)SendMessage(s->bar, TB_BUTTONCOUNT, 0, 0));
  for (size_t i = 0; i < out.size(); ++i) SendMessage(s->bar, TB_GETBUTTON, i, (LPARAM)&out[i]);
  return out;
}

// Image -1 is stored as 0xFFFF in the low word, and DrawRow casts it back to short to get -1
// again. Image 3 with the separator flag gives 0x20000003. The lists have no sort style, so rows
// stay in the order they are added.
void AddRow(HWND list, const char* text, short image, WORD high) {
  int at = (int)SendMessage(list, LB_ADDSTRING, 0, (LPARAM)text);
  SendMessage(list, LB_SETITEMDATA, at, MAKELONG((WORD)image, high));
}

const char kSeparatorText[] = "分隔符";

// Both lists from the bar as it stands; the selections stay where they were as far as they can.
void Refill(HWND dlg, Session* s) {
  HWND avail = GetDlgItem(dlg, kCustomizeAvailable), current = GetDlgItem(dlg, kCustomizeCurrent);
  // Read before the lists are emptied, since LB_RESETCONTENT also drops the selection.
  int selAvail = (int)SendMessage(avail, LB_GETCURSEL, 0, 0), selCurrent = (int)SendMessage(current, LB_GETCURSEL, 0, 0);
  SendMessage(avail, LB_RESETCONTENT, 0, 0);
  SendMessage(current, LB_RESETCONTENT, 0, 0);
  std::vector<TBBUTTON> onBar = BarButtons(s);
  // The separator row is there after every refill, so any number of separators can be added, and
  // the left list is never empty.
  AddRow(avail, kSeparatorText, -1, kSeparatorRow);
  for (size_t k = 0; k < s->offers.size(); ++k) {
    const TBBUTTON& b = s->offers[k].button;
    if (b.fsStyle & TBSTYLE_SEP) continue;
    bool shown = false;
    // An offer is hidden on the left when a button with the same command is already on the bar.
    for (const TBBUTTON& o : onBar) shown |= !(o.fsStyle & TBSTYLE_SEP) && o.idCommand == b.idCommand;
    if (!shown) AddRow(avail, s->offers[k].text.c_str(), (short)b.iBitmap, (WORD)k);
  }
  for (size_t i = 0; i < onBar.size(); ++i) {
    const TBBUTTON& b = onBar[i];
    // This asks for display only, to grey the row. The notify window therefore gets
    // TBN_QUERYDELETE for every button at each refill, not just when the user removes one.
    bool fixed = !TellButton(s, TBN_QUERYDELETE, (int)i, &b);
    if (b.fsStyle & TBSTYLE_SEP) {
      AddRow(current, kSeparatorText, -1, (WORD)(kSeparatorRow | (fixed ? kFixedRow : 0)));
      continue;
    }
    int k = OfferOf(s, b.idCommand);
    std::string text = k >= 0 ? s->offers[(size_t)k].text : std::string();
    if (k < 0) {
      char buf[260] = {0};
      // The call without a buffer returns the length, and the text is fetched only if it fits with
      // its terminator. The cast keeps the comparison signed, so a failure of -1 passes here and
      // is then rejected by the > 0 test, leaving the text empty.
      if (SendMessage(s->bar, TB_GETBUTTONTEXT, (WPARAM)b.idCommand, 0) < (LRESULT)sizeof buf &&
          SendMessage(s->bar, TB_GETBUTTONTEXT, (WPARAM)b.idCommand, (LPARAM)buf) > 0)
        text = buf;
    }
    // A removable button from the offers stores its plain number, for example 5. Otherwise flags
    // are mixed in: fixed offer 5 gives 0x4005, a fixed button without an offer 0x40FF, and a
    // removable one without an offer 0x10FF.
    WORD high = k >= 0 && !fixed ? (WORD)k : (WORD)((fixed ? kFixedRow : 0x1000) | (k & 0xFF));
    AddRow(current, text.c_str(), (short)b.iBitmap, high);
  }
  AddRow(current, "", -1, kEndRow);
  int na = (int)SendMessage(avail, LB_GETCOUNT, 0, 0), nc = (int)SendMessage(current, LB_GETCOUNT, 0, 0);
  // If the last row was selected and the list shrank, the selection moves up to the new last row.
  // Both lists hold at least one row, so the upper limit is never -1.
  SendMessage(avail, LB_SETCURSEL, selAvail < 0 ? 0 : std::min(selAvail, na - 1), 0);
  SendMessage(current, LB_SETCURSEL, selCurrent < 0 ? 0 : std::min(selCurrent, nc - 1), 0);
}

DWORD RowData(HWND dlg, int list, int row) { return (DWORD)SendDlgItemMessage(dlg, list, LB_GETITEMDATA, row, 0); }

// Inserts in front of the row selected on the right. The bar is changed first, then both lists are
// rebuilt from it, and the notify window hears of the change last.
void AddSelected(HWND dlg, Session* s) {
  int a = (int)SendDlgItemMessage(dlg, kCustomizeAvailable, LB_GETCURSEL, 0, 0);
  int c = (int)SendDlgItemMessage(dlg, kCustomizeCurrent, LB_GETCURSEL, 0, 0);
  if (a < 0) return;
  int count = (int)SendMessage(s->bar, TB_BUTTONCOUNT, 0, 0);
  // Nothing selected on the right means append. The blank end row already has the index count and
  // appends as well.
  if (c < 0 || c > count) c = count;
  WORD high = HIWORD(RowData(dlg, kCustomizeAvailable, a));
  TBBUTTON b{};
  // The flag has to be tested before the high word is used as an offer number, because 0x2000 is
  // the separator mark and not an index.
  if (high & kSeparatorRow) b.fsStyle = TBSTYLE_SEP;
  else if (high < s->offers.size()) b = s->offers[high].button;
  else return;
  if (!TellButton(s, TBN_QUERYINSERT, c, &b)) return;
  if (!SendMessage(s->bar, TB_INSERTBUTTON, (WPARAM)c, (LPARAM)&b)) return;
  // Set before Refill, which reads the selection and restores it. With three buttons and row 1
  // selected, the new button takes position 1 and row 2 becomes selected, which after the refill
  // is the button that stood at 1.
  SendDlgItemMessage(dlg, kCustomizeCurrent, LB_SETCURSEL, c + 1, 0);
  Refill(dlg, s);
  TellPlain(s, TBN_TOOLBARCHANGE);
}

void RemoveSelected(HWND dlg, Session* s) {
  int c = (int)SendDlgItemMessage(dlg, kCustomizeCurrent, LB_GETCURSEL, 0, 0);
  int count = (int)SendMessage(s->bar, TB_BUTTONCOUNT, 0, 0);
  // The blank end row has the index count and is refused here, as is an empty selection.
  if (c < 0 || c >= count) return;
  TBBUTTON b{};
  SendMessage(s->bar, TB_GETBUTTON, (WPARAM)c, (LPARAM)&b);
  // Asked again although Refill has already asked, since the answer may have changed since the
  // rows were drawn.
  if (!TellButton(s, TBN_QUERYDELETE, c, &b)) return;
  SendMessage(s->bar, TB_DELETEBUTTON, (WPARAM)c, 0);
  Refill(dlg, s);
  TellPlain(s, TBN_TOOLBARCHANGE);
}

void MoveSelected(HWND dlg, Session* s, int step) {
  int c = (int)SendDlgItemMessage(dlg, kCustomizeCurrent, LB_GETCURSEL, 0, 0);
  int count = (int)SendMessage(s->bar, TB_BUTTONCOUNT, 0, 0);
  int to = c + step;
  // The end row can neither be moved nor passed: with three buttons, moving row 2 down gives 3 and
  // is refused.
  if (c < 0 || c >= count || to < 0 || to >= count) return;
  SendMessage(s->bar, TB_MOVEBUTTON, (WPARAM)c, to);
  // The selection follows the button. It must be set before Refill, which keeps the selected index
  // and not the selected item.
  SendDlgItemMessage(dlg, kCustomizeCurrent, LB_SETCURSEL, to, 0);
  Refill(dlg, s);
  TellPlain(s, TBN_TOOLBARCHANGE);
}

// Rows as the dialog draws them when nobody subclassed it to draw them otherwise.
void DrawRow(Session* s, const DRAWITEMSTRUCT* di) {
  // An empty list box asks for its focus to be drawn with item -1; there is no row data to read
  // then.
  if (di->itemID == (UINT)-1) return;
  HDC dc = di->hDC;
  bool selected = (di->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &di->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  short image = (short)LOWORD(di->itemData);
  int cx = 16, cy = 15;
  HIMAGELIST images = (HIMAGELIST)SendMessage(s->bar, TB_GETIMAGELIST, 0, 0);
  if (images) ImageList_GetIconSize(images, &cx, &cy);
  // The image number comes from the button data the notify window supplied, so it is checked
  // against the list. Separators and the end row carry -1 and get no image.
  if (images && image >= 0 && image < ImageList_GetImageCount(images))
    ImageList_Draw(images, image, dc, di->rcItem.left + 3, (di->rcItem.top + di->rcItem.bottom - cy) / 2,
                   ILD_TRANSPARENT);
  char text[260] = {0};
  // LB_GETTEXT takes no buffer size, so the length is checked first. A text of 260 bytes or more
  // is left blank.
  if (SendMessage(di->hwndItem, LB_GETTEXTLEN, di->itemID, 0) < (LRESULT)sizeof text)
    SendMessage(di->hwndItem, LB_GETTEXT, di->itemID, (LPARAM)text);
  RECT rc = di->rcItem;
  // Room for the 3-pixel margin, the image and an 8-pixel gap: 27 pixels with 16-pixel images. It
  // applies to rows without an image too, so the texts line up.
  rc.left += cx + 11;
  SetBkMode(dc, TRANSPARENT);
  bool fixed = (HIWORD(di->itemData) & kFixedRow) != 0;
  // Grey for a fixed row wins over the highlight text colour, so it stays recognisable while
  // selected.
  SetTextColor(dc, GetSysColor(fixed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawText(dc, text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (di->itemState & ODS_FOCUS) DrawFocusRect(dc, &di->rcItem);
}

INT_PTR CALLBACK CustomizeProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the session, so messages that arrive earlier have to cope
  // without it.
  Session* s = (Session*)GetWindowLongPtr(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      s = (Session*)lParam;
      SetWindowLongPtr(dlg, DWLP_USER, (LONG_PTR)s);
      if (s->hideHelp) ShowWindow(GetDlgItem(dlg, kCustomizeHelp), SW_HIDE);
      Refill(dlg, s);
      return TRUE;
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT* mi = (MEASUREITEMSTRUCT*)lParam;
      // A fixed owner-drawn list box asks for its row height while it is being created, which can
      // come before WM_INITDIALOG. The default of 15 then gives rows of 21 pixels, 3 above and 3
      // below the image.
      int cx = 16, cy = 15;
      if (HIMAGELIST images = s ? (HIMAGELIST)SendMessage(s->bar, TB_GETIMAGELIST, 0, 0) : nullptr)
        ImageList_GetIconSize(images, &cx, &cy);
      mi->itemHeight = (UINT)(cy + 6);
      return TRUE;
    }
    case WM_DRAWITEM:
      if (s) DrawRow(s, (const DRAWITEMSTRUCT*)lParam);
      return TRUE;
    case WM_COMMAND:
      if (s == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case kCustomizeAdd: AddSelected(dlg, s); return TRUE;
        case kCustomizeRemove: RemoveSelected(dlg, s); return TRUE;
        case kCustomizeUp: MoveSelected(dlg, s, -1); return TRUE;
        case kCustomizeDown: MoveSelected(dlg, s, 1); return TRUE;
        case kCustomizeReset:
          // The notify window restores the bar itself while it handles TBN_RESET; the dialog then
          // just reads the result. The offers are not collected again.
          TellPlain(s, TBN_RESET);
          Refill(dlg, s);
          return TRUE;
        case kCustomizeHelp: TellPlain(s, TBN_CUSTHELP); return TRUE;
        case kCustomizeAvailable:
          if (HIWORD(wParam) == LBN_DBLCLK) AddSelected(dlg, s);
          return TRUE;
        case kCustomizeCurrent:
          if (HIWORD(wParam) == LBN_DBLCLK) RemoveSelected(dlg, s);
          return TRUE;
        case IDOK:
        // Both ways out do the same, because each change was applied to the bar at once and there
        // is nothing left to commit or undo.
        case IDCANCEL: EndDialog(dlg, LOWORD(wParam)); return TRUE;
        default: return FALSE;
      }
    default:
      return FALSE;
  }
}

// LBS_HASSTRINGS lets DrawRow fetch the row text although the rows are owner-drawn, and LBS_NOTIFY
// is what delivers the double clicks. LBS_SORT must stay out: the row index on the right is the
// position on the bar.
const DWORD kListStyle = LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                         WS_BORDER | WS_TABSTOP;
const DialogItem kItems[] = {
    {"Static", -1, 4, 4, 120, 8, SS_LEFT, "可用工具栏按钮(&V):"},
    {"ListBox", kCustomizeAvailable, 4, 14, 120, 122, kListStyle, nullptr},
    {"Button", kCustomizeAdd, 130, 40, 56, 14, BS_PUSHBUTTON | WS_TABSTOP, "添加(&A) ->"},
    {"Button", kCustomizeRemove, 130, 60, 56, 14, BS_PUSHBUTTON | WS_TABSTOP, "<- 删除(&R)"},
    {"Static", -1, 192, 4, 120, 8, SS_LEFT, "当前工具栏按钮(&T):"},
    {"ListBox", kCustomizeCurrent, 192, 14, 120, 122, kListStyle, nullptr},
    {"Button", IDCANCEL, 318, 14, 56, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "关闭(&L)"},
    {"Button", kCustomizeReset, 318, 32, 56, 14, BS_PUSHBUTTON | WS_TABSTOP, "重置(&E)"},
    {"Button", kCustomizeHelp, 318, 50, 56, 14, BS_PUSHBUTTON | WS_TABSTOP, "帮助(&H)"},
    {"Button", kCustomizeUp, 318, 80, 56, 14, BS_PUSHBUTTON | WS_TABSTOP, "上移(&U)"},
    {"Button", kCustomizeDown, 318, 98, 56, 14, BS_PUSHBUTTON | WS_TABSTOP, "下移(&D)"},
};
const DialogTemplate kTemplate = {0, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 380, 142,
                                  "自定义工具栏", kItems, (int)(sizeof kItems / sizeof kItems[0])};

}  // namespace

// The notify window hears TBN_BEGINADJUST before anything else and TBN_ENDADJUST after the dialog
// has closed. The help answer and the offers must be in the session before the dialog starts,
// since WM_INITDIALOG uses both.
void RunCustomizeDialog(HWND bar, HWND notify) {
  Session s{bar, notify, {}};
  TellPlain(&s, TBN_BEGINADJUST);
  s.hideHelp = (TellPlain(&s, TBN_INITCUSTOMIZE) & TBNRF_HIDEHELP) != 0;
  CollectOffers(&s);
  DialogBoxIndirectParam(nullptr, &kTemplate, bar, CustomizeProc, (LPARAM)&s);
  TellPlain(&s, TBN_ENDADJUST);
}

}  // namespace platform
