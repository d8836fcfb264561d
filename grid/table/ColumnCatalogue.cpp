/*
 * Keeps one process-wide catalogue that maps column ids to their shared definitions, sorted into
 * named groups by id range. BuildColumnCatalogue registers the groups, then fills them in a fixed
 * order; each entry added through AddColumn takes its record from the settings file or else its
 * built-in defaults and a string-table caption. Grid columns look their entry up once and then
 * read and write it directly, so a change made through one open column shows in others of the same
 * id. Entries replaced or deleted one by one are therefore retired, not freed, until
 * ClearColumnCatalogue. That closing call also writes the groups back to the file.
 */
#include "grid/table/ColumnCatalogue.h"

#include "foundation/DamagedFiles.h"
#include "foundation/RunLog.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "chartbase/PublicData.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "grid/ctrl/GridLook.h"
#include "win32/StringTable.h"

namespace {

// Ids that fall between two ranges, such as 10100, 10151 or 11171, belong to no group, and lookups
// on them fail.
struct GroupRange {
  // Both ends are inclusive.
  int first, last;
  const char* name;
  int kind;
  // Bucket count handed to the group's InitHashTable; it sets no limit on the number of entries.
  int hashSize;
  // ORed into the group's m_flags after construction, on top of the kind stored there.
  int flags;
};

// Tested in this order; the first range that holds an id names its group.
const GroupRange kRanges[] = {
    {10000, 10099, "股票行情字段", 1, 100, 0x10000},
    {10101, 10150, "股票扩展行情", 1, 50, 0x10000},
    {11000, 11150, "明细表", 1, 150, 0x10000},
    {11151, 11170, "股本数据", 1, 20, 0x10000},
    {11172, 11221, "财务数据", 1, 50, 0x10000},
    {11223, 11322, "联动分析", 1, 100, 0x10000},
    {10152, 10201, "期货行情", 1, 50, 0x10000},
    {11726, 11755, "资讯/EMAIL字段", 4, 30, 0x10000},
    {11324, 11523, "自定义", 3, 200, 0x10000},
    {11525, 11724, "内部使用", 2, 200, 0x30000},
};

// Creation order of the groups.
const char* const kGroupOrder[] = {"股票行情字段", "明细表", "股票扩展行情", "股本数据", "财务数据",
                                   "期货行情", "资讯/EMAIL字段", "联动分析", "自定义", "内部使用"};

// The captions of the columns: the string-table texts whose ids are the column ids.
const platform::StringEntry kCaptions[] = {
    {10047, "名称"}, {10058, "代码"}, {10048, "开盘"}, {10049, "现价"}, {10050, "涨跌"}, {10051, "总手"},
    {10052, "现手"}, {10053, "最高"}, {10054, "最低"}, {10055, "买入"}, {10056, "卖出"}, {10057, "涨幅%"},
    {10059, "昨收"}, {10060, "量比"}, {10061, "委买价"}, {10062, "委买量"}, {10063, "委卖价"},
    {10064, "委卖量"}, {10065, "内盘"}, {10066, "外盘"}, {10067, "金额"}, {10068, "涨速"}, {10069, "均价"},
    {10070, "振幅"}, {10071, "委比"}, {10072, "委差"}, {10073, "序"}, {10074, "指标排序数据项"},
    {10075, "雷"},
    {11000, "时间"}, {11001, "成交价"}, {11002, "涨跌值"}, {11003, "买入价"}, {11004, "卖出价"},
    {11005, "现手"}, {11006, "实际笔数"}, {11007, "总持"}, {11008, "开平仓"}, {11020, "时间"},
    {11021, "涨跌"}, {11022, "开盘"}, {11023, "最高"}, {11024, "最低"}, {11025, "收盘"}, {11026, "成交量"},
    {11027, "5价"}, {11028, "5量"}, {11040, "时间"}, {11041, "指数"}, {11042, "涨跌值"}, {11043, "涨跌幅"},
    {11044, "上涨家数"}, {11045, "下跌家数"}, {11046, "累计成交值"}, {11047, "成交值"},
    {11048, "累计成交量"}, {11049, "成交量"}, {11050, "平盘家数"}, {11082, "成交"}, {11083, "卖买1"},
    {11084, "卖买2"}, {11085, "卖买3"}, {11086, "卖买4"}, {11087, "卖买5"}, {11066, "成交价"},
    {11067, "分手"}, {11069, "分手比%"}, {11068, "内 盘"}, {11070, "外 盘"}, {11090, "日期"},
    {11091, "送股"}, {11092, "配股"}, {11093, "配价"}, {11094, "红利"},
    {10102, "买一价"}, {10103, "买一量"}, {10104, "买二价"}, {10105, "买二量"}, {10106, "买三价"},
    {10107, "买三量"}, {10108, "买四价"}, {10109, "买四量"}, {10110, "买五价"}, {10111, "买五量"},
    {10112, "卖一价"}, {10113, "卖一量"}, {10114, "卖二价"}, {10115, "卖二量"}, {10116, "卖三价"},
    {10117, "卖三量"}, {10118, "卖四价"}, {10119, "卖四量"}, {10120, "卖五价"}, {10121, "卖五量"},
    {10122, "换手率"}, {10123, "5日均量"}, {10124, "市盈率"}, {10125, "成交方向"}, {10128, "买入箭头"},
    {10129, "黄色块"}, {10130, "卖出箭头"}, {10131, "绿色块"}, {10132, "散户&增"}, {10133, "游资&增"},
    {10134, "机构&增"}, {10135, "散户&减"}, {10136, "游资&减"}, {10137, "机构&减"}, {10138, "主力增仓比"},
    {10139, "机构增仓比"}, {10140, "游资增仓比"}, {10141, "主力增仓比&3"}, {10142, "机构增仓比&3"},
    {10143, "游资增仓比&3"}, {10144, "主力增仓比&5"}, {10145, "机构增仓比&5"}, {10146, "游资增仓比&5"},
    {11151, "总股本(万)"}, {11152, "国家股"}, {11153, "发起人法人股"}, {11154, "法人股"}, {11155, "B股"},
    {11156, "H股"}, {11157, "流通A股"}, {11158, "职工股"}, {11159, "A2转配股"},
    {11172, "总资产(千)"}, {11173, "流动资产"}, {11174, "固定资产"}, {11175, "无形资产"},
    {11176, "长期投资"}, {11177, "流动负债"}, {11178, "长期负债"}, {11179, "资本公积金"},
    {11180, "每股公积金(元)"}, {11181, "股东权益"}, {11182, "主营收入"}, {11183, "主营利润"},
    {11184, "其他利润"}, {11185, "营业利润"}, {11186, "投资收益"}, {11187, "补贴收入"},
    {11188, "营业外收支"}, {11189, "上年损益调整"}, {11190, "利润总额"}, {11191, "税后利润"},
    {11192, "净利润"}, {11193, "未分配利润"}, {11194, "每股未分配(元)"}, {11195, "每股收益(元)"},
    {11196, "每股净资产(元)"}, {11197, "调整每股净资(元)"}, {11198, "股东权益比"}, {11199, "净资收益率%"},
    {10152, "商品代码"}, {10153, "商品名称"}, {10154, "开盘"}, {10155, "昨收盘"}, {10156, "最高"},
    {10157, "最低"}, {10158, "买价"}, {10159, "卖价"}, {10160, "买量"}, {10161, "卖量"}, {10170, "最新价"},
    {10171, "成交量"}, {10172, "持仓量"}, {10173, "结算价"}, {10174, "市场"}, {10175, "现量"},
    {10176, "总持仓"}, {10177, "涨跌"}, {10178, "涨幅%"}, {10179, "现结算"}, {10180, "昨结算"},
    {10181, "IO差"}, {10182, "持仓差"}, {10183, "现开仓"}, {10184, "现平仓"}, {10185, "前结价"},
    {10186, "史最高"}, {10187, "史最低"}, {10188, "涨停板"}, {10189, "跌停板"}, {10190, "涨跌值2"},
    {10191, "涨跌幅2"},
    {11726, "读写标记"}, {11727, "新闻保护"}, {11728, "新闻板块/栏目"}, {11729, "新闻标题"},
    {11730, "接收时间"}, {11731, "作者"}, {11732, "附件"}, {11733, "信息提供者"}, {11734, "创建时间"},
    {11735, "重要性"}, {11736, "发送时间"}, {11737, "下载状态"}, {11738, "已读"}, {11739, "收件人"},
    {11740, "大小"}, {11741, "到期时间"}, {11742, "敏感度"}, {11743, "抄送"}, {11744, "联系人字段"},
    {11745, "类别"}, {11746, "需要回执"}, {11747, "Mail内部版本"}, {11748, "发件人"},
    {11223, "A股代码"}, {11224, "A股名称"}, {11225, "A股最新价"}, {11226, "A股成交量"},
    {11227, "A股流通盘"}, {11228, "A股流通盘比例"}, {11229, "A股涨幅"}, {11230, "A股5日涨幅"},
    {11231, "A股10涨幅"}, {11232, "A股20涨幅"}, {11233, "A股60涨幅"}, {11234, "A股市盈率"},
    {11235, "A股换手率"}, {11236, "A股流通盘市值"},
    {11237, "B股代码"}, {11238, "B股名称"}, {11239, "B股最新价"}, {11240, "B股成交量"},
    {11241, "B股流通盘"}, {11242, "B股流通盘比例"}, {11243, "B股涨幅"}, {11244, "B股5日涨幅"},
    {11245, "B股10涨幅"}, {11246, "B股20涨幅"}, {11247, "B股60涨幅"}, {11248, "B股市盈率"},
    {11249, "B股换手率"}, {11250, "B股流通盘市值"},
    {11251, "H股代码"}, {11252, "H股名称"}, {11253, "H股最新价"}, {11254, "H股成交量"},
    {11255, "H股流通盘"}, {11256, "H股流通盘比例"}, {11257, "H股涨幅"}, {11258, "H股5日涨幅"},
    {11259, "H股10涨幅"}, {11260, "H股20涨幅"}, {11261, "H股60涨幅"}, {11262, "H股市盈率"},
    {11263, "H股换手率"}, {11264, "H股流通盘市值"},
    {11265, "A股/B股价格"}, {11266, "A股/H股价格"}, {11267, "总股本"}, {11268, "每股收益"},
    {11269, "每股净资产"}, {11270, "净资产收益率%"}, {11271, "删除...."},
};

// Ids of each group in creation order (ranges inclusive).
struct IdSpan {
  // Both ends are inclusive; a single id is written as a span with equal ends.
  int first, last;
};
// 10047 and 10058 come first, and the later spans leave them out. The order ends up in the group's
// m_ids, and an id listed twice would get a second entry that retires the first.
const IdSpan kQuoteIds[] = {{10047, 10047}, {10058, 10058}, {10048, 10057}, {10059, 10077}};
// 11068 is placed after 11069 on purpose: the spans give the order 11066, 11067, 11069, 11068,
// 11070, which is not the numeric one.
const IdSpan kDetailIds[] = {{11000, 11008}, {11020, 11028}, {11040, 11050}, {11082, 11087}, {11066, 11067},
                             {11069, 11069}, {11068, 11068}, {11070, 11070}};
// Kept apart from kDetailIds so that the hand-made entries 11081 and 11080 can be added between
// the two lists.
const IdSpan kDetailTailIds[] = {{11090, 11094}};
const IdSpan kExtendedIds[] = {{10102, 10146}};
const IdSpan kCapitalIds[] = {{11151, 11159}};
const IdSpan kFinanceIds[] = {{11172, 11199}};
// 10162 to 10169 lie within the group's range but get no entry, so GetColumnDefinition returns
// null for them.
const IdSpan kFuturesIds[] = {{10152, 10161}, {10170, 10191}};
const IdSpan kInfoIds[] = {{11726, 11748}};
const IdSpan kLinkedIds[] = {{11223, 11271}};

// The catalogue owns the groups it points at: they are deleted by DeleteColumnGroup or, at exit,
// by CatalogueHolder.
typedef CMap<CString, LPCSTR, CQvColumnGroup*, CQvColumnGroup*> CGroupMap;

// The groups are written back by the application's closing step; what is left at exit is only
// freed.
struct CatalogueHolder {
  CGroupMap map{10};
  ~CatalogueHolder() {
    CString name;
    CQvColumnGroup* group;
    for (POSITION pos = map.GetStartPosition(); pos;) {
      map.GetNextAssoc(pos, name, group);
      delete group;
    }
  }
};

// The holder is a function-local static, so it is constructed on first use, whatever the order in
// which other files' statics are initialised.
CGroupMap& Catalogue() {
  static CatalogueHolder holder;
  return holder.map;
}

// Works once per process, so a catalogue built again after ClearColumnCatalogue does not register
// the captions a second time. It must run before entries are added, since AddColumn looks captions
// up at once.
void EnsureCaptionStrings() {
  static bool done = false;
  if (done) return;
  done = true;
  // The resources may already carry the captions; theirs stay.
  static std::vector<platform::StringEntry> missing;
  for (const auto& entry : kCaptions)
    if (platform::FindString(entry.id) == nullptr) missing.push_back(entry);
  if (!missing.empty()) platform::RegisterStrings(missing.data(), missing.size());
}

// The string-table text of the number the caption holds, when there is one.
void LoadCaptionFromStrings(CQvColumnDef* entry) {
  // Relies on the constructor having put the decimal id into the caption: "10047" becomes 10047
  // and then that id's text. If the table has no such text, the number stays as the caption.
  const UINT id = (UINT)atol(entry->m_caption);
  if (const char* text = platform::FindString(id)) entry->m_caption = text;
}

// The -1 arguments mean "not set": the constructor turns mask and cell format into 0x75 and 38,
// while flags and heading format stay -1 until a grid column first uses the entry.
CQvColumnDef* NewDefault(int id) { return new CQvColumnDef(id, -1, -1, -1, -1, -1, 8); }

// Adds a fresh entry for each id of the spans. The special cases are set before AddColumn, so a
// good record in the settings file overrides them, and the group owns the entry afterwards.
void AddSpans(CQvColumnGroup* group, LPCSTR section, const IdSpan* spans, size_t count) {
  for (size_t s = 0; s < count; ++s)
    for (int id = spans[s].first; id <= spans[s].last; ++id) {
      CQvColumnDef* entry = NewDefault(id);
      switch (id) {
        case 10047:
        case 10058:
          entry->m_cellFormat = 39;
          break;
        case 10075:
        case 10077:
          entry->m_colorItem = 2;
          break;
        case 11066:
        case 11067:
          entry->m_headFormat = 2, entry->m_width = 9;
          break;
        case 11069:
          entry->m_headFormat = 2, entry->m_width = 11;
          break;
        case 11068:
          entry->m_cellFormat = 39, entry->m_headFormat = 0, entry->m_width = 25;
          break;
        case 11070:
          entry->m_cellFormat = 39, entry->m_headFormat = 2, entry->m_width = 25;
          break;
        default:
          if (id >= 10128 && id <= 10146) entry->m_cellFormat = 39;
          if (id >= 11082 && id <= 11087) entry->m_width = 9;
      }
      // The width may have changed since construction, so the saved copy is brought level with it;
      // a record read in AddColumn sets both again.
      entry->m_savedWidth = entry->m_width;
      group->AddColumn(id, entry, section);
    }
}

// Takes the span count from the array type, so a list can grow without a separate length to keep
// in step.
template <size_t N>
void AddSpans(CQvColumnGroup* group, LPCSTR section, const IdSpan (&spans)[N]) {
  AddSpans(group, section, spans, N);
}

}  // namespace

