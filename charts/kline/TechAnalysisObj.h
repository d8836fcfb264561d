#pragma once
// The indicator object every K-line figure owns: it binds a formula of the formula store, keeps
// one output line per visible output, evaluates them over the figure's bars, keeps their value
// range, draws them through the figure and writes the title. The main-chart object shows the bars
// themselves; the MIKE object computes its levels straight from the bars.
#include <memory>
#include <vector>

#include "formula/Expression.h"
#include "formula/FormulaValue.h"
#include "mfc/Afx.h"
#include "mfc/Collections.h"

class CDC;
class CDrawTechKLine;
class CExpression;
class CQvDataSource;
struct FormulaLine;
struct KLineRecord;

// Flag word of the descriptor above the type byte.
enum : WORD {
  LABEL_TITLE_FLAG = 1024,
  LABEL_INDICATOR = 2048,
  LABEL_PENDING = 4096,
  LABEL_UNFIT = 8192,
};
// Empty value range.
constexpr double TECH_EMPTY_LOW = 2147483647.0;
constexpr double TECH_EMPTY_HIGH = -2147483648.0;

// The formula descriptor of an indicator object (its own name: the formula library's
// ChartLabelInfo is another record, and one program holds both).
struct KLineLabelInfo {
  CString name;
  CString displayName;
  CString paramText;  // "(12,26,9)"
  WORD flags = 0;     // low byte: the formula type
  COLORREF color = CLR_INVALID;  // the title's own colour (an overlaid stock's), else the ordinary one
};

class CTechAnalysisObj : public CObject {
  DECLARE_DYNCREATE(CTechAnalysisObj)

 public:
  CTechAnalysisObj();
  ~CTechAnalysisObj() override;
  CTechAnalysisObj(const CTechAnalysisObj&) = delete;
  CTechAnalysisObj& operator=(const CTechAnalysisObj&) = delete;

  void Serialize(CArchive&) override {}
  virtual void SetParamsByKey(LPCSTR key);
  // Non-zero when the parameters changed and the figure should recompute.
  virtual int AdjustParams() { return 0; }
  // The right edge of the title.
  virtual int DrawTitle(CDC* dc, CDrawTechKLine* figure, int cursor, int unit, int decimals, int flag, int offset);
  virtual void Calc(CDrawTechKLine* figure, int first, int end, int reset);
  virtual void AfterCalc(CDrawTechKLine*, int, int) {}
  virtual int GetMaxParam();
  // Computes the lines over [first, end); outFlag -1 when a line follows the cursor.
  virtual int Evaluate(const KLineRecord* records, int first, int end, int* outFlag, CDrawTechKLine* figure);
  // The bound formula's lines over a source of bars (an intraday page's minutes have no K-line
  // figure); the figure, when there is one, gives the plot to lines drawn against it.
  int EvaluateOver(CQvDataSource* source, int first, int end, int* outFlag, CDrawTechKLine* figure);
  virtual void DrawLines(CDC* dc, CDrawTechKLine* figure, int first, int count);
  virtual int GetKind() { return -1; }
  virtual void SetKind(int) {}
  virtual BOOL IsKind(int) { return FALSE; }
  virtual int HitTestLines(CDrawTechKLine* figure, int x, int y, int first, int count);
  virtual BOOL HasSeries() { return FALSE; }
  virtual BOOL IsMainChart() { return FALSE; }

  // Binds a formula of the store by name and type (1, 2, 4 or 8); 1 when bound.
  int PrepareFormula(LPCSTR name, int type);
  int PrepareFromFormula(CExpression* formula);
  CExpression* FindFormula() const;
  // Sizes the lines (or series) for n bars; 0 for n below 1.
  int ResizeData(int n);
  void GetRange(double* low, double* high) const;
  double GetLow() const { return m_dLow.value; }
  double GetHigh() const { return m_dHigh.value; }
  FormulaLine* GetOutputLine(int i) const;
  int GetLineCount() const { return (int)m_Lines.GetSize(); }
  void ResizeLines(int n);
  // The page period check: 1 when the formula may not be used in period k (1..9).
  BOOL IsUnfitForPeriod(int period);
  CString GetParamText() const;
  CString GetLineNames(LPCSTR separator) const;
  CString GetValuesText(int bar, LPCSTR separator) const;
  // The text "复制数据" puts on the clipboard: every bar of the figure with the lines' values (the
  // bars' own values for the main chart); FALSE when there is nothing to copy.
  BOOL BuildCopyText(CString& text) const;
  // Copies that text to the clipboard: 1 when copied; 0 with nothing to copy (the clipboard is not
  // touched) or when the clipboard cannot be opened.
  int CopyAllData();
  // The bars first..last (clipped to the bars), prices in money of the stock's unit, and the lines' values.
  BOOL BuildRangeCopyText(int first, int last, int unit, int decimals, CString& text) const;
  int CopyRangeData(int first, int last, int unit, int decimals);
  // Reference lines the bound formula asked for ("REFLINE").
  const std::vector<double>& GetRefLines() const { return m_refLines; }

