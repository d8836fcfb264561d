#pragma once
// The report-column catalogue: one process-wide dictionary of the 16-bit column ids a report can
// show, with each column's caption and presentation, grouped by id range. Built once from the
// table in the code, overlaid with the user's "ColProperty.cfg", written back at shutdown.
// UI thread only.
#include "mfc/Afx.h"

// Display-flag bits of a catalogue entry.
enum : int {
  COLFLAG_CHARACTER = 0x10000,
  COLFLAG_NUMBER = 0x20000,
  COLFLAG_FLOAT = 0x40000,
  COLFLAG_DATE = 0x80000,
  COLFLAG_MEMO = 0x100000,
  COLFLAG_AUTO = 0x100,
  COLFLAG_ARROWS = 0x200,
  COLFLAG_DECIMAL = 0x400,
  COLFLAG_SIGN = 0x800,
  COLFLAG_OWN_COLOR = 0x1000,
  COLFLAG_FIXED = 0x200000,
  COLFLAG_BEST_FIT = 0x400000,
  COLFLAG_ABS_SORT = 0x800000,
  COLFLAG_HBAR = 0x2000000,
  COLFLAG_VBAR = 0x4000000,
  COLFLAG_PICTURE = 0x8000000,
  COLFLAG_TWO_LEVEL = 0x10000000,
};

// Column ids the grid and the tables test by name.
enum : int {
  COLID_NAME = 10047,
  COLID_OPEN = 10048,
  COLID_LAST = 10049,
  COLID_CHANGE = 10050,
  COLID_VOLUME = 10051,
  COLID_CUR_VOLUME = 10052,
  COLID_HIGH = 10053,
  COLID_LOW = 10054,
  COLID_BID = 10055,
  COLID_ASK = 10056,
  COLID_PERCENT = 10057,
  COLID_CODE = 10058,
  COLID_PREV_CLOSE = 10059,
  COLID_VOLUME_RATIO = 10060,
  COLID_BID_PRICE = 10061,
  COLID_BID_VOLUME = 10062,
  COLID_ASK_PRICE = 10063,
  COLID_ASK_VOLUME = 10064,
  COLID_INNER_VOLUME = 10065,
  COLID_OUTER_VOLUME = 10066,
  COLID_AMOUNT = 10067,
  COLID_AVERAGE_PRICE = 10069,
  COLID_AMPLITUDE = 10070,
  COLID_ORDER_RATIO = 10071,
  COLID_ORDER_DIFF = 10072,
  COLID_SEQUENCE = 10073,
  COLID_FLAG = 10075,
  COLID_BUTTONS = 10076,
  COLID_RECIPROCAL = 10077,
  // The order book: level k's bid price is COLID_BOOK_BID_PRICE + 2k, its volume the id after it.
  COLID_BOOK_BID_PRICE = 10102,
  COLID_BOOK_ASK_PRICE = 10112,
  COLID_TURNOVER = 10122,
  COLID_AVG_VOLUME_5 = 10123,
  COLID_PE_RATIO = 10124,
  COLID_EXTRA_BY_10000 = 10126,
  COLID_EXTRA_BY_100 = 10127,
  COLID_FIRST_CUSTOM = 11324,
};

// One catalogue entry.
class CQvColumnDef {
 public:
  CQvColumnDef(int id, int mask, int cellFormat, int flags, int headFormat, int colorItem, int width);
  CQvColumnDef(LPCSTR caption, int mask, int cellFormat, int flags, int headFormat, int width);
  CQvColumnDef(const CQvColumnDef&) = delete;
  CQvColumnDef& operator=(const CQvColumnDef&) = delete;

  CString m_caption;
  int m_mask = 0x75;
  int m_cellFormat = 38;
  int m_flags = -1;
  int m_headFormat = -1;
  int m_colorItem = -1;
  signed char m_width = 8;
  signed char m_savedWidth = 8;
  CString m_groupCaption;
  CPtrArray m_members;  // CQvColumnDef*, not owned; leftwards from this column
};

// One named group of the catalogue; owns its entries.
class CQvColumnGroup {
 public:
  enum : int { KIND_ORDINARY = 1, KIND_INTERNAL = 2, KIND_CUSTOM = 3, KIND_INFO = 4 };
  enum : int { FLAG_PROPERTIES_FILE = 0x10000, FLAG_IGNORE_FILE_CAPTION = 0x20000 };

  CQvColumnGroup(int kind, int hashSize);
  ~CQvColumnGroup();
  CQvColumnGroup(const CQvColumnGroup&) = delete;
  CQvColumnGroup& operator=(const CQvColumnGroup&) = delete;