// Flags, heading format and colour item keep a -1 as given, which later code reads as "not set";
// only mask and cell format are resolved here. The width is stored in a signed char, hence the
// -128 to 127 check when a record is parsed.
CQvColumnDef::CQvColumnDef(int id, int mask, int cellFormat, int flags, int headFormat, int colorItem, int width)
    : m_mask(mask == -1 ? 0x75 : mask),
      m_cellFormat(cellFormat == -1 ? 38 : cellFormat),
      m_flags(flags),
      m_headFormat(headFormat),
      m_colorItem(colorItem),
      m_width((signed char)width),
      m_savedWidth((signed char)width) {
  // The id as text is a placeholder that LoadCaptionFromStrings turns back into a number to find
  // the real caption.
  m_caption.Format("%d", id);
}

CQvColumnDef::CQvColumnDef(LPCSTR caption, int mask, int cellFormat, int flags, int headFormat, int width)
    : m_caption(caption),
      m_mask(mask == -1 ? 0x75 : mask),
      m_cellFormat(cellFormat == -1 ? 38 : cellFormat),
      m_flags(flags),
      m_headFormat(headFormat),
      m_width((signed char)width) {}

// The kind sits in bits 8 to 15 of m_flags, so kind 4 is stored as 0x400. Further flags must be
// ORed in, as BuildColumnCatalogue does, or the kind is lost.
CQvColumnGroup::CQvColumnGroup(int kind, int hashSize) : m_flags((kind & 0xFF) << 8) {
  const bool lazy = kind == KIND_INTERNAL || kind == KIND_CUSTOM;
  // FALSE puts off allocating the hash table until the first insertion, for the internal and
  // custom kinds.
  m_map.InitHashTable((UINT)hashSize, lazy ? FALSE : TRUE);
}

