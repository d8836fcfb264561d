#pragma once
// The moving cost distribution: its program-wide settings record (also stored in the profile), the
// colour steps of its layers, and the calculation that fills the shared distribution buffer for the
// bar under the cursor.
#include "formula/ColorSetting.h"

struct KLineRecord;

constexpr int COST_LIST_SIZE = 10;
constexpr int COST_LAYERS = 11;
constexpr int COST_ROWS = 1000;
// Display switches choosing the scheme.
constexpr DWORD COST_SCHEME_PLAIN = 0x800000;
constexpr DWORD COST_SCHEME_FIRE = 0x1000000;    // "火焰山"
constexpr DWORD COST_SCHEME_ACTIVE = 0x2000000;  // "活跃度"

#pragma pack(push, 1)
struct CostDistributionSettings {
  int spreadMode;  // 1 triangle over the bar's range, 2 even
  int reserved[4];
  int firstDays[COST_LIST_SIZE];
  int agoDays[COST_LIST_SIZE];     // "前": layers by days ago
  int withinDays[COST_LIST_SIZE];  // "内": layers by days traded within
  int agoCount;
  int withinCount;

  CostDistributionSettings();
  // The counts in use, never beyond the lists.
  int AgoCount() const;
  int WithinCount() const;
};
static_assert(sizeof(CostDistributionSettings) == 148);

struct CostColorStep {
  BYTE index;  // 0 .. 10
  COLORREF colour;
  // The step's colour from the base colour's channels and the current scheme.
  void SetColour(BYTE r, BYTE g, BYTE b);
};
static_assert(sizeof(CostColorStep) == 5);

// The caller's record: the flag at 0, the fallback lookback at 5 and the peak at 21.
struct CostCalcResult {
  BYTE computed;
  BYTE callerA[4];
  int fallbackLookback;
  BYTE callerB[12];
  double peak;
};
static_assert(sizeof(CostCalcResult) == 29);
#pragma pack(pop)

struct CostStatistics {
  int date;
  float profitRatio;  // 0 .. 1
  float closeRow;
  int reservedA[6];
  float agoPercent[COST_LIST_SIZE];
  int reservedB;
  float withinPercent[COST_LIST_SIZE];
};

class CostColorSteps : public ColorSetting {
 public:
  CostColorSteps() = default;
  ~CostColorSteps();
  CostColorSteps(const CostColorSteps&) = delete;
  CostColorSteps& operator=(const CostColorSteps&) = delete;
  int GetCount() const { return (int)m_steps.GetSize(); }
  // Raises the invalid-argument error for an index outside the steps.
  CostColorStep* GetStep(int index) const;
  CPtrArray m_steps;
};

CostDistributionSettings* GetCostDistributionSettings();
CostColorSteps* GetCostColorSteps();
// "UserData" / "MoveCostData" of the application profile.
BOOL SaveCostDistributionSettings();
// A stored value of another length is refused (logged) and the settings stay as they are.
int LoadCostDistributionSettings();
// The colour table for the current scheme of the display settings.
void RebuildColorSteps();

// What the calculation reads of the figure and its painter.
struct CostCalcInput {
  const KLineRecord* bars = nullptr;
  int count = 0;
  int index = 0;  // the bar under the cursor
  double valueMin = 0, valueMax = 0;
  int plotHeight = 0;
  double shareCapital = -1;  // circulating shares in units of 10000; negative when unknown
  bool hasOwner = true;
};

// Fills the shared buffer and statistics; 1 and the computed flag on success.
int CalcCostDistribution(const CostCalcInput& input, CostCalcResult* result);
// Layer k, row r: the volume whose estimated cost lies at plot row r.
const double (*GetCostBuffer())[COST_ROWS];
const CostStatistics* GetCostStatistics();
