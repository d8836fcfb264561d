#pragma once
// Wrappers of a table, its rows and its cells, and the cell map the row, column, merge and split
// operations work on. A table carries the window that owns its error message boxes.
#include "info/editor/HtmlNode.h"

class CHtmlTableRow;
class CHtmlTableCell;

class CHtmlTable : public CHtmlElement {
 public:
  CHtmlTable() = default;
  explicit CHtmlTable(IHtmlNode* element);  // valid for TABLE
  explicit CHtmlTable(const CHtmlElement& element) : CHtmlTable(element.GetNode()) {}
  BOOL IsValid() const override { return m_pTable != nullptr; }

  CWnd* GetMessageWindow() const { return m_pMessageWnd; }
  void SetMessageWindow(CWnd* wnd) { m_pMessageWnd = wnd; }

  int GetRowCount() const;
  CHtmlTableRow GetRow(int index) const;
  int GetColumnCount() const;
  CHtmlTableCell GetCellAt(int row, int column, BOOL coverIfNone) const;
  // rows x columns entries, row-major; the caller frees the map with delete[].
  BOOL BuildCellMap(int& rows, int& columns, int*& map) const;
  int GetRules() const;  // 0 all, 1 rows, 2 cols, 3 none
  BOOL SetRules(int index);

  CHtmlTableRow InsertRow(int index, int cellCount);
  int InsertColumn(int column);
  int DeleteColumn(int column);
  BOOL DeleteRow(int index);
  void RemoveUncoveredColumns();

  BOOL SetBorder(LPCSTR border);
  BOOL SetBorderColor(LPCSTR colour);
  BOOL SetBackgroundColor(LPCSTR colour);
  BOOL SetCellSpacing(LPCSTR spacing);
  BOOL SetCellPadding(LPCSTR padding);
  // Property texts of the table dialog ("2", "1", "0" when unset; the border colour in capitals).
  CString GetCellSpacing() const;
  CString GetCellPadding() const;
  CString GetBorder() const;
  CString GetBorderColor() const;
  CString GetBackgroundColor() const;

 protected:
  IHtmlNode* m_pTable = nullptr;
  CWnd* m_pMessageWnd = nullptr;  // not owned
};

class CHtmlTableRow : public CHtmlElement {
 public:
  CHtmlTableRow() = default;
  explicit CHtmlTableRow(IHtmlNode* element);  // valid for TR
  explicit CHtmlTableRow(const CHtmlElement& element) : CHtmlTableRow(element.GetNode()) {}
  BOOL IsValid() const override { return m_pRow != nullptr; }

  int GetCellCount() const;
  CHtmlTableCell GetCell(int index) const;
  CHtmlTableCell GetCellAtColumn(int column, BOOL coverIfNone) const;
  int GetRowIndex() const;
  BOOL DeleteCell(int index);
  CHtmlTableCell InsertCell(int index);
  CHtmlTableCell InsertCellAtColumn(int column);
  BOOL DeleteCellAtColumn(int column);

 protected:
  IHtmlNode* m_pRow = nullptr;
};

class CHtmlTableCell : public CHtmlElement {
 public:
  CHtmlTableCell() = default;
  explicit CHtmlTableCell(IHtmlNode* element);  // valid for TD and TH
  explicit CHtmlTableCell(const CHtmlElement& element) : CHtmlTableCell(element.GetNode()) {}
  BOOL IsValid() const override { return m_pCell != nullptr; }

  int GetColSpan() const;
  BOOL SetColSpan(int span);
  int GetRowSpan() const;
  int GetCellIndex() const;
  BOOL SetBackgroundColor(LPCSTR colour);

  CHtmlTableCell NextCell() const;
  int GetColumn() const;
  CHtmlTableRow GetRow() const;
  CHtmlTable GetTable() const;
  int GetRowIndex() const;
  void SplitCell();
  int MergeRight();
  BOOL SetParagraphHtml(LPCSTR text);

 protected:
  IHtmlNode* m_pCell = nullptr;
};

// Text helpers of the table and paragraph work.
CString StripEnclosingTag(LPCSTR text, LPCSTR tag);
CString StripAffix(LPCSTR text, LPCSTR affix, int atEnd);
