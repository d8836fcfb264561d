#pragma once
// Stock-selection condition records shared with the selection dialogs and jobs, in the archive
// form that "condition.ini" and the formula packs carry.
#include "mfc/Afx.h"
#include "mfc/Collections.h"

struct ByteTwoTexts {
  BYTE mark = 255;
  CString first;
  CString second;
  void CopyFrom(const ByteTwoTexts* other);
  void Serialize(CArchive& ar);
};

struct FormulaItemInfo {
  CString name;
  int value = -2147483647 - 1;
  short width = 64;
  CString text;
  ByteTwoTexts marks;
  virtual ~FormulaItemInfo() = default;
  void CopyFrom(const FormulaItemInfo* other);
  void Serialize(CArchive& ar);
};

struct ConditionItem {
  CString text;
  short a = 0;
  short b = 0;
  short c = 0;
  int d = 0;
  BYTE e = 0;
  CPtrArray* items;  // FormulaItemInfo*, owned

  ConditionItem() : items(new CPtrArray) {}
  ~ConditionItem();
  ConditionItem(const ConditionItem&) = delete;
  ConditionItem& operator=(const ConditionItem&) = delete;
  void RemoveItems();
  void CopyFrom(const ConditionItem* other);
  void Serialize(CArchive& ar);
};

struct ConditionGroup {
  CString name;
  CPtrArray* items;  // ConditionItem*, owned

  ConditionGroup() : items(new CPtrArray) {}
  ~ConditionGroup();
  ConditionGroup(const ConditionGroup&) = delete;
  ConditionGroup& operator=(const ConditionGroup&) = delete;
  void RemoveAll();
  void CopyFrom(const ConditionGroup* other);
  void Serialize(CArchive& ar);
};

// The header "condition.ini" begins with.
struct ConditionFileHeader {
  int count = 0;
  int version = 100001001;
  CString signature = "HowAreYou!";
  bool IsCurrent() const { return version == 100001001; }
  void Serialize(CArchive& ar);
};
