#pragma once
// What a page view needs of the table window of a table page (the tab subsystem's table window
// implements it beside its window base).
#include "mfc/Afx.h"

struct CommNotice;
struct StockItemInfo;

class CPageTable {
 public:
  virtual ~CPageTable() = default;
  // Adds the table's request packets; returns what the frame's collection pass expects.
  virtual INT_PTR BuildTableRequests(int serial, SHORT* count, CPtrArray* packets, CArray<SHORT, SHORT>* lengths) = 0;
  // The table's own record of the page file.
  virtual void SerializeTable(CArchive& ar) = 0;
  virtual void RefreshTable(int first, int last, int redraw, int extra) {}
  // The report grid: it takes its answers itself (a CAnswerReceiver).
  virtual CWnd* GetTableGrid() { return nullptr; }
  // Creates the table window for a page target as a child of the view.
  virtual BOOL CreateTable(const StockItemInfo* target, const RECT& rect, CWnd* parent, UINT id) = 0;
  virtual void SetOwnerView(CWnd* view) {}
  virtual void SetTarget(const StockItemInfo* target, BOOL refresh) {}
  // The record the table was made for; null when it has none.
  virtual StockItemInfo* GetOwnerRecord() { return nullptr; }
  // The name of the table's current tab (a sector name on sector tabs).
  virtual CString GetTabItemName() { return CString(); }
  // Writes the table to a file of the kind; 0 when it cannot.
  virtual int ExportTable(LPCSTR path, int kind, CWnd* parent) { return 0; }
  // The rows of the current tab become the user's sector named after the tab; always 0.
  virtual int SaveTabAsSector() { return 0; }
  // A narrow table gives its tabs the room its horizontal scroll bar would take, as the user
  // can by dragging the splitter between them.
  virtual void NarrowScrollBar() {}
};

inline CPageTable* GetPageTable(CWnd* window) { return dynamic_cast<CPageTable*>(window); }
