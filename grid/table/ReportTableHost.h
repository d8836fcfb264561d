#pragma once
// What a page view (or the report tab bar's table window) needs of a report table, and what the
// table needs of its host: the narrow joint between the grids and the page layer. A host creates
// the table by runtime class name ("CGridTableReport"), reaches it through IReportTable, passes it
// the page frame's "TEV Comm Data" answers and asks it for requests in the collection pass.
#include "foundation/CodeInfo.h"
#include "mfc/Afx.h"

struct CQvGridCreateParam;
using CShortArray = CArray<SHORT, SHORT>;
class CStockInfo;

// What a table shows: a market (first field 272, kind 0x100), a sector (kind 0x200) or a stock list
// (kind 0x300), named by its code record and its name.
struct ReportScope {
  int first = 0;
  WORD kind = 0;
  CodeInfo code{};
  CString name;

  bool SameAs(const ReportScope& other) const {
    return first == other.first && kind == other.kind && code.wMarketType == other.code.wMarketType &&
           memcmp(code.szCode, other.code.szCode, sizeof code.szCode) == 0 && name == other.name;
  }
};
constexpr int REPORT_SCOPE_MARKET = 272;
// SetScope flag: load the scope's list again even when it is the one shown.
constexpr int SCOPE_FORCE_RELOAD = 0x8000;

// The page frame's stock-list provider: appends the scope's stocks (CStockInfo*) and gives their
// count; the focus row (1-based) when it knows one, else -1.
typedef int (*ReportScopeProvider)(const ReportScope& scope, CPtrArray* stocks, int* focusRow);
// Sends a batch of request packets (taken over) as the page frame would; mode 2 for a sorted page.
typedef void (*ReportRequestSender)(CWnd* table, BYTE serial, CPtrArray* packets, CShortArray* lengths,
                                    CPtrArray* stocks, int mode);

class IReportTable;
// The page layer's opening of a stock's page (double click, Enter, F5 in a table): the stock, the
// table's stocks to step through and the key (13, 116, or 0 for the mouse). TRUE when it opened.
typedef BOOL (*ReportOpenStockHandler)(IReportTable* table, CStockInfo* stock, const CPtrArray& stocks, int key);

class IReportTable {
 public:
  virtual ~IReportTable() = default;
  virtual BOOL CreateTable(CWnd* parent, const RECT& rect, UINT id) = 0;
  virtual CWnd* GetTableWnd() = 0;
  virtual void Initialize(CQvGridCreateParam* param) = 0;
  // 1 loaded, 3 unchanged.
  virtual int SetScope(const ReportScope& scope, int flags) = 0;
  virtual const ReportScope& GetScope() const = 0;
  // The collection pass: the table's main packet (the caller owns it) or null.
  virtual BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut,
                              CPtrArray* packets, CShortArray* lengths) = 0;
  // "TEV Comm Data": wParam 0, lParam the CommNotice.
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam) = 0;
  virtual void SetTabName(LPCSTR text) = 0;
  virtual CString GetTabName() const = 0;
  virtual int GetRankColumnId() const = 0;
  virtual void OnRankMenuCommand(int id) = 0;
  // Writes the stocks of the rows as the user's sector of that name; the count written, 0 when
  // nothing was written.
  virtual int SaveRowsAsSector(LPCSTR name) { return 0; }
  // The table sits in a page that handles its quotes itself (no web page beside it).
  virtual BOOL HasOwnQuoteHandling() { return FALSE; }
};

// Makes the report classes of this folder known by name (a static library links only what is
// referenced); CreateReportTable calls it.
void RegisterReportGridClasses();
// Creates a report table of a runtime class by name (for example "CGridTableReport"); null when the
// class is unknown or is no report table. The caller then calls CreateTable.
IReportTable* CreateReportTable(LPCSTR className);

// The scope's stocks from the market tables: every stock of the scope's market type, or of the
// whole market when the type names no kind. What a table uses without a provider.
int ReportMarketScopeStocks(const ReportScope& scope, CPtrArray* stocks, int* focusRow);
