/*
 * Parses one service answer into rows of texts and serves them by answer column or by the caller's
 * own field order. After the binary head comes text split by 0x01: column count, row count, column
 * names, then the cells row by row. Parse has to succeed before the getters return data, and
 * m_columnMap, which it rebuilds, leads from a field of m_names to its answer column.
 * FunctionAnswerTable supplies the function number and names, and the macro below derives one
 * class per function. The key=value functions at the end work on plain lines and share no state
 * with the tables.
 */
#include "info/service/AnswerTable.h"

#include <cstring>

#include "foundation/TextCodec.h"
#include "globals/ServiceFields.h"
#include "info/service/RequestTexts.h"
#include "info/service/ServiceText.h"
#include "market/ServicePacket.h"

// Old rows go even when the new size is refused, so the store is then empty.
void AnswerRowStore::Resize(int rows, int columns) {
  m_rows.clear();
  if (rows <= 0 || columns <= 0) return;
  m_rows.assign(rows, std::vector<CString>(columns));
}

// Until an answer is parsed, field k maps to column k. Null names give a table without fields.
AnswerTable::AnswerTable(const char* const* names, int count) {
  for (int i = 0; names && i < count; ++i) m_names.Add(names[i]);
  for (int i = 0; i < m_names.GetSize(); ++i) m_columnMap.Add((DWORD)i);
}

int AnswerTable::SetFieldNames(const CStringArray& names) {
  m_names.Copy(names);
  for (int i = 0; i < m_names.GetSize(); ++i) m_columnMap.Add((DWORD)i);
  return (int)m_names.GetSize();
}

// The -1 for an unknown field is turned into an empty text by GetValue, so GetField needs no check
// of its own.
int AnswerTable::ColumnOf(int field) const {
  return field >= 0 && field < m_columnMap.GetSize() ? (int)m_columnMap[field] : -1;
}

int AnswerTable::GetColumnCount() const { return m_bParsed ? m_nColumns : -1; }
int AnswerTable::GetRowCount() const { return m_bParsed ? m_nRows : -1; }

// The output is emptied first, so a failed call cannot leave the values of an earlier one.
int AnswerTable::GetColumnValues(int column, CStringArray& values) const {
  values.RemoveAll();
  if (!m_bParsed || column < 0 || column >= m_nColumns) return -1;
  for (int r = 0; r < m_nRows; ++r) values.Add(m_rows[r][column]);
  return (int)values.GetSize();
}

int AnswerTable::GetRow(int row, CStringArray& values) const {
  values.RemoveAll();
  if (!m_bParsed || row < 0 || row >= m_nRows) return -1;
  for (const CString& value : m_rows[row]) values.Add(value);
  return (int)values.GetSize();
}

CString AnswerTable::GetValue(int row, int column) const {
  if (!m_bParsed || row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns) return CString();
  return m_rows[row][column];
}

void AnswerTable::Reset() {
  m_bParsed = FALSE;
  m_rows.Clear();
  m_nRows = m_nColumns = 0;
}

// Returns false so that Parse can write "return Fail(...), 0". The error number stays 0, which
// tells a malformed answer from an error number sent by the server.
bool AnswerTable::Fail(LPCSTR text) {
  m_strError = text;
  return false;
}

