#pragma once
// Small records that live with the sector dialogs and serve the chart pages and the information
// items: the page information record, the stamp record of an information item and the slot of a
// stock in the user index bar's four-stock record.
#include "mfc/Afx.h"

class CStockInfo;
struct CodeInfo;

// What a chart page hands to the chart host about itself; the meaning of the two integers is the
// filling page's.
struct TextRecord4 {
  TextRecord4() = default;
  int kind = 0;
  CString texts[4];  // page name, tip, two value texts
  int trailing = 0;
};

// The 70-byte stamp carried at the end of an information item.
constexpr int kCodeTextSize = 70;
struct BlankCodeText {
  // The magic "KLOTR" 0x01 0x02 "Qv", 0xFF, then 60 blanks, whatever the record held.
  static void Init(BYTE* record);
};

// 0, 5, 10 or 15 for the first of the four stocks (in slot order) with the code's market type and
// code text (case ignored); -1 for a null code or none.
int GetRangeIndexOfCode(const CStockInfo* fourStocks, const CodeInfo* code);
