// Command items, profiles, the process-wide command manager and the delivery of chosen commands.
#include "docking/CommandManager.h"

#include "docking/PaintManager.h"
#include "docking/UiCommandIcon.h"
#include "globals/Messages.h"

// Both ends count: 0xF000 and 0xF1EF are inside, 0xF1F0 is not. PostCommand delivers these ids as
// WM_SYSCOMMAND instead of WM_COMMAND.
bool IsSystemCommandId(UINT id) { return id >= 0xF000 && id <= 0xF1EF; }

// For an id in one of these inclusive ranges the item flags lose their say: IsBasic answers true
// and IsUsageFixed answers false whatever was set. So 0xFF09 is fixed, while 0xFF0A follows its
// flags.
bool IsFixedCommandId(UINT id) {
  return IsSystemCommandId(id) || (id >= 0xFF00 && id <= 0xFF09) || (id >= 0xE110 && id <= 0xE11F) ||
         (id >= 0xE210 && id <= 0xE21F);
}

namespace {
// Zero and values with the top bit set are refused, so (UINT)-1 can't become a key of a profile's
// map.
bool ValidId(UINT id) { return id >= 1 && id <= 0x7FFFFFFF; }

// Every posted delivery takes the next record of a small ring: a command chosen before the frame
// handled the announcement of the previous one must not relabel it.
const int kAnnouncementSlots = 32;
// The records are static because a posted message carries the address of one, which must still be
// readable after PostCommand has returned.
CommandAnnouncement g_announcements[kAnnouncementSlots];
// Runs from 0 to 31 and wraps, so a record is overwritten by the 32nd posted delivery after its
// own.
int g_nNextAnnouncement = 0;
}  // namespace

UINT GetAllMenuMessage() { return g_nMsgAllMenu; }

// ---- items ----

void CUiCommandItem::Assign(const CUiCommandItem& other) {
  if (this == &other) return;
  // The owner and the icon index are copied too. A profile that clones an item must therefore set
  // the owner again, and the index only fits an icon array with the same order.
  m_pOwner = other.m_pOwner;
  m_nCmdID = other.m_nCmdID;
  m_dwFlags = other.m_dwFlags;
  m_nIconIndex = other.m_nIconIndex;
  m_sMenuText = other.m_sMenuText;
  m_sToolbarText = other.m_sToolbarText;
  m_sTipText = other.m_sTipText;
  m_sStatusText = other.m_sStatusText;
  m_sAccelText = other.m_sAccelText;
  m_nUsageCount = other.m_nUsageCount;
}

// The other item wins wherever it has something to say; an empty text or a negative icon index
// leaves the present value. Id, flags, owner and usage count stay as they are, so registering a
// command again does not lose its statistics.
void CUiCommandItem::UpdateFrom(const CUiCommandItem& other) {
  if (other.m_nIconIndex >= 0) m_nIconIndex = other.m_nIconIndex;
  if (!other.m_sMenuText.IsEmpty()) m_sMenuText = other.m_sMenuText;
  if (!other.m_sToolbarText.IsEmpty()) m_sToolbarText = other.m_sToolbarText;
  if (!other.m_sTipText.IsEmpty()) m_sTipText = other.m_sTipText;
  if (!other.m_sStatusText.IsEmpty()) m_sStatusText = other.m_sStatusText;
  if (!other.m_sAccelText.IsEmpty()) m_sAccelText = other.m_sAccelText;
}

// The opposite preference to UpdateFrom: a value already present stays, and the other item only
// fills gaps. SetupCommand comes here when bReplace is false.
void CUiCommandItem::MergeFrom(const CUiCommandItem& other) {
  if (m_nIconIndex < 0) m_nIconIndex = other.m_nIconIndex;
  if (m_sMenuText.IsEmpty()) m_sMenuText = other.m_sMenuText;
  if (m_sTipText.IsEmpty()) m_sTipText = other.m_sTipText;
  if (m_sStatusText.IsEmpty()) m_sStatusText = other.m_sStatusText;
  if (m_sAccelText.IsEmpty()) m_sAccelText = other.m_sAccelText;
}

void CUiCommandItem::ClearTips() {
  m_sTipText.Empty();
  m_sStatusText.Empty();
}

