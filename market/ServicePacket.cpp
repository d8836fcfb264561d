/*
 * Builds the text requests of the broker service and turns its answers into a map from column name
 * to a CStringArray of values. A request is filled in from a format, given a service head and then
 * wrapped in a transport head. An answer goes the other way: CheckServicePacket verifies the
 * envelope and finds the text, and ParseServiceTableToMap splits it into columns. The arrays are
 * allocated on the heap and held by plain pointers, so the caller must release them with
 * FreeServiceTableMap, also after an error.
 */
#include "market/ServicePacket.h"

#include <cstring>

#include "foundation/TextCodec.h"

namespace {

const char kSeparator[] = "\x01";

// The shift count must lie between 1 and 31, as shifting a 32-bit value by 32 is undefined.
DWORD Rotl(DWORD value, int bits) { return (value << bits) | (value >> (32 - bits)); }

// Copied with memcpy because the words may lie at unaligned addresses.
DWORD LoadWord(const BYTE* p) {
  DWORD value;
  memcpy(&value, p, 4);
  return value;
}

DWORD SwapWord(DWORD value) {
  return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

// Fields between 0x01 bytes: a trailing separator ends the last field, it does not start one.
int SplitTableText(const char* text, int length, CStringArray& fields) {
  fields.RemoveAll();
  int start = 0;
  for (int i = 0; i < length; ++i) {
    // Neighbouring separators yield an empty field, which keeps the later values in their columns.
    if (text[i] != kSeparator[0]) continue;
    fields.Add(CString(text + start, i - start));
    start = i + 1;
  }
  if (start < length) fields.Add(CString(text + start, length - start));
  return (int)fields.GetSize();
}

// One value formatted with its directive; only the directive's own conversion is read.
CString FormatDirective(const CString& directive, const CString& value) {
  CString piece;
  // The directive carries the text behind it along: "%d," with 5 gives "5,". Only the character
  // right after the percent sign is examined, so a directive with a width, such as "%05d", yields
  // nothing.
  switch (toupper((unsigned char)directive[1])) {
    case 'D':
      piece.Format(directive, atoi(value.IsEmpty() ? "0" : (LPCSTR)value));
      break;
    case 'S':
      piece.Format(directive, (LPCSTR)value);
      break;
    case 'C':
      piece.Format(directive, value.IsEmpty() ? '0' : value[0]);
      break;
    default:
      break;
  }
  return piece;
}

}  // namespace

// The two words are not interchangeable: 1 and 0 give 0x00080000, 0 and 1 give 0x02000000.
DWORD ServiceCheckWord(DWORD w1, DWORD w2) { return Rotl(w2, 25) ^ Rotl(w1, 19); }

int BuildServiceTextPacket(WORD function, const CString& text, std::vector<BYTE>& out) {
  const int length = text.GetLength();
  out.assign(SERVICE_HEAD_SIZE + length, 0);
  out[0] = 1;
  const WORD one = 1;
  memcpy(&out[2], &one, 2);
  memcpy(&out[4], &function, 2);
  memset(&out[6], 8, 4);
  // Offset 11 is unaligned, hence the memcpy. The function at 4 and the length at 11 are where
  // CheckServicePacket reads them in an answer.
  memcpy(&out[11], &length, 4);
  if (length) memcpy(&out[SERVICE_HEAD_SIZE], (LPCSTR)text, length);
  return (int)out.size();
}

int WrapServiceRequest(const std::vector<BYTE>& payload, std::vector<BYTE>& out, DWORD requester) {
  const int length = (int)payload.size();
  const int total = length + SERVICE_REQUEST_HEAD_SIZE;
  // The payload must be a different vector from the output, which is overwritten here before the
  // payload is copied.
  out.assign(total, 0);
  const WORD type = PACKET_SERVICE;
  const WORD total16 = (WORD)total;
  memcpy(&out[0], &type, 2);
  // OnInfoTreeAnswer compares the id at this same offset to recognise its own answers.
  memcpy(&out[4], &requester, 4);
  memcpy(&out[16], &total16, 2);
  memcpy(&out[20], &length, 4);
  if (length) memcpy(&out[SERVICE_REQUEST_HEAD_SIZE], payload.data(), length);
  return total;
}

int BuildServiceRequestText(const CStringArray& values, LPCSTR format, std::vector<BYTE>& out,
                            DWORD requester, WORD function) {
  out.clear();
  CStringArray pieces;
  SplitStringByText(format ? format : "", "%", pieces);
  const int n = (int)values.GetSize();
  // Splitting at percent signs gives one piece more than there are directives: "%s,%d," makes
  // three pieces, enough for two values but not for three.
  if (n == 0 || n >= pieces.GetSize()) return 0;
  CString text = pieces[0];
  for (int i = 0; i < n; ++i) {
    const CString directive = "%" + pieces[i + 1];
    if (directive.GetLength() > 1) text += FormatDirective(directive, values[i]);
  }
  text.Replace("\r\n", "");
  // The replacement runs over the finished text, values included, so a comma always ends up as a
  // field separator.
  text.Replace(",", kSeparator);
  std::vector<BYTE> packet;
  BuildServiceTextPacket(function, text, packet);
  return WrapServiceRequest(packet, out, requester);
}

int CheckServicePacket(CMapStringToPtr& map, const BYTE* payload, int length, CString& error) {
  // A null payload counts as empty and ends in the header length error below.
  if (!payload || length < 0) length = 0;
  if (length >= 4 && memcmp(payload, "2003", 4) == 0) {
    if (length < 8) return -1;
    int tagged;
    memcpy(&tagged, payload + 4, 4);
    // The optional 8-byte prefix declares what follows it: a payload of 108 bytes must say 100.
    if (tagged != length - 8) {
      error = "Worning!!!!";
      return -2;
    }
    payload += 8;
    length -= 8;
  }
  if (length < SERVICE_ENVELOPE_SIZE) {
    error = "数据Tcp头长度错误";
    return -3;
  }
  const DWORD w1 = LoadWord(payload + 4), w2 = LoadWord(payload + 8), w3 = LoadWord(payload + 12);
  // The check word covers the two words before it, so a change to the length in the first is
  // caught before that length is used.
  if (w3 != ServiceCheckWord(w1, w2)) {
    error = "数据头校验错误";
    return -4;
  }
  // The head must also be there in full before its fields are read.
  if (SwapWord(w1) < SERVICE_HEAD_SIZE || length < SERVICE_ENVELOPE_SIZE + SERVICE_HEAD_SIZE) {
    error = "数据包Packet数据长度错误";
    return -5;
  }
  const BYTE* head = payload + SERVICE_ENVELOPE_SIZE;
  SHORT function;
  memcpy(&function, head + 4, 2);
  const char* text;
  int textLength;
  if (function == SERVICE_VERIFY_FUNCTION) {
    if (length <= SERVICE_VERIFY_TEXT_AT) {
      error = "验证(-30000)长度错误";
      return -10;
    }
    // This kind of answer has its text at a fixed offset from the payload's start and runs to its
    // end; no declared length is read.
    text = (const char*)payload + SERVICE_VERIFY_TEXT_AT;
    textLength = length - SERVICE_VERIFY_TEXT_AT;
  } else {
    const int at = SERVICE_ENVELOPE_SIZE + SERVICE_HEAD_SIZE;
    text = (const char*)payload + at;
    DWORD declared;
    memcpy(&declared, head + 11, 4);
    // A text said to be longer than what came is read up to the end of the payload.
    textLength = declared > (DWORD)(length - at) ? length - at : (int)declared;
  }
  return ParseServiceTableToMap(map, head, text, textLength, error);
}

int ParseServiceTableToMap(CMapStringToPtr& map, const BYTE* head, const char* text, int length,
                           CString& error) {
  CStringArray fields;
  SplitTableText(text, text ? length : 0, fields);
  if (fields.GetSize() < 2) {
    // A lone field is taken as the service's message instead of a table; with no field the error
    // text stays unchanged.
    if (fields.GetSize() == 1) error = fields[0];
    return -99;
  }
  const int columns = atoi(fields[0]);
  const int rows = atoi(fields[1]);
  // A negative row count would pass the shape check below and send the fill past the fields.
  if (columns < 1 || rows < 0 || rows >= (int)fields.GetSize()) {
    error = "行列返回错误！";
    return -1;
  }
  // Names and data rows together make rows + 1 lines. Two columns and one row need 2 + 2 * 2 = 6
  // fields, and (6 - 2) / 2 = 2 fits. The division tolerates a surplus smaller than one line.
  if (((int)fields.GetSize() - 2) / columns != rows + 1) {
    error = "行列返回错误！";
    return -99;
  }
  for (int k = 0; k < columns; ++k) {
    void* old = nullptr;
    // A name already in the map loses its old array first, which would leak otherwise. If a name
    // occurs twice in one table, both columns add to the same array.
    if (map.Lookup(fields[2 + k], old)) delete static_cast<CStringArray*>(old);
    map.SetAt(fields[2 + k], new CStringArray);
  }
  for (int r = 1; r <= rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      void* column = nullptr;
      // Row 0 is the line of names, so data starts at row 1: with two columns, the second value of
      // the first row is fields[5].
      if (map.Lookup(fields[2 + k], column)) static_cast<CStringArray*>(column)->Add(fields[2 + r * columns + k]);
    }
  }
  int errorNumber = 0;
  // The error number is read after the columns are filled, because its message is itself a column
  // of the table.
  if (head) memcpy(&errorNumber, head + 15, 4);
  if (errorNumber == 0) return 0;
  const CStringArray* info = GetServiceColumn(map, "error_info");
  if (info && info->GetSize() > 0) error = (*info)[0];
  return errorNumber;
}

void FreeServiceTableMap(CMapStringToPtr& map) {
  POSITION pos = map.GetStartPosition();
  while (pos) {
    CString key;
    void* column = nullptr;
    map.GetNextAssoc(pos, key, column);
    // The map stores bare pointers, and RemoveAll would drop them without deleting the arrays.
    delete static_cast<CStringArray*>(column);
  }
  map.RemoveAll();
}

// The array still belongs to the map; the pointer is invalid once FreeServiceTableMap has run.
const CStringArray* GetServiceColumn(const CMapStringToPtr& map, LPCSTR name) {
  void* column = nullptr;
  return map.Lookup(name, column) ? static_cast<const CStringArray*>(column) : nullptr;
}
