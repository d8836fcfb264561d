#pragma once
// Each stock's history of periodic finance records in "FinancialData\<code>.dat", filled by
// installing a downloaded "hisfinance.dat" and read by the formula data source.
#include "localdata/DataBuffer.h"
#include "localdata/Records.h"

class CFinanceStatmentFile {
 public:
  CFinanceStatmentFile() = default;
  ~CFinanceStatmentFile() { CloseAll(); }
  CFinanceStatmentFile(const CFinanceStatmentFile&) = delete;
  CFinanceStatmentFile& operator=(const CFinanceStatmentFile&) = delete;

  int CloseAll();
  // "FinancialData\" + code + ".dat"; the folder itself without a code.
  static CString GetStockFilePath(LPCSTR code);
  CString GetFilePath(LPCSTR code) const;
  int OpenStockFile(LPCSTR code, CFile** file);
  // Writes `count` consecutive records into their stock files; with keepLast a record of the date
  // the file ends with replaces it only when its update stamp is newer.
  int WriteRecords(const FinanceRecord* records, int count, BOOL keepLast);
  // Every record of the stock, sorted by date. 1 when read.
  static int LoadFinanceStatements(LPCSTR code, CDataBuffer* buffer);
  // Installs the package: the records go to a fresh folder that takes the place of the old one
  // only once the package has been read through (or the user stopped it); a package that cannot
  // be read leaves the installed statements as they were. The text for the job's window.
  CString Install(LPCSTR packagePath, HWND progressWindow, int* continueFlag);

 private:
  void Report(int line, CFileException* e);
  CMapStringToPtr* m_pOpenFiles = nullptr;
  CString m_strFolder;          // empty: the finance folder itself
  BOOL m_bStaging = FALSE;      // installing: newest stamp kept here, not in the profile
  int m_nMaxStamp = 0;
};

#define FINANCE_STAMP_SECTION "LastUpdated"
#define FINANCE_STAMP_KEY "hisfinance.dat"
