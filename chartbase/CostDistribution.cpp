/*
 * Spreads the volume of recent bars over plot rows to estimate the prices at which the shares were
 * bought, split into age layers. The calculation walks back from the chosen bar over one turnover,
 * adds each bar to a layer, stacks the layers and then derives peak and statistics. Settings,
 * colours, buffer and statistics are single shared objects, so the next successful calculation
 * overwrites what the getters point to. Colour steps exist only after the first rebuild.
 */
#include "chartbase/CostDistribution.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartbase/PublicData.h"
#include "formula/QvDataSource.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"

namespace {

const int kColorCostPlain = 80;   // "成本分布"
const int kColorCostFire = 81;    // "火焰山"
const int kColorCostActive = 82;  // "活跃度"
const int kColorBackground = 4;   // "背景"

CostDistributionSettings s_settings;
CostColorSteps s_steps;
double s_buffer[COST_LAYERS][COST_ROWS];
CostStatistics s_statistics;

CString ProfilePath() { return GetSpecialPath(SF_SETTING) + "Merowlind.ini"; }

int CountNonZero(const int* list) {
  int n = 0;
  for (int i = 0; i < COST_LIST_SIZE; i++) n += list[i] != 0;
  return n;
}

// Counts can come from a stored profile record; the cap keeps list indexes in range and the
// highest layer at 10, the last of COST_LAYERS.
int CapCount(int count) { return std::clamp(count, 0, COST_LIST_SIZE); }

DWORD Switches() { return GetPublicData()->m_switches[0]; }

// Row of a price on the plot, truncated toward zero; bounded so that far-off or missing prices
// convert safely.
int PriceRow(double valueMax, double price, double range, int height) {
  const double row = (valueMax - price) / range * height;
  // The negated test also catches NaN, which fails the comparison.
  if (!(row > -1e9)) return -1000000000;
  if (row > 1e9) return 1000000000;
  return (int)row;
}

// The layer of a bar of age `age` in an ascending day list; `layer` unchanged without a hit.
int FindLayer(const int* list, int m, int age, bool inWalk, int layer) {
  // With days 10, 20, 30, age 5 gives layer 0, age 20 gives 1 because the first fitting range
  // wins, age 21 gives 2 and age 31 gives 3. With the single day 10, age 10 keeps the passed
  // layer.
  for (int j = 0; j < m; j++) {
    if (j < m - 1 && list[j] <= age && age <= list[j + 1]) return j + 1;
    if (age < list[0]) return 0;
    if (inWalk && age > list[m - 1]) return m;
  }
  return layer;
}

double SumRows(const double* layer, int rows) {
  double sum = 0;
  for (int r = 0; r < rows; r++) sum += layer[r];
  return sum;
}

}  // namespace

CostDistributionSettings::CostDistributionSettings() {
  // Zeroes the reserved fields too, as the whole record is written to the profile.
  std::memset(this, 0, sizeof *this);
  spreadMode = 1;
  for (int i = 0; i < COST_LIST_SIZE; i++) {
    firstDays[i] = 5 * (i + 1);
    agoDays[i] = 10 * (i + 1);
    withinDays[i] = 10 * (i + 1);
  }
  agoCount = CountNonZero(agoDays);
  withinCount = CountNonZero(withinDays);
}

int CostDistributionSettings::AgoCount() const { return CapCount(agoCount); }
int CostDistributionSettings::WithinCount() const { return CapCount(withinCount); }

void CostColorStep::SetColour(BYTE r, BYTE g, BYTE b) {
  const DWORD switches = Switches();
  const int e = index;
  if (switches & COST_SCHEME_FIRE) {
    // Green rises by 28 a step, so step 10 gives 28 * 9 = 252 and still fits a byte.
    colour = e == 0 ? RGB(r, 255, 0) : RGB(r, 28 * (e - 1), b);
  } else if (switches & COST_SCHEME_ACTIVE) {
    colour = e == 10 ? RGB(r, 255, 0) : RGB(r, 28 * e, 255 - 28 * e);
  } else if (switches & COST_SCHEME_PLAIN) {
    if (e == 10) {
      const ColorSetting* background = GetPublicData()->GetColorItem(kColorBackground);
      if (background) colour = background->color;
    } else {
      colour = RGB((BYTE)(r - 25 * e), (BYTE)(g - 25 * e), (BYTE)(b - 25 * e));
    }
  }
}

CostColorSteps::~CostColorSteps() {
  for (INT_PTR i = 0; i < m_steps.GetSize(); i++) delete (CostColorStep*)m_steps[i];
  m_steps.RemoveAll();
}