  int m_nType = 0;
  int m_nRows = 3;
  char m_szSection[16] = {};
  char m_szParamKey[16] = {};
  KLineLabelInfo m_Label;
  CPtrArray m_Lines;  // FormulaLine*, owned
  int m_nDataLen = 0;
  FormulaValue m_dHigh{TECH_EMPTY_HIGH};
  FormulaValue m_dLow{TECH_EMPTY_LOW};
  int m_nParams = 0;
  int* m_pParams = nullptr;
  int m_nSeries = 0;
  int** m_ppSeries = nullptr;
  int m_nSelected = 0;
  BYTE m_bNumbered = 0;
  CDrawTechKLine* m_pFigure = nullptr;
  SHORT m_nLineCounter = 0;
  BYTE m_bHasData = 1;

 protected:
  void EmptyRange() {
    m_dHigh = TECH_EMPTY_HIGH;
    m_dLow = TECH_EMPTY_LOW;
  }
  void Widen(double low, double high);
  void AddOwnReferenceLine(const FormulaLine* line);
  void FreeSeries();
  // The copy texts' columns: each line's name, each line's value at a bar (empty when none).
  void AppendLineNames(CString& text) const;
  void AppendLineValues(CString& text, int bar) const;
  void AllocSeries(int count, int bars);
  std::vector<double> m_refLines;
  // Lines of the formula's hidden variables, in their order; computed with the shown ones, never drawn.
  std::vector<std::unique_ptr<FormulaLine>> m_hiddenLines;
};

// The main chart: the bars themselves in one of the main-chart kinds.
class CTechAnalysisKLine : public CTechAnalysisObj {
  DECLARE_DYNCREATE(CTechAnalysisKLine)

 public:
  CTechAnalysisKLine();
  void SetParamsByKey(LPCSTR) override {}
  int AdjustParams() override { return 1; }
  void Calc(CDrawTechKLine* figure, int first, int end, int reset) override;
  void AfterCalc(CDrawTechKLine* figure, int first, int end) override;
  int Evaluate(const KLineRecord*, int, int, int*, CDrawTechKLine*) override { return 0; }
  void DrawLines(CDC* dc, CDrawTechKLine* figure, int first, int count) override;
  int GetKind() override { return m_nKind; }
  void SetKind(int id) override { m_nKind = id; }
  BOOL IsKind(int id) override { return id == -1 || id == m_nKind; }
  BOOL IsMainChart() override { return TRUE; }
  void SetUserValue(int v) { m_nUserValue = v; }
  int GetUserValue() const { return m_nUserValue; }

  struct Mark {
    int index = -1;
    FormulaValue value{-1.0};
  };
  Mark m_LowMark;
  Mark m_HighMark;
  int m_nUserValue = 0;
  int m_nDrawFlags = 0;
  int m_nKind = -1;
  double m_dVolumeSum = 0;
  float m_fMargin = 0.05f;
};

// MIKE levels straight from the bars: three resistances, three supports and the close.
class CTechAnalysisMIKE : public CTechAnalysisObj {
  DECLARE_DYNCREATE(CTechAnalysisMIKE)

 public:
  CTechAnalysisMIKE();
  int AdjustParams() override { return 0; }
  void Calc(CDrawTechKLine*, int, int, int) override {}
  int Evaluate(const KLineRecord* records, int first, int end, int* outFlag, CDrawTechKLine* figure) override;
  void DrawLines(CDC*, CDrawTechKLine*, int, int) override {}
  BOOL HasSeries() override { return TRUE; }
  const int* GetSeries(int i) const { return i >= 0 && i < m_nSeries ? m_ppSeries[i] : nullptr; }
};

// A formula of the store: the display settings' map first, then the formula library's own.
CExpression* FindIndicatorFormula(LPCSTR name, int type);

// "KLINE", "BAR", "CLOSE", "TWR", "XO", "CNDEQV", "NEWPRICE" (any case) make main-chart objects;
// other names a formula object, or null with noDefault.
CTechAnalysisObj* CreateTechObj(LPCSTR name, BOOL noDefault);
