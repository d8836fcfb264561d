#pragma once
// Figures of one page that share one rectangle and are addressed together. The group keeps the
// ids of its members and finds them among its owner's children each time; the page owns them.
#include "chartbase/QvBase.h"

class CExpression;

class CFigureGroup : public CQvBase {
 public:
  CFigureGroup(const RECT* area, CQvViewObj* host, CQvBase* owner);
  CFigureGroup();
  ~CFigureGroup() override;

  void Serialize(CArchive&) override {}
  int SetArea(RECT rect) override;

  void AddFigure(int id, int grow);
  void RemoveId(int id, int reapply);
  int ContainsId(int id) const;
  int ContainsId2(int id) const { return ContainsId(id); }
  int IndexOfId(int id, SHORT* index) const;
  CQvBase* GetFigure(SHORT index) const;
  CQvBase* GetFirstFigure() const;
  CQvBase* GetLastFigure() const;
  void CopyFrom(const CFigureGroup* other);
  int GetCount() const { return (int)m_ids.GetSize(); }

  void SetFigureFlags(int bits);
  void ClearFigureFlags(int bits);
  void SetPainterStyle(int type, int bits);
  void ToggleFigureFlag08();
  void SendKLineEvent(void* target, INT_PTR value, const BYTE* event);
  int FindFigureByFormula(CExpression* expression, int exact);
  int FindFigureWithIndicatorFlag(int mask);
  void BringKLineFiguresToFront();

 private:
  CDWordArray m_ids;
};