bool CUiCommandItem::LoadTextsFromResource() {
  // Cleared before the first test, so after a failed load both texts are empty rather than left
  // over from an earlier one.
  ClearTips();
  if (!ValidId(m_nCmdID)) return false;
  CString text;
  if (!text.LoadString(m_nCmdID)) return false;
  text.Replace('\t', ' ');
  text.Remove('\r');
  // Trimming before the search drops a newline at either end. "Open\n" is thus treated as a text
  // without a separator and does not yield an empty tip.
  text.Trim();
  if (text.IsEmpty()) return false;
  // The last newline separates the status text from the tip: "Open a file\nOpen" gives the status
  // text "Open a file" and the tip "Open". With "A\nB\nC" the tip is "C" and the status text keeps
  // "A\nB".
  int nl = text.ReverseFind('\n');
  if (nl < 0) {
    m_sTipText = text;
    return true;
  }
  m_sTipText = text.Mid(nl + 1);
  m_sTipText.Trim();
  m_sStatusText = text.Left(nl);
  m_sStatusText.Trim();
  return true;
}

bool CUiCommandItem::IsRarelyUsed() const {
  if (IsBasic()) return false;
  // The comparison is strict: with a threshold of 10, a share of 9 percent is rare and 10 percent
  // is not. While nothing has been counted the share is 0, so a command that is not basic is rare
  // unless the threshold is 0.
  return GetUsagePercent() < GetRarelyUsedPercent();
}

UINT CUiCommandItem::GetTotalUsage() const { return m_pOwner ? m_pOwner->m_nTotalUsage : 0; }
// Without an owner the answer is 10, the same value a new profile starts with.
UINT CUiCommandItem::GetRarelyUsedPercent() const { return m_pOwner ? m_pOwner->m_nRarelyUsedPercent : 10; }

// The threshold lives in the profile, so setting it through one item changes it for all items
// there. Values above 100 become 100, and an item without an owner ignores the call.
void CUiCommandItem::SetRarelyUsedPercent(UINT nPercent) {
  if (m_pOwner) m_pOwner->m_nRarelyUsedPercent = nPercent > 100 ? 100 : nPercent;
}

UINT CUiCommandItem::GetUsagePercent() const {
  UINT total = GetTotalUsage();
  // The zero test guards the division. The result is cut to a whole number: 1 use out of 3 gives
  // 33.
  return total == 0 ? 0 : (UINT)(m_nUsageCount * 100u) / total;
}

void CUiCommandItem::IncrementUsage() {
  // A new item carries kBasic, so its uses are not counted until SetBasic(false) has been called.
  if (IsBasic() || IsUsageFixed()) return;
  ++m_nUsageCount;
  // The total moves together with the item's count, because GetUsagePercent divides one by the
  // other.
  if (m_pOwner) ++m_pOwner->m_nTotalUsage;
  CheckUsageOverflow();
}

// Halves the total and the counts of all the profile's items shortly before the 32-bit total would
// wrap, which keeps their shares roughly equal. A total of 0xFFFFFFFE becomes 0x7FFFFFFF. Odd
// counts round down, 5 to 2, so the counts may add up to less than the total afterwards.
void CUiCommandItem::CheckUsageOverflow() {
  if (!m_pOwner || m_pOwner->m_nTotalUsage < 0xFFFFFFFEu) return;
  m_pOwner->m_nTotalUsage >>= 1;
  for (POSITION pos = m_pOwner->GetFirstCommandPosition(); pos;) m_pOwner->GetNextCommand(pos)->m_nUsageCount >>= 1;
}

// Leaves the profile's total alone; CUiCommandProfile::ResetUsageStatistics zeroes that itself
// after visiting the items.
void CUiCommandItem::ResetUsage() {
  if (!IsBasic() && !IsUsageFixed()) m_nUsageCount = 0;
}

bool CUiCommandItem::IsUsageSaved() const {
  // System ids already count as basic through IsFixedCommandId, so the separate test matters only
  // if a derived class overrides IsBasic.
  return !IsBasic() && !IsUsageFixed() && !IsTemporary() && !IsSystemCommandId(m_nCmdID) && m_nUsageCount != 0;
}

// Prefers the menu text, then the tip, then the tool bar text, and is empty if all three are.
CString CUiCommandItem::GetDisplayText() const {
  if (!m_sMenuText.IsEmpty()) return m_sMenuText;
  if (!m_sTipText.IsEmpty()) return m_sTipText;
  return m_sToolbarText;
}

