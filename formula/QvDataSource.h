#pragma once
// What a formula is calculated over: one stock's K-lines turned into the eight input series, and
// the answers about the stock that K-lines do not carry, asked of the query window by "Compile
// Data" with a query code in wParam.
#include "formula/FormulaValue.h"
#include "foundation/CodeInfo.h"
#include "market/CurrentFinance.h"
#include "localdata/Records.h"

#pragma pack(push, 1)
// The single-code request record a data source is made for; query 0x10004 carries it.
struct SingleCodeRequest {
  WORD requestType;  // 0x412 for a call on another stock, 0 for a formula reference
  BYTE b2;
  BYTE b3;
  int period;        // period number of the qualifier
  BYTE reserved8[8];
  short periodCode;
  short w18;
  CodeInfo code;
};
static_assert(sizeof(SingleCodeRequest) == 28);

#pragma pack(pop)

// Query 0x10004's answer: the bars read from the local files.
struct KLineBufferAnswer {
  KLineRecord* records;
  short count;
};

// Query 0x10006's answer: an object whose second and third words are the items and their count.
struct ExRightsListAnswer {
  void* vtable;
  void** items;
  int count;
};

// Query codes of "Compile Data".
enum : UINT {
  QUERY_STOCK_BY_CODE_TEXT = 0x10001,
  QUERY_PRICE_UNIT = 0x10002,
  QUERY_DECIMALS = 0x10003,
  QUERY_KLINES = 0x10004,
  QUERY_FINANCE_BLOCK = 0x10005,
  QUERY_EX_RIGHTS = 0x10006,
  QUERY_QUOTE_RECORD = 0x10007,
  QUERY_STOCK_BY_CODE = 0x10008,
};

// What the DATE series holds, and what SetData loads.
enum : int {
  SOURCE_HAS_DATES = 0x1,
  SOURCE_HAS_TIMES = 0x2,
  SOURCE_EXRIGHTS_LATER = 0x20000,
  SOURCE_EXRIGHTS_EARLIER = 0x40000,
  SOURCE_LOAD_FINANCE = 0x100000,
};

// Input series types.
enum : int {
  SERIES_OPEN = 1,
  SERIES_HIGH = 2,
  SERIES_LOW = 3,
  SERIES_CLOSE = 4,
  SERIES_VOL = 5,
  SERIES_AMOUNT = 6,
  SERIES_DATE = 7,
  SERIES_NETVALUE = 8,
};

// The window the data source asks; the page frame sets it when it starts the data layer.
void SetFormulaQueryWindow(HWND window);
HWND GetFormulaQueryWindow();

// Reads a code's finance statements from the local files into a block, sorted by date; nonzero
// when it loaded records. The local store installs it; without one nothing is loaded.
using StatementLoader = int (*)(LPCSTR codeText, CFinanceRecords* block);
void SetStatementLoader(StatementLoader loader);
// Statement blocks take their memory from the host's callbacks (raw kind), as every block that
// crosses to the host does; the library installs this when it starts.
void RouteStatementsThroughHost();

class CQvDataSource : public CObject {
  DECLARE_DYNCREATE(CQvDataSource)
 public:
  CQvDataSource();
  CQvDataSource(const SingleCodeRequest* request, int flags);
  ~CQvDataSource() override;

  virtual void RemoveAllSeries();

  int GetFlags() const { return m_nFlags; }
  void SetFlags(int flags) { m_nFlags = flags; }
  const SingleCodeRequest* GetCodeRecord() const { return m_pRequest; }
  void SetCodeRecord(const SingleCodeRequest* request, int period);
  void SetStockInfo(void* stock) { m_pStock = stock; }
  void* GetStockInfo() const { return m_pStock; }
  CString GetCodeText() const;
  int GetPeriod() const { return m_nPeriod; }

  CQvDataSource* GetLinkedSource(int index) const;
  void SetOverrideSource(CQvDataSource* source) { m_pOverride = source; }
  void SetReferenceSource(CQvDataSource* source);

  int SetData(const KLineRecord* records, int count, double volumeUnit, double amountUnit, short aux,
              double priceUnit, short decimals, int seriesType, BOOL append);
  int SetDataIfNew(int key, const KLineRecord* records, int count, double volumeUnit, double amountUnit,
                   double priceUnit, short aux, short decimals);
  void ReapplyData(const KLineRecord* records, int count);
  FormulaValue* GetSeries(int type) const;
  int GetCount() const { return m_nCount; }
  const KLineRecord* GetRecords() const { return m_pRecords; }

