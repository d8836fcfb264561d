/*
 * Implements two property pages for a drawn line and the owner-drawn combo box that the first one
 * uses. The style page fills three such boxes with heap records, selects the entries equal to its
 * fields, and on apply reads the selections back, noting in m_bRead whether all were there. The
 * stat page pairs each check box with an edit and treats a value of zero or less as switched off.
 * Both pages work on public fields, so a caller fills these before the window is created and reads
 * them after OnApply. CompactLineValues can then close the gaps between the values.
 */
#include "settings/LineStylePages.h"

#include <cstdlib>
#include <cstring>

#include "mfc/DC.h"
#include "mfc/DataExchange.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kPage = WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT;
// Without CBS_HASSTRINGS the box stores only item data, which Add uses for its record pointer.
// Without CBS_SORT the entries stay in the order they were added.
constexpr DWORD kSampleList = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The labels for the text and the extension have ids of their own, unlike the other labels,
// because OnInitDialog greys them together with their controls.
const DialogItem kStyleItems[] = {
    {WC_STATIC, -1, 10, 12, 30, 8, SS_LEFT, "宽度："},
    {WC_COMBOBOX, IDC_LINE_WIDTH_BOX, 44, 10, 90, 100, kSampleList, nullptr},
    {WC_STATIC, -1, 10, 30, 30, 8, SS_LEFT, "颜色："},
    {WC_COMBOBOX, IDC_LINE_COLOUR_BOX, 44, 28, 90, 140, kSampleList, nullptr},
    {WC_STATIC, -1, 10, 48, 30, 8, SS_LEFT, "风格："},
    {WC_COMBOBOX, IDC_LINE_STYLE_BOX, 44, 46, 90, 100, kSampleList, nullptr},
    {WC_STATIC, IDC_LINE_TEXT_LABEL, 10, 66, 30, 8, SS_LEFT, "文字："},
    {WC_EDIT, IDC_LINE_TEXT, 44, 64, 140, 12, kEdit, ""},
    {WC_STATIC, IDC_LINE_EXTEND_LABEL, 10, 84, 30, 8, SS_LEFT, "延伸："},
    {WC_BUTTON, IDC_LINE_LEFT, 44, 83, 40, 10, kCheck, "向左"},
    {WC_BUTTON, IDC_LINE_RIGHT, 90, 83, 40, 10, kCheck, "向右"},
};

// Twelve check boxes with their edits, three pairs a row.
struct StatItems {
  DialogItem items[2 * LINE_STAT_VALUES];
  constexpr StatItems() : items() {
    for (int i = 0; i < LINE_STAT_VALUES; ++i) {
      // Pair 4 is in column 1 of row 1: x = 8 + 62 = 70 and y = 10 + 18 = 28. Its check box sits
      // at (70, 29) and its edit at (82, 28).
      const short x = (short)(8 + (i % 3) * 62), y = (short)(10 + (i / 3) * 18);
      items[2 * i] = DialogItem{WC_BUTTON, IDC_LINE_VALUE_CHECK + i, x, (short)(y + 1), 10, 10, kCheck, ""};
      items[2 * i + 1] = DialogItem{WC_EDIT, IDC_LINE_VALUE_EDIT + i, (short)(x + 12), y, 44, 12, kEdit, ""};
    }
  }
};
const StatItems kStatItems;

const DialogTemplate kTemplates[] = {
    {IDD_LINE_STYLE_PAGE, kPage, 0, 0, 200, 100, "线条风格", kStyleItems, (int)(sizeof kStyleItems / sizeof kStyleItems[0]),
     "宋体", 9},
    {IDD_LINE_STAT_PAGE, kPage, 0, 0, 200, 86, "直线状态", kStatItems.items, 2 * LINE_STAT_VALUES, "宋体", 9},
};

