/*
 * Runs two owner-drawn list boxes whose lines are heap records: one edits display settings in
 * place, the other shows titles out of fixed-size records. In both, the window keeps a bare record
 * pointer as item data while m_items owns the record, so adding, deleting and clearing must keep
 * the two in step. In the settings list a selection change with the cursor in the line's left-hand
 * zone starts the edit; the palette's answers come later as messages and act on the line selected
 * by then. Values are read and stored through the function pointers of GetSettingsListServices. A
 * popup settings list also destroys and deletes itself when it loses the focus.
 */
#include "uikit/SettingsListBox.h"

#include "globals/Messages.h"
#include "uikit/UikitBitmaps.h"

namespace {

// Both ids get the information background in OnPaint and OnEraseBkgnd, but only the first one
// switches MeasureItem to the information font.
constexpr int kInfoListId = 10136;
constexpr int kInfoListId2 = 10214;
constexpr UINT kCommandFinance = 30019;

// The query writes into a local copy, so a service that fails after touching its outputs still
// yields the untouched fallback.
COLORREF DisplayColour(WORD id, COLORREF fallback) {
  COLORREF c = fallback;
  int style = 0, width = 0;
  SettingsListServices& s = GetSettingsListServices();
  if (s.getColorItem && s.getColorItem(id, &c, &style, &width)) return c;
  return fallback;
}

// The callers here only select this handle and never delete it, since it may be a stock object or
// a font the service still uses.
HFONT InfoFont() {
  SettingsListServices& s = GetSettingsListServices();
  HFONT f = s.getFont ? s.getFont(2009) : nullptr;
  return f ? f : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
}

// These three ask the service again on each call, so a changed display colour shows at the next
// paint without any notification.
COLORREF InfoBack() { return DisplayColour(83, RGB(255, 255, 255)); }
COLORREF InfoText() { return DisplayColour(84, RGB(0, 0, 0)); }
COLORREF Highlight() { return DisplayColour(89, RGB(0, 0, 128)); }

}  // namespace

// The function-local static is built on the first call, so other start-up code can fill in the
// pointers whatever the initialisation order. Each pointer starts null and must be tested before
// it is called.
SettingsListServices& GetSettingsListServices() {
  static SettingsListServices services;
  return services;
}

// With the _EX reflection macros the handler's result decides the routing: TRUE ends the
// notification here, FALSE lets the parent window receive it as well.
BEGIN_MESSAGE_MAP(CSettingsListBox, CListBox)
  ON_MESSAGE(WM_USER + 220, OnColourPicked)
  ON_MESSAGE(WM_USER + 221, OnPaletteClosed)
  ON_MESSAGE(WM_USER + 222, OnMoreColours)
  ON_MESSAGE(WM_USER + 224, OnLineStyle)
  ON_MESSAGE(WM_USER + 1001, OnSetColour)
  ON_MESSAGE(WM_USER + 1004, OnSetColour)
  ON_MESSAGE(WM_USER + 1005, OnSetColour)
  ON_MESSAGE(WM_USER + 1006, OnDeleteAll)
  ON_CONTROL_REFLECT_EX(LBN_SELCHANGE, OnSelChange)
  ON_CONTROL_REFLECT_EX(LBN_DBLCLK, OnDblClk)
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_KILLFOCUS()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSettingsListBox::CSettingsListBox() : m_ppOwnerSlot(nullptr), m_pColorPalette(nullptr) {
  RegisterUikitBitmaps();
  // The bitmap is cut into images 16 pixels wide with pure red as the transparent colour; DrawItem
  // uses image 0 for off and image 1 for on.
  m_checkImages.Create(IDB_CHECK_IMAGES, 16, 0, RGB(255, 0, 0));
}

CSettingsListBox::~CSettingsListBox() {
  delete m_pColorPalette;
  m_pColorPalette = nullptr;
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete static_cast<SettingsListItem*>(m_items[i]);
  m_items.RemoveAll();
}