CQvColumnGroup::~CQvColumnGroup() { DeleteAll(); }

// Frees the entries at once instead of retiring them, so no open column may still point at one
// when the group goes.
void CQvColumnGroup::DeleteAll() {
  WORD id;
  CQvColumnDef* entry;
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    m_map.GetNextAssoc(pos, id, entry);
    delete entry;
  }
  m_map.RemoveAll();
}

namespace {

// Entries taken out of the catalogue while open tables' columns may still point at them; they go
// with the catalogue.
CPtrArray& RetiredEntries() {
  static CPtrArray retired;
  return retired;
}

// Accepts a whole decimal number with blanks around it and nothing else: " 12 " gives 12, while
// "12a" and an empty text fail. The end pointer must reach the terminator, which catches trailing
// characters.
bool ParseInteger(const CString& text, long* value) {
  CString t(text);
  t.Trim();
  if (t.IsEmpty()) return false;
  char* end = nullptr;
  *value = strtol(t, &end, 10);
  return end != nullptr && *end == 0;
}

}  // namespace

// Takes ownership of an entry that has left its group, and ignores null. Hand over an entry only
// once, since ClearColumnCatalogue deletes each pointer in the list.
void RetireColumnDefinition(CQvColumnDef* entry) {
  if (entry) RetiredEntries().Add(entry);
}