  int GetKind() const { return (m_flags >> 8) & 0xFF; }
  // Completes the entry from the string table or "ColProperty.cfg" and enters it.
  void AddColumn(int id, CQvColumnDef* entry, LPCSTR section);
  // Enters an entry as it stands; a present id is deleted instead.
  void AddRaw(int id, CQvColumnDef* entry);
  BOOL Lookup(int id, CQvColumnDef*& entry) const;
  BOOL Remove(int id);
  void DeleteAll();
  int GetCount() const { return (int)m_map.GetCount(); }

  CMap<WORD, WORD, CQvColumnDef*, CQvColumnDef*> m_map;
  int m_flags = 0;
  CWordArray m_ids;
};

void BuildColumnCatalogue();
BOOL IsColumnCatalogueBuilt();
CString GetColumnGroupName(int id);
CQvColumnGroup* FindColumnGroup(LPCSTR name);
// The names of the catalogue's groups, in the order they were made; their count.
int GetColumnGroupNames(CStringArray& names);
CQvColumnGroup* GetColumnGroupMap(int id);
CQvColumnDef* GetColumnDefinition(int id);
BOOL IsColumnInCatalogue(int id);
CString GetColumnCaption(int id);
int* GetColumnDisplayFlags(int id);
// The display flags a column of the id shows with: its entry's, or the defaults of the id while
// the entry leaves them open (-1); -1 without an entry.
int GetEffectiveColumnFlags(int id);
int* GetColumnHeaderFormat(int id);
// Member ids end at -1 or 0.
void SetColumnGroupCaption(LPCSTR caption, int mainId, ...);
void DeleteColumnDefinition(int id);
void DeleteColumnGroup(LPCSTR name);
void ClearColumnCatalogue();
void RegisterColumnGroup(LPCSTR name, CQvColumnGroup* group);

// "ColProperty.cfg" in the settings folder: one record per column, section = group name, key =
// id, value "caption;mask;format;flags;headFormat;colorItem;width".
CString GetColumnPropertyFile();
BOOL ReadColumnProperty(LPCSTR section, int id, CString& record);
BOOL WriteColumnProperty(LPCSTR section, int id, CQvColumnDef* entry);
// The record text of an entry.
CString FormatColumnProperty(const CQvColumnDef* entry);
// A record's fields, the six numbers read from the right so that a caption may hold ';'. FALSE
// for a damaged record (fewer fields, a field that is no number, a width beyond a byte) and for
// one without a caption.
struct ColumnPropertyRecord {
  CString caption;
  int mask = 0, cellFormat = 0, flags = 0, headFormat = 0, colorItem = 0, width = 0;
};
BOOL ParseColumnProperty(LPCSTR record, ColumnPropertyRecord& out);
// Checks every record of the groups' sections of "ColProperty.cfg" at start: a key that is no id of
// its group, a record that does not parse or a value out of its range is damage. The file is still
// read (its whole records taken, the damaged ones left at their defaults) and written anew at
// close, so a copy of the damaged bytes is kept and the user told. TRUE when the file is whole.
BOOL CheckColumnPropertyFile();
// Takes an entry out of use without freeing it while columns may point at it.
void RetireColumnDefinition(CQvColumnDef* entry);

// The column record of a report table: the id and what the grid draws it with.
class CQvGridColumn {
 public:
  explicit CQvGridColumn(int id);
  ~CQvGridColumn();
  CQvGridColumn(const CQvGridColumn&) = delete;
  CQvGridColumn& operator=(const CQvGridColumn&) = delete;

  int GetId() const { return m_id; }
  CQvColumnDef* GetDefinition();
  CString GetCaption();
  int GetWidthChars();
  void SetWidthChars(int width);
  int& GetCellMask();
  int& GetCellFormat();
  void SetCellFormat(int value, BOOL catalogueSide);
  int GetFlags() const { return m_flags ? *m_flags : 0x75; }
  int* GetFlagsRef() { return m_flags; }
  int* GetHeadFormatRef() { return m_headFormat; }
  COLORREF* GetBackColorRef() { return &m_backColor; }
  COLORREF* GetTextColorRef() { return &m_textColor; }
  // The entry carries a colour item of its own.
  BOOL HasOwnColorItem();

  short m_id;
  CString m_caption;
  // Characters the table's texts want since the widths were last spread (0: none written).
  int m_wantChars = 0;

 private:
  CQvColumnDef* m_def = nullptr;
  BOOL m_defLooked = FALSE;
  int* m_flags = nullptr;
  int* m_headFormat = nullptr;
  int m_ownFlags = -1;
  int m_ownHeadFormat = -1;
  COLORREF m_backColor = 0;
  COLORREF m_textColor = 0;
  BYTE m_owns = 0;  // 1 flags, 2 heading format
};
