/*
 * Fills the news ticker with entries and keeps them current. Lines of a user file, the stocks of a
 * sector and stored notices become items. Stock and notice items only borrow their record
 * pointers, so the items have to be rebuilt whenever those records are replaced. OnCommData takes
 * the server packets: a quote passes through UpdateQuoteItem and FormatDynNewsField into one item,
 * while new notices or file content end in LoadItems followed by Relayout. A click reaches
 * DynNewsItem::Activate, which opens the notice list, hands a stock or name to the main window, or
 * runs a registered link routine.
 */
#include "info/web/DynNewsWnd.h"

#include "chartbase/MainDataObject.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RecordSort.h"
#include "foundation/RequesterIds.h"
#include "globals/Messages.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "foundation/TextRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace {

// A stored notice is a title entry of 256 bytes, 8 bytes from the packet head and 256 further
// packet bytes: 256 + 8 + 256 = 520.
constexpr int kNoticeRecord = 520;
// The notice list's requester: the page frame asks for it under this fixed id.
constexpr DWORD kNoticeRequester = 1282;
// Largest user file the ticker takes from the server or reads.
constexpr DWORD kMaxTickerFile = 1 << 20;

// The static sits inside the function, so the map exists as soon as the first registration needs
// it.
std::map<long, DynNewsLinkRoutine>& LinkRoutines() {
  static std::map<long, DynNewsLinkRoutine> routines;
  return routines;
}

// Packet numbers sit at unaligned offsets such as 3 and 7 of a title, so they are copied out
// instead of read through an int pointer.
int ReadLE32(const BYTE* p) {
  int v;
  memcpy(&v, p, 4);
  return v;
}

// A sign ("+" above base, "-" below, blank when equal) and value / divisor with the decimals;
// a value of 0 has no data. A divisor of 0 counts as 1.
CString FormatQuoteValue(double value, double base, double divisor, int decimals) {
  if (value == 0) return " -";
  if (divisor == 0) divisor = 1;
  // The sign compares value with base, but the digits show value itself: value 1050, base 1000,
  // divisor 100 and two decimals give "+10.50".
  const char sign = value > base ? '+' : value < base ? '-' : ' ';
  CString text;
  text.Format("%c%.*f", sign, std::clamp(decimals, 0, 6), std::fabs(value) / divisor);
  // With no base to compare with, only a minus is kept: -50 over 100 gives "-0.50" and 50 gives "
  // 0.50".
  if (base == 0) text.SetAt(0, value < 0 ? '-' : ' ');
  text.TrimRight();
  return text.GetLength() ? text : CString(" -");
}

}  // namespace

// An empty result means there is no usable file; LoadFileLines and the 0x0505 packet both stop on
// it.
CString CDynNewsWnd::UserFilePath() {
  const CString name = ReadProfileStringCopy("ScollNew", "ScollNewFileName", "", GetSpecialPath(SF_SETTING) + "Merowlind.ini").Left(260);
  // The name comes from a settings file: it must stay a file of the settings folder.
  if (name.IsEmpty() || name.Find("..") >= 0 || name.FindOneOf("\\/:") >= 0) return "";
  return GetSpecialPath(SF_SETTING) + name;
}

CString CDynNewsWnd::NoticeFilePath() { return GetFavoritesFolder("实时解盘") + "\\当前实时公告.fav"; }

// Each section of the file makes one item: its first two entries, joined by a blank, are the text
// and a third one is the link.
void CDynNewsWnd::LoadFileLines() {
  const CString file = UserFilePath();
  if (file.IsEmpty()) return;
  CStringArray sections;
  ReadProfileSectionKeys(nullptr, sections, file);
  int taken = 0;
  for (int i = 0; i < sections.GetSize() && taken < DYNNEWS_MAX_FILE_ITEMS; ++i) {
    CStringArray values;
    ReadProfileSectionPairs(sections[i], values, file);
    // A section that is too short is passed over and does not count towards the limit.
    if (values.GetSize() < 2) continue;
    auto* item = new DynNewsItem;
    item->text = values[0] + " " + values[1];
    item->image = DYNNEWS_IMAGE_LINE;
    if (values.GetSize() >= 3) item->link = values[2];
    m_items.push_back(item);
    ++taken;
  }
}

