#pragma once
// Owner-drawn list boxes: the settings list (a colour swatch, check box or settings button before
// each line's text, edited in place) and the list of information items of the page tab bar.
// What they need of the display settings and the page frame comes through SettingsListServices,
// which those parts fill in; a service left empty behaves as "no such item" or "no page frame".
#include "mfc/Afx.h"

// The item data of one settings line (in memory only, so not packed: it holds a string).
struct SettingsListItem {
  BYTE nKind = 0;     // 1 colour, 2 font, 8 option, 16 parameter, 32 command, 64 marked text
  BYTE nSubKind = 0;  // options: 1 switch, 2 value; fonts: 1 the narrow cell
  int32_t nId = 0;    // the colour, font or option item (low 16 bits), or a line's parameter
  int32_t nValue = 0; // a colour, or a switch line's bits while on; the sort key
  CString strText;
  void SetText(LPCSTR text) { strText = text ? text : ""; }
};

enum SettingsLineKind : BYTE {
  SLK_COLOR = 1, SLK_FONT = 2, SLK_OPTION = 8, SLK_PARAMETER = 16, SLK_COMMAND = 32, SLK_MARKED = 64,
};

// The neighbours' side. Colour ids 4, 83, 84 and 89 and font 2009 are the display settings' own.
struct SettingsListServices {
  // A colour item's colour, pen style and pen width; FALSE when there is no such item.
  BOOL (*getColorItem)(WORD id, COLORREF* colour, int* penStyle, int* penWidth) = nullptr;
  BOOL (*setColorItem)(WORD id, COLORREF colour) = nullptr;
  HFONT (*getFont)(WORD id) = nullptr;
  // An option item: kind (1 switch, 2 value), switch bits and value text.
  BOOL (*getOptionItem)(WORD id, int* kind, DWORD* bits, CString* value) = nullptr;
  DWORD (*getSwitchWord)() = nullptr;
  void (*addSwitches)(DWORD bits) = nullptr;
  void (*removeSwitches)(DWORD bits) = nullptr;
  // Applies the display settings to every window of the active page frame (when there is one).
  void (*applyDisplaySettings)() = nullptr;
  // The editors: each returns TRUE when the item changed.
  BOOL (*editFont)(WORD id, CWnd* parent, CString* face, int* height) = nullptr;
  BOOL (*editOption)(WORD id) = nullptr;
  BOOL (*editLineStyle)(WORD id) = nullptr;
  BOOL (*chooseColour)(WORD id, CWnd* parent, COLORREF* colour) = nullptr;
  // Opens the palette under the anchor (screen coordinates); it posts WM_USER+220..224 to owner.
  CWnd* (*openPalette)(WORD id, const RECT& anchor, CWnd* owner, COLORREF initial, BOOL lineStyle) = nullptr;
  // The active page frame's services: command 30019 to its data view, a text to its frame, a key
  // to its cut view. FALSE when there is no such window.
  BOOL (*sendDataViewCommand)(UINT command) = nullptr;
  BOOL (*sendTextToFrame)(const CString& text) = nullptr;
  BOOL (*sendKeyToCutView)(UINT key) = nullptr;
};
SettingsListServices& GetSettingsListServices();

class CSettingsListBox : public CListBox {
public:
  CSettingsListBox();
  ~CSettingsListBox() override;

  int AddSettingItem(int index, const SettingsListItem* source);
  int AppendSettingItem(const SettingsListItem* source);
  using CListBox::DeleteItem;
  void DeleteItem(int index);
  // Frees every record and empties the lines, so that no line is left pointing at a freed record.
  void DeleteAllItems();
  int SetSelectedColor(COLORREF colour);
  BOOL CreatePopupList(CSettingsListBox** ppOwnerSlot, DWORD style, const RECT& rect, CWnd* pParent);
  BOOL IsPopup() const { return m_ppOwnerSlot != nullptr && *m_ppOwnerSlot != nullptr; }
  int GetRecordCount() const { return (int)m_items.GetSize(); }
  SettingsListItem* GetRecord(int line) const;

  BOOL PreTranslateMessage(MSG* pMsg) override { return CListBox::PreTranslateMessage(pMsg); }
  void PostNcDestroy() override;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
  int CompareItem(LPCOMPAREITEMSTRUCT lpCIS) override;
  void DeleteItem(LPDELETEITEMSTRUCT) override {}

  // The width of a line's cell, and of the zone a click acts in.
  int CellWidth(BYTE kind, BYTE subKind);
  int HitZoneWidth(BYTE kind, BYTE subKind);

protected:
  DECLARE_MESSAGE_MAP()
  LRESULT OnColourPicked(WPARAM wParam, LPARAM lParam);
  LRESULT OnPaletteClosed(WPARAM, LPARAM) { return 1; }
  LRESULT OnMoreColours(WPARAM wParam, LPARAM lParam);
  LRESULT OnLineStyle(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetColour(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeleteAll(WPARAM wParam, LPARAM lParam);
  BOOL OnSelChange();
  BOOL OnDblClk();
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnKillFocus(CWnd* pNewWnd);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  SettingsListItem* SelectedRecord(int* line = nullptr) const;
  void RepaintLine(int line);
  void ApplyDisplaySettings();
  void SendSelectedText();

  CPtrArray m_items;
  CImageList m_checkImages;
  CSettingsListBox** m_ppOwnerSlot;
  CWnd* m_pColorPalette;
};

// Sent to the information view a double-clicked index list lies in: wParam the fold mode
// (1 folds the list away for the content). The view answers as its FoldTabList does.
extern const UINT g_nMsgFoldTabList;

class CQvListBoxIndex : public CListBox {
  DECLARE_DYNAMIC(CQvListBoxIndex)
public:
  CQvListBoxIndex();
  ~CQvListBoxIndex() override;
  // The first window above the list's parent that is an information view (CViewInfo), or null.
  CWnd* FindInfoViewAncestor() const;
  int AddItem(const void* record);
  int InsertItem(int index, const void* record);
  void ResetContent();
  int GetRecordCount() const { return (int)m_items.GetSize(); }
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
  int CompareItem(LPCOMPAREITEMSTRUCT) override { return 0; }
  void DeleteItem(LPDELETEITEMSTRUCT) override {}

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  BOOL OnReflectedNotify() { return TRUE; }
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

  CPtrArray m_items;
  CBrush m_backBrush;
  COLORREF m_backColour = 0;
};
