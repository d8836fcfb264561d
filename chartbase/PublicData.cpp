// The display settings object: construction, item lookups, default copies and the font zoom.
#include "chartbase/PublicData.h"

#include <cmath>

#include "chartbase/CommonIndicators.h"
#include "formula/FormulaValue.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"
#include "foundation/GdiTable.h"
#include "mfc/GdiObject.h"
#include "mfc/ImageList.h"

DWORD DefaultSwitchBits[2] = {0, 0};
CFont* SharedTitleFont = nullptr;

namespace {

const char kFontZoomKey[] = "Software\\Sorvane Corp\\Client Software\\kvt股票分析软件\\Font Settings";
const char kFontZoomValue[] = "Font Zoom";
// The zoom steps stay within these; a stored value outside them is not one the program wrote.
constexpr double kZoomLow = 0.7;
constexpr double kZoomHigh = 1.3;
constexpr double kZoomStep = 0.1;

}  // namespace

// Built on the first call and destroyed at process exit, which is when a changed zoom is saved.
// The constructor must not call back into this function, because the static is still being
// initialised then.
CPublicData* GetPublicData() {
  static CPublicData settings;
  return &settings;
}

CString GetInvalidValueText() {
  // Asked for by every empty cell a paint draws: one text shared, not one made for each.
  static const CString text(" －");
  return text;
}

// Returns the item the map ends up holding, which is the earlier one when the key is taken. The
// map takes no ownership, so a refused item still belongs to the caller.
COptionItem* AddOptionToMap(COptionMap* map, DWORD key, COptionItem* item) {
  COptionItem* existing = nullptr;
  if (map->Lookup(key, existing)) return existing;
  map->SetAt(key, item);
  return item;
}

CPublicData::CPublicData() : m_optionMap(10) {
  // The table size can be set just while the map is empty, so this comes before any option is
  // added.
  m_optionMap.InitHashTable(17);
  if (SharedTitleFont == nullptr) {
    HFONT title = CreateFontSimple("楷体_GB2312", 18, 2);
    if (title != nullptr) {
      SharedTitleFont = new CFont;
      // Attach hands the font handle to the CFont, so deleting the CFont in the destructor also
      // frees the handle. If creation failed, the pointer stays null.
      SharedTitleFont->Attach(title);
    }
  }
  m_dataSource = new CQvDataSource(nullptr, 0x120000);
  SetDefaultDataSource(m_dataSource);
  // A second pointer to the same object, so the destructor deletes m_dataSource alone.
  m_formulaHelper = m_dataSource;
  m_defaultBlockName = "自选板块";
  ReadFontZoom();
}

// The array stores void pointers, so Item must be the type the elements were created with;
// otherwise the wrong destructor runs.
template <class Item>
static void DeleteItems(CPtrArray& items) {
  for (INT_PTR i = 0; i < items.GetSize(); i++) delete (Item*)items[i];
  items.RemoveAll();
}

CPublicData::~CPublicData() {
  if (SharedTitleFont != nullptr) {
    delete SharedTitleFont;
    SharedTitleFont = nullptr;
  }
  for (CFormulaNameMap*& map : m_nameMaps) {
    delete map;
    map = nullptr;
  }
  ReleaseFormulaNameMap();
  delete m_blockNames;
  m_blockNames = nullptr;
  delete m_imageList;
  m_imageList = nullptr;

  DeleteItems<ColorSetting>(m_defaultColorItems);
  DeleteItems<CFontItem>(m_defaultFontItems);
  DeleteItems<COptionItem>(m_defaultOptionItems);
  DeleteItems<ColorSetting>(m_indicatorLineColors);
  // The map points at the items deleted on the next line, so it is emptied first. The registered
  // colour and font lists own nothing and are left alone.
  m_optionMap.RemoveAll();
  DeleteItems<COptionItem>(m_optionItems);

  for (HCURSOR& cursor : m_cursors) cursor = nullptr;  // shared resource cursors are not destroyed
  for (CString*& sound : m_soundFiles) {
    delete sound;
    sound = nullptr;
  }
  // The registry already holds an unchanged zoom (or, without the key, the 1.0 a start assumes).
  if (m_fontZoom != m_storedFontZoom) SaveFontZoom();

  // The default is cleared before the delete so it cannot dangle, and only if it is still this
  // object; a source set by other code stays.
  if (GetDefaultDataSource() == m_dataSource) SetDefaultDataSource(nullptr);
  delete m_dataSource;
  delete m_solidBrush;
  delete m_substituteFont;
}

