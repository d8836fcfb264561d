// The font dialog: the chosen face, weight, slant and size come back in the caller's LOGFONT.
// Sizes outside what the caller allows (CF_LIMITSIZE) or not numbers are refused with a box.
#include "win32/FontDialog.h"

#include <string>
#include <vector>

#include "win32/CommDlg.h"
#include "win32/CommonDialogState.h"
#include "win32/Windows.h"

namespace {

// Lives on ChooseFontA's stack while the modal dialog runs; FontProc reaches it through the
// dialog's init parameter. The state owns sample, the font the sample text is showing, and frees
// it when a new one replaces it or at WM_DESTROY.
struct FontState {
  CHOOSEFONT* cf;
  HFONT sample = nullptr;
};

const char kFontStateProp[] = "QvFontDialog";
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Enumeration callback with the face combo in lp. The exact search keeps a name from being listed
// twice, and the constant 1 lets the enumeration run to its end.
int CALLBACK AddFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM lp) {
  HWND combo = (HWND)lp;
  if (SendMessage(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)lf->lfFaceName) == CB_ERR)
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)lf->lfFaceName);
  return 1;
}

// Negative, because a LOGFONT gives character height that way: 9 points at 96 dots per inch become
// -12.
int PixelsOf(int points) { return -MulDiv(points, 96, 72); }

// The dialog's choice as a LOGFONT and its size in points; false for a size that is no number.
bool Current(HWND dlg, const FontState* st, LOGFONTA& lf, int& points) {
  // Starting from the caller's LOGFONT keeps the fields that have no control in the dialog, such
  // as the character set.
  lf = st->cf->lpLogFont ? *st->cf->lpLogFont : LOGFONTA{};
  char face[LF_FACESIZE] = {};
  GetDlgItemText(dlg, kFontFace, face, sizeof face);
  // With no face chosen the caller's name stays.
  if (face[0]) memcpy(lf.lfFaceName, face, sizeof face);
  BOOL ok = FALSE;
  points = (int)GetDlgItemInt(dlg, kFontSize, &ok, FALSE);
  if (!ok || points <= 0 || points > 1638) return false;
  lf.lfHeight = PixelsOf(points);
  lf.lfWidth = 0;
  lf.lfWeight = IsDlgButtonChecked(dlg, kFontBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = IsDlgButtonChecked(dlg, kFontItalic) ? 1 : 0;
  return true;
}

// While the typed size cannot be used, the former sample stays on show.
void ShowSample(HWND dlg, FontState* st) {
  LOGFONTA lf;
  int points;
  if (!Current(dlg, st, lf, points)) return;
  HFONT f = CreateFontIndirect(&lf);
  SendDlgItemMessage(dlg, kFontSample, WM_SETFONT, (WPARAM)f, TRUE);
  // Deleted only after the control has been given the new font, so the control is not left holding
  // a deleted one.
  if (st->sample) DeleteObject(st->sample);
  st->sample = f;
}

// Refusal shows the box, leaves the dialog open and writes nothing to the caller's structures. The
// limits count only with CF_LIMITSIZE and include both ends.
bool Accept(HWND dlg, FontState* st) {
  CHOOSEFONT* cf = st->cf;
  LOGFONTA lf;
  int points;
  bool inRange = Current(dlg, st, lf, points);
  if (inRange && (cf->Flags & CF_LIMITSIZE) && (points < cf->nSizeMin || points > cf->nSizeMax)) inRange = false;
  if (!inRange) {
    std::string msg = (cf->Flags & CF_LIMITSIZE)
                          ? "字号必须介于 " + std::to_string(cf->nSizeMin) + " 和 " + std::to_string(cf->nSizeMax) + " 磅之间。"
                          : std::string("字号必须是数字。");
    MessageBox(dlg, msg.c_str(), "字体", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (cf->lpLogFont) *cf->lpLogFont = lf;
  // Tenths of a point: 12 points are returned as 120.
  cf->iPointSize = points * 10;
  EndDialog(dlg, IDOK);
  return true;
}

INT_PTR CALLBACK FontProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = platform::CommonDialogState<FontState>(dlg, msg, lp, kFontStateProp);
  if (msg == WM_INITDIALOG) {
    HWND faces = GetDlgItem(dlg, kFontFace);
    HDC dc = GetDC(dlg);
    EnumFontFamilies(dc, nullptr, AddFace, (LPARAM)faces);
    ReleaseDC(dlg, dc);
    HWND sizes = GetDlgItem(dlg, kFontSize);
    for (int s : kSizes) SendMessage(sizes, CB_ADDSTRING, 0, (LPARAM)std::to_string(s).c_str());
    // Null without the flag or without a LOGFONT; the dialog then starts at the first face and 9
    // points.
    const LOGFONTA* lf = (st->cf->Flags & CF_INITTOLOGFONTSTRUCT) ? st->cf->lpLogFont : nullptr;
    int points = 9;
    if (lf) {
      if (SendMessage(faces, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)lf->lfFaceName) == CB_ERR)
        SendMessage(faces, CB_SETCURSEL, 0, 0);
      // The inverse of PixelsOf with the sign dropped: -12 gives 9 points. A height of 0 keeps the
      // default.
      if (lf->lfHeight) points = MulDiv(lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight, 72, 96);
      CheckDlgButton(dlg, kFontBold, lf->lfWeight >= FW_BOLD ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, kFontItalic, lf->lfItalic ? BST_CHECKED : BST_UNCHECKED);
    } else {
      SendMessage(faces, CB_SETCURSEL, 0, 0);
    }
    SetDlgItemInt(dlg, kFontSize, (UINT)points, FALSE);
    // Has to follow the filling of the controls, since Current reads face, size and styles back
    // from them.
    ShowSample(dlg, st);
    // At start-up the hook gets the CHOOSEFONT as its lParam and its result is ignored; later
    // messages carry their own lParam, and a true result ends their handling here.
    platform::CommonDialogHook((st->cf->Flags & CF_ENABLEHOOK) != 0, st->cf->lpfnHook, dlg, msg, wp, (LPARAM)st->cf);
    return TRUE;
  }
  // Messages can come before WM_INITDIALOG has supplied the state.
  if (st == nullptr) return FALSE;
  if (platform::CommonDialogHook((st->cf->Flags & CF_ENABLEHOOK) != 0, st->cf->lpfnHook, dlg, msg, wp, lp)) return TRUE;
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: Accept(dlg, st); return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        case kFontFace:
        case kFontSize:
          if (HIWORD(wp) == CBN_SELCHANGE || HIWORD(wp) == CBN_EDITCHANGE) ShowSample(dlg, st);
          return TRUE;
        case kFontBold:
        case kFontItalic: ShowSample(dlg, st); return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (st->sample) DeleteObject(st->sample);
      st->sample = nullptr;
      return FALSE;
  }
  return FALSE;
}

}  // namespace

