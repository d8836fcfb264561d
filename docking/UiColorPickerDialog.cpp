/*
 * Keeps one colour in step across nine number fields, a large colour picture and a small swatch.
 * Typing reaches OnFieldChanged through OnCommand, and a pick in the picture reaches WindowProc as
 * g_nMsgColorChanged; both paths end in UpdateColorFields, which rewrites the chosen groups and
 * both controls. Setting an edit's text raises EN_CHANGE again, so callers must hold m_bUpdating
 * around UpdateColorFields to stop the update from triggering itself. The dialog template is built
 * here in code and registered by the constructor, so it exists before the window is created.
 */
#include "docking/UiColorPickerDialog.h"

#include <algorithm>
#include <cstdlib>

#include "docking/PaintManager.h"
#include "win32/Dialogs.h"

namespace {

enum : UINT {
  IDC_COLOR = 30013, IDC_MODE = 30014, IDC_SWATCH = 30027, IDC_NEW_LABEL = 30028, IDC_OLD_LABEL = 30029,
};

// Spin, label and edit of each field, in the groups RGB, HLS (as hue, saturation, luminance), CMY.
struct Field {
  UINT spin, label, edit;
  const char* text;
};
const Field kFields[9] = {
    {30032, 30015, 30016, "红:"}, {30033, 30017, 30018, "绿:"}, {30034, 30019, 30020, "蓝:"},
    {30035, 30021, 30022, "色调:"}, {30036, 30023, 30024, "饱和度:"}, {30037, 30025, 30026, "亮度:"},
    {30038, 30030, 30031, "青:"}, {30041, 30039, 30040, "品红:"}, {30044, 30042, 30043, "黄:"},
};
// The order of the members: up-down controls and edits as the dialog lists them.
const UINT kSpinIds[9] = {30038, 30041, 30044, 30036, 30032, 30037, 30035, 30033, 30034};
// Must stay parallel to kSpinIds, since DoDataExchange binds both with the same index. That index
// does not follow kFields: 0 is cyan, 3 is saturation and 4 is red.
const UINT kEditIds[9] = {30031, 30040, 30043, 30024, 30016, 30026, 30022, 30018, 30020};
const UINT kRgbEdits[3] = {30016, 30018, 30020};
const UINT kCmyEdits[3] = {30031, 30040, 30043};
const UINT kHlsEdits[3] = {30022, 30024, 30026};  // hue, saturation, luminance

const char* const kModeNames[16] = {
    "六边形",      "色调/饱和度", "饱和度/亮度", "色轮",          "RGB 立方体",    "RGB 色带",
    "灰度",        "CMY 立方体",  "CMY 色带",    "绿/蓝 (红)",    "红/蓝 (绿)",    "红/绿 (蓝)",
    "品红/黄 (青)", "青/黄 (品红)", "青/品红 (黄)", "新旧对比",
};

// The dialog's template: the mode list above the large control at the left, the buttons below it,
// the swatch and the three groups of fields at the right.
std::vector<platform::DialogItem>& TemplateItems() {
  // Filled once and then left alone: the registered template points into this vector's storage,
  // which further items could move.
  static std::vector<platform::DialogItem> items;
  if (!items.empty()) return items;
  items.push_back({"ComboBox", (int)IDC_MODE, 7, 7, 160, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""});
  items.push_back({"Static", (int)IDC_COLOR, 7, 24, 160, 136, SS_NOTIFY | WS_BORDER, ""});
  items.push_back({"Static", (int)IDC_SWATCH, 175, 7, 50, 36, SS_NOTIFY | WS_BORDER, ""});
  items.push_back({"Static", (int)IDC_NEW_LABEL, 230, 9, 40, 10, SS_LEFT, "新颜色"});
  items.push_back({"Static", (int)IDC_OLD_LABEL, 230, 30, 40, 10, SS_LEFT, "原颜色"});
  const int groupTop[3] = {50, 96, 142};
  for (int i = 0; i < 9; ++i) {
    const Field& f = kFields[i];
    // The division picks the group and the remainder the row within it: field 4 is the second row
    // of the HLS group, at 96 + 14 = 110.
    const short x = 175, y = (short)(groupTop[i / 3] + (i % 3) * 14);
    items.push_back({"Static", (int)f.label, x, (short)(y + 2), 38, 10, SS_LEFT, f.text});
    items.push_back({"Edit", (int)f.edit, (short)(x + 40), y, 34, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""});
    items.push_back({UPDOWN_CLASS, (int)f.spin, (short)(x + 74), y, 10, 12,
                     UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, ""});
  }
  items.push_back({"Button", IDOK, 7, 164, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"});
  items.push_back({"Button", IDCANCEL, 62, 164, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, "取消"});
  return items;
}

void RegisterTemplate() {
  // Later dialogs find the template already registered and leave it as it is.
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(CUiColorPickerDialog::IDD)) != nullptr) return;
  static platform::DialogTemplate tmpl{};
  tmpl.id = CUiColorPickerDialog::IDD;
  tmpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
  tmpl.x = 40;
  tmpl.y = 40;
  tmpl.cx = 290;
  tmpl.cy = 183;
  tmpl.caption = "颜色";
  tmpl.items = TemplateItems().data();
  tmpl.itemCount = (int)TemplateItems().size();
  platform::RegisterDialogTemplates(&tmpl, 1);
}

}  // namespace

