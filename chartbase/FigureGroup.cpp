/*
 * Keeps an ordered list of figure ids and looks each one up among the owner's children at the
 * moment of use, so an id the owner cannot find is skipped instead of leaving a stale pointer.
 * Setting the area hands one rectangle to every member found. The bulk operations walk the ids in
 * list order, pick out minute figures or K-line figures by dynamic_cast, and change their painters
 * or pass calls on to them.
 */
#include "chartbase/FigureGroup.h"

#include "chartbase/ChartPainter.h"

#include "chartbase/MinuteFigure.h"
#include "chartbase/QvViewObj.h"
#include "formula/Expression.h"

CFigureGroup::CFigureGroup(const RECT* area, CQvViewObj* host, CQvBase* owner) : CQvBase(area) {
  m_pHost = host;
  m_pOwner = owner;
  m_byState |= 0x04;
}

CFigureGroup::CFigureGroup() : CQvBase() { m_byState |= 0x04; }

CFigureGroup::~CFigureGroup() { m_ids.RemoveAll(); }

// Null for an index out of range, for a group without an owner, or for an id the owner does not
// find; callers must test the result.
CQvBase* CFigureGroup::GetFigure(SHORT index) const {
  if (index < 0 || index >= m_ids.GetSize() || !m_pOwner) return nullptr;
  return m_pOwner->FindChildById((int)m_ids[index]);
}

CQvBase* CFigureGroup::GetFirstFigure() const { return m_ids.GetSize() ? GetFigure(0) : nullptr; }

CQvBase* CFigureGroup::GetLastFigure() const {
  return m_ids.GetSize() ? GetFigure((SHORT)(m_ids.GetSize() - 1)) : nullptr;
}

int CFigureGroup::SetArea(RECT rect) {
  // An empty rectangle means "keep the present area" and still reapplies it to the members.
  // AddFigure without grow and RemoveId rely on this.
  if (!IsRectEmpty(&rect)) m_rcArea = rect;
  for (INT_PTR i = 0; i < m_ids.GetSize(); ++i)
    if (CQvBase* f = GetFigure((SHORT)i)) f->SetArea(m_rcArea);
  return (int)m_ids.GetSize();
}

void CFigureGroup::AddFigure(int id, int grow) {
  RECT r{};
  if (grow) {
    CQvBase* added = m_pOwner ? m_pOwner->FindChildById(id) : nullptr;
    RECT a{};
    if (added) added->GetArea(&a);
    // Runs before the new id is appended, so the first figure is an older member. If that covers
    // 0-50 from top to bottom and the added figure 50-80, with equal sides, the whole group gets
    // 0-80.
    if (CQvBase* first = GetFirstFigure()) {
      RECT f;
      first->GetArea(&f);
      UnionRect(&r, &f, &a);
    } else {
      r = a;
    }
  }
  m_ids.Add((DWORD)id);
  SetArea(r);
}

void CFigureGroup::RemoveId(int id, int reapply) {
  // Goes backwards so that a removal does not shift entries still to be visited; duplicates of the
  // id go too.
  for (INT_PTR i = m_ids.GetSize() - 1; i >= 0; --i)
    if ((int)m_ids[i] == id) m_ids.RemoveAt(i);
  if (reapply) SetArea(RECT{});
}

int CFigureGroup::ContainsId(int id) const {
  for (INT_PTR i = 0; i < m_ids.GetSize(); ++i)
    if ((int)m_ids[i] == id) return 1;
  return 0;
}

int CFigureGroup::IndexOfId(int id, SHORT* index) const {
  for (INT_PTR i = 0; i < m_ids.GetSize(); ++i)
    if ((int)m_ids[i] == id) {
      if (index) *index = (SHORT)i;
      return 1;
    }
  return 0;
}

void CFigureGroup::CopyFrom(const CFigureGroup* other) {
  if (!other || other == this) return;
  m_ids.Copy(other->m_ids);
  m_rcArea = other->m_rcArea;
  // Ids mean something only among their owner's children, so the owner is copied with them; the
  // host stays as it was.
  m_pOwner = other->m_pOwner;
}

