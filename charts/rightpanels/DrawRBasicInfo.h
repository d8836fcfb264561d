#pragma once
// The basic-information table: two groups of finance items of one report, labelled by the key
// names of the report's section in the program's settings file ("财务-<report>-报表标签设置").
#include <vector>

#include "charts/rightpanels/DrawRTable.h"

class CDrawRBasicInfo : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRBasicInfo)

 public:
  CDrawRBasicInfo();
  explicit CDrawRBasicInfo(const RECT* area);

  // The owner becomes the host and takes the table among its objects; 0 without an owner.
  int AttachToOwner(CQvViewObj* owner, int flag);
  // The rows of report `name`; FALSE (and no rows) when its section has no keys.
  BOOL SetupFinanceLabels(CQvViewObj* host, LPCSTR name);
  // The cells from the stock's latest finance report (FinancialData\<code>.dat). A row's field is
  // its key's value (a field keyword such as MGSY, or its number), else its label read as one;
  // rows of unknown fields, and every row without a report, show the tables' empty text. The
  // date of the report used (0 for none).
  int FillFinanceValues(const CodeInfo* code);

 private:
  std::vector<int> m_fieldIds;  // per row, -1 for none
};