CostColorStep* CostColorSteps::GetStep(int index) const { return (CostColorStep*)m_steps.GetAt(index); }

CostDistributionSettings* GetCostDistributionSettings() { return &s_settings; }
CostColorSteps* GetCostColorSteps() { return &s_steps; }

BOOL SaveCostDistributionSettings() {
  return WriteProfileBinary("UserData", "MoveCostData", &s_settings, sizeof s_settings, ProfilePath());
}

int LoadCostDistributionSettings() {
  CostDistributionSettings stored;
  const int length = ReadProfileBinary("UserData", "MoveCostData", &stored, sizeof stored, ProfilePath());
  if (length <= 0) return 0;
  // The reader's result must be twice the record size, 296 for 148 bytes. Reading into a local
  // copy keeps the live settings intact when the record is refused.
  if (length != 2 * (int)sizeof stored) {
    WriteErrorReport("DrawBaseLib", "CostDistribution", __LINE__, "MoveCostData of a wrong length refused");
    return 0;
  }
  s_settings = stored;
  return 1;
}

void RebuildColorSteps() {
  const DWORD switches = Switches();
  const int id = (switches & COST_SCHEME_FIRE) ? kColorCostFire
                 : (switches & COST_SCHEME_ACTIVE) ? kColorCostActive
                                                   : kColorCostPlain;
  if (const ColorSetting* base = GetPublicData()->GetColorItem(id)) {
    s_steps.color = base->color;
    s_steps.penStyle = base->penStyle;
    s_steps.penWidth = base->penWidth;
  }
  // Steps are created once and recoloured in place afterwards, so pointers from GetStep stay valid
  // across rebuilds.
  if (s_steps.m_steps.GetSize() == 0)
    for (int i = 0; i < COST_LAYERS; i++) s_steps.m_steps.Add(new CostColorStep{(BYTE)i, 0});
  for (int i = 0; i < COST_LAYERS; i++)
    s_steps.GetStep(i)->SetColour(GetRValue(s_steps.color), GetGValue(s_steps.color), GetBValue(s_steps.color));
}

const double (*GetCostBuffer())[COST_ROWS] { return s_buffer; }
const CostStatistics* GetCostStatistics() { return &s_statistics; }