// Returns null for a bad line number and for item data that is not in m_items. The search compares
// addresses only and never reads through the item data, so a stale pointer is rejected rather than
// followed. It is linear in the number of records.
SettingsListItem* CSettingsListBox::GetRecord(int line) const {
  if (line < 0 || line >= GetCount()) return nullptr;
  DWORD_PTR data = GetItemData(line);
  if (data == 0 || data == (DWORD_PTR)-1 || data == (DWORD_PTR)LB_ERR) return nullptr;
  // Only records the list still owns are followed.
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i] == (void*)data) return static_cast<SettingsListItem*>(m_items[i]);
  return nullptr;
}

// Stores a copy, so the caller keeps its source; a null source gives a default record.
// LB_INSERTSTRING puts the line at the given index even in a sorted list, whereas
// AppendSettingItem uses LB_ADDSTRING, which lets a sorted list place it through CompareItem.
int CSettingsListBox::AddSettingItem(int index, const SettingsListItem* source) {
  SettingsListItem* record = new SettingsListItem;
  if (source) *record = *source;
  int line = (int)SendMessage(LB_INSERTSTRING, index, (LPARAM)record);
  // Both LB_ERR (-1) and LB_ERRSPACE (-2) land here. The record joins m_items only after the
  // window has accepted it, so on failure it has no other owner and is freed at once.
  if (line < 0) {
    delete record;
    return line;
  }
  m_items.Add(record);
  return line;
}

int CSettingsListBox::AppendSettingItem(const SettingsListItem* source) {
  SettingsListItem* record = new SettingsListItem;
  if (source) *record = *source;
  int line = (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)record);
  if (line < 0) {
    delete record;
    return line;
  }
  m_items.Add(record);
  return line;
}

// The record must be looked up before LB_DELETESTRING, because afterwards the same index names the
// following line. It is freed after the line is gone, so the window never holds a pointer to freed
// memory.
void CSettingsListBox::DeleteItem(int index) {
  // The line's own record, wherever it sits in the array: lines may have been inserted out of order.
  SettingsListItem* record = GetRecord(index);
  SendMessage(LB_DELETESTRING, index);
  for (INT_PTR i = 0; record && i < m_items.GetSize(); ++i)
    if (m_items[i] == record) {
      delete record;
      m_items.RemoveAt(i);
      break;
    }
}

void CSettingsListBox::DeleteAllItems() {
  // The lines go first and the records second; in the reverse order a message handled in between
  // could reach freed records. Without a window only the array is cleared.
  if (m_hWnd) SendMessage(LB_RESETCONTENT);
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete static_cast<SettingsListItem*>(m_items[i]);
  m_items.RemoveAll();
}

// The line number is written even when the result is null, so callers can tell "nothing selected"
// (negative line) from "a line without an owned record".
SettingsListItem* CSettingsListBox::SelectedRecord(int* line) const {
  int sel = GetCurSel();
  if (line) *line = sel;
  return sel >= 0 && sel < GetCount() ? GetRecord(sel) : nullptr;
}

// InvalidateRect also asks for the background to be erased. DrawItem writes its text
// transparently, so without that the new text would lie over the old.
void CSettingsListBox::RepaintLine(int line) {
  CRect rc;
  if (GetItemRect(line, &rc) != LB_ERR) InvalidateRect(&rc);
}

void CSettingsListBox::ApplyDisplaySettings() {
  if (GetSettingsListServices().applyDisplaySettings) GetSettingsListServices().applyDisplaySettings();
}

// Returns LB_ERR without a selection and 0 otherwise, even when the line has no record to change.
int CSettingsListBox::SetSelectedColor(COLORREF colour) {
  int line;
  SettingsListItem* record = SelectedRecord(&line);
  if (line < 0) return LB_ERR;
  if (record == nullptr) return 0;
  record->nValue = (int32_t)colour;
  RepaintLine(line);
  if (GetSettingsListServices().setColorItem) GetSettingsListServices().setColorItem((WORD)record->nId, colour);
  ApplyDisplaySettings();
  return 0;
}