// Reads the numbers from the right, cutting one field per pass. "a;b;117;38;-1;-1;-1;8" yields
// width 8 first, then colour item, heading format and flags of -1, cell format 38 and mask 117;
// what is left, "a;b", is the caption. The output is written only after all checks pass, so a
// FALSE leaves it untouched.
BOOL ParseColumnProperty(LPCSTR recordText, ColumnPropertyRecord& out) {
  // The six numbers are the last six fields: a caption may hold ';' itself.
  const CString record(recordText ? recordText : "");
  int end = record.GetLength();
  long numbers[6];
  for (int i = 5; i >= 0; --i) {
    // Looks only at the part not yet consumed; end moves left to the semicolon just used, so the
    // next pass finds the field before it.
    const int semicolon = record.Left(end).ReverseFind(';');
    if (semicolon < 0) return FALSE;
    if (!ParseInteger(record.Mid(semicolon + 1, end - semicolon - 1), &numbers[i])) return FALSE;
    if (numbers[i] < INT32_MIN || numbers[i] > INT32_MAX) return FALSE;  // written from 32 bits
    end = semicolon;
  }
  // The width ends up in a signed char, where a larger value would change on the cast.
  if (numbers[5] < -128 || numbers[5] > 127) return FALSE;
  // A record without a caption is not taken, as a short one is not.
  if (end == 0) return FALSE;
  out.caption = record.Left(end);
  out.mask = (int)numbers[0];
  out.cellFormat = (int)numbers[1];
  out.flags = (int)numbers[2];
  out.headFormat = (int)numbers[3];
  out.colorItem = (int)numbers[4];
  out.width = (int)numbers[5];
  return TRUE;
}

namespace {

// The formats are text flags of 16 bits; a colour item is an item's id or -1.
bool IsColumnRecordInRange(const ColumnPropertyRecord& fields) {
  return fields.cellFormat >= -1 && fields.cellFormat <= 0xFFFF && fields.headFormat >= -1 &&
         fields.headFormat <= 0xFFFF && fields.colorItem >= -1;
}

// What is wrong with one record of a group's section, or empty when it is whole.
CString ColumnRecordDamage(const CString& section, const CString& key, const CString& value) {
  CString why;
  long id = 0;
  // The 16-bit limit must be tested before the group lookup, which cuts the id to a WORD: 75583
  // would otherwise pass as 10047.
  if (!ParseInteger(key, &id) || id < 0 || id > 0xFFFF || GetColumnGroupName((int)id) != section) {
    why.Format("[%s] key %s is no column of the group", (LPCSTR)section, (LPCSTR)key);
    return why;
  }
  // A record without a caption is ignored when read, not damaged: the writer writes the caption it has.
  ColumnPropertyRecord fields;
  const CString record = value.Left(1) == ";" ? "-" + value : value;
  if (!ParseColumnProperty(record, fields)) {
    why.Format("[%s] %ld: the record does not read", (LPCSTR)section, id);
    return why;
  }
  if (!IsColumnRecordInRange(fields))
    why.Format("[%s] %ld: a value is out of its range", (LPCSTR)section, id);
  return why;
}

}  // namespace