// Without a target the earlier stock list is left as it was, and no stock items are added.
void CDynNewsWnd::LoadSectorItems() {
  CWnd* target = GetDynNewsTarget();
  if (!target) return;
  const DynNewsSettings& s = GetDynNewsSettings();
  m_sectorName = CString(s.sectorName, (int)strnlen(s.sectorName, sizeof s.sectorName));
  m_sectorStocks.RemoveAll();
  struct {
    CString* name;
    CPtrArray* stocks;
  } list{&m_sectorName, &m_sectorStocks};
  // SendMessage returns only when the receiver is done, so the struct on the stack can carry the
  // pointers to the two members that are to be filled.
  target->SendMessage(g_nMsgCompileData, 80, (LPARAM)&list);
  for (int i = 0; i < m_sectorStocks.GetSize(); ++i) {
    auto* stock = static_cast<CStockInfo*>(m_sectorStocks[i]);
    if (!stock) continue;
    auto* item = new DynNewsItem;
    item->text = stock->GetName();
    item->image = DYNNEWS_IMAGE_STOCK;
    item->record = stock;
    // The dashes stand until the first quote arrives. A field map that is not empty also makes
    // Draw use the column layout.
    for (int id : GetDynNewsFieldIds()) item->fields[id] = " -";
    m_items.push_back(item);
  }
}

// Turns one field id into display text. The unit must hold at least 140 bytes, because offset 136
// is read for every id; OnCommData pads shorter units with zeros. A result of zero becomes " -"
// and an unknown id an empty string.
CString FormatDynNewsField(int id, const BYTE* u, const void* stockRecord, int unit, int dec) {
  const auto* stock = static_cast<const CStockInfo*>(stockRecord);
  auto i32 = [&](int at) { return (double)ReadLE32(u + at); };
  auto u32 = [&](int at) { return (double)(DWORD)ReadLE32(u + at); };
  const double base = stock->m_nPrevClose;
  // Divisor for the quantity fields, 100 when the unit carries none: 25000 at offset 48 then shows
  // as " 250".
  const double hand = ReadLE32(u + 136) != 0 ? i32(136) : 100;
  float real = 0;
  memcpy(&real, u + 52, 4);
  switch (id) {
    case 10048: return FormatQuoteValue(i32(32), base, unit, dec);
    case 10049: return FormatQuoteValue(i32(44), base, unit, dec);
    // A missing price yields 0 and so " -", not a difference as large as the whole previous close.
    case 10050: return FormatQuoteValue(i32(44) != 0 ? i32(44) - base : 0, 0, unit, dec);
    case 10051: return FormatQuoteValue(u32(48), 0, hand, 0);
    case 10052: return FormatQuoteValue(u32(12), 0, hand, 0);
    case 10053: return FormatQuoteValue(i32(36), base, unit, dec);
    case 10054: return FormatQuoteValue(i32(40), base, unit, dec);
    case 10055: case 10061: return FormatQuoteValue(i32(56), base, unit, dec);
    case 10056: case 10063: return FormatQuoteValue(i32(96), base, unit, dec);
    // Percent change: 1050 against a close of 1000 is 50 * 100 / 1000, shown as " 5.00" with two
    // decimals. The close goes in as the divisor and the base is 0, so a rise gets no plus.
    case 10057: return FormatQuoteValue(i32(44) != 0 ? (i32(44) - base) * 100 : 0, 0, base, dec);
    case 10059: return FormatQuoteValue(base, base, unit, dec);
    case 10060: {
      const double s = stock->m_nAvgVolume;
      if (s == 0) return FormatQuoteValue(0, 0, 100, 2);
      const double minutes = GetDayMinuteCount(stock->m_code.wMarketType);
      const double elapsed = GetCurrentTradingMinute(stock->m_code.wMarketType);
      return FormatQuoteValue(VolumeRatioHundredths(u32(48), (int)hand, (int)minutes, (int)elapsed, s), 0, 100, 2);
    }
    case 10062: return FormatQuoteValue(u32(60), 0, hand, 0);
    case 10064: return FormatQuoteValue(u32(100), 0, hand, 0);
    case 10065: return FormatQuoteValue(u32(20), 0, hand, 0);
    case 10066: return FormatQuoteValue(u32(16), 0, hand, 0);
    case 10067: return FormatQuoteValue((double)real * 100, 0, 10000, 2);
    case 10069: return FormatQuoteValue(u32(48) != 0 ? std::trunc(real * unit / u32(48)) : 0, base, unit, dec);
    case 10070: return FormatQuoteValue((i32(36) - i32(40)) * 100, 0, base, 2);
    case 10071:
    case 10072: {
      const double b = i32(60) + i32(68) + i32(76) + i32(84) + i32(92);
      const double a = i32(100) + i32(108) + i32(116) + i32(124) + i32(132);
      if (id == 10072) return FormatQuoteValue(b - a, 0, hand, 2);
      // A signed share in hundredths of a percent: b = 300 and a = 100 give 200 * 10000 / 400 =
      // 5000, shown as " 50.00". The test for b + a == 0 prevents a division by zero.
      return FormatQuoteValue(b + a == 0 || b == a ? 0 : std::trunc((b - a) * 10000 / (b + a)), 0, 100, 2);
    }
    default: return "";
  }
}