// Clears the parsed flag first: after an early failure old rows may still be stored, but the
// getters no longer hand them out.
int AnswerTable::Parse(const BYTE* head, int available) {
  m_bParsed = FALSE;
  m_nErrorNo = 0;
  m_strError.Empty();
  SHORT function = 0;
  // The head is packed, with the function at byte 4, the text length at 11 and the error at 15, so
  // values are copied out instead of read through possibly misaligned pointers.
  if (head && available >= SERVICE_HEAD_SIZE) memcpy(&function, head + 4, 2);
  if (!head || available < SERVICE_HEAD_SIZE || function != m_nFunction) return Fail("无效,或者功能号错误!!"), 0;
  // Unsigned, so that a huge length is also cut to what came: with 119 bytes available and 500
  // declared, 100 are read.
  DWORD declared;
  int errorField;
  memcpy(&declared, head + 11, 4);
  memcpy(&errorField, head + 15, 4);
  // A text said to be longer than what came is read up to what came.
  const int length = declared > (DWORD)(available - SERVICE_HEAD_SIZE) ? available - SERVICE_HEAD_SIZE : (int)declared;
  CStringArray fields;
  SplitByString(CString((const char*)head + SERVICE_HEAD_SIZE, length), fields, "\x01");
  const int n = (int)fields.GetSize();
  // Without both counts there is no table. A single field is taken as the error text itself.
  if (n < 2) {
    m_nErrorNo = errorField;
    if (n == 1) m_strError = fields[0];
    if (m_strError.IsEmpty()) m_strError.Format("%d 待解析的数据不完整!!", (int)function);
    return 0;
  }
  if (errorField != 0) {
    // The error table is error_no and error_info in one row; a shorter one is still a failure.
    if (n < 6) {
      m_nErrorNo = errorField;
      m_strError.Format("%d 待解析的数据不完整!!", (int)function);
      return 0;
    }
    // In an error table of two columns and one row, fields 0 to 3 are the two counts and the two
    // names, so the values sit at 4 and 5.
    m_nErrorNo = atoi(fields[4]);
    m_strError = fields[5];
    return 0;
  }
  // Three columns and two rows need 2 + 3 + 6 = 11 fields. The product is taken in 64 bits so that
  // large counts cannot overflow into a match, and a count that is no number reads as 0.
  const int columns = atoi(fields[0]), rows = atoi(fields[1]);
  if (columns < 1 || rows < 0 || (long long)rows * columns != (long long)n - columns - 2)
    return Fail("数据分解完成,传回数据个数和行列不匹配"), 0;
  m_rows.Clear();
  m_nRows = m_nColumns = 0;
  m_columnMap.RemoveAll();
  m_columnMap.SetSize(m_names.GetSize());
  for (int k = 0; k < m_columnMap.GetSize(); ++k) m_columnMap[k] = 0;
  int matches = 0;
  // With own names a, b and answer columns b, x, a, the map becomes {2, 0}. Column x is not mapped
  // but is still stored, so GetValue can reach it.
  for (int i = 0; i < columns; ++i) {
    const int k = FindStringNoCase(m_names, fields[2 + i], 0);
    if (k < 0) continue;
    m_columnMap[k] = (DWORD)i;
    ++matches;
  }
  if (matches != m_names.GetSize()) return Fail("返回表结构,和内部存储表格不匹配"), 0;
  // Sized before the cells are copied, since the loop writes by index. With three columns, row 1
  // column 2 comes from field 2 + 3 + 3 + 2 = 10.
  m_rows.Resize(rows, columns);
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < columns; ++i) m_rows[r][i] = fields[2 + columns + r * columns + i];
  m_nRows = rows;
  m_nColumns = columns;
  // A valid answer without rows returns 1 here yet counts as not parsed, so GetRowCount then gives
  // -1, not 0.
  m_bParsed = m_rows.GetCount() > 0;
  return 1;
}

// Length 0 accepts every row. GetRowsAtLevel compares directly instead, so there 0 selects rows
// with an empty code.
bool AnswerTable::HasField1OfLength(int row, int length) const {
  return length == 0 || GetField(row, 1).GetLength() == length;
}

int AnswerTable::GetRowsAtLevel(int length, CDWordArray& rows) const {
  rows.RemoveAll();
  if (!m_bParsed) return -1;
  for (int r = 0; r < m_nRows; ++r)
    if (GetField(r, 1).GetLength() == length) rows.Add((DWORD)r);
  return (int)rows.GetSize();
}

// Direct children are one character longer than the prefix: "01" finds "012" but neither "01" nor
// "0123". An empty prefix is refused with -1, so it cannot be used to list the top level.
int AnswerTable::GetChildRows(const CString& prefix, CDWordArray& rows) const {
  rows.RemoveAll();
  if (!m_bParsed || prefix.IsEmpty()) return -1;
  for (int r = 0; r < m_nRows; ++r) {
    const CString code = GetField(r, 1);
    if (code.GetLength() == prefix.GetLength() + 1 && code.Left(prefix.GetLength()) == prefix) rows.Add((DWORD)r);
  }
  return (int)rows.GetSize();
}

// The column is one of the answer's, not a field number; callers holding a field number must pass
// it through ColumnOf first.
int AnswerTable::GetColumnValuesAtLevel(int length, int column, CStringArray& values) const {
  values.RemoveAll();
  if (!m_bParsed || column < 0 || column >= m_nColumns) return -1;
  for (int r = 0; r < m_nRows; ++r)
    if (HasField1OfLength(r, length)) values.Add(m_rows[r][column]);
  return (int)values.GetSize();
}

// Gives 0 when nothing is parsed, unlike the functions above, so the result alone does not tell
// that from no matching row.
int AnswerTable::GetFieldsAtLevel(int length, CStringArray& field0, CStringArray& field1, CStringArray& field2) const {
  field0.RemoveAll(), field1.RemoveAll(), field2.RemoveAll();
  for (int r = 0; m_bParsed && r < m_nRows; ++r) {
    if (!HasField1OfLength(r, length)) continue;
    field0.Add(GetField(r, 0)), field1.Add(GetField(r, 1)), field2.Add(GetField(r, 2));
  }
  return (int)field0.GetSize();
}

