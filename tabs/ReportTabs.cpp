/*
 * Reads the definitions of report tabs and turns each one into fields and records. A section is
 * looked up in the user's file, then in the default file, then in the built-in text, and the first
 * source with entries supplies it whole. ParseReportTabValue splits a definition into
 * ReportTabFields, and ApplyReportTabFields copies part of them into a ReportTabRecord. The
 * numbers in a definition are hexadecimal.
 */
#include "tabs/ReportTabs.h"

#include <cstdlib>

#include "chartbase/SectorLists.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"

namespace {

// The terminal's own definitions, used for a category that neither file defines. The group tabs
// (fifth field) open the market kinds (1), the system sectors (20) and the user's sectors (40);
// "市场名" keys take the market's own name of the kind. (The rankings menu, 80, lists what the
// profile holds, nothing on a fresh installation: a definition file adds it.)
constexpr char kBuiltInDefinitions[] =
    "[1000]\n"
    "沪深A股=82;8100;1141;A股\n"
    "上证A股=82;8100;1101;A股\n"
    "深证A股=82;8100;1201;A股\n"
    "上证B股=82;8100;1102\n"
    "深证B股=82;8100;1202\n"
    "上证债券=82;8100;1103\n"
    "深证债券=82;8100;1203\n"
    "上证基金=82;8100;1104\n"
    "深证基金=82;8100;1204\n"
    "自选板块=82;8300;1101\n"
    "沪深=82;8100;1101;;1\n"
    "板块=82;8200;1101;;20\n"
    "自定=82;8300;1101;;40\n"
    "[2000]\n"
    "市场名1=82;8100;2101\n"
    "市场名2=82;8100;2102\n"
    "市场名3=82;8100;2103\n"
    "市场名0=82;8100;2100\n"
    "[4000]\n"
    "市场名1=82;8100;4501\n"
    "市场名2=82;8100;4502\n"
    "市场名0=82;8100;4500\n";

// Limits what is taken from a file's section; the built-in text is read without this limit.
constexpr int kMaxTabsPerSection = 256;

struct SectionTitle {
  const char* section;
  const char* title;
};
constexpr SectionTitle kSectionTitles[] = {
    {"1000", "沪深股票"}, {"2000", "香港股市"}, {"4000", "国内期货"}, {"5000", "国际指数"}, {"8000", "外汇市场"}};

// Clears the whole buffer and offers one byte less than its size for copying, so the last byte
// stays zero. Null text gives an empty string.
void CopyBounded(char* out, int size, LPCSTR text) {
  memset(out, 0, size);
  if (text) CopyGbkPrefix(out, text, size - 1);
}

// Cuts at every separator; empty pieces keep their place.
void SplitKeepingEmpty(const CString& text, char separator, CStringArray& out) {
  // "82;8100;1101;;1" gives five pieces with the fourth empty, which keeps later fields at their
  // positions. Empty text gives one empty piece.
  out.RemoveAll();
  int start = 0;
  for (;;) {
    const int at = text.Find(separator, start);
    out.Add(at < 0 ? text.Mid(start) : text.Mid(start, at - start));
    if (at < 0) break;
    start = at + 1;
  }
}

// "82" gives 130. Reading stops at the first character that is no hexadecimal digit, and text
// without any gives 0.
long Hex(const CString& text) { return strtol(CString(text).Trim(), nullptr, 16); }

BOOL ReadFileSection(LPCSTR section, LPCSTR file, CStringArray& keys, CStringArray& values) {
  keys.RemoveAll();
  values.RemoveAll();
  CStringArray names;
  if (!ReadProfileSectionKeys(section, names, file)) return FALSE;
  for (INT_PTR i = 0; i < names.GetSize() && keys.GetSize() < kMaxTabsPerSection; ++i) {
    CString value;
    if (!ReadProfileString(section, names[i], value, file)) continue;
    keys.Add(names[i]);
    values.Add(value);
  }
  // TRUE means the section has keys, even if no value could be read, so callers also check that
  // keys is not empty.
  return names.GetSize() > 0;
}

int ReadBuiltInSection(LPCSTR section, CStringArray& keys, CStringArray& values) {
  keys.RemoveAll();
  values.RemoveAll();
  CStringArray names;
  // Leaves out the terminating zero that sizeof counts.
  const int length = (int)sizeof kBuiltInDefinitions - 1;
  if (!ParseIniText(section, nullptr, nullptr, &names, kBuiltInDefinitions, length)) return 0;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    CString value;
    if (!ParseIniText(section, names[i], &value, nullptr, kBuiltInDefinitions, length) || value.IsEmpty()) continue;
    keys.Add(names[i]);
    values.Add(value);
  }
  return (int)keys.GetSize();
}

}  // namespace

ReportTabRecord::~ReportTabRecord() { FreeChildren(); }

void ReportTabRecord::FreeChildren() {
  // A record owns its children; deleting one runs its destructor and so frees the whole branch
  // below it.
  for (INT_PTR i = 0; i < children.GetSize(); ++i) delete static_cast<ReportTabRecord*>(children[i]);
  children.RemoveAll();
}

