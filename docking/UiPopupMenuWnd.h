/*
 * Declares the popup menu window together with its items and the records passed around while a
 * menu is tracked. A menu keeps pointers to its items; an item can point to a sub-menu, and a
 * sub-menu points back to its parent, so open levels form a chain that can be walked both ways.
 * One shared MenuTrackingState serves that whole chain and records the top, active and animating
 * menus beside the two input hooks. Small structs carry a menu, an item or a rectangle to outside
 * code, which can change items, paint them or supply an edit control.
 */
#pragma once
// The framework's own popup menu: a shadowed, animated top-level window listing items, opening
// sub-menus of the same class, hiding rarely used commands until expanded, and delivering the
// chosen command through the command manager. A caller creates one on the heap, fills it
// (BuildFromMenu / BuildFromResource, or CreateEmpty and InsertItem...), then calls Track; the
// tracking machinery deletes it when it closes (the caller deletes it when Track fails).
#include "docking/UiCommandIcon.h"
#include "docking/UiPopupBaseWnd.h"
#include "docking/UiPopupMenuTipWnd.h"

class CUiPopupMenuWnd;
class CUiCommandItem;

// The kind of an item is worked out from its fields rather than stored: m_nCmdID separates
// separators, sub-menus and commands, and a non-null m_pEditText marks an edit item. A
// default-constructed item is therefore an enabled separator that is not shown.
struct PopupMenuItem {
  // The eight values fill the byte, so one more display flag would need a wider type for
  // m_bDisplay.
  enum : BYTE {  // display flags
    DispHighlighted = 0x01,
    DispShown = 0x02,
    DispAlwaysShown = 0x04,
    DispJoinedSubMenu = 0x08,
    DispFlatButton = 0x10,
    DispAlwaysEnabled = 0x20,
    DispNoIconColumn = 0x40,
    DispChecked = 0x80,
  };
  // These bits live in m_bState, not m_bDisplay. The same number means different things in the
  // two: 0x02 is StateEnabled here and DispShown there.
  enum : BYTE {  // state flags
    StateRadio = 0x01,
    StateEnabled = 0x02,
    StateIndeterminate = 0x04,
    StateToggledOn = 0x08,
    StateOwnText = 0x10,
  };
  // The callbacks are plain function pointers and cannot capture anything, so their context has to
  // arrive through the arguments: the menu and item for the first two, lCookie for the edit ones.
  typedef bool (*BeforeCommandHook)(CUiPopupMenuWnd* pMenu, PopupMenuItem* pItem);
  typedef void (*ToggleHandler)(CUiPopupMenuWnd* pMenu, PopupMenuItem* pItem);
  typedef bool (*EditValidator)(HWND hEdit, LPARAM lCookie, LPCSTR sPrevious, LPCSTR sProposed);
  typedef void (*EditSetter)(HWND hEdit, LPARAM lCookie, LPCSTR sText);
  typedef bool (*EditMessageHook)(LRESULT* pResult, UINT message, WPARAM wParam, LPARAM lParam, HWND hEdit,
                                  LPARAM lCookie);

  // IsSubMenu looks at the command ID alone and does not prove this pointer is set, so test it
  // before following it.
  CUiPopupMenuWnd* m_pSubMenu = nullptr;
  // The starting value lies outside both the item positions, which count from 0, and the negative
  // hit codes -1 to -4.
  int m_nIndex = -100;
  int m_nCmdID = 0;  // 0 separator, -1 sub-menu
  CString m_sText;
  CString m_sAccelText;
  CUiCommandIcon m_icon;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nIconAreaWidth = 0;
  // With no bits set the item counts as hidden; DispShown or DispAlwaysShown has to be set before
  // it can be selected.
  BYTE m_bDisplay = 0;
  BYTE m_bState = StateEnabled;
  BeforeCommandHook m_pfnBeforeCommand = nullptr;
  ToggleHandler m_pfnToggle = nullptr;
  BYTE m_cMnemonic = 0;
  HWND m_hTarget = nullptr;
  CWnd* m_pEditWnd = nullptr;
  // Points to a string held outside the item, so that string must live as long as the item can use
  // it.
  CString* m_pEditText = nullptr;
  EditValidator m_pfnEditValidator = nullptr;
  EditSetter m_pfnEditSetter = nullptr;
  EditMessageHook m_pfnEditMessageHook = nullptr;
  LPARAM m_lEditCookie = 0;
  int m_nEditWidth = 0;
  BYTE m_bEditFlags = 0x01;  // bit 0 the edit can be used, bit 1 the pending text is shown
  CString m_sPendingEditText;
  DWORD m_dwReserved = 0;

