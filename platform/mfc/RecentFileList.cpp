/*
 * Keeps a fixed number of path names, newest first, and makes the text that shows one. Add and
 * Remove shift names between slots so that the used ones stay together at the front; an empty slot
 * is an unused entry, which GetDisplayName refuses. The global pointer is only stored, with no
 * ownership taken.
 */
#include "mfc/RecentFileList.h"

#include <algorithm>

#include "win32/Windows.h"

namespace {
CRecentFileList* g_pRecentFileList = nullptr;
}

CRecentFileList* AfxGetRecentFileList() { return g_pRecentFileList; }
void AfxSetRecentFileList(CRecentFileList* pList) { g_pRecentFileList = pList; }

CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_nStart(nStart),
      m_strSectionName(lpszSection ? lpszSection : ""),
      m_strEntryFormat(lpszEntryFormat ? lpszEntryFormat : ""),
      m_nMaxDisplayLength(nMaxDispLen),
      m_nSize(nSize < 0 ? 0 : nSize) {
  m_arrNames.SetSize(m_nSize);
}

void CRecentFileList::Add(LPCSTR lpszPathName) {
  if (m_nSize == 0 || lpszPathName == nullptr || *lpszPathName == 0) return;
  // Without a match the last slot counts as found, so the oldest name drops out: from A, B, C, D,
  // adding C gives C, A, B, D, while adding E gives E, A, B, C.
  int found = m_nSize - 1;
  for (int i = 0; i < m_nSize; ++i)
    if (m_arrNames[i].CompareNoCase(lpszPathName) == 0) {
      found = i;
      break;
    }
  for (int i = found; i > 0; --i) m_arrNames[i] = m_arrNames[i - 1];
  m_arrNames[0] = lpszPathName;
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nSize) return;
  for (int i = nIndex; i < m_nSize - 1; ++i) m_arrNames[i] = m_arrNames[i + 1];
  m_arrNames[m_nSize - 1].Empty();
}

// With a limit of 30, a longer path becomes its first 3 characters, three dots and its last 24.
// With bAtLeastName, a name of 26 or more characters is shown alone and whole.
BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const {
  if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[nIndex].IsEmpty()) return FALSE;
  const CString& path = m_arrNames[nIndex];
  // Without a separator this is -1, which leaves folder empty and name the whole path.
  const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  const CString folder = path.Left(slash + 1);
  const CString name = path.Mid(slash + 1);
  CString cur = lpszCurDir ? CString(lpszCurDir, nCurDir) : CString();
  // folder ends in its separator, so the current folder needs one too before they can compare
  // equal.
  if (!cur.IsEmpty() && cur[cur.GetLength() - 1] != '\\') cur += '\\';
  if (!cur.IsEmpty() && folder.CompareNoCase(cur) == 0) {
    strName = name;
  } else if (m_nMaxDisplayLength > 0 && path.GetLength() > m_nMaxDisplayLength) {
    // Keep the drive, then "...", then as much of the tail as fits.
    if (bAtLeastName && name.GetLength() + 4 >= m_nMaxDisplayLength)
      strName = name;
    else
      strName = path.Left(3) + "..." + path.Right(m_nMaxDisplayLength - 6);
  } else {
    strName = path;
  }
  return TRUE;
}