void ReportTabRecord::SetName(LPCSTR text) { CopyBounded(name, sizeof name, text); }
void ReportTabRecord::SetColumnSet(LPCSTR text) { CopyBounded(columnSet, sizeof columnSet, text); }

BOOL ParseReportTabValue(LPCSTR value, ReportTabFields& out) {
  out = ReportTabFields();
  if (!value || !*value) return FALSE;
  CStringArray fields;
  SplitKeepingEmpty(value, ';', fields);
  // A trailing separator ends the list; it does not add an empty field.
  while (fields.GetSize() && CString(fields[fields.GetSize() - 1]).Trim().IsEmpty()) fields.RemoveAt(fields.GetSize() - 1);
  out.count = (int)fields.GetSize();
  if (out.count < 3 || CString(fields[0]).Trim().IsEmpty() || CString(fields[1]).Trim().IsEmpty()) {
    // A failed parse never reports more than two fields, even if a later one was filled.
    out.count = min(out.count, 2);
    return FALSE;
  }
  out.type = (int)Hex(fields[0]);
  out.kind = (DWORD)Hex(fields[1]);
  CStringArray markets;
  SplitKeepingEmpty(fields[2], ',', markets);
  // Goes backwards so that a removal does not shift the entries still to be checked.
  for (INT_PTR i = markets.GetSize() - 1; i >= 0; --i)
    if (CString(markets[i]).Trim().IsEmpty()) markets.RemoveAt(i);
  // Two or more markets fill the array, at most twelve, and leave the single market at its
  // default: "1101,1201" gives 0x1101 and 0x1201. One market goes to the single field instead.
  if (markets.GetSize() >= 2) {
    for (INT_PTR i = 0; i < markets.GetSize() && i < 12; ++i) out.markets[i] = (WORD)Hex(markets[i]);
  } else {
    out.market = (WORD)Hex(fields[2]);
  }
  if (out.count >= 4) out.columnSet = fields[3];
  if (out.count >= 5) {
    // The presence of a fifth field makes the tab a group, whatever its value. The key is
    // hexadecimal too: "20" is stored as 32.
    out.group = TRUE;
    out.key = (int)Hex(fields[4]);
  }
  if (out.count >= 6) out.childSection = CString(fields[5]).Trim();
  return TRUE;
}

void ApplyReportTabFields(const ReportTabFields& fields, ReportTabRecord& record) {
  record.item.category = fields.type;
  record.item.flags = fields.kind;
  record.item.code.wMarketType = fields.market;
  // Copies by the size of the record's array, so both arrays must keep the same element type and
  // length. Name, group, key and child section are not set here.
  memcpy(record.item.marketTypes, fields.markets, sizeof record.item.marketTypes);
  record.SetColumnSet(fields.columnSet);
}

CString GetReportTabIniPath() { return GetSpecialPath(SF_SETTING) + "ReportTab.ini"; }
CString GetReportTabUsrIniPath() { return GetSpecialPath(SF_SETTING) + "ReportTabUsr.ini"; }

CString ReportTabSectionOf(const StockItemInfo& item) {
  CString section;
  // Keeps the top hexadecimal digit of the market type: 0x1101 belongs to section "1000", 0x2102
  // to "2000". Letters come out in lower case.
  section.Format("%hx", (unsigned short)(item.code.wMarketType & 0xF000));
  return section;
}

int ReadReportTabSection(LPCSTR section, CStringArray& keys, CStringArray& values) {
  if (!section || !*section) return 0;
  // A section in the user's file replaces the default one entirely; entries of the two are not
  // merged.
  if (ReadFileSection(section, GetReportTabUsrIniPath(), keys, values) && keys.GetSize()) return (int)keys.GetSize();
  return ReadDefaultReportTabSection(section, keys, values);
}

// Skips the user's file, so it gives the definitions that apply without the user's changes.
int ReadDefaultReportTabSection(LPCSTR section, CStringArray& keys, CStringArray& values) {
  if (!section || !*section) return 0;
  if (ReadFileSection(section, GetReportTabIniPath(), keys, values) && keys.GetSize()) return (int)keys.GetSize();
  return ReadBuiltInSection(section, keys, values);
}

int ReadReportTabSections(CStringArray& sections) {
  sections.RemoveAll();
  // The first source that has any section supplies the whole list, so sections found only in a
  // later source do not appear.
  if (ReadProfileSectionKeys(nullptr, sections, GetReportTabUsrIniPath()) && sections.GetSize())
    return (int)sections.GetSize();
  if (ReadProfileSectionKeys(nullptr, sections, GetReportTabIniPath()) && sections.GetSize())
    return (int)sections.GetSize();
  ParseIniText(nullptr, nullptr, nullptr, &sections, kBuiltInDefinitions, (int)sizeof kBuiltInDefinitions - 1);
  return (int)sections.GetSize();
}

CString ReportTabSectionTitle(const CString& section) {
  for (const SectionTitle& t : kSectionTitles)
    if (section == t.section) return t.title;
  // An unlisted section serves as its own title, and ReportTabSectionOfTitle returns such a title
  // unchanged, so the way back works for it too.
  return section;
}

CString ReportTabSectionOfTitle(const CString& title) {
  for (const SectionTitle& t : kSectionTitles)
    if (title == t.title) return t.section;
  return title;
}
