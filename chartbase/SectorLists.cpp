// Sector files and sector definition files of the display settings.
#include "chartbase/SectorLists.h"

#include <cstring>
#include <vector>

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "formula/StockItemInfo.h"
#include "foundation/DamagedFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/SectorFile.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Pinyin.h"
#include "market/StockFind.h"
#include "mfc/FileFind.h"
#include "globals/Messages.h"

namespace {

// Besides being shown to the user, this is a key in the definition files and the base name of a
// .blk file, so changing it would cut off existing data.
const char kSelfBlock[] = "自选板块";
// A sector file of this name is left out of the file listing in GetBlockNames.
const char kSelectionBlock[] = "条件选股";
const char* const kUserSection = kUserSectorSection;
const char kModule[] = "DrawBaseLib";
const char kSource[] = ".\\PublicData";
// Sector files past this are not sector files the program wrote (a million stocks).
constexpr size_t kMaxBlockFileSize = 8u << 20;

// List-view messages and item, for the sector lists that dialogs show.
constexpr UINT kListViewDeleteAll = 0x1009;
constexpr UINT kListViewInsertItem = 0x1007;
// Mirrors the leading fields of the Windows ANSI list-view item. The control reads it through
// SendMessage, so the order and types of the fields must not change.
struct ListViewItem {
  UINT mask;
  int item;
  int subItem;
  UINT state;
  UINT stateMask;
  LPSTR text;
  int textMax;
  int image;
  LPARAM param;
};

void ClearListView(HWND view) {
  if (view != nullptr) SendMessage(view, kListViewDeleteAll, 0, 0);
}

void InsertListItem(HWND view, int index, const CString& text, int image, void* data) {
  if (view == nullptr) return;
  ListViewItem item = {};
  // The param bit is set only when there is data, so an item without a stock does not claim one.
  item.mask = 0x1 | 0x2 | (data ? 0x4 : 0);  // text, image, param
  item.item = index;
  item.text = (LPSTR)(LPCSTR)text;
  item.image = image;
  // The item keeps the bare pointer; the stock must outlive the list entry.
  item.param = (LPARAM)data;
  SendMessage(view, kListViewInsertItem, 0, (LPARAM)&item);
}

CString TrimmedName(LPCSTR name) {
  CString text = name;
  text.Trim(" ");
  return text;
}

void LogRefusedBlockFile(const CString& path, LPCSTR why) {
  CString text;
  text.Format("%s: %s", (LPCSTR)path, why);
  WriteErrorReport(kModule, kSource, __LINE__, text);
}

// The whole sector file; a missing or unreadable file gives false.
bool ReadBlockBytes(const CString& path, std::vector<BYTE>& bytes) {
  if (!ReadWholeFile(path, bytes, GENERIC_READ)) return false;
  if (bytes.size() > kMaxBlockFileSize) {
    LogRefusedBlockFile(path, "too large for a sector file");
    return false;
  }
  return true;
}

// Needs at least four bytes; callers check the size first, since data() of a shorter vector would
// be read past its end.
LONG MagicOf(const std::vector<BYTE>& bytes) {
  LONG magic = 0;
  memcpy(&magic, bytes.data(), sizeof(magic));
  return magic;
}

// An empty sector or the magic and whole records; what is left is not a sector file we wrote.
bool IsUsableBlockFile(const CString& path, const std::vector<BYTE>& bytes) {
  // Creating a sector writes a zero-length file, so no bytes at all is a valid empty sector.
  if (bytes.empty()) return true;
  if (bytes.size() >= sizeof(LONG) && MagicOf(bytes) == BLK_MAGIC) return true;
  LogRefusedBlockFile(path, "not a sector file; left unchanged");
  ReportDamagedUserFile(path, "not a sector file");
  return false;
}

// What a sector file we wrote never holds: no magic, a record cut short, a code of bytes no code
// has (a torn write, a bad disk). Empty when the bytes are a whole sector.
CString BlockFileDamage(const std::vector<BYTE>& bytes) {
  if (bytes.empty()) return CString();
  if (bytes.size() < sizeof(LONG) || MagicOf(bytes) != BLK_MAGIC) return "not a sector file";
  // After the four magic bytes come eight-byte records: 20 bytes hold two, while 23 leave three
  // over and count as damaged.
  if ((bytes.size() - sizeof(LONG)) % sizeof(CodeInfo) != 0) return "a record cut short";
  for (size_t at = sizeof(LONG); at < bytes.size(); at += sizeof(CodeInfo)) {
    const CodeInfo* code = reinterpret_cast<const CodeInfo*>(bytes.data() + at);
    // Zero is allowed as padding of short codes. Where char is signed, bytes from 0x80 up are
    // negative and fail the lower bound; where it is unsigned, they fail the upper one.
    for (char c : code->szCode)
      if (c != 0 && (c < 0x20 || c > 0x7E)) return "a record whose code is no code";
  }
  return CString();
}

// Compares whole records byte for byte, market type included, so unlike IsSameCode it respects
// case. A partial record at the end is not looked at.
bool HasRecord(const std::vector<BYTE>& bytes, const CodeInfo& code) {
  for (size_t at = sizeof(LONG); at + sizeof(CodeInfo) <= bytes.size(); at += sizeof(CodeInfo))
    if (memcmp(bytes.data() + at, &code, sizeof(CodeInfo)) == 0) return true;
  return false;
}

// Appends the codes of the stocks the file does not hold yet and writes the file whole. Returns
// how many of the stocks the sector holds afterwards, 0 when it could not be written.
int AppendStocksToBlockFile(const CString& path, const CPtrArray& stocks, bool createMissing) {
  std::vector<BYTE> bytes;
  // Remembered for the write test below, which must tell a missing file from an existing one that
  // gained nothing.
  const bool exists = FileExists(path);
  if (exists) {
    if (!ReadBlockBytes(path, bytes)) return 0;
  } else if (!createMissing) {
    return 0;
  }
  if (!IsUsableBlockFile(path, bytes)) return 0;
  // Records of a file whose length is not whole stay as they are; ours start after them.
  if (bytes.empty()) {
    // A new or empty sector gets its magic before the size is noted, so the magic alone does not
    // count as growth.
    const LONG magic = BLK_MAGIC;
    bytes.insert(bytes.end(), (const BYTE*)&magic, (const BYTE*)&magic + sizeof(magic));
  }
  const size_t before = bytes.size();
  int held = 0;
  for (INT_PTR i = 0; i < stocks.GetSize(); i++) {
    auto* stock = (const CStockInfo*)stocks[i];
    if (stock == nullptr) continue;
    CodeInfo code;
    CopyCodeOfStock(&code, stock);
    if (!HasRecord(bytes, code)) bytes.insert(bytes.end(), (const BYTE*)&code, (const BYTE*)&code + sizeof(code));
    // Counts stocks already on file as well as new ones: adding A and B to a sector that holds A
    // appends one record and returns 2.
    held++;
  }
  // Skips the write when an existing file gained nothing. A missing file is written even without
  // stocks and then holds just the magic.
  if ((bytes.size() != before || !exists) && !WriteFileWhole(path, bytes.data(), (int)bytes.size())) {
    LogRefusedBlockFile(path, "could not be written");
    return 0;
  }
  return held;
}

// Creates an empty file and leaves an existing one alone, so definitions already there survive.
void EnsureFileExists(const CString& path) {
  if (!FileExists(path)) WriteFileWhole(path, "", 0);
}

// One record of the sector-index market.
void FillSectorRecord(CStockList* list, int index, const CString& name) {
  auto* stock = list->GetStock(index);
  if (stock == nullptr) return;
  stock->m_code.wMarketType = list->m_wType | 1;
  char code[8];
  // Codes count from one, so index 0 gives BK0001; the remainder keeps four digits, so index 9999
  // gives BK0000.
  snprintf(code, sizeof(code), "BK%04d", (index + 1) % 10000);
  // Six characters without the terminator, which is why the code is read back below with an
  // explicit length of 6.
  memcpy(stock->m_code.szCode, code, 6);
  char* longName = stock->m_szName;
  int longSize = (int)sizeof(stock->m_szName);
  // Sector records carry a separate long name field; the name goes there and the short field is
  // left as it was.
  if (stock->IsSector()) {
    longName = static_cast<CSectorStockInfo*>(stock)->m_szLongName;
    longSize = (int)sizeof(static_cast<CSectorStockInfo*>(stock)->m_szLongName);
  }
  // Cleared first because CopyGbkPrefix writes no terminator, and a shorter name would otherwise
  // keep the tail of the old one.
  memset(longName, 0, longSize);
  CopyGbkPrefix(longName, name, longSize);
  memset(stock->m_szPinyin, 0, sizeof(stock->m_szPinyin));
  BuildPinyinKey(longName, stock->m_szPinyin, 8);
  stock->m_nPrevClose = 0;
  stock->m_nAvgVolume = 0;
  // The keys get the full name, even when the record holds just the prefix that fitted.
  list->AddStockKeys(CString(stock->m_code.szCode, 6), name, stock->m_szPinyin, index);
}

// Packs a date into one comparable number: 7 March 2024 becomes 20240307.
int LocalDateOf(const CTime& time) { return time.GetYear() * 10000 + time.GetMonth() * 100 + time.GetDay(); }

}  // namespace