// Filters on field 0 for types '1' to '3'; any other character returns all rows.
int AnswerTable::GetRightsOfType(char type, CStringArray& field0, CStringArray& field2, CStringArray& field4) const {
  field0.RemoveAll(), field2.RemoveAll(), field4.RemoveAll();
  const bool filtered = type == '1' || type == '2' || type == '3';
  for (int r = 0; m_bParsed && r < m_nRows; ++r) {
    if (filtered && GetField(r, 0) != CString(type)) continue;
    field0.Add(GetField(r, 0)), field2.Add(GetField(r, 2)), field4.Add(GetField(r, 4));
  }
  return (int)field0.GetSize();
}

// The list is looked up in the initializer because the base needs the names at construction. A
// function without a list gets no fields: Parse then accepts any column set, and GetField returns
// empty texts.
FunctionAnswerTable::FunctionAnswerTable(WORD function)
    : AnswerTable(FindServiceFieldList(function) ? FindServiceFieldList(function)->names : nullptr,
                  FindServiceFieldList(function) ? FindServiceFieldList(function)->count : 0) {
  m_nFunction = (SHORT)function;
}

// The request argument is pasted into BuildDefaultRequest as an expression, so it is built anew at
// each call.
#define QV_TABLE_BODY(Class, function, request) \
  Class::Class() : FunctionAnswerTable(function) {} \
  CString Class::BuildDefaultRequest() const { return request; }
QV_TABLE_BODY(OperatorTable, SERVICE_OPERATORS, BuildOperatorsRequest("", 10000, '0', "", "", 'a', "", 0))
QV_TABLE_BODY(OperatorMenuTable, SERVICE_OPERATOR_MENUS, BuildOperatorMenusRequest(""))
QV_TABLE_BODY(ServiceTable, SERVICE_SERVICES, BuildServicesRequest(0, "", 0))
QV_TABLE_BODY(DepartmentOperatorTable, SERVICE_OPERATOR_LOGIN, BuildOperatorLoginRequest(10000, "", ""))
QV_TABLE_BODY(DepartmentTable, SERVICE_DEPARTMENTS, BuildDepartmentsRequest(10000, 0, "", "", "", 0))
QV_TABLE_BODY(RankServiceTable, SERVICE_RANK_SERVICES, BuildRankServicesRequest(10000, 0, 0, 0, "", 0))
QV_TABLE_BODY(UserServiceTreeTable, SERVICE_USER_SERVICE_TREE, BuildUserServiceTreeRequest(10000, "", 0))
QV_TABLE_BODY(UserTable, SERVICE_USER, BuildUserRequest(""))
QV_TABLE_BODY(RightTable, SERVICE_RIGHTS, BuildRightsRequest(0, "", 0, "", 0))
QV_TABLE_BODY(ActionResultTable, SERVICE_ACTION, BuildActionRequest(10000, "", 0, 1))
QV_TABLE_BODY(InfoClickResultTable, SERVICE_INFO_CLICK, BuildInfoClickRequest(0, "", 0, ""))
QV_TABLE_BODY(AdviceResultTable, SERVICE_ADVICE, BuildAdviceRequest(10000, "", 0, "", "", "", 1))
QV_TABLE_BODY(ReservationResultTable, SERVICE_RESERVATION, BuildReservationRequest(10000, "", 0, "", "", "", 1))
QV_TABLE_BODY(ReservationTable, SERVICE_RESERVATION_LIST, BuildReservationListRequest(0))
#undef QV_TABLE_BODY

int FindKeyValue(LPCSTR key, CString& value, const CStringArray& lines) {
  // A null key skips the loop. When no line matches, value keeps what the caller had.
  for (int i = 0; key && i < lines.GetSize(); ++i) {
    CStringArray pieces;
    if (SplitString(lines[i], "=", pieces) < 2 || pieces[0].CompareNoCase(key) != 0) continue;
    value = pieces[1];
    return 1;
  }
  return 0;
}

// A missing key and a value of "0" both give 0; call FindKeyValue where the difference matters.
int GetAnswerInt(LPCSTR key, CString& value, const CStringArray& lines) {
  return FindKeyValue(key, value, lines) ? atoi(value) : 0;
}

// The pointer leads into value's own buffer, so it holds only while that string lives unchanged.
// Null means no such key, unlike an empty text.
LPCSTR GetAnswerText(LPCSTR key, CString& value, const CStringArray& lines) {
  return FindKeyValue(key, value, lines) ? (LPCSTR)value : nullptr;
}
