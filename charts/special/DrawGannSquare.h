#pragma once
// The Gann square: n × n cells numbered 1 to n² as a counter-clockwise spiral around the centre
// or column by column, each with the price start ± (number − 1) × step, its degrees and its
// percentage from the start; the centre, its cross, the diagonals and a selected cell coloured.
#include <vector>

#include "charts/special/DrawGannBase.h"

constexpr int GANN_MAX_GRID = 25;

struct GannCell {
  int number;
  char price[24];  // "%.3f"
  float degrees;
  float percentage;
  RECT rect;       // without the pan
};
static_assert(sizeof(GannCell) == 52);

// Cells show their numbers instead of prices, in every Gann square.
extern BOOL g_bGannShowNumbers;

class CDrawGannSquare : public CDrawGannBase {
 public:
  explicit CDrawGannSquare(const RECT* area = nullptr);
  ~CDrawGannSquare() override;

  int GetContextMenuId() override { return 26091; }
  BOOL GetPointInfo(CString& title, CString& text, POINT point) override;
  int ClickAt(POINT point) override;
  CString GetTitleText() override;
  void EnsureLayout() override;
  void DrawFigure(CDC* dc) override;
  // The parameter dialog on the view's window; whether anything changed.
  int EditParameters() override;

  // The dialog's record from the square, and the square from a confirmed record (a grid count
  // that is no odd size up to 25 is not taken); whether anything changed.
  void FillParameters(struct GannSquareParam* record) const;
  int TakeParameters(const struct GannSquareParam& record);

  // Odd positive grid sizes up to 25 only.
  int SetColumns(int n);
  int SetRows(int m);
  void ToggleLayout() { m_byLayout ^= 1, m_bLayoutValid = 0; }
  static void ToggleShowNumbers() { g_bGannShowNumbers = !g_bGannShowNumbers; }
  void SetDescending(BOOL on) { m_byDescending = on ? 1 : 0, m_bLayoutValid = 0; }
  void SetColumnLayout(BOOL on) { m_byLayout = on ? 1 : 0, m_bLayoutValid = 0; }
  void SetNumbersOnly(BOOL on) { m_byNumbersOnly = on ? 1 : 0, m_bLayoutValid = 0; }

  // The numbers of the grid: table[column][row], 0 for a cell without a number.
  void BuildNumberTable();
  int NumberAt(int column, int row) const { return m_table[column][row]; }
  // The cell under a point; null outside the grid.
  const GannCell* CellAt(POINT point) const;
  int GetCellCount() const { return (int)m_cells.size(); }
  const GannCell* GetCell(int number) const {
    return number >= 1 && number <= (int)m_cells.size() ? m_cells[number - 1] : nullptr;
  }
  int GetSelected() const { return m_nSelected; }
  int GetColumns() const { return m_nColumns; }
  // Whether the last drawing fitted the prices into the cells.
  static BOOL PricesFit();

 private:
  void FreeCells();
  BOOL ShowsNumbers() const;

  int m_nColumns = 9, m_nRows = 9;
  BYTE m_byDescending = 0;
  BYTE m_byLayout = 0;
  BYTE m_byNumbersOnly = 0;
  int m_table[GANN_MAX_GRID][GANN_MAX_GRID] = {};
  std::vector<GannCell*> m_cells;
  int m_nSelected = -1;
};