// Text-only lines have no cell. The 18-pixel cell loses one pixel on each side in DrawItem, which
// leaves exactly the 16 pixels of a check image. Button cells follow the list font: with an "A" 8
// pixels wide they are 80 wide. Other kinds get a 60-pixel swatch.
int CSettingsListBox::CellWidth(BYTE kind, BYTE subKind) {
  if (kind == SLK_PARAMETER || kind == SLK_COMMAND) return 0;
  if (kind == SLK_OPTION && subKind == 1) return 18;
  if (kind == SLK_FONT && subKind == 1) return 18;
  if (kind == SLK_FONT || kind == SLK_OPTION) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    int a = dc.GetTextExtent("A", 1).cx;
    dc.SelectObject(old);
    return 10 * a;
  }
  return 60;
}

// Parameter and command lines draw no cell but still need somewhere to click, so they get six
// letter widths: 48 pixels for an "A" of 8. For the other kinds the zone is the cell itself.
int CSettingsListBox::HitZoneWidth(BYTE kind, BYTE subKind) {
  if (kind == SLK_PARAMETER || kind == SLK_COMMAND) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    int a = dc.GetTextExtent("A", 1).cx;
    dc.SelectObject(old);
    return 6 * a;
  }
  return CellWidth(kind, subKind);
}

void CSettingsListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // An empty owner-drawn list can still be asked to draw its focus, with no valid line behind the
  // request.
  if (lpDIS->itemData == 0 || lpDIS->itemData == (ULONG_PTR)-1 || m_items.IsEmpty()) return;
  SettingsListItem* record = GetRecord((int)lpDIS->itemID);
  if (record == nullptr) return;
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  int oldMode = dc->SetBkMode(TRANSPARENT);
  CRect item = lpDIS->rcItem;
  int cellWidth = CellWidth(record->nKind, record->nSubKind);
  CRect cell(item.left, item.top, item.left + cellWidth, item.bottom);
  cell.DeflateRect(1, 1);
  CString text = record->strText;
  SettingsListServices& s = GetSettingsListServices();
  switch (record->nKind) {
    case SLK_PARAMETER:
    case SLK_COMMAND:
      break;
    case SLK_OPTION:
      if (record->nSubKind == 1) {
        DWORD word = s.getSwitchWord ? s.getSwitchWord() : 0;
        // The box is on only if the global switch word shares a bit with nValue. OnSelChange sets
        // nValue to 0 when it turns a switch off, and such a line draws as off whatever the word
        // holds.
        m_checkImages.Draw(dc, (word & (DWORD)record->nValue) ? 1 : 0, cell.TopLeft(), ILD_NORMAL);
        break;
      }
      [[fallthrough]];
    case SLK_FONT: {
      dc->DrawFrameControl(&cell, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT);
      dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
      dc->DrawText(record->nKind == SLK_FONT ? "字体设置" : "设置", &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      int kind = 0;
      DWORD bits = 0;
      CString value;
      // The value text is fetched at each draw and not kept in the record, so a repaint is enough
      // to show an edited option.
      if (record->nKind == SLK_OPTION && s.getOptionItem && s.getOptionItem((WORD)record->nId, &kind, &bits, &value))
        text += ": " + value;
      break;
    }
    default: {
      CBrush swatch((COLORREF)record->nValue);
      CBrush* old = dc->SelectObject(&swatch);
      dc->Rectangle(&cell);
      // The old brush goes back before swatch leaves scope, because a GDI object cannot be deleted
      // while it is selected into a device context. The pen below follows the same rule.
      dc->SelectObject(old);
      dc->DrawEdge(&cell, EDGE_RAISED, BF_RECT);
      COLORREF colour;
      int style = -1, width = 0;
      // The style starts at -1, so a service that reports no pen style leaves the swatch without a
      // line.
      if (s.getColorItem && s.getColorItem((WORD)record->nId, &colour, &style, &width) && style >= 0 && width > 0) {
        // Flipping the 24 colour bits keeps the sample line apart from most swatches: RGB(255, 0,
        // 0) gets a line in RGB(0, 255, 255). A 60-pixel cell is 58 wide after deflating, so the
        // line starts and stops 11 pixels from its sides.
        CPen pen(style, width, colour ^ 0x00FFFFFF);
        CPen* oldPen = dc->SelectObject(&pen);
        int w = cell.Width();
        dc->MoveTo(cell.left + w / 5, cell.CenterPoint().y);
        dc->LineTo(cell.right - w / 5, cell.CenterPoint().y);
        dc->SelectObject(oldPen);
      }
      break;
    }
  }
  if (!text.IsEmpty()) {
    CRect textRect = item;
    textRect.left += cellWidth;
    // The information text colour goes to command lines and to parameter lines with a non-zero
    // nId, the same lines for which Enter does something in OnKeyDown.
    COLORREF colour = (record->nKind == SLK_COMMAND || (record->nKind == SLK_PARAMETER && record->nId != 0))
                          ? InfoText() : RGB(0, 0, 0);
    COLORREF oldColour = dc->SetTextColor(colour);
    CFont* oldFont = dc->SelectObject(GetFont());
    dc->DrawText(text, &textRect, DT_VCENTER | DT_SINGLELINE | DT_LEFT);
    dc->SelectObject(oldFont);
    dc->SetTextColor(oldColour);
  }
  BOOL selected = (lpDIS->itemState & ODS_SELECTED) != 0;
  // Selection is shown by a frame alone. Losing it therefore means drawing the same frame again in
  // the background colour, which must match the line's kind or a visible outline stays behind.
  if (selected && (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    CBrush frame(RGB(0, 125, 250));
    dc->FrameRect(&item, &frame);
  } else if (!selected && (lpDIS->itemAction & ODA_SELECT)) {
    BOOL info = record->nKind == SLK_PARAMETER || record->nKind == SLK_COMMAND;
    CBrush frame(info ? InfoBack() : RGB(255, 255, 255));
    dc->FrameRect(&item, &frame);
  }
  dc->SetBkMode(oldMode);
}

// Without a font from either source the device context's default font is measured. A text height
// of 16 with an external leading of 1 gives lines of 17 pixels.
void CSettingsListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
  HFONT font = GetDlgCtrlID() == kInfoListId ? InfoFont() : (HFONT)SendMessage(WM_GETFONT);
  CClientDC dc(this);
  HGDIOBJ old = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  if (old) ::SelectObject(dc.GetSafeHdc(), old);
  lpMIS->itemHeight = (UINT)(tm.tmHeight + tm.tmExternalLeading);
}