int CalcCostDistribution(const CostCalcInput& in, CostCalcResult* result) {
  if (!result) return 0;
  // Cleared first, so an early return reports no result; buffer and statistics then still hold the
  // previous calculation.
  result->computed = 0;
  const KLineRecord* bars = in.bars;
  const int a = in.index;
  if (!bars || in.count <= 0 || !in.hasOwner || a < 0 || a >= in.count || in.plotHeight <= 0) return 0;
  const DWORD switches = Switches();
  const CostDistributionSettings& settings = s_settings;
  const int agoCount = settings.AgoCount();
  const int withinCount = settings.WithinCount();
  if (((switches & COST_SCHEME_FIRE) && agoCount == 0) || ((switches & COST_SCHEME_ACTIVE) && withinCount == 0))
    return 0;

  // 1. How many bars back one turnover of the circulating shares reaches.
  int b = 0;
  const double shares = in.shareCapital * 10000.0;
  if (shares >= 0) {
    // With 20000 shares and volumes 8000, 7000, 9000 going back, the sum passes the total at the
    // third bar and b is 2. If the bars run out first, k ends at 0 and b equals a.
    double sum = 0;
    int k = a;
    for (int i = a; i >= 0; i--) {
      k = i;
      sum += bars[i].nVolume;
      if (sum >= shares) break;
    }
    b = a - k;
  } else {
    b = result->fallbackLookback;
    if (b < 1) return 0;
  }

  // 2.
  result->peak = 1.0;
  const int v = std::max(a - b, 0);
  // Rows are filled by adding, so values of the last calculation would mix in.
  std::memset(s_buffer, 0, sizeof s_buffer);

  // 3. Spread every bar's volume over its rows, by age layer.
  const double range = in.valueMax - in.valueMin > 1 ? in.valueMax - in.valueMin : 1;
  const int height = in.plotHeight;
  const int rows = std::min(height, COST_ROWS);  // rows from 1000 on have no room
  const bool even = settings.spreadMode == 2;
  int layer = -1;
  for (int i = a, n = 0; i >= v && i < in.count; i--, n++) {
    const KLineRecord& bar = bars[i];
    int top = PriceRow(in.valueMax, bar.nHigh, range, height);
    int bottom = PriceRow(in.valueMax, bar.nLow, range, height);
    // Divided before clipping, so a bar partly off the plot keeps its share per row: volume 1000
    // with top 10 and bottom 14 gives 1000 / 5 = 200. The lower clamp of 1 prevents a division by
    // zero.
    const long long q = even ? (long long)(bar.nVolume / (DWORD)std::clamp((long long)bottom - top + 1, 1LL, 0xFFFFFFFFLL)) : (long long)bar.nVolume;
    if (top > height || bottom < 0) continue;
    top = std::max(top, 0);
    bottom = std::min(bottom, height);
    const int age = a - i;
    if (switches & COST_SCHEME_FIRE) layer = FindLayer(settings.agoDays, agoCount, age, i >= v, layer);
    // The newest bars get layer 4. With b = 20 each layer takes 5 bars, so n = 0 to 4 gives 4 and
    // n = 20 gives 0.
    if (switches & COST_SCHEME_PLAIN) layer = 4 - n / (b / 5 + 1);
    if (switches & COST_SCHEME_ACTIVE) layer = FindLayer(settings.withinDays, withinCount, age, i >= v, layer);
    // With no scheme set the layer is still -1 and the walk ends here, before the buffer is
    // indexed.
    if (layer < 0 || layer >= COST_LAYERS) break;
    double* target = s_buffer[layer];
    const long long d = bottom - top;
    if (d == 0) continue;
    if (even) {
      for (int y = top; y < bottom && y < rows; y++) target[y] += (double)q;
    } else {
      const int mid = (top + bottom) / 2;
      for (int y = top; y < bottom && y < rows; y++) {
        const long long span = y < mid ? y - top : bottom - y;
        // The weights form a triangle that adds up to about q. With q = 1000, top 0 and bottom 4,
        // mid is 2 and the rows get 0, 250, 500, 250.
        target[y] += (double)(4 * q * span / d / d);
      }
    }
  }

  // 4. Stack the layers.
  int total = 0;
  // Each layer becomes a running sum. Values 5, 3, 2 in layers 0 to 2 turn into 10, 5, 2 for fire,
  // with the total in layer 0, and into 5, 8, 10 for active, with the total in the last. The loop
  // direction matters, since each step adds a layer already summed.
  for (int r = 0; r < COST_ROWS; r++) {
    if (switches & COST_SCHEME_FIRE)
      for (int k = agoCount; k >= 1; k--) s_buffer[k - 1][r] += s_buffer[k][r];
    if (switches & COST_SCHEME_PLAIN)
      for (int k = 4; k >= 1; k--) s_buffer[k - 1][r] += s_buffer[k][r];
    if (switches & COST_SCHEME_ACTIVE)
      for (int k = 1; k <= withinCount; k++) s_buffer[k][r] += s_buffer[k - 1][r];
  }
  if (switches & COST_SCHEME_ACTIVE) total = withinCount;
  double peak = 1.0;
  for (int r = 0; r < COST_ROWS; r++) peak = std::max(peak, s_buffer[total][r]);
  result->peak = peak;

  // 5. Statistics.
  std::memset(&s_statistics, 0, sizeof s_statistics);
  s_statistics.date = bars[a].nTime;
  const int closeRow = std::max(PriceRow(in.valueMax, bars[a].nClose, range, height), 0);
  if (switches & (COST_SCHEME_FIRE | COST_SCHEME_ACTIVE)) {
    double below = 0, all = 0;
    for (int r = 0; r < rows; r++) {
      all += s_buffer[total][r];
      // Row numbers grow as prices fall, so rows from closeRow on hold costs at or below the
      // close, the part in profit.
      if (r >= closeRow) below += s_buffer[total][r];
    }
    if (all != 0) s_statistics.profitRatio = (float)(below / all);
  }
  s_statistics.closeRow = (float)closeRow;
  if (switches & COST_SCHEME_FIRE) {
    // After stacking, layer k holds age layer k and older, so sums of 10, 5, 2 give 50 and 20
    // percent.
    const double all = SumRows(s_buffer[0], COST_ROWS);
    if (all != 0)
      for (int k = 1; k <= agoCount; k++)
        s_statistics.agoPercent[k - 1] = (float)(SumRows(s_buffer[k], COST_ROWS) / all * 100);
  }
  if (switches & COST_SCHEME_ACTIVE) {
    // Here layer k - 1 holds its own bars and the newer ones, so sums of 5, 8, 10 give 50 and 80
    // percent.
    const double all = SumRows(s_buffer[withinCount], COST_ROWS);
    if (all != 0)
      for (int k = 1; k <= withinCount; k++)
        s_statistics.withinPercent[k - 1] = (float)(SumRows(s_buffer[k - 1], COST_ROWS) / all * 100);
  }

  // 6.
  result->computed = 1;
  return 1;
}