void CUiCommandItem::OnSysColorChange() {
  // The item holds just an icon index, so the icon is looked up through the owner. Without an
  // owner or an icon the notice is dropped, and the three handlers below do the same.
  if (CUiCommandIcon* icon = m_pOwner ? m_pOwner->FindCommandIcon(m_nCmdID) : nullptr) icon->OnSysColorChange();
}
void CUiCommandItem::OnSettingChange(UINT a, LPCSTR b) {
  if (CUiCommandIcon* icon = m_pOwner ? m_pOwner->FindCommandIcon(m_nCmdID) : nullptr) icon->OnSettingChange(a, b);
}
void CUiCommandItem::OnDisplayChange(int a, int b, int c) {
  if (CUiCommandIcon* icon = m_pOwner ? m_pOwner->FindCommandIcon(m_nCmdID) : nullptr) icon->OnDisplayChange(a, b, c);
}
void CUiCommandItem::OnThemeChanged(WPARAM a, LPARAM b) {
  if (CUiCommandIcon* icon = m_pOwner ? m_pOwner->FindCommandIcon(m_nCmdID) : nullptr) icon->OnThemeChanged(a, b);
}

// Lets the target's update handler set this item's flags: the UI object passes its Enable,
// SetCheck, SetRadio and SetText calls on to the item.
bool CUiCommandItem::UpdateState(CCmdTarget* pTarget, int nIndex) {
  CUiCommandItemUI ui(this);
  ui.m_nID = m_nCmdID;
  ui.m_nIndex = (UINT)nIndex;
  ui.m_pOther = nullptr;
  // These ids are enabled without asking the target, so the call succeeds for them even when
  // pTarget is null.
  if (IsSystemCommandId(m_nCmdID) || (m_nCmdID >= 0xFF00 && m_nCmdID <= 0xFF09)) {
    Enable(true);
    return true;
  }
  // TRUE makes DoUpdate disable the command when the target has no handler for it.
  return pTarget && ui.DoUpdate(pTarget, TRUE);
}

bool CUiCommandItem::PostCommandToOwner(CWnd* pWnd, bool bSend) {
  if (!pWnd || !AfxHwndOf(pWnd)) return false;
  // An owned popup delivers to its owner. A child window has no owner, so its parent is used
  // instead; if neither exists, PostCommand gets a null handle and returns false.
  HWND target = ::GetWindow(pWnd->m_hWnd, GW_OWNER);
  if (!target) target = ::GetParent(pWnd->m_hWnd);
  return PostCommand(target, bSend);
}

bool CUiCommandItem::PostCommandToWindow(CWnd* pWnd, bool bSend) {
  return PostCommand(pWnd ? AfxHwndOf(pWnd) : nullptr, bSend);
}

bool CUiCommandItem::PostCommand(HWND hWnd, bool bSend) {
  if (!hWnd) return false;
  // Counted before delivery, so the use stays counted even if the message then fails.
  IncrementUsage();
  UINT msg = WM_COMMAND;
  LPARAM lParam = 0;
  if (IsSystemCommandId(m_nCmdID)) {
    msg = WM_SYSCOMMAND;
    POINT pt{};
    ::GetCursorPos(&pt);
    // WM_SYSCOMMAND carries the cursor's screen position in lParam, x in the low word and y in the
    // high word.
    lParam = MAKELPARAM(pt.x, pt.y);
  }
  // Sending returns before the announcement, which belongs to the posted path. True here means the
  // window procedure answered with a nonzero value, whereas for a posted command it means that the
  // message was queued.
  if (bSend) return ::SendMessage(hWnd, msg, m_nCmdID, lParam) != 0;
  // The record is filled and its message posted ahead of the command. Messages posted by one
  // thread to one window keep their order, so the receiver knows the menu text before the command
  // arrives.
  CommandAnnouncement& a = g_announcements[g_nNextAnnouncement];
  g_nNextAnnouncement = (g_nNextAnnouncement + 1) % kAnnouncementSlots;
  a.nCmdID = m_nCmdID;
  a.sMenuText = m_sMenuText;
  ::PostMessage(hWnd, GetAllMenuMessage(), m_nCmdID, (LPARAM)&a);
  return ::PostMessage(hWnd, msg, m_nCmdID, lParam) != FALSE;
}

void CUiCommandItemUI::Enable(BOOL bOn) {
  // Tells DoUpdate that the handler decided the state itself; otherwise DoUpdate would set it by
  // whether a handler exists.
  m_bEnableChanged = TRUE;
  if (m_pItem) m_pItem->Enable(bOn != FALSE);
}