// Reads the item data directly and not through GetRecord, since a line being added is compared
// before its record enters m_items. Records sort by ascending nValue, and a null record counts as
// equal.
int CSettingsListBox::CompareItem(LPCOMPAREITEMSTRUCT lpCIS) {
  const SettingsListItem* a = reinterpret_cast<const SettingsListItem*>(lpCIS->itemData1);
  const SettingsListItem* b = reinterpret_cast<const SettingsListItem*>(lpCIS->itemData2);
  if (!a || !b) return 0;
  // Unsigned subtraction may wrap without undefined behaviour, and the sign of the result gives
  // the order: 5 against 9 gives -4, so the first sorts earlier. This holds while the values lie
  // less than 2^31 apart, as colours do.
  int32_t diff = (int32_t)((uint32_t)a->nValue - (uint32_t)b->nValue);
  return diff > 0 ? 1 : diff < 0 ? -1 : 0;
}

// The message names no line, so the colour goes to the current selection, and the kind check drops
// it if that is not a colour line. The display settings are applied only if the service accepted
// the colour.
LRESULT CSettingsListBox::OnColourPicked(WPARAM wParam, LPARAM) {
  int line;
  SettingsListItem* record = SelectedRecord(&line);
  if (line < 0) return 1;
  if (record == nullptr) return 0;
  if (record->nKind != SLK_COLOR) return 1;
  record->nValue = (int32_t)wParam;
  RepaintLine(line);
  SettingsListServices& s = GetSettingsListServices();
  if (s.setColorItem && s.setColorItem((WORD)record->nId, (COLORREF)wParam)) ApplyDisplaySettings();
  return 1;
}

