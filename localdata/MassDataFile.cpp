/*
 * Ties a market's intraday cache file to its stock list. The list holds the file object in
 * m_pMassFile and the locators in m_massCache, which the object reaches through m_pCodeMap. Load
 * opens the file if needed, then loads the directory.
 */
#include "localdata/MassDataFile.h"

#include "market/CodeListFile.h"

CMassDataFile::CMassDataFile(CStockList* list, BOOL rebuild) {
  if (list == nullptr) return;
  m_pCodeMap = &list->m_massCache;
  Open(GetMarketFileName(list, "fen", TRUE), rebuild);
}

int CMassDataFile::Attach(CStockList* list, BOOL rebuild) {
  if (list == nullptr) return 0;
  m_pCodeMap = &list->m_massCache;
  auto* current = static_cast<CMassDataFile*>(list->m_pMassFile);
  if (current && current->IsOpen() && current->IsReady(nullptr)) return 1;
  return Open(GetMarketFileName(list, "fen", TRUE), rebuild);
}

int CMassDataFile::Load(CStockList* list, BOOL rebuild) {
  if (list == nullptr) return 0;
  if (!IsOpen()) Attach(list, rebuild);
  CodeIndexHeader expected{CODE_INDEX_MAGIC, list->m_info.nDate, CODE_INDEX_VERSION, 0};
  return LoadDirectory(&expected, list->m_pStocks, rebuild);
}

// Ready means that the map has entries; the code passed in is not looked up.
int CMassDataFile::IsReady(const CodeInfo*) { return m_pCodeMap && m_pCodeMap->GetCount() > 0 ? 1 : 0; }

CMassDataFile* GetMassDataFile(CStockList* list) {
  if (list == nullptr) return nullptr;
  auto* file = static_cast<CMassDataFile*>(list->m_pMassFile);
  if (file == nullptr) {
    file = new CMassDataFile;
    // Attached before loading, so later calls return this object even if the load failed.
    list->m_pMassFile = file;
    DeleteStaleMassFile(list);
    file->Load(list, FALSE);
  }
  return file;
}

void ReleaseMassDataFile(CStockList* list, BOOL clearMap) {
  if (list == nullptr) return;
  delete static_cast<CMassDataFile*>(list->m_pMassFile);
  list->m_pMassFile = nullptr;
  if (!clearMap) return;
  CString key;
  void* value;
  // The map's values are owned byte arrays, so they are freed before RemoveAll drops the pointers.
  for (POSITION pos = list->m_massCache.GetStartPosition(); pos;) {
    list->m_massCache.GetNextAssoc(pos, key, value);
    delete[] static_cast<BYTE*>(value);
  }
  list->m_massCache.RemoveAll();
}
