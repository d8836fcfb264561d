/*
 * Turns the sector report's state into the bytes of its file and back. EncodeBlockReport appends
 * the fields in a fixed order with Put and AppendReportString, and DecodeBlockReport takes them in
 * the same order through ReportReader, so a field changed on one side must change on the other.
 * Decoding works on a local state and hands it over only when the whole input has been read.
 * Saving and loading wrap the two around the whole-file routines and use the default path for a
 * null or empty one.
 */
#include "rightgrids/BlockReportFile.h"

#include <cstring>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "tools/ToolHelpers.h"

namespace {

// More rows or cells than a file of this size could hold are refused before anything is made.
constexpr int kMaxReportRows = 100000;
constexpr int kMaxReportCells = 4096;

// Appends the value's bytes as they lie in memory, so the type decides the width in the file;
// callers name it, as in Put<SHORT>, to keep an int from taking four bytes.
template <class T>
void Put(std::vector<BYTE>& out, T value) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

// Reads the file front to back; every read checks the bytes left first.
class ReportReader {
 public:
  ReportReader(const BYTE* data, size_t size) : m_data(data), m_left(size) {}
  template <class T>
  bool Get(T& value) {
    // A failed read leaves the value and the position as they were.
    if (m_left < sizeof value) return false;
    memcpy(&value, m_data, sizeof value);
    m_data += sizeof value;
    m_left -= sizeof value;
    return true;
  }
  // `keep` limits the text, not the bytes consumed: the reader moves over the full stored length.
  // The text also ends at the first zero, so a stored length of 16 holding "ABC" and 13 zeros
  // gives three characters and moves on by 16.
  bool String(CString& text, int keep) {
    BYTE first;
    if (!Get(first)) return false;
    size_t length = first;
    if (first == 0xFF) {
      WORD wide;
      if (!Get(wide)) return false;
      length = wide;
      if (wide == 0xFFFF) {
        DWORD longest;
        if (!Get(longest)) return false;
        length = longest;
      }
    }
    // Checked before the characters are touched, as the length is the file's own word.
    if (length > m_left) return false;
    const char* chars = reinterpret_cast<const char*>(m_data);
    text = CString(chars, (int)strnlen(chars, std::min<size_t>(length, (size_t)keep)));
    m_data += length;
    m_left -= length;
    return true;
  }
  size_t Left() const { return m_left; }

 private:
  const BYTE* m_data;
  size_t m_left;
};

}  // namespace

void BlockReportState::Clear() {
  // An emptied state has the current version but still fails IsValid, because it has no rows.
  version = BLOCK_REPORT_VERSION;
  date = time = 0;
  reserved[0] = reserved[1] = 0;
  kept.clear();
  rows.clear();
}

bool BlockReportState::IsValid(int today, int now) const {
  if (version != BLOCK_REPORT_VERSION || reserved[1] < 0 || rows.empty()) return false;
  return !IsStampOlderThan(date, time, 60, today, now);
}

void AppendReportString(std::vector<BYTE>& out, const CString& text) {
  const size_t length = (size_t)text.GetLength();
  // A length of 254 takes one byte, 255 takes 0xFF and a 16-bit 255, and 65534 already takes the
  // 32-bit form.
  if (length < 0xFF) {
    Put<BYTE>(out, (BYTE)length);
  } else if (length < 0xFFFE) {
    Put<BYTE>(out, 0xFF);
    Put<WORD>(out, (WORD)length);
  } else {
    Put<BYTE>(out, 0xFF);
    Put<WORD>(out, 0xFFFF);
    Put<DWORD>(out, (DWORD)length);
  }
  const BYTE* bytes = reinterpret_cast<const BYTE*>((LPCSTR)text);
  out.insert(out.end(), bytes, bytes + length);
}

