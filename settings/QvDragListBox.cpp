/*
 * Draws and reorders lines whose text comes from the record behind the item data, not from the
 * list's own string. Every move therefore has to carry the item data along with the string, or the
 * line would show nothing or another line's text. The mode decides whether an icon is drawn and
 * what a click or double click tells the parent dialog.
 */
#include "settings/QvDragListBox.h"

#include "chartbase/PublicData.h"
#include "settings/CommonTechSetDlg.h"

namespace drag_list_box_detail {

constexpr COLORREF kSelectionFrame = 0xFA7D00;
constexpr int kIndicatorIcon = 12;
constexpr int kIconIndent = 18;

const DragListLineRecord* RecordOf(DWORD_PTR data) {
  // 0 is a line without data and -1 is LB_ERR, the list's answer for a missing line; neither may
  // be dereferenced.
  if (data == 0 || data == (DWORD_PTR)-1) return nullptr;
  return reinterpret_cast<const DragListLineRecord*>(data);
}

}  // namespace drag_list_box_detail
using namespace drag_list_box_detail;

BEGIN_MESSAGE_MAP(CQvDragListBox, CDragListBox)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CQvDragListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  CClientDC dc(this);
  // The list's font must be selected first, otherwise the metrics would be those of the default
  // font of the device context.
  CFont* old = dc.SelectObject(GetFont());
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  dc.SelectObject(old);
  item->itemHeight = (UINT)(metrics.tmHeight + metrics.tmExternalLeading);
}

void CQvDragListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  // An empty list asks for its focus to be drawn with item -1.
  if ((int)item->itemID < 0) return;
  const DragListLineRecord* record = RecordOf(item->itemData);
  if (!record) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect line(item->rcItem);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CRect text = line;
  if (m_nMode == MODE_INDICATORS) {
    if (CImageList* images = GetPublicData()->GetImageList()) images->Draw(dc, kIndicatorIcon, line.TopLeft(), ILD_TRANSPARENT);
    text.left += kIconIndent;
  }
  if (!record->text.IsEmpty()) {
    CFont* oldFont = dc->SelectObject(GetFont());
    const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
    text.left += 2;
    dc->DrawText(record->text, text, DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(oldColour);
    dc->SelectObject(oldFont);
  }
  // Selection is shown by a frame alone. When a line loses it, the same outline is painted over in
  // white, which presumes a white list background.
  const BOOL selected = (item->itemState & ODS_SELECTED) != 0;
  if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    CBrush frame(kSelectionFrame);
    dc->FrameRect(line, &frame);
  } else if (!selected && (item->itemAction & ODA_SELECT)) {
    CBrush white(RGB(255, 255, 255));
    dc->FrameRect(line, &white);
  }
  dc->SetBkMode(oldMode);
}

void CQvDragListBox::Dropped(int sourceIndex, CPoint point) {
  // Takes the insertion mark away before any early return can leave it on screen.
  DrawInsert(-1);
  const int target = ItemFromPt(point, TRUE);
  // Dropping a line on itself or just before its successor would not change the order.
  if (sourceIndex == -1 || target == -1 || sourceIndex == target || target == sourceIndex + 1) return;
  CString text;
  GetText(sourceIndex, text);
  const DWORD_PTR data = GetItemData(sourceIndex);
  DeleteString((UINT)sourceIndex);
  // Deleting the source moves later lines up by one: from 1 to 4 the line goes in at 3, while from
  // 4 to 1 it goes in at 1.
  const int at = sourceIndex < target ? target - 1 : target;
  InsertString(at, text);
  SetItemData(at, data);
  SetCurSel(at);
}

void CQvDragListBox::OnLButtonDown(UINT flags, CPoint point) {
  if (m_nMode == MODE_FIELD_SELECTION) {
    // The callback must run before the base class handles the press, while the old selection still
    // stands. `previous` is -1 when nothing was selected.
    const int previous = GetCurSel();
    const int under = ItemFromPt(point, FALSE);
    if (under != previous && m_pfnSelectionLeaves) m_pfnSelectionLeaves(GetParent(), previous);
  }
  CDragListBox::OnLButtonDown(flags, point);
}

void CQvDragListBox::OnLButtonDblClk(UINT, CPoint) {
  // The list handles the double click itself first, because the calls below may move the line out
  // of it.
  Default();
  if (m_nMode == MODE_INDICATORS) {
    if (auto* page = dynamic_cast<CCommonTechSetDlg*>(GetParent())) page->MoveLine(this, "");
  } else if (m_nMode == MODE_FIELD_GROUPS && m_pfnMoveLine) {
    m_pfnMoveLine(GetParent(), this);
  }
}

// Each line is deleted and reinserted at its own index, so the other index stays valid throughout,
// whatever the sign of `step`. Both texts and data are read beforehand, and the selection comes
// last because deleting the selected line drops it.
BOOL ExchangeListLines(CListBox& list, int line, int step) {
  const int other = line + step;
  if (line < 0 || other < 0 || line >= list.GetCount() || other >= list.GetCount() || other == line) return FALSE;
  CString text, otherText;
  list.GetText(line, text);
  list.GetText(other, otherText);
  const DWORD_PTR data = list.GetItemData(line), otherData = list.GetItemData(other);
  list.DeleteString((UINT)line);
  list.InsertString(line, otherText);
  list.SetItemData(line, otherData);
  list.DeleteString((UINT)other);
  list.InsertString(other, text);
  list.SetItemData(other, data);
  list.SetCurSel(other);
  return TRUE;
}
