/*
 * Wraps the Windows open and save dialogs around one OPENFILENAME. The constructor points that
 * structure at the object's own buffers and strings, DoModal lets the system fill them in, and the
 * getters then cut the chosen path apart using the offsets the system left.
 */
#include "mfc/FileDialog.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd, DWORD dwSize)
    : CDialog((UINT)0, pParentWnd), m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_szFileName{}, m_szFileTitle{} {
  m_ofn.lStructSize = dwSize ? dwSize : (DWORD)sizeof m_ofn;
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  if (lpszDefExt) {
    m_strDefExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_strDefExt;
  }
  if (lpszFileName) {
    // The buffer starts zeroed and its last byte is never written, so a name cut short still ends
    // in NUL.
    strncpy(m_szFileName, lpszFileName, sizeof m_szFileName - 1);
  }
  if (lpszFilter) {
    // The NUL-separated form; the string keeps its own terminator after the last NUL.
    m_strFilter = lpszFilter;
    int n = m_strFilter.GetLength();
    char* p = m_strFilter.GetBuffer(n + 1);
    for (int i = 0; i < n; ++i)
      if (p[i] == '|') p[i] = '\0';
    p[n] = '\0';  // a second terminator, so a filter without "||" still ends
    // The length is given because the text now holds NULs: "Text|*.txt" has n = 10 and becomes 11
    // characters, ending in two NULs with the string's own.
    m_strFilter.ReleaseBuffer(n + 1);
    m_ofn.lpstrFilter = m_strFilter;
  }
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
  BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
  // A failed dialog also comes back as IDCANCEL, just like a cancelled one.
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return m_ofn.lpstrFile; }

CString CFileDialog::GetFileName() const {
  CString path = m_ofn.lpstrFile;
  return m_ofn.nFileOffset <= (WORD)path.GetLength() ? path.Mid(m_ofn.nFileOffset) : CString();
}

CString CFileDialog::GetFileExt() const {
  CString path = m_ofn.lpstrFile;
  if (m_ofn.nFileExtension == 0 || m_ofn.nFileExtension > (WORD)path.GetLength()) return CString();
  return path.Mid(m_ofn.nFileExtension);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // Only the last dot counts: "a.tar.gz" gives "a.tar".
  return dot >= 0 ? name.Left(dot) : name;
}
