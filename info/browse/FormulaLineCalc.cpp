/*
 * Evaluates a named formula over a stock's bars and passes the resulting lines to the virtual
 * OnValue. SetFormula prepares one FormulaLine per formula variable, and Calculate later finds the
 * formula again by name and fills those lines from the data source. The list methods run Calculate
 * once per entry between BeginList and EndList, which report progress to the owner window and
 * watch for a stop. Lines, bars and data source belong to the object and are reused by each
 * calculation, so two calculations on one object must not overlap.
 */
#include "info/browse/FormulaLineCalc.h"

#include <algorithm>

#include <cmath>
#include <ctime>

#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "formula/Expression.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "localdata/KLineFile.h"
#include "localdata/Records.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "companions/RecvSend/PacketTypes.h"
#include "chartbase/SectorLists.h"

namespace {

bool LoadStoreDayBars(const CodeInfo& code, std::vector<KLineRecord>& bars) {
  KLineRequest request{};
  request.head.wType = PACKET_KLINE;
  request.nCount = 3;
  request.block.nMultiplier = 1;
  request.block.wPeriodCode = 0x10;
  request.block.code = code;
  const KLineHolder* holder = LoadLocalKLines(&request.head, &request.block, 1, 0);
  if (!holder || !holder->pRecords || holder->nCount <= 0) return false;
  // The records are copied, so the caller's bars do not depend on what the holder contains later.
  bars.assign(holder->pRecords, holder->pRecords + holder->nCount);
  return true;
}

CFormulaLineCalc::BarFeed g_feed = LoadStoreDayBars;

// The formula's variables in its own order: drawn lines and the hidden ones later lines read.
std::vector<CValue*> Variables(CExpression* formula) {
  CFormulaNameMap* variables = formula ? formula->GetVariableMap() : nullptr;
  return variables ? variables->OrderedValues() : std::vector<CValue*>();
}

// The drawing parameters of an output (style, colour, width, line kind, text), -1 where missing.
std::vector<double> Parameters(CValue* value) {
  std::vector<double> out;
  auto* exp = DYNAMIC_DOWNCAST(CExpValue, value);
  CFormulaNameMap* map = exp ? exp->GetParameterMap() : nullptr;
  for (CValue* parameter : map ? map->OrderedValues(5) : std::vector<CValue*>())
    out.push_back(parameter->GetValue(0));
  return out;
}

// -1 doubles as the mark for "missing". NaN, infinities and values outside the int range also
// become -1, because converting them to int is undefined; 3.9 becomes 3.
int AsInt(double v) { return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? (int)v : -1; }

void ResetCalcStates(CExpression* formula) {
  for (CValue* value : Variables(formula))
    if (auto* exp = DYNAMIC_DOWNCAST(CExpValue, value)) exp->ResetCalcState();
}

}  // namespace

// The feed is shared by all calculators; null brings back the local store.
void CFormulaLineCalc::SetBarFeed(BarFeed feed) { g_feed = feed ? feed : LoadStoreDayBars; }

CFormulaLineCalc::CFormulaLineCalc(CWnd* owner) : m_pOwner(owner) {
  m_pSource = new CQvDataSource(nullptr, 0x120000);
  // A manual-reset event: once Stop sets it, it stays set through every check until BeginList
  // resets it.
  m_hStop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

// The lines go before the data source because each of them points to it. Stop only sets the event
// and does not wait, so a worker must have left the object before it is deleted.
CFormulaLineCalc::~CFormulaLineCalc() {
  Stop();
  FreeLines();
  delete m_pSource;
  m_columnWidths.RemoveAll();
  if (m_hStop) ::CloseHandle(m_hStop);
}

void CFormulaLineCalc::Stop() {
  if (m_hStop) ::SetEvent(m_hStop);
}

void CFormulaLineCalc::FreeLines() { TruncateLines(0); }

// Runs from the back so that RemoveAt never shifts an index still to be visited. With five lines
// and a count of 3, indexes 4 and 3 go; a negative count acts as 0.
void CFormulaLineCalc::TruncateLines(int count) {
  for (INT_PTR i = m_lines.GetSize() - 1; i >= std::max(0, count); --i) {
    delete static_cast<FormulaLine*>(m_lines[i]);
    m_lines.RemoveAt(i);
  }
}

FormulaLine* CFormulaLineCalc::GetLine(int index) const {
  return index >= 0 && index < m_lines.GetSize() ? static_cast<FormulaLine*>(m_lines[index]) : nullptr;
}

CString CFormulaLineCalc::FormatParams(CExpression* formula) {
  CString text;
  CFormulaNameMap* params = formula ? formula->GetParameterMap() : nullptr;
  CPtrList* order = params ? params->GetOrderList() : nullptr;
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
    CString number;
    number.Format("%.3f", static_cast<CValue*>(order->GetNext(pos))->GetValue(0));
    if (!text.IsEmpty()) text += ",";
    text += TrimNumberText(number);
  }
  return text;
}

