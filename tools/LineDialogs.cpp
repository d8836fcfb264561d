/*
 * Runs two dialogs: one edits the pen style and width of a colour entry, the other lists the lines
 * drawn on a figure. The style dialog holds a pointer to the entry and writes through it on OK, so
 * the entry itself changes. The list dialog fills its box in the order of the figure's line set,
 * and row i stands for line i from then on. Its buttons and the double click arrive in OnCommand,
 * which passes them to methods that look up the line by the selected row.
 */
#include "tools/LineDialogs.h"

#include "chartbase/ChartPainter.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "charts/drawtools/UserDrawLine.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kLineModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER;

const DialogItem kListItems[] = {
    {WC_LISTBOX, IDC_DRAW_LINE_LIST, 8, 8, 150, 120,
     LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, ID_DRAW_LINE_PROPERTIES, 166, 8, 50, 14, WS_TABSTOP, "属性..."},
    {WC_BUTTON, ID_DRAW_LINE_DELETE, 166, 28, 50, 14, WS_TABSTOP, "删除"},
    {WC_BUTTON, ID_DRAW_LINE_DELETE_ALL, 166, 48, 50, 14, WS_TABSTOP, "删除所有"},
    {WC_BUTTON, IDCANCEL, 166, 114, 50, 14, WS_TABSTOP, "关闭"},
};
const DialogTemplate kLineTemplates[] = {
    {IDD_DRAW_LINE_LIST, kLineModal, 0, 0, 224, 136, "画线列表", kListItems, (int)(sizeof kListItems / sizeof kListItems[0]),
     "宋体", 9},
};

UINT RegisterLineTemplates(UINT id) {
  // The static is initialised on the first call, so the templates are registered once however many
  // dialogs are made. The id is handed back so that the call can stand inside the base class
  // initialiser, ahead of the base constructor.
  static const bool registered = (platform::RegisterDialogTemplates(kLineTemplates), true);
  (void)registered;
  return id;
}

}  // namespace

// ---- line style

CDlgSetLineStyle::CDlgSetLineStyle(ColorSetting* entry, CWnd* parent)
    : CTevBaseDialog(IDD_SET_LINE_STYLE, parent), m_entry(entry) {
  resources::RegisterProgramResources();
}

BOOL CDlgSetLineStyle::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The two boxes can be subclassed only once the dialog's controls exist, and they must be
  // subclassed before items are added through them.
  m_styleBox.SubclassDlgItem(IDC_LINE_STYLE, this);
  m_widthBox.SubclassDlgItem(IDC_LINE_WIDTH, this);
  for (int width = 1; width <= 7; ++width) {
    LineStyleComboItem item;
    item.value = width;
    m_widthBox.Add(item);
  }
  // Solid first, then the dotted line before the dashed ones.
  for (int style : {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT}) {
    LineStyleComboItem item;
    item.value = style;
    m_styleBox.Add(item);
  }
  // With a null entry the boxes are still filled, but no value is preselected here and OnOK writes
  // nothing.
  if (m_entry) {
    m_styleBox.SelectByValue(m_entry->penStyle);
    m_widthBox.SelectByValue(m_entry->penWidth);
  }
  return TRUE;
}

void CDlgSetLineStyle::OnOK() {
  if (m_entry) {
    int value;
    // A box without a selection leaves its field as it was.
    if (m_widthBox.GetSelectedValue(&value)) m_entry->penWidth = value;
    if (m_styleBox.GetSelectedValue(&value)) m_entry->penStyle = value;
  }
  CTevBaseDialog::OnOK();
}

// TRUE means that OK was pressed, also when the same style and width were confirmed; an id without
// a colour entry gives FALSE and no dialog.
BOOL EditColorLineStyle(WORD id, CWnd* parent) {
  ColorSetting* entry = PainterColor(id);
  if (!entry) return FALSE;
  CDlgSetLineStyle dialog(entry, parent);
  return dialog.DoModal() == IDOK;
}

// ---- drawn-line list

BEGIN_MESSAGE_MAP(CDrawLineListDlg, CTevBaseDialog)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDrawLineListDlg::CDrawLineListDlg(CQvMinuteFigure* figure, CWnd* parentView)
    : CTevBaseDialog(RegisterLineTemplates(IDD_DRAW_LINE_LIST), parentView), m_figure(figure), m_view(parentView) {}

BOOL CDrawLineListDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_DRAW_LINE_LIST, this);
  if (m_figure) {
    CDrawnLineSet& lines = m_figure->GetDrawnLines();
    for (int i = 0; i < lines.GetCount(); ++i) {
      CDrawnLine* line = lines.GetAt(i);
      SettingsListItem item;
      item.nKind = 0;
      // A line that is not a CUserDrawLine has no pen to ask here and is listed with colour value
      // 0.
      auto* drawn = dynamic_cast<CUserDrawLine*>(line);
      item.nValue = drawn ? (int32_t)drawn->GetPen().colour : 0;
      item.SetText(line->GetLineName());
      m_list.AddSettingItem(i, &item);
    }
    if (lines.GetCount() > 0) m_list.SetCurSel(0);
  }
  CenterWindow();
  return TRUE;
}

void CDrawLineListDlg::OnProperties() {
  const int index = m_list.GetCurSel();
  if (!m_figure || !m_view || index < 0 || index >= m_figure->GetDrawnLines().GetCount()) return;
  CDrawnLineSet& lines = m_figure->GetDrawnLines();
  lines.SetCurrentLine(lines.GetAt(index), 0, nullptr);
}

void CDrawLineListDlg::OnDelete() {
  const int index = m_list.GetCurSel();
  if (!m_figure || !m_view || index < 0 || index >= m_figure->GetDrawnLines().GetCount()) return;
  // The list line goes first, so list and figure keep the same order.
  m_list.DeleteItem(index);
  // The index was read before the row was deleted and still names the same line in the figure,
  // whose set is unchanged up to here.
  CDrawnLineSet& lines = m_figure->GetDrawnLines();
  lines.SetCurrentLine(lines.GetAt(index), 2, nullptr);
}

void CDrawLineListDlg::OnDeleteAll() {
  if (!m_figure || !m_view) return;
  m_list.DeleteAllItems();
  m_figure->GetDrawnLines().LineCommand(3, nullptr);
  m_figure->RepaintFigure();
}

BOOL CDrawLineListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if ((id == ID_DRAW_LINE_PROPERTIES && code == BN_CLICKED) || (id == IDC_DRAW_LINE_LIST && code == LBN_DBLCLK))
    return OnProperties(), TRUE;
  if (id == ID_DRAW_LINE_DELETE && code == BN_CLICKED) return OnDelete(), TRUE;
  if (id == ID_DRAW_LINE_DELETE_ALL && code == BN_CLICKED) return OnDeleteAll(), TRUE;
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

void CDrawLineListDlg::OnLButtonDown(UINT flags, CPoint point) {
  // A press on the background moves the dialog as its caption would.
  SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  CTevBaseDialog::OnLButtonDown(flags, point);
}
