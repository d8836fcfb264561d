#pragma once
// Operations on information titles, the sort entry of title lists and the code/name maps
// (the star levels of items).
#include "info/browse/Records.h"
#include "mfc/Afx.h"

namespace InfoTitleOps {
BOOL IsHtmlPage(const InfoTitle* record);
BOOL IsMht(const InfoTitle* record);
// Non-zero part ids of a page item; 0 for anything else.
int CountParts(const InfoTitle* record);
}  // namespace InfoTitleOps

inline InfoItem* AsInfoItem(InfoTitle* t) { return reinterpret_cast<InfoItem*>(t); }
inline const InfoItem* AsInfoItem(const InfoTitle* t) { return reinterpret_cast<const InfoItem*>(t); }

// A title and the key text it is sorted by (64 bytes, zero-terminated).
struct TitleSortEntry {
  InfoTitle* pTitle = nullptr;
  char szKey[64] = {};
  void Set(InfoTitle* record, CString text);
};
struct RecordSortDesc;
// The descriptor that sorts `count` entries by their key text.
void DescribeTitleSort(RecordSortDesc& desc, TitleSortEntry* entries, int count);

struct CodeNameItem {
  int nCode = 0;
  CString strName;
  int nValue = 0;
  CString strText;
  CodeNameItem() = default;
  CodeNameItem(int code, LPCSTR name) : nCode(code), strName(name) {}
  void SetCodeName(int code, LPCSTR name) { nCode = code; strName = name; }
};

class CodeNameMap {
 public:
  void SetAt(int key, const CodeNameItem& item);
  const CodeNameItem* Lookup(int key) const;
  int GetCount() const { return (int)m_items.GetCount(); }
  void RemoveAll() { m_items.RemoveAll(); }

 private:
  CMap<int, int, CodeNameItem, const CodeNameItem&> m_items;
};
CString LookupCodeName(int code, const CodeNameMap& map);
CString LookupCodeText(int code, const CodeNameMap& map);

// The star levels of items (0x800000 one star ... 0x8000000 five), refilled by each browser.
CodeNameMap& StarLevelMap();
void FillStarLevelMap();

// Row text and read-mark key: date, time, two blanks and the title.
CString FormatInfoTitle(const InfoTitle* record);
