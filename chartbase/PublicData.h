#pragma once
// The display settings of the whole program: colour, font and option items by id, the font zoom,
// the window style, the display switch words, shared GDI objects and the formula environment.
// Every window reaches the one object through GetPublicData(); UI thread only.
#include "formula/ColorSetting.h"
#include "formula/FontItem.h"

class CFont;
class CBrush;
class CDC;
class CImageList;
class CFormulaNameMap;
class CQvDataSource;
class CStockInfo;
struct CodeInfo;
struct StockItemInfo;

// Ids of the colour items every drawing routine asks for (the full vocabulary is in the builder).
enum : short {
  COLOR_ITEM_BACKGROUND = 4,
  COLOR_ITEM_RISE = 9,
  COLOR_ITEM_FALL = 10,
  COLOR_ITEM_UNCHANGED = 11,
  COLOR_ITEM_FIRST_INDICATOR_LINE = 97,
  COLOR_ITEM_TIP_TITLE_BACK = 121,
  COLOR_ITEM_TIP_TITLE_TEXT = 122,
  COLOR_ITEM_TIP_TEXT_BACK = 123,
  COLOR_ITEM_TIP_TEXT = 124,
  COLOR_ITEM_REPORT_TIP_BACK = 139,
  COLOR_ITEM_REPORT_TIP_TEXT = 140,
};

// An option of the settings pages: a display switch (its bit in the switch words) or a value.
struct COptionItem {
  enum : BYTE { KIND_SWITCH = 1, KIND_VALUE = 2, KIND_UNSET = 255 };

  COptionItem() = default;
  COptionItem(const COptionItem&) = default;
  COptionItem& operator=(const COptionItem&) = default;

  CString name;
  short id = -1;
  BYTE kind = KIND_UNSET;
  int key = 0;  // switch: its bit; value: the id of the control that edits it
  CString text;

  // The value and the text both hold something and begin with the same byte.
  BOOL FirstCharEquals(LPCSTR other) const { return !text.IsEmpty() && other && *other && text[0] == *other; }
};

// The window style in use: a bit set, its name and whether the window tab bar shows.
struct CurrentStyleRecord {
  int id = 0x80;
  CString name;
  BYTE showTab = 1;

  CString GetName() const { return name; }
  // -1 toggles bit 0 and keeps bit 1; the value is also written to the style's section.
  BOOL SetShowTab(int value);
};

typedef CMap<DWORD, DWORD, COptionItem*, COptionItem*> COptionMap;

// The default display switch words; the restore command of the colour settings copies them back.
extern DWORD DefaultSwitchBits[2];
// The title font shared by all windows ("楷体_GB2312" 18, bold); owned by the settings object.
extern CFont* SharedTitleFont;

class CPublicData {
 public:
  CPublicData();
  ~CPublicData();
  CPublicData(const CPublicData&) = delete;
  CPublicData& operator=(const CPublicData&) = delete;

  // Gives every built-in item its id, name and default value; once, at start-up.
  BOOL BuildDefaultItems();

  // Items by id; null for an unknown id. Only registered items are found.
  ColorSetting* GetColorItem(int id);
  CFontItem* GetFontItem(int id);
  COptionItem* GetOptionItemAt(int id);
  COptionItem* GetOptionItem(int key);
  // The index-th default indicator line colour (0 is item 97); null outside the 23.
  ColorSetting* GetOverlayColorItem(int index);
  // Built-in items kept outside the registered lists (menu look, dialog colours ...) by id.
  ColorSetting* GetColorMember(int id);
  CFontItem* GetFontMember(int id);
  CPtrArray* GetColorItems() { return &m_colorItems; }
  CPtrArray* GetFontItems() { return &m_fontItems; }
  CPtrArray& GetOptionItems() { return m_optionItems; }
  CPtrArray& GetDefaultColorItems() { return m_defaultColorItems; }
  CPtrArray& GetDefaultFontItems() { return m_defaultFontItems; }
  CPtrArray& GetDefaultOptionItems() { return m_defaultOptionItems; }

  // Option items registered through a list land in that list and, with a map, in the map; every
  // option item gets a default copy.
  COptionItem* AddOptionItem(short id, LPCSTR name, int key, CPtrArray* list, BYTE kind, LPCSTR text,
                             COptionMap* map);

  // Display switches: single bits of the two words.
  void AddSwitches(DWORD first, DWORD second) { m_switches[0] |= first, m_switches[1] |= second; }
  void RemoveSwitches(DWORD first, DWORD second) { m_switches[0] &= ~first, m_switches[1] &= ~second; }
  void SetSwitches(DWORD first, DWORD second) { m_switches[0] = first, m_switches[1] = second; }
  BOOL TestSwitch(DWORD bit) const { return (m_switches[0] & bit) != 0; }
  BOOL TestSwitch2(DWORD bit) const { return (m_switches[1] & bit) != 0; }
  // Live items, the default copies and the switch words back to the built-in values.
  void RestoreDefaults();

  // Window styles (windowstyle.ini).
  int TestStyleBits(int mask) const { return mask & m_currentStyle.id; }
  CString GetCurrentStyleName() const { return m_currentStyle.GetName(); }
  CurrentStyleRecord& GetCurrentStyle() { return m_currentStyle; }
  BOOL LoadCurrentStyle();
  BOOL WriteStyleTemplates(LPCSTR colorTemplate, LPCSTR fontTemplate, LPCSTR hotKeyTemplate);
  BOOL ReadStyleTemplates(CString& colorTemplate, CString& fontTemplate, CString& hotKeyTemplate);
  const CStringArray& GetStyleNames();
  CString GetHelpID(LPCSTR name);
  BOOL ReadIniInt(LPCSTR section, LPCSTR key, int& out, LPCSTR file);