// Copies at most size bytes of text, never the first half of a two-byte character alone.
int CopyGbkPrefix(char* out, LPCSTR text, int size) {
  // Returns the bytes copied and writes no terminator. With size 5 and three two-byte characters
  // it copies 4 bytes, as the third would be split. Null text gives 0.
  int n = 0;
  for (const BYTE* p = (const BYTE*)text; p != nullptr && *p != 0;) {
    // A byte from 0x81 up starts a pair unless the text ends right after it, so the terminator is
    // never skipped.
    const int width = (*p >= 0x81 && p[1] != 0) ? 2 : 1;
    if (n + width > size) break;
    memcpy(out + n, p, width);
    n += width;
    p += width;
  }
  return n;
}

BOOL IsSafeBlockName(LPCSTR name) { return IsPlainSectorName(name) ? TRUE : FALSE; }

// The name goes into the path unchanged; callers must trim it and check it with IsSafeBlockName
// first.
CString GetBlockFilePath(LPCSTR name) { return GetSpecialPath(SF_BLOCK) + name + ".blk"; }
CString GetBlockDefPath() { return GetSpecialPath(SF_BLOCK) + "block.def"; }
CString GetUserBlockDefPath() { return GetSpecialPath(SF_BLOCK) + "UsrDefblock.def"; }

