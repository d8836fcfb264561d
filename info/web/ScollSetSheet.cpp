/*
 * Shows the look page of the scrolling news: colours, font, speed and click mode. The handlers
 * write straight into the one settings object from GetDynNewsSettings, and changes to colour, font
 * or speed then restart the news timers. The controls are filled from the same object when the
 * page opens.
 */
#include "info/web/ScollSetSheet.h"

#include "info/web/DynNewsWnd.h"
#include "mfc/ColorDialog.h"
#include "mfc/FontDialog.h"
#include "win32/Resources.h"

#include <algorithm>
#include <cstdlib>

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

const DialogItem kDynNewsLookItems[] = {
    {WC_BUTTON, -1, 7, 7, 200, 62, BS_GROUPBOX, "配色放案"},
    {WC_STATIC, -1, 16, 20, 70, 9, SS_LEFT, "滚动字体颜色"},
    {WC_STATIC, IDC_DYNNEWS_TEXT_SWATCH, 100, 19, 40, 11, SS_NOTIFY | WS_BORDER, ""},
    {WC_STATIC, -1, 16, 35, 70, 9, SS_LEFT, "滚动背景颜色"},
    {WC_STATIC, IDC_DYNNEWS_BACK_SWATCH, 100, 34, 40, 11, SS_NOTIFY | WS_BORDER, ""},
    {WC_STATIC, -1, 16, 50, 70, 9, SS_LEFT, "窗口背景颜色"},
    {WC_STATIC, IDC_DYNNEWS_WINDOW_SWATCH, 100, 49, 40, 11, SS_NOTIFY | WS_BORDER, ""},
    {WC_STATIC, -1, 7, 78, 60, 9, SS_LEFT, "设置显示字体"},
    {WC_BUTTON, IDC_DYNNEWS_FONT, 70, 75, 137, 14, WS_TABSTOP, "字体"},
    {WC_STATIC, -1, 7, 98, 60, 9, SS_LEFT, "文字滚动速度"},
    {WC_STATIC, -1, 70, 98, 10, 9, SS_LEFT, "慢"},
    {WC_SCROLLBAR, IDC_DYNNEWS_SPEED, 82, 96, 110, 10, SBS_HORZ | WS_TABSTOP, ""},
    {WC_STATIC, -1, 195, 98, 10, 9, SS_LEFT, "快"},
    {WC_BUTTON, -1, 7, 116, 200, 40, BS_GROUPBOX, "查看详细内容方式"},
    {WC_BUTTON, IDC_DYNNEWS_SINGLE, 16, 128, 180, 10, BS_AUTORADIOBUTTON | WS_TABSTOP, "单击查看详细内容。"},
    {WC_BUTTON, IDC_DYNNEWS_DOUBLE, 16, 141, 180, 10, BS_AUTORADIOBUTTON, "双击查看详细内容。"},
};

}  // namespace

