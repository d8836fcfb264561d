/*
 * Turns information title records into row texts, sort keys and looked-up names. TitleSortEntry
 * pairs a title with its key text, and DescribeTitleSort tells the record sorter where that key
 * lies. The star-level map is one shared object that FillStarLevelMap empties and refills, so a
 * lookup before the first fill finds nothing.
 */
#include "info/browse/InfoTitles.h"

#include <cstring>

#include "foundation/RecordSort.h"

namespace InfoTitleOps {

BOOL IsHtmlPage(const InfoTitle* record) {
  return record && record->byKind == 127 && (record->byFormat == 0 || record->byFormat == 2);
}

BOOL IsMht(const InfoTitle* record) { return record && record->byKind == 127 && record->byFormat == 2; }

int CountParts(const InfoTitle* record) {
  if (!IsHtmlPage(record)) return 0;
  int parts = 0;
  for (int i = 0; i < 5; ++i) parts += record->nParts[i] != 0;
  return parts;
}

}  // namespace InfoTitleOps

void TitleSortEntry::Set(InfoTitle* record, CString text) {
  pTitle = record;
  // An empty text changes only the title; the key stays as it was.
  if (text.IsEmpty()) return;
  // Clearing the whole field leaves no tail of a longer old key, and copying at most 63 bytes
  // keeps the last one zero.
  memset(szKey, 0, sizeof szKey);
  const int length = text.GetLength() < (int)sizeof szKey ? text.GetLength() : (int)sizeof szKey - 1;
  memcpy(szKey, (LPCSTR)text, (size_t)length);
}

void DescribeTitleSort(RecordSortDesc& desc, TitleSortEntry* entries, int count) {
  desc.pData = reinterpret_cast<BYTE*>(entries);
  desc.nRecSize = (SHORT)sizeof(TitleSortEntry);
  desc.nKeyOffset = (SHORT)offsetof(TitleSortEntry, szKey);
  desc.nKeyType = (SHORT)sizeof entries->szKey;
  desc.nFirst = 0;
  desc.nLast = count - 1;
}

void CodeNameMap::SetAt(int key, const CodeNameItem& item) { m_items.SetAt(key, item); }

const CodeNameItem* CodeNameMap::Lookup(int key) const {
  auto* pair = m_items.PLookup(key);
  return pair ? &pair->value : nullptr;
}

CString LookupCodeName(int code, const CodeNameMap& map) {
  const CodeNameItem* item = map.Lookup(code);
  return item ? item->strName : CString();
}

CString LookupCodeText(int code, const CodeNameMap& map) {
  const CodeNameItem* item = map.Lookup(code);
  return item ? item->strText : CString();
}

CodeNameMap& StarLevelMap() {
  static CodeNameMap map;
  return map;
}

void FillStarLevelMap() {
  // Ten bytes each: the stars (two bytes a star) padded with blanks.
  static const char* const kStars[] = {"★        ", "★★      ", "★★★    ", "★★★★  ", "★★★★★"};
  CodeNameMap& map = StarLevelMap();
  map.RemoveAll();
  // The key's bit moves up one place per star, from 0x800000 to 0x8000000. The map's count before
  // each insert gives the codes 0 to 4.
  for (int i = 0; i < 5; ++i) map.SetAt(0x800000 << i, CodeNameItem(map.GetCount(), kStars[i]));
}

CString FormatInfoTitle(const InfoTitle* record) {
  if (!record) return CString();
  CString text, part;
  if (record->nDate != 0)
    text.Format("%04d年%02d月%02d日", record->nDate / 10000, record->nDate / 100 % 100, record->nDate % 100);
  if (record->nTime != 0) {
    // 93005 splits into 9, 930 % 100 = 30 and 5, giving "09:30:05"; no blank separates it from the
    // date.
    part.Format("%02d:%02d:%02d", record->nTime / 10000, record->nTime / 100 % 100, record->nTime % 100);
    text += part;
  }
  return text + "  " + CString(record->szTitle, (int)strnlen(record->szTitle, sizeof record->szTitle));
}