// Works in two ways. With search it returns 1 as soon as the file holds exactly this code record,
// else 0. Without it, the records are resolved to stocks, and the number resolved is returned; the
// array, list view and names are each optional.
int CPublicData::LoadBlockFile(CPtrArray* stocks, LPCSTR nameArg, BOOL search, const CodeInfo* code, HWND listView,
                               CStringArray* names) {
  if (nameArg == nullptr) return 0;
  const CString name = TrimmedName(nameArg);
  if (name.IsEmpty() || !IsSafeBlockName(name)) return 0;
  const CString path = GetBlockFilePath(name);
  std::vector<BYTE> bytes;
  // A missing, oversized, empty or foreign file reads as a sector without stocks.
  if (!ReadBlockBytes(path, bytes) || bytes.size() < sizeof(LONG) || MagicOf(bytes) != BLK_MAGIC) return 0;
  int count = 0;
  for (size_t at = sizeof(LONG); at + sizeof(CodeInfo) <= bytes.size(); at += sizeof(CodeInfo)) {
    CodeInfo record;
    memcpy(&record, bytes.data() + at, sizeof(record));
    if (search) {
      if (code != nullptr && memcmp(code, &record, sizeof(record)) == 0) return 1;
      continue;
    }
    CStockInfo* stock = FindStockByCode(&record, FALSE);
    // A code that resolves to no stock is left out of the outputs and of the count.
    if (stock == nullptr) continue;
    if (stocks) stocks->Add(stock);
    InsertListItem(listView, count, stock->GetName(), 0, stock);
    if (names) names->Add(stock->GetName());
    count++;
  }
  return count;
}