  bool IsSeparator() const { return m_nCmdID == 0; }
  bool IsSubMenu() const { return m_nCmdID == -1; }
  // Both reserved values are excluded, so 100 is a command while 0 and -1 are not. Code that sends
  // commands must not pass on either of those two.
  bool IsCommand() const { return m_nCmdID != 0 && m_nCmdID != -1; }
  bool IsOwnText() const { return (m_bState & StateOwnText) != 0; }
  // Either bit is enough: a display value of 0x04 gives true, while 0x80 (checked only) gives
  // false.
  bool IsShown() const { return (m_bDisplay & (DispShown | DispAlwaysShown)) != 0; }
  bool IsEditItem() const { return m_pEditText != nullptr; }
  bool IsEnabled() const;
  // The cheap flag tests come first, so IsEnabled runs only for shown items that are not
  // separators. Sub-menu items can pass as well as commands.
  bool IsSelectable() const { return IsShown() && !IsSeparator() && IsEnabled(); }

  void SetText(LPCSTR sText);
  void ExtractMnemonic();
  void MeasureItem();
  bool FillFromMenuEntry(HWND hTarget, HMENU hMenu, int nPos);
  bool FillFromCommand(CUiCommandItem* pCmd, int nPos);
  void MakeSeparator(int nPos);
  void MakeSubMenu(int nPos, LPCSTR sText, HICON hIcon, CUiPopupMenuWnd* pExisting);
  void DestroySubMenu();
  CUiCommandItem* GetCommandItem() const;
  CUiCommandIcon* GetIcon();
  CString GetTipText() const;
  // In-place edit items.
  bool CreateEditWindow(CUiPopupMenuWnd* pMenu, const CRect& rcEdit);
  void SetEditText(LPCSTR sText);
  CString GetEditText() const;
};

// The process-wide record of the menu being tracked.
struct MenuTrackingState {
  BYTE m_bFlags = 0;  // bit 0 closing
  // All three are plain pointers that keep no menu alive, so a menu that is being destroyed must
  // not stay recorded here.
  CUiPopupMenuWnd* m_pTop = nullptr;
  CUiPopupMenuWnd* m_pActive = nullptr;
  CUiPopupMenuWnd* m_pAnimating = nullptr;
  HHOOK m_hMouseHook = nullptr;
  HHOOK m_hKeyboardHook = nullptr;
  UINT* m_pResult = nullptr;
  // Masks bit 0 only, so other bits of m_bFlags can be given a use without changing this answer.
  bool IsClosing() const { return (m_bFlags & 1) != 0; }
};

// The record sent with the prepare message: the receiver may change the items; bit 1 of the flags
// cancels the showing, bit 0 asks for another command-state update.
struct PopupMenuPrepareData {
  // Bits are counted from 0: the value 0x01 asks for the further update and 0x02 cancels. A
  // receiver that leaves the record alone keeps 0 and gets neither.
  BYTE m_bFlags = 0;
  CUiPopupMenuWnd* m_pMenu = nullptr;
};

// The record of the in-place edit creation message.
struct InplaceEditCreateData {
  // A pointer to a pointer, which lets the receiver hand a window back to the sender. The fields
  // of this struct have no initialisers, so the sender must set them all.
  CWnd** m_ppEditWnd;
  CUiPopupMenuWnd* m_pMenu;
  PopupMenuItem* m_pItem;
  CString* m_pEditText;
  PopupMenuItem::EditValidator m_pfnValidator;
  PopupMenuItem::EditSetter m_pfnSetter;
  PopupMenuItem::EditMessageHook m_pfnMessageHook;
  LPARAM m_lCookie;
  RECT m_rcEdit;
};

