/*
 * Keeps what is known about each command id and carries a chosen command to a window. Callers
 * usually start at GetCommandManager, whose methods find a profile by name and run the matching
 * profile method under one lock. A profile owns its items by id and its icons by position; an item
 * has an icon index and a pointer back to the profile, through which it reaches the shared usage
 * total. State flows in when UpdateState lets a command target set flags through CUiCommandItemUI,
 * and choices flow out through PostCommand, which counts the use first. Apart from "default", a
 * profile must be created with EnsureProfile before commands or windows can be added to it.
 */
#pragma once
// Commands of the framework's menus, tool bars and buttons, described once in command profiles:
// texts, icon, state flags and usage counts. One process-wide manager owns the profiles; a window
// finds its profile through its parent chain. A chosen command is delivered through its item,
// which announces it with "TEV_ALL_MENU_MSG" first.
#include "docking/UiCommandIcon.h"

class CUiCommandIcon;
class CUiCommandProfile;

// Fixed ids of the window system and the class library: basic, never usage fixed.
bool IsSystemCommandId(UINT nCmdID);
bool IsFixedCommandId(UINT nCmdID);

// One command. An item may also stand alone as a template for SetupCommand, which copies it;
// without an owner it reports a usage share of 0 and a rarely-used threshold of 10.
class CUiCommandItem {
public:
  enum : DWORD {
    // kMarkMask is 0x2, 0x4 and 0x8 together: the checked, radio and indeterminate marks, of which
    // SetMark leaves at most one.
    kDisabled = 0x1, kChecked = 0x2, kRadio = 0x4, kIndeterminate = 0x8, kBasic = 0x10, kUsageFixed = 0x20,
    kTemporary = 0x40, kMarkMask = 0xE,
  };
  explicit CUiCommandItem(UINT nCmdID = 0) : m_nCmdID(nCmdID) {}
  // The start values are replaced at once by Assign. Inside a constructor the virtual call reaches
  // this class's version, so a derived class has to copy its own fields in its own copy
  // constructor.
  CUiCommandItem(const CUiCommandItem& other) : m_nCmdID((UINT)-1), m_dwFlags(0) { Assign(other); }
  CUiCommandItem& operator=(const CUiCommandItem& other) {
    Assign(other);
    return *this;
  }
  virtual ~CUiCommandItem() = default;

