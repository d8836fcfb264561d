#pragma once
// The owner-drawn tab strip of page views, the report tab bar and the right panel: ordinary tabs
// that become current, fixed group tabs at the left end that open market menus, right-side icon
// items and right-hand buttons. Its interface follows the Win32 tab control (TCITEM records);
// the parent hears of changes through "TEVM_ONCHANGE_ACTIVE_TAB" and "TEVM_ONRBUP_ACTIVE_TAB".
#include "mfc/Afx.h"
#include "foundation/CodeInfo.h"

class CFontItem;
class CCoolTabButton;
class CQvListBoxIndex;
class CTevCoolTab;

// Style bits of the strip.
enum : DWORD {
  COOLTAB_LISTBOX = 0x1000,
  COOLTAB_EQUAL_WIDTH = 0x2000,
  COOLTAB_MULTIROW = 0x4000,
  COOLTAB_DARK = 0x8000,
  COOLTAB_TOP = 0x20000,
  COOLTAB_BOTTOM = 0x80000,
  COOLTAB_LIST_BUTTON = 0x200000,
  COOLTAB_NOTIFY_BUTTON = 0x800000,
  COOLTAB_ORDER_BUTTON = 0x1000000,
  COOLTAB_PAGES_BUTTON = 0x2000000,
  COOLTAB_PHONE_BUTTON = 0x4000000,
  COOLTAB_SETTINGS_BUTTON = 0x20000000,
};

// Mask bits of InsertItem beyond TCIF_TEXT / TCIF_IMAGE / TCIF_PARAM.
enum : UINT {
  COOLTAB_RENOTIFY = 0x2000,     // a click on the current item still notifies
  COOLTAB_EXCLUDE_KINDS = 0x100000,
  COOLTAB_GROUP = 0x10000000,    // insert as a group tab
};

// Codes of the notices (CoolTabNotify::code) with "TEVM_ONCHANGE_ACTIVE_TAB".
enum : int {
  COOLTAB_CHOSEN = -1,
  COOLTAB_DBLCLK = -2,
  COOLTAB_GROUP_CLICK = -3,
  COOLTAB_GROUP_RCLICK = -5,
  COOLTAB_HOVER = -6,
  COOLTAB_RCLICK_NOWHERE = -7,
  COOLTAB_NOTIFY_PRESSED = -8,
};

// Button ids of the strip.
enum : UINT {
  ID_COOLTAB_LIST_HIDDEN = 1201,
  ID_COOLTAB_LIST = 1202,
  ID_COOLTAB_NOTIFY = 1203,
  ID_COOLTAB_PAGES = 1204,
  ID_COOLTAB_ORDER = 1205,
  ID_COOLTAB_PHONE = 1206,
  ID_COOLTAB_LISTBOX = 1001,
  ID_COOLTAB_SETTINGS = 1208,
};
// Classification commands of the settings button: the tab sets 27870-27880, the tab definitions.
enum : UINT { ID_TABSET_FIRST = 27870, ID_TABSET_LAST = 27880, ID_TABSET_DEFINE = 27881, ID_TABSET_WIZARD = 27882 };

// What a notice carries; the parent reads it during the SendMessage only.
struct CoolTabNotify {
  int code;
  CTevCoolTab* sender;
};

struct CoolTabItem {
  UINT mask = 0;
  CRect rect{0, 0, 0, 0};  // where the item was last drawn; hit testing uses it
  CString text;
  int image = -1;          // the caller's key; group tabs and right items keep their flag here
  LPARAM data = 0;
  int icon = -1;
  short options = 0;

  // The action of a clicked group tab or right item (code in the notice); 1 when the parent was told.
  int OnClick(CWnd* parent, CoolTabNotify* notice);
};

class CTevCoolTab : public CWnd {
  DECLARE_DYNCREATE(CTevCoolTab)
  friend struct CoolTabItem;
 public:
  explicit CTevCoolTab(DWORD style = COOLTAB_BOTTOM);
  ~CTevCoolTab() override;

  // A strip with its window; null when the window cannot be made.
  static CTevCoolTab* Create(CWnd* parent, DWORD style);
  virtual BOOL CreateStrip(CWnd* parent, DWORD windowStyle, UINT id);
  // Called after a click made an item current, before the parent is told; non-zero keeps it quiet.
  virtual int OnSelChanging(int newIndex, int oldIndex, UINT message) { return 0; }
  virtual void OnMenuCommand(UINT id);
  // Page strips of subclasses: the tab of a page, the pages of a view, the pages of a page kind and
  // a market. The plain strip has none of them.
  virtual int FindItemByWindow(LPARAM) { return -1; }
  virtual void SetOwnerView(CWnd*, const CDWordArray*) {}
  virtual int SetPageContext(int, int, int) { return 0; }

