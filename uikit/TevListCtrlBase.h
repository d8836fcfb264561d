#pragma once
// The report-view list of the program's dialogs and panels. A list kind, set after creation,
// chooses its image list, extended style and what double-clicks, selection changes and keys tell
// the parent: check lists whose mark is the row's image, selection lists, lists that pass their
// keys on, and a draggable stock list. Owner-drawn rows cut long texts with "...". The list owns
// the item-data blocks given to it.
#include "mfc/Afx.h"

struct TextIntPair;

class CTevListCtrlBase : public CListCtrl {
  DECLARE_DYNCREATE(CTevListCtrlBase)
public:
  CTevListCtrlBase();
  ~CTevListCtrlBase() override;

  void SetListKind(signed char kind);
  BOOL IsListKind(signed char kind) const { return m_nListKind == kind; }
  BOOL IsDragEnabled() const { return m_bDragEnabled; }
  // Appends a new pair (text of at most 255 characters, item data) for every row whose image is 1;
  // the caller owns the pairs. The array's new size.
  int CollectCheckedItems(CArray<TextIntPair*, TextIntPair*>& items);
  // Gives the row an 8-byte block of the two values as its item data; the list frees it.
  void SetItemPair(int row, DWORD first, DWORD second);
  // A block (from malloc) the list frees with its own.
  void AddItemBlock(void* block);
  // For subclasses that route NM_CUSTOMDRAW here: odd rows of kinds 21 and 22 get a light background.
  void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);

  // Follows the mouse while the left button drags a row; nonzero makes the gesture a double-click.
  virtual BOOL TrackDrag(UINT nFlags, CPoint point);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  // The longest start of `text` that fits `width` on the DC, cut four characters shorter (one at
  // least) and ended with "..."; the text itself when it fits.
  static CString FitText(CDC* pDC, const CString& text, int width);

  CPtrArray m_itemBlocks;
  signed char m_nListKind = 0;
  int m_nReserved = 0;
  CImageList m_imageList;
  BOOL m_bDragEnabled = TRUE;
  int m_nReserved2 = 0;
  UINT m_nCustomBitmapId = 0;

protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

private:
  void BuildImageList();
  void ApplyKindStyle();
  void FreeItemBlocks();
  void ToggleMark(int row);
  void SetMark(int row, int image);
  CString RowText(int row) const;
  LVITEM ReadRow(int row, UINT mask, char* buf, int cap) const;
};

// The registered message of check marks and drags that the lists send their parents.
UINT CompileDragDataMessage();