// The search runs from the end, so if a stock is listed twice only its last item is updated. The
// result is drawn into the strip; repainting the window is left to the caller.
void CDynNewsWnd::UpdateQuoteItem(const BYTE* unit) {
  DynNewsItem* item = nullptr;
  for (size_t i = m_items.size(); i-- > 0;) {
    const auto* stock = static_cast<const CStockInfo*>(m_items[i]->record);
    // The record of a notice is a raw buffer, so kind has to be tested before a stock code is read
    // through the pointer.
    if (stock && m_items[i]->kind != DYNNEWS_KIND_NOTICE && memcmp(&stock->m_code, unit, 8) == 0) {
      item = m_items[i];
      break;
    }
  }
  if (!item) return;
  const auto* stock = static_cast<const CStockInfo*>(item->record);
  CWnd* target = GetDynNewsTarget();
  const int priceUnit = target ? (int)target->SendMessage(g_nMsgCompileData, 65538, (LPARAM)&stock->m_code) : 0;
  const int decimals = target ? (int)target->SendMessage(g_nMsgCompileData, 65539, (LPARAM)&stock->m_code) : 0;
  static const int kIds[] = {10048, 10049, 10050, 10051, 10052, 10053, 10054, 10055, 10056, 10057, 10059, 10060,
                             10061, 10062, 10063, 10064, 10065, 10066, 10067, 10069, 10070, 10071, 10072};
  for (int id : kIds) item->fields[id] = FormatDynNewsField(id, unit, stock, priceUnit, decimals);
  RedrawItem(item);
}

// Replaces the notices in memory with the last ones of the file: with 30 records and a maximum of
// 20 it starts at index 10. Items pointing at the old buffers must be gone before; LoadItems frees
// them first.
int CDynNewsWnd::LoadNotices(int maximum) {
  SaveNotices(FALSE);
  int count = 0;
  std::unique_ptr<InfoItemRecord[]> records(LoadRecordFile520(&count, NoticeFilePath()));
  if (!records) return 0;
  for (int i = std::max(0, count - maximum); i < count; ++i) {
    const BYTE* record = reinterpret_cast<const BYTE*>(&records[i]);
    // The title starts at byte 11; a record without one is dropped, so fewer than maximum may
    // remain.
    if (record[11] == 0) continue;
    BYTE* copy = new BYTE[kNoticeRecord];
    memcpy(copy, record, kNoticeRecord);
    m_notices.push_back(copy);
  }
  return (int)m_notices.size();
}

