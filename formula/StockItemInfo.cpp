/*
 * Keeps the record of what a page or view shows and moves it to and from an archive. Loading takes
 * the fields in the order storing wrote them, and the format value, shared by all records, decides
 * whether market types follow the name, so it must be set before a load.
 */
#include "formula/StockItemInfo.h"

#include <algorithm>
#include <cstring>

#include "market/MarketType.h"
#include "mfc/Archive.h"
#include "mfc/Exceptions.h"

namespace {
WORD g_pageFileFormat = 4;
}

WORD GetPageFileFormat() { return g_pageFileFormat; }
void SetPageFileFormat(WORD format) { g_pageFileFormat = format; }

CString GetCodeAt8(const void* record) {
  CodeInfo code;
  std::memcpy(&code, static_cast<const BYTE*>(record) + 8, sizeof(code));
  return GetCodeText(&code);
}

void StockItemInfo::Clear() { std::memset(this, 0, sizeof(*this)); }

CString StockItemInfo::GetName() const { return CString(name, (int)strnlen(name, sizeof(name))); }

void StockItemInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << category << flags << code.wMarketType << GetCodeText(&code);
    ar.Write(name, sizeof(name));
    for (WORD type : marketTypes) ar << type;
    return;
  }
  CString text;
  ar >> category >> flags >> code.wMarketType >> text;
  std::memset(code.szCode, 0, sizeof(code.szCode));
  // Longer text is cut to the field; the zeroing before it keeps the tail of an earlier, longer
  // code from surviving.
  std::memcpy(code.szCode, (LPCSTR)text, std::min<size_t>(text.GetLength(), sizeof(code.szCode)));
  if (ar.Read(name, sizeof(name)) != sizeof(name)) AfxThrowArchiveException(CArchiveException::endOfFile);
  if (g_pageFileFormat >= 1)
    for (WORD& type : marketTypes) ar >> type;
}
