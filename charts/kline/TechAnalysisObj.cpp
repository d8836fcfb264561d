/*
 * Turns a named formula into lines over a chart's bars, and also holds the main price chart and an
 * indicator computed directly from the bars. PrepareFormula binds the name and builds the lines,
 * EvaluateOver fills them, Calc derives the vertical range, and DrawLines, HitTestLines and
 * DrawTitle read the result. ResizeData has to set the bar count first, because evaluation,
 * ranging and drawing check their bars against m_nDataLen. Values sit either in m_Lines or in
 * integer series. The last part writes bars and line values as tab-separated clipboard text.
 */
#include "charts/kline/TechAnalysisObj.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "charts/kline/DrawTechKLine.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "formula/CompiledFormula.h"
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"
#include "localdata/Records.h"

IMPLEMENT_DYNCREATE(CTechAnalysisObj, CObject)
IMPLEMENT_DYNCREATE(CTechAnalysisKLine, CTechAnalysisObj)
IMPLEMENT_DYNCREATE(CTechAnalysisMIKE, CTechAnalysisObj)

namespace {

// A NaN compares unequal to both markers, so it needs a test of its own.
bool IsValid(double v) { return v != FORMULA_INVALID && v != FORMULA_LOWMARK && !std::isnan(v); }

// The formula's variables in the formula's order: its output lines and the hidden ones (":=")
// that later lines read.
std::vector<CValue*> FormulaVariables(CExpression* formula) {
  CFormulaNameMap* variables = formula ? formula->GetVariableMap() : nullptr;
  return variables ? variables->OrderedValues() : std::vector<CValue*>();
}

// Keeps the formula's order, so the n-th entry here belongs to the n-th line of m_Lines.
std::vector<CValue*> OutputValues(const std::vector<CValue*>& variables) {
  std::vector<CValue*> out;
  for (CValue* value : variables)
    if (value->HasFlag(VALUE_OUTPUT_LINE)) out.push_back(value);
  return out;
}

// The attribute values of an output (style, colour, width, line kind, flags), as many as it has.
std::vector<int> Attributes(CValue* value) {
  std::vector<int> out;
  auto* exp = DYNAMIC_DOWNCAST(CExpValue, value);
  CFormulaNameMap* map = exp ? exp->GetParameterMap() : nullptr;
  for (CValue* parameter : map ? map->OrderedValues(5) : std::vector<CValue*>()) {
    const double v = parameter->GetValue(0);
    // The size is checked before the cast because converting a NaN or an out-of-range double to
    // int is undefined. Such a value becomes -1, which PrepareFormula reads as "not given" for the
    // style and the colour.
    out.push_back(std::isfinite(v) && std::fabs(v) < 2147483647.0 ? (int)v : -1);
  }
  return out;
}

void ResetCalcStates(CExpression* formula) {
  CFormulaNameMap* variables = formula ? formula->GetVariableMap() : nullptr;
  CPtrList* order = variables ? variables->GetOrderList() : nullptr;
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;)
    if (auto* v = DYNAMIC_DOWNCAST(CExpValue, static_cast<CObject*>(order->GetNext(pos)))) v->ResetCalcState();
}

// The formula's lines through the compiled engine, every line in one pass over the bars: the
// tree walk's numbers to the bit, or within 10^-12 of them where a window sum of more than 32 bars
// runs. `shown` holds the output line of each variable, null for a hidden one (no line needed:
// the program keeps what later lines read). False, touching nothing, where the program does not
// take the formula or a line is drawn against the plot's range; the tree walk computes it then.
bool ComputeCompiledLines(CExpression* formula, CQvDataSource* source, const std::vector<FormulaLine*>& shown) {
  if (source->GetCount() <= 0) return false;
  for (FormulaLine* line : shown)
    if (line && (line->aux16 & 2)) return false;
  CCompiledFormula program;
  // The counts must agree because the copy below pairs program line l with shown[l] by index
  // alone.
  if (!program.Compile(formula) || program.GetLineCount() != (int)shown.size()) return false;
  // One arena for every chart of the thread: a repaint allocates nothing once it has grown.
  thread_local SeriesArena arena;
  program.Run(arena, source);
  const int bars = arena.Bars();
  for (size_t l = 0; l < shown.size(); ++l) {
    FormulaLine* line = shown[l];
    if (line == nullptr) continue;
    line->source = source;
    line->FreeValues();
    line->SetSize(bars, 0);
    if (line->values == nullptr) return false;
    // The arena is used again by the next run on this thread, so the numbers are copied into the
    // line's own storage instead of being pointed at.
    const double* values = program.Line(arena, (int)l);
    for (int i = 0; i < bars; ++i) line->values[i].value = values[i];
  }
  return true;
}

}  // namespace

