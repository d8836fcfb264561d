/*
 * Lays out, draws and hit-tests a stack of folders inside one window, from an array of folder
 * records that each hold an array of item records. Geometry methods turn folder and item numbers
 * into rectangles, handed back through references, while HitTest goes the other way, from a point
 * to a kind and an index. Accessors such as GetItemText take an item index alone, but InsertItem
 * and the geometry methods also take a folder, so the two numberings must be kept apart. View
 * choices are bits in one flags word.
 */
#pragma once
// A vertical bar of folders: each has a header button and either a list of items (an image and a
// label, in a large- or small-icon view) or one hosted child window filling the area under the
// headers. Clicks on items, renames and folder switches are reported to the owner with WM_USER+1.
#include "mfc/Afx.h"

// Draws a bitmap at (x, y) leaving every pixel of the transparent colour unchanged.
void DrawTransparentBitmap(CDC* dc, CBitmap* bitmap, int x, int y, COLORREF transparent);
void DrawTransparentBitmapRes(CDC* dc, UINT resourceId, int x, int y, COLORREF transparent);

class CQvCoolOutBarCtrl : public CWnd {
  DECLARE_DYNCREATE(CQvCoolOutBarCtrl)
public:
  // Nothing is -1 because 0 already stands for a folder hit, so a result must be compared with
  // htNothing and not tested for zero.
  enum HitKind { htNothing = -1, htFolder = 0, htItem = 1, htUpScroll = 2, htDownScroll = 3, htMaximize = 4 };
  // Bits of m_dwFlags; they can be combined, and ModifyFlag takes one mask to remove and one to
  // add.
  enum { fSmallIcon = 0x1, fAnimation = 0x80, fSelHighlight = 0x100 };
  enum { ilSmall = 1, ilLarge = 2 };
  // The values are fixed by hand and skip 4. An owner compares these numbers, so renumbering them
  // would break it.
  enum Notify { nItemClicked = 1, nItemRenamed = 2, nFolderRenamed = 3, nFolderChanged = 5 };
  // The range from ID_OPEN to ID_LAST spans eleven ids, of which two are named before the end
  // marker.
  enum Commands { ID_OPEN = 0xFF10, ID_MAXIMIZE = 0xFF11, ID_LAST = 0xFF1A };
  // The record the owner reads on a rename: the index and the new text.
  struct RenameInfo {
    int index;
    // A bare pointer that the record does not free; an owner that wants to keep the text has to
    // copy it.
    const char* text;
  };

  CQvCoolOutBarCtrl();
  ~CQvCoolOutBarCtrl() override;

  // The default 0x1FC contains fAnimation (0x80) and fSelHighlight (0x100) but not fSmallIcon
  // (0x1), so a bar made without explicit flags starts in the large-icon view.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, DWORD flags = 0x1FC);
  DWORD GetFlags() const { return m_dwFlags; }
  BOOL IsSmallIconView() const { return (m_dwFlags & fSmallIcon) != 0; }
  void ModifyFlag(DWORD remove, DWORD add, UINT swpFlags = 0);
  CImageList* SetImageList(CImageList* list, int kind);
  CImageList* GetImageList(int kind) const;
  CImageList* SetFolderImageList(int folder, CImageList* list, int kind);
  void SetSmallIconView(BOOL on);
  void ShowSmallIcons();
  void ShowLargeIcons();
  void SetAnimationTickCount(int ms);

  int AddFolder(LPCSTR name, DWORD data);
  int AddFolderBar(LPCSTR name, CWnd* child, DWORD data, CWnd* newParent = nullptr);
  int GetFolderCount() const { return (int)m_folders.GetSize(); }
  DWORD GetFolderData(int index = -1) const;
  CWnd* GetFolderChild(int index = -1) const;
  void SetFolderText(int index, LPCSTR text);
  void RemoveFolder(int index);
  int InsertItem(int folder, int index, LPCSTR text, int image = -1, DWORD data = 0);
  int GetSelFolderItemCount() const;
  BOOL IsValidItem(int index) const;
  CString GetItemText(int index) const;
  DWORD GetItemData(int index) const;
  int GetItemImage(int index) const;
  void SetItemData(int index, DWORD data);
  void SetItemImage(int index, int image);
  void SetItemText(int index, LPCSTR text);
  void RemoveItem(int index);
  int GetSelFolder() const { return m_nSelFolder; }
  int GetSelItem() const { return m_nSelItem; }
  void SetSelFolder(int index);
  void ToggleMaximized(int index);
  BOOL IsAllHeaders() const { return m_bAllHeaders; }
  void EditFolderLabel(int index);
  void EditItemLabel(int index);
  void EditMenuTarget();
  void RemoveMenuTarget();