// The low four bits of kind choose the source: 1 reads the user section of the user definitions, 2
// the groups of block.def, and anything else lists the .blk files. Names are appended, so the
// array should come in empty.
int CPublicData::GetBlockNames(int kind, CStringArray* names, HWND listView, LPCSTR searched) {
  ClearListView(listView);
  const int list = kind & 0xF;
  int index = 0;
  if (list == 1) {
    CStringArray keys;
    ReadIniNames(kUserSection, keys, GetUserBlockDefPath(), "");
    ClearListView(listView);
    if (names) names->Add(kSelfBlock);
    InsertListItem(listView, index++, kSelfBlock, 9, nullptr);
    for (INT_PTR i = 0; i < keys.GetSize(); i++) {
      // Already placed first above, so the key of the same name is passed over to list it once.
      if (keys[i].CompareNoCase(kSelfBlock) == 0) continue;
      if (names) names->Add(keys[i]);
      InsertListItem(listView, index++, keys[i], 9, nullptr);
    }
    return index;
  }
  if (list == 2) {
    CStringArray sections;
    ReadIniNames(nullptr, sections, GetBlockDefPath(), "");
    for (INT_PTR s = 0; s < sections.GetSize(); s++) {
      // The user section is not a system group. Keys of the remaining groups are listed as they
      // come, so a name found in two groups appears twice.
      if (sections[s] == kUserSection) continue;
      CStringArray keys;
      ReadIniNames(sections[s], keys, GetBlockDefPath(), "");
      for (INT_PTR i = 0; i < keys.GetSize(); i++) {
        if (names) names->Add(keys[i]);
        InsertListItem(listView, index++, keys[i], 9, nullptr);
      }
    }
    return index;
  }
  InsertListItem(listView, index++, kSelfBlock, 9, nullptr);
  if (names) names->Add(kSelfBlock);
  CString pattern;
  pattern.Format("%s*.*", (LPCSTR)GetSpecialPath(SF_BLOCK));
  CFileFind finder;
  for (BOOL more = finder.FindFile(pattern); more;) {
    // FindNextFile loads the current file and tells whether another follows, so the body must
    // still run for the last file, when more is already false.
    more = finder.FindNextFile();
    if (finder.IsDirectory()) continue;
    const CString file = finder.GetFileName();
    // Splits at the first dot: "a.b.blk" has the extension "b.blk" here and is not listed.
    const int dot = file.Find('.');
    if (dot < 0 || file.Mid(dot + 1).CompareNoCase("blk") != 0) continue;
    const CString name = file.Left(dot);
    // Tested before the exclusions below, so a search also finds the two names that the listing
    // skips at this point.
    if (searched != nullptr && *searched != 0 && name.CompareNoCase(searched) == 0) return 1;
    if (name.IsEmpty() || name.CompareNoCase(kSelectionBlock) == 0 || name.CompareNoCase(kSelfBlock) == 0) continue;
    InsertListItem(listView, index++, name, 9, nullptr);
    if (names) names->Add(name);
  }
  // The count comes from the array. A search without an array therefore returns 1 for found and 0
  // for not found.
  return names ? (int)names->GetSize() : 0;
}

// Fills the cached names on first use and tries again while they are empty. GetBlockNameAt does
// not load them itself, so this must run before it.
int CPublicData::GetSystemBlockCount() {
  if (m_blockNames == nullptr) m_blockNames = new CStringArray;
  if (m_blockNames->GetSize() == 0) GetBlockNames(BLOCK_NAMES_SYSTEM, m_blockNames, nullptr, nullptr);
  return (int)m_blockNames->GetSize();
}

CString CPublicData::GetBlockNameAt(int index) {
  if (m_blockNames == nullptr || index < 0 || index >= m_blockNames->GetSize()) return CString();
  return m_blockNames->GetAt(index);
}

BOOL CPublicData::BlockNameExists(LPCSTR name) {
  if (name == nullptr || *name == 0) return FALSE;
  CStringArray names;
  GetBlockNames(BLOCK_NAMES_USER, &names, nullptr, nullptr);
  // Case is ignored because Windows file names ignore it too: two names differing just in case
  // would share one .blk file.
  for (INT_PTR i = 0; i < names.GetSize(); i++)
    if (names[i].CompareNoCase(name) == 0) return TRUE;
  return FALSE;
}