CUiColorPickerDialog::CUiColorPickerDialog(COLORREF clrInit, COLORREF clrNew, CWnd* pParent)
    : CUiResizableDialog((UINT)IDD, pParent), m_clrInit(clrInit), m_clrNew(clrNew) {
  RegisterTemplate();
  m_hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD));
}

CUiColorPickerDialog::~CUiColorPickerDialog() {
  if (m_hIcon != nullptr) ::DestroyIcon(m_hIcon);
}

// Rounds to the nearest step, so 0.5 becomes 128; the cap guards against values above 1.0.
int CUiColorPickerDialog::ScaleToField(double v) { return std::min((int)(v * 255 + 0.5), 255); }
// The half step added here would take 255 to 255.5 / 255, a little over 1, hence the cap.
double CUiColorPickerDialog::FieldToScale(long v) { return std::min((v + 0.5) / 255.0, 1.0); }

// Binds the control objects only; no values pass through here. The picture and the swatch are
// attached separately in OnInitDialog by subclassing.
void CUiColorPickerDialog::DoDataExchange(CDataExchange* pDX) {
  CUiResizableDialog::DoDataExchange(pDX);
  for (int i = 0; i < 9; ++i) {
    DDX_Control(pDX, (int)kSpinIds[i], m_spins[i]);
    DDX_Control(pDX, (int)kEditIds[i], m_edits[i]);
  }
  DDX_Control(pDX, IDC_MODE, m_comboMode);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDOK, m_btnOk);
}

