#pragma once
// Indicator combinations of the K-line page: the text "KLINE,MA;VOL;MACD;" naming the indicators
// of each pane, the area text of the panes, the holder of the current text, and the page's record
// in the page file. These are user data: a damaged text or record is refused whole.
#include <vector>

#include "mfc/Afx.h"
#include "mfc/Archive.h"

// Names of one pane, the first owning the pane, the others drawn over it.
typedef std::vector<CString> KLinePaneSpec;
typedef std::vector<KLinePaneSpec> KLineCombination;

// Limits of what a combination may hold; more is damage.
constexpr int KLINE_MAX_PANES = 10;
constexpr int KLINE_MAX_PANE_FIGURES = 16;
constexpr int KLINE_MAX_NAME = 31;
// A formula name as the page and profile records keep it: printable, no separators, not too long.
BOOL IsSoundName(const CString& name);

// Every pane's names joined by ",", each pane ended by ";".
CString BuildCombinationText(const KLineCombination& panes);
// FALSE (and nothing in out) for an empty text, a name with control characters or separators
// inside, an overlong name, or too many panes or names. Empty pieces are skipped.
BOOL ParseCombinationText(LPCSTR text, KLineCombination& out);
// "top,bottom,left,right;" per pane.
CString BuildAreaText(const std::vector<RECT>& areas);
// At most ten entries; an entry needs four integers, else the whole text counts as none (0).
int ParseAreaText(LPCSTR text, std::vector<RECT>& out);

// The profile values of the combination ("日线初始指标组合"), the main-chart type and the areas.
CString ReadProfileCombination();
BOOL WriteProfileCombination(const CString& text);
CString ReadProfileMainChartType();
CString ReadProfileAreaText();
BOOL WriteProfileAreaText(const CString& text);

// The current combination text of a page.
class AllindicatorSave : public CObject {
  DECLARE_DYNCREATE(AllindicatorSave)

 public:
  void Serialize(CArchive& ar) override;
  void Clear() {
    m_strText.Empty();
    m_nValue = 0;
  }
  CString m_strText;
  int m_nValue = 0;
};

// The page's part of the page file after the base part.
struct KLinePageFigureRecord {
  CString name;
  int kind = 0;
  int id = 0;
};
struct KLinePageRecord {
  BYTE variant = 0;
  int period = 6;
  CString periodName;
  int zoomLevel = -1;
  // Per pane its figures; a figure without indicator is absent.
  std::vector<std::vector<KLinePageFigureRecord>> panes;
};
void StoreKLinePageRecord(CArchive& ar, const KLinePageRecord& record);
// Reads the record; counts outside the limits, overlong names or a cut record raise the archive
// exception before anything is returned.
void LoadKLinePageRecord(CArchive& ar, KLinePageRecord& record);
// The record's panes as a combination (empty panes left out).
KLineCombination CombinationOfRecord(const KLinePageRecord& record);