// The mode decides what pointer means: one stock for BLOCK_SAVE_CURRENT_STOCKS, a CPtrArray for
// BLOCK_SAVE_STOCKS, unused otherwise. The system flag picks the definition file that the group
// modes edit.
int CPublicData::SaveBlockFile(LPCSTR nameArg, int mode, void* pointer, LPCSTR section, BOOL system) {
  if (nameArg == nullptr) return 0;
  const CString name = TrimmedName(nameArg);
  if (name.IsEmpty()) return 0;
  // Names come from dialogs, formulas and downloaded definitions: none may leave the folder.
  if (!IsSafeBlockName(name)) {
    LogRefusedBlockFile(name, "sector name refused");
    return 0;
  }
  CMainDataObject* data = GetMainDataObject(nullptr);
  if (data != nullptr) {
    if (CWnd* owner = data->GetOwnerWindow()) {
      // SendMessage returns after the owner has handled the message, so its handler runs before
      // any sector file changes, whatever the mode.
      if (AfxHwndOf(owner) != nullptr) ::SendMessage(AfxHwndOf(owner), g_nMsgCompileData, 45, 0);
    }
  }
  const CString path = GetBlockFilePath(name);
  const CString definitions = system ? GetBlockDefPath() : GetUserBlockDefPath();
  const bool hasSection = section != nullptr && *section != 0;
  switch (mode) {
    case BLOCK_SAVE_REMOVE_FROM_GROUP:
      EnsureFileExists(definitions);
      // A null value deletes the key from the group; the sector's .blk file stays.
      if (hasSection) WritePrivateProfileString(section, name, nullptr, definitions);
      return 0;
    case BLOCK_SAVE_ADD_TO_GROUP:
      EnsureFileExists(definitions);
      // Membership is the key itself, so the value is left empty.
      if (hasSection) WritePrivateProfileString(section, name, "", definitions);
      return 0;
    case BLOCK_SAVE_DELETE:
      DeleteFile(path);
      EnsureFileExists(GetUserBlockDefPath());
      // Removes the name from the sections of the user definitions; block.def is not touched.
      WriteIniKeyModes(name, nullptr, GetUserBlockDefPath(), INI_KEY_DELETE_ALL_SECTIONS, nullptr, nullptr);
      return 1;
    case BLOCK_SAVE_CREATE:
      if (hasSection) {
        EnsureFileExists(definitions);
        WritePrivateProfileString(section, name, "", definitions);
      }
      // Writes zero bytes, so a sector that already has this name is emptied.
      return WriteFileWhole(path, "", 0) ? 1 : 0;
    case BLOCK_SAVE_CURRENT_STOCKS: {
      CPtrArray stocks;
      if (pointer != nullptr) {
        stocks.Add(pointer);
      } else {
        CQvViewObj* host = data ? data->GetCurrentChartHost() : nullptr;
        if (host == nullptr) return 0;
        AppendCurrentStockOf(host, &stocks);
      }
      // Does not create the file: the sector must already exist, unlike in BLOCK_SAVE_STOCKS.
      return AppendStocksToBlockFile(path, stocks, false);
    }
    case BLOCK_SAVE_STOCKS: {
      CPtrArray none;
      const CPtrArray& stocks = pointer ? *(const CPtrArray*)pointer : none;
      return AppendStocksToBlockFile(path, stocks, true);
    }
    default:
      return 0;
  }
}

CString CPublicData::GetMarketSubTypeName(WORD marketType, int subType) {
  if (GetMainDataObject(nullptr) == nullptr) return CString();
  const MarketInfo* info = GetMarketInfoOfMarket(marketType);
  if (info == nullptr) return CString();
  for (int i = 0; i < MAX_STOCK_TYPES; i++) {
    const StockTypeInfo& entry = info->types[i];
    // A slot with neither stocks nor a type is unused; without this test it would match subtype 0.
    if (entry.nCount <= 0 && entry.wType == 0) continue;
    if ((entry.wType & 0xF) != subType) continue;
    // The name field is 20 bytes and may be filled without a terminator, so its length is bounded.
    CString name(info->szDisplayNames[i], (int)strnlen(info->szDisplayNames[i], 20));
    name.Trim(" ");
    return name;
  }
  return CString();
}