// Frees the buffers and empties the list in both modes; write only decides whether the records go
// to the file first.
void CDynNewsWnd::SaveNotices(BOOL write) {
  if (write) {
    CFile file;
    if (file.Open(NoticeFilePath(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary)) {
      for (BYTE* record : m_notices) {
        file.SeekToEnd();
        file.Write(record, kNoticeRecord);
      }
      file.Close();
    }
  }
  for (BYTE* record : m_notices) delete[] record;
  m_notices.clear();
}

namespace {

// Size of the data behind the 32 leading bytes of a quote unit. The top four bits of the market
// type choose it, for 0x1000 together with the lowest four: 0x1001 gives 112, 0x100E gives 80. 0
// means unknown.
int MarketBodySize(const CodeInfo* code) {
  const WORD type = code->wMarketType;
  switch (type & 0xF000) {
    case 0x1000: return (type & 0x0F) == 0 || (type & 0x0F) == 0xE ? 80 : 112;
    case 0x2000: return 108;
    case 0x4000:
    case 0x5000: return 96;
    case 0x8000: return 24;
    default: return 0;
  }
}

}  // namespace

LRESULT CDynNewsWnd::OnCommData(WPARAM, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (!notice || notice->nStage != 4 || !notice->pData) return 0;
  const BYTE* data = notice->pData;
  // The notice's size covers the packet; every offset below is checked against it.
  const int total = notice->nReceived > 0 ? notice->nReceived : notice->nTotal;
  if (total < 16) return 0;
  WORD type;
  memcpy(&type, data, 2);
  const WORD flags = GetDynNewsSettings().flags;
  switch (type) {
    case 0x0A02:
      if (IsFloating() && IsVertical() && HasDynNewsCaptionPainter())
        InvalidateRect(CRect(m_content.left, m_content.top - 20, m_content.right - 16, m_content.top), FALSE);
      break;
    case 0x0201:
    case 0x0A03: {
      if (total < 20) break;
      const int count = ReadLE32(data + 16);
      int at = 20;
      for (int i = 0; i < count && at + 32 <= total; ++i) {
        const int size = MarketBodySize(reinterpret_cast<const CodeInfo*>(data + at));
        // The largest unit copied is 32 + 112 = 144 bytes. The zeros make fields behind a short
        // unit read as no data: a body of 24 bytes leaves everything from offset 56 on at zero.
        BYTE unit[145] = {};
        const int take = std::min(std::min(size, 112) + 32, total - at);
        memcpy(unit, data + at, (size_t)take);
        UpdateQuoteItem(unit);
        // Without a body size the start of the next unit is unknown, so the loop has to end here.
        if (size == 0) break;
        at += 32 + size;
      }
      if (!m_timer) Invalidate(FALSE);
      break;
    }
    case 0x0502: {
      if (total < 8 || (DWORD)ReadLE32(data + 4) != kNoticeRequester || !(flags & DYNNEWS_NOTICES)) break;
      CPtrArray titles;
      if (!ParseInfoListAnswer(INFO_KIND_TREND, 4, data, total, &titles, nullptr, FALSE) || titles.GetSize() == 0) {
        FreeInfoItems(titles);
        break;
      }
      struct SortEntry {
        const BYTE* title;
        double key;
      };
      std::vector<SortEntry> entries;
      for (int i = 0; i < titles.GetSize(); ++i) {
        const BYTE* t = static_cast<const BYTE*>(titles[i]);
        // The first number decides and the second breaks ties while it stays below a million: 5
        // and 930 give 5000930. A double holds even the largest such key exactly.
        entries.push_back({t, (double)ReadLE32(t + 3) * 1000000.0 + ReadLE32(t + 7)});
      }
      // Highest key first; entries with equal keys keep their parsed order.
      std::stable_sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) { return a.key > b.key; });
      std::vector<BYTE*> fresh;
      CFile file;
      const BOOL open = file.Open(NoticeFilePath(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary);
      if (open) file.SetLength(0);
      // The limit counts the entries looked at, including those skipped for having no title.
      for (size_t i = 0; i < entries.size() && i < (size_t)DYNNEWS_MAX_NOTICES; ++i) {
        if (entries[i].title[11] == 0) continue;
        BYTE* record = new BYTE[kNoticeRecord]();
        memcpy(record, entries[i].title, 256);
        memcpy(record + 256, data + 8, 8);
        if (total >= 32 + 256) memcpy(record + 264, data + 32, 256);
        fresh.push_back(record);
        if (open) file.Write(record, kNoticeRecord);
      }
      if (open) file.Close();
      // The sorted entries point into titles, so these are freed only after the records have been
      // copied.
      FreeInfoItems(titles);
      // Drops the old buffers without rewriting the file. The current items still point at them
      // until LoadItems rebuilds the list, so no item may be used in between.
      SaveNotices(FALSE);
      m_notices = std::move(fresh);
      LoadItems();
      Relayout(nullptr);
      break;
    }
    case 0x0505: {
      // The layout is fixed: a name of up to 192 bytes at 224, the content length at 416 and the
      // content from 420 on.
      if (!(flags & DYNNEWS_FILE_LINES) || total < 420) break;
      const CString current = UserFilePath();
      const CString name(reinterpret_cast<const char*>(data + 224), (int)strnlen(reinterpret_cast<const char*>(data + 224), 192));
      if (current.IsEmpty() || name.IsEmpty()) break;
      CString currentName = current.Mid(current.ReverseFind('\\') + 1);
      if (currentName.CompareNoCase(name) != 0) break;
      const DWORD length = (DWORD)ReadLE32(data + 416);
      // The limit is tested first, which keeps the cast and the sum from overflowing.
      if (length > kMaxTickerFile || 420 + (int)length > total) break;
      const BYTE* content = data + 420;
      CFile file;
      // Without modeCreate a missing file is not made; only one that exists can be filled.
      if (!file.Open(current, CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone)) break;
      const ULONGLONG size = std::min<ULONGLONG>(file.GetLength(), kMaxTickerFile);
      std::vector<BYTE> old((size_t)size);
      if (size) file.Read(old.data(), (UINT)size);
      // The user's file is theirs: the server's copy only fills a file that is empty; one the user
      // keeps is left as it is, whatever the server sends.
      if (!old.empty()) {
        file.Close();
        break;
      }
      file.SetLength(0);
      file.Write(content, length);
      file.Close();
      LoadItems();
      Relayout(nullptr);
      break;
    }
    default:
      break;
  }
  return 0;
}