// Tries the name as given first and then its upper-case form in the formula library. An empty
// name, or one found by neither lookup, gives null.
CExpression* FindIndicatorFormula(LPCSTR name, int type) {
  if (!name || !*name) return nullptr;
  if (CExpression* formula = ::FindFormula(name, type)) return formula;
  CFormulaNameMap* formulas = InitFormulaLibrary().formulas;
  CString upper = name;
  upper.MakeUpper();
  CValue* value = formulas ? LookupFormulaName(formulas, upper, type) : nullptr;
  return value ? value->GetCompiledExpression() : nullptr;
}

// ---- formula object

CTechAnalysisObj::CTechAnalysisObj() = default;

CTechAnalysisObj::~CTechAnalysisObj() {
  ResizeLines(0);
  delete[] m_pParams;
  FreeSeries();
}

// Only shrinks the list: it deletes the lines from index n on, going backwards so the remaining
// indices stay valid. Growing is left to PrepareFormula, which adds a new line wherever
// GetOutputLine returns null and reuses the lines that are there.
void CTechAnalysisObj::ResizeLines(int n) {
  for (INT_PTR i = m_Lines.GetSize() - 1; i >= std::max(0, n); --i) {
    delete static_cast<FormulaLine*>(m_Lines[i]);
    m_Lines.RemoveAt(i);
  }
}

FormulaLine* CTechAnalysisObj::GetOutputLine(int i) const {
  return i >= 0 && i < m_Lines.GetSize() ? static_cast<FormulaLine*>(m_Lines[i]) : nullptr;
}

CExpression* CTechAnalysisObj::FindFormula() const {
  return FindIndicatorFormula(m_Label.name, m_nType ? m_nType : FORMULA_KIND_TECH);
}

int CTechAnalysisObj::PrepareFromFormula(CExpression* formula) {
  return formula ? PrepareFormula(formula->GetName(), formula->GetKind()) : 0;
}

// Binds this object to a formula and rebuilds its lines. The type must be exactly one of the four
// kind bits, since it is also stored as a mask in the label's flags. The result is 0 for a refused
// name or a formula without output lines, and 1 otherwise, including the pending case.
int CTechAnalysisObj::PrepareFormula(LPCSTR nameArg, int type) {
  m_bNumbered = 0;
  CString name;
  name.Format("%s", nameArg ? nameArg : "");
  if (name.IsEmpty() || (type != 1 && type != 2 && type != 4 && type != 8)) return 0;
  // An object that already has a name can only be prepared again for the same name, ignoring case,
  // and a kind it already carries.
  if (!m_Label.name.IsEmpty() && (m_Label.name.CompareNoCase(name) != 0 || !(m_Label.flags & type))) return 0;
  m_Label.flags &= ~LABEL_PENDING;
  CExpression* formula = FindIndicatorFormula(name, type);
  m_nType = type;
  m_Label.flags |= (WORD)type;
  if (formula && formula->GetKind() == FORMULA_KIND_TECH) {
    m_Label.displayName.Format("%s", (LPCSTR)formula->GetName());
    m_Label.flags |= LABEL_INDICATOR;
  }
  m_refLines.clear();
  const std::vector<CValue*> outputs = OutputValues(FormulaVariables(formula));
  // A formula that cannot be found yet, or has no variable map, is not a failure: the name is kept
  // and marked pending, and EvaluateOver tries the preparation again.
  if (!formula || !formula->GetVariableMap()) {
    m_Label.flags |= LABEL_PENDING;
    m_Label.name = name;
    return 1;
  }
  if (outputs.empty()) {
    ResizeLines(0);
    m_Label.name = name;
    return 0;
  }
  ResizeLines((int)outputs.size());
  CPtrArray* defaults = GetPublicData()->GetIndicatorLineColors();
  if ((int)outputs.size() > defaults->GetSize()) srand((unsigned)_time64(nullptr));
  const CString params = CExpression::GetParamValuesText(formula);
  m_Label.paramText = params.IsEmpty() ? CString() : CString("(") + params + ")";
  int nextDefault = 0;
  for (size_t i = 0; i < outputs.size(); ++i) {
    CValue* value = outputs[i];
    FormulaLine* line = GetOutputLine((int)i);
    if (!line) {
      line = new FormulaLine;
      m_Lines.Add(line);
    }
    // A line starts with the drawn bit 0x200000. Bit 0x100000 in the formula's style takes it
    // away, and the mask keeps the style from putting it back: a style of 0x300000 ends as
    // 0x100000, not drawn.
    line->style = 0x200000;
    line->name = value->HasFlag(VALUE_UNNAMED_LINE) ? CString() : formula->GetVariableMap()->FindKeyOf(value);
    const std::vector<int> attributes = Attributes(value);
    if (!attributes.empty() && attributes[0] != -1) {
      DWORD style = (DWORD)attributes[0];
      if (style & 0x100000) line->style &= ~0x200000u;
      line->style |= style & ~0x200000u;
    }
    int colour = attributes.size() >= 2 ? attributes[1] : -1;
    int width = attributes.size() >= 3 ? attributes[2] : 1;
    // A width outside 0 to 5 becomes 0 and is raised to 1 when the pen is made, so a width of 7
    // draws as 1.
    if (width < 0 || width > 5) width = 0;
    int kind = attributes.size() >= 4 ? attributes[3] : 0;
    if (kind < 0 || kind > 10) kind = 0;
    // The default index moves on only for lines without a colour. If the first of three lines
    // names its colour, the other two take defaults 0 and 1. Once no default is left, the colour
    // is random.
    if (colour == -1) {
      if (ColorSetting* item = GetPublicData()->GetOverlayColorItem(nextDefault++)) {
        colour = (int)item->color;
      } else {
        colour = RGB(rand() & 0xFF, rand() & 0xFF, rand() & 0xFF);
        width = 0;
      }
    }
    line->pen = ColorSetting((COLORREF)colour, kind, std::max(1, width));
    line->aux16 = attributes.size() >= 5 ? (short)attributes[4] : 0;
    // Without the drawn bit, Calc and DrawLines pass over this output as a curve. It takes effect
    // through m_refLines, which widen the range in Calc and are drawn by DrawLines.
    if (line->name.CompareNoCase("REFLINE") == 0) {
      line->style &= ~0x200000u;
      line->style |= 0x80000000u;  // a reference line, never a curve
      if (!formula->HasStyle(8))
        for (int a : attributes) m_refLines.push_back(a);
    }
  }
  m_Label.name = name;
  m_bNumbered = formula->HasStyle(0x10000000) ? 1 : 0;
  return 1;
}