// A visible row of a menu, collected for painting, the animation and the edit windows.
struct PopupMenuRow {
  // The bit values differ from those of PopupDrawItemData, so flags must be translated name by
  // name and never copied as a byte. A rarely used sub-menu row is 0x01 + 0x10 = 0x11 here but
  // 0x04 + 0x02 = 0x06 there.
  enum : BYTE { RarelyUsed = 0x01, PrevRarelyUsed = 0x02, NextRarelyUsed = 0x04, Separator = 0x08, SubMenu = 0x10 };
  int m_nIndex = -1;
  BYTE m_bFlags = 0;
  // The default equals the sub-menu mark of PopupMenuItem, so this field cannot tell an unfilled
  // row from a sub-menu; m_nIndex still being -1 can.
  int m_nCmdID = -1;
  CRect m_rc;
};

// Carries borrowed pointers without initialisers, so the sender fills in each field and keeps the
// targets alive until the receiver is done. The rectangle is const: a painter can read it but not
// move the item through it.
struct PopupDrawItemData {
  enum : BYTE { Offered = 0x01, SubMenu = 0x02, RarelyUsed = 0x04, PrevRarelyUsed = 0x08, NextRarelyUsed = 0x10 };
  CDC* m_pDC;
  const CRect* m_pRect;
  PopupMenuItem* m_pItem;
  CUiPopupMenuWnd* m_pMenu;
  BYTE m_bFlags;
  // The default painter: five booleans the menu passes all false.
  void PaintItem(bool bNoIcon, bool bNoText, bool bNoMarks, bool bForceEnabled, bool bNoHighlight);
};

struct PopupDrawLeftAreaData {
  CDC* m_pDC;
  const CRect* m_pRect;
  CUiPopupMenuWnd* m_pMenu;
};

// Items are addressed by their position in m_items, and the current and pending items are held as
// such positions. Inserting or removing an item therefore changes what a stored index refers to.
class CUiPopupMenuWnd : public CUiPopupBaseWnd {
  DECLARE_DYNCREATE(CUiPopupMenuWnd)
public:
  // The bits combine in m_bMenuFlags, so test them with a mask rather than by equality: an
  // expanded top-level menu holds 0x01 + 0x08 = 0x09.
  enum : BYTE { MenuTopLevel = 0x01, MenuScrolling = 0x02, MenuHasHidden = 0x04, MenuExpanded = 0x08 };
  // Track flags.
  enum : UINT {
    // The low four bits hold one alignment value, not four flags, and the single-bit flags start
    // above them. For 0x52, masking gives alignment 2, and the remaining 0x50 is TrackJoinAlways
    // plus TrackSelectFirst.
    TrackAlignMask = 0x0F,
    TrackJoinAlways = 0x10,
    TrackJoinByStyle = 0x20,
    TrackSelectFirst = 0x40,
    TrackSync = 0x80,
    TrackShowAll = 0x100,
    TrackNoDelivery = 0x200,
    TrackNoCmdUpdate = 0x400,
    TrackOfferDrawing = 0x800,
    TrackNoShadows = 0x1000,
    TrackHelpMode = 0x2000,
    TrackNoTracking = 0x4000,
  };
  // The codes are negative so that they cannot clash with an item position. A result that may be
  // one of them needs a sign check before it is used as an index.
  enum { HitNone = -1, HitScrollUp = -2, HitScrollDown = -3, HitExpand = -4 };

  CUiPopupMenuWnd();
  ~CUiPopupMenuWnd() override;