LRESULT CDynNewsWnd::OnCompileData(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 1:
      ShowContextMenu();
      return 0;
    case 2: {
      const char* const* text = reinterpret_cast<const char* const*>(lParam);
      if (!text || !*text) return 0;
      DynNewsSettings& s = GetDynNewsSettings();
      CopyZeroPadded(s.sectorName, *text, sizeof s.sectorName);
      LoadItems();
      Relayout(nullptr);
      return 0;
    }
    case 3: {
      auto* word = reinterpret_cast<WORD*>(lParam);
      const int count = (int)std::min<INT_PTR>(m_sectorStocks.GetSize(), 0x7FFF);
      if (!word || count == 0) return 0;
      // The 8-byte codes start at offset 20 and 8 zero bytes follow them: three stocks need 3 * 8
      // + 28 = 52 bytes.
      const int size = count * 8 + 28;
      BYTE* packet = new BYTE[size]();
      const WORD requestType = 0x0A03;
      memcpy(packet, &requestType, 2);
      packet[2] = (BYTE)(*word & 0xFF);
      const DWORD requester = GetRequesterId(this);
      memcpy(packet + 4, &requester, 4);
      const WORD n = (WORD)count;
      memcpy(packet + 16, &n, 2);
      for (int i = 0; i < count; ++i) memcpy(packet + 20 + 8 * i, &static_cast<CStockInfo*>(m_sectorStocks[i])->m_code, 8);
      *word = (WORD)size;
      // The buffer comes from new[] and passes to the caller; the window keeps no pointer to it.
      return (LRESULT)packet;
    }
    case 7: {
      auto* array = reinterpret_cast<CPtrArray*>(lParam);
      if (!array) return 0;
      // These are pointers into the stock records, not copies, so they hold only as long as the
      // records do.
      for (int i = 0; i < m_sectorStocks.GetSize(); ++i) array->Add(&static_cast<CStockInfo*>(m_sectorStocks[i])->m_code);
      return m_sectorStocks.GetSize();
    }
    default:
      return 0;
  }
}

