#pragma once
// The program's tool bar: a CToolBar that keeps a record of every button it knows with its text,
// lets the user customise it through the tool-bar control's customise dialog (extended with a
// text-label option), shows text labels under the icons, selectively on the right or not at all,
// switches between small and large icons, opens menus from drop-down buttons, and keeps its
// state in the registry and in the program's profile.
#include "mfc/Afx.h"

class CCustomizeDialog;

// A button the bar knows: as last set on the control, its text, and whether it is one of the
// resource's buttons (the default set).
struct ToolBarButtonRecord {
  TBBUTTON button{};
  CString text;
  int onBar = 0;
};

class CToolBarEx : public CToolBar {
  DECLARE_DYNCREATE(CToolBarEx)
public:
  CToolBarEx();
  ~CToolBarEx() override;

  // The text option shared by all bars: 0 labels under the icons, 1 selective text on the right,
  // 2 no labels. The icon option: 0 small (16 x 15), 1 large (24 x 24).
  enum { kTextBelow = 0, kTextRight = 1, kNoText = 2 };
  static int GetTextOption();
  static int GetIconOption();

  // Rebuilds the records from the control's buttons (after the owner loaded its resource and set
  // the bar id), then appends the extra records offered in the customise dialog.
  void InitButtons(const ToolBarButtonRecord* extra = nullptr, int extraCount = 0);
  void SetTextOption(int option, BOOL redraw);
  void SetButtonTextOption(int index);
  void SetIconOption(int option, BOOL redraw);
  void AddDropDownMenu(UINT command, UINT menuId, DWORD flags);
  // The popup shown under a drop-down button (not owned); null shows nothing.
  void SetDropDownMenu(UINT command, HMENU menu);
  HMENU GetDropDownMenu(UINT command) const;
  // The customised button state to the registry and the profile, and back.
  void SaveState();
  void RestoreState();
  // Sets the bar id (the tool-bar resource id), which names the saved state.
  void SetBarId(int id);

  // Bar 30859 asks for its buttons and 32 pixels more (and remembers that width); other bars
  // keep the fixed layout.
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  static int GetReservedLineWidth();

  // A dotted gripper: two columns of dots along the bar's start, on a docked bar only.
  void DrawGripper(CDC* dc, const CRect& rect) override;
  BOOL IsDockedWithGripper() const;
  // The class library's borders, 2 pixels on each bordered side, the end border off the bottom
  // of a vertical bar and 7 pixels more at the start of a docked bar with a gripper.
  void CalcInsideRect(CRect& rect, BOOL horizontal) const override;
  // Loads the bar's tool-bar bitmap with its four fixed colours turned into the system's (black,
  // dark grey, light grey, white: button text, shadow, face, highlight), stretched to the icon
  // size of the option, as the control's images. FALSE when the bitmap is missing.
  BOOL LoadButtonImages(BOOL large);
  // The colour-table step of LoadButtonImages on a packed DIB of at most 16 colours; the number
  // of entries changed.
  static int RecolourButtonTable(BYTE* dib, size_t size);

  // The end border the bar keeps for its overflow button: 0 while aligned at the top or bottom.
  int GetEndBorder() const;
  // The buttons that end beyond `edge` (client coordinates, across a vertical bar's length or
  // along a horizontal one), from the last back to the first that fits, in bar order: separators,
  // drop-down menus as submenus, other buttons with their texts. The number of entries added.
  int BuildOverflowMenu(CMenu& menu, int edge, BOOL horizontal);

  // Whether the button's text shows on the right in the selective mode.
  virtual BOOL HasTextOnRight(UINT) { return TRUE; }

  int GetRecordCount() const { return (int)m_records.GetSize(); }
  const ToolBarButtonRecord& GetRecord(int i) const { return *m_records[i]; }
  int GetDefaultButtonCount() const { return m_defaultCount; }
  CCustomizeDialog* GetCustomizeDialog() const;

  int m_hideControlsWhenVertical = 1;
  CString m_registryKey;
  CString m_stateValueName;
  int m_barId = -1;

protected:
  DECLARE_MESSAGE_MAP()
  virtual void OnToolbarDropDown(NMHDR* pNotify, LRESULT* pResult);
  // A docked bar: a press in its end border lists the buttons that do not fit; a press on no
  // button starts dragging the bar.
  void OnLButtonDown(UINT flags, CPoint point);
  LRESULT OnCustomize(WPARAM, LPARAM);
  BOOL OnInitCustomize(NMHDR*, LRESULT* result);
  BOOL OnQueryInsert(NMHDR*, LRESULT* result);
  BOOL OnQueryDelete(NMHDR*, LRESULT* result);
  BOOL OnGetButtonInfo(NMHDR*, LRESULT* result);
  BOOL OnToolBarChange(NMHDR*, LRESULT* result);
  BOOL OnReset(NMHDR*, LRESULT* result);
  BOOL OnSave(NMHDR*, LRESULT* result);
  BOOL OnRestore(NMHDR*, LRESULT* result);
  BOOL OnNothing(NMHDR*, LRESULT* result);
  void AfterChange(BOOL redraw);
  int StringIndexOf(const CString& text);
  CString ProfilePath() const;

  int m_defaultCount = 0;
  CArray<ToolBarButtonRecord*, ToolBarButtonRecord*> m_records;
  CMap<UINT, UINT, HMENU, HMENU> m_dropDownMenus;
  CMap<UINT, UINT, UINT, UINT> m_dropDownMenuIds;
  CMapStringToPtr m_stringIndexes;
};