void CUiCommandItemUI::SetCheck(int nCheck) {
  if (!m_pItem) return;
  // 0 removes the mark and 1 checks the item; other values, such as 2, make it indeterminate. As
  // the marks exclude one another, 0 also removes a radio mark.
  if (nCheck == 0 || nCheck == 1) m_pItem->SetCheck(nCheck != 0);
  else m_pItem->SetIndeterminate(true);
}

void CUiCommandItemUI::SetRadio(BOOL bOn) {
  if (m_pItem) m_pItem->SetRadio(bOn != FALSE);
}

void CUiCommandItemUI::SetText(LPCSTR lpszText) {
  // Writes into the stored item, so the text outlasts this update, and a later MergeFrom will not
  // replace it unless it is empty.
  if (m_pItem) m_pItem->m_sMenuText = lpszText ? lpszText : "";
}

// ---- profiles ----

CUiCommandProfile::~CUiCommandProfile() { DeleteAll(); }

// Frees the icons and items this profile owns. The name, the threshold and the usage total are
// untouched.
void CUiCommandProfile::DeleteAll() {
  for (int i = 0; i < m_icons.GetSize(); ++i) delete m_icons[i];
  m_icons.RemoveAll();
  for (POSITION pos = m_commands.GetStartPosition(); pos;) {
    UINT id;
    CUiCommandItem* item;
    m_commands.GetNextAssoc(pos, id, item);
    delete item;
  }
  m_commands.RemoveAll();
}

// Needs a position that is not null, and moves it on to the next entry, or to null after the last
// one.
CUiCommandItem* CUiCommandProfile::GetNextCommand(POSITION& pos) const {
  UINT id;
  CUiCommandItem* item = nullptr;
  m_commands.GetNextAssoc(pos, id, item);
  return item;
}

// The returned index is what an item stores in m_nIconIndex, so callers must not lose it.
int CUiCommandProfile::AddIcon(CUiCommandIcon* pIcon) { return (int)m_icons.Add(pIcon); }

bool CUiCommandProfile::SetupCommand(const CUiCommandItem& tmpl, bool bReplace, bool* pbCreated) {
  // Reset first, so that a failed call also reports that nothing was created. The return value
  // alone can't tell a new command from an existing one, as both give true.
  if (pbCreated) *pbCreated = false;
  if (!ValidId(tmpl.m_nCmdID)) return false;
  if (CUiCommandItem* existing = FindCommand(tmpl.m_nCmdID)) {
    if (bReplace) existing->UpdateFrom(tmpl);
    else existing->MergeFrom(tmpl);
    return true;
  }
  CUiCommandItem* item = CloneCommand(tmpl);
  // The clone came with the template's owner, and usage totals and icon lookups go through this
  // pointer. The icon index is kept as copied, so it must refer to this profile's icons.
  item->m_pOwner = this;
  m_commands.SetAt(item->m_nCmdID, item);
  if (pbCreated) *pbCreated = true;
  return true;
}

// True means the id was valid, even if no such command was registered; pbRemoved tells the two
// apart. The command's icon stays in the array until DeleteAll, so other items' indexes do not
// shift.
bool CUiCommandProfile::RemoveCommand(UINT nCmdID, bool* pbRemoved) {
  if (pbRemoved) *pbRemoved = false;
  if (!ValidId(nCmdID)) return false;
  CUiCommandItem* item = nullptr;
  if (m_commands.Lookup(nCmdID, item)) {
    delete item;
    m_commands.RemoveKey(nCmdID);
    if (pbRemoved) *pbRemoved = true;
  }
  return true;
}

void CUiCommandProfile::RemoveCommandsByFlags(DWORD dwMask, bool bExact) {
  // Ids are gathered first and removed afterwards, because removing entries during the walk would
  // invalidate the map position.
  CArray<UINT, UINT> doomed;
  for (POSITION pos = m_commands.GetStartPosition(); pos;) {
    CUiCommandItem* item = GetNextCommand(pos);
    // With bExact all bits of the mask must be set, though further flags may be too; otherwise one
    // of them is enough. For mask 0x50 and flags 0x10 the exact test fails and the other one
    // passes. A zero mask matches everything when exact and nothing otherwise.
    bool match = bExact ? (item->m_dwFlags & dwMask) == dwMask : (item->m_dwFlags & dwMask) != 0;
    if (match) doomed.Add(item->m_nCmdID);
  }
  for (int i = 0; i < doomed.GetSize(); ++i) RemoveCommand(doomed[i]);
}

