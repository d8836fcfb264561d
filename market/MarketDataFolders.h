#pragma once
// Folder and file names of one market's data below a data root.
#include "mfc/Afx.h"

class CMarketDataFolders {
 public:
  explicit CMarketDataFolders(SHORT marketType = 0) : m_nType(marketType) {}

  // "SHASE" / "上海市场" and the like; other markets by their type in decimal.
  CString GetMarketFolderName(BOOL ascii) const;
  // The folder name followed by "时时" (mode 0) or "盘后" (mode 1).
  CString GetMarketModeName(int mode) const;
  // Creates the folder and names the market's five files in it.
  void SetFileFolder(LPCSTR folder);
  void SetDataRoot(LPCSTR root, BOOL ascii);
  // Folder and extension of a data kind; 0 with an empty folder for other kinds.
  int GetDataKindFolder(int dataKind, CString& folder, CString& extension) const;

  enum Folder { TEND, MIN, DAY, WEEK, MONTH, TRACE, PANHOU_TEND, PANHOU_MIN, PANHOU_DAY, BASE, FOLDER_COUNT };
  enum File { NOW, TRACE_FILE, INFO, MINUTE, NEWS, FILE_COUNT };

  SHORT m_nType;
  CString m_strFileFolder;
  CString m_strFiles[FILE_COUNT];
  CString m_strRoot;
  CString m_strFolders[FOLDER_COUNT];
  CString m_strIndexFile;  // "shacdp.dat" of the non-ASCII layout
};

// Appends "\" to a text that is not empty and does not end with one.
void AppendBackslashString(CString& text);
