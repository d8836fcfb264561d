/*
 * Derives the folder and file names of one market's data from its type number. SetFileFolder
 * builds the five file names and is the one step that asks for a folder to be created; SetDataRoot
 * only composes the ten folder texts. GetDataKindFolder reads what SetDataRoot stored, so before
 * that call it reports success with an empty folder.
 */
#include "market/MarketDataFolders.h"

#include "foundation/ProgramPaths.h"

void AppendBackslashString(CString& text) {
  if (!text.IsEmpty() && text[text.GetLength() - 1] != '\\') text += '\\';
}

CString CMarketDataFolders::GetMarketFolderName(BOOL ascii) const {
  // Masking drops the lowest four bits, so 0x1101 shares the folder of 0x1100. The default case
  // prints the unmasked type, so 0x5401 becomes "21505".
  switch (m_nType & 0xFFF0) {
    case 0x1100: return ascii ? "SHASE" : "上海市场";
    case 0x1200: return ascii ? "SZNSE" : "深证市场";
    case 0x1400: return "指数板块";
    case 0x4000: return "期货市场";
    default: {
      CString name;
      name.Format("%i", (int)m_nType);
      return name;
    }
  }
}

CString CMarketDataFolders::GetMarketModeName(int mode) const {
  const CString name = GetMarketFolderName(FALSE);
  if (mode == 0) return name + "时时";
  if (mode == 1) return name + "盘后";
  return name;
}

void CMarketDataFolders::SetFileFolder(LPCSTR folder) {
  m_strFileFolder = folder ? folder : "";
  AppendBackslashString(m_strFileFolder);
  CreatePathFolders(m_strFileFolder, TRUE);
  // The order must follow enum File, whose values index m_strFiles. Type 0x1100 gives
  // "4352Now.dat".
  static const char* const kNames[FILE_COUNT] = {"Now.dat", "Trace.dat", "info.dat", "Minute.dat", "News.txt"};
  for (int i = 0; i < FILE_COUNT; ++i) m_strFiles[i].Format("%s%i%s", (LPCSTR)m_strFileFolder, (int)m_nType, kNames[i]);
}

void CMarketDataFolders::SetDataRoot(LPCSTR root, BOOL ascii) {
  m_strRoot = root ? root : "";
  AppendBackslashString(m_strRoot);
  const CString market = GetMarketFolderName(ascii);
  // The order must follow enum Folder, because GetDataKindFolder picks folders by those values.
  static const char* const kFolders[FOLDER_COUNT] = {"tend",         "min",         "day",        "week", "month",
                                                     "Trace",        "panhou\\tend", "panhou\\min", "panhou\\day", "base"};
  for (int i = 0; i < FOLDER_COUNT; ++i)
    m_strFolders[i].Format("%s%s\\%s\\", (LPCSTR)m_strRoot, (LPCSTR)market, kFolders[i]);
  // With ascii set, the index file keeps whatever name it had before.
  if (!ascii) m_strIndexFile.Format("%s%s\\%s", (LPCSTR)m_strRoot, (LPCSTR)market, "shacdp.dat");
}

int CMarketDataFolders::GetDataKindFolder(int dataKind, CString& folder, CString& extension) const {
  switch (dataKind) {
    case 16: case 32: case 128: case 144: case 160: folder = m_strFolders[DAY], extension = ".day"; return 1;
    case 48: case 64: case 80: case 96: case 112: folder = m_strFolders[MIN], extension = ".nmn"; return 1;
    case 772: case 777: folder = m_strFolders[TEND], extension = ".ten"; return 1;
    case 1540: folder = m_strFolders[TRACE], extension = ".tra"; return 1;
    case 1541: folder = m_strFolders[TRACE], extension = ".tri"; return 1;
    // The extension is left as the caller passed it.
    default: folder.Empty(); return 0;
  }
}