// Does nothing when the template is already there. The CSetProperty constructor calls it within
// the base class argument, so the template is registered before the base class gets its id.
void RegisterDynNewsSheetTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_DYNNEWS_LOOK))) return;
  static const DialogTemplate templates[] = {
      {IDD_DYNNEWS_LOOK, WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT, 0, 0, 214, 162, "外观设置", kDynNewsLookItems,
       (int)std::size(kDynNewsLookItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

BEGIN_MESSAGE_MAP(CSetProperty, CTevPropertyPage)
ON_WM_LBUTTONDOWN()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_DYNNEWS_FONT, OnFont)
ON_BN_CLICKED(IDC_DYNNEWS_SINGLE, OnSingle)
ON_BN_CLICKED(IDC_DYNNEWS_DOUBLE, OnDouble)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CSetProperty::CSetProperty() : CTevPropertyPage((RegisterDynNewsSheetTemplate(), IDD_DYNNEWS_LOOK)) {}

BOOL CSetProperty::OnInitDialog() {
  CTevPropertyPage::OnInitDialog();
  DynNewsSettings& s = GetDynNewsSettings();
  if (HWND slider = ::GetDlgItem(m_hWnd, IDC_DYNNEWS_SPEED)) {
    ::SetScrollRange(slider, SB_CTL, 0, 100, FALSE);
    // Thumb position and period run opposite ways: position is 101 - period. A period of 0 is
    // replaced in the settings by 51, which puts the thumb at 50.
    if (s.period == 0) s.period = 51;
    ::SetScrollPos(slider, SB_CTL, 101 - s.period, TRUE);
  }
  ShowFontText(s.font);
  CheckRadioButton(IDC_DYNNEWS_SINGLE, IDC_DYNNEWS_DOUBLE, s.singleClick ? IDC_DYNNEWS_SINGLE : IDC_DYNNEWS_DOUBLE);
  return TRUE;
}

void CSetProperty::ShowFontText(const LOGFONTA& font) {
  CString text;
  // A negative lfHeight gives the character height, so the sign is dropped: -12 is shown as 12.
  text.Format("%s,%i", font.lfFaceName, std::abs((int)font.lfHeight));
  SetDlgItemText(IDC_DYNNEWS_FONT, text);
}

void CSetProperty::ApplySpeedPosition(int p) {
  DynNewsSettings& s = GetDynNewsSettings();
  int lo = 0, hi = 100;
  if (HWND slider = ::GetDlgItem(m_hWnd, IDC_DYNNEWS_SPEED)) ::GetScrollRange(slider, SB_CTL, &lo, &hi);
  // The reverse of the mapping in OnInitDialog: with the range 0 to 100, position 50 gives 51 and
  // 100 gives 1. Position 0 is a case of its own and stores 0, not 101.
  s.period = p != 0 ? hi - lo - p + 1 : 0;
  RestartDynNewsTimers(s.period);
}

// The speed bar moves like a slider; its release sets the speed.
void CSetProperty::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (!bar || bar->GetDlgCtrlID() != (int)IDC_DYNNEWS_SPEED) return;
  const HWND slider = bar->m_hWnd;
  // A scroll bar control does not move its own thumb, so the new position is worked out from the
  // old one and set below.
  int at = ::GetScrollPos(slider, SB_CTL);
  switch (code) {
    case SB_LINELEFT: at -= 1; break;
    case SB_LINERIGHT: at += 1; break;
    case SB_PAGELEFT: at -= 10; break;
    case SB_PAGERIGHT: at += 10; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: at = (int)pos; break;
    case SB_LEFT: at = 0; break;
    case SB_RIGHT: at = 100; break;
    default: break;
  }
  // A step near an end can leave the range: a page left from 5 gives -5, held at 0.
  at = std::clamp(at, 0, 100);
  ::SetScrollPos(slider, SB_CTL, at, TRUE);
  // Dragging just moves the thumb; the other codes also apply the speed, so the timers are not
  // restarted at each step of a drag.
  if (code != SB_THUMBTRACK) ApplySpeedPosition(at);
}

// The pointer leads into the shared settings, so a write takes effect there at once. Null marks a
// control that is not a swatch, which OnCtlColor relies on.
COLORREF* CSetProperty::SwatchColor(UINT id) {
  DynNewsSettings& s = GetDynNewsSettings();
  switch (id) {
    case IDC_DYNNEWS_BACK_SWATCH: return &s.scrollBackColor;
    case IDC_DYNNEWS_TEXT_SWATCH: return &s.textColor;
    case IDC_DYNNEWS_WINDOW_SWATCH: return &s.windowBackColor;
    default: return nullptr;
  }
}

void CSetProperty::ApplySwatchColor(UINT swatch, COLORREF color) {
  // Stored before the repaint is asked for, because OnCtlColor reads the colour from the settings.
  if (COLORREF* target = SwatchColor(swatch)) *target = color;
  if (CWnd* w = GetDlgItem(swatch)) w->Invalidate();
  RestartDynNewsTimers(-1);
}

void CSetProperty::OnLButtonDown(UINT flags, CPoint point) {
  static const UINT kSwatches[] = {IDC_DYNNEWS_BACK_SWATCH, IDC_DYNNEWS_TEXT_SWATCH, IDC_DYNNEWS_WINDOW_SWATCH};
  for (UINT id : kSwatches) {
    CWnd* swatch = GetDlgItem(id);
    if (!swatch) continue;
    CRect r;
    swatch->GetWindowRect(r);
    ScreenToClient(r);
    if (!r.PtInRect(point)) continue;
    // SwatchColor is not tested for null because kSwatches holds just the ids it knows; a new
    // swatch has to be added in both places.
    CColorDialog dialog(*SwatchColor(id), 0, this);
    if (dialog.DoModal() == IDOK) ApplySwatchColor(id, dialog.GetColor());
    else RestartDynNewsTimers(-1);
    return;
  }
  CTevPropertyPage::OnLButtonDown(flags, point);
}

HBRUSH CSetProperty::OnCtlColor(CDC* dc, CWnd* window, UINT kind) {
  HBRUSH brush = CTevPropertyPage::OnCtlColor(dc, window, kind);
  if (!window) return brush;
  if (COLORREF* color = SwatchColor((UINT)window->GetDlgCtrlID())) {
    // Text and background get the same colour, so the swatch shows as one plain block.
    dc->SetTextColor(*color);
    dc->SetBkColor(*color);
    CRect r;
    window->GetClientRect(r);
    dc->FillSolidRect(r, *color);
  }
  return brush;
}

void CSetProperty::ApplyFont(const LOGFONTA& font) {
  DynNewsSettings& s = GetDynNewsSettings();
  // The settings take the new font after the replacement has succeeded; otherwise they keep the
  // old one.
  if (ReplaceDynNewsFont(font)) {
    s.font = font;
    RestartDynNewsTimers(-1);
  }
  ShowFontText(font);
}

void CSetProperty::OnFont() {
  // The dialog works on a copy, so cancelling leaves the font in the settings untouched.
  LOGFONTA font = GetDynNewsSettings().font;
  CFontDialog dialog(&font, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  LOGFONTA chosen{};
  dialog.GetCurrentFont(&chosen);
  ApplyFont(chosen);
}

void CSetProperty::OnSingle() { GetDynNewsSettings().singleClick = 1; }
void CSetProperty::OnDouble() { GetDynNewsSettings().singleClick = 0; }

// m_page is a member, so it is built before this body runs and lives as long as the sheet.
CScollSetSheet::CScollSetSheet(LPCSTR caption, CWnd* parent) : CQvPropertySheetBase(caption, parent) { AddPage(&m_page); }
