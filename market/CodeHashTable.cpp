/*
 * Maps a text or code record straight to one int slot by its hash, with -1 marking an empty slot.
 * The text, code and stock variants reduce to an index and end in SetAt or GetAt, which do the
 * range and empty checks. Create must come first: before it, or after Free, stores fail and
 * lookups give null.
 */
#include "market/CodeHashTable.h"

CCodeHashTable::~CCodeHashTable() { Free(); }

CCodeHashTableEx::~CCodeHashTableEx() {
  for (CString& text : m_texts) text.Empty();
}

BOOL CCodeHashTable::Create(int n) {
  Free();
  if (n < 1) return FALSE;
  m_pSlots = new int[n];
  m_nSlots = n;
  for (int i = 0; i < n; ++i) m_pSlots[i] = -1;
  return TRUE;
}

void CCodeHashTable::Free() {
  delete[] m_pSlots;
  m_pSlots = nullptr;
  m_nSlots = 0;
}

UINT CCodeHashTable::HashText(LPCSTR text) {
  UINT h = 0;
  // Bytes above 0x7F are sign-extended: 0xB0 adds -80, modulo 2^32. "AB" gives 65 * 33 + 66 =
  // 2211.
  for (; *text; ++text) h = h * 33 + (UINT)(int)(signed char)*text;
  return h;
}

UINT CCodeHashTable::HashCode(const CodeInfo* code) {
  UINT h = 0;
  for (int i = 0; i < 6; ++i) h = h * 33 + (UINT)(int)(signed char)code->szCode[i];
  return h;
}

int CCodeHashTable::IndexOfText(LPCSTR text) const {
  if (text == nullptr || m_nSlots < 1) return -1;
  return (int)(HashText(text) % (UINT)m_nSlots);
}

int CCodeHashTable::IndexOfCode(const CodeInfo* code) const {
  if (code == nullptr) return -1;
  // The modulus is fixed, not the table size as in IndexOfText: with 1000 slots a code that
  // reduces to 1500 is refused, not wrapped to 500.
  const UINT index = HashCode(code) % 999999u;
  return index < (UINT)m_nSlots ? (int)index : -1;
}

BOOL CCodeHashTable::SetAt(int index, const int& value) {
  if (index < 0 || index >= m_nSlots || m_pSlots[index] != -1) return FALSE;
  m_pSlots[index] = value;
  return TRUE;
}

BOOL CCodeHashTable::SetAtText(LPCSTR text, const int& value) { return SetAt(IndexOfText(text), value); }
BOOL CCodeHashTable::SetAtCode(const CodeInfo* code, const int& value) { return SetAt(IndexOfCode(code), value); }
BOOL CCodeHashTable::SetAtStock(const CStockInfo* stock, const int& value) {
  return stock ? SetAtCode(&stock->m_code, value) : FALSE;
}

int* CCodeHashTable::GetAt(int index) const {
  if (index < 0 || index >= m_nSlots || m_pSlots[index] == -1) return nullptr;
  // The caller gets the slot itself, so the pointer dies with the next Create or Free.
  return &m_pSlots[index];
}

int* CCodeHashTable::LookupText(LPCSTR text) const { return GetAt(IndexOfText(text)); }
int* CCodeHashTable::LookupCode(const CodeInfo* code) const { return GetAt(IndexOfCode(code)); }
int* CCodeHashTable::LookupStock(const CStockInfo* stock) const { return stock ? LookupCode(&stock->m_code) : nullptr; }
