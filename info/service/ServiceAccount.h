#pragma once
// The one record of the information-service account for the whole run: what the service said
// about the user at login (numbers, department, rank), the rights to information items, and the
// research-report site with its limits. Written on the UI thread; the report fetcher's worker
// reads the site and its limits, so those go through the lock.
#include "mfc/Afx.h"

#include <mutex>

class CServiceAccount {
 public:
  CServiceAccount();
  ~CServiceAccount();
  CServiceAccount(const CServiceAccount&) = delete;
  CServiceAccount& operator=(const CServiceAccount&) = delete;

  void Reset();
  void ClearMaps();
  BOOL IsInDepartment(int value) const { return value == m_nDepartNo; }
  BOOL IsHeadOfficeUser() const { return m_nDepartNo == m_nHeadOfficeDepart; }
  BOOL IsHeadOfficeDepartment(int value) const { return value == m_nHeadOfficeDepart; }
  int IsItemDenied(int itemId) const;
  int IsNamedItemDenied(const CString& name) const;
  int GetNamedValue(const CString& name) const;
  int GetNamedItemValue(const CString& name, const CString& itemName) const;
  BYTE GetItemListActive() const { return m_byItemListActive; }
  void SetItemListActive(BYTE value) { m_byItemListActive = value; }
  // The rights maps, as the information tree fills them.
  void SetNamedItemRight(const CString& name, int value);
  void SetItemRight(int itemId, int value);
  void SetNamedValue(const CString& name, int value);

  // The research-report site and its limits (copies, under the lock).
  struct ReportSite {
    CString url, searchUrl;
    int stockCount = 0, topCount = 0, searchTopCount = 0;
  };
  ReportSite GetReportSite(int mode) const;
  // Announcements (mode 2) have limits of their own.
  void SetReportSite(const CString& url, const CString& searchUrl, int stockCount, int topCount, int gsggCount,
                     int gsggTopCount, int searchTopCount);

  // The login: user number and name, department. The password is kept only scrambled.
  void SetLogin(const CString& user, const CString& userName, int depart, int headOffice, const CString& rank);
  void SetLoginPassword(const CString& password);
  void ClearLogin();
  BOOL IsLoggedIn() const { return m_bLoggedIn; }
  CString GetUserNo() const;
  CString GetUserName() const;
  // The password in clear for the one caller that must send it; empty when not logged in.
  CString RevealPassword() const;
  int GetDepartNo() const { return m_nDepartNo; }
  int GetHeadOfficeDepart() const { return m_nHeadOfficeDepart; }
  int GetInfoDate() const { return m_nInfoDate; }
  void SetInfoDate(int date) { m_nInfoDate = date; }

 private:
  mutable std::mutex m_lock;  // the strings and the report limits
  BYTE m_byItemListActive = 0;
  CMapStringToPtr m_namedRights;
  CMapPtrToPtr m_idRights;
  CMapStringToPtr m_namedValues;
  CMapStringToString m_names;
  int m_nDepartNo = 0;
  int m_nInfoDate = 0;
  int m_nHeadOfficeDepart = 0;
  CString m_strRank2, m_strRank3;
  CString m_strUserNo, m_strUserName;
  CString m_strScrambledPassword;
  BOOL m_bLoggedIn = FALSE;
  int m_nSearchTopCount = 0;
  CString m_strUrl, m_strSearchUrl;
  int m_nStockCount = 0, m_nTopCount = 0, m_nGsggCount = 0, m_nGsggTopCount = 0;
  int m_nClickA = 1, m_nClickB = 1;
};

CServiceAccount& GetServiceAccount();

// A service answer parsed into column name -> array of the rows' texts (10 buckets).
class CServiceAnswerMap : public CMapStringToPtr {
 public:
  CServiceAnswerMap() { InitHashTable(10); }
  ~CServiceAnswerMap();
  // The values of a column, null when the answer lacks it.
  const CStringArray* Column(LPCSTR name) const;
};
// Deletes every array of such a map and empties it.
void DeleteMapObjects(CMapStringToPtr& map);

// The class of an information item: the top four bits of its 32-bit kind field.
inline DWORD GetInfoItemClassBits(DWORD kind) { return kind & 0xF0000000u; }