CString CPublicData::GetCategoryBlockName(const StockItemInfo* item) {
  if (item == nullptr) return CString();
  const WORD type = item->code.wMarketType;
  // Types 0x1140 to 0x114F take fixed names, with no name for the values not listed. Others are
  // split into market and subtype: 0x1201 asks market 0x1200 for subtype 1.
  if ((type & 0xFFF0) == 0x1140) {
    switch (type) {
      case 0x1140: return "所有指数";
      case 0x1141: return "所有A股";
      case 0x1142: return "所有B股";
      case 0x1143: return "所有债券";
      case 0x1144: return "所有基金";
      case 0x114A: return "所有权证";
      default: return CString();
    }
  }
  return GetMarketSubTypeName(type & 0xFFF0, type & 0xF);
}

int CPublicData::GetBlocksOfStock(const CStockInfo* stock, CStringArray& result, const CString* section) {
  CStringArray candidates;
  // With a section, the candidates are its keys from both definition files; without one, they are
  // the sector files found in the folder.
  if (section != nullptr && !section->IsEmpty())
    ReadIniNames(*section, candidates, GetBlockDefPath(), GetUserBlockDefPath());
  else
    GetBlockNames(BLOCK_NAMES_FILES, &candidates, nullptr, nullptr);
  CodeInfo code;
  CopyCodeOfStock(&code, stock);
  for (INT_PTR i = 0; i < candidates.GetSize(); i++)
    if (LoadBlockFile(nullptr, candidates[i], TRUE, &code, nullptr, nullptr) == 1) result.Add(candidates[i]);
  // Matches are appended, so names already in the result are counted as well.
  return (int)result.GetSize();
}

// Adds or removes stocks by loading the sector into a working list, changing that list and writing
// the file anew. An empty name falls back to the default sector, then to kSelfBlock.
int CPublicData::AddStocksToBlock(LPCSTR nameArg, const CPtrArray& stocks, BOOL add) {
  if (stocks.GetSize() < 1) return 0;
  CString name = nameArg;
  if (name.IsEmpty()) name.Format("%s", (LPCSTR)GetDefaultBlockName());
  if (name.IsEmpty()) name = kSelfBlock;
  CPtrArray working;
  LoadBlockFile(&working, name, FALSE, nullptr, nullptr, nullptr);
  if (add) {
    for (INT_PTR i = 0; i < stocks.GetSize(); i++)
      if (stocks[i] != nullptr) working.Add(stocks[i]);
  } else {
    for (INT_PTR w = 0; w < working.GetSize(); w++) {
      auto* held = (const CStockInfo*)working[w];
      if (held == nullptr) continue;
      for (INT_PTR i = 0; i < stocks.GetSize(); i++) {
        auto* stock = (const CStockInfo*)stocks[i];
        if (stock == nullptr) continue;
        if (held->GetCode() == stock->GetCode() && held->m_code.wMarketType == stock->m_code.wMarketType) {
          // Nulled rather than removed, so the indices of the outer loop stay valid; the write
          // below skips nulls.
          working[w] = nullptr;
          break;
        }
      }
    }
  }
  // The sector is written whole from the working list: the old file stays until the new one is
  // complete, and a file that is not a sector file is refused rather than emptied.
  if (!IsSafeBlockName(TrimmedName(name))) return 0;
  const CString path = GetBlockFilePath(TrimmedName(name));
  std::vector<BYTE> old;
  // A missing file passes and is created by the write, leaving old empty, which BlockFileDamage
  // accepts.
  if (FileExists(path) && (!ReadBlockBytes(path, old) || !IsUsableBlockFile(path, old))) return 0;
  // A damaged sector is kept as it is: the user was told at start, and the edit is not written.
  if (const CString why = BlockFileDamage(old); !why.IsEmpty()) {
    LogRefusedBlockFile(path, why + "; left unchanged");
    ReportDamagedUserFile(path, why);
    return 0;
  }
  std::vector<BYTE> bytes;
  const LONG magic = BLK_MAGIC;
  bytes.insert(bytes.end(), (const BYTE*)&magic, (const BYTE*)&magic + sizeof(magic));
  for (INT_PTR i = 0; i < working.GetSize(); i++) {
    auto* stock = (const CStockInfo*)working[i];
    if (stock == nullptr) continue;
    CodeInfo code;
    CopyCodeOfStock(&code, stock);
    // Repeated stocks collapse here, so adding one the sector already holds leaves a single
    // record.
    if (!HasRecord(bytes, code)) bytes.insert(bytes.end(), (const BYTE*)&code, (const BYTE*)&code + sizeof(code));
  }
  if (!WriteFileWhole(path, bytes.data(), (int)bytes.size())) {
    LogRefusedBlockFile(path, "could not be written");
    return 0;
  }
  return (int)working.GetSize();
}

