#pragma once
// One function's answer of the broker information service as rows of texts: the table knows the
// function number and the field names its caller expects, maps the answer's columns onto them
// (in any order, names without regard to case) and keeps the error of an error answer.
#include "mfc/Afx.h"

#include <vector>

// One string array per row, each as long as the answer has columns.
class AnswerRowStore {
 public:
  void Clear() { m_rows.clear(); }
  // r rows of n empty texts; nothing when either is not positive.
  void Resize(int rows, int columns);
  int GetCount() const { return (int)m_rows.size(); }
  std::vector<CString>& operator[](int row) { return m_rows[row]; }
  const std::vector<CString>& operator[](int row) const { return m_rows[row]; }

 private:
  std::vector<std::vector<CString>> m_rows;
};

class AnswerTable : public CObject {
 public:
  AnswerTable(const char* const* names, int count);
  ~AnswerTable() override = default;

  virtual BOOL IsParsed() const { return m_bParsed; }
  // Counts, -1 when not parsed.
  virtual int GetColumnCount() const;
  virtual int GetRowCount() const;
  // An answer column's values; -1 when not parsed or out of range.
  virtual int GetColumnValues(int column, CStringArray& values) const;
  virtual int GetRow(int row, CStringArray& values) const;
  // The cell at a row and an answer column; empty when not parsed or out of range.
  virtual CString GetValue(int row, int column) const;
  virtual CString BuildDefaultRequest() const { return CString(); }
  // `head` points at the 19-byte service head, `available` bytes from it on came; 1 parsed, 0 failed.
  virtual int Parse(const BYTE* head, int available);
  virtual void Reset();

  int SetFieldNames(const CStringArray& names);
  SHORT GetFunctionNo() const { return m_nFunction; }
  // The answer column that holds field k of this table's own order.
  int ColumnOf(int field) const;
  int GetErrorNo() const { return m_nErrorNo; }
  const CString& GetErrorText() const { return m_strError; }
  // Field k of a row, through the column map.
  CString GetField(int row, int field) const { return GetValue(row, ColumnOf(field)); }

  // Tree-shaped answers: field 1 is a hierarchical code.
  int GetRowsAtLevel(int length, CDWordArray& rows) const;
  int GetChildRows(const CString& prefix, CDWordArray& rows) const;
  int GetColumnValuesAtLevel(int length, int column, CStringArray& values) const;
  int GetFieldsAtLevel(int length, CStringArray& field0, CStringArray& field1, CStringArray& field2) const;
  int GetRightsOfType(char type, CStringArray& field0, CStringArray& field2, CStringArray& field4) const;

 protected:
  SHORT m_nFunction = -1;

 private:
  bool Fail(LPCSTR text);
  bool HasField1OfLength(int row, int length) const;

  CStringArray m_names;
  BOOL m_bParsed = FALSE;
  CDWordArray m_columnMap;
  AnswerRowStore m_rows;
  int m_nRows = 0, m_nColumns = 0;
  int m_nErrorNo = 0;
  CString m_strError;
};

// A table of one function whose field list comes from the client's answer field lists.
class FunctionAnswerTable : public AnswerTable {
 public:
  explicit FunctionAnswerTable(WORD function);
};

#define QV_ANSWER_TABLE(Class)                            \
  class Class : public FunctionAnswerTable {              \
   public:                                                \
    Class();                                              \
    CString BuildDefaultRequest() const override;         \
  };
QV_ANSWER_TABLE(OperatorTable)
QV_ANSWER_TABLE(OperatorMenuTable)
QV_ANSWER_TABLE(ServiceTable)
QV_ANSWER_TABLE(DepartmentOperatorTable)
QV_ANSWER_TABLE(DepartmentTable)
QV_ANSWER_TABLE(RankServiceTable)
QV_ANSWER_TABLE(UserServiceTreeTable)
QV_ANSWER_TABLE(UserTable)
QV_ANSWER_TABLE(RightTable)
QV_ANSWER_TABLE(ActionResultTable)
QV_ANSWER_TABLE(InfoClickResultTable)
QV_ANSWER_TABLE(AdviceResultTable)
QV_ANSWER_TABLE(ReservationResultTable)
QV_ANSWER_TABLE(ReservationTable)
#undef QV_ANSWER_TABLE

// Answers of key=value lines: the value of the first line whose key matches without regard to case.
int FindKeyValue(LPCSTR key, CString& value, const CStringArray& lines);
int GetAnswerInt(LPCSTR key, CString& value, const CStringArray& lines);
LPCSTR GetAnswerText(LPCSTR key, CString& value, const CStringArray& lines);
