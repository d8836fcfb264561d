/*
 * Puts the market and stock-type entries of the keyboard wizard into the order saved for the
 * current window style. The index of a key in the style's section becomes its wanted position.
 * While the markets are walked, an entry goes into the positioned map if its place is free and
 * otherwise to the appended list, whose keys are written back only after the walk. The two
 * collections are then joined and handed to the formula plug-in.
 */
#include "pageframe/KeyboardOrder.h"

#include <algorithm>

#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/MarketFilter.h"
#include "foundation/ProgramPaths.h"
#include "market/MarketTable.h"
#include "pageframe/PageCommands.h"

namespace {

// Types the keyboard wizard never lists.
constexpr WORD kSkippedTypes[] = {0x210C, 0x210B, 0x2302, 0x2303, 0x510B, 0x5903, 0x5207, 0x5403};

// Upper case and no padding, so 0x0806 gives "806"; lookup in the positions is case-sensitive.
CString KeyOf(WORD type) {
  CString key;
  key.Format("%X", type);
  return key;
}

// An entry for the type is already filed (by this market or an earlier one).
bool Filed(WORD type, const std::map<int, KeyboardWizardEntry>& positioned, const std::vector<KeyboardWizardEntry>& appended) {
  for (const auto& [position, entry] : positioned)
    if (entry.type == type) return true;
  for (const auto& entry : appended)
    if (entry.type == type) return true;
  return false;
}

// A position already taken also sends the entry to the appended list, so newKeys can repeat a key
// the file has.
void File(KeyboardWizardEntry entry, const std::map<CString, int>& positions,
          std::map<int, KeyboardWizardEntry>& positioned, std::vector<KeyboardWizardEntry>& appended,
          CStringArray& newKeys, CStringArray& newNames) {
  const CString key = KeyOf(entry.type);
  auto at = positions.find(key);
  if (at != positions.end() && positioned.find(at->second) == positioned.end()) {
    positioned[at->second] = entry;
    return;
  }
  appended.push_back(entry);
  newKeys.Add(key);
  newNames.Add(entry.name);
}

}  // namespace

void AddMarketKeyboardEntries(CStockList* market, const std::map<CString, int>& positions,
                              std::map<int, KeyboardWizardEntry>& positioned, std::vector<KeyboardWizardEntry>& appended,
                              CStringArray& newKeys, CStringArray& newNames) {
  if (!market) return;
  const MarketInfo& info = market->m_info;
  const int types = std::min<int>(info.nTypeCount, MAX_STOCK_TYPES);
  // Index 0 is passed over; the entry made after the loop covers the market's whole list.
  for (int i = 1; i < types; ++i) {
    const StockTypeInfo& type = info.types[i];
    if (type.nCount < 1) continue;
    // Types of the global market-type map have entries of their own in the wizard.
    if (IsMarketTypeKnown(type.wType)) continue;
    if (std::find(std::begin(kSkippedTypes), std::end(kSkippedTypes), type.wType) != std::end(kSkippedTypes)) continue;
    // The first market to bring a type keeps it; later markets with the same type add nothing
    // here.
    if (Filed(type.wType, positioned, appended)) continue;
    // One byte more than the field, so a name filling all 20 bytes still ends with a null.
    char name[21] = {};
    memcpy(name, type.szName, 20);
    if (IsCategoryHidden(type.wType, name)) continue;
    KeyboardWizardEntry entry;
    entry.first = std::max<int>(type.nFirst, 0);
    entry.count = type.nCount;
    entry.list = market;
    entry.type = type.wType;
    entry.name = name;
    File(entry, positions, positioned, appended, newKeys, newNames);
  }
  // The market's own entry starts at stock 0 and passes through none of the loop's filters, not
  // even the check for a type already filed.
  if (types >= 1) {
    KeyboardWizardEntry own;
    own.count = market->GetCount();
    own.list = market;
    own.type = info.wType;
    own.name = CString(info.szName, (int)strnlen(info.szName, sizeof info.szName));
    File(own, positions, positioned, appended, newKeys, newNames);
  }
}

// With A at 0, B at 2 and X, Y appended, n is 2: slot 0 takes A, slot 1 takes Y, then X follows as
// not taken, then B, giving A, Y, X, B.
std::vector<KeyboardWizardEntry> JoinKeyboardEntries(const std::map<int, KeyboardWizardEntry>& positioned,
                                                     const std::vector<KeyboardWizardEntry>& appended) {
  std::vector<KeyboardWizardEntry> joined;
  const int n = (int)appended.size();
  std::vector<bool> appendedTaken(n, false);
  for (int i = 0; i < n; ++i) {
    auto at = positioned.find(i);
    if (at != positioned.end()) {
      joined.push_back(at->second);
    } else {
      joined.push_back(appended[i]);
      appendedTaken[i] = true;
    }
  }
  for (int i = 0; i < n; ++i)
    if (!appendedTaken[i]) joined.push_back(appended[i]);
  for (const auto& [position, entry] : positioned)
    if (position >= n) joined.push_back(entry);
  return joined;
}

void LoadKeyboardWizardOrder() {
  if (!Host<CFormulaPluginHost>().HasFormulaPlugin()) return;
  const CString file = GetSpecialPath(SF_SETTING) + "KeyboardOrder.ini";
  const CString section = GetPublicData()->GetCurrentStyleName();
  CStringArray keys;
  ReadIniNames(section, keys, file, "");
  std::map<CString, int> positions;
  for (int i = 0; i < keys.GetSize(); ++i) {
    CString value;
    // A key with an empty value gets no position but still uses up its index: of three keys with
    // the second empty, the others get 0 and 2.
    if (ReadIniString(section, keys[i], value, file, "") && !value.IsEmpty()) positions[keys[i]] = i;
  }
  std::map<int, KeyboardWizardEntry> positioned;
  std::vector<KeyboardWizardEntry> appended;
  CStringArray newKeys, newNames;
  ForEachMarket([&](int, CStockList* list) {
    AddMarketKeyboardEntries(list, positions, positioned, appended, newKeys, newNames);
    return false;
  });
  // New types get their place for the next time.
  for (int i = 0; i < newKeys.GetSize(); ++i) WriteProfileStringValue(section, newKeys[i], newNames[i], file);
  Host<CFormulaPluginHost>().SetKeyboardWizardOrder(JoinKeyboardEntries(positioned, appended));
}
