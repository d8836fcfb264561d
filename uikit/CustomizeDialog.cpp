/*
 * Extends the tool bar's customise dialog while it is open, adding a list of text options below
 * its contents and drawing the rows of its two button lists. WM_INITDIALOG goes through WindowProc
 * to OnInitDialog, which builds the added controls before the dialog handles the message itself. A
 * choice made by the user is stored and passed to the bar at once, while SetTextOptionBox and
 * SetIconOptionBox only bring the controls in line with an option. The icon option decides both
 * the row height and the picture size in DrawRow.
 */
#include "uikit/CustomizeDialog.h"

#include "uikit/ToolBarEx.h"

IMPLEMENT_DYNAMIC(CCustomizeDialog, CWnd)

BEGIN_MESSAGE_MAP(CCustomizeDialog, CWnd)
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_WM_SYSCOLORCHANGE()
  ON_CONTROL(CBN_SELENDOK, kTextBox, OnTextOptionChosen)
  ON_CONTROL(CBN_SELENDOK, kIconBox, OnIconOptionChosen)
END_MESSAGE_MAP()

CCustomizeDialog::CCustomizeDialog(CToolBarEx* bar, int textOption, int iconOption)
    : m_bar(bar), m_textOption(textOption), m_iconOption(iconOption) {
  ReadColours();
}

void CCustomizeDialog::ReadColours() {
  m_highlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_buttonText = ::GetSysColor(COLOR_BTNTEXT);
  m_highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  m_face = ::GetSysColor(COLOR_BTNFACE);
  m_grey = ::GetSysColor(COLOR_GRAYTEXT);
  m_shadow = ::GetSysColor(COLOR_BTNSHADOW);
  m_light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
}

void CCustomizeDialog::OnSysColorChange() {
  // DrawRow paints with stored copies of the colours, so without this the rows would keep the old
  // ones.
  ReadColours();
  Default();
}

LRESULT CCustomizeDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The dialog's own initialisation runs after the option list is in place.
  if (message == WM_INITDIALOG && !m_initialised) {
    // Set before the call, so the controls are created once even if the message comes again.
    m_initialised = true;
    OnInitDialog(wParam, lParam);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CCustomizeDialog::OnInitDialog(WPARAM, LPARAM) {
  CRect client, window;
  GetClientRect(client);
  GetWindowRect(window);
  CFont* font = GetFont();
  // Turns dialog units into pixels, so the added controls and the added height scale with the
  // dialog's font.
  auto dlu = [&](int x, int y) {
    CRect r(0, 0, x, y);
    ::MapDialogRect(m_hWnd, &r);
    return CSize(r.right, r.bottom);
  };
  const CSize labelAt = dlu(4, 2), labelSize = dlu(49, 8), boxAt = dlu(52, 0), boxSize = dlu(123, 50);
  // Placed from client.bottom downwards, outside the present client area; the label and the box
  // come into view only when SetWindowPos below makes the window taller.
  m_textLabel.Create("文字选项:", WS_CHILD | WS_VISIBLE, CRect(CPoint(labelAt.cx, client.bottom + labelAt.cy), labelSize), this);
  m_textLabel.SetFont(font);
  // Three choices never need the list's scroll bar.
  m_textBox.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP,
                   CRect(CPoint(boxAt.cx, client.bottom + boxAt.cy), boxSize), this, kTextBox);
  m_textBox.SetFont(font);
  // The order of these strings is the option number: 0 shows labels, 1 puts text selectively on
  // the right, 2 shows none. OnTextOptionChosen hands the index to the bar unchanged.
  m_textBox.AddString("显示文字标签");
  m_textBox.AddString("选择性地将文字置于右侧");
  m_textBox.AddString("无文字标签");
  m_textBox.SetCurSel(m_textOption);
  const CSize grow = dlu(0, 24);
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + grow.cy + 3, SWP_NOMOVE | SWP_NOZORDER);
  CString barText;
  if (m_bar) m_bar->GetWindowText(barText);
  if (!barText.IsEmpty()) {
    CString title;
    GetWindowText(title);
    SetWindowText(title + " - " + barText);
  }
  SetListRowHeights();
  return TRUE;
}

// Can be called before the box exists: the option is kept and OnInitDialog selects it later.
void CCustomizeDialog::SetTextOptionBox(int option) {
  m_textOption = option;
  if (::IsWindow(m_textBox.GetSafeHwnd())) m_textBox.SetCurSel(option);
}

void CCustomizeDialog::SetListRowHeights() {
  for (UINT id : {kAvailableList, kCurrentList})
    if (CWnd* list = GetDlgItem(id)) {
      // A fixed-height owner-drawn list asks for its row height only when it is created, so a
      // later change has to be sent to it.
      list->SendMessage(LB_SETITEMHEIGHT, 0, RowHeight());
      list->Invalidate();
    }
}

void CCustomizeDialog::SetIconOptionBox(int option) {
  m_iconOption = option;
  if (CWnd* box = GetDlgItem(kIconBox)) {
    box->SendMessage(CB_SETCURSEL, option);
    SetListRowHeights();
  }
}

void CCustomizeDialog::OnTextOptionChosen() {
  m_textOption = m_textBox.GetCurSel();
  if (m_bar) m_bar->SetTextOption(m_textOption, TRUE);
}