struct NamedColour {
  const char* name;
  COLORREF colour;
};
// The box finds the current colour by exact value. A line colour that is not in this table leaves
// the box without a selection, and ReadPage then returns 0 unless the user picks one.
const NamedColour kColours[] = {
    {"黑色", RGB(0, 0, 0)},         {"蓝色", RGB(0, 0, 255)},       {"藏青色", RGB(0, 255, 255)},
    {"绿色", RGB(0, 255, 0)},       {"粉红色", RGB(255, 0, 255)},   {"红色", RGB(255, 0, 0)},
    {"黄色", RGB(255, 255, 0)},     {"白色", RGB(255, 255, 255)},   {"深蓝色", RGB(0, 0, 128)},
    {"深青色", RGB(0, 128, 128)},   {"深绿色", RGB(0, 128, 0)},     {"深粉红色", RGB(128, 0, 128)},
    {"深红色", RGB(128, 0, 0)},     {"褐色", RGB(128, 128, 0)},     {"灰色", RGB(128, 128, 128)},
    {"亮灰色", RGB(192, 192, 192)},
};
const int kPenStyles[] = {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};

LineStyleComboItem Entry(int value, const char* text = "") {
  LineStyleComboItem item;
  item.value = value;
  // Copies at most 31 bytes into a zeroed array of 32, so a longer text is cut but still ends in a
  // zero.
  strncpy(item.text, text, sizeof item.text - 1);
  return item;
}

}  // namespace

void RegisterLineStyleTemplates() {
  // The initializer of a local static runs once, however many pages are constructed, so each page
  // constructor can call this freely.
  static const bool registered = (platform::RegisterDialogTemplates(kTemplates), true);
  (void)registered;
}

// ---- the sample box

int CLineStyleComboBox::Add(const LineStyleComboItem& item) {
  const int index = AddString(nullptr);
  // The box owns this copy until DeleteItem frees it. Nothing is allocated when AddString fails
  // and returns a negative index.
  if (index >= 0) SetItemDataPtr(index, new LineStyleComboItem(item));
  return index;
}

const LineStyleComboItem* CLineStyleComboBox::GetEntry(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  void* data = GetItemDataPtr(index);
  // GetItemDataPtr reports failure as -1, which must not be taken for a record. The result may
  // also be null, so callers test it before use.
  return data == (void*)-1 ? nullptr : static_cast<const LineStyleComboItem*>(data);
}

int CLineStyleComboBox::SelectByValue(int value) {
  // The first match wins. Clearing the selection when there is none keeps an earlier choice from
  // passing for the requested value.
  for (int i = 0; i < GetCount(); ++i)
    if (const LineStyleComboItem* e = GetEntry(i); e && e->value == value) return SetCurSel(i);
  SetCurSel(-1);
  return -1;
}

int CLineStyleComboBox::SelectByTag(int tag) {
  for (int i = 0; i < GetCount(); ++i)
    if (const LineStyleComboItem* e = GetEntry(i); e && e->tag == tag) return SetCurSel(i);
  SetCurSel(-1);
  return -1;
}

BOOL CLineStyleComboBox::GetSelectedValue(int* value) const {
  // GetCurSel gives -1 when nothing is selected, which GetEntry turns into null; the caller's
  // value is then left unchanged.
  const LineStyleComboItem* e = GetEntry(GetCurSel());
  if (!e) return FALSE;
  *value = e->value;
  return TRUE;
}

void CLineStyleComboBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  CClientDC dc(this);
  // A fresh DC has the system font, so the box's own font is selected to get the height of its
  // text, and the old font is put back before the DC is released.
  CFont* old = dc.SelectObject(GetFont());
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  if (old) dc.SelectObject(old);
  item->itemHeight = (UINT)(tm.tmHeight + tm.tmExternalLeading);
}

int CLineStyleComboBox::CompareItem(LPCOMPAREITEMSTRUCT item) {
  const auto* a = reinterpret_cast<const LineStyleComboItem*>(item->itemData1);
  const auto* b = reinterpret_cast<const LineStyleComboItem*>(item->itemData2);
  if (!a || !b) return 0;
  return a->value < b->value ? -1 : a->value > b->value ? 1 : 0;
}