// Goes through the built-in groups' sections and stops at the first damage, which it reports by
// copying the file aside and returning FALSE. A missing file counts as whole, since the defaults
// then apply.
BOOL CheckColumnPropertyFile() {
  const CString file = GetColumnPropertyFile();
  if (::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return TRUE;
  for (const char* group : kGroupOrder) {
    CStringArray keys, values;
    ReadProfileSectionKeys(group, keys, file);
    ReadProfileSectionValues(group, values, file);
    CString why;
    // Keys and values are read separately and matched by index, so unequal counts make each
    // pairing doubtful; the loop below then does not run.
    if (keys.GetSize() != values.GetSize()) why.Format("[%s] keys and values do not pair", group);
    for (INT_PTR i = 0; why.IsEmpty() && i < keys.GetSize(); ++i) why = ColumnRecordDamage(group, keys[i], values[i]);
    if (!why.IsEmpty()) {
      CopyAsideDamagedFile(file, why, "损坏的栏目改用默认设置");
      return FALSE;
    }
  }
  return TRUE;
}

// Hands the entry to the group. The record from the file wins over what the caller set; without a
// usable record the entry keeps its values and gets its caption from the string table. A null
// entry is stored as it is, skipping both steps.
void CQvColumnGroup::AddColumn(int id, CQvColumnDef* entry, LPCSTR section) {
  const WORD key = (WORD)id;
  if (entry != nullptr) {
    CString record;
    bool fromFile = false;
    if ((m_flags & FLAG_PROPERTIES_FILE) && ReadColumnProperty(section, id, record)) {
      ColumnPropertyRecord fields;
      if (ParseColumnProperty(record, fields) && IsColumnRecordInRange(fields)) {
        // With this flag set, the entry keeps the caption it came with, while the other fields
        // still come from the file.
        if (!(m_flags & FLAG_IGNORE_FILE_CAPTION)) entry->m_caption = fields.caption;
        entry->m_mask = fields.mask;
        entry->m_cellFormat = fields.cellFormat;
        entry->m_flags = fields.flags;
        entry->m_headFormat = fields.headFormat;
        entry->m_colorItem = fields.colorItem;
        entry->m_width = entry->m_savedWidth = (signed char)fields.width;
        fromFile = true;
      } else {
        // A damaged record keeps the defaults.
        CString line;
        line.Format("ColProperty.cfg: [%s] %d damaged, defaults kept", section ? section : "", (int)key);
        WriteRunLog(line);
      }
    }
    // Skipped when a record was taken, because the user's caption from the file would be replaced
    // by the standard one.
    if (!fromFile) LoadCaptionFromStrings(entry);
  }
  CQvColumnDef* present = nullptr;
  if (m_map.Lookup(key, present)) {
    // Adding the same entry again must not retire it, or ClearColumnCatalogue would free it both
    // with its group and from the retired list.
    if (present != entry) RetireColumnDefinition(present);
  } else {
    // Only a new id is appended, so replacing an entry keeps its place in the order.
    m_ids.Add(key);
  }
  m_map.SetAt(key, entry);
}

// Stores the entry exactly as given: unlike AddColumn it reads no record from the settings file
// and looks up no caption.
void CQvColumnGroup::AddRaw(int id, CQvColumnDef* entry) {
  // A present entry is replaced; open columns keep reading the retired one safely.
  CQvColumnDef* present = nullptr;
  if (m_map.Lookup((WORD)id, present)) {
    if (present != entry) RetireColumnDefinition(present);
  } else {
    m_ids.Add((WORD)id);
  }
  m_map.SetAt((WORD)id, entry);
}

BOOL CQvColumnGroup::Lookup(int id, CQvColumnDef*& entry) const { return m_map.Lookup((WORD)id, entry); }

// Takes only the mapping out. The entry is not freed and its id stays in m_ids, so the caller has
// to retire the entry first, and code that walks m_ids has to check each Lookup.
BOOL CQvColumnGroup::Remove(int id) { return m_map.RemoveKey((WORD)id); }

namespace {

// While the catalogue is built, each group's section is read once instead of once per entry.
struct PropertyCache {
  CMapStringToPtr sections{10};  // section -> CMapStringToString*
  ~PropertyCache() {
    CString name;
    void* map;
    for (POSITION pos = sections.GetStartPosition(); pos;) {
      sections.GetNextAssoc(pos, name, map);
      delete static_cast<CMapStringToString*>(map);
    }
  }
  // Reads a section on its first request and keeps the map, which the cache owns. If keys and
  // values do not pair, the map stays empty and the section's entries fall back to their defaults.
  CMapStringToString* Section(LPCSTR section) {
    void* found;
    if (sections.Lookup(section, found)) return static_cast<CMapStringToString*>(found);
    auto* map = new CMapStringToString(10);
    CStringArray keys, values;
    const CString file = GetColumnPropertyFile();
    ReadProfileSectionKeys(section, keys, file);
    ReadProfileSectionValues(section, values, file);
    if (keys.GetSize() == values.GetSize())
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) map->SetAt(keys[i], values[i]);
    sections.SetAt(section, map);
    return map;
  }
};
// Set only while BuildColumnCatalogue runs, pointing at a local of that function. When it is null,
// ReadColumnProperty goes to the file itself.
PropertyCache* g_propertyCache = nullptr;

}  // namespace

// Any registered group counts, so one registered before BuildColumnCatalogue would make that call
// return without building.
BOOL IsColumnCatalogueBuilt() { return Catalogue().GetCount() > 0; }

// On success the catalogue owns the group; with a null group or an empty name nothing is stored
// and the group remains the caller's.
void RegisterColumnGroup(LPCSTR name, CQvColumnGroup* group) {
  if (group == nullptr || name == nullptr || *name == 0) return;
  Catalogue().SetAt(name, group);
}