// A null formula returns 0 before SetFormula runs, so the owner is not told to drop its columns.
int CFormulaLineCalc::SetFormulaOf(CExpression* formula) {
  return formula ? SetFormula(formula->GetName(), formula->GetKind()) : 0;
}

int CFormulaLineCalc::SetFormula(LPCSTR nameArg, int kind) {
  // The owner drops its columns first, even when the name or kind is then refused.
  OnLinesReady(nullptr);
  const CString name = nameArg ? nameArg : "";
  if (name.IsEmpty()) return 0;
  if (kind != 1 && kind != 2 && kind != 4 && kind != 8) return 0;
  m_formula.value = (short)(m_formula.value & ~CALC_SETUP_PENDING);
  m_formula.first = name;
  CExpression* formula = FindFormula(name, kind);
  if (formula) {
    // The low byte of the value holds the kind and the bits above it hold the CALC_ flags, so only
    // the low byte is replaced.
    m_formula.value = (short)((m_formula.value & ~0xFF) | kind);
    if (formula->GetKind() == 1) {
      m_formula.first = formula->GetName();
      m_formula.value |= CALC_NAME_FROM_FORMULA;
    }
  }
  // A formula that cannot be found yet is not an error: the pending flag makes Calculate run this
  // setup again at the start of a single calculation or a batch.
  if (!formula || !formula->GetVariableMap()) {
    m_formula.value |= CALC_SETUP_PENDING;
    OnLinesReady(&m_lines);
    return 1;
  }
  const std::vector<CValue*> items = Variables(formula);
  int drawable = 0;
  for (CValue* item : items) drawable += item->HasFlag(VALUE_OUTPUT_LINE) ? 1 : 0;
  if (drawable == 0) {
    FreeLines();
    return 0;
  }
  // Line i belongs to variable i from here on, and Calculate relies on that pairing. Surplus lines
  // are cut here and lacking ones are added in the loop.
  TruncateLines((int)items.size());
  CPublicData* settings = GetPublicData();
  CPtrArray* overlays = settings ? settings->GetIndicatorLineColors() : nullptr;
  // Random colours can be needed only without a colour list or with more variables than it has
  // entries, so the generator is seeded just for those cases.
  if (!overlays || (int)items.size() > overlays->GetSize()) srand((unsigned)_time64(nullptr));
  const CString params = FormatParams(formula);
  m_formula.second = params.IsEmpty() ? CString() : "(" + params + ")";
  // Advances only for drawn lines without a colour of their own. If the second of three drawn
  // lines brings its colour, the first takes entry 0 and the third entry 1.
  int colourCounter = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    CValue* item = items[i];
    FormulaLine* line = GetLine((int)i);
    if (!line) {
      line = new FormulaLine;
      m_lines.Add(line);
    }
    line->source = m_pSource;
    // The line may be left from the previous formula, so its old text and values are dropped.
    line->FreeText();
    line->FreeValues();
    // A hidden variable keeps its slot, which preserves the index pairing. With style 0 it is
    // still computed but never handed to OnValue.
    if (!item->HasFlag(VALUE_OUTPUT_LINE)) {
      line->style = 0;
      line->name = formula->GetVariableMap()->FindKeyOf(item);
      continue;
    }
    line->style = kDrawableLine;
    line->name = item->HasFlag(VALUE_UNNAMED_LINE) ? CString() : formula->GetVariableMap()->FindKeyOf(item);
    // A line of this name is treated like a hidden one: without the drawable style it gets no
    // index in OnValue.
    if (line->name.CompareNoCase("REFLINE") == 0) {
      line->RemoveStyle(kDrawableLine);
      continue;
    }
    const std::vector<double> p = Parameters(item);
    auto param = [&](size_t k) { return k < p.size() ? AsInt(p[k]) : -1; };
    // The formula's style number is added to the drawable bit: 3 gives 0x200003.
    if (param(0) != -1) line->style += (DWORD)param(0);
    if (param(1) != -1 && p.size() >= 2) {
      line->pen.color = (COLORREF)param(1);
    } else if (ColorSetting* colour = settings ? settings->GetOverlayColorItem(colourCounter++) : nullptr) {
      line->pen = *colour;
    } else {
      line->pen.penWidth = 0;
      line->pen.color = RGB(rand() & 0xFF, rand() & 0xFF, rand() & 0xFF);
    }
    // Widths above 5 and pen styles above 10 fall back to 0, so a width of 7 becomes 0.
    if (param(2) != -1) line->pen.penWidth = param(2) > 5 ? 0 : param(2);
    if (param(3) != -1) line->pen.penStyle = param(3) > 10 ? 0 : param(3);
  }
  OnLinesReady(&m_lines);
  return 1;
}