// A nonzero id must be valid and still free, or the result is null. Zero asks for the highest free
// id from 65534 downwards: with 65534 and 65533 taken it is 65532. The profile owns the returned
// item.
CUiCommandItem* CUiCommandProfile::AllocateCommand(UINT nCmdID) {
  if (nCmdID != 0) {
    if (!ValidId(nCmdID) || FindCommand(nCmdID)) return nullptr;
  } else if (m_commands.IsEmpty()) {
    nCmdID = 65534;
  } else {
    for (UINT id = 65534; id >= 1 && nCmdID == 0; --id)
      if (!FindCommand(id)) nCmdID = id;
    if (nCmdID == 0) return nullptr;
  }
  if (!SetupCommand(CUiCommandItem(nCmdID), false)) return nullptr;
  return FindCommand(nCmdID);
}

CUiCommandItem* CUiCommandProfile::FindCommand(UINT nCmdID) const {
  CUiCommandItem* item = nullptr;
  if (!ValidId(nCmdID) || !m_commands.Lookup(nCmdID, item)) return nullptr;
  return item;
}

bool CUiCommandProfile::SetCommandIcon(UINT nCmdID, HICON hIcon, bool bCopy) {
  CUiCommandItem* item = FindCommand(nCmdID);
  if (!item) return false;
  if (!hIcon) {
    int removed = item->m_nIconIndex;
    if (removed < 0) return true;
    // Closing the gap in the array moves later icons down by one, so items pointing past it must
    // follow. If index 1 of 0, 1 and 2 is removed, the item that had 2 now has 1.
    delete m_icons[removed];
    m_icons.RemoveAt(removed);
    for (POSITION pos = m_commands.GetStartPosition(); pos;) {
      CUiCommandItem* other = GetNextCommand(pos);
      if (other->m_nIconIndex > removed) --other->m_nIconIndex;
    }
    item->m_nIconIndex = -1;
    return true;
  }
  if (item->m_nIconIndex < 0) item->m_nIconIndex = AddIcon(new CUiCommandIcon(hIcon, bCopy));
  else m_icons[item->m_nIconIndex]->AssignIcon(hIcon, bCopy);
  return true;
}

CUiCommandIcon* CUiCommandProfile::FindCommandIcon(UINT nCmdID) const {
  CUiCommandItem* item = FindCommand(nCmdID);
  if (!item || item->m_nIconIndex < 0) return nullptr;
  return m_icons[item->m_nIconIndex];  // an index outside the array throws, as the class library does
}

// Takes a list ended by 0. System and unregistered ids are skipped and turn the result false, but
// the others are still changed: for {100, 0xF020, 101, 0} with 100 and 101 registered, both are
// marked and the answer is false.
bool CUiCommandProfile::MarkBasicCommands(const UINT* pIds, bool bBasic) {
  if (!pIds) return false;
  bool all = true;
  for (const UINT* p = pIds; *p; ++p) {
    if (IsSystemCommandId(*p)) {
      all = false;
      continue;
    }
    CUiCommandItem* item = FindCommand(*p);
    if (!item) {
      all = false;
      continue;
    }
    item->SetBasic(bBasic);
  }
  return all;
}

void CUiCommandProfile::OnSysColorChange() {
  // Goes through the items rather than the icon array, so an icon that no item refers to is not
  // told.
  for (POSITION pos = m_commands.GetStartPosition(); pos;) GetNextCommand(pos)->OnSysColorChange();
}
void CUiCommandProfile::OnSettingChange(UINT a, LPCSTR b) {
  for (POSITION pos = m_commands.GetStartPosition(); pos;) GetNextCommand(pos)->OnSettingChange(a, b);
}
void CUiCommandProfile::OnDisplayChange(int a, int b, int c) {
  for (POSITION pos = m_commands.GetStartPosition(); pos;) GetNextCommand(pos)->OnDisplayChange(a, b, c);
}
void CUiCommandProfile::OnThemeChanged(WPARAM a, LPARAM b) {
  for (POSITION pos = m_commands.GetStartPosition(); pos;) GetNextCommand(pos)->OnThemeChanged(a, b);
}

void CUiCommandProfile::ResetUsageStatistics() {
  for (POSITION pos = m_commands.GetStartPosition(); pos;) GetNextCommand(pos)->ResetUsage();
  m_nTotalUsage = 0;
}