LRESULT CSettingsListBox::OnMoreColours(WPARAM, LPARAM) {
  int line;
  SettingsListItem* record = SelectedRecord(&line);
  if (line < 0) return 1;
  if (record == nullptr) return 0;
  SettingsListServices& s = GetSettingsListServices();
  // The chooser starts from the service's current colour, not from nValue, and the record changes
  // only once the chooser reports a change.
  COLORREF colour;
  int style, width;
  if (record->nKind != SLK_COLOR || !s.getColorItem || !s.getColorItem((WORD)record->nId, &colour, &style, &width)) return 1;
  if (s.chooseColour && s.chooseColour((WORD)record->nId, this, &colour)) {
    record->nValue = (int32_t)colour;
    if (s.setColorItem) s.setColorItem((WORD)record->nId, colour);
    RepaintLine(line);
    ApplyDisplaySettings();
  }
  return 1;
}

LRESULT CSettingsListBox::OnLineStyle(WPARAM, LPARAM) {
  int line;
  SettingsListItem* record = SelectedRecord(&line);
  SettingsListServices& s = GetSettingsListServices();
  if (record && record->nKind == SLK_COLOR && s.editLineStyle && s.editLineStyle((WORD)record->nId)) {
    // The record holds no pen style; DrawItem asks the service for it, so repainting is all the
    // line needs.
    RepaintLine(line);
    ApplyDisplaySettings();
  }
  return 0;
}

LRESULT CSettingsListBox::OnSetColour(WPARAM wParam, LPARAM) {
  SetSelectedColor((COLORREF)wParam);
  return 1;
}

LRESULT CSettingsListBox::OnDeleteAll(WPARAM, LPARAM) {
  DeleteAllItems();
  return 0;
}

BOOL CSettingsListBox::OnSelChange() {
  // The notification carries no position, so the cursor is read now. A selection moved by the
  // keyboard also arrives here, and it starts an edit only if the cursor happens to rest in the
  // zone.
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  int line = GetCurSel();
  if (line < 0 || line >= GetCount()) return TRUE;
  SettingsListItem* record = GetRecord(line);
  if (record == nullptr) return FALSE;
  CRect zone;
  GetItemRect(line, &zone);
  zone.right = zone.left + HitZoneWidth(record->nKind, record->nSubKind);
  // The parent hears of each selected record, inside the zone or not. Here wParam is a record
  // pointer, while this list reads the same message number as a colour to set.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_USER + 1001, (WPARAM)record, 0);
  // The right edge is excluded: in a colour line starting at x = 0, a click at 59 acts and one at
  // 60 only selects.
  if (!zone.PtInRect(cursor)) return TRUE;
  SettingsListServices& s = GetSettingsListServices();
  switch (record->nKind) {
    case SLK_COMMAND:
      if (s.sendDataViewCommand) s.sendDataViewCommand(kCommandFinance);
      return FALSE;
    case SLK_PARAMETER:
      return FALSE;
    case SLK_MARKED:
      return TRUE;
    case SLK_OPTION: {
      int kind = 0;
      DWORD bits = 0;
      CString value;
      if (!s.getOptionItem || !s.getOptionItem((WORD)record->nId, &kind, &bits, &value)) return TRUE;
      if (record->nSubKind == 1) {
        // The live switch word decides the direction, not the record. With bits 4 and word 5 the
        // switch is on, so bit 4 is removed and nValue becomes 0; with word 1 it is added and
        // nValue becomes 4. DrawItem needs both to agree.
        DWORD word = s.getSwitchWord ? s.getSwitchWord() : 0;
        if (word & bits) {
          if (s.removeSwitches) s.removeSwitches(bits);
          record->nValue = 0;
        } else {
          record->nValue = (int32_t)bits;
          if (s.addSwitches) s.addSwitches(bits);
        }
      } else if (record->nSubKind == 2) {
        if (s.editOption && s.editOption((WORD)record->nId)) ApplyDisplaySettings();
      }
      RepaintLine(line);
      return TRUE;
    }
    case SLK_FONT: {
      CString face;
      int height = 0;
      if (s.editFont && s.editFont((WORD)record->nId, this, &face, &height)) {
        CString name = record->strText;
        record->strText.Format(" %s ( %s,%i. ) ", (LPCSTR)name, (LPCSTR)face, height);
        RepaintLine(line);
        ApplyDisplaySettings();
      }
      return TRUE;
    }
    default: {
      COLORREF colour;
      int style = -1, width = 0;
      if (s.getColorItem && s.getColorItem((WORD)record->nId, &colour, &style, &width) && s.openPalette) {
        // The list owns at most one palette, so the former one is deleted before the next is
        // opened. Its anchor must be in screen coordinates, and the last argument offers line
        // styles only for items that have one.
        delete m_pColorPalette;
        m_pColorPalette = nullptr;
        CRect anchor = zone;
        ClientToScreen(&anchor);
        m_pColorPalette = s.openPalette((WORD)record->nId, anchor, this, colour, style >= 0);
      }
      RepaintLine(line);
      return TRUE;
    }
  }
}