  // ---- building
  virtual int GetCurrentIndex() const { return m_nCurIndex; }
  virtual HWND GetCommandTarget() const { return m_hCmdTarget; }
  virtual bool BuildFromResource(HWND hCmdTarget, UINT nResourceId, bool bPopupMenu);
  virtual HMENU ExportMenu(bool bRecursive);
  virtual bool BuildFromMenu(HWND hCmdTarget, HMENU hMenu, bool bPopupMenu, bool bTopLevel);
  virtual bool AppendWindowList(CWnd* pFrame);
  virtual int SetCommandTarget(HWND hTarget, bool bThisLevelOnly);
  // Counts every entry, including separators and hidden items, so it bounds the valid indexes but
  // is not the number of visible rows.
  virtual int GetItemCount() const { return (int)m_items.GetSize(); }
  virtual int GetItemCommand(int nIndex) const;
  virtual HICON GetItemIcon(int nIndex);
  virtual CString GetItemText(int nIndex) const;
  virtual CString GetItemAccelText(int nIndex) const;
  virtual int FindCommandItem(int nCmdID, int nStart = -1) const;
  virtual bool SetSubMenuIcon(int nIndex, HICON hIcon);
  virtual bool SetItemText(int nIndex, LPCSTR sText);
  virtual bool SetItemAccelText(int nIndex, LPCSTR sText);
  virtual CUiPopupMenuWnd* GetSubMenu(int nIndex);
  virtual bool IsItemShown(int nIndex) const;
  virtual void SetItemAlwaysShown(int nIndex, bool bAlways);
  virtual bool RemoveItem(int nIndex);
  virtual bool InsertItem(int nCmdID, int nPos = -1, LPCSTR sText = nullptr, HICON hIcon = nullptr,
                          HWND hTarget = nullptr);
  virtual bool InsertOwnItem(int nCmdID, int nPos, LPCSTR sText, LPCSTR sAccelText, const CUiCommandIcon* pIcon,
                             int nMark = 0, HWND hTarget = nullptr);
  // Takes a raw icon handle, and bCopy has no default, so a five-argument call with nullptr as the
  // icon picks the other overload. This one is not virtual, and a derived class that overrides
  // only the other hides this one by name.
  bool InsertOwnItem(int nCmdID, int nPos, LPCSTR sText, LPCSTR sAccelText, HICON hIcon, bool bCopy, int nMark = 0,
                     HWND hTarget = nullptr);
  virtual bool InsertSubMenu(CUiPopupMenuWnd* pMenu, int nPos, LPCSTR sText, HICON hIcon = nullptr);
  virtual int FindMnemonic(UINT nChar, int nStart) const;
  virtual int FindText(LPCSTR sText, int nStart) const;
  virtual bool IsEverythingHidden() const;
  virtual bool CreateEmpty(HWND hCmdTarget);
  virtual bool Track(UINT nFlags, int x, int y, const RECT* pExclude = nullptr, LPARAM lCookie = 0,
                     CombinedAreaPainter pfnPainter = nullptr, UINT* pResult = nullptr, bool bCookieIsObject = false);
  virtual bool CreatePopupWindow(CWnd* pParent);
  virtual bool BuildItems(HMENU hMenu, bool bTopLevel);
  virtual void UpdateCommandStates();
  virtual void ResetState();
  virtual void LayoutAreas();
  // Both out pointers default to null, so an override has to test each before writing through it.
  virtual int HitTest(CPoint pt, bool* pInEdit = nullptr, bool* pInArrow = nullptr);
  virtual void EndTracking(int nCmdID, HWND hTarget = nullptr, PopupMenuItem* pItem = nullptr);
  virtual void CollectRows(CDC* pDC, CArray<PopupMenuRow, const PopupMenuRow&>& rows);
  virtual bool TrackInternal(UINT nFlags, int x, int y, const RECT* pExclude, LPARAM lCookie,
                             CombinedAreaPainter pfnPainter, bool bCookieIsObject);
  virtual void ClearCurrent(bool bRepaint);
  virtual void ScheduleOpen(int nIndex);
  virtual bool SetCurrent(int nIndex, bool bDrop, bool bRepaint, bool bSelectFirst);
  virtual CRect GetItemRect(int nIndex) const;
  virtual bool OnWheel(UINT message, WPARAM wParam, bool& bLetThrough);
  virtual bool OnTrackMouseMove(UINT message, CPoint pt, bool& bLetThrough);
  virtual bool OnTrackMouseClick(UINT message, CPoint pt, bool& bLetThrough);
  virtual bool OnTrackKey(UINT nKey, UINT nRepeat, UINT nFlags, bool& bLetThrough);
  virtual bool CanOpenSubMenu() const;
  virtual void ReleaseResources();
  virtual void Dismiss(bool bKeepShown);
  virtual bool IsOverWindow(CPoint pt) const;
  virtual void MakeActive();
  // Reads the shared tracking record, so the answer does not depend on which menu is asked; it may
  // be another menu, or null.
  virtual CUiPopupMenuWnd* GetActive() const { return GetTrackingState().m_pActive; }
  virtual void ClearActive();
  virtual int GetMinScrollOffset() const;
  virtual bool StartScrolling(int nIndex);
  virtual void SyncItems();
  virtual void Expand();
  virtual bool IsTipShown() const;
  virtual void HideTip(bool bRestartAnimation);
  virtual CRect CalcWindowRect();
  virtual CSize CalcSize();
  virtual int FindNextItem(int nKind);
  virtual bool InsertItemCopy(const PopupMenuItem& item, int nPos);