void CUiCommandProfile::Assign(const CUiCommandProfile& other) {
  // Needed for more than speed: DeleteAll below would destroy the source when both are the same
  // object.
  if (this == &other) return;
  m_sName = other.m_sName;
  m_nRarelyUsedPercent = other.m_nRarelyUsedPercent;
  m_nTotalUsage = other.m_nTotalUsage;
  DeleteAll();
  for (POSITION pos = other.m_commands.GetStartPosition(); pos;) {
    CUiCommandItem* item = CloneCommand(*other.GetNextCommand(pos));
    item->m_pOwner = this;
    m_commands.SetAt(item->m_nCmdID, item);
  }
  // Icons are copied in the source's order, which keeps the indexes copied with the items correct.
  for (int i = 0; i < other.m_icons.GetSize(); ++i) m_icons.Add(new CUiCommandIcon(*other.m_icons[i]));
}

// ---- the manager ----

CUiCommandManager::CUiCommandManager() { EnsureProfile(nullptr); }

// The window map needs no cleanup of its own, since it merely borrows the profile pointers freed
// here.
CUiCommandManager::~CUiCommandManager() {
  for (POSITION pos = m_profiles.GetStartPosition(); pos;) {
    CString name;
    void* p;
    m_profiles.GetNextAssoc(pos, name, p);
    delete (CUiCommandProfile*)p;
  }
}

namespace {
LPCSTR NameOf(LPCSTR lpszProfile) { return lpszProfile ? lpszProfile : "default"; }
}  // namespace

// The pointer is used after this lock has been released. That works because profiles are deleted
// only in the manager's destructor.
CUiCommandProfile* CUiCommandManager::GetProfile(LPCSTR lpszProfile) {
  CSingleLock lock(&m_lock, TRUE);
  void* p = nullptr;
  return m_profiles.Lookup(NameOf(lpszProfile), p) ? (CUiCommandProfile*)p : nullptr;
}

// Finds the profile, returns the failure value if there is none, and runs the profile's method
// with the lock held. It declares locals and returns, so it has to be the whole body of a function
// with a parameter named lpszProfile.
#define UI_FORWARD(failure, call)                                 \
  CUiCommandProfile* profile = GetProfile(lpszProfile);            \
  if (!profile) return failure;                                    \
  CSingleLock lock(&m_lock, TRUE);                                 \
  return profile->call;