  void SetStyleTable(CFontItem* font) { m_pFontItem = font; }
  // List-box mode: a child list box (1001) of 256-byte records stands in for the drawn tabs and
  // takes every item operation. 1 when the mode is set (the list box made or shown, or hidden).
  int SetListMode(BOOL on);
  BOOL IsListMode() const { return m_pListBox && (m_dwStyle & COOLTAB_LISTBOX); }
  CQvListBoxIndex* GetListBox() const { return m_pListBox; }
  // A second strip shown, hidden and sized with this one; the strip owns it.
  void SetCompanion(CTevCoolTab* companion);
  CTevCoolTab* GetCompanion() const { return m_pCompanion; }
  BOOL IsCompanionShown() const { return m_bCompanionShown; }
  // Shows or hides the companion; with a page view, the view lays its chart page out again.
  void ShowCompanion(BOOL show, CWnd* pageView);
  int ApplyFont();
  void AddGroupTabs(DWORD flags, CObject* object);

  int InsertItem(UINT mask, int index, LPCSTR text, int image, LPARAM data, short options = 0);
  int SetCurSel(int index, BOOL force);
  int GetCurSel() const;
  int GetItemCount() const;
  int GetGroupTabCount() const { return (int)m_groupTabs.GetSize(); }
  int GetRightItemCount() const { return (int)m_rightItems.GetSize(); }
  CoolTabItem* GetItemPtr(int index) const;
  CoolTabItem* GetGroupTab(int index) const;
  BOOL GetItem(int index, TCITEM* item) const;
  int FindItemByKey(int image, TCITEM* item) const;
  int FindItemByData(LPARAM data) const;
  int FindItemByText(LPCSTR text) const;
  BOOL SetItem(int index, const TCITEM* item);
  BOOL SetItemText(int key, LPCSTR text);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  void RemoveAllGroupTabs();
  // The tab-list menu over a range of items; the chosen id (index + 1) or 0.
  UINT ChooseTabByMenu(int first = -1, int end = -1);
  CSize CalcSize();
  BOOL CalcTabsRect(int, RECT* rect);
  int GetFirstVisible() const { return m_nFirstVisible; }
  int GetHover() const { return m_nHover; }
  DWORD GetStripStyle() const { return m_dwStyle; }
  void SetStripStyle(DWORD style) { m_dwStyle = style; }
  // The entry under a client point: 0 item, 1 group tab, 2 right item (index out), -1 none.
  int HitTest(CPoint point, int* index) const;
  int EnsureVisible(int index);
  // The right-hand button of a control id, null when it was not made.
  CCoolTabButton* GetButton(UINT id) const;
  // The buttons laid out at the right end, the rightmost first.
  const CPtrArray& GetVisibleButtons() const { return m_visibleButtons; }

  // The part of a page file: the tabs other than the current one, by text.
  void Serialize(CArchive& ar) override;

  CodeInfo m_shownCode{};  // drawn under the first group tab when its market is set
  short m_nOverlap = 6;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  LRESULT OnMouseLeave(WPARAM, LPARAM);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

 public:
  void DrawStrip(CDC* dc);
 protected:
  void DrawEntry(CDC* dc, CoolTabItem* item, CRect& running, int kind, BOOL highlighted, int columnWidth);
  int RightItemsWidth(CDC* dc);
  void LayoutButtons();
  CFont* StripFont() const;
  int TextWidth(CDC* dc, const CString& text) const;
  virtual LRESULT Tell(UINT message, WPARAM wParam, int code);
  void PlaceListBox();
  // An item's text (a list line's title in list-box mode).
  CString ItemText(int index) const;
  int PickItem(int index, int code);
  void OnListButton();
  void OnSettingsButton();
  void OnPagesButton();
  void OnOrderButton();
  // The classification menu of the tab sets (a bar outside a split page).
  void ShowTabSetMenu();
  // The tab definition dialog over the bar's group; 1 when the bar was reloaded.
  int DefineTabSet();
  // The sector wizard; its sector becomes a tab of the bar. 1 when the bar was reloaded.
  int RunSectorWizard();

  CPtrArray m_groupTabs;   // CoolTabItem*
  CPtrArray m_items;
  CPtrArray m_rightItems;
  CMap<DWORD, DWORD, CObject*, CObject*> m_itemObjects;
  short m_nCurrent = -1;
  short m_nHover = -1;
  short m_nFirstVisible = 0;
  DWORD m_dwStyle;
  short m_nRows = 2;
  short m_nButtonsWidth = 0;
  CFontItem* m_pFontItem = nullptr;
  CMap<WORD, WORD, CString, LPCSTR> m_commandTexts;
  // 1202, 1201, 1203, 1204, 1205, 1206, 1208.
  CCoolTabButton* m_buttons[7] = {};
  CPtrArray m_visibleButtons;
  BOOL m_bTrackingLeave = FALSE;
  CQvListBoxIndex* m_pListBox = nullptr;
  CTevCoolTab* m_pCompanion = nullptr;
  BOOL m_bCompanionShown = FALSE;
};

// The tab strip's registered messages.
UINT CoolTabChangeMessage();
UINT CoolTabRButtonUpMessage();
