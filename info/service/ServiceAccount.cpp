/*
 * Holds the login, the item rights and the report site of the information service in one object
 * shared by the whole program. The rights and named values sit in maps without a lock, so they
 * belong to the UI thread; the report site is written and copied out under m_lock.
 * SetLoginPassword stores the password when a login is sent, and RevealPassword gives it out only
 * after SetLogin has marked the login as accepted. The service answer map at the end is separate
 * and owns the column arrays put into it.
 */
#include "info/service/ServiceAccount.h"

#include "info/service/ServiceText.h"
#include "market/CommSiteSettings.h"

namespace {

// The flag tells a missing name from a stored 0, since both return 0.
int FirstValue(const CMapStringToPtr& map, const CString& name, bool* found) {
  void* record = nullptr;
  *found = map.Lookup(name, record) != FALSE;
  return *found && record ? *static_cast<int*>(record) : 0;
}

// The map holds bare pointers, so each integer is deleted here; RemoveAll then drops the entries
// that still point at them.
void FreeRecords(CMapStringToPtr& map) {
  POSITION pos = map.GetStartPosition();
  while (pos) {
    CString key;
    void* record = nullptr;
    map.GetNextAssoc(pos, key, record);
    delete static_cast<int*>(record);
  }
  map.RemoveAll();
}

// A known name is overwritten in place; a plain SetAt would replace the pointer and leak the old
// integer.
void PutRecord(CMapStringToPtr& map, const CString& name, int value) {
  void* record = nullptr;
  if (map.Lookup(name, record)) {
    *static_cast<int*>(record) = value;
    return;
  }
  map.SetAt(name, new int(value));
}

}  // namespace

CServiceAccount::CServiceAccount() = default;

CServiceAccount::~CServiceAccount() { ClearMaps(); }

CServiceAccount& GetServiceAccount() {
  static CServiceAccount account;
  return account;
}

void CServiceAccount::ClearMaps() {
  FreeRecords(m_namedRights);
  FreeRecords(m_namedValues);
  m_idRights.RemoveAll();
  m_names.RemoveAll();
}

// The login flag, user name, scrambled password and information date stay as they are; ClearLogin
// handles the first three.
void CServiceAccount::Reset() {
  ClearMaps();
  std::lock_guard<std::mutex> hold(m_lock);
  m_nDepartNo = 0;
  m_byItemListActive = 0;
  m_nHeadOfficeDepart = 0;
  m_strRank2.Empty();
  m_strRank3.Empty();
  m_strUserNo.Empty();
  m_nSearchTopCount = 0;
  m_strUrl.Empty();
  m_nStockCount = m_nTopCount = m_nGsggCount = m_nGsggTopCount = 0;
  m_strSearchUrl.Empty();
  m_nClickA = m_nClickB = 1;
}

// Denied is the default: only an active list with a nonzero right for the item gives 0. A missing
// item, a stored 0 or an inactive list gives 1.
int CServiceAccount::IsItemDenied(int itemId) const {
  void* value = nullptr;
  if (m_byItemListActive && m_idRights.Lookup((void*)(INT_PTR)itemId, value) && value) return 0;
  return 1;
}

int CServiceAccount::IsNamedItemDenied(const CString& name) const {
  bool found = false;
  if (m_byItemListActive && FirstValue(m_namedRights, name, &found) != 0) return 0;
  return 1;
}

// An unknown name counts as 1, the opposite of what a missing right means in IsNamedItemDenied.
int CServiceAccount::GetNamedValue(const CString& name) const {
  bool found = false;
  const int value = FirstValue(m_namedValues, name, &found);
  return found ? value : 1;
}

// The first name decides whether the item is looked up at all. If it is unknown, or the list is
// inactive, the answer is 1; otherwise the item's stored value, or 0 when it has none.
int CServiceAccount::GetNamedItemValue(const CString& name, const CString& itemName) const {
  bool found = false;
  FirstValue(m_namedValues, name, &found);
  if (!found || !m_byItemListActive) return 1;
  bool item = false;
  const int value = FirstValue(m_namedRights, itemName, &item);
  return item ? value : 0;
}

