#pragma once
// The result-table export: a table of formula results (one text per column of a fixed catalogue)
// written as an HTML page from templates read by key, and the small file utilities kept beside it
// (a unique file name, an HTML resource, a file of fixed 176-byte records, a marked text test).
#include <vector>

#include "mfc/Afx.h"

class CFile;

constexpr int kExportColumnCount = 28;
constexpr int kExportEndStage = 9999;

struct ExportColumn {
  char name[64];
  double value;
};

// Where the templates come from: a private-profile file and section (by default the page frame's
// hooks, which name none, so every template is empty). Tests and a configured export set their own.
void SetExportTemplateSource(LPCSTR file, LPCSTR section);
CString ReadTemplateValue(LPCSTR key, LPCSTR fallback);

// The column selection: position -> column number, -1 for none.
void LoadColumnSelection();
const std::vector<ExportColumn>* GetColumnCatalogue();
int GetShownColumnCount();
const ExportColumn* GetColumnAt(int position);

// A template applied to a text: its one "%s" takes the text and "%%" gives "%"; any other "%"
// is copied as it stands, so a template can never read arguments that are not there.
CString ApplyExportTemplate(const CString& format, const CString& text);

void WriteToSink(CFile* sink, const CString& text);
CString BuildTableHead(CFile* sink);
// A row: one text per shown column; any other number of texts writes nothing.
CString BuildTableRow(CFile* sink, int cellCount, const CString& itemFormat, const CString& rowFormat,
                      const CStringArray& rowTexts);
// Stage 0 the page head and the header row, 9999 the page end, any other a data row.
CString WriteHtmlTable(CFile* sink, const CStringArray* rowTexts, int stage);

// Title and extension of a bare file name; "临时" and "tmp" for an empty name or one with a
// folder, drive or wildcard character.
CString SplitTitleAndExtension(const CString& path, CString& extension);
// A name no file has yet: the name itself, else title1.ext, title2.ext ...; never a folder.
CString MakeUniqueFileName(const CString& name);
// The bytes of the program's HTML resource; FALSE when it is missing.
BOOL LoadHtmlResource(UINT id, CString& text);

// The file of fixed records: a 12-byte header {0x00010101, 0, count}, then 176-byte records whose
// first int holds their own offset (0 until written).
#pragma pack(push, 1)
struct FixedRecordHeader {
  DWORD magic;
  int reserved;
  int count;
};
struct FixedRecord {
  int offset;
  BYTE payload[172];
};
#pragma pack(pop)
static_assert(sizeof(FixedRecordHeader) == 12, "fixed record header");
static_assert(sizeof(FixedRecord) == 176, "fixed record");

BOOL UpdateRecordCount(CFile& file, BOOL adding);
BOOL WriteFixedRecord(CFile& file, FixedRecord& record);
BOOL ReadNextFixedRecord(CFile& file, FixedRecord& record);
BOOL ReadFixedRecordAt(CFile& file, FixedRecord& record);

// True when the two-letter text decodes to at least four bytes starting FE FE FE FE.
BOOL IsMarkedBlockText(const CString& text, CByteArray& buffer);
