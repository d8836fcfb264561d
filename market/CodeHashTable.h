#pragma once
// A direct-mapped table from code records (or texts) to integer slots. No probing: the first
// code of a slot keeps it, and a colliding code reads the first one's value.
#include "market/Records.h"

class CCodeHashTable {
 public:
  CCodeHashTable() = default;
  virtual ~CCodeHashTable();
  CCodeHashTable(const CCodeHashTable&) = delete;
  CCodeHashTable& operator=(const CCodeHashTable&) = delete;

  // n slots set to -1; 0 for n < 1.
  virtual BOOL Create(int n);
  // Store only into an empty slot: 1 stored, 0 otherwise.
  virtual BOOL SetAt(int index, const int& value);
  virtual BOOL SetAtText(const CString& text, const int& value) { return SetAtText((LPCSTR)text, value); }
  virtual BOOL SetAtText(LPCSTR text, const int& value);
  virtual BOOL SetAtStock(const CStockInfo* stock, const int& value);
  virtual BOOL SetAtCode(const CodeInfo* code, const int& value);
  virtual void Free();
  // The slot, or null when out of range or empty.
  virtual int* GetAt(int index) const;
  virtual int* LookupText(LPCSTR text) const;
  virtual int* LookupText(const CString& text) const { return LookupText((LPCSTR)text); }
  virtual int* LookupCode(const CodeInfo* code) const;
  virtual int* LookupStock(const CStockInfo* stock) const;

  static UINT HashText(LPCSTR text);
  static UINT HashCode(const CodeInfo* code);

 protected:
  int IndexOfText(LPCSTR text) const;
  int IndexOfCode(const CodeInfo* code) const;

  int* m_pSlots = nullptr;
  int m_nSlots = 0;
};

// The table with a kind word and nineteen texts of its own; the library keeps it, nothing makes one.
class CCodeHashTableEx : public CCodeHashTable {
 public:
  explicit CCodeHashTableEx(WORD kind) : m_wKind(kind) {}
  ~CCodeHashTableEx() override;

  WORD m_wKind;
  CString m_texts[19];
};