void CServiceAccount::SetNamedItemRight(const CString& name, int value) { PutRecord(m_namedRights, name, value); }
// The number itself is stored in the pointer, so this map owns no memory and ClearMaps can simply
// empty it.
void CServiceAccount::SetItemRight(int itemId, int value) { m_idRights.SetAt((void*)(INT_PTR)itemId, (void*)(INT_PTR)value); }
void CServiceAccount::SetNamedValue(const CString& name, int value) { PutRecord(m_namedValues, name, value); }

CServiceAccount::ReportSite CServiceAccount::GetReportSite(int mode) const {
  std::lock_guard<std::mutex> hold(m_lock);
  ReportSite site;
  site.url = m_strUrl;
  site.searchUrl = m_strSearchUrl;
  site.stockCount = mode == 2 ? m_nGsggCount : m_nStockCount;
  site.topCount = mode == 2 ? m_nGsggTopCount : m_nTopCount;
  site.searchTopCount = m_nSearchTopCount;
  return site;
}

// One lock covers all the fields, so a reader never gets a new address with old limits.
void CServiceAccount::SetReportSite(const CString& url, const CString& searchUrl, int stockCount, int topCount,
                                    int gsggCount, int gsggTopCount, int searchTopCount) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_strUrl = url;
  m_strSearchUrl = searchUrl;
  m_nStockCount = stockCount;
  m_nTopCount = topCount;
  m_nGsggCount = gsggCount;
  m_nGsggTopCount = gsggTopCount;
  m_nSearchTopCount = searchTopCount;
}

void CServiceAccount::SetLogin(const CString& user, const CString& userName, int depart, int headOffice,
                               const CString& rank) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_strUserNo = user;
  m_strUserName = userName;
  m_nDepartNo = depart;
  m_nHeadOfficeDepart = headOffice;
  CStringArray parts;
  SplitByString(rank, parts, "|");
  // The first part of the rank is not kept: "1|2|3" leaves "2" and "3", and "1" leaves both texts
  // empty.
  m_strRank2 = parts.GetSize() > 1 ? parts[1] : CString();
  m_strRank3 = parts.GetSize() > 2 ? parts[2] : CString();
  m_bLoggedIn = TRUE;
}

void CServiceAccount::SetLoginPassword(const CString& password) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_strScrambledPassword = password.IsEmpty() ? CString() : ScrambleText(password);
}

// Ranks, rights, head-office department and report site survive this call.
void CServiceAccount::ClearLogin() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_bLoggedIn = FALSE;
  m_strUserNo.Empty();
  m_strUserName.Empty();
  m_strScrambledPassword.Empty();
  m_nDepartNo = 0;
}

CString CServiceAccount::GetUserNo() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_strUserNo;
}

CString CServiceAccount::GetUserName() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_strUserName;
}

CString CServiceAccount::RevealPassword() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_bLoggedIn && !m_strScrambledPassword.IsEmpty() ? UnscrambleText(m_strScrambledPassword) : CString();
}

// The base class frees only its own entries, so the arrays must be deleted before it is destroyed.
CServiceAnswerMap::~CServiceAnswerMap() { DeleteMapObjects(*this); }

// The array stays the map's property and is gone once DeleteMapObjects runs.
const CStringArray* CServiceAnswerMap::Column(LPCSTR name) const {
  void* column = nullptr;
  return Lookup(name, column) ? static_cast<const CStringArray*>(column) : nullptr;
}

// Every value must be a CStringArray made with new; the integer maps of the account need
// FreeRecords, since the cast cannot tell them apart.
void DeleteMapObjects(CMapStringToPtr& map) {
  POSITION pos = map.GetStartPosition();
  while (pos) {
    CString key;
    void* column = nullptr;
    map.GetNextAssoc(pos, key, column);
    delete static_cast<CStringArray*>(column);
  }
  map.RemoveAll();
}