  virtual void Assign(const CUiCommandItem& other);
  virtual void UpdateFrom(const CUiCommandItem& other);
  virtual void CheckUsageOverflow();
  virtual void ClearTips();
  virtual bool LoadTextsFromResource();
  virtual void MergeFrom(const CUiCommandItem& other);
  virtual void SetBasic(bool b) { SetFlag(kBasic, b); }
  // Clearing the flag does not make a fixed id stop being basic.
  virtual bool IsBasic() const { return (m_dwFlags & kBasic) || IsFixedCommandId(m_nCmdID); }
  virtual bool IsRarelyUsed() const;
  virtual void SetUsageFixed(bool b) { SetFlag(kUsageFixed, b); }
  virtual bool IsUsageFixed() const { return (m_dwFlags & kUsageFixed) && !IsFixedCommandId(m_nCmdID); }
  // Stored inverted, so an item with no flags set is enabled.
  virtual void Enable(bool b) { SetFlag(kDisabled, !b); }
  virtual bool IsEnabled() const { return !(m_dwFlags & kDisabled); }
  // Passing false clears whichever mark is set, a radio or indeterminate one included; SetRadio
  // and SetIndeterminate behave alike.
  virtual void SetCheck(bool b) { SetMark(kChecked, b); }
  virtual bool IsChecked() const { return (m_dwFlags & kChecked) != 0; }
  virtual void SetRadio(bool b) { SetMark(kRadio, b); }
  virtual bool IsRadio() const { return (m_dwFlags & kRadio) != 0; }
  virtual void SetIndeterminate(bool b) { SetMark(kIndeterminate, b); }
  virtual bool IsIndeterminate() const { return (m_dwFlags & kIndeterminate) != 0; }
  virtual void SetTemporary(bool b) { SetFlag(kTemporary, b); }
  virtual bool IsTemporary() const { return (m_dwFlags & kTemporary) != 0; }
  // The free bits 7, 8, 9 and 14 to 21, by their bit number.
  void SetFreeFlag(int nBit, bool b) { SetFlag(1u << nBit, b); }
  // Neither this nor SetFreeFlag checks the number. Bit 7 (0x80) is the first above the named
  // flags, while 0 to 6 would reach those: bit 4 is kBasic.
  bool IsFreeFlag(int nBit) const { return (m_dwFlags & (1u << nBit)) != 0; }
  virtual bool UpdateState(CCmdTarget* pTarget, int nIndex);
  virtual bool PostCommandToOwner(CWnd* pWnd, bool bSend = false);
  virtual bool PostCommandToWindow(CWnd* pWnd, bool bSend = false);
  virtual bool PostCommand(HWND hWnd, bool bSend = false);
  virtual UINT GetUsageCount() const { return m_nUsageCount; }
  virtual UINT GetUsagePercent() const;
  virtual void IncrementUsage();
  virtual void ResetUsage();
  virtual UINT GetTotalUsage() const;
  virtual UINT GetRarelyUsedPercent() const;
  virtual void SetRarelyUsedPercent(UINT nPercent);
  virtual void OnSysColorChange();
  virtual void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);
  virtual CString GetText() const { return GetDisplayText(); }
  virtual CString GetDisplayText() const;
  virtual CString GetStatusText() const { return m_sStatusText; }
  virtual bool IsUsageSaved() const;

  // Not owned. The profile sets it when it stores the item; it is null in a template that belongs
  // to no profile.
  CUiCommandProfile* m_pOwner = nullptr;
  UINT m_nCmdID;
  // Position in the owner's icon array, or -1 for no icon. SetCommandIcon lowers it when an
  // earlier icon is removed, so don't keep copies of it.
  int m_nIconIndex = -1;
  // Items start as basic, which keeps them out of the usage count and never rarely used until
  // SetBasic(false).
  DWORD m_dwFlags = kBasic;
  CString m_sMenuText, m_sToolbarText, m_sTipText, m_sStatusText, m_sAccelText;
  UINT m_nUsageCount = 0;

private:
  void SetFlag(DWORD mask, bool b) { m_dwFlags = b ? (m_dwFlags | mask) : (m_dwFlags & ~mask); }
  // Clears the three marks before setting one. With flags 0x12, basic and checked, SetRadio(true)
  // first gives 0x10 and then 0x14.
  void SetMark(DWORD mask, bool b) {
    m_dwFlags &= ~kMarkMask;
    if (b) m_dwFlags |= mask;
  }
};

// The class library's command-UI object pointed at a command item.
class CUiCommandItemUI : public CCmdUI {
public:
  // Borrows the item, which must outlive this object; UpdateState keeps one on the stack for a
  // single update.
  explicit CUiCommandItemUI(CUiCommandItem* pItem) : m_pItem(pItem) {}
  void Enable(BOOL bOn = TRUE) override;
  void SetCheck(int nCheck = 1) override;
  void SetRadio(BOOL bOn = TRUE) override;
  void SetText(LPCSTR lpszText) override;
  CUiCommandItem* m_pItem;
};

// A named set of commands with their icons and usage figures. Copying is deep: items and icons are
// duplicated, and the new items point to the new profile.
class CUiCommandProfile {
public:
  explicit CUiCommandProfile(LPCSTR lpszName = nullptr) : m_sName(lpszName ? lpszName : "") {}
  // Virtual calls made by Assign during construction stay in this class, so a derived CloneCommand
  // is not used here.
  CUiCommandProfile(const CUiCommandProfile& other) { Assign(other); }
  CUiCommandProfile& operator=(const CUiCommandProfile& other) {
    Assign(other);
    return *this;
  }
  // Virtual because the manager deletes adopted profiles, possibly of a derived class, through
  // this type.
  virtual ~CUiCommandProfile();