int CTechAnalysisObj::ResizeData(int n) {
  if (HasSeries()) {
    // AllocSeries copies the old values by the old m_nDataLen, so the new length may be stored
    // only after it returns.
    if (n > 0 && n != m_nDataLen) AllocSeries(m_nSeries, n);
    if (n <= 0) FreeSeries();
    m_nDataLen = n;
    return n > 0;
  }
  m_nDataLen = n;
  if (n < 1) return 0;
  return m_Lines.GetSize() > 0;
}

void CTechAnalysisObj::FreeSeries() {
  for (int i = 0; m_ppSeries && i < m_nSeries; ++i) delete[] m_ppSeries[i];
  delete[] m_ppSeries;
  m_ppSeries = nullptr;
}

// Replaces the series arrays and keeps the values of the bars both lengths share. The count must
// not exceed the old m_nSeries while old arrays exist, because they are read by the new index.
void CTechAnalysisObj::AllocSeries(int count, int bars) {
  int** fresh = new int*[count];
  for (int i = 0; i < count; ++i) {
    fresh[i] = new int[bars];
    // Filling with 0xFF bytes makes each int -1, the value Calc skips, so bars that are not
    // evaluated yet do not pull the range.
    memset(fresh[i], 0xFF, sizeof(int) * bars);
    if (m_ppSeries && m_ppSeries[i]) memcpy(fresh[i], m_ppSeries[i], sizeof(int) * std::min(bars, m_nDataLen));
  }
  // The old arrays are freed while m_nSeries still holds their number.
  FreeSeries();
  m_ppSeries = fresh;
  m_nSeries = count;
}

void CTechAnalysisObj::SetParamsByKey(LPCSTR key) {
  if (!key) return;
  strncpy(m_szParamKey, key, sizeof m_szParamKey - 1);
  if (!m_szSection[0] || !m_pParams) return;
  CString text;
  ::GetPrivateProfileString(m_szSection, key, "", text.GetBuffer(256), 256, "Setting\\Merowlind.ini");
  text.ReleaseBuffer();
  int i = 0;
  // Reads numbers separated by semicolons: "5;10;20" fills the first three parameters. Parameters
  // beyond the end of the text keep their values, and numbers beyond m_nParams are ignored.
  for (LPCSTR p = text; *p && i < m_nParams; ++i) {
    m_pParams[i] = atoi(p);
    p = strchr(p, ';');
    if (!p) break;
    ++p;
  }
}

int CTechAnalysisObj::GetMaxParam() {
  int best = 0;
  // The first parameter seeds the result, so a list of negative numbers gives its largest one and
  // not 0.
  for (int i = 0; m_pParams && i < m_nParams; ++i) best = i == 0 ? m_pParams[i] : std::max(best, m_pParams[i]);
  return best;
}

int CTechAnalysisObj::Evaluate(const KLineRecord*, int first, int end, int* outFlag, CDrawTechKLine* figure) {
  return EvaluateOver(figure ? figure->GetDataSource() : nullptr, first, end, outFlag, figure);
}

