/*
 * Keeps the index-bar settings: a grid of stock records by panel and rotation step, the rotation
 * interval and the show flags. The constructor zeroes the grid and loads it. After that
 * CollectCodes hands out pointers into the grid, ShowStep moves the current step and
 * FindIndexSlotByCode maps a code back to its panel. The records and interval live in a binary
 * file, the show flags in the profile.
 */
#include "app/UserDefineIndex.h"

#include "chartbase/RequestBatch.h"
#include "chartbase/SettingsFiles.h"
#include <vector>

#include "foundation/DamagedFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "market/StockFind.h"

namespace {

// Not owned: SetUserDefineIndex only stores the pointer, so whoever sets it must clear it before
// the object goes.
CUserDefineIndex* g_settings = nullptr;

const char kSection[] = "指数状态条";
// A day; a longer rotation comes only from a damaged file.
constexpr int kMaxInterval = 24 * 3600 * 1000;
const char* const kShowKeys[CUserDefineIndex::kPanels] = {"是否显示第一个指数", "是否显示第二个指数",
                                                          "是否显示第三个指数", "是否显示第四个指数"};

}  // namespace

CUserDefineIndex* GetUserDefineIndex() { return g_settings; }
void SetUserDefineIndex(CUserDefineIndex* settings) { g_settings = settings; }

CUserDefineIndex::CUserDefineIndex() {
  // Zeroed records count as empty, and a refused load leaves them so.
  memset((void*)m_records, 0, sizeof m_records);
  LoadSave(FALSE);
}

// The show flags are written or read first, apart from the data file, so on load they apply even
// when that file is absent or refused. When saving, the result speaks for the data file only.
BOOL CUserDefineIndex::LoadSave(BOOL save) {
  const CString path = GetSpecialPath(SF_USERDEFINEINDEX_FILE);
  const CString profile = GetProfileIniPath();
  if (save) {
    for (int i = 0; i < kPanels; ++i) WriteProfileInt(kSection, kShowKeys[i], m_show[i], profile);
    // Written whole: a failed write leaves the old file.
    try {
      CMemFile memory;
      {
        CArchive ar(&memory, CArchive::store);
        ar << m_interval;
        // The file runs step by step, memory panel by panel: panel 2 of step 1 is record 6 in the
        // file but m_records[13]. Loading must use the same loop order.
        for (int step = 0; step < kSteps; ++step)
          for (int panel = 0; panel < kPanels; ++panel) Record(panel, step).stock.Serialize(ar);
        ar.Close();
      }
      return WriteFileWhole(path, memory);
    } catch (CException* e) {
      e->Delete();
      return FALSE;
    }
  }

  for (int i = 0; i < kPanels; ++i) m_show[i] = (BYTE)ReadProfileIntDefault(kSection, kShowKeys[i], i == 0 ? 1 : 0, profile);
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, bytes)) return FALSE;
  // Everything is read into locals and copied to the members only after all checks pass, so a bad
  // file never leaves half its values behind.
  IndexPanelRecord loaded[kPanels * kSteps];
  memset((void*)loaded, 0, sizeof loaded);
  int interval = 0;
  const char* why = nullptr;
  try {
    CMemFile memory(bytes.data(), (UINT)bytes.size());
    CArchive ar(&memory, CArchive::load);
    ar >> interval;
    for (int step = 0; step < kSteps; ++step)
      for (int panel = 0; panel < kPanels; ++panel) loaded[panel * kSteps + step].stock.Serialize(ar);
    ar.Close();
    if (memory.GetPosition() != memory.GetLength()) why = "bytes after the last record";
    memory.Detach();
  } catch (CException* e) {
    e->Delete();
    why = "does not read whole";
  }
  if (!why && (interval < 0 || interval > kMaxInterval)) why = "rotation interval out of range";
  // IsEmpty looks at the market type alone, so a record with only one of market and code is
  // refused.
  for (const IndexPanelRecord& record : loaded)
    if (!why && (record.stock.m_code.wMarketType == 0) != (record.stock.m_code.szCode[0] == 0)) why = "a record half empty";
  if (why) {
    SetAsideDamagedFile(path, why, "指数状态条使用缺省设置");
    return FALSE;
  }
  m_interval = interval;
  memcpy((void*)m_records, loaded, sizeof m_records);
  return TRUE;
}

INT_PTR CUserDefineIndex::CollectCodes(CPtrArray& out) {
  // Only panel 0 of step 0 is tested, yet step 0 of each panel is then filled; a stock that isn't
  // found leaves its record as it was.
  if (Record(0, 0).IsEmpty()) {
    static const int defaults[kPanels] = {18, 27, 16, 27};
    for (int panel = 0; panel < kPanels; ++panel)
      if (CStockInfo* stock = GetReferenceIndexStock(defaults[panel])) memcpy(&Record(panel, 0).stock, stock, sizeof(CStockInfo));
  }
  // The pointers lead into m_records and last only as long as this object. The array isn't cleared
  // first, so the returned size includes what it already held.
  for (int step = 0; step < kSteps; ++step)
    for (int panel = 0; panel < kPanels; ++panel)
      if (!Record(panel, step).IsEmpty()) out.Add(&Record(panel, step).stock);
  return out.GetSize();
}

// With -1, step 2 becomes 3 and step 5 becomes 0. Other values outside 0..5 also give 0.
int CUserDefineIndex::ShowStep(int step) {
  if (step == -1)
    m_step = (m_step >= 0 && m_step < kSteps - 1) ? m_step + 1 : 0;
  else
    m_step = (step >= 0 && step < kSteps) ? step : 0;
  return m_step;
}

int CUserDefineIndex::FindIndexSlotByCode(const CodeInfo* code, IndexPanelRecord** record) {
  if (code == nullptr) return -1;
  // Steps are the outer loop, so a code in panel 3 of step 0 (result 15) wins over the same code
  // in panel 0 of step 1. On a miss the record pointer is left untouched.
  for (int step = 0; step < kSteps; ++step)
    for (int panel = 0; panel < kPanels; ++panel) {
      IndexPanelRecord& r = Record(panel, step);
      if (!r.IsEmpty() && IsSameCode(&r.stock.m_code, code)) {
        if (record) *record = &r;
        return panel * 5;
      }
    }
  return -1;
}