  // ---- base operations replaced
  BOOL DestroyWindow() override;
  void PostNcDestroy() override;
  bool IsNoTracking() const override;
  bool IsHelpMode() const override;
  bool IsShadowsEnabled() const override;
  void StartAnimation() override;
  void EndAnimation() override;
  void PaintAnimated(CDC& dc) override;
  void PaintContent(CDC& dc, bool bUseBackBuffer) override;
  // Hands out the stored rectangle without measuring anything, so it is only as current as the
  // last write to m_rcClientArea.
  void GetContentRect(CRect& rc) const override { rc = m_rcClientArea; }
  void CollectAnimationRows(CArray<AnimRow, const AnimRow&>& rows) override;
  int GetJoinedSide() const override { return m_nJoinedSide; }

  // ---- other operations
  PopupMenuItem& GetItem(int nIndex);
  const PopupMenuItem& GetItem(int nIndex) const;
  // Null when no parent is set, which is what ends a walk up the chain of open menus.
  CUiPopupMenuWnd* GetParentMenu() const { return m_pParentMenu; }
  BYTE GetMenuFlags() const { return m_bMenuFlags; }
  UINT GetTrackFlags() const { return m_nTrackFlags; }
  int GetLeftAreaWidth() const { return m_nLeftAreaWidth; }
  // Only stores the width; nothing is measured or repainted here, so it has to be set before the
  // layout that should use it.
  void SetLeftAreaWidth(int cx) { m_nLeftAreaWidth = cx; }
  void ShowChain(int nCmdShow);
  int GetScrollOffset() const { return m_nScrollOffset; }
  CRect GetEditRect(int nIndex) const;
  CUiPopupMenuTipWnd& GetTipWnd() { return m_wndTip; }
  // The profile the menu's commands live in (that of its command target).
  LPCSTR GetProfileName() const;
  // Highlighting a command shows its prompt in the status bar of the owner's frame.
  void ShowStatusPrompt(UINT nStringId);

  // ---- process-wide
  static bool IsAnyMenuOpen();
  static void CloseOpenMenus();
  // Returns a reference, so a change made through it is seen at once by every menu and static
  // operation that reads the record.
  static MenuTrackingState& GetTrackingState();
  static CUiPopupMenuWnd* GetTrackedMenu();
  static int GetCheckCellSize();
  static void PumpMessages(bool bIdle);
  static bool HaveCommonAncestor(HWND hA, HWND hB, bool bCheckEnabled, bool bCheckVisible, bool bFailWhileTracking);
  static void EndAllTracking();
  // The combined-area painter of sub-menus that open joined to their item.
  static void PaintJoinedItem(LPARAM lCookie, CDC& dc, CUiPopupBaseWnd* pSubMenu, const CRect& rcExclude, int nSide);

  // Settings every framework menu reads; fixed for the run.
  static bool g_bMenuShadowsEnabled;
  static bool g_bMenuHideRarelyUsed;
  static bool g_bMenuExpandOnHover;
  static bool g_bMenuHighlightRarelyUsed;
  static bool g_bMenuTipsEnabled;
  static bool g_bMenuExpandAnimated;
  static bool g_bMenuFitToWorkArea;
  static int g_nMenuDefaultAnimation;