  // Font zoom (0.8 .. 1.2 in steps of 0.1); kept in the registry.
  float GetFontZoom() const { return m_fontZoom; }
  BOOL IsFontZoomAtLimit(BOOL up) const;
  BOOL StepFontZoom(int step);
  BOOL SaveFontZoom();
  // What a start reads (the construction does it once).
  void ReadFontZoom();

  // Shared GDI objects; each call replaces the object the previous call returned.
  HFONT CreateFont(LPCSTR face, int size, int style);
  CBrush* GetSolidBrush(COLORREF color);
  CFont* GetSubstituteFont(HFONT font);
  CSize GetTextSize(HDC dc, LPCSTR text, int length);
  int DrawTextWithMark(CDC* dc, LPCSTR text, int x, int y, COLORREF color, BOOL mark, BOOL draw,
                       BOOL keepFirst, BOOL alignRight, int rightLimit, int bottom, UINT format,
                       COLORREF background);
  // Returns the left x of the text; a number is drawn with its fraction in the small font.
  int DrawAlignedText(CDC* dc, LPCSTR text, int length, const RECT& rect, UINT format, CFont* smallFont,
                      BOOL useTextOut);
  // Style 1: a bar with depth (front gradient, darker top and right faces); else a gradient.
  void FillGradientPolygon(CDC* dc, RECT rect, int style, float color, int endColor);
  CString GetCodeText(const CodeInfo* code) const;
  int SplitText(LPCSTR text, LPCSTR delimiters, CStringArray& out) const;

  // Sectors.
  int LoadBlockFile(CPtrArray* stocks, LPCSTR name, BOOL search, const CodeInfo* code, HWND listView,
                    CStringArray* names);
  int GetBlockNames(int kind, CStringArray* names, HWND listView, LPCSTR searched);
  CString GetBlockNameAt(int index);
  int GetSystemBlockCount();
  BOOL BlockNameExists(LPCSTR name);
  int SaveBlockFile(LPCSTR name, int mode, void* pointer, LPCSTR section, BOOL system);
  CString GetMarketSubTypeName(WORD marketType, int subType);
  CString GetCategoryBlockName(const StockItemInfo* item);
  int GetBlocksOfStock(const CStockInfo* stock, CStringArray& result, const CString* section);
  int AddStocksToBlock(LPCSTR name, const CPtrArray& stocks, BOOL add);
  CString GetDefaultBlockName() const { return m_defaultBlockName; }
  CString GetDefBigCode() const { return m_defBigCode; }

  // Formula environment.
  CPtrArray& GetFormulaEnvironment() { return m_formulaEnvironment; }
  CFormulaNameMap* GetNameMap(int index) const { return index >= 0 && index < 3 ? m_nameMaps[index] : nullptr; }
  CQvDataSource* GetDataSource() const { return m_dataSource; }
  CImageList* GetImageList() const { return m_imageList; }
  CPtrArray* GetIndicatorLineColors() { return &m_indicatorLineColors; }

  HCURSOR GetCursor(int slot) const { return slot >= 0 && slot < 17 ? m_cursors[slot] : nullptr; }
  const CString* GetSoundFile(int slot) const { return slot >= 0 && slot < 7 ? m_soundFiles[slot] : nullptr; }

  int FindStockTypeById(int id);
  int FindStockTypeIdInClass(int id, int marketClass);
  int HandleCommand(int) { return 0; }

  // The report's dynamic tip.
  ColorSetting* m_reportTipBackItem = nullptr;
  ColorSetting* m_reportTipTextItem = nullptr;
  CFontItem* m_reportTipFontItem = nullptr;
  DWORD m_switches[2] = {0, 0};

 private:
  friend int BuildFormulaEnvironmentV(CPublicData* settings, void* const* extras, int count);

  void BuildColorItems();
  void BuildFontItems();
  void BuildOptionItems();

  // Colour and font items held in the object (the indicator line colours are on the heap).
  static constexpr int kColorMembers = 115;
  static constexpr int kFontMembers = 32;
  ColorSetting m_colorMembers[kColorMembers];
  CFontItem m_fontMembers[kFontMembers];
  int m_colorMembersUsed = 0;
  int m_fontMembersUsed = 0;

  HCURSOR m_cursors[17] = {};
  CString* m_soundFiles[7] = {};
  float m_fontZoom = 1.0f;
  float m_storedFontZoom = 1.0f;  // what the registry holds
  CBrush* m_solidBrush = nullptr;
  CFormulaNameMap* m_nameMaps[3] = {};
  void* m_formulaHelper = nullptr;
  CImageList* m_imageList = nullptr;
  CPtrArray m_formulaEnvironment;
  CQvDataSource* m_dataSource = nullptr;  // the process-wide default data source
  CPtrArray m_indicatorLineColors;        // owned ColorSetting*
  CStringArray* m_blockNames = nullptr;   // cached system sector list
  CString m_defaultBlockName;
  CString m_defBigCode;
  BYTE m_smallValues[2] = {0, 0};
  CFont* m_substituteFont = nullptr;
  CPtrArray m_colorItems;  // registered, not owned
  CPtrArray m_fontItems;   // registered, not owned
  CPtrArray m_optionItems; // owned
  COptionMap m_optionMap;
  CPtrArray m_defaultColorItems;   // owned copies
  CPtrArray m_defaultFontItems;    // owned copies
  CPtrArray m_defaultOptionItems;  // owned copies
  CurrentStyleRecord m_currentStyle;
};

// The one settings object of the process.
CPublicData* GetPublicData();

// The first item registered under a key stays the one the map finds.
COptionItem* AddOptionToMap(COptionMap* map, DWORD key, COptionItem* item);
// " －": the text of a missing number.
CString GetInvalidValueText();