void CLineStyleComboBox::DeleteItem(LPDELETEITEMSTRUCT item) {
  // Counterpart of the allocation in Add: Windows sends this when an entry is removed or the box
  // is destroyed, so the records need no other cleanup.
  delete reinterpret_cast<LineStyleComboItem*>(item->itemData);
}

void CLineStyleComboBox::DrawItem(LPDRAWITEMSTRUCT item) {
  // An item id of -1 stands for an empty box, for which there is no record to draw.
  if ((int)item->itemID < 0) return;
  const auto* entry = reinterpret_cast<const LineStyleComboItem*>(item->itemData);
  if (!entry || item->itemData == (ULONG_PTR)-1) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  const CRect r(item->rcItem);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->FillSolidRect(&r, RGB(255, 255, 255));
  const BOOL hasText = entry->text[0] != 0;
  // With text the sample is about as wide as the row is high, otherwise it spans the box. A row 16
  // pixels high gives 14, which makes the colour swatch below 12 by 12 and starts the text 16
  // pixels from the left.
  const int sample = (hasText ? r.Height() : r.Width()) - 2;
  const int midY = r.top + r.Height() / 2;
  if (m_nMode == MODE_WIDTH) {
    // The bar is as thick as the width it stands for, with at least one pixel. For a width of 7 it
    // starts 3 pixels above the middle of the row.
    const int h = entry->value < 1 ? 1 : entry->value;
    dc->FillSolidRect(r.left + 1, midY - h / 2, sample, h, RGB(0, 0, 0));
  } else if (m_nMode == MODE_COLOUR) {
    dc->FillSolidRect(r.left + 2, r.top + 2, sample - 2, r.Height() - 4, (COLORREF)entry->value);
  } else {
    // The pen stays one pixel wide because GDI draws the dotted and dashed styles of such pens
    // only at that width.
    CPen pen(entry->value, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(r.left + 1, midY);
    dc->LineTo(r.left + 1 + sample, midY);
    // The pen is destroyed at the end of this block, so it must be out of the DC by then.
    dc->SelectObject(old);
  }
  if (hasText) {
    CRect text(r.left + r.Height(), r.top, r.right, r.bottom);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->DrawText(entry->text, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  if ((item->itemState & ODS_SELECTED) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    CBrush frame(RGB(0, 125, 250));
    dc->FrameRect(&r, &frame);
  } else if (item->itemAction & ODA_SELECT) {
    CBrush frame(RGB(255, 255, 255));
    dc->FrameRect(&r, &frame);
  }
  dc->SetBkMode(oldMode);
}

// ---- "线条风格"

CLineStylePage::CLineStylePage() : CTevPropertyPage(IDD_LINE_STYLE_PAGE) { RegisterLineStyleTemplates(); }

void CLineStylePage::DoDataExchange(CDataExchange* pDX) {
  // The DDX_Control calls attach the box objects to their windows, which has to happen before
  // OnInitDialog can add entries to them.
  CTevPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LINE_WIDTH_BOX, m_widthBox);
  DDX_Control(pDX, IDC_LINE_COLOUR_BOX, m_colourBox);
  DDX_Control(pDX, IDC_LINE_STYLE_BOX, m_styleBox);
  DDX_Check(pDX, IDC_LINE_LEFT, m_bLeft);
  DDX_Check(pDX, IDC_LINE_RIGHT, m_bRight);
}

BOOL CLineStylePage::OnInitDialog() {
  CTevPropertyPage::OnInitDialog();
  // Offers widths 1 to 7; a line with another width starts with no selection in this box.
  for (int w = 1; w <= 7; ++w) m_widthBox.Add(Entry(w));
  m_widthBox.SelectByValue(m_nWidth);
  for (const NamedColour& c : kColours) m_colourBox.Add(Entry((int)c.colour, c.name));
  m_colourBox.SelectByValue((int)m_colour);
  for (int style : kPenStyles) m_styleBox.Add(Entry(style));
  m_styleBox.SelectByValue(m_nPenStyle);
  for (int id : {IDC_LINE_LEFT, IDC_LINE_EXTEND_LABEL, IDC_LINE_RIGHT})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_bExtension);
  for (int id : {IDC_LINE_TEXT, IDC_LINE_TEXT_LABEL})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_bTextEnabled);
  if (m_bTextEnabled) SetDlgItemText(IDC_LINE_TEXT, m_strText);
  return TRUE;
}

