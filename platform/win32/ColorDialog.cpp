// The colour dialog: swatches are owner-drawn buttons; a click picks the colour, a double click
// picks it and closes. The red, green and blue fields show and set the colour being defined, which
// "添加到自定义颜色" puts in the next custom slot.
#include "win32/ColorDialog.h"

#include <algorithm>
#include <vector>

#include "win32/CommonDialogState.h"
#include "win32/Windows.h"

namespace {

// The order is that of the buttons, eight to a row on screen although the lines here hold six:
// entry 8, RGB(255, 0, 0), starts the second row.
const COLORREF kBasic[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),  RGB(128, 255, 255), RGB(0, 128, 255),
    RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),  RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),  RGB(128, 64, 64),   RGB(255, 128, 64),
    RGB(0, 255, 0),     RGB(0, 128, 128),   RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),   RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),   RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),   RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),   RGB(0, 0, 0),       RGB(128, 128, 0),
    RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),    RGB(255, 255, 255),
};

struct ColorState {
  CHOOSECOLOR* cc;
  COLORREF current;
  // A working copy; the caller's array is written only on OK.
  COLORREF custom[16];
  int nextCustom = 0;
  // True while ShowCurrent writes the fields, so that Command ignores the EN_CHANGE this causes.
  bool updating = false;
};

const char kColorStateProp[] = "QvColorDialog";