  virtual bool SetupCommand(const CUiCommandItem& tmpl, bool bReplace, bool* pbCreated = nullptr);
  virtual bool RemoveCommand(UINT nCmdID, bool* pbRemoved = nullptr);
  virtual void RemoveCommandsByFlags(DWORD dwMask, bool bExact);
  virtual CUiCommandItem* AllocateCommand(UINT nCmdID);
  virtual CUiCommandItem* FindCommand(UINT nCmdID) const;
  virtual bool SetCommandIcon(UINT nCmdID, HICON hIcon, bool bCopy);
  virtual CUiCommandIcon* FindCommandIcon(UINT nCmdID) const;
  virtual bool IsCommandRegistered(UINT nCmdID) const { return FindCommand(nCmdID) != nullptr; }
  virtual bool RegisterMenuResource(UINT nResourceID, bool bReplace, bool bLoadTexts);
  virtual bool RegisterMenu(HMENU hMenu, bool bReplace, bool bRecursive, bool bLoadTexts);
  virtual bool RegisterToolBarResource(LPCSTR lpszResourceName, UINT** ppIds, int* pnCount, bool bReplace,
                                       bool bLoadTexts, COLORREF clrTransparent);
  virtual bool RegisterToolBar(CToolBarCtrl* pToolBar, bool bReplace, bool bLoadTexts);
  virtual bool MarkBasicCommands(const UINT* pIds, bool bBasic);
  virtual bool Serialize(CArchive& ar);
  virtual bool SerializeToRegistry(LPCSTR lpszCompany, LPCSTR lpszProduct, bool bSave);
  virtual void OnSysColorChange();
  virtual void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);
  virtual void ResetUsageStatistics();
  virtual void Assign(const CUiCommandProfile& other);
  // The place for a derived profile to create its own item type; SetupCommand and Assign both
  // store what it returns. The result must come from new, as the profile deletes it.
  virtual CUiCommandItem* CloneCommand(const CUiCommandItem& tmpl) const { return new CUiCommandItem(tmpl); }

  // Appends a new icon object owned by the profile and returns its index.
  int AddIcon(CUiCommandIcon* pIcon);
  int GetIconCount() const { return (int)m_icons.GetSize(); }
  int GetCommandCount() const { return (int)m_commands.GetCount(); }
  POSITION GetFirstCommandPosition() const { return m_commands.GetStartPosition(); }
  CUiCommandItem* GetNextCommand(POSITION& pos) const;

  CString m_sName;
  UINT m_nRarelyUsedPercent = 10;
  // The sum that usage shares are measured against. It grows with each counted use and is halved
  // along with the counts before it can wrap.
  UINT m_nTotalUsage = 0;

private:
  void DeleteAll();
  // The key equals the item's m_nCmdID, so that field must not change once the item is stored. The
  // items are owned.
  CMap<UINT, UINT, CUiCommandItem*, CUiCommandItem*> m_commands;
  // Owned icons, where the position is the identity: reordering or removing entries means
  // correcting the items' indexes.
  CArray<CUiCommandIcon*, CUiCommandIcon*> m_icons;
};

class CUiCommandManager final {
public:
  CUiCommandManager();
  ~CUiCommandManager();
  CUiCommandManager(const CUiCommandManager&) = delete;
  CUiCommandManager& operator=(const CUiCommandManager&) = delete;

  virtual void OnSysColorChange();
  virtual void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  virtual void OnDisplayChange(int nBitsPerPixel, int cx, int cy);
  virtual void OnThemeChanged(WPARAM wParam, LPARAM lParam);