// A zoom is taken only as the 4-byte binary value the program writes, and only within the steps.
void CPublicData::ReadFontZoom() {
  // Both values start at 1.0, so each early return below leaves a usable zoom that also counts as
  // unchanged.
  m_fontZoom = m_storedFontZoom = 1.0f;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kFontZoomKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  float stored = 0.0f;
  DWORD type = 0, size = sizeof(stored);
  const LONG result = RegQueryValueEx(key, kFontZoomValue, nullptr, &type, (LPBYTE)&stored, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_BINARY || size != sizeof(stored)) return;
  // NaN compares false with both bounds and would pass the range test, hence the separate finite
  // check.
  if (!std::isfinite(stored) || stored < kZoomLow || stored > kZoomHigh) return;
  m_fontZoom = m_storedFontZoom = stored;
}

// The key is created when missing, so the zoom chosen survives the first exit as well.
BOOL CPublicData::SaveFontZoom() {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kFontZoomKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return FALSE;
  const float zoom = m_fontZoom;
  const LONG result = RegSetValueEx(key, kFontZoomValue, 0, REG_BINARY, (const BYTE*)&zoom, sizeof(zoom));
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return FALSE;
  // Updated only after a successful write, so after a failure the two values still differ and the
  // destructor tries again.
  m_storedFontZoom = zoom;
  return TRUE;
}

BOOL CPublicData::IsFontZoomAtLimit(BOOL up) const {
  const double zoom = m_fontZoom;
  return up ? zoom + kZoomStep >= kZoomHigh : zoom - kZoomStep <= kZoomLow;
}

BOOL CPublicData::StepFontZoom(int step) {
  const float before = m_fontZoom;
  if (step == 0) {
    m_fontZoom = 1.0f;
  } else {
    // Going up, 1.2 is held as about 1.20000005, so the next step gives about 1.30000005, which
    // exceeds 1.3 and is refused. Stepping up from 1.0 therefore ends at 1.2.
    const double next = (double)m_fontZoom + step * kZoomStep;
    if (next >= kZoomLow && next <= kZoomHigh) m_fontZoom = (float)next;
  }
  return m_fontZoom != before;
}

ColorSetting* CPublicData::GetColorItem(int id) {
  const short wanted = (short)id;
  const INT_PTR count = m_colorItems.GetSize();
  // Tries the position equal to the id first, which avoids the scan when items are registered in
  // id order. The id is checked too, because nothing here enforces that order. Ids are cut to 16
  // bits, so 65540 finds item 4.
  if (wanted >= 0 && wanted < count) {
    auto* item = (ColorSetting*)m_colorItems[wanted];
    if (item != nullptr && item->id == wanted) return item;
  }
  for (INT_PTR i = 0; i < count; i++) {
    auto* item = (ColorSetting*)m_colorItems[i];
    if (item != nullptr && item->id == wanted) return item;
  }
  return nullptr;
}

CFontItem* CPublicData::GetFontItem(int id) {
  const short wanted = (short)id;
  for (INT_PTR i = 0; i < m_fontItems.GetSize(); i++) {
    auto* item = (CFontItem*)m_fontItems[i];
    if (item != nullptr && item->id == wanted) return item;
  }
  return nullptr;
}