std::vector<platform::DialogItem> Items(bool full) {
  std::vector<platform::DialogItem> items;
  items.push_back({WC_STATIC, -1, 4, 4, 140, 8, SS_LEFT, "基本颜色(&B):"});
  // Positions are in dialog units. Button 10 is in column 2 of row 1, at 4 + 2 * 18 = 40 and 14 +
  // 1 * 14 = 28.
  for (int i = 0; i < 48; ++i)
    items.push_back({WC_BUTTON, kColorBasicFirst + i, (short)(4 + (i % 8) * 18), (short)(14 + (i / 8) * 14), 16, 12,
                     BS_OWNERDRAW | WS_TABSTOP, ""});
  items.push_back({WC_STATIC, -1, 4, 102, 140, 8, SS_LEFT, "自定义颜色(&C):"});
  for (int i = 0; i < 16; ++i)
    items.push_back({WC_BUTTON, kColorCustomFirst + i, (short)(4 + (i % 8) * 18), (short)(112 + (i / 8) * 14), 16, 12,
                     BS_OWNERDRAW | WS_TABSTOP, ""});
  items.push_back({WC_BUTTON, IDOK, 4, 150, 44, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"});
  items.push_back({WC_BUTTON, IDCANCEL, 52, 150, 44, 14, WS_TABSTOP, "取消"});
  if (full) {
    items.push_back({WC_STATIC, kColorSample, 156, 14, 60, 40, SS_OWNERDRAW, ""});
    const char* names[] = {"红(&R):", "绿(&G):", "蓝(&U):"};
    // The fields take ids kColorRed + k, so the red, green and blue ids must stay consecutive and
    // in this order.
    for (int k = 0; k < 3; ++k) {
      items.push_back({WC_STATIC, -1, 156, (short)(62 + k * 16), 28, 8, SS_LEFT, names[k]});
      items.push_back({WC_EDIT, kColorRed + k, 186, (short)(60 + k * 16), 30, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""});
    }
    items.push_back({WC_BUTTON, kColorAddCustom, 156, 112, 80, 14, WS_TABSTOP, "添加到自定义颜色(&A)"});
  } else {
    items.push_back({WC_BUTTON, kColorDefine, 100, 150, 44, 14, WS_TABSTOP, "规定(&D) >>"});
  }
  return items;
}

void ShowCurrent(HWND dlg, ColorState* st) {
  // Without the flag, going from black to (255, 128, 64) would fail at the first field: its
  // EN_CHANGE would read 255 with the old 0 and 0, and overwrite `current` before green and blue
  // were shown.
  st->updating = true;
  SetDlgItemInt(dlg, kColorRed, GetRValue(st->current), FALSE);
  SetDlgItemInt(dlg, kColorGreen, GetGValue(st->current), FALSE);
  SetDlgItemInt(dlg, kColorBlue, GetBValue(st->current), FALSE);
  st->updating = false;
  // The short form of the dialog has no sample.
  if (HWND sample = GetDlgItem(dlg, kColorSample)) InvalidateRect(sample, nullptr, TRUE);
  InvalidateRect(dlg, nullptr, FALSE);
}

COLORREF SwatchColor(ColorState* st, int id) {
  if (id >= kColorBasicFirst && id < kColorBasicFirst + 48) return kBasic[id - kColorBasicFirst];
  if (id >= kColorCustomFirst && id < kColorCustomFirst + 16) return st->custom[id - kColorCustomFirst];
  // The sample reaches this line, as its id lies outside both swatch ranges.
  return st->current;
}

void DrawSwatch(ColorState* st, DRAWITEMSTRUCT* dis) {
  RECT r = dis->rcItem;
  COLORREF c = SwatchColor(st, (int)dis->CtlID);
  // The frame goes by colour, not by button, so equal swatches are framed together; RGB(64, 0, 64)
  // is in the basic table twice.
  bool chosen = dis->CtlID != (UINT)kColorSample && c == st->current;
  FillRect(dis->hDC, &r, GetSysColorBrush(COLOR_3DFACE));
  if (chosen) FrameRect(dis->hDC, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  InflateRect(&r, -2, -2);
  // BF_ADJUST shrinks `r` to the inside of the edge, so the fill below does not paint over it.
  DrawEdge(dis->hDC, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  HBRUSH br = CreateSolidBrush(c);
  FillRect(dis->hDC, &r, br);
  // A brush is made for every draw and would leak if it were not deleted here.
  DeleteObject(br);
  if (dis->itemState & ODS_FOCUS) {
    RECT f = dis->rcItem;
    DrawFocusRect(dis->hDC, &f);
  }
}

bool Finish(HWND dlg, ColorState* st, bool ok) {
  // Cancel writes nothing back, so custom colours added in the dialog are dropped with it.
  if (ok) {
    st->cc->rgbResult = st->current;
    if (st->cc->lpCustColors) std::copy(st->custom, st->custom + 16, st->cc->lpCustColors);
  }
  EndDialog(dlg, ok ? IDOK : IDCANCEL);
  return true;
}

INT_PTR Command(HWND dlg, ColorState* st, int id, int code) {
  if (id == IDOK || id == IDCANCEL) return Finish(dlg, st, id == IDOK);
  if ((id >= kColorBasicFirst && id < kColorBasicFirst + 48) || (id >= kColorCustomFirst && id < kColorCustomFirst + 16)) {
    st->current = SwatchColor(st, id);
    ShowCurrent(dlg, st);
    if (code == BN_DOUBLECLICKED) return Finish(dlg, st, true);
    return TRUE;
  }
  if (id == kColorAddCustom) {
    // The slots are used in a ring from 0, whatever the caller had in them: the seventeenth colour
    // added replaces the first.
    st->custom[st->nextCustom] = st->current;
    st->nextCustom = (st->nextCustom + 1) % 16;
    InvalidateRect(dlg, nullptr, FALSE);
    return TRUE;
  }
  if ((id == kColorRed || id == kColorGreen || id == kColorBlue) && code == EN_CHANGE && !st->updating) {
    // Values above 255 are capped, so 300 counts as 255, and an empty field reads as 0. The typed
    // text is left as it is; calling ShowCurrent here would rewrite the field under the user's
    // cursor.
    auto part = [&](int which) { return (BYTE)std::min(255u, GetDlgItemInt(dlg, which, nullptr, FALSE)); };
    st->current = RGB(part(kColorRed), part(kColorGreen), part(kColorBlue));
    if (HWND sample = GetDlgItem(dlg, kColorSample)) InvalidateRect(sample, nullptr, TRUE);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK ColorProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = platform::CommonDialogState<ColorState>(dlg, msg, lp, kColorStateProp);
  if (msg == WM_INITDIALOG) {
    ShowCurrent(dlg, st);
    // The hook gets the caller's CHOOSECOLOR as lParam, not the internal state, and runs once the
    // fields are filled.
    platform::CommonDialogHook((st->cc->Flags & CC_ENABLEHOOK) != 0, st->cc->lpfnHook, dlg, msg, wp, (LPARAM)st->cc);
    return TRUE;
  }
  if (st == nullptr) return FALSE;
  // After initialisation the hook sees each message first, and a true result ends the handling
  // here.
  if (platform::CommonDialogHook((st->cc->Flags & CC_ENABLEHOOK) != 0, st->cc->lpfnHook, dlg, msg, wp, lp)) return TRUE;
  switch (msg) {
    case WM_DRAWITEM: DrawSwatch(st, (DRAWITEMSTRUCT*)lp); return TRUE;
    case WM_COMMAND: return Command(dlg, st, LOWORD(wp), HIWORD(wp));
  }
  return FALSE;
}

}  // namespace

BOOL ChooseColorA(LPCHOOSECOLOR cc) {
  // A caller that leaves lStructSize unset or too small is turned away before the other fields are
  // read.
  if (cc == nullptr || cc->lStructSize < sizeof(CHOOSECOLOR)) return FALSE;
  platform::RegisterControlClasses();
  ColorState st{};
  st.cc = cc;
  st.current = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : RGB(0, 0, 0);
  // Without a caller's array all 16 slots start white; with one, it must hold 16 entries.
  for (int i = 0; i < 16; ++i) st.custom[i] = cc->lpCustColors ? cc->lpCustColors[i] : RGB(255, 255, 255);
  // CC_PREVENTFULLOPEN wins when both flags are given.
  bool full = (cc->Flags & CC_FULLOPEN) && !(cc->Flags & CC_PREVENTFULLOPEN);
  std::vector<platform::DialogItem> items = Items(full);
  platform::DialogTemplate templ{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0,
                                 (short)(full ? 242 : 152), 170, "颜色", items.data(), (int)items.size()};
  // Cancel and a dialog that could not be created both come back as FALSE.
  return DialogBoxIndirectParam(nullptr, &templ, cc->hwndOwner, ColorProc, (LPARAM)&st) == IDOK;
}