  BOOL GetFolderRect(int index, CRect& rect) const;
  void GetInsideRect(CRect& rect) const;
  CSize GetItemSize(int folder, int item, int part) const;
  void GetItemRect(int folder, int item, CRect& rect) const;
  void GetIconRect(int folder, int item, CRect& rect) const;
  void GetLabelRect(int folder, int item, CRect& rect) const;
  // Gives two results: the HitKind as the return value and the position through index, whose
  // meaning depends on that kind.
  int HitTest(const CPoint& point, int& index) const;
  void GetVisibleRange(int folder, int& first, int& last) const;
  virtual void DrawAnimItem(int dx, int dy, int item);
  virtual void DrawFolder(CDC* dc, int index, CRect rect, BOOL pressed);
  void DrawItem(CDC* dc, int folder, CRect cell, int item);
  void PaintItems(CDC* dc, int folder, CRect rect);
  void HighlightFolder(int index);
  void HighlightItem(int index, BOOL pressed = FALSE);
  BOOL IsUpArrowShown() const { return m_bUpArrow; }
  BOOL IsDownArrowShown() const { return m_bDownArrow; }
  int GetFirstVisibleItem() const { return m_nFirstItem; }

  COLORREF m_crBackground, m_crHeaderLine, m_crText, m_crFace, m_crLight, m_crHilight, m_crShadow, m_crDkShadow;
  int m_nAnimationDelay;

protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnPaint();
  void OnSize(UINT nType, int cx, int cy);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnTimer(UINT_PTR nIDEvent);
  LRESULT OnEndLabelEdit(WPARAM wParam, LPARAM lParam);
  void OnMenuCommand(UINT id);
  void OnUpdateMenuCommand(UINT id, CCmdUI* pCmdUI);

  struct CBarItem {
    // The same -1 that InsertItem takes as its default image.
    int image = -1;
    CString text;
    DWORD data = 0;
  };
  struct CBarFolder {
    CString name;
    DWORD data = 0;
    CImageList* largeList = nullptr;
    CImageList* smallList = nullptr;
    // CPtrArray stores plain void pointers and deletes nothing itself, so removing an entry does
    // not free its item.
    CPtrArray items;  // of CBarItem, owned
    CWnd* child = nullptr;
    ~CBarFolder();
    // The cast is unchecked: the index must already be in range, and the array may hold nothing
    // but CBarItem pointers.
    CBarItem* Item(int i) const { return (CBarItem*)items[i]; }
  };
  // Relies on m_folders holding CBarFolder pointers alone, and on an index the caller has checked.
  CBarFolder* Folder(int i) const { return (CBarFolder*)m_folders[i]; }
  CBarFolder* SelFolder() const;
  CImageList* ListFor(int folder) const;
  void SendToOwner(WPARAM wParam, LPARAM lParam);
  void TrackItem(int index);
  void TrackFolder(int index);
  void TrackArrow(int hit);
  bool ScrollStep(bool down);
  void AnimateFolderScroll(int from, int to);
  void RenderFolderContent(CDC* dc, int folder, const CRect& rect);
  int ItemTop(int folder, int item) const;

  BOOL m_bAllHeaders;
  int m_nHeaderHeight, m_nSmallGap, m_nLargeGap, m_nSmallSpacing, m_nLargeSpacing, m_nLeftMargin, m_nTopMargin;
  BYTE m_bUpArrow, m_bDownArrow, m_bUpPressed, m_bDownPressed;
  CRect m_rcUpArrow, m_rcDownArrow;
  int m_nMenuTargetKind, m_nMenuTargetIndex;
  int m_nSelItem;
  int m_nTickElapse, m_nTickStep;
  DWORD m_dwFlags;
  CPtrArray m_folders;
  int m_nHotFolder;
  int m_nFirstItem;
  int m_nHotItem;
  BOOL m_bHotPressed;
  int m_nSelFolder;
  // Image lists exist at two levels: this pair for the whole bar, set per kind, and a pair in each
  // CBarFolder.
  CImageList* m_pSmallList;
  CImageList* m_pLargeList;
};
