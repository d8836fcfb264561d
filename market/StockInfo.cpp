/*
 * Moves stock records between their fixed-size character fields, CString and archives. The fields
 * are zero-padded and may be full to the last byte without a terminator, so reads go through
 * FieldText and archive loads through CopyIntoField, which keep to the field size. Sector records
 * carry an extra 32-byte long name, which takes the place of the short one wherever a name is
 * asked for.
 */
#include "market/MarketType.h"

#include <cstring>

namespace {
CString FieldText(const char* field, int size) { return CString(field, (int)strnlen(field, size)); }

// Text longer than the field is cut. "600036" fills a 6-byte code field with no terminator, while
// "2A01" leaves two zero bytes.
void CopyIntoField(char* field, int size, const CString& text) {
  memset(field, 0, size);
  memcpy(field, (LPCSTR)text, text.GetLength() < size ? text.GetLength() : size);
}
}  // namespace

CString CStockInfo::GetName() const {
  if (IsSector()) return FieldText(static_cast<const CSectorStockInfo*>(this)->m_szLongName, 32);
  CString name = FieldText(m_szName, 16);
  name.Trim(' ');
  return name;
}

CString CStockInfo::GetCode() const { return GetCodeText(&m_code); }

CString CStockInfo::GetPinyinKey() const { return FieldText(m_szPinyin, sizeof m_szPinyin); }

// The position is that in the first text holding the keyword, tried as code, name, then pinyin
// key: "0036" in "600036" gives 2. The comparison is case-sensitive.
int MatchStockKeyword(const CStockInfo* stock, LPCSTR keyword) {
  if (!stock || !keyword || !*keyword) return -1;
  for (const CString& text : {stock->GetCode(), stock->GetName(), stock->GetPinyinKey()}) {
    int at = text.Find(keyword);
    if (at >= 0) return at;
  }
  return -1;
}

BOOL IsStockInListedMarkets(const CStockInfo* stock) {
  if (!stock) return FALSE;
  const CWordArray& markets = GetMarketsToFree();
  // The whole type must match here: an entry 0x1100 does not cover a stock of 0x1101.
  for (int i = 0; i < markets.GetSize(); ++i)
    if (markets[i] == stock->m_code.wMarketType) return TRUE;
  return FALSE;
}

void CStockInfo::CopyFrom(const CStockInfo* other) {
  if (other == nullptr) return;
  m_code = other->m_code;
  memcpy(m_szName, other->m_szName, sizeof m_szName);
  memcpy(m_szPinyin, other->m_szPinyin, sizeof m_szPinyin);
  m_nPrevClose = other->m_nPrevClose;
  m_nAvgVolume = other->m_nAvgVolume;
  // A plain record has no room for a long name, so both sides must be sector records.
  if (IsSector() && other->IsSector())
    memcpy(static_cast<CSectorStockInfo*>(this)->m_szLongName, static_cast<const CSectorStockInfo*>(other)->m_szLongName, 32);
}

void CStockInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << (SHORT)m_code.wMarketType;
    ar << GetCode();
    ar << FieldText(m_szName, 16).Trim(' ');
    ar << FieldText(m_szPinyin, 16);
    ar << m_nPrevClose << m_nAvgVolume;
    if (IsSector()) ar << FieldText(static_cast<CSectorStockInfo*>(this)->m_szLongName, 32);
    return;
  }
  // Loading must follow the storing order above exactly. The type travels as a SHORT, and the cast
  // back to WORD restores values from 0x8000 up.
  SHORT type;
  CString code, name, pinyin;
  ar >> type >> code >> name >> pinyin >> m_nPrevClose >> m_nAvgVolume;
  m_code.wMarketType = (WORD)type;
  CopyIntoField(m_code.szCode, 6, code);
  CopyIntoField(m_szName, 16, name);
  CopyIntoField(m_szPinyin, 16, pinyin);
  if (IsSector()) {
    CString longName;
    ar >> longName;
    CopyIntoField(static_cast<CSectorStockInfo*>(this)->m_szLongName, 32, longName);
  }
}

void StockQuoteRecord::Init() {
  memset(static_cast<void*>(this), 0, sizeof *this);
  // The memset wiped this member too, so a newly constructed record is assigned after it; the
  // other order would leave only zero bytes.
  stock = CStockInfo();
  dShares = 0.0;
  dEarnings = 0.0;
}