void ActivateTargetWindow() {
  CWnd* target = GetDynNewsTarget();
  if (!target) return;
  if (target->IsIconic() || !target->IsWindowVisible()) target->ShowWindow(SW_RESTORE);
  target->SetForegroundWindow();
}

// Shows the whole notice file with the record equal to this one selected; if several are byte for
// byte the same, the last is taken. If the file gives no records, the list consists of the passed
// record alone.
void OpenNoticeList(const BYTE* record) {
  CWnd* target = GetDynNewsTarget();
  int count = 0;
  std::unique_ptr<InfoItemRecord[]> records(LoadRecordFile520(&count, CDynNewsWnd::NoticeFilePath()));
  InfoListSource list;
  list.sourceName = "当前实时公告";
  list.windowTitle = "当前实时公告";
  if (records && count > 0) {
    for (int i = 0; i < count; ++i)
      if (memcmp(&records[i], record, kNoticeRecord) == 0) list.select = &records[i];
    list.records = reinterpret_cast<const InfoFileRecord*>(records.get());
    list.recordCount = count;
  } else {
    list.select = record;
    list.records = reinterpret_cast<const InfoFileRecord*>(record);
    list.recordCount = 1;
  }
  ShowInfoBrowser(target, list, FALSE);
}

// A null routine removes the number, and a second registration replaces the first.
void RegisterDynNewsLinkRoutine(long number, DynNewsLinkRoutine routine) {
  if (routine) LinkRoutines()[number] = routine;
  else LinkRoutines().erase(number);
}

// Accepts "#number" and "#argument#number": "#abc#12" runs routine 12 with "abc", while "#12" runs
// it with a null argument. Text that is not a number becomes 0, which is refused. The argument
// lives only for the duration of the call.
int RunDynNewsLinkRoutine(LPCSTR link) {
  if (!link || link[0] != '#') return 0;
  const CString text(link + 1);
  const int second = text.Find('#');
  const CString argument = second >= 0 ? text.Left(second) : CString();
  const long number = atol(second >= 0 ? text.Mid(second + 1) : text);
  // The number only names a routine the program registered; it is never an address.
  auto it = LinkRoutines().find(number);
  if (number == 0 || it == LinkRoutines().end()) return 0;
  it->second(second >= 0 ? (LPCSTR)argument : nullptr);
  return 1;
}

// Returns 1 for an item with a record, even when there is no target, and 0 for link and plain
// items. The record is tested first, so the link of a notice is not followed here.
int DynNewsItem::Activate(CDynNewsWnd* ticker) {
  CWnd* target = GetDynNewsTarget();
  if (record) {
    if (!target) return 1;
    if (kind == DYNNEWS_KIND_NOTICE) {
      OpenNoticeList(static_cast<const BYTE*>(record));
      return 1;
    }
    StockScope scope;
    scope.SetCode(&static_cast<const CStockInfo*>(record)->m_code);
    if (ticker && ticker->IsFloating()) ActivateTargetWindow();
    target->SendMessage(g_nMsgCompileDragData, 4096, (LPARAM)&scope);
    return 1;
  }
  if (link.IsEmpty()) return 0;
  if (link[0] == '#') {
    RunDynNewsLinkRoutine(link);
    return 0;
  }
  if (!target) return 0;
  StockScope scope;
  scope.SetName(link.Left(255));
  target->SendMessage(g_nMsgCompileDragData, 4105, (LPARAM)&scope);
  return 0;
}