COptionItem* CPublicData::GetOptionItemAt(int id) {
  const short wanted = (short)id;
  for (INT_PTR i = 0; i < m_optionItems.GetSize(); i++) {
    auto* item = (COptionItem*)m_optionItems[i];
    if (item != nullptr && item->id == wanted) return item;
  }
  return nullptr;
}

// Searches by key, not id; for a switch the key is its bit. When several items share a key, the
// first one registered is returned.
COptionItem* CPublicData::GetOptionItem(int key) {
  COptionItem* item = nullptr;
  return m_optionMap.Lookup((DWORD)key, item) ? item : nullptr;
}

ColorSetting* CPublicData::GetOverlayColorItem(int index) {
  const short at = (short)index;
  if (at < 0 || at >= m_indicatorLineColors.GetSize()) return nullptr;
  return (ColorSetting*)m_indicatorLineColors[at];
}

ColorSetting* CPublicData::GetColorMember(int id) {
  // Slots beyond the used count are not filled yet, so they are left out of the search.
  for (int i = 0; i < m_colorMembersUsed; i++)
    if (m_colorMembers[i].id == (short)id) return &m_colorMembers[i];
  for (INT_PTR i = 0; i < m_indicatorLineColors.GetSize(); i++) {
    auto* item = (ColorSetting*)m_indicatorLineColors[i];
    if (item->id == (short)id) return item;
  }
  return nullptr;
}

CFontItem* CPublicData::GetFontMember(int id) {
  for (int i = 0; i < m_fontMembersUsed; i++)
    if (m_fontMembers[i].id == (short)id) return &m_fontMembers[i];
  return nullptr;
}

COptionItem* CPublicData::AddOptionItem(short id, LPCSTR name, int key, CPtrArray* list, BYTE kind, LPCSTR text,
                                        COptionMap* map) {
  auto* item = new COptionItem;
  item->id = id;
  item->name = name;
  item->key = key;
  item->kind = kind;
  item->text = text;
  // Without a list the map is ignored too, and the returned pointer is the only one to the new
  // item, so the caller must keep it.
  if (list != nullptr) {
    list->Add(item);
    if (map != nullptr) AddOptionToMap(map, (DWORD)key, item);
  }
  // The copy is taken at registration, so later edits of the live text do not reach it and
  // RestoreDefaults can bring the first text back.
  m_defaultOptionItems.Add(new COptionItem(*item));
  return item;
}

void CPublicData::RestoreDefaults() {
  for (INT_PTR i = 0; i < m_defaultColorItems.GetSize(); i++) {
    auto* copy = (ColorSetting*)m_defaultColorItems[i];
    // Values are copied into the live item found by id, so pointers to it held elsewhere stay
    // valid. A copy without a registered live item is skipped.
    ColorSetting* live = GetColorItem(copy->id);
    if (live == nullptr) continue;
    live->penStyle = copy->penStyle;
    live->penWidth = copy->penWidth;
    live->color = copy->color;
  }
  for (INT_PTR i = 0; i < m_defaultOptionItems.GetSize(); i++) {
    auto* copy = (COptionItem*)m_defaultOptionItems[i];
    if (COptionItem* live = GetOptionItemAt(copy->id)) live->text = copy->text;
  }
  for (INT_PTR i = 0; i < m_defaultFontItems.GetSize(); i++) {
    auto* copy = (CFontItem*)m_defaultFontItems[i];
    CFontItem* live = GetFontItem(copy->id);
    if (live == nullptr || live->font == nullptr || copy->font == nullptr) continue;
    // The old font is deleted only once its replacement exists, so a failed copy keeps the current
    // one. A CFont pointer taken from the item earlier is invalid afterwards.
    if (CFont* font = copy->CopyFont()) {
      delete live->font;
      live->font = font;
    }
  }
  m_switches[0] = DefaultSwitchBits[0];
  m_switches[1] = DefaultSwitchBits[1];
}