int CTechAnalysisObj::EvaluateOver(CQvDataSource* source, int first, int end, int* outFlag, CDrawTechKLine* figure) {
  // The bar range only decides whether the call is accepted, since the lines are computed over all
  // of the source's bars. A numbered formula may also pass 0 and 0, which the ordinary test
  // refuses because first is not below end.
  if (!(m_bNumbered && first == 0 && end == 0) && !(first >= 0 && first < end && end <= m_nDataLen)) return 0;
  if (m_Label.flags & LABEL_PENDING) {
    const CString name = m_Label.name;
    // With the name empty, PrepareFormula skips its check for an object that is already bound. The
    // name is copied first because this clears it.
    m_Label.name.Empty();
    PrepareFormula(name, m_nType ? m_nType : FORMULA_KIND_TECH);
  }
  CExpression* formula = FindFormula();
  const std::vector<CValue*> variables = FormulaVariables(formula);
  if (OutputValues(variables).empty()) {
    ResizeLines(0);
    return 0;
  }
  if (!source) return 0;
  // A flag of 1 asks for the lines that depend on the plot, and those are the ones the compiled
  // engine refuses, so it is not tried.
  if (!(outFlag && *outFlag == 1)) {
    std::vector<FormulaLine*> shown;
    int output = 0;
    for (CValue* variable : variables) shown.push_back(variable->HasFlag(VALUE_OUTPUT_LINE) ? GetOutputLine(output++) : nullptr);
    if (ComputeCompiledLines(formula, source, shown)) {
      for (FormulaLine* line : shown)
        if (line) AddOwnReferenceLine(line);
      return 1;
    }
  }
  // Every variable is computed in the formula's order: a line reads the hidden variables (RSV:=,
  // LC:=) before it through their last values, so they get lines of their own that are not drawn.
  size_t hidden = 0, output = 0;
  for (CValue* variable : variables) {
    const bool shown = variable->HasFlag(VALUE_OUTPUT_LINE);
    // Hidden lines are created on first need and reused by later passes; only their values are
    // freed at the end.
    if (!shown && hidden == m_hiddenLines.size()) m_hiddenLines.push_back(std::make_unique<FormulaLine>());
    FormulaLine* line = shown ? GetOutputLine((int)output++) : m_hiddenLines[hidden++].get();
    // More outputs than lines means the formula and the prepared lines no longer match, so the
    // pass stops here.
    if (!line) break;
    if (!shown) {
      line->source = source;
      line->FreeValues();
      variable->CalcLines(line, 0, 0, nullptr);
      continue;
    }
    if (line->aux16 & 2) {
      if (figure) {
        RECT plot = figure->GetPlotRect();
        // The plot rectangle, first bar and cursor bar have to reach the source before CalcLines,
        // because this line's values depend on them. Without a figure the source keeps the range
        // it had.
        source->SetCalcRange(plot.left, plot.top, plot.right, plot.bottom, figure, figure->GetFirstBar(),
                             figure->GetCursorBar());
      }
      if (outFlag) *outFlag = -1;
    } else if (outFlag && *outFlag == 1) {
      // While the flag is still 1, an ordinary output line is passed over and keeps the values of
      // an earlier pass.
      continue;
    }
    line->source = source;
    // A whole pass sizes the line to the source's bars, whatever it held before.
    line->FreeValues();
    variable->CalcLines(line, 0, 0, nullptr);
    AddOwnReferenceLine(line);
  }
  ResetCalcStates(formula);
  // The hidden values served this pass only.
  for (auto& line : m_hiddenLines) line->FreeValues();
  return 1;
}

void CTechAnalysisObj::AddOwnReferenceLine(const FormulaLine* line) {
  // The reference output's own value is one more reference line.
  if ((line->style & 0x80000000u) && line->values && line->count > 0 && IsValid(line->values[line->count - 1].value)) {
    const double v = line->values[line->count - 1].value;
    // The comparison keeps a repeated evaluation with an unchanged last value from adding the same
    // reference line again.
    if (std::find(m_refLines.begin(), m_refLines.end(), v) == m_refLines.end()) m_refLines.push_back(v);
  }
}

// Each bound moves on its own and only outwards. An empty range has its low above its high, so the
// first valid value sets both bounds.
void CTechAnalysisObj::Widen(double low, double high) {
  if (IsValid(low) && low < m_dLow.value) m_dLow = low;
  if (IsValid(high) && high > m_dHigh.value) m_dHigh = high;
}