void CSettingsListBox::SendSelectedText() {
  int line = GetCurSel();
  if (line < 0) return;
  CString text;
  GetText(line, text);
  if (GetSettingsListServices().sendTextToFrame) GetSettingsListServices().sendTextToFrame(text);
}

BOOL CSettingsListBox::OnDblClk() {
  if (IsPopup()) SendSelectedText();
  else SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  return TRUE;
}

// Default passes the original message on to the list box. Parameter and command lines keep Enter
// for themselves, and other kinds leave it to the list box. A popup sends its text on Enter and
// swallows Escape.
void CSettingsListBox::OnKeyDown(UINT nChar, UINT, UINT) {
  int line = GetCurSel();
  if (line < 0 || line >= GetCount()) {
    Default();
    return;
  }
  if (IsPopup()) {
    if (nChar == VK_RETURN) {
      SendSelectedText();
      return;
    }
    if (nChar == VK_ESCAPE) return;
  }
  SettingsListItem* record = GetRecord(line);
  if (record == nullptr || (record->nKind != SLK_PARAMETER && record->nKind != SLK_COMMAND)) {
    Default();
    return;
  }
  SettingsListServices& s = GetSettingsListServices();
  if (nChar == VK_RETURN) {
    if (record->nKind == SLK_COMMAND) {
      if (s.sendDataViewCommand) s.sendDataViewCommand(kCommandFinance);
    } else if (record->nId != 0) {
      if (CWnd* parent = GetParent()) parent->SendMessage(g_nMsgTevCommData, (WPARAM)this, record->nId);
    }
    return;
  }
  // The up and down arrows stay in the list because they move its selection; other keys go to the
  // cut view and then still reach the list box.
  if (nChar != VK_UP && nChar != VK_DOWN && s.sendKeyToCutView) s.sendKeyToCutView(nChar);
  Default();
}

void CSettingsListBox::OnLButtonDown(UINT, CPoint point) {
  Default();
  // Captionless dialogs are dragged by their list.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
}

void CSettingsListBox::OnKillFocus(CWnd*) {
  Default();
  // For a popup this ends in PostNcDestroy, which deletes the object, so no member may be touched
  // after this call.
  if (IsPopup()) DestroyWindow();
}

// A WM_PAINT is served either by Default or by CPaintDC, never both, because the first BeginPaint
// validates the region and leaves nothing for a second.
void CSettingsListBox::OnPaint() {
  int id = GetDlgCtrlID();
  if (!m_items.IsEmpty() || (id != kInfoListId && id != kInfoListId2)) {
    Default();
    return;
  }
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, InfoBack());
}

BOOL CSettingsListBox::OnEraseBkgnd(CDC* pDC) {
  int id = GetDlgCtrlID();
  if (id != kInfoListId && id != kInfoListId2) return (BOOL)Default();
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, InfoBack());
  return TRUE;
}