BOOL ChooseFontA(LPCHOOSEFONT cf) {
  platform::SetCommDlgError(0);
  if (cf == nullptr || cf->lStructSize < sizeof(CHOOSEFONT)) {
    platform::SetCommDlgError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  platform::RegisterControlClasses();
  FontState st{cf};
  const platform::DialogItem items[] = {
      {WC_STATIC, -1, 6, 6, 120, 8, SS_LEFT, "字体(&F):"},
      {WC_COMBOBOX, kFontFace, 6, 16, 120, 100, CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, ""},
      {WC_STATIC, -1, 134, 6, 40, 8, SS_LEFT, "大小(&S):"},
      {WC_COMBOBOX, kFontSize, 134, 16, 40, 100, CBS_DROPDOWN | WS_TABSTOP, ""},
      {WC_BUTTON, kFontBold, 182, 16, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "粗体(&B)"},
      {WC_BUTTON, kFontItalic, 182, 30, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "斜体(&I)"},
      {WC_BUTTON, -1, 6, 46, 226, 44, BS_GROUPBOX, "示例"},
      {WC_STATIC, kFontSample, 14, 58, 210, 26, SS_CENTER | SS_NOPREFIX, "AaBbYyZz 中文字体"},
      {WC_BUTTON, IDOK, 128, 98, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
      {WC_BUTTON, IDCANCEL, 182, 98, 50, 14, WS_TABSTOP, "取消"},
  };
  platform::DialogTemplate templ{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 238, 118,
                                 "字体", items, (int)(sizeof items / sizeof items[0])};
  // The call returns only once the dialog has ended, so handing it the address of a local is
  // enough. Cancel and a failure to open both give FALSE.
  return DialogBoxIndirectParam(nullptr, &templ, cf->hwndOwner, FontProc, (LPARAM)&st) == IDOK;
}