// Does nothing when the catalogue already holds a group. The order matters: caption strings first,
// then the groups, then their entries, and the group captions only after the entries they join.
// The internal group stays empty here and is filled on demand by GetColumnDefinition.
void BuildColumnCatalogue() {
  if (IsColumnCatalogueBuilt()) return;
  EnsureCaptionStrings();
  PropertyCache cache;
  g_propertyCache = &cache;
  for (const char* name : kGroupOrder)
    for (const auto& range : kRanges)
      if (strcmp(range.name, name) == 0) {
        auto* group = new CQvColumnGroup(range.kind, range.hashSize);
        group->m_flags |= range.flags;
        RegisterColumnGroup(name, group);
      }
  // The groups were registered just above under these same names, so the results of
  // FindColumnGroup are used without a null test.
  AddSpans(FindColumnGroup("股票行情字段"), "股票行情字段", kQuoteIds);
  CQvColumnGroup* detail = FindColumnGroup("明细表");
  AddSpans(detail, "明细表", kDetailIds);
  auto* raw = new CQvColumnDef(11080, 0x26, -1, -1, -1, -1, 8);
  raw->m_caption = "11080";
  detail->AddRaw(11081, raw);
  raw = new CQvColumnDef(11080, -1, 36, -1, -1, -1, 8);
  detail->AddRaw(11080, raw);
  AddSpans(detail, "明细表", kDetailTailIds);
  AddSpans(FindColumnGroup("股票扩展行情"), "股票扩展行情", kExtendedIds);
  // These need the 10128 to 10146 entries added by the line before: SetColumnGroupCaption passes
  // over ids it cannot find. The closing -1 ends the argument list.
  SetColumnGroupCaption("飘红天数", 10129, 10128, -1);
  SetColumnGroupCaption("飘绿天数", 10131, 10130, -1);
  SetColumnGroupCaption("增仓天数", 10134, 10133, 10132, -1);
  SetColumnGroupCaption("减仓天数", 10137, 10136, 10135, -1);
  SetColumnGroupCaption("当日增仓", 10140, 10139, 10138, -1);
  SetColumnGroupCaption("3日增仓", 10143, 10142, 10141, -1);
  SetColumnGroupCaption("5日增仓", 10146, 10145, 10144, -1);
  AddSpans(FindColumnGroup("股本数据"), "股本数据", kCapitalIds);
  AddSpans(FindColumnGroup("财务数据"), "财务数据", kFinanceIds);
  AddSpans(FindColumnGroup("期货行情"), "期货行情", kFuturesIds);
  AddSpans(FindColumnGroup("资讯/EMAIL字段"), "资讯/EMAIL字段", kInfoIds);
  AddSpans(FindColumnGroup("联动分析"), "联动分析", kLinkedIds);
  CQvColumnGroup* custom = FindColumnGroup("自定义");
  // Custom columns start with flags 0x175 and heading format 38 already set, so the -1 defaults of
  // CQvGridColumn do not apply to them.
  for (int id = 11324; id <= 11523; ++id) custom->AddColumn(id, new CQvColumnDef(id, -1, -1, 0x175, 38, -1, 8), "自定义");
  // Must be cleared before the local cache is destroyed, or later reads would follow a dangling
  // pointer.
  g_propertyCache = nullptr;
}

// Only the low 16 bits of the id count. An id outside the ranges gives an empty string, which the
// callers take as "no group".
CString GetColumnGroupName(int id) {
  const int key = (WORD)id;
  for (const auto& range : kRanges)
    if (key >= range.first && key <= range.last) return range.name;
  return CString();
}

CQvColumnGroup* FindColumnGroup(LPCSTR name) {
  CQvColumnGroup* group = nullptr;
  if (name == nullptr || !Catalogue().Lookup(name, group)) return nullptr;
  return group;
}

// Built-in groups come first in creation order, and only those still registered. The return value
// is the number of names.
int GetColumnGroupNames(CStringArray& names) {
  names.RemoveAll();
  for (const char* name : kGroupOrder)
    if (FindColumnGroup(name)) names.Add(name);
  // Groups registered besides the built ones follow in the map's order.
  CString name;
  CQvColumnGroup* group;
  for (POSITION pos = Catalogue().GetStartPosition(); pos;) {
    Catalogue().GetNextAssoc(pos, name, group);
    bool known = false;
    for (const char* built : kGroupOrder) known |= name == built;
    if (!known) names.Add(name);
  }
  return (int)names.GetSize();
}

CQvColumnGroup* GetColumnGroupMap(int id) {
  const CString name = GetColumnGroupName(id);
  return name.IsEmpty() ? nullptr : FindColumnGroup(name);
}

// Not a pure lookup: for the internal group an unknown id gets a new entry, 12 characters wide,
// which AddColumn completes from the file or the string table. In other groups an unknown id gives
// null, as does any id while the catalogue is empty.
CQvColumnDef* GetColumnDefinition(int id) {
  const CString name = GetColumnGroupName(id);
  CQvColumnGroup* group = name.IsEmpty() ? nullptr : FindColumnGroup(name);
  if (group == nullptr) return nullptr;
  CQvColumnDef* entry = nullptr;
  if (group->Lookup(id, entry)) return entry;
  if (group->GetKind() != CQvColumnGroup::KIND_INTERNAL) return nullptr;
  entry = new CQvColumnDef((WORD)id, -1, -1, -1, -1, -1, 12);
  group->AddColumn(id, entry, name);
  return entry;
}

// Asks the group directly, because GetColumnDefinition would create a missing internal entry and
// so change the answer.
BOOL IsColumnInCatalogue(int id) {
  CQvColumnGroup* group = GetColumnGroupMap(id);
  CQvColumnDef* entry;
  return group != nullptr && group->Lookup(id, entry);
}

