#pragma once
// The Gann hexagon: concentric hexagonal rings of numbers around the centre (ring n holds 6·n),
// twelve month rays, the cross and the trines of the start date, the number of start price ×
// step coefficient in red, and numbers the user marks by clicking them.
#include <vector>

#include "charts/special/DrawGannBase.h"

constexpr int GANN_RINGS = 16;
// Numbers above this (ring 16) are laid out but not drawn.
constexpr int GANN_MAX_SHOWN_NUMBER = 720;

struct HexCell {
  int number;
  int flags;   // 0x10 the highlighted number; low four bits the mark state 0, 1 or 2
  RECT rect;   // the drawn number, for clicks
};
static_assert(sizeof(HexCell) == 24);

struct HexSide {
  std::vector<HexCell> cells;
  POINT start{0, 0}, end{0, 0};
};

struct HexRing {
  HexSide sides[6];
};

class CDrawGannHexagon : public CDrawGannBase {
 public:
  explicit CDrawGannHexagon(const RECT* area = nullptr);

  int GetContextMenuId() override { return 26090; }
  int ClickAt(POINT point) override;
  CString GetTitleText() override;
  POINT GetPanOffset() override { return POINT{m_ptCentre.x + m_ptPan.x, m_ptCentre.y + m_ptPan.y}; }
  void EnsureLayout() override;
  void DrawFigure(CDC* dc) override;
  int EditParameters() override;

  void FillParameters(struct GannHexagonParam* record) const;
  int TakeParameters(const struct GannHexagonParam& record);

  void SetStartDate(int date) { m_nStartDate = date, m_bLayoutValid = 0; }
  int GetStartDate() const { return m_nStartDate; }
  int GetDateAngle() const { return m_nDateAngle; }
  int GetHighlight() const { return m_nHighlight; }
  const HexRing& GetRing(int n) const { return m_rings[n - 1]; }
  int GetRadius() const { return m_nRadius; }
  // The lengths of the date cross's rays (L1, L2) for the date angle.
  void DateRayLengths(int* l1, int* l2, int* q) const;

 private:
  // Text placed beside a point, away from the centre; the rectangle it took.
  RECT DrawBeside(CDC* dc, const CString& text, POINT at, POINT centre);
  void Ray(CDC* dc, POINT centre, double degrees, int length);

  HexRing m_rings[GANN_RINGS];
  POINT m_ptCentre{0, 0};
  int m_nRadius = 0;
  int m_nDateAngle = 0;
  int m_nHighlight = 0;
};
