#pragma once
// The order of the keyboard wizard's market entries, kept per window style in
// "Setting\KeyboardOrder.ini" (keys: the types in upper-case hexadecimal, in the wanted order).
#include <map>
#include <vector>

#include "mfc/Afx.h"

class CStockList;

struct KeyboardWizardEntry {
  int first = 0;  // first stock of the type in the market's list
  int count = 0;
  CStockList* list = nullptr;
  WORD type = 0;
  CString name;
};

// What the formula plug-in's request 0x500 points to when it carries the wizard's order: two
// spare words and the list of entries (KeyboardOrderEntry*), in the order the wizard lists them.
struct KeyboardOrderRecord {
  int reserved1 = 0;
  int reserved2 = 0;
  CPtrArray* entries = nullptr;
};
struct KeyboardOrderEntry {
  int firstIndex = 0;
  int count = 0;
  void* stocks = nullptr;  // the market's stock list
  WORD marketType = 0;
};

// Files the entries of one market: under the position the order gives for its key when that is
// still free, else at the end of the appended list (its key and name then go to newKeys).
void AddMarketKeyboardEntries(CStockList* market, const std::map<CString, int>& positions,
                              std::map<int, KeyboardWizardEntry>& positioned, std::vector<KeyboardWizardEntry>& appended,
                              CStringArray& newKeys, CStringArray& newNames);
// Positions 0 .. n-1 (n appended entries) take the positioned entry or else the appended one of
// that index; then the appended entries not taken, then the positioned ones beyond.
std::vector<KeyboardWizardEntry> JoinKeyboardEntries(const std::map<int, KeyboardWizardEntry>& positioned,
                                                     const std::vector<KeyboardWizardEntry>& appended);
// Reads the current style's order, files every market's entries, writes the keys of new types
// and hands the joined list to the formula plug-in; nothing without the plug-in.
void LoadKeyboardWizardOrder();