// Appends user sectors the list does not have yet. Returns 1 when records were added, and 0 when
// there was nothing new or the list could not grow.
int BuildUserBlockStocks(CStockList* list) {
  if (list == nullptr) return 0;
  CStringArray names;
  GetPublicData()->GetBlockNames(BLOCK_NAMES_USER, &names, nullptr, nullptr);
  // Walks backwards because RemoveAt shifts the later entries down; a forward walk would skip the
  // one after each removal.
  for (INT_PTR i = names.GetSize() - 1; i >= 0; i--)
    if (list->FindStockInList(names[i], FIND_NAME) >= 0) names.RemoveAt(i);
  if (names.GetSize() == 0) return 0;
  const int before = list->GetCount();
  const int total = before + (int)names.GetSize();
  if (list->Grow(total) == 0) return 0;
  // The first type entry must cover the appended records too, so its count is set to the new
  // total.
  list->m_info.types[0].nCount = (SHORT)total;
  // Numbering goes on after the existing records: with 40 in the list, the first new one gets
  // index 40 and code BK0041.
  for (INT_PTR j = 0; j < names.GetSize(); j++) FillSectorRecord(list, before + (int)j, names[j]);
  return 1;
}

int LoadBlockIndexData(BOOL force) {
  const CString userDefs = GetUserBlockDefPath();
  CString self;
  // Makes sure the user section has an entry for kSelfBlock; the dash is a non-empty value, so the
  // next call finds it and writes nothing.
  if (!ReadProfileString(kUserSection, kSelfBlock, self, userDefs) || self.IsEmpty())
    WriteProfileStringValue(kUserSection, kSelfBlock, "-", userDefs);
  CStockList* list = GetMarketList(MARKET_SECTOR);
  if (list == nullptr) return 0;
  CFileStatus status;
  bool dated = false;
  try {
    if (CFile::GetStatus(GetBlockDefPath(), status)) {
      const int date = LocalDateOf(status.m_mtime);
      // Compares whole days: while block.def keeps its date the list is kept, and just new user
      // sectors are appended.
      if (!force && date == list->m_info.nDate) return BuildUserBlockStocks(list);
      // A changed date empties the list, so the count test below leads to a full rebuild.
      if (!force) list->FreeStocks();
      list->m_info.nDate = date;
      dated = true;
    }
  } catch (...) {
    WriteErrorReport(kModule, kSource, 526, "得到时间错误");
  }
  if (force || list->GetCount() == 0) {
    list->FreeStocks();
    CStringArray names;
    GetPublicData()->GetBlockNames(BLOCK_NAMES_FILES, &names, nullptr, nullptr);
    if (names.GetSize() == 0 || list->Allocate((int)names.GetSize()) == nullptr) return 0;
    // A rebuild leaves one type entry that spans the whole list, so entries from the previous load
    // must not remain.
    memset(list->m_info.types, 0, sizeof(list->m_info.types));
    list->m_info.nTypeCount = 1;
    StockTypeInfo& entry = list->m_info.types[0];
    entry.wType = list->m_wType | 1;
    entry.nCount = (SHORT)names.GetSize();
    entry.nFirst = 0;
    memset(list->m_info.szDisplayNames[0], 0, 20);
    strncpy(entry.szName, "热门板块报价表", sizeof(entry.szName) - 1);
    // At most 19 bytes go into the cleared 20-byte field, which keeps a terminator.
    strncpy(list->m_info.szDisplayNames[0], "热门板块报价表", 19);
    for (INT_PTR i = 0; i < names.GetSize(); i++) FillSectorRecord(list, (int)i, names[i]);
    return 1;
  }
  (void)dated;
  return 1;
}