bool CUiCommandManager::SetupCommand(LPCSTR lpszProfile, const CUiCommandItem& tmpl, bool bReplace, bool* pbCreated) {
  UI_FORWARD(false, SetupCommand(tmpl, bReplace, pbCreated))
}
bool CUiCommandManager::RemoveCommand(LPCSTR lpszProfile, UINT nCmdID, bool* pbRemoved) {
  UI_FORWARD(false, RemoveCommand(nCmdID, pbRemoved))
}
bool CUiCommandManager::RemoveCommandsByFlags(LPCSTR lpszProfile, DWORD dwMask, bool bExact) {
  // Written out because the profile's method returns nothing, which the macro's return statement
  // could not pass on.
  CUiCommandProfile* profile = GetProfile(lpszProfile);
  if (!profile) return false;
  CSingleLock lock(&m_lock, TRUE);
  profile->RemoveCommandsByFlags(dwMask, bExact);
  return true;
}
CUiCommandItem* CUiCommandManager::AllocateCommand(LPCSTR lpszProfile, UINT nCmdID) {
  UI_FORWARD(nullptr, AllocateCommand(nCmdID))
}
CUiCommandItem* CUiCommandManager::FindCommand(LPCSTR lpszProfile, UINT nCmdID) {
  UI_FORWARD(nullptr, FindCommand(nCmdID))
}
bool CUiCommandManager::IsCommandRegistered(LPCSTR lpszProfile, UINT nCmdID) {
  return FindCommand(lpszProfile, nCmdID) != nullptr;
}
bool CUiCommandManager::SetCommandIcon(LPCSTR lpszProfile, UINT nCmdID, HICON hIcon, bool bCopy) {
  UI_FORWARD(false, SetCommandIcon(nCmdID, hIcon, bCopy))
}
CUiCommandIcon* CUiCommandManager::FindCommandIcon(LPCSTR lpszProfile, UINT nCmdID) {
  UI_FORWARD(nullptr, FindCommandIcon(nCmdID))
}
HICON CUiCommandManager::GetCommandIconHandle(LPCSTR lpszProfile, UINT nCmdID) {
  CUiCommandIcon* icon = FindCommandIcon(lpszProfile, nCmdID);
  return icon ? icon->GetIcon(true) : nullptr;
}
bool CUiCommandManager::RegisterMenuResource(LPCSTR lpszProfile, UINT nResourceID, bool bReplace, bool bLoadTexts) {
  UI_FORWARD(false, RegisterMenuResource(nResourceID, bReplace, bLoadTexts))
}
bool CUiCommandManager::RegisterMenu(LPCSTR lpszProfile, HMENU hMenu, bool bReplace, bool bRecursive,
                                     bool bLoadTexts) {
  UI_FORWARD(false, RegisterMenu(hMenu, bReplace, bRecursive, bLoadTexts))
}
bool CUiCommandManager::RegisterToolBarResource(LPCSTR lpszProfile, LPCSTR lpszResourceName, UINT** ppIds,
                                                int* pnCount, bool bReplace, bool bLoadTexts,
                                                COLORREF clrTransparent) {
  UI_FORWARD(false, RegisterToolBarResource(lpszResourceName, ppIds, pnCount, bReplace, bLoadTexts, clrTransparent))
}
bool CUiCommandManager::RegisterToolBarResource(LPCSTR lpszProfile, UINT nResourceID, UINT** ppIds, int* pnCount,
                                                bool bReplace, bool bLoadTexts, COLORREF clrTransparent) {
  // MAKEINTRESOURCE packs the number into a string pointer, so both overloads share one path.
  return RegisterToolBarResource(lpszProfile, MAKEINTRESOURCE(nResourceID), ppIds, pnCount, bReplace, bLoadTexts,
                                 clrTransparent);
}
bool CUiCommandManager::RegisterToolBar(LPCSTR lpszProfile, CToolBarCtrl* pToolBar, bool bReplace, bool bLoadTexts) {
  UI_FORWARD(false, RegisterToolBar(pToolBar, bReplace, bLoadTexts))
}
bool CUiCommandManager::MarkBasicCommands(LPCSTR lpszProfile, const UINT* pIds, bool bBasic) {
  UI_FORWARD(false, MarkBasicCommands(pIds, bBasic))
}
bool CUiCommandManager::ArchiveProfile(LPCSTR lpszProfile, CArchive& ar) {
  UI_FORWARD(false, Serialize(ar))
}
bool CUiCommandManager::SerializeToRegistry(LPCSTR lpszProfile, LPCSTR lpszCompany, LPCSTR lpszProduct, bool bSave) {
  UI_FORWARD(false, SerializeToRegistry(lpszCompany, lpszProduct, bSave))
}
bool CUiCommandManager::ResetUsageStatistics(LPCSTR lpszProfile) {
  CUiCommandProfile* profile = GetProfile(lpszProfile);
  if (!profile) return false;
  CSingleLock lock(&m_lock, TRUE);
  profile->ResetUsageStatistics();
  return true;
}
#undef UI_FORWARD

// An existing profile is kept under its name. pProfile is taken over only if the name is new, and
// is later deleted by the manager, so it must come from new; otherwise it stays with the caller.
// FindProfileName reports the profile's own m_sName, which should therefore match the name given
// here.
bool CUiCommandManager::EnsureProfile(LPCSTR lpszProfile, HWND hWnd, CUiCommandProfile* pProfile) {
  CSingleLock lock(&m_lock, TRUE);
  LPCSTR name = NameOf(lpszProfile);
  void* p = nullptr;
  if (!m_profiles.Lookup(name, p)) m_profiles.SetAt(name, pProfile ? pProfile : new CUiCommandProfile(name));
  if (hWnd) AttachWindow(name, hWnd);
  return true;
}

bool CUiCommandManager::AttachWindow(LPCSTR lpszProfile, HWND hWnd) {
  CSingleLock lock(&m_lock, TRUE);
  if (!hWnd) return false;
  CUiCommandProfile* profile = GetProfile(lpszProfile);
  if (!profile) return false;
  void* p = nullptr;
  // The first attachment stays: attaching the window to another profile changes nothing yet
  // returns true. To move a window, call DetachWindow first.
  if (!m_windows.Lookup(hWnd, p)) m_windows.SetAt(hWnd, profile);
  return true;
}

bool CUiCommandManager::DetachWindow(HWND hWnd) {
  CSingleLock lock(&m_lock, TRUE);
  if (!hWnd) return false;
  // Windows may reuse a handle, so a leftover entry would tie a later window to this profile.
  // Removing a handle that was not attached also returns true.
  m_windows.RemoveKey(hWnd);
  return true;
}