void CCustomizeDialog::OnIconOptionChosen() {
  CWnd* box = GetDlgItem(kIconBox);
  if (box == nullptr) return;
  m_iconOption = (int)box->SendMessage(CB_GETCURSEL);
  if (m_bar) m_bar->SetIconOption(m_iconOption, TRUE);
  SetListRowHeights();
}

void CCustomizeDialog::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  if ((id == (int)kAvailableList || id == (int)kCurrentList) && mis->CtlType == ODT_LISTBOX) {
    mis->itemHeight = (UINT)RowHeight();
    return;
  }
  Default();
}

void CCustomizeDialog::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  if ((id == (int)kAvailableList || id == (int)kCurrentList) && dis->CtlType == ODT_LISTBOX) {
    DrawRow(dis);
    return;
  }
  Default();
}

void CCustomizeDialog::DrawRow(LPDRAWITEMSTRUCT dis) {
  if (dis->itemID == (UINT)-1) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  const int image = (SHORT)LOWORD(dis->itemData);
  int position = (SHORT)HIWORD(dis->itemData);
  const int records = m_bar ? m_bar->GetRecordCount() : 0;
  bool separator = false, disabled = false;
  // The high word is either a plain record position or, when outside the record range, a set of
  // flags with the position in its low byte. With 10 records, 0x6005 is out of range and means a
  // disabled separator at position 5; 0x8003 is negative as a SHORT and means position 3, not
  // disabled, because 0x8000 counts only together with 0x2000.
  if (position < 0 || position >= records) {
    const WORD flags = HIWORD(dis->itemData);
    separator = (flags & 0x2000) != 0;
    disabled = (flags & 0x4000) != 0 || ((flags & 0x8000) && separator);
    position = flags & 0xFF;
  }
  // Stays null without a bar or when the position is still out of range; a row that is no
  // separator then has no text.
  const ToolBarButtonRecord* record = (m_bar && position >= 0 && position < records) ? &m_bar->GetRecord(position) : nullptr;
  CFont* oldFont = m_bar ? dc->SelectObject(m_bar->GetFont()) : nullptr;
  const int iconWidth = m_iconOption == 1 ? 24 : 16;
  const CRect row = dis->rcItem;
  // Leaves 3 pixels on each side of the icon: 16 + 6 makes the cell 22 wide, 24 + 6 makes it 30.
  CRect cell(row.left, row.top, row.left + iconWidth + 6, row.bottom);
  dc->FillSolidRect(cell, RGB(255, 255, 255));
  CRect inner = cell;
  inner.DeflateRect(1, 1);
  dc->FillSolidRect(inner, m_face);
  dc->Draw3dRect(inner, m_light, m_shadow);
  CRect textArea(cell.right + 1, row.top, row.right, row.bottom);
  dc->FillSolidRect(textArea, RGB(255, 255, 255));
  if (dis->itemState & ODS_FOCUS) {
    CRect focus = textArea;
    focus.DeflateRect(2, 2);
    CBrush blue(RGB(0, 128, 255));
    dc->FrameRect(focus, &blue);
  }
  const CString text = separator ? CString("分割符") : record ? record->text : CString();
  dc->SetBkMode(TRANSPARENT);
  COLORREF textColour = m_buttonText;
  bool embossed = false;
  if (separator && !disabled) {
    const int y = cell.top + cell.Height() / 2 - 1;
    dc->FillSolidRect(cell.left + 3, y, cell.Width() - 6, 1, m_shadow);
    dc->FillSolidRect(cell.left + 3, y + 1, cell.Width() - 6, 1, m_light);
  } else if (!separator && image >= 0) {
    if (dis->itemState & ODS_SELECTED) dc->Draw3dRect(cell, m_light, m_shadow);
    // RowHeight is the icon height plus 6, so in a 21-pixel row a 15-pixel image starts (21 - 15)
    // / 2 = 3 pixels down.
    if (CImageList* images = m_bar ? m_bar->GetToolBarCtrl().GetImageList() : nullptr)
      images->Draw(dc, image, CPoint(cell.left + 3, cell.top + (cell.Height() - (m_iconOption == 1 ? 24 : 15)) / 2),
                   ILD_NORMAL);
    if (record && (record->button.fsStyle & (TBSTYLE_DROPDOWN | BTNS_WHOLEDROPDOWN))) {
      const int arrow = ::GetSystemMetrics(SM_CXMENUCHECK);
      CRect glyph(textArea.right - arrow, textArea.top, textArea.right, textArea.bottom);
      dc->DrawFrameControl(glyph, DFC_MENU, DFCS_MENUARROW);
      // textBox is cut from this narrowed area further down, so long text ends in an ellipsis
      // before the arrow.
      textArea.right -= arrow;
    }
  }
  if (disabled) {
    if (dis->itemState & ODS_SELECTED)
      textColour = m_face;
    else
      embossed = true;
  }
  CRect textBox(cell.right + 5, row.top, textArea.right - 2, row.bottom);
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  // Disabled text that is not selected is drawn twice: a light copy one pixel right and down, then
  // the grey text over it. The light copy must come first or it would cover the grey.
  if (embossed) {
    dc->SetTextColor(m_light);
    CRect shifted = textBox;
    shifted.OffsetRect(1, 1);
    dc->DrawText(text, shifted, format);
    textColour = m_grey;
  }
  dc->SetTextColor(textColour);
  dc->DrawText(text, textBox, format);
  if (oldFont) dc->SelectObject(oldFont);
}