// Rebuilds block.def from its kept copy merged with the user definitions. Equal creation times on
// block.def and the copy mark the work as done, so later calls return early.
int SyncBlockDefinitions() {
  const CString blockDef = GetBlockDefPath();
  const CString keptCopy = blockDef + ".def";
  CFileStatus current, kept;
  if (CFile::GetStatus(blockDef, current) && CFile::GetStatus(keptCopy, kept) && current.m_ctime == kept.m_ctime)
    return 1;
  // The old definitions become the kept copy before the new file is written, each file whole,
  // so an interruption leaves one complete copy of the user's sectors.
  std::vector<BYTE> old;
  if (FileExists(blockDef) && ReadWholeFile(blockDef, old)) WriteFileWhole(keptCopy, old.data(), (int)old.size());
  WriteFileWhole(GetSpecialPath(SF_BLOCK) + "UsrblockInfo.dat", "", 0);
  CStringArray sections;
  // From here on the kept copy is the source, because block.def itself is about to be replaced.
  ReadIniNames(nullptr, sections, keptCopy, GetUserBlockDefPath());
  CString text;
  for (INT_PTR s = 0; s < sections.GetSize(); s++) {
    bool repeated = false;
    // Sections may occur in both files; the first spelling is written and later ones differing
    // just in case are skipped.
    for (INT_PTR t = 0; t < s && !repeated; t++) repeated = sections[t].CompareNoCase(sections[s]) == 0;
    if (repeated) continue;
    CStringArray keys;
    ReadIniNames(sections[s], keys, keptCopy, GetUserBlockDefPath());
    text += "[" + sections[s] + "]\r\n";
    CStringArray written;
    for (INT_PTR k = 0; k < keys.GetSize(); k++) {
      CString key = keys[k];
      const int equals = key.Find('=');
      // Keeps what stands before an equals sign: "name=1" and "name" become the same key.
      if (equals >= 0) key = key.Left(equals);
      key.Trim(" ");
      // Starting as seen drops an empty key, which would otherwise be written as a bare equals
      // sign.
      bool seen = key.IsEmpty();
      for (INT_PTR w = 0; w < written.GetSize() && !seen; w++) seen = written[w].CompareNoCase(key) == 0;
      if (seen) continue;
      written.Add(key);
      // Only names carry over; values are written empty.
      text += key + "=\r\n";
    }
  }
  // Leaves before the times are matched, so the next call tries again.
  if (!WriteFileWhole(blockDef, (LPCSTR)text, text.GetLength())) return 1;
  try {
    if (CFile::GetStatus(blockDef, current) && CFile::GetStatus(keptCopy, kept)) {
      // Gives the copy the creation time of the new block.def, which is what the test at the top
      // compares.
      kept.m_ctime = current.m_ctime;
      CFile::SetStatus(keptCopy, kept);
    }
  } catch (CFileException* e) {
    CString text2;
    text2.Format("File:%s, cause:%d, Oserror:%d", (LPCSTR)e->m_strFileName, e->m_cause, (int)e->m_lOsError);
    WriteErrorReport(kModule, kSource, 782, text2);
    // MFC exceptions are caught by pointer, and the handler must release them with Delete.
    e->Delete();
  }
  return 1;
}

// Reports damaged sector files without changing them, and returns FALSE if it found one.
BOOL CheckSectorFilesAtStart() {
  BOOL whole = TRUE;
  const CString folder = GetSpecialPath(SF_BLOCK);
  CFileFind find;
  for (BOOL more = find.FindFile(folder + "*.blk"); more;) {
    more = find.FindNextFile();
    if (find.IsDirectory()) continue;
    std::vector<BYTE> bytes;
    // A file that cannot be read or is too large is passed over and does not make the result
    // FALSE.
    if (!ReadBlockBytes(find.GetFilePath(), bytes)) continue;
    const CString why = BlockFileDamage(bytes);
    if (why.IsEmpty()) continue;
    ReportDamagedUserFile(find.GetFilePath(), why);
    whole = FALSE;
  }
  return whole;
}