// The object must come from new, since PostNcDestroy deletes it. Only the slot's address is kept
// here: IsPopup stays false, and the list acts as an ordinary one, until the caller has stored the
// list pointer in the slot.
BOOL CSettingsListBox::CreatePopupList(CSettingsListBox** ppOwnerSlot, DWORD style, const RECT& rect, CWnd* pParent) {
  m_ppOwnerSlot = ppOwnerSlot;
  if (!CreateEx(WS_EX_TOPMOST, "LISTBOX", "", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, AfxHwndOf(pParent), nullptr))
    return FALSE;
  // Once the window is detached from its parent below, GetOwner can still find that window through
  // this handle.
  m_hWndOwner = AfxHwndOf(pParent);
  int stop = 30;
  SendMessage(LB_SETTABSTOPS, 1, (LPARAM)&stop);
  ::SetParent(m_hWnd, nullptr);
  // The window starts life as a child, so after SetParent the child style has to be exchanged for
  // the popup style by hand.
  ModifyStyle(WS_CHILD | WS_POPUP, WS_POPUP);
  return TRUE;
}

void CSettingsListBox::PostNcDestroy() {
  // IsPopup reads the slot, so a caller that empties it earlier takes over deleting the object.
  // Ordinary lists are left to whoever holds them.
  if (IsPopup()) {
    *m_ppOwnerSlot = nullptr;
    delete this;
  }
}

// ---- the information item list

IMPLEMENT_DYNAMIC(CQvListBoxIndex, CListBox)

BEGIN_MESSAGE_MAP(CQvListBoxIndex, CListBox)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_CONTROL_REFLECT_EX(LBN_SELCHANGE, OnReflectedNotify)
  ON_CONTROL_REFLECT_EX(LBN_DBLCLK, OnReflectedNotify)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {
constexpr size_t kInfoRecordSize = 256;
constexpr size_t kInfoTitleOffset = 11;
}  // namespace

CQvListBoxIndex::CQvListBoxIndex() {}

CQvListBoxIndex::~CQvListBoxIndex() {
  // ResetContent frees the records while the window lives; the loop below does the work when the
  // window is already gone.
  if (m_hWnd) ResetContent();
  for (INT_PTR i = m_items.GetSize() - 1; i >= 0; --i) delete[] static_cast<BYTE*>(m_items[i]);
  m_items.RemoveAll();
}

int CQvListBoxIndex::AddItem(const void* record) { return InsertItem(-1, record); }

// The source must have 256 readable bytes, all of which are copied. With the title at offset 11
// and the last byte forced to zero, it can hold 244 characters. A negative index appends, and a
// null record is refused with LB_ERR.
int CQvListBoxIndex::InsertItem(int index, const void* record) {
  if (record == nullptr) return LB_ERR;
  BYTE* copy = new BYTE[kInfoRecordSize];
  memcpy(copy, record, kInfoRecordSize);
  copy[kInfoRecordSize - 1] = 0;  // the title is read as a zero-terminated text
  int line = index < 0 ? (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)copy)
                       : (int)SendMessage(LB_INSERTSTRING, index, (LPARAM)copy);
  if (line < 0) {
    delete[] copy;
    return line;
  }
  m_items.Add(copy);
  return line;
}

// An accepted copy stays in m_items until this call or the destructor; the empty DeleteItem
// override frees nothing when a single line goes.
void CQvListBoxIndex::ResetContent() {
  SendMessage(LB_RESETCONTENT);
  for (INT_PTR i = m_items.GetSize() - 1; i >= 0; --i) delete[] static_cast<BYTE*>(m_items[i]);
  m_items.RemoveAll();
}

void CQvListBoxIndex::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (lpDIS->itemData == 0 || lpDIS->itemData == (ULONG_PTR)-1 || m_items.IsEmpty()) return;
  // The item data is followed without a lookup in m_items, so lines must be added through AddItem
  // or InsertItem only.
  const char* record = reinterpret_cast<const char*>(lpDIS->itemData);
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  int oldMode = dc->SetBkMode(TRANSPARENT);
  CRect rc = lpDIS->rcItem;
  BOOL selected = (lpDIS->itemState & ODS_SELECTED) != 0;
  BOOL redraw = (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
  if (selected) {
    dc->SetTextColor(RGB(255, 255, 255));
    if (redraw) dc->FillSolidRect(&rc, Highlight());
  } else {
    dc->SetTextColor(InfoText());
    // This fill wipes the highlight and the focus rectangle of the line that lost the selection; a
    // full redraw relies on the erased background instead.
    if (lpDIS->itemAction & ODA_SELECT) dc->FillSolidRect(&rc, InfoBack());
  }
  const char* title = record + kInfoTitleOffset;
  if (*title) {
    CRect textRect = rc;
    textRect.left += 2;
    HGDIOBJ old = ::SelectObject(AfxHdcOf(dc), InfoFont());
    dc->DrawText(title, &textRect, DT_VCENTER | DT_SINGLELINE | DT_LEFT);
    ::SelectObject(AfxHdcOf(dc), old);
  }
  // DrawFocusRect inverts pixels, so drawing it twice removes it. It is tied to the same condition
  // as the highlight fill and so always lands on a fresh background.
  if (selected && redraw) dc->DrawFocusRect(&rc);
  dc->SetBkMode(oldMode);
}