int CLineStylePage::ReadPage() {
  if (!m_hWnd) return 0;
  // Takes over the two extension checks first. The boxes then follow in the order width, style,
  // colour, and each field is set as soon as its box is read, so callers must look at the result
  // before using the fields as a whole.
  UpdateData(TRUE);
  int width = 0, style = 0, colour = 0;
  if (!m_widthBox.GetSelectedValue(&width)) return 0;
  m_nWidth = width;
  if (!m_styleBox.GetSelectedValue(&style)) return 0;
  m_nPenStyle = style;
  if (!m_colourBox.GetSelectedValue(&colour)) return 0;
  m_colour = (COLORREF)colour;
  GetDlgItemText(IDC_LINE_TEXT, m_strText);
  return 1;
}

BOOL CLineStylePage::OnApply() {
  // A box left without a choice keeps the line as it was; the sheet still closes.
  m_bRead = ReadPage();
  return TRUE;
}

// ---- "直线状态"

CLineStatPage::CLineStatPage() : CTevPropertyPage(IDD_LINE_STAT_PAGE) { RegisterLineStyleTemplates(); }

BOOL CLineStatPage::OnInitDialog() {
  CTevPropertyPage::OnInitDialog();
  for (int i = 0; i < LINE_STAT_VALUES; ++i) {
    // Zero marks an unused value, so its edit starts empty and disabled. A value of 1.5 is shown
    // as "1.500000".
    const BOOL on = m_dValues[i] > 0;
    CString text;
    if (on) text.Format("%lf", m_dValues[i]);
    SetDlgItemText(IDC_LINE_VALUE_EDIT + i, text);
    CheckDlgButton(IDC_LINE_VALUE_CHECK + i, on ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* edit = GetDlgItem(IDC_LINE_VALUE_EDIT + i)) edit->EnableWindow(on);
  }
  return TRUE;
}

BOOL CLineStatPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // The check box ids run without gaps, so the offset from the first one is the value's index: id
  // 1128 is value 3, whose edit is 1143.
  if (HIWORD(wParam) == BN_CLICKED && id >= IDC_LINE_VALUE_CHECK && id < IDC_LINE_VALUE_CHECK + LINE_STAT_VALUES) {
    CWnd* edit = GetDlgItem(IDC_LINE_VALUE_EDIT + (id - IDC_LINE_VALUE_CHECK));
    if (edit) {
      const BOOL on = IsDlgButtonChecked(id) == BST_CHECKED;
      // ReadPage looks only at the edits and not at the check boxes, so clearing the text is what
      // switches the value off.
      if (!on) edit->SetWindowText("");
      edit->EnableWindow(on);
      if (on) edit->SetFocus();
    }
    return TRUE;
  }
  return CTevPropertyPage::OnCommand(wParam, lParam);
}

void CLineStatPage::ReadPage() {
  if (!m_hWnd) return;
  for (int i = 0; i < LINE_STAT_VALUES; ++i) {
    CString text;
    GetDlgItemText(IDC_LINE_VALUE_EDIT + i, text);
    // atof gives 0 for empty text or text that does not start with a number. Values keep their own
    // index here, gaps included.
    const double v = atof(text);
    m_dValues[i] = v < 0 ? 0 : v;
  }
}

BOOL CLineStatPage::OnApply() {
  ReadPage();
  return TRUE;
}

void CompactLineValues(const double* in, double* out, int count) {
  // Collecting into a separate zeroed array lets in and out be the same array and supplies the
  // zeros at the end. For example, 0, 1.5, 0, 2 becomes 1.5, 2, 0, 0. Only the first 64 values are
  // handled.
  double kept[64] = {};
  int n = 0;
  for (int i = 0; i < count && i < 64; ++i)
    if (in[i] > 0) kept[n++] = in[i];
  for (int i = 0; i < count && i < 64; ++i) out[i] = kept[i];
}
