#pragma once
// The latest finance report of a stock as its statement file holds it, read with a plain walk over
// the file's 486-byte records (code, date, 4 spare bytes, 118 floats): for tests that check what a
// table shows against the file itself.
#include <cstring>
#include <vector>

#include "localdata/FinanceStatmentFile.h"

struct LatestStatement {
  int date = 0;  // 0 when the file is missing or holds no record
  std::vector<BYTE> record;
  double Field(int index) const {
    float v;
    memcpy(&v, &record[14 + 4 * (size_t)index], 4);
    return v;
  }
};

inline LatestStatement ReadLatestStatement(const CodeInfo& code) {
  LatestStatement latest;
  char name[7] = {};
  memcpy(name, code.szCode, 6);
  CFile file;
  if (!file.Open(CFinanceStatmentFile::GetStockFilePath(name), CFile::modeRead)) return latest;
  std::vector<BYTE> bytes((size_t)file.GetLength());
  file.Read(bytes.data(), (UINT)bytes.size());
  file.Close();
  for (size_t at = 0; at + 486 <= bytes.size(); at += 486) {
    int date;
    memcpy(&date, &bytes[at + 6], 4);
    if (date > latest.date) latest.date = date, latest.record.assign(bytes.begin() + at, bytes.begin() + at + 486);
  }
  return latest;
}
