#pragma once
// The report tab definitions: "ReportTab.ini" (the installation's, never written) and
// "ReportTabUsr.ini" (the user's), one section per market category, one key per tab whose value is
// "type;kind;market[,market...];column set;group key;child section". A user section with keys
// replaces the installation's section of the same name; without either the terminal's own
// definitions stand in.
#include "formula/StockItemInfo.h"
#include "mfc/Afx.h"

class CTableBaseWnd;
class CWnd;

// Record flag: the record is a group tab of the strip.
constexpr DWORD REPORTTAB_GROUP = 0x10000000;
// Group keys the strip knows: a menu of child definitions, a sector menu of the record's market.
constexpr int REPORTTAB_KEY_CHILDREN = 0x100;
constexpr int REPORTTAB_KEY_SECTORS = 0x200;
// Kind classes of a record's kind word (bits 0xF00).
enum : DWORD {
  KIND_CLASS_MARKET = 0x100,
  KIND_CLASS_SYSTEM_SECTOR = 0x200,
  KIND_CLASS_USER_SECTOR = 0x300,
  KIND_CLASS_SELECTION = 0x700,
};
inline DWORD KindClass(const StockItemInfo& item) { return item.flags & 0xF00; }

// What one tab stands for. Owned by the bar's record list, its temporary record or a parent's
// child list.
struct ReportTabRecord {
  ReportTabRecord() = default;
  ~ReportTabRecord();
  ReportTabRecord(const ReportTabRecord&) = delete;
  ReportTabRecord& operator=(const ReportTabRecord&) = delete;

  void SetName(LPCSTR text);
  void SetColumnSet(LPCSTR text);
  void FreeChildren();

  DWORD flags = 0;
  char name[32] = {};
  StockItemInfo item{};
  char columnSet[32] = {};
  CTableBaseWnd* owner = nullptr;
  CWnd* grid = nullptr;
  CPtrArray children;  // ReportTabRecord*
};

// One definition value read field by field. Empty fields keep their place: "82;300;;40" has no
// market and the column set "40", and "82;8100;1101;;1" is a group tab with key 1.
struct ReportTabFields {
  int count = 0;  // fields present; fewer than three: no tab
  int type = 0;
  DWORD kind = 0;
  WORD market = 0;
  WORD markets[12] = {};
  CString columnSet;
  BOOL group = FALSE;  // a fifth field was given
  int key = 0;
  CString childSection;
};
BOOL ParseReportTabValue(LPCSTR value, ReportTabFields& out);
// Fills a record's item and column set from parsed fields.
void ApplyReportTabFields(const ReportTabFields& fields, ReportTabRecord& record);

CString GetReportTabIniPath();
CString GetReportTabUsrIniPath();
// The section name of an item's market category ("1000", "8000" ...).
CString ReportTabSectionOf(const StockItemInfo& item);

// The key/value pairs of a section: of "ReportTabUsr.ini" when it has keys there, else of
// "ReportTab.ini", else of the terminal's own definitions. Keys without a value are left out.
int ReadReportTabSection(LPCSTR section, CStringArray& keys, CStringArray& values);
// The same from the installation's file, else the terminal's own (restoring a group).
int ReadDefaultReportTabSection(LPCSTR section, CStringArray& keys, CStringArray& values);
// The section names of the user's file, else the installation's, else the terminal's own; the
// user's file is never replaced.
int ReadReportTabSections(CStringArray& sections);
// The display name of a section ("1000" is "沪深股票" ...), the name itself otherwise; and back.
CString ReportTabSectionTitle(const CString& section);
CString ReportTabSectionOfTitle(const CString& title);
