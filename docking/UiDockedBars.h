#pragma once
// A dock bar's entries seen as the framework's own bars, and a docked bar's length along its row:
// the row layout, the splitters and the containers read them alike.
#include "docking/UiBarQueries.h"
#include "docking/UiControlBar.h"

namespace UiBar {
// The entry as one of our bars, or null for a row mark or a plain control bar.
inline CUiControlBar* AsUiBar(void* p) {
  if (!IsBarEntry(p)) return nullptr;
  auto* pObj = static_cast<CControlBar*>(p);
  return pObj->IsKindOf(RUNTIME_CLASS(CUiControlBar)) ? static_cast<CUiControlBar*>(pObj) : nullptr;
}

// The entry as one of our bars that takes a share of its row's length (not a fixed-size one).
inline CUiControlBar* AsResizable(void* p) {
  CUiControlBar* pBar = AsUiBar(p);
  return pBar != nullptr && !pBar->IsFixedSize() ? pBar : nullptr;
}

inline LONG& Along(CUiControlBar* p, bool horz) { return horz ? p->m_sizeDockedHorz.cx : p->m_sizeDockedVert.cy; }
inline int MinAlong(const CUiControlBar* p, bool horz) { return horz ? p->GetNcExtentHorz() : p->GetNcExtentVert(); }
}  // namespace UiBar