void CTechAnalysisObj::Calc(CDrawTechKLine* figure, int first, int end, int reset) {
  if (m_nDataLen == 0) {
    EmptyRange();
    return;
  }
  // A bad bar range leaves the previous range standing, unlike an object without data, whose range
  // is emptied.
  if (!(first >= 0 && first < end && end <= m_nDataLen)) return;
  if (reset) EmptyRange();
  if (HasSeries()) {
    for (int s = 0; s < m_nSeries; ++s)
      for (int i = first; m_ppSeries && i < end; ++i)
        if (m_ppSeries[s][i] != -1 && m_ppSeries[s][i] != 0x7FFFFFFF) Widen(m_ppSeries[s][i], m_ppSeries[s][i]);
  } else {
    if (!m_refLines.empty()) {
      EmptyRange();
      for (double v : m_refLines) Widen(v, v);
    }
    for (INT_PTR l = 0; l < m_Lines.GetSize(); ++l) {
      FormulaLine* line = GetOutputLine((int)l);
      // A line with 0x40000000 is still drawn but has no say in the scale, so its curve may leave
      // the plot.
      if (!line->HasStyle(0x200000) || !line->values || line->HasStyle(0x40000000)) continue;
      double lo = TECH_EMPTY_LOW, hi = TECH_EMPTY_HIGH;
      for (int i = first; i < end && i < line->count; ++i) {
        const double v = line->values[i].value;
        if (!IsValid(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      // No valid value was found between first and end, so the line leaves the range alone.
      if (lo > hi) continue;
      // When bar 0 is the only one looked at, low equals high and the scale would have no height.
      // A positive value such as 12 therefore gives the range 0 to 12.
      if (end == 1 && hi == lo) {
        if (lo > 0)
          lo = 0;
        else if (lo < 0)
          hi = 1, lo = -1;
        else
          hi = 0;
      }
      Widen(lo, hi);
    }
  }
  if (figure) AfterCalc(figure, figure->GetFirstBar(), std::min(figure->GetBarCount(), first + figure->GetVisibleCount()));
}

void CTechAnalysisObj::GetRange(double* low, double* high) const {
  if (low) *low = m_dLow.value;
  if (high) *high = m_dHigh.value;
}

void CTechAnalysisObj::DrawLines(CDC* dc, CDrawTechKLine* figure, int first, int count) {
  if (!figure || (m_nType & (FORMULA_KIND_EXPLORER | FORMULA_KIND_SYSTEM | FORMULA_KIND_KCOLOR))) return;
  if (!(first >= 0 && count > 0 && first + count <= m_nDataLen)) return;
  m_nLineCounter = 0;
  for (INT_PTR l = 0; l < m_Lines.GetSize(); ++l) {
    FormulaLine* line = GetOutputLine((int)l);
    if (!line->values || !line->HasStyle(0x200000)) continue;
    // Only drawn lines use up a number: if the second of three lines is not drawn, the others get
    // 1 and 2. A 0 means the formula is not numbered.
    figure->DrawFormulaLine(dc, line, first, count, m_dHigh.value, m_dLow.value, m_bNumbered ? ++m_nLineCounter : 0);
  }
  for (double v : m_refLines) figure->DrawReferenceLine(dc, v);
}

int CTechAnalysisObj::DrawTitle(CDC*, CDrawTechKLine* figure, int cursor, int, int decimals, int flag, int offset) {
  CChartPainter* painter = figure ? figure->GetPainter() : nullptr;
  if (!painter) return 0;
  if (flag)
    m_Label.flags |= LABEL_TITLE_FLAG;
  else
    m_Label.flags &= ~LABEL_TITLE_FLAG;
  IndicatorTitleArgs::Indicator indicator;
  indicator.firstName = m_Label.displayName.IsEmpty() ? m_Label.name : m_Label.displayName;
  indicator.paramText = m_Label.paramText;
  indicator.flags = m_Label.flags;
  if (ColorSetting* title = PainterColor(46)) indicator.titleColor = title->color;
  // A colour set on the label wins over the painter's title colour, so this has to come second.
  if (m_Label.color != CLR_INVALID) indicator.titleColor = m_Label.color;
  std::vector<FormulaLine*> shown;
  if (!(m_nType & (FORMULA_KIND_EXPLORER | FORMULA_KIND_SYSTEM | FORMULA_KIND_KCOLOR)))
    for (INT_PTR l = 0; l < m_Lines.GetSize(); ++l)
      if (GetOutputLine((int)l)->HasStyle(0x200000)) shown.push_back(GetOutputLine((int)l));
  IndicatorTitleArgs args;
  args.figure = figure;
  // The arguments only point at locals of this method, the indicator and the line list, so they
  // must not be kept after the painter returns.
  args.indicator = &indicator;
  args.lines = shown.empty() ? nullptr : shown.data();
  args.lineCount = (int)shown.size();
  args.index = cursor;
  args.decimals = decimals;
  args.frameFlags = m_nSelected ? 2048 : 0;
  args.figureFlags = m_nType;
  args.offset = offset;
  return painter->DrawIndicatorTitle(args);
}

// Returns the bar under the point, not the line, or -1 for a miss. A line counts as hit within 3
// rows of its value: for a value at row 100, y from 97 to 103. An empty range has no rows to
// compare with and gives -1.
int CTechAnalysisObj::HitTestLines(CDrawTechKLine* figure, int x, int y, int first, int count) {
  if (!figure || !(first >= 0 && count > 0 && first + count <= m_nDataLen) || m_dLow.value > m_dHigh.value) return -1;
  const int bar = figure->HitTestBar(x);
  if (bar < 0) return -1;
  for (INT_PTR l = 0; l < m_Lines.GetSize(); ++l) {
    FormulaLine* line = GetOutputLine((int)l);
    if (!line->values || !line->HasStyle(0x200000) || bar >= line->count) continue;
    const double v = line->values[bar].value;
    if (IsValid(v) && std::abs(figure->ValueToY(v) - y) <= 3) return bar;
  }
  return -1;
}

BOOL CTechAnalysisObj::IsUnfitForPeriod(int period) {
  m_Label.flags &= ~LABEL_UNFIT;
  CExpression* formula = FindFormula();
  if (!formula || period < 1 || period > 9) return FALSE;
  // The period flags, not the style: its default (16, an own box) would refuse every indicator
  // in the thirty-minute period.
  const SHORT flags = formula->GetPeriodFlags();
  // A set bit rules its period out: flags of 0x20 refuse period 5 and no other. Flags of zero or
  // below refuse nothing.
  if (flags <= 0 || !(flags & (1 << period))) return FALSE;
  m_Label.flags |= LABEL_UNFIT;
  return TRUE;
}

CString CTechAnalysisObj::GetParamText() const {
  CString text;
  for (int i = 0; m_pParams && i < m_nParams; ++i) {
    CString one;
    one.Format("%.3f", (double)m_pParams[i]);
    if (i) text += ",";
    text += one;
  }
  return text;
}

CString CTechAnalysisObj::GetLineNames(LPCSTR separator) const {
  CString text;
  for (INT_PTR l = 0; l < m_Lines.GetSize(); ++l) {
    const FormulaLine* line = GetOutputLine((int)l);
    text += m_Label.name;
    if (!line->name.IsEmpty()) text += "." + line->name;
    text += separator;
  }
  return text;
}

// A missing value still gets its separator, so the fields stay in step with the names from
// GetLineNames. A bar outside the data gives an empty text without separators.
CString CTechAnalysisObj::GetValuesText(int bar, LPCSTR separator) const {
  CString text;
  if (bar < 0 || bar >= m_nDataLen) return text;
  for (INT_PTR l = 0; l < m_Lines.GetSize(); ++l) {
    const FormulaLine* line = GetOutputLine((int)l);
    if (line->values && bar < line->count) {
      const double v = line->values[bar].value;
      if (IsValid(v)) {
        CString one;
        one.Format("%-.3f", v);
        text += one;
      }
    }
    text += separator;
  }
  return text;
}

// ---- main chart

CTechAnalysisKLine::CTechAnalysisKLine() {
  m_Label.name = "KLINE";
  m_nRows = 3;
}

void CTechAnalysisKLine::Calc(CDrawTechKLine* figure, int first, int end, int reset) {
  if (!figure || m_nDataLen == 0) {
    EmptyRange();
    return;
  }
  int count = 0;
  const KLineRecord* bars = figure->GetBars(&count);
  end = std::min(end, count);
  if (!bars || !(first >= 0 && first < end)) return;
  double high = TECH_EMPTY_HIGH, low = TECH_EMPTY_LOW;
  for (int i = first; i < end; ++i) {
    // Bars without a time or with a missing price are left out, as one 0x7FFFFFFF would flatten
    // the whole scale.
    if (bars[i].nTime == 0 || bars[i].nHigh == 0x7FFFFFFF || bars[i].nLow == 0x7FFFFFFF) continue;
    high = std::max(high, (double)bars[i].nHigh);
    low = std::min(low, (double)bars[i].nLow);
  }
  if (low > high) {
    EmptyRange();
    return;
  }
  // The float margin taken at the precision it was given with (0.05, not 0.0500000007).
  const double margin = std::round((double)m_fMargin * 1e6) / 1e6;
  const double widenedHigh = high + (high - low) * margin;
  m_dHigh = widenedHigh;
  // The lower margin is taken from the range already widened at the top. With a low of 100, a high
  // of 200 and a margin of 0.05, the high becomes 205 and the low 100 - 105 * 0.05 = 94.75.
  m_dLow = low - (widenedHigh - low) * margin;
  // With reset 2 the marks and the volume sum cover the bars passed in; otherwise they cover the
  // bars the figure shows.
  if (reset == 2)
    AfterCalc(figure, first, end);
  else
    AfterCalc(figure, figure->GetFirstBar(), std::min(count, figure->GetFirstBar() + figure->GetVisibleCount()));
}

void CTechAnalysisKLine::AfterCalc(CDrawTechKLine* figure, int first, int end) {
  int count = 0;
  const KLineRecord* bars = figure ? figure->GetBars(&count) : nullptr;
  m_LowMark = Mark();
  m_HighMark = Mark();
  m_dVolumeSum = 0;
  for (int i = std::max(0, first); bars && i < end && i < count; ++i) {
    if (bars[i].nTime == 0) continue;
    // The comparison is strict, so among equal highs the earliest bar keeps the mark; the low mark
    // works the same way.
    if (m_HighMark.index < 0 || bars[i].nHigh > m_HighMark.value.value) m_HighMark.index = i, m_HighMark.value = bars[i].nHigh;
    if (m_LowMark.index < 0 || bars[i].nLow < m_LowMark.value.value) m_LowMark.index = i, m_LowMark.value = bars[i].nLow;
    m_dVolumeSum += bars[i].nVolume;
  }
}

void CTechAnalysisKLine::DrawLines(CDC* dc, CDrawTechKLine* figure, int first, int count) {
  if (figure) figure->DrawBars(dc, first, count, m_nKind, m_nDrawFlags);
}

// ---- MIKE

CTechAnalysisMIKE::CTechAnalysisMIKE() {
  m_Label.name = "MIKE";
  m_nRows = 5;
  m_nParams = 1;
  // The base destructor releases this with delete[], so even a single parameter has to be an
  // array.
  m_pParams = new int[1]{25};
  m_nSeries = 7;
}

// Works from the n bars before each bar and leaves the bar itself out, so bar n is the first with
// a full window; with 25 parameters' worth of bars, that is bar 25. The records must reach at
// least to end.
int CTechAnalysisMIKE::Evaluate(const KLineRecord* records, int first, int end, int*, CDrawTechKLine*) {
  if (end <= first || first < 0 || m_nDataLen < end || !records) return 0;
  if (!m_ppSeries) AllocSeries(7, m_nDataLen);
  const int n = m_pParams[0];
  // The window length divides the sums below, so zero must not get past this point.
  if (n < 1) return 0;
  for (int b = first; b < end; ++b) {
    if (b < n) {
      for (int s = 0; s < 7; ++s) m_ppSeries[s][b] = 0;
      continue;
    }
    long long ll = records[b - n].nLow, hh = records[b - n].nHigh, sum = 0;
    for (int k = b - n; k < b; ++k) {
      ll = std::min<long long>(ll, records[k].nLow);
      hh = std::max<long long>(hh, records[k].nHigh);
      sum += ((long long)records[k].nHigh + records[k].nClose + records[k].nLow) / 3;
    }
    // The sums run in 64 bits and are cut to the int range at the end. The limits stop one short
    // of its ends, so a cut value never equals 0x7FFFFFFF, which Calc skips as missing.
    auto narrow = [](long long v) { return (int)std::clamp<long long>(v, INT32_MIN + 1, INT32_MAX - 1); };
    // With n = 25, sum = 2750, ll = 100 and hh = 120, the average price is 110 and series 0 to 5
    // come out as 120, 130, 140, 100, 90 and 80.
    m_ppSeries[0][b] = narrow((2 * sum - ll * n) / n);
    m_ppSeries[1][b] = narrow((sum + (hh - ll) * n) / n);
    m_ppSeries[2][b] = narrow(2 * hh - ll);
    m_ppSeries[3][b] = narrow((2 * sum - hh * n) / n);
    m_ppSeries[4][b] = narrow((sum + (ll - hh) * n) / n);
    m_ppSeries[5][b] = narrow(2 * ll - hh);
    m_ppSeries[6][b] = records[b].nClose;
  }
  return 1;
}

// ---- factory

CTechAnalysisObj* CreateTechObj(LPCSTR name, BOOL noDefault) {
  // An empty name gives a plain formula object even with noDefault set; that flag only turns an
  // unknown name into null. The caller owns the returned object.
  if (!name || !*name) return new CTechAnalysisObj;
  static const struct {
    LPCSTR name;
    int kind;
  } kMain[] = {{"KLINE", 28724}, {"BAR", 28726},    {"CLOSE", 28725},   {"TWR", 28727},
               {"XO", 28731},    {"CNDEQV", 28728}, {"NEWPRICE", 28730}};
  for (const auto& m : kMain) {
    if (_stricmp(name, m.name) != 0) continue;
    auto* object = new CTechAnalysisKLine;
    object->SetKind(m.kind);
    return object;
  }
  return noDefault ? nullptr : new CTechAnalysisObj;
}

// ---- clipboard

void CTechAnalysisObj::AppendLineNames(CString& text) const {
  for (INT_PTR k = 0; k < m_Lines.GetSize(); ++k) {
    const FormulaLine* line = static_cast<const FormulaLine*>(m_Lines[k]);
    text += (line && !line->name.IsEmpty() ? line->name : m_Label.name) + "\t";
  }
  text += "\r\n";
}

void CTechAnalysisObj::AppendLineValues(CString& text, int bar) const {
  CString item;
  for (INT_PTR k = 0; k < m_Lines.GetSize(); ++k) {
    const FormulaLine* line = static_cast<const FormulaLine*>(m_Lines[k]);
    // A missing line, missing values or a bar past the line's end are given the empty bound, so
    // the test below writes them as a blank column and later columns stay in place.
    const double v = line && line->values && bar < line->count ? line->values[bar].value : TECH_EMPTY_LOW;
    // A value at or beyond the empty range's bounds is no value.
    if (v >= TECH_EMPTY_LOW || v <= TECH_EMPTY_HIGH) {
      text += "\t";
    } else {
      item.Format("%f\t", v);
      text += item;
    }
  }
  text += "\r\n";
}

BOOL CTechAnalysisObj::BuildCopyText(CString& text) const {
  text.Empty();
  int count = 0;
  const KLineRecord* bars = m_pFigure ? m_pFigure->GetBars(&count) : nullptr;
  if (!bars || count <= 0) return FALSE;
  CString item;
  text = " 时  间  \t";
  // Without formula lines the bars themselves are copied, with prices as the stored integers;
  // BuildRangeCopyText divides them by a unit instead.
  if (m_Lines.GetSize() == 0 || const_cast<CTechAnalysisObj*>(this)->IsMainChart()) {
    text += "开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t\r\n";
    for (int i = 0; i < count; ++i) {
      const KLineRecord& b = bars[i];
      item.Format("%u\t%d\t%d\t%d\t%d\t%u\t%d\t\r\n", (UINT)b.nTime, b.nOpen, b.nHigh, b.nLow, b.nClose,
                  (UINT)b.nVolume, b.nAmount);
      text += item;
    }
    return TRUE;
  }
  AppendLineNames(text);
  for (int i = 0; i < count; ++i) {
    item.Format("%u\t", (UINT)bars[i].nTime);
    text += item;
    AppendLineValues(text, i);
  }
  return TRUE;
}

namespace {

// Puts a text on the clipboard: 1 when it is there; the clipboard is not touched when it cannot be opened.
int PutOnClipboard(const CString& text) {
  if (!::OpenClipboard(nullptr)) return 0;
  ::EmptyClipboard();
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)text.GetLength() + 1);
  BOOL done = FALSE;
  if (block) {
    if (char* p = static_cast<char*>(::GlobalLock(block))) {
      memcpy(p, (LPCSTR)text, (size_t)text.GetLength() + 1);
      ::GlobalUnlock(block);
      done = ::SetClipboardData(CF_TEXT, block) != nullptr;
    }
    // After a successful SetClipboardData the system owns the block, so it may be freed here only
    // when the hand-over did not happen.
    if (!done) ::GlobalFree(block);
  }
  ::CloseClipboard();
  return done ? 1 : 0;
}

}  // namespace

int CTechAnalysisObj::CopyAllData() {
  CString text;
  // Nothing to copy leaves the clipboard as it is.
  return BuildCopyText(text) ? PutOnClipboard(text) : 0;
}

BOOL CTechAnalysisObj::BuildRangeCopyText(int first, int last, int unit, int decimals, CString& text) const {
  text.Empty();
  int count = 0;
  const KLineRecord* bars = m_pFigure ? m_pFigure->GetBars(&count) : nullptr;
  first = std::max(first, 0);
  // Without a figure the count is 0, so last becomes at most -1 and the test below refuses the
  // range.
  last = std::min(last, count - 1);
  if (!bars || first > last) return FALSE;
  // The unit turns stored prices into shown ones: 12340 with unit 1000 and two decimals is written
  // as 12.34.
  if (unit <= 0) unit = 1000;
  decimals = std::clamp(decimals, 0, 6);
  text = " 时  间  \t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t";
  AppendLineNames(text);
  CString item;
  for (int i = first; i <= last; ++i) {
    const KLineRecord& b = bars[i];
    item.Format("%u\t%.*f\t%.*f\t%.*f\t%.*f\t%u\t%d\t", (UINT)b.nTime, decimals, (double)b.nOpen / unit, decimals,
                (double)b.nHigh / unit, decimals, (double)b.nLow / unit, decimals, (double)b.nClose / unit,
                (UINT)b.nVolume, b.nAmount);
    text += item;
    AppendLineValues(text, i);
  }
  return TRUE;
}

int CTechAnalysisObj::CopyRangeData(int first, int last, int unit, int decimals) {
  CString text;
  return BuildRangeCopyText(first, last, unit, decimals, text) ? PutOnClipboard(text) : 0;
}