BOOL CUiColorPickerDialog::OnInitDialog() {
  if (!CUiResizableDialog::OnInitDialog()) return FALSE;
  if (m_hIcon != nullptr) {
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)m_hIcon);
    SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)m_hIcon);
  }
  if (!m_sCaption.IsEmpty()) {
    CString caption = m_sCaption;
    // With several lines in the caption only the text after the last line break becomes the title:
    // "Colour\nFont colour" gives "Font colour". If nothing follows the break, the template's
    // title stays.
    const int lf = caption.ReverseFind('\n');
    if (lf > 0) caption = caption.Mid(lf + 1);
    if (!caption.IsEmpty()) SetWindowText(caption);
  }
  m_wndColor.m_clrReference = m_wndColor.m_clrPrevious = m_clrInit;
  m_wndColor.m_clrCurrent = m_clrNew;
  m_wndSwatch.m_clrReference = m_wndSwatch.m_clrCurrent = m_wndSwatch.m_clrPrevious = m_clrInit;
  // The position in the list is used directly as the mode number in OnCommand, so the names must
  // keep this order and the list must stay unsorted. Entry 0 matches the mode m_wndColor is
  // constructed with.
  for (const char* name : kModeNames) m_comboMode.AddString(name);
  m_comboMode.SetCurSel(0);
  SetAnchorById(IDC_MODE, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
  SetAnchorById(IDC_COLOR, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
  static const UINT rightAnchored[] = {30032, 30015, 30016, 30033, 30017, 30018, 30034, 30019, 30020, 30035,
                                       30021, 30022, 30036, 30023, 30024, 30037, 30025, 30026, 30038, 30030,
                                       30031, 30041, 30039, 30040, 30044, 30042, 30043, 30028, 30029, 30027};
  // The fields follow the right edge, while the picture, tied to both corners above, takes up the
  // space gained by resizing.
  for (UINT id : rightAnchored) SetAnchorById(id, ANCHOR_TOP_RIGHT, ANCHOR_NONE);
  SetAnchorById(IDOK, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE);
  SetAnchorById(IDCANCEL, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE);
  SetGripperVisible(true);
  m_wndColor.SubclassDlgItem(IDC_COLOR, this);
  m_wndSwatch.SubclassDlgItem(IDC_SWATCH, this);
  // The low word of the last argument is the upper limit and the high word the lower one, so 255
  // means 0 to 255.
  for (CSpinButtonCtrl& spin : m_spins) spin.SendMessage(UDM_SETRANGE, 0, 255);
  // Until this point OnFieldChanged ignores EN_CHANGE, which edits may send while the dialog is
  // still being set up.
  m_bInitialised = true;
  if (!m_bUpdating) {
    m_bUpdating = true;
    UpdateColorFields(m_clrNew, true, true, true);
    m_bUpdating = false;
  }
  m_wndSwatch.SetColor(m_clrInit, false);
  return TRUE;
}

// The flags let a caller leave out the group being typed in, so its text and caret are not
// disturbed and rounding cannot alter what the user entered.
void CUiColorPickerDialog::UpdateColorFields(COLORREF clr, bool bRgb, bool bCmy, bool bHls) {
  CString s;
  auto put = [&](UINT id, int v) {
    s.Format("%d", v);
    SetDlgItemText((int)id, s);
  };
  if (bRgb) {
    put(kRgbEdits[0], GetRValue(clr));
    put(kRgbEdits[1], GetGValue(clr));
    put(kRgbEdits[2], GetBValue(clr));
  }
  if (bCmy) {
    const COLORREF cmy = CUiPaintManager::InvertRGB(clr);
    put(kCmyEdits[0], GetRValue(cmy));
    put(kCmyEdits[1], GetGValue(cmy));
    put(kCmyEdits[2], GetBValue(cmy));
  }
  if (bHls) {
    double h, s2, l;
    CUiPaintManager::RgbToHls(clr, h, s2, l);
    put(kHlsEdits[0], ScaleToField(h));
    put(kHlsEdits[1], ScaleToField(s2));
    put(kHlsEdits[2], ScaleToField(l));
  }
  // The comparison spares a control that already shows this colour a needless update, such as the
  // picture that has just reported it.
  if (clr != m_wndColor.m_clrCurrent) m_wndColor.SetColor(clr, false);
  if (clr != m_wndSwatch.m_clrCurrent) m_wndSwatch.SetColor(clr, false);
  m_clrNew = m_wndColor.m_clrCurrent;
}

// Group 0 is RGB, 1 is CMY and 2 is HLS, the same numbering as in OnCommand. The whole group is
// read again, since one component alone does not give a colour.
void CUiColorPickerDialog::OnFieldChanged(int nGroup) {
  if (!m_bInitialised || m_bUpdating) return;
  CString message;
  if (!message.LoadString(30002)) message = "Value must be in range 0..255";
  m_bUpdating = true;
  const UINT* ids = nGroup == 0 ? kRgbEdits : nGroup == 1 ? kCmyEdits : kHlsEdits;
  long v[3];
  for (int i = 0; i < 3; ++i) {
    CString text;
    GetDlgItemText((int)ids[i], text);
    // An empty field reads as 0, so clearing it before typing a new number raises no message.
    v[i] = std::atol(text);
    // A value such as 300 leaves the colour and the other groups unchanged and returns the focus
    // to that field. The flag has to be released on this path too, or later edits would be
    // ignored.
    if (v[i] < 0 || v[i] > 255) {
      ::MessageBox(m_hWnd, message, nullptr, MB_OK);
      if (CWnd* field = GetDlgItem((int)ids[i])) field->SetFocus();
      m_bUpdating = false;
      return;
    }
  }
  // The edited group is left out of the refresh in each branch. HlsToRgb takes luminance before
  // saturation, which is why the last branch passes v[2] ahead of v[1].
  if (nGroup == 0) {
    UpdateColorFields(RGB(v[0], v[1], v[2]), false, true, true);
  } else if (nGroup == 1) {
    UpdateColorFields(CUiPaintManager::InvertRGB(RGB(v[0], v[1], v[2])), true, false, true);
  } else {
    // The fields are hue, saturation and luminance.
    UpdateColorFields(CUiPaintManager::HlsToRgb(FieldToScale(v[0]), FieldToScale(v[2]), FieldToScale(v[1])), true,
                      true, false);
  }
  m_bUpdating = false;
}

BOOL CUiColorPickerDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    for (int g = 0; g < 3; ++g) {
      const UINT* ids = g == 0 ? kRgbEdits : g == 1 ? kCmyEdits : kHlsEdits;
      if (id == ids[0] || id == ids[1] || id == ids[2]) {
        OnFieldChanged(g);
        return TRUE;
      }
    }
  }
  if (id == IDC_MODE && code == CBN_SELENDOK && m_bInitialised) {
    const int mode = m_comboMode.GetCurSel();
    if (mode >= 0 && mode < 16) m_wndColor.SetMode(mode);
    return TRUE;
  }
  return CUiResizableDialog::OnCommand(wParam, lParam);
}

LRESULT CUiColorPickerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CUiColorCtrl::g_nMsgColorChanged) {
    // Notices that arrive during an update started by a field are dropped, so a rounded colour
    // cannot overwrite the number being typed.
    if (!m_bUpdating) {
      m_bUpdating = true;
      UpdateColorFields(((const COLORREF*)lParam)[1], true, true, true);
      m_bUpdating = false;
    }
    return 0;
  }
  switch (message) {
    case WM_QUERYDRAGICON:
      return (LRESULT)m_hIcon;
    case WM_CONTEXTMENU:
      return 0;
    case WM_SIZE: {
      // The base class handles the new size first; the whole dialog is then repainted at once, and
      // the base result is returned.
      LRESULT r = CUiResizableDialog::WindowProc(message, wParam, lParam);
      Invalidate(TRUE);
      UpdateWindow();
      return r;
    }
    default:
      break;
  }
  return CUiResizableDialog::WindowProc(message, wParam, lParam);
}