  // Registered messages.
  static const UINT g_nMsgPrepareMenu;
  // The message ids get their values outside this header, so they cannot be case labels; compare
  // them with if, or use ON_REGISTERED_MESSAGE in a message map.
  static const UINT g_nMsgPopupNext;
  static const UINT g_nMsgPopupPrev;
  static const UINT g_nMsgNotifyMenuExpanded;
  static const UINT g_nMsgNotifyMenuClosed;
  static const UINT g_nMsgPopupDrawItem;
  static const UINT g_nMsgPopupDrawLeftArea;
  static const UINT g_nMsgCreateInplaceEdit;

  // Only announced here and defined after the menu class. Being nested, it may use the protected
  // members of the menu.
  class CInPlaceEditWnd;

protected:
  DECLARE_MESSAGE_MAP()
  void OnTimer(UINT_PTR nIDEvent);
  void OnCancelMode();
  void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  void OnShowWindow(BOOL bShow, UINT nStatus);
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  // The hooks do the mouse work; the window itself eats these.
  void OnMouseMove(UINT, CPoint) {}
  void OnLButtonDown(UINT, CPoint) {}
  void OnRButtonDown(UINT, CPoint) {}

  void FreeItems();
  void InsertRecentFiles(int nPos, bool& bFailed);
  void EnableSystemCommands();
  void ActivateItem(int nIndex, bool bFromMouse);
  void RepaintNow();
  bool PassToEditUnder(HWND hUnder);
  bool ForwardMoveToParent(UINT message, CPoint screen);
  void PaintLeftArea(CDC& dc);
  void PaintJoinedArea(CDC& dc);
  void PaintShadows(CDC& dcTarget);

public:
  CUiPopupMenuTipWnd m_wndTip;
  // A position in m_items, with -1 for no item, so check it before passing it to GetItem.
  int m_nCurIndex = -1;
  int m_nPendingIndex = -1;
  BYTE m_bMenuFlags = 0;
  UINT m_nExpandHoverCounter = 0;
  UINT m_nTrackFlags = 0;
  HWND m_hCmdTarget = nullptr;
  int m_nScrollOffset = 0;
  // The reverse of PopupMenuItem::m_pSubMenu. Both links are plain pointers, so neither may be
  // followed once the menu at its other end is gone.
  CUiPopupMenuWnd* m_pParentMenu = nullptr;
  CRect m_rcScrollUp;
  CRect m_rcScrollDown;
  CRect m_rcExpand;
  int m_nScrollStep = 0;
  int m_nLeftAreaWidth = 0;
  int m_nJoinedSide = 0;
  CRgn m_rgnWindow;
  CRect m_rcClientArea;
  // CArray frees only its block of pointers, not the items they point to, so dropping an entry
  // does not delete the item. Inserting at position 1 moves the item at 3 to 4, and saved indexes
  // have to follow.
  CArray<PopupMenuItem*, PopupMenuItem*> m_items;
};

// The edit control of an in-place edit item; it deletes itself with its window.
class CUiPopupMenuWnd::CInPlaceEditWnd : public CEdit {
public:
  CInPlaceEditWnd(CString* pText, PopupMenuItem::EditValidator pfnValidator, PopupMenuItem::EditSetter pfnSetter,
                  PopupMenuItem::EditMessageHook pfnHook, LPARAM lCookie);
  ~CInPlaceEditWnd() override = default;
  virtual bool Create(CWnd* pParent, const CRect& rc, UINT nID);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // MFC calls this as the last step of destroying the window, so the object must be created with
  // new and never be a local or a member. Pointers to it, such as the item's m_pEditWnd, are
  // invalid afterwards.
  void PostNcDestroy() override { delete this; }

  static const UINT g_nMsgDeleteSelection;
  static const UINT g_nMsgSelectAll;

  PopupMenuItem::EditValidator m_pfnValidator;
  PopupMenuItem::EditSetter m_pfnSetter;
  PopupMenuItem::EditMessageHook m_pfnHook;
  LPARAM m_lCookie;
  // Refers to a string owned elsewhere, which must outlive the control, whereas m_sCopy is the
  // control's own storage and can change without touching that string.
  CString* m_pText;
  CString m_sCopy;
  BYTE m_bFlags = 0;  // bit 0 committed

protected:
  LRESULT GuardedDefault(UINT message, WPARAM wParam, LPARAM lParam);
  void BackToMenu();
  void Commit();
};