BOOL CFormulaLineCalc::LoadBars(const CodeInfo& code) {
  // The data source reads the bars where they lie: they stay here until the next stock.
  std::vector<KLineRecord>& bars = m_bars;
  if (!g_feed(code, bars) || bars.empty()) {
    // Without bars the source is emptied, otherwise the next calculation would run over the
    // previous stock's data.
    m_pSource->SetData(nullptr, 0, 100, 1, 0, 1000, 2, 0, FALSE);
    return FALSE;
  }
  // The stock's own finance and its price unit: the finance built-ins read them.
  m_request.code = code;
  m_pSource->SetCodeRecord(&m_request, 6);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  m_pSource->SetStockInfo(stock);
  if (stock) m_pSource->QueryFinanceRecord(&code);
  int unit = GetPriceUnitOfCode(&code);
  if (unit <= 0) unit = 1000;
  m_pSource->SetData(bars.data(), (int)bars.size(), 1, unit, 0, unit, -1, 0, FALSE);
  return TRUE;
}

// A cleared continue flag answers at once. Otherwise the call waits up to 20 ms for the stop
// event, which also spaces out the stocks of a list.
BOOL CFormulaLineCalc::ShouldStop() {
  if (m_pContinue && *m_pContinue == 0) return TRUE;
  return m_hStop && ::WaitForSingleObject(m_hStop, 20) == WAIT_OBJECT_0;
}

// The start and end of a run are announced by OnValue with index -1, told apart by the flags in a
// batch. A single calculation makes both calls, a batch only at its first and last entry. In a
// batch the caller must load the bars beforehand, since source is read only with CALC_SINGLE.
int CFormulaLineCalc::Calculate(const CalcItemRecord* source, CalcItemRecord* item, int flags) {
  if (source && (flags & CALC_SINGLE)) LoadBars(source->code);
  if (flags & (CALC_SINGLE | CALC_FIRST)) {
    OnValue(-1, nullptr, nullptr, nullptr, flags);
    if (m_formula.value & CALC_SETUP_PENDING) SetFormula(CString(m_formula.first), m_formula.value & 0xFF ? m_formula.value & 0xFF : 1);
  }
  CExpression* formula = FindFormula(m_formula.first, m_formula.value & 0xFF ? m_formula.value & 0xFF : 1);
  const std::vector<CValue*> items = Variables(formula);
  int counter = 0;
  if (formula && !items.empty()) {
    int drawable = 0;
    for (CValue* value : items) drawable += value->HasFlag(VALUE_OUTPUT_LINE) ? 1 : 0;
    if (drawable == 0) {
      FreeLines();
    } else {
      int shown = 0;
      // The formula was looked up afresh and may no longer have as many variables as there are
      // lines, so the loop ends at the shorter of the two.
      for (size_t i = 0; i < items.size() && i < (size_t)m_lines.GetSize(); ++i) {
        if (m_pContinue && *m_pContinue == 0) break;
        FormulaLine* line = GetLine((int)i);
        line->FreeValues();
        line->source = m_pSource;
        // Without bars the line stays empty but is still handed over, so the owner sees the same
        // line indexes for every stock.
        if (m_pSource->GetCount() > 0) items[i]->CalcLines(line, 0, 0, nullptr);
        // Indexes count drawn lines only: drawn, hidden, drawn gives 0 and 1.
        if (line->HasStyle(kDrawableLine)) OnValue(shown++, line, item, &counter, flags);
      }
      ResetCalcStates(formula);
    }
  }
  if (flags & (CALC_SINGLE | CALC_LAST)) OnValue(-1, nullptr, nullptr, nullptr, flags);
  return 1;
}