void CQvListBoxIndex::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
  CClientDC dc(this);
  HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), InfoFont());
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  ::SelectObject(dc.GetSafeHdc(), old);
  // Counting the external leading four times spaces the titles wider than the settings lines:
  // height 16 and leading 1 give 20 pixels.
  lpMIS->itemHeight = (UINT)(tm.tmHeight + 4 * tm.tmExternalLeading);
}

void CQvListBoxIndex::OnPaint() {
  if (!m_items.IsEmpty()) {
    Default();
    return;
  }
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, InfoBack());
}

HBRUSH CQvListBoxIndex::CtlColor(CDC* pDC, UINT) {
  // The list's own painting fills with this brush: the lines stand on the erased background.
  const COLORREF back = InfoBack();
  // The brush is a member because Windows uses the handle after this handler returns. The handle
  // test is needed besides the colour test: m_backColour starts at 0, which is black, so a black
  // background would otherwise never get a brush.
  if (!m_backBrush.GetSafeHandle() || m_backColour != back) {
    m_backBrush.DeleteObject();
    m_backBrush.CreateSolidBrush(back);
    m_backColour = back;
  }
  pDC->SetBkColor(back);
  pDC->SetTextColor(InfoText());
  return (HBRUSH)m_backBrush.GetSafeHandle();
}

BOOL CQvListBoxIndex::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, InfoBack());
  return TRUE;
}

void CQvListBoxIndex::OnKeyDown(UINT nChar, UINT, UINT) {
  int sel = GetCurSel();
  // With a line selected, Enter and Escape stop here and have no effect; without a selection they
  // go on to the list box.
  if (sel >= 0 && sel < GetCount() && (nChar == VK_RETURN || nChar == VK_ESCAPE)) return;
  Default();
}

void CQvListBoxIndex::OnLButtonDblClk(UINT, CPoint) {
  Default();
  CWnd* bar = GetParent();
  CWnd* host = bar ? bar->GetParent() : nullptr;
  if (bar && host) {
    // The notice the tab bar itself sends when a tab is chosen.
    struct {
      int32_t cause;
      CWnd* bar;
    } notice{-1, bar};
    // The notice lives on the stack, so it has to be sent and not posted. The line number serves
    // as the tab number, which requires the lines to stand in tab order.
    host->SendMessage(g_nMsgChangeActiveTab, (WPARAM)GetCurSel(), (LPARAM)&notice);
  }
  // The chosen title's content gets the room of the list.
  if (CWnd* view = FindInfoViewAncestor()) view->SendMessage(g_nMsgFoldTabList, 1);
}

// Sender and receiver agree on the number through the text alone. It is known only at run time, so
// a message map has to use ON_REGISTERED_MESSAGE for it.
const UINT g_nMsgFoldTabList = RegisterWindowMessage("QvFoldTabList");

// Returns null when no class of that name is registered or no ancestor matches. Classes derived
// from it match too, and the search begins at the parent, not at the list itself.
CWnd* CQvListBoxIndex::FindInfoViewAncestor() const {
  // The information views live above this kit: found by their run-time class name.
  CRuntimeClass* infoView = CRuntimeClass::FromName("CViewInfo");
  if (!infoView) return nullptr;
  for (CWnd* w = GetParent(); w; w = w->GetParent())
    if (w->IsKindOf(infoView)) return w;
  return nullptr;
}