namespace {
template <class F>
void ForEachMinuteFigure(const CFigureGroup& g, F f) {
  for (SHORT i = 0; i < g.GetCount(); ++i)
    if (CQvMinuteFigure* m = dynamic_cast<CQvMinuteFigure*>(g.GetFigure(i))) f(m);
}
template <class F>
void ForEachKLine(const CFigureGroup& g, F f) {
  for (SHORT i = 0; i < g.GetCount(); ++i) {
    CQvBase* fig = g.GetFigure(i);
    // The callback gets both views of the figure and ends the walk by returning false.
    if (CKLineFigureOps* k = dynamic_cast<CKLineFigureOps*>(fig))
      if (!f(fig, k)) return;
  }
}
}  // namespace

void CFigureGroup::SetFigureFlags(int bits) {
  ForEachMinuteFigure(*this, [bits](CQvMinuteFigure* m) {
    if (m->m_pPainter) m->m_pPainter->style |= bits;
  });
}

void CFigureGroup::ClearFigureFlags(int bits) {
  ForEachMinuteFigure(*this, [bits](CQvMinuteFigure* m) {
    if (m->m_pPainter) m->m_pPainter->style &= ~bits;
  });
}

// Type 1 sets the bits, -1 clears them and 2 passes them on as a mode value; other types change
// nothing.
void CFigureGroup::SetPainterStyle(int type, int bits) {
  ForEachMinuteFigure(*this, [type, bits](CQvMinuteFigure* m) {
    CChartPainter* p = m->m_pPainter;
    if (!p) return;
    if (type == 1) p->style |= bits;
    else if (type == -1) p->style &= ~bits;
    else if (type == 2) p->SetModeValue(bits);
  });
}

void CFigureGroup::ToggleFigureFlag08() {
  ForEachMinuteFigure(*this, [](CQvMinuteFigure* m) { m->m_wFlags ^= 0x08; });
}

void CFigureGroup::SendKLineEvent(void* target, INT_PTR value, const BYTE* event) {
  try {
    ForEachKLine(*this, [&](CQvBase*, CKLineFigureOps* k) {
      // A null event or code 7 reaches every K-line figure, codes 8 and 11 only those whose
      // secondary flag is 0, and other codes none.
      BOOL send = !event || event[0] == 7 || ((event[0] == 8 || event[0] == 11) && k->GetSecondaryFlag() == 0);
      if (send) k->OnKLineEvent(target, value, event);
      return true;
    });
  } catch (CException* e) {
    e->Delete();
  }
}

int CFigureGroup::FindFigureByFormula(CExpression* expression, int exact) {
  int found = -1;
  ForEachKLine(*this, [&](CQvBase* fig, CKLineFigureOps* k) {
    if (!k->HasIndicator()) return true;
    CExpression* f = k->GetIndicatorFormula();
    BOOL match = f == expression;
    // The loose match compares style 0x08 only, so two formulas that both lack it match as well.
    if (!match && !exact && f && expression) match = f->HasStyle(0x08) == expression->HasStyle(0x08);
    if (match) {
      found = fig->GetId();
      return false;
    }
    return true;
  });
  return found;
}

int CFigureGroup::FindFigureWithIndicatorFlag(int mask) {
  int found = -1;
  ForEachKLine(*this, [&](CQvBase* fig, CKLineFigureOps* k) {
    if (k->HasIndicator() && (k->GetIndicatorFlag() & mask)) {
      found = fig->GetId();
      return false;
    }
    return true;
  });
  return found;
}

void CFigureGroup::BringKLineFiguresToFront() {
  if (m_ids.GetSize() < 2 || !m_pHost) return;
  // Removal is finished for all figures before any is put back. The emptied markRect stays empty,
  // because DrawIndicatorTitle refreshes only a nonempty one.
  ForEachKLine(*this, [&](CQvBase* fig, CKLineFigureOps* k) {
    if (k->GetSecondaryFlag() == 0) m_pHost->RemovePane(fig);
    if (CQvMinuteFigure* m = dynamic_cast<CQvMinuteFigure*>(fig))
      if (m->m_pPainter) SetRectEmpty(&m->m_pPainter->markRect);
    return true;
  });
  ForEachKLine(*this, [&](CQvBase* fig, CKLineFigureOps* k) {
    // Each figure goes to the head, so the last id ends up first: 5, 6, 7 become 7, 6, 5.
    if (k->GetSecondaryFlag() == 0) m_pHost->GetPaneList()->AddHead(fig);
    return true;
  });
}