CString GetColumnCaption(int id) {
  CQvColumnDef* entry = GetColumnDefinition(id);
  return entry ? entry->m_caption : CString("无");
}

// Points into the shared entry, so a write changes the catalogue. The value can still be -1 if no
// column has been opened for this id; GetEffectiveColumnFlags resolves that case.
int* GetColumnDisplayFlags(int id) {
  CQvColumnDef* entry = GetColumnDefinition(id);
  return entry ? &entry->m_flags : nullptr;
}

int* GetColumnHeaderFormat(int id) {
  CQvColumnDef* entry = GetColumnDefinition(id);
  return entry ? &entry->m_headFormat : nullptr;
}

// Attaches the listed entries to the main one. The list must end with -1 or 0, as the loop has no
// other way to know where it stops. Unknown ids are skipped, and the caption is set only once a
// member has been found.
void SetColumnGroupCaption(LPCSTR caption, int mainId, ...) {
  CQvColumnDef* main = GetColumnDefinition(mainId);
  if (main == nullptr) return;
  va_list args;
  va_start(args, mainId);
  for (int id = va_arg(args, int); id != -1 && id != 0; id = va_arg(args, int)) {
    CQvColumnDef* member = GetColumnDefinition(id);
    if (member == nullptr) continue;
    main->m_groupCaption = caption;
    main->m_members.Add(member);
  }
  va_end(args);
}

// Acts only on groups that carry FLAG_PROPERTIES_FILE and hold entries. The entry is retired
// before its mapping is removed, since afterwards the catalogue has no pointer left to it.
void DeleteColumnDefinition(int id) {
  const CString name = GetColumnGroupName(id);
  CQvColumnGroup* group = name.IsEmpty() ? nullptr : FindColumnGroup(name);
  if (group == nullptr || group->GetCount() == 0 || !(group->m_flags & CQvColumnGroup::FLAG_PROPERTIES_FILE)) return;
  CQvColumnDef* entry = nullptr;
  if (group->Lookup(id, entry) && entry != nullptr) {
    CString key;
    key.Format("%i", (WORD)id);
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString(name, key, nullptr);
    RetireColumnDefinition(entry);  // open tables' columns may still hold it
  }
  group->Remove(id);
}

// Saves the group if it uses the settings file and has entries, then frees it together with them.
// An empty group is not written, so its section in the file stays as it was.
void DeleteColumnGroup(LPCSTR name) {
  CQvColumnGroup* group = FindColumnGroup(name);
  if (group == nullptr) return;
  if (group->GetCount() > 0 && (group->m_flags & CQvColumnGroup::FLAG_PROPERTIES_FILE)) {
    // One write of the whole section: a file rewrite per entry would take seconds at shutdown.
    std::string section;
    for (INT_PTR i = 0; i < group->m_ids.GetSize(); ++i) {
      CQvColumnDef* entry = nullptr;
      const WORD id = group->m_ids[i];
      // Ids of deleted entries are still listed in m_ids and are passed over here.
      if (!group->Lookup(id, entry) || entry == nullptr) continue;
      entry->m_savedWidth = entry->m_width;
      CString line;
      line.Format("%i=%s", id, (LPCSTR)FormatColumnProperty(entry));
      section.append(line, line.GetLength());
      // WritePrivateProfileSection expects lines that each end in a zero byte, with one more zero
      // after the last. An untouched 10047 is written as "10047=名称;117;39;-1;-1;-1;8".
      section.push_back('\0');
    }
    section.push_back('\0');
    ::WritePrivateProfileSection(name, section.data(), GetColumnPropertyFile());
  }
  delete group;
  Catalogue().RemoveKey(name);
}

// Call it only when no grid column is in use any more: both the live and the retired entries are
// freed. BuildColumnCatalogue can fill the catalogue again afterwards.
void ClearColumnCatalogue() {
  CStringArray names;
  CString name;
  CQvColumnGroup* group;
  for (POSITION pos = Catalogue().GetStartPosition(); pos;) {
    Catalogue().GetNextAssoc(pos, name, group);
    // The names are copied first because DeleteColumnGroup removes its key from the map, which
    // must not happen during the walk.
    names.Add(name);
  }
  for (INT_PTR i = 0; i < names.GetSize(); ++i) DeleteColumnGroup(names[i]);
  Catalogue().RemoveAll();
  for (INT_PTR i = 0; i < RetiredEntries().GetSize(); ++i) delete static_cast<CQvColumnDef*>(RetiredEntries()[i]);
  RetiredEntries().RemoveAll();
}

CString GetColumnPropertyFile() { return GetSpecialPath(SF_SETTING) + "ColProperty.cfg"; }

// During the build the answer comes from the cached section, where an empty record counts as
// absent; otherwise the file is read.
BOOL ReadColumnProperty(LPCSTR section, int id, CString& record) {
  CString key;
  key.Format("%i", (WORD)id);
  if (g_propertyCache) return g_propertyCache->Section(section)->Lookup(key, record) && !record.IsEmpty();
  return ReadProfileString(section, key, record, GetColumnPropertyFile());
}

// Writes the fields in the order ParseColumnProperty expects, with the caption first so that a ';'
// in it does no harm. Group caption and members are not part of the record; BuildColumnCatalogue
// sets them anew.
CString FormatColumnProperty(const CQvColumnDef* entry) {
  CString value;
  value.Format("%s;%d;%d;%d;%d;%d;%d", (LPCSTR)entry->m_caption, entry->m_mask, entry->m_cellFormat, entry->m_flags,
               entry->m_headFormat, entry->m_colorItem, (int)entry->m_width);
  return value;
}