LPCSTR CUiCommandManager::FindProfileName(HWND hWnd) {
  CSingleLock lock(&m_lock, TRUE);
  // Starts at the window itself, so its own attachment beats that of a parent. For a popup
  // GetParent gives the owner, which lets it find the profile of the window that opened it.
  for (; hWnd; hWnd = ::GetParent(hWnd)) {
    void* p = nullptr;
    if (m_windows.Lookup(hWnd, p)) return ((CUiCommandProfile*)p)->m_sName;
  }
  // Null can be passed straight to the other methods, which read it as the default profile.
  return nullptr;
}

// The lock is held for the whole walk, so the callback must not add profiles to the map. Being
// defined in this source file, the template is usable only here.
template <class Call>
void CUiCommandManager::ForEachProfile(Call call) {
  CSingleLock lock(&m_lock, TRUE);
  for (POSITION pos = m_profiles.GetStartPosition(); pos;) {
    CString name;
    void* p;
    m_profiles.GetNextAssoc(pos, name, p);
    call((CUiCommandProfile*)p);
  }
}

void CUiCommandManager::OnSysColorChange() {
  ForEachProfile([](CUiCommandProfile* p) { p->OnSysColorChange(); });
}
void CUiCommandManager::OnSettingChange(UINT a, LPCSTR b) {
  ForEachProfile([&](CUiCommandProfile* p) { p->OnSettingChange(a, b); });
}
void CUiCommandManager::OnDisplayChange(int a, int b, int c) {
  ForEachProfile([&](CUiCommandProfile* p) { p->OnDisplayChange(a, b, c); });
}
void CUiCommandManager::OnThemeChanged(WPARAM a, LPARAM b) {
  ForEachProfile([&](CUiCommandProfile* p) { p->OnThemeChanged(a, b); });
}

// ---- the holder ----

namespace {
CUiCommandManagerHolder& Holder() {
  // Built on first use, which also creates the manager and its default profile, and destroyed at
  // program exit.
  static CUiCommandManagerHolder holder;
  return holder;
}
}  // namespace

CUiCommandManager* GetCommandManager() { return Holder().GetManager(); }

bool CUiCommandManagerHolder::OnSysColorChange(CWnd* pWnd) {
  // The system tells many windows of the same change; this test keeps the profiles from handling
  // it once per window. The result says whether the notice was passed on.
  if (!CUiPaintManagerHolder::IsNotificationSource(pWnd)) return false;
  GetCommandManager()->OnSysColorChange();
  return true;
}
void CUiCommandManagerHolder::OnSettingChange(CWnd* pWnd, UINT a, LPCSTR b) {
  if (CUiPaintManagerHolder::IsNotificationSource(pWnd)) GetCommandManager()->OnSettingChange(a, b);
}
void CUiCommandManagerHolder::OnDisplayChange(CWnd* pWnd, int a, int b, int c) {
  if (CUiPaintManagerHolder::IsNotificationSource(pWnd)) GetCommandManager()->OnDisplayChange(a, b, c);
}
void CUiCommandManagerHolder::OnThemeChanged(CWnd* pWnd, WPARAM a, LPARAM b) {
  if (CUiPaintManagerHolder::IsNotificationSource(pWnd)) GetCommandManager()->OnThemeChanged(a, b);
}

void RelaySystemChange(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CUiPaintManagerHolder& paint = GetPaintManagerHolder();
  switch (message) {
    case WM_SYSCOLORCHANGE:
      paint.OnSysColorChange(pWnd);
      CUiCommandManagerHolder::OnSysColorChange(pWnd);
      break;
    case WM_SETTINGCHANGE:
      paint.OnSettingChange(pWnd, (UINT)wParam, (LPCSTR)lParam);
      CUiCommandManagerHolder::OnSettingChange(pWnd, (UINT)wParam, (LPCSTR)lParam);
      break;
    case WM_DISPLAYCHANGE:
      // wParam holds the colour depth, and lParam the width in its low word and the height in its
      // high word: 0x04380780 is 1920 by 1080.
      paint.OnDisplayChange(pWnd, (int)wParam, LOWORD(lParam), HIWORD(lParam));
      CUiCommandManagerHolder::OnDisplayChange(pWnd, (int)wParam, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_THEMECHANGED:
      paint.OnThemeChanged(pWnd, wParam, lParam);
      CUiCommandManagerHolder::OnThemeChanged(pWnd, wParam, lParam);
      break;
  }
}
