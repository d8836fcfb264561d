/*
 * Builds an HTML result table in stages and writes each piece to a sink as it is made. One shared
 * state holds the column catalogue, the selection and the row templates, so only one export can
 * run at a time. GetColumnCatalogue has to run before stage 0 of WriteHtmlTable, because without a
 * catalogue the head is empty and no column counts as shown. Stage 0 fixes the cell count and row
 * templates that later data rows use. The file-name, resource, record and marked-text helpers at
 * the end do not touch that state.
 */
#include "jobs/export/ResultExport.h"

#include <cstring>
#include <memory>

#include "foundation/TextCodec.h"
#include "pageframe/ExternalPrograms.h"
#include "win32/Resources.h"

namespace {

// A column's index here is the number used in the stored selection, so reordering entries changes
// what existing selections show. Names are not unique: "发布时间" stands at both 2 and 25.
const char* const kColumnNames[kExportColumnCount] = {
    "下载",           "大小",           "发布时间",       "分类",           "名称",          "作者",
    "描述",           "年收益率(1)",    "年收益率(2)",    "年持有收益率(1)", "年持有收益率(2)", "年信号量(1)",
    "年信号量(2)",    "最大收益回撤率(1)", "最大收益回撤率(2)", "资金利用率(1)", "资金利用率(2)", "评估范围",
    "评估时间",       "胜率(1)",        "胜率(2)",        "成功率(1)",      "成功率(2)",     "投入资金",
    "测试时段",       "发布时间",       "会员级别",       "交换费"};

// Characters that make a name more than a bare file name.
constexpr char kPathCharacters[] = "\\/:*\"<>|";

struct ExportState {
  std::unique_ptr<std::vector<ExportColumn>> catalogue;
  int positions[kExportColumnCount];
  int shown = 0;
  int cellCount = 0;
  CString itemFormat;
  CString rowFormat;
  bool sourceSet = false;
  CString file;
  CString section;
  // Zero is a valid column number, so unused positions need -1.
  ExportState() { std::fill(std::begin(positions), std::end(positions), -1); }
};

ExportState& State() {
  static ExportState state;
  return state;
}

// Does not check the position itself; callers keep it within 0 to 27. A stored number outside the
// catalogue, such as 40, simply counts as no column.
bool NamesColumn(int position) {
  const ExportState& s = State();
  const int column = s.positions[position];
  return s.catalogue && column >= 0 && column < (int)s.catalogue->size();
}

void CountShown() {
  ExportState& s = State();
  s.shown = 0;
  for (int p = 0; p < kExportColumnCount; ++p)
    if (NamesColumn(p)) ++s.shown;
}

bool IsBareName(const CString& name) { return !name.IsEmpty() && name.FindOneOf(kPathCharacters) < 0; }

// Folders count as existing too, so a unique name avoids them as well.
bool FileExists(const CString& name) { return ::GetFileAttributes(name) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

void SetExportTemplateSource(LPCSTR file, LPCSTR section) {
  ExportState& s = State();
  // A null file switches back to the page frame's hooks, and the section is then ignored as well.
  s.sourceSet = file != nullptr;
  s.file = file ? file : "";
  s.section = section ? section : "";
}

CString ReadTemplateValue(LPCSTR key, LPCSTR fallback) {
  const ExportState& s = State();
  const CString file = s.sourceSet ? s.file : GetExportTemplateFile();
  const CString section = s.sourceSet ? s.section : GetExportTemplateSection();
  // The size passed includes the terminator, so a value is cut after 1023 characters.
  char text[1025] = {};
  ::GetPrivateProfileString(section, key, fallback ? fallback : "", text, 1024, file);
  return text;
}

// Parses comma-separated column numbers, one per position. "4,-1,7" puts column 4 at position 0,
// leaves a gap at 1 and puts column 7 at 2, so two columns are shown. Parsing stops at the first
// entry that is not a number: "4,,7" keeps only column 4.
void LoadColumnSelection() {
  ExportState& s = State();
  std::fill(std::begin(s.positions), std::end(s.positions), -1);
  const CString text = ReadTemplateValue("Table_Colume_Item", "");
  const char* at = text;
  for (int p = 0; p < kExportColumnCount && *at; ++p) {
    char* end = nullptr;
    const long value = strtol(at, &end, 10);
    if (end == at) break;  // the rest does not parse: no column
    s.positions[p] = (int)value;
    at = end;
    while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n') ++at;
    if (*at != ',') break;
    ++at;
  }
  CountShown();
}

const std::vector<ExportColumn>* GetColumnCatalogue() {
  ExportState& s = State();
  if (!s.catalogue) {
    s.catalogue = std::make_unique<std::vector<ExportColumn>>(kExportColumnCount);
    for (int i = 0; i < kExportColumnCount; ++i) {
      ExportColumn& column = (*s.catalogue)[(size_t)i];
      std::memset(column.name, 0, sizeof column.name);
      std::strncpy(column.name, kColumnNames[i], sizeof column.name - 1);
      column.value = 0;
    }
    // Must follow the filling of the catalogue, since the count of shown columns is zero without
    // one. The returned pointer stays owned by the shared state.
    LoadColumnSelection();
  }
  return s.catalogue.get();
}

int GetShownColumnCount() { return State().catalogue ? State().shown : 0; }

const ExportColumn* GetColumnAt(int position) {
  if (position < 0 || position >= kExportColumnCount || !NamesColumn(position)) return nullptr;
  return &(*State().catalogue)[(size_t)State().positions[position]];
}

// Works in one pass and never rescans inserted text, so a "%s" inside a cell survives when the
// cells go into the row template. With text "A", "<b>%s</b> 5%% %s" gives "<b>A</b> 5% %s".
CString ApplyExportTemplate(const CString& format, const CString& text) {
  CString out;
  bool used = false;
  const int length = format.GetLength();
  for (int i = 0; i < length; ++i) {
    const char c = format[i];
    if (c == '%' && i + 1 < length) {
      const char next = format[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (next == 's' && !used) {
        out += text;
        used = true;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

void WriteToSink(CFile* sink, const CString& text) {
  // A null sink is allowed: the builders still return their text, only nothing is written.
  if (sink == nullptr || text.IsEmpty()) return;
  sink->Write((LPCSTR)text, (UINT)text.GetLength());
}

CString BuildTableHead(CFile* sink) {
  ExportState& s = State();
  if (!s.catalogue) return CString();
  const CString itemFormat = ReadTemplateValue("Table_Head_Item", "");
  CString cells;
  for (int p = 0; p < (int)s.catalogue->size() && p < kExportColumnCount; ++p)
    if (const ExportColumn* column = GetColumnAt(p)) cells += ApplyExportTemplate(itemFormat, column->name);
  const CString head = ApplyExportTemplate(ReadTemplateValue("Table_Head", ""), cells);
  WriteToSink(sink, head);
  return head;
}

CString BuildTableRow(CFile* sink, int cellCount, const CString& itemFormat, const CString& rowFormat,
                      const CStringArray& rowTexts) {
  if (cellCount != (int)rowTexts.GetSize()) return CString();
  // One text per shown column, in the order of their positions, so each cell sits under its header
  // whatever gaps the selection has.
  CString cells;
  for (int i = 0; i < cellCount; ++i) cells += ApplyExportTemplate(itemFormat, rowTexts[i]);
  const CString row = ApplyExportTemplate(rowFormat, cells);
  WriteToSink(sink, row);
  return row;
}

CString WriteHtmlTable(CFile* sink, const CStringArray* rowTexts, int stage) {
  ExportState& s = State();
  if (stage == 0) {
    // The reload comes before the head is built, so the header cells and the cell count below come
    // from the same selection.
    if (ReadTemplateValue("Tev_Down_RefreshTable_Colume_Item", "") == "1") LoadColumnSelection();
    const CString begin = ReadTemplateValue("Html_Body_Begin", "");
    WriteToSink(sink, begin);
    const CString head = BuildTableHead(sink);
    // Kept for the whole page, so a selection changed between rows does not alter the number of
    // texts a row must have.
    s.cellCount = GetShownColumnCount();
    s.itemFormat = ReadTemplateValue("Table_Data_Item", "");
    s.rowFormat = ReadTemplateValue("Table_Data", "");
    return begin + head;
  }
  if (stage == kExportEndStage) {
    const CString end = ReadTemplateValue("Html_Body_End", "");
    WriteToSink(sink, end);
    return end;
  }
  if (rowTexts == nullptr) return CString();
  return BuildTableRow(sink, s.cellCount, s.itemFormat, s.rowFormat, *rowTexts);
}

CString SplitTitleAndExtension(const CString& path, CString& extension) {
  if (!IsBareName(path)) {
    extension = "tmp";
    return "临时";
  }
  const int dot = path.ReverseFind('.');
  if (dot < 0) {
    extension.Empty();
    return path;
  }
  // Assigned before path is read again, so the caller must not pass the same string for both.
  // "a.tar.gz" splits into "a.tar" and "gz".
  extension = path.Mid(dot + 1);
  return path.Left(dot);
}

CString MakeUniqueFileName(const CString& name) {
  const CString wanted = IsBareName(name) ? name : CString("临时.tmp");
  if (!FileExists(wanted)) return wanted;
  CString extension;
  const CString title = SplitTitleAndExtension(wanted, extension);
  // With "a.txt" and "a1.txt" taken, the result is "a2.txt".
  for (int n = 1; n < 100000; ++n) {
    CString candidate;
    candidate.Format("%s%i.%s", (LPCSTR)title, n, (LPCSTR)extension);
    if (!FileExists(candidate)) return candidate;
  }
  return wanted;
}

BOOL LoadHtmlResource(UINT id, CString& text) {
  text.Empty();
  HRSRC found = ::FindResource(nullptr, MAKEINTRESOURCE(id), RT_HTML);
  if (found == nullptr) return FALSE;
  const DWORD size = ::SizeofResource(nullptr, found);
  // An empty resource succeeds with empty text, unlike a missing one.
  if (size == 0) return TRUE;
  HGLOBAL loaded = ::LoadResource(nullptr, found);
  const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  if (bytes == nullptr) return FALSE;
  // Resource data has no terminator of its own, so the length is given explicitly.
  text = CString(bytes, (int)size);
  return TRUE;
}

BOOL UpdateRecordCount(CFile& file, BOOL adding) {
  try {
    FixedRecordHeader header{};
    file.SeekToBegin();
    if (file.Read(&header, sizeof header) != sizeof header) return FALSE;
    header.count += adding ? 1 : -1;
    // Reading moved the position to 12, so it must go back before the header is overwritten.
    // Afterwards the file stands at the first record.
    file.SeekToBegin();
    file.Write(&header, sizeof header);
    return TRUE;
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

BOOL WriteFixedRecord(CFile& file, FixedRecord& record) {
  try {
    if (record.offset > 0) {
      file.Seek(record.offset, CFile::begin);
    } else {
      // The offset is set before the write so that the stored bytes contain it. After a bare
      // header the first record gets 12, the next 188. The header's count is left to
      // UpdateRecordCount.
      record.offset = (int)file.SeekToEnd();
    }
    file.Write(&record, sizeof record);
    return TRUE;
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

BOOL ReadNextFixedRecord(CFile& file, FixedRecord& record) {
  try {
    // A partial record at the end of the file also gives FALSE. Reading starts at the current
    // position, which must be a record boundary.
    return file.Read(&record, sizeof record) == sizeof record;
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

BOOL ReadFixedRecordAt(CFile& file, FixedRecord& record) {
  try {
    // The caller supplies the wanted offset in the record, and the read then replaces the whole
    // record, offset included. Anything below 12 would land in the header.
    if (record.offset < (int)sizeof(FixedRecordHeader)) return FALSE;
    file.Seek(record.offset, CFile::begin);
    return file.Read(&record, sizeof record) == sizeof record;
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
}

BOOL IsMarkedBlockText(const CString& text, CByteArray& buffer) {
  const int capacity = text.GetLength() / 2;
  // The extra byte keeps the buffer non-empty during decoding even for empty text; it is dropped
  // afterwards. The buffer keeps the decoded bytes whatever the result.
  buffer.SetSize(capacity + 1);
  TextDecodeHexLetters(text, text.GetLength(), buffer.GetData(), capacity);
  buffer.SetSize(capacity);
  if (capacity < 4) return FALSE;
  for (int i = 0; i < 4; ++i)
    if (buffer[i] != 0xFE) return FALSE;
  return TRUE;
}