  // A null profile name means "default".
  CUiCommandProfile* GetProfile(LPCSTR lpszProfile);
  bool SetupCommand(LPCSTR lpszProfile, const CUiCommandItem& tmpl, bool bReplace = false, bool* pbCreated = nullptr);
  bool RemoveCommand(LPCSTR lpszProfile, UINT nCmdID, bool* pbRemoved = nullptr);
  bool RemoveCommandsByFlags(LPCSTR lpszProfile, DWORD dwMask, bool bExact);
  // An id of 0 asks for a free one. The item remains the profile's and is used outside the lock,
  // so it must not be kept past its removal.
  CUiCommandItem* AllocateCommand(LPCSTR lpszProfile, UINT nCmdID = 0);
  CUiCommandItem* FindCommand(LPCSTR lpszProfile, UINT nCmdID);
  bool IsCommandRegistered(LPCSTR lpszProfile, UINT nCmdID);
  bool SetCommandIcon(LPCSTR lpszProfile, UINT nCmdID, HICON hIcon, bool bCopy);
  CUiCommandIcon* FindCommandIcon(LPCSTR lpszProfile, UINT nCmdID);
  // The command's icon as a handle the icon object keeps owning; null without command or icon.
  HICON GetCommandIconHandle(LPCSTR lpszProfile, UINT nCmdID);
  bool RegisterMenuResource(LPCSTR lpszProfile, UINT nResourceID, bool bReplace = false, bool bLoadTexts = true);
  bool RegisterMenu(LPCSTR lpszProfile, HMENU hMenu, bool bReplace = false, bool bRecursive = true,
                    bool bLoadTexts = true);
  bool RegisterToolBarResource(LPCSTR lpszProfile, LPCSTR lpszResourceName, UINT** ppIds, int* pnCount,
                               bool bReplace = false, bool bLoadTexts = true,
                               COLORREF clrTransparent = RGB(192, 192, 192));
  bool RegisterToolBarResource(LPCSTR lpszProfile, UINT nResourceID, UINT** ppIds, int* pnCount,
                               bool bReplace = false, bool bLoadTexts = true,
                               COLORREF clrTransparent = RGB(192, 192, 192));
  bool RegisterToolBar(LPCSTR lpszProfile, CToolBarCtrl* pToolBar, bool bReplace = false, bool bLoadTexts = true);
  bool MarkBasicCommands(LPCSTR lpszProfile, const UINT* pIds, bool bBasic = true);
  bool ArchiveProfile(LPCSTR lpszProfile, CArchive& ar);
  bool SerializeToRegistry(LPCSTR lpszProfile, LPCSTR lpszCompany, LPCSTR lpszProduct, bool bSave);
  bool ResetUsageStatistics(LPCSTR lpszProfile);

  // Does nothing to a profile that already exists, apart from attaching hWnd when one is given.
  bool EnsureProfile(LPCSTR lpszProfile, HWND hWnd = nullptr, CUiCommandProfile* pProfile = nullptr);
  bool AttachWindow(LPCSTR lpszProfile, HWND hWnd);
  bool DetachWindow(HWND hWnd);
  // The returned text is the profile's own name buffer: valid while the profile lives and its name
  // is unchanged, and not to be freed.
  LPCSTR FindProfileName(HWND hWnd);

private:
  template <class Call>
  void ForEachProfile(Call call);
  CMapStringToPtr m_profiles;  // name -> owned CUiCommandProfile
  CMapPtrToPtr m_windows;      // window handle -> CUiCommandProfile
  // Re-entry is relied on: EnsureProfile calls AttachWindow, which calls GetProfile, and all three
  // take the lock.
  CCriticalSection m_lock;     // re-entrant
};

// Owns the one manager and filters system notices before they reach it. Copying is disabled
// because two holders would delete the same manager.
class CUiCommandManagerHolder {
public:
  CUiCommandManagerHolder() : m_pManager(new CUiCommandManager) {}
  ~CUiCommandManagerHolder() { delete m_pManager; }
  CUiCommandManagerHolder(const CUiCommandManagerHolder&) = delete;
  CUiCommandManagerHolder& operator=(const CUiCommandManagerHolder&) = delete;
  CUiCommandManager* GetManager() { return m_pManager; }

  static bool OnSysColorChange(CWnd* pWnd);
  static void OnSettingChange(CWnd* pWnd, UINT uFlags, LPCSTR lpszSection);
  static void OnDisplayChange(CWnd* pWnd, int nBitsPerPixel, int cx, int cy);
  static void OnThemeChanged(CWnd* pWnd, WPARAM wParam, LPARAM lParam);

private:
  CUiCommandManager* m_pManager;
};

CUiCommandManager* GetCommandManager();

// What a framework window does with WM_SYSCOLORCHANGE, WM_SETTINGCHANGE, WM_DISPLAYCHANGE and
// WM_THEMECHANGED after its default processing: both holders hear of it (from one window per frame).
void RelaySystemChange(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);

// What "TEV_ALL_MENU_MSG" carries by address in its lParam.
struct CommandAnnouncement {
  // The receiver should read the record while handling the message and must not free it, since it
  // belongs to a ring that later commands reuse.
  UINT nCmdID = 0;
  CString sMenuText;
};
// In this message wParam is the command id and lParam the address of a CommandAnnouncement.
UINT GetAllMenuMessage();

// The framework's version words, which head its saved records.
DWORD GetFrameworkVersion(bool bShort);
CString FormatFrameworkVersion(char chSeparator);