// Saves a single entry at once, while DeleteColumnGroup writes the whole section. The saved width
// is updated before the write, whatever its result.
BOOL WriteColumnProperty(LPCSTR section, int id, CQvColumnDef* entry) {
  if (entry == nullptr) return FALSE;
  entry->m_savedWidth = entry->m_width;
  CString key;
  key.Format("%i", (WORD)id);
  return WriteProfileStringValue(section, key, FormatColumnProperty(entry), GetColumnPropertyFile());
}

// ---- CQvGridColumn ----

namespace {

// Combines one type bit, one attribute value and the base mask 0x75. For 10047 that gives 0x10000
// | 0x100 | 0x75 = 0x10175, for 10057 it gives 0x20C75, and for 11021 the default branch leads to
// 0x20475.
int DefaultFlagsOf(int id) {
  int type = 0x20000;
  if (id == 10047 || id == 11000 || id == 11020 || id == 11040 || id == 11060) type = 0x10000;
  if (id == 11068) type = 0x2000000;
  int attribute = 0x100;
  switch (id) {
    case 10048: case 10049: case 10053: case 10054: case 10055: case 10056: case 11001: case 11003:
    case 11004: case 11042: case 11043: case 11061: case 11066:
      attribute = 0x400;
      break;
    case 10050:
      attribute = 0x600;
      break;
    case 10057: case 11002: case 11007:
      attribute = 0xC00;
      break;
    default:
      if (id >= 11021 && id <= 11028) attribute = 0x400;
      if (id >= 10128 && id <= 10146) attribute = 0x10000000;
  }
  return type | attribute | 0x75;
}

// Targets for the reference getters when a column has no entry. All such columns share them, and
// each call resets the value, so nothing written there lasts.
int g_scratchMask = 0x75;
int g_catalogueScratchFormat = 38;

}  // namespace

// Works out the default without storing it, whereas opening a CQvGridColumn writes it into the
// entry. An unknown id gives -1.
int GetEffectiveColumnFlags(int id) {
  CQvColumnDef* entry = GetColumnDefinition(id);
  if (entry == nullptr) return -1;
  return entry->m_flags == -1 ? DefaultFlagsOf((WORD)id) : entry->m_flags;
}

// Binds the column to its catalogue entry: flags and heading format are pointers into it, or to
// the column's own fields when there is none. The id is kept as a short, so 40000 becomes -25536,
// and the WORD casts elsewhere turn it back.
CQvGridColumn::CQvGridColumn(int id) : m_id((short)id) {
  m_caption = GetColumnCaption(id);
  CQvColumnDef* entry = GetDefinition();
  if (entry) {
    m_flags = &entry->m_flags;
    m_headFormat = &entry->m_headFormat;
  } else {
    m_flags = &m_ownFlags;
    m_headFormat = &m_ownHeadFormat;
    m_owns = 3;
  }
  // The pointer may lead into the catalogue, so the default filled in here also serves later
  // columns of this id and is saved with the entry.
  if (*m_flags == -1) *m_flags = DefaultFlagsOf((WORD)id);
  if (*m_headFormat == -1) *m_headFormat = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
  m_backColor = GridColor("背景");
  // A colour item of -1 means none. In that case, or when the item is not found, the grid's
  // general text colour is used.
  ColorSetting* own = entry && entry->m_colorItem != -1 ? GetPublicData()->GetColorItem(entry->m_colorItem & 0xFFFF)
                                                      : nullptr;
  m_textColor = own ? own->GetColor() : GridColor("报表动态文本");
}

CQvGridColumn::~CQvGridColumn() = default;

// Looks the entry up once and keeps the pointer, a miss included. This kept pointer is the reason
// why entries leaving the catalogue are retired rather than deleted.
CQvColumnDef* CQvGridColumn::GetDefinition() {
  if (!m_defLooked) {
    m_def = m_id == -1 ? nullptr : GetColumnDefinition((WORD)m_id);
    m_defLooked = TRUE;
  }
  return m_def;
}

BOOL CQvGridColumn::HasOwnColorItem() {
  CQvColumnDef* entry = GetDefinition();
  return entry != nullptr && entry->m_colorItem != -1;
}

CString CQvGridColumn::GetCaption() {
  CQvColumnDef* entry = GetDefinition();
  return entry ? entry->m_caption : GetColumnCaption((WORD)m_id);
}

int CQvGridColumn::GetWidthChars() {
  CQvColumnDef* entry = GetDefinition();
  return entry ? entry->m_width : 7;
}

// The width belongs to the shared entry, so it changes for other columns of this id too. Without
// an entry the call has no effect.
void CQvGridColumn::SetWidthChars(int width) {
  if (CQvColumnDef* entry = GetDefinition()) entry->m_width = (signed char)width;
}

// Returns a reference into the shared entry, so assigning to it changes the catalogue. Without an
// entry it refers to a scratch value that is set back to 0x75 on each call.
int& CQvGridColumn::GetCellMask() {
  if (CQvColumnDef* entry = GetDefinition()) return entry->m_mask;
  g_scratchMask = 0x75;
  return g_scratchMask;
}

int& CQvGridColumn::GetCellFormat() {
  if (CQvColumnDef* entry = GetDefinition()) return entry->m_cellFormat;
  g_catalogueScratchFormat = 38;
  return g_catalogueScratchFormat;
}

// Only with catalogueSide does this set the cell format; otherwise it sets the heading format
// through m_headFormat. In both cases the value lands in the shared entry if the column has one.
void CQvGridColumn::SetCellFormat(int value, BOOL catalogueSide) {
  if (catalogueSide)
    GetCellFormat() = value;
  else if (m_headFormat)
    *m_headFormat = value;
}
