/*
 * Turns a line "name=code|rest" with elements split by 0x02 into two parallel arrays, and those
 * into code-name maps and a combo box. ParseActionText makes the arrays; the fillers read element
 * i of both as one entry and refuse arrays that are empty or differ in length. FillCodeNameCombo
 * passes its finished map to ParseAnswerToCodeNameMap, which can also refill a combo from an
 * existing map.
 */
#include "info/service/ActionLists.h"

#include <cstdio>

#include "foundation/TextCodec.h"

namespace {

// Reads leading digits, so "12abc" gives 12, and leaves value alone on failure. The cast keeps the
// bits: 4294967295 comes out as -1.
bool ReadUnsigned(const CString& text, int& value) {
  unsigned number = 0;
  if (sscanf((LPCSTR)text, "%u", &number) != 1) return false;
  value = (int)number;
  return true;
}

bool ReadSigned(const CString& text, int& value) { return sscanf((LPCSTR)text, "%d", &value) == 1; }

// Empty arrays fail too, which is what lets FillRankList read rests[0] unchecked.
bool SameSize(const CStringArray& a, const CStringArray& b) { return !a.IsEmpty() && a.GetSize() == b.GetSize(); }

}  // namespace

int ParseActionText(const CString& line, CString& header, CStringArray& codes, CStringArray& rests) {
  if (line.IsEmpty() || line.Find('=') < 0) return 0;
  CString name, list;
  SplitAtFirst(line, "=", name, list);
  header = "Action=" + name + "\r\n";
  // For "name=" the header is already set, but codes and rests still hold what the caller had,
  // since they are cleared below.
  if (list.IsEmpty()) return 0;
  codes.RemoveAll();
  rests.RemoveAll();
  CStringArray pieces;
  SplitString(list, "\x02", pieces);
  for (int i = 0; i < pieces.GetSize(); ++i) {
    CString code, rest;
    // Cuts at the first bar: "12|Desk|x" gives code "12" and rest "Desk|x".
    SplitAtFirst(pieces[i], "|", code, rest);
    codes.Add(code);
    rests.Add(rest);
  }
  return codes.IsEmpty() ? 0 : 1;
}

int FillCodeNameCombo(CodeNameMap& map, const CStringArray& codes, const CStringArray& rests, CComboBox* combo) {
  // Combo and map are emptied before the size check, so mismatched arrays leave both empty.
  if (combo && combo->GetSafeHwnd()) combo->ResetContent();
  map.Clear();
  if (!SameSize(codes, rests)) return 0;
  for (int i = 0; i < codes.GetSize(); ++i) {
    int code = -1;
    // An unreadable code is filed under -1, whereas FillRankList skips such an element.
    if (!ReadUnsigned(codes[i], code)) code = -1;
    CString name, more;
    SplitAtFirst(rests[i], "|", name, more);
    map.Put(code, new CodeNameItem(i, name, 0, CString()));
  }
  return ParseAnswerToCodeNameMap(map, combo, -1);
}

int ParseAnswerToCodeNameMap(const CodeNameMap& map, CComboBox* combo, int selection) {
  if (combo && combo->GetSafeHwnd()) combo->ResetContent();
  if (map.IsEmpty() || !combo || !combo->GetSafeHwnd()) return 0;
  const int count = (int)map.GetCount();
  for (int position = 0; position < count; ++position) {
    int code = -1;
    // Finds the code stored for each position, so rows are added in answer order whatever order
    // the map keeps.
    if (!FindComboItemByData(position, code, &map)) continue;
    const int row = combo->AddString(map.Find(code)->m_strName);
    // Uses the row AddString returned, as a sorting combo may insert elsewhere. Going through
    // DWORD stores -1 as 0xFFFFFFFF without sign extension.
    combo->SetItemData(row, (DWORD_PTR)(DWORD)code);
  }
  if (selection >= 0 && selection < combo->GetCount()) combo->SetCurSel(selection);
  return 1;
}

void FillRankList(CodeNameMap& ranks, CStringArray& firstRows, CStringArray& secondRows, const CStringArray& codes,
                  const CStringArray& rests) {
  if (!SameSize(codes, rests)) return;
  CStringArray fields;
  // Tested before anything is cleared, so a first element that is too short leaves the old ranks
  // in place.
  if (SplitByString(rests[0], fields, "|") < 9) return;
  ranks.Clear();
  firstRows.RemoveAll();
  secondRows.RemoveAll();
  for (int i = 0; i < codes.GetSize(); ++i) {
    if (SplitByString(rests[i], fields, "|") < 10) continue;
    int code = -1;
    if (!ReadUnsigned(codes[i], code)) continue;
    // Positions count the ranks kept, not i, so a skipped element leaves no gap.
    ranks.Put(code, new CodeNameItem((int)ranks.GetCount(), fields[0], 0, CString()));
    firstRows.Add(fields[1]);
    secondRows.Add(fields[2]);
  }
}

void FillServiceList(CMap<int, int, int, int>& serviceCategory, CodeNameMap& services, CodeNameMap& categories,
                     const CStringArray& codes, const CStringArray& rests) {
  if (!SameSize(codes, rests)) return;
  services.Clear();
  serviceCategory.RemoveAll();
  for (int i = 0; i < codes.GetSize(); ++i) {
    CStringArray fields;
    if (SplitByString(rests[i], fields, "|") < 4) continue;
    int category = 0, service = 0;
    if (!ReadSigned(codes[i], category) || !ReadSigned(fields[1], service)) continue;
    // The category is added before the service is checked, so it appears even if its services are
    // left out. Categories are not cleared here, unlike services.
    if (!categories.Find(category))
      categories.Put(category, new CodeNameItem((int)categories.GetCount(), fields[0], 0, CString()));
    // The first element naming a service wins; later ones change neither its name nor its
    // category.
    if (services.Find(service)) continue;
    CStringArray parts;
    if (SplitByString(fields[2], parts, ",") < 1 || parts[0].IsEmpty()) continue;
    int flag = 0;
    // "News,1" is left out, while "News,0" and plain "News" stay.
    if (parts.GetSize() > 1 && ReadSigned(parts[1], flag) && flag > 0) continue;
    const bool text = !fields[3].IsEmpty();
    services.Put(service, new CodeNameItem((int)services.GetCount(), parts[0], text ? 1 : 0, text ? fields[3] : CString()));
    serviceCategory.SetAt(service, category);
  }
}