std::vector<BYTE> EncodeBlockReport(const BlockReportState& state) {
  std::vector<BYTE> out;
  for (int word : {state.version, state.date, state.time, state.reserved[0], state.reserved[1]}) Put<int>(out, word);
  Put<int>(out, (int)state.kept.size());
  for (int value : state.kept) Put<int>(out, value);
  Put<int>(out, (int)state.rows.size());
  for (const auto& [key, row] : state.rows) {
    Put<SHORT>(out, (SHORT)row.market);
    AppendReportString(out, row.code.Left(6));
    AppendReportString(out, row.name.Left(32));
    // This name has a fixed field of 16 bytes, padded with zeros and written with the length 16; a
    // name that fills it has no terminator.
    char text[16] = {};
    memcpy(text, (LPCSTR)row.text, std::min(row.text.GetLength(), 16));
    Put<BYTE>(out, 16);
    out.insert(out.end(), text, text + 16);
    Put<int>(out, (int)row.cells.size());
    for (const auto& [id, cell] : row.cells) {
      Put<int>(out, id);
      Put<BYTE>(out, cell.mark);
      AppendReportString(out, cell.first);
      AppendReportString(out, cell.second);
    }
  }
  return out;
}

bool DecodeBlockReport(const BYTE* data, size_t size, BlockReportState& state) {
  state.Clear();
  if (data == nullptr) return false;
  ReportReader in(data, size);
  BlockReportState read;
  int count;
  if (!in.Get(read.version) || !in.Get(read.date) || !in.Get(read.time) || !in.Get(read.reserved[0]) ||
      !in.Get(read.reserved[1]) || !in.Get(count))
    return false;
  // Dividing the bytes left avoids an overflow in count * 4: with 100 bytes left, at most 25
  // values are accepted. The reads below therefore cannot run short.
  if (count < 0 || (size_t)count > in.Left() / 4) return false;
  read.kept.resize((size_t)count);
  for (int& value : read.kept) in.Get(value);
  int rows;
  // A row takes at least 2 + 1 + 1 + 17 + 4 bytes.
  if (!in.Get(rows) || rows < 0 || rows > kMaxReportRows || (size_t)rows > in.Left() / 25) return false;
  for (int r = 0; r < rows; ++r) {
    BlockReportRow row;
    SHORT market;
    int cells;
    if (!in.Get(market) || !in.String(row.code, 6) || !in.String(row.name, 32) || !in.String(row.text, 16) ||
        !in.Get(cells))
      return false;
    // A cell takes at least 4 + 1 + 1 + 1 bytes.
    if (cells < 0 || cells > kMaxReportCells || (size_t)cells > in.Left() / 7) return false;
    row.market = (WORD)market;
    for (int c = 0; c < cells; ++c) {
      int id;
      ByteTwoTexts cell;
      if (!in.Get(id) || !in.Get(cell.mark) || !in.String(cell.first, 0x7FFFFFFF) ||
          !in.String(cell.second, 0x7FFFFFFF))
        return false;
      // A column id that comes twice keeps its later cell, and a sector code that comes twice its
      // later row.
      row.cells[id] = cell;
    }
    const CString key = row.code;
    read.rows[key] = std::move(row);
  }
  // The caller's state changes only here; an earlier return leaves it as Clear left it.
  state = std::move(read);
  return true;
}

CString GetBlockReportPath() { return GetSpecialPath(SF_SETTING) + BLOCK_REPORT_FILE; }

BOOL SaveBlockReportFile(LPCSTR path, const BlockReportState& state) {
  const std::vector<BYTE> bytes = EncodeBlockReport(state);
  return WriteFileWhole(path && *path ? CString(path) : GetBlockReportPath(), bytes.data(), bytes.size());
}

BOOL LoadBlockReportFile(LPCSTR path, BlockReportState& state) {
  std::vector<BYTE> bytes;
  // Emptied before the read, so that a missing file does not leave older results behind.
  state.Clear();
  if (!ReadWholeFile(path && *path ? CString(path) : GetBlockReportPath(), bytes)) return FALSE;
  return DecodeBlockReport(bytes.data(), bytes.size(), state) ? TRUE : FALSE;
}