// SendMessage returns only after the owner has handled the record, so a record on the caller's
// stack is enough. From a worker this needs the owner's thread to keep handling messages; if it
// blocked waiting for the worker, both would hang.
void CFormulaLineCalc::ReportProgress(CalcProgressRecord& progress) {
  if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd)) m_pOwner->SendMessage(g_nMsgDownloadData, 2, (LPARAM)&progress);
}

// The owner's reply to the start message is taken as the address of its continue flag, which must
// stay valid until EndList lets go of it. Resetting the event discards any Stop made before this
// point.
void CFormulaLineCalc::BeginList(CalcProgressRecord& progress) {
  progress.phase = CALC_PHASE_START;
  progress.total = -1;
  // The owner's progress display holds the continue flag; without one the calculator's own.
  m_pContinue = &m_ownContinue;
  if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd))
    if (auto* flag = reinterpret_cast<int*>(m_pOwner->SendMessage(g_nMsgDownloadData, 2, (LPARAM)&progress)))
      m_pContinue = flag;
  *m_pContinue = 1;
  if (m_hStop) ::ResetEvent(m_hStop);
}

void CFormulaLineCalc::EndList(CalcProgressRecord& progress, int current) {
  progress.phase = CALC_PHASE_DONE;
  progress.current = current;
  ReportProgress(progress);
  m_pSource->SetData(nullptr, 0, 100, 1, 0, 1000, 2, 0, FALSE);
  // Later calculations outside a list must not read the owner's flag, which may be gone by then.
  m_pContinue = nullptr;
}

// Returns the index of the last stock calculated, not a count: a run over ten stocks stopped
// before the fifth returns 3.
int CFormulaLineCalc::CalculateForStocks(const CPtrArray& stocks, const CalcItemRecord* itemTemplate) {
  m_columnWidths.RemoveAll();
  const int total = (int)stocks.GetSize();
  if (total == 0) return 0;
  CalcItemRecord item{};
  if (itemTemplate) item = *itemTemplate;
  CalcProgressRecord progress;
  BeginList(progress);
  progress.phase = CALC_PHASE_RUNNING;
  progress.total = total;
  int reached = 0;
  for (int i = 0; i < total; ++i) {
    if (ShouldStop()) break;
    auto* stock = static_cast<CStockInfo*>(stocks[i]);
    if (!stock) continue;
    item.code = stock->m_code;
    memset(item.name, 0, sizeof item.name);
    CopyGbkPrefix(item.name, stock->GetName(), sizeof item.name);
    LoadBars(item.code);
    // Three stocks get the flags 0x12, 0x10 and 0x14; a single one gets 0x16, both first and last.
    const int flags = CALC_BATCH | (i == 0 ? CALC_FIRST : 0) | (i == total - 1 ? CALC_LAST : 0);
    Calculate(nullptr, &item, flags);
    reached = i;
    progress.current = i;
    ReportProgress(progress);
  }
  EndList(progress, reached);
  return reached;
}

int CFormulaLineCalc::CalculateForCodes(const CStringArray& codes, const CalcItemRecord* itemTemplate) {
  m_columnWidths.RemoveAll();
  const int count = (int)codes.GetSize();
  if (count == 0) return 0;
  CalcItemRecord item{};
  if (itemTemplate) item = *itemTemplate;
  const int lines = GetLineCount();
  CalcProgressRecord progress;
  BeginList(progress);
  progress.phase = CALC_PHASE_RUNNING;
  // Progress counts lines rather than codes: 3 lines and 4 codes give a total of 12 and the steps
  // 0, 3, 6, 9.
  progress.total = lines * count;
  for (int i = 0; i < count; ++i) {
    if (ShouldStop()) break;
    if (codes[i].IsEmpty()) continue;
    // Cleared first so that a shorter text leaves no tail of the previous one. The item's code
    // field keeps the template's value here.
    memset(item.name, 0, sizeof item.name);
    CopyGbkPrefix(item.name, codes[i], sizeof item.name);
    const int flags = CALC_BATCH | (i == 0 ? CALC_FIRST : 0) | (i == count - 1 ? CALC_LAST : 0);
    Calculate(nullptr, &item, flags);
    progress.current = i * lines;
    ReportProgress(progress);
  }
  EndList(progress, 0);
  return count;
}
