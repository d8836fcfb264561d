#pragma once
// One finance field of one stock as a row of 3-D bars, one per report date: a title strip, a value
// label above each bar and a date label below it. The finance chart view lays these out, feeds
// each the same finance items, tells each its field and unit, and gives each a title; the figure
// picks its display unit (百万元, 亿元, 百万股, 亿股) from the magnitudes of its values.
#include <vector>

#include "chartbase/QvDrawObj.h"
#include "mfc/GdiObject.h"

class CWnd;

#pragma pack(push, 1)
// The unit of a finance field: multiplier (1, 1000, 10000 or 1000000) and unit text.
struct FinanceFieldUnit {
  int multiplier = 1;
  char text[32] = {};
};
#pragma pack(pop)
static_assert(sizeof(FinanceFieldUnit) == 36);

// The 160-byte finance record of a finance-statement answer: the report date, then 39 floats.
constexpr int FINANCE_RECORD_SIZE = 160;
constexpr int FINANCE_RECORD_VALUES = 39;

// No colour: a colour word whose high byte is set.
constexpr COLORREF FINANCE_NO_COLOUR = 0xFF000000;

struct FinanceBarItem {
  double value = 0;
  int date = 0;        // YYYYMMDD
  short depthY = 0;    // 0: as deep as depthX
  short depthX = 0;    // 0: an eighth of the column width
  COLORREF barColour = RGB(0, 192, 0);
  COLORREF secondColour = RGB(0, 255, 0), thirdColour = RGB(0, 255, 0);
  COLORREF valueColour = RGB(0, 212, 0);
  CFont* valueFont = nullptr;  // null: the figure's label font
  COLORREF dateColour = RGB(0, 128, 128);
  CFont* dateFont = nullptr;
  COLORREF labelBack = FINANCE_NO_COLOUR;
};

// What the figure asks of the view that hosts it.
class CFinanceFigureHost {
 public:
  virtual ~CFinanceFigureHost() = default;
  virtual BOOL ShowsFigureTitles() = 0;
};

class CQvGraphicFinanceFigure : public CQvDrawObj {
  DECLARE_DYNCREATE(CQvGraphicFinanceFigure)

 public:
  CQvGraphicFinanceFigure();
  explicit CQvGraphicFinanceFigure(CWnd* hostWindow);
  ~CQvGraphicFinanceFigure() override;

  void DeleteContents() override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  void Draw(CDC* dc, const RECT* clip) override;
  int OnCommData(CommNotice*, CWnd*) override { return 0; }

  void SetHostWindow(CWnd* window) { m_pHostWindow = window; }
  void SetChartHost(CFinanceFigureHost* host) { m_pChartHost = host; }
  void SetTitleOwner(void* owner);
  void SetDisplayOption(int value, BOOL redraw);
  void SetFieldIndex(int index) { m_nFieldIndex = index; }
  int GetFieldIndex() const { return m_nFieldIndex; }
  // Copies the unit: the divisor becomes its multiplier and the unit text its text. 0.
  int SetUnitInfo(const FinanceFieldUnit* unit);
  // One item per record pointer (160-byte finance records), up to the first null one.
  void SetData(const CPtrArray& records);
  void SetValues(const int* dates, const float* values, int count);
  void SetValue(int date, double value);
  // The title, with "(unit)" appended when the unit computation gives one.
  void SetTitle(LPCSTR text);
  void GetTitle(CString& text) const { text += m_strTitle; }
  const CString& GetTitleText() const { return m_strTitle; }
  // Index -1: every item; second and third of -1: the front colour. 0 when the item is missing.
  int SetBarColors(int index, COLORREF front, COLORREF second, COLORREF third, BOOL redraw);
  void SetDateLabelColor(COLORREF colour, int index, BOOL redraw);
  void SetValueLabelColor(COLORREF colour, int index, BOOL redraw);
  void SetBackColor(COLORREF colour, BOOL redraw);
  void SetFrameColor(COLORREF colour, BOOL redraw);
  void SetTitleTextColor(COLORREF colour, BOOL redraw);
  void SetTitleFont(const LOGFONT* font, BOOL redraw);
  void Redraw(CWnd* window = nullptr);
  BOOL HasNonZeroValue() const;

  // -2 outside the area, the column index inside a column, -1 elsewhere (the title strip).
  int HitTestColumn(POINT point) const;
  // 0 with an empty text outside the area; 1 with the title or a column's date and value.
  int GetTipText(CString& text, POINT point) const;

  // The divisor and unit text for the values as they stand (divisor preset by the caller).
  void ComputeUnit(int* divisor, CString* unit) const;
  // A value as its column shows it: "__" for 0, else divided by the divisor.
  CString FormatValue(double value, int divisor) const;
  CString DateText(int date) const;
  RECT GetColumnRect(int index) const;
  int GetItemCount() const { return (int)m_items.size(); }
  FinanceBarItem* GetItem(int index) { return index >= 0 && index < (int)m_items.size() ? &m_items[(size_t)index] : nullptr; }
  const CString& GetUnitText() const { return m_strUnit; }
  int GetTitleHeight() const { return m_nTitleHeight; }

  virtual void DrawColumn(CDC* dc, int index, int flag);

 private:
  void Init();
  void InvalidateArea(BOOL redraw);
  void DrawTitleStrip(CDC* dc, RECT* area);
  // Bar rectangle's top moves to what the bar took (with its top face); nothing for a zero value.
  void DrawBar(CDC* dc, const FinanceBarItem& item, RECT* bar, int width, double largest);
  SIZE LabelSize(CDC* dc, CFont* font, const CString& text) const;
  int DepthX(const FinanceBarItem& item, int columnWidth) const;

  FinanceFieldUnit m_unit;
  int m_nDisplayOption = 1;
  CFont m_labelFont;
  RECT m_rcArea2{0, 0, 0, 0};
  COLORREF m_backColour = FINANCE_NO_COLOUR;
  COLORREF m_frameColour = RGB(128, 0, 0);
  CString m_strTitle;
  CFont m_titleFont;
  COLORREF m_titleTextColour = RGB(129, 192, 0);
  COLORREF m_stripColour = RGB(128, 0, 0);
  int m_nTitleHeight = 0;
  CWnd* m_pHostWindow = nullptr;
  std::vector<FinanceBarItem> m_items;
  int m_nFieldIndex = -1;
  void* m_pTitleOwner = nullptr;
  int m_nDivisor = 10000;
  int m_nDecimalMode = 2;
  CFinanceFigureHost* m_pChartHost = nullptr;
  CString m_strUnit = "万";
};