  void SetKLinesFor(WORD key, const KLineBufferAnswer* buffer);
  const KLineBufferAnswer* GetKLinesFor(WORD key) const;
  int LoadOtherStock(LPCSTR codeText);
  int AdjustForExRights(KLineRecord* record) const;
  int IsInTextList(LPCSTR name) const;
  CStringArray& GetTextList() { return m_textList; }
  void SetCalcRange(int left, int top, int right, int bottom, void* pointer, int value, int figureIndex);

  // Queries to the query window; 0 without a window.
  LRESULT SendQuery(LPARAM argument, UINT code) const;
  void QueryFinanceRecord(const CodeInfo* code);
  void LoadExRights(const CodeInfo* code);
  FormulaValue GetFinanceValue(int fieldId);
  FormulaValue GetFinanceArrayValue(int index);
  FormulaValue GetCapitalValue();
  // A quote field of the code (the source's own without one), FORMULA_LOWMARK without an answer.
  FormulaValue QueryStockValue(int fieldId, int option, LPCSTR codeText);
  const float* GetFinanceBlock() const { return m_finance; }
  int GetExRightsCount() const { return (int)m_exRights.GetSize(); }

  // Finance statements of a stock or the average of a sector's members (FinanceFunctions.cpp).
  int LoadStatements(LPCSTR codeText, CFinanceRecords* block);
  FormulaValue GetStatementSeries(LPCSTR field, int firstDate, int lastDate, const CalcSeries* dates,
                                  int yearOffset, LPCSTR codeText, CalcSeries* out);
  int LoadSectorStatements(LPCSTR sector, int firstDate, int lastDate, CFinanceRecords* block);
  FormulaValue GetSectorStatementSeries(LPCSTR field, LPCSTR sector, int firstDate, int lastDate,
                                        const CalcSeries* dates, int yearOffset, CalcSeries* out);
  CFinanceRecords* GetStatements() { return &m_statements; }
  void FreeRecords() { m_statements.Release(); }

  double GetPriceUnit() const { return m_priceUnit.value; }
  double GetVolumeUnit() const { return m_volumeUnit.value; }

 private:
  void PrepareSeries(int count, int previousCount, int type);
  void ConvertAll(const KLineRecord* records, int start, int count);
  void ConvertOne(const KLineRecord* records, int start, int count, int type);

  int m_nFlags = 0x120000;
  SingleCodeRequest* m_pRequest = nullptr;  // owned
  FormulaValue m_volumeUnit{1.0};
  FormulaValue m_amountUnit{1.0};
  short m_nAux = 0;
  FormulaValue m_priceUnit{1.0};
  short m_nDecimals = 0;
  int m_nPeriod = 0;
  FormulaValue m_netValueUnit{1000.0};
  CMapWordToPtr m_series;  // type -> FormulaSeries*
  int m_nCount = 0;
  const KLineRecord* m_pRecords = nullptr;  // the caller's, valid while its array lives
  int m_nLastKey = 0;
  CQvDataSource* m_pReference = nullptr;  // not owned
  CQvDataSource* m_pOverride = nullptr;   // not owned
  CPtrArray m_exRights;                   // items belong to the query window's tables
  float m_finance[40] = {};
  void* m_pStock = nullptr;
  CFinanceRecords m_statements;
  CStringArray m_textList;
  void* m_pFigure = nullptr;
  int m_nFigureValue = 0;
  int m_nFigureIndex = 0;
  RECT m_figureRect{};
  CMapWordToPtr m_otherData;  // key -> KLineBufferAnswer* (owned copies)
};

// Lets formulas use another source in place of a data source while it lives.
class ScopedValueFlag {
 public:
  ScopedValueFlag(CQvDataSource* dataSource, CQvDataSource* source) : m_pDataSource(dataSource) {
    if (m_pDataSource) m_pDataSource->SetOverrideSource(source);
  }
  ~ScopedValueFlag() { Release(); }
  ScopedValueFlag(const ScopedValueFlag&) = delete;
  ScopedValueFlag& operator=(const ScopedValueFlag&) = delete;
  CQvDataSource* Release() {
    if (m_pDataSource) m_pDataSource->SetOverrideSource(nullptr);
    return m_pDataSource;
  }

 private:
  CQvDataSource* m_pDataSource;
};
