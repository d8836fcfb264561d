// The bar-state archive: format, the checks a read state must pass, and its application to the
// class library's own bars and the frame's placement.
#include "docking/UiControlBarState.h"

#include <cstdio>

#include "docking/CommandArchive.h"
#include "docking/CommandManager.h"
#include "docking/PaintManager.h"
#include "docking/UiBarQueries.h"
#include "foundation/RunLog.h"
#include "mfc/ControlBar.h"
#include "mfc/DockBar.h"
#include "mfc/DockContext.h"
#include "mfc/FrameWnd.h"

namespace {

// Saves a frame's bar layout to an archive and puts it back: window placement, the class library's
// bars, the dock extras, then the framework's bar records. Loading fills a CUiControlBarState,
// checks it with FindFault and only then applies it to the frame, so a damaged state throws before
// any saved value reaches a window. ProfileBarStateSerialize links state and frame in both
// directions; ProfileBarStateLoad and ProfileBarStateSave wrap it with a memory stream and the
// registry. The archive carries no field tags, so every storing branch and its loading branch must
// keep the same order and widths.
const DWORD kShortVersion = 514;
// Nothing a frame holds comes near these; a state beyond them is damaged.
const UINT kMaxBars = 1024;
const UINT kMaxChildren = 256;
// Bounds the recursion of CUiBarStateRecord::Serialize while loading. A record read at depth 0 may
// announce up to 256 children; at depth 1 the limit drops to 0, so a count of 1 there already
// throws.
const int kMaxDepth = 1;  // a container holds plain bars only
const UINT kMaxBarIdsPerDockBar = 4096;
const int kMaxRing = 255;
// Exclusive on both sides: 999999 and -999999 pass CoordOk, 1000000 does not.
const LONG kMaxCoord = 1000000;

void Put(CArchive& ar, const POINT& pt) { ar << (INT32)pt.x << (INT32)pt.y; }
void Put(CArchive& ar, const SIZE& sz) { ar << (INT32)sz.cx << (INT32)sz.cy; }
void Put(CArchive& ar, const RECT& rc) { ar << (INT32)rc.left << (INT32)rc.top << (INT32)rc.right << (INT32)rc.bottom; }
// Read by value: the packed records' members may sit at odd addresses.
INT32 GetInt(CArchive& ar) {
  INT32 v = 0;
  ar >> v;
  return v;
}
POINT GetPoint(CArchive& ar) {
  // x comes off the archive in a statement of its own, before y, to match the order Put writes. As
  // arguments of a function call the two reads would have no fixed order.
  INT32 x = GetInt(ar);
  return POINT{x, GetInt(ar)};
}
SIZE GetSize(CArchive& ar) {
  INT32 cx = GetInt(ar);
  return SIZE{cx, GetInt(ar)};
}
RECT GetRect(CArchive& ar) {
  INT32 l = GetInt(ar), t = GetInt(ar), r = GetInt(ar);
  return RECT{l, t, r, GetInt(ar)};
}
void Get(CArchive& ar, POINT& pt) { pt = GetPoint(ar); }
void Get(CArchive& ar, SIZE& sz) { sz = GetSize(ar); }
void Get(CArchive& ar, RECT& rc) { rc = GetRect(ar); }

UINT GetCount(CArchive& ar, UINT nMax) {
  UINT n = 0;
  ar >> n;
  // The limit itself is accepted. The check runs before a caller loops or allocates, so a damaged
  // count such as 4294967295 throws here instead of driving the loop.
  if (n > nMax) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  return n;
}

bool CoordOk(LONG v) { return v > -kMaxCoord && v < kMaxCoord; }
bool PointOk(const POINT& pt) { return CoordOk(pt.x) && CoordOk(pt.y); }
bool RectOk(const RECT& rc) { return CoordOk(rc.left) && CoordOk(rc.top) && CoordOk(rc.right) && CoordOk(rc.bottom); }
// Unlike a coordinate, an extent may not be negative; zero passes.
bool SizeOk(const SIZE& sz) { return sz.cx >= 0 && sz.cy >= 0 && sz.cx < kMaxCoord && sz.cy < kMaxCoord; }
// The class library numbers its dock bars consecutively from top through left, right and bottom to
// float, so one range test covers all five, the floating one included.
bool DockBarIdOk(LONG id) { return id >= (LONG)AFX_IDW_DOCKBAR_TOP && id <= (LONG)AFX_IDW_DOCKBAR_FLOAT; }

// Returns the name of the first check that fails, or nullptr for a good record. It descends into
// the children, so one bad child condemns its container and with it the whole state.
const char* RecordFault(const CUiBarStateRecord& r) {
  if (!DockBarIdOk(r.m_nDockBarID)) return "dock bar id";
  if (r.m_nRing < 0 || r.m_nRing > kMaxRing) return "ring";
  if (!PointOk(r.m_ptFloatPos) || !PointOk(r.m_ptMRUFloatPos)) return "position";
  if (!RectOk(r.m_rcMRUDockPos) || !RectOk(r.m_rcFrame) || !RectOk(r.m_rcBar)) return "rectangle";
  if (!SizeOk(r.m_sizeDockedHorz) || !SizeOk(r.m_sizeDockedVert) || !SizeOk(r.m_sizeFloated)) return "size";
  // Only a record flagged as a container may own children; any other record with a non-empty list
  // is rejected.
  if (!r.m_arrChildren.empty() && !(r.m_dwFlags & CUiBarStateRecord::kContainer)) return "children of a plain bar";
  for (const auto& child : r.m_arrChildren)
    if (const char* fault = RecordFault(*child)) return fault;
  return nullptr;
}

// Handles one library bar in both directions. The id list is written as a count followed by the
// ids, and stays empty for a bar that is not a dock bar.
void SerializeInfo(CArchive& ar, CUiBarInfo& info) {
  if (ar.IsStoring()) {
    ar << (UINT)info.m_nBarID << info.m_nFlags;
    Put(ar, info.m_pointPos);
    ar << (INT32)info.m_nMRUWidth << (UINT)info.m_uMRUDockID;
    Put(ar, info.m_rectMRUDockPos);
    ar << (UINT)info.m_dwMRUFloatStyle;
    Put(ar, info.m_ptMRUFloatPos);
    ar << (UINT)info.m_arrBarID.size();
    for (UINT id : info.m_arrBarID) ar << id;
    return;
  }
  ar >> info.m_nBarID >> info.m_nFlags;
  Get(ar, info.m_pointPos);
  ar >> info.m_nMRUWidth >> info.m_uMRUDockID;
  Get(ar, info.m_rectMRUDockPos);
  ar >> info.m_dwMRUFloatStyle;
  Get(ar, info.m_ptMRUFloatPos);
  // The list is length-prefixed, and the old contents are dropped before refilling, so reading
  // into a used info does not append to it.
  UINT n = GetCount(ar, kMaxBarIdsPerDockBar);
  info.m_arrBarID.clear();
  for (UINT i = 0; i < n; ++i) {
    UINT id = 0;
    ar >> id;
    info.m_arrBarID.push_back(id);
  }
}

void SerializeExtra(CArchive& ar, CUiBarDockExtra& e) {
  if (ar.IsStoring()) {
    ar << (WORD)(e.m_bFloating & 1) << (UINT)e.m_nBarID;
    Put(ar, POINT(e.m_ptFloatPos));
    Put(ar, SIZE(e.m_sizeDockedHorz));
    Put(ar, SIZE(e.m_sizeDockedVert));
    Put(ar, SIZE(e.m_sizeFloated));
    // A record without order weight is the flag word alone.
    bool empty = e.m_dockPos.m_nOrderWeight == 0;
    ar << (WORD)(empty ? 1 : 0);
    if (!empty) {
      ar << (UINT)e.m_dockPos.m_nOrderWeight;
      Put(ar, RECT(e.m_dockPos.m_rc));
      Put(ar, SIZE(e.m_dockPos.m_size));
      ar << (INT32)e.m_dockPos.m_nFlags;
    }
    return;
  }
  // Start from defaults, so that nothing of an earlier value remains in a field the archive may
  // leave out.
  e = CUiBarDockExtra();
  WORD flags = 0;
  ar >> flags;
  e.m_nBarID = GetInt(ar);
  e.m_bFloating = (BYTE)(flags & 1);
  e.m_ptFloatPos = GetPoint(ar);
  e.m_sizeDockedHorz = GetSize(ar);
  e.m_sizeDockedVert = GetSize(ar);
  e.m_sizeFloated = GetSize(ar);
  WORD posFlags = 0;
  ar >> posFlags;
  DockPositionRecord pos;
  // Bit 0 set means nothing follows the word. Reading the four fields anyway would consume the
  // bytes of the next extra and shift everything after it.
  if (posFlags & 1) {
    pos.m_nFlags = 0;
  } else {
    pos.m_nOrderWeight = (DWORD)GetInt(ar);
    pos.m_rc = GetRect(ar);
    pos.m_size = GetSize(ar);
    pos.m_nFlags = GetInt(ar);
  }
  e.m_dockPos = pos;
}

}  // namespace

// Writes or reads one record and then its children, each through this same method one level
// deeper. Range checks are left to RecordFault, which runs after the whole state is read; only the
// child count is checked on the spot.
void CUiBarStateRecord::Serialize(CArchive& ar, int nDepth) {
  if (ar.IsStoring()) {
    ar << (UINT)m_nBarID << (UINT)m_nDockBarID << (UINT)m_nRing << (UINT)m_nMRUWidth << (UINT)m_dwStyle
       << (UINT)m_dwFlags << (UINT)m_dwMRUFloatStyle;
    Put(ar, m_ptFloatPos);
    Put(ar, m_ptMRUFloatPos);
    Put(ar, m_rcMRUDockPos);
    Put(ar, m_rcFrame);
    ar << (UINT)m_dwFrameStyle << (UINT)m_nRowExtentMemo;
    Put(ar, m_rcBar);
    Put(ar, m_sizeDockedHorz);
    Put(ar, m_sizeDockedVert);
    Put(ar, m_sizeFloated);
    ar << (UINT)m_arrChildren.size();
    for (const auto& child : m_arrChildren) child->Serialize(ar, nDepth + 1);
    return;
  }
  ar >> m_nBarID >> m_nDockBarID >> m_nRing >> m_nMRUWidth >> m_dwStyle >> m_dwFlags >> m_dwMRUFloatStyle;
  Get(ar, m_ptFloatPos);
  Get(ar, m_ptMRUFloatPos);
  Get(ar, m_rcMRUDockPos);
  Get(ar, m_rcFrame);
  ar >> m_dwFrameStyle >> m_nRowExtentMemo;
  Get(ar, m_rcBar);
  Get(ar, m_sizeDockedHorz);
  Get(ar, m_sizeDockedVert);
  Get(ar, m_sizeFloated);
  // The limit depends on the depth: a container may list children, a child must store a count of
  // 0.
  UINT n = GetCount(ar, nDepth < kMaxDepth ? kMaxChildren : 0);
  m_arrChildren.clear();
  for (UINT i = 0; i < n; ++i) {
    // The child is owned from the start, so it is freed if its own read throws before it joins the
    // list.
    auto child = std::make_unique<CUiBarStateRecord>();
    child->Serialize(ar, nDepth + 1);
    m_arrChildren.push_back(std::move(child));
  }
}

CUiControlBarState::CUiControlBarState(CFrameWnd* pFrame) : m_pFrame(pFrame) { m_wp.length = sizeof m_wp; }

void CUiControlBarState::Clear() {
  m_wp = WINDOWPLACEMENT{};
  // The assignment above zeroed the length too, and GetWindowPlacement needs it set before the
  // call.
  m_wp.length = sizeof m_wp;
  m_dockState.clear();
  m_arrExtras.clear();
  m_arrRecords.clear();
}

// Storing writes what the lists hold without checking it. Loading replaces the whole object: it
// either ends with a state that passed FindFault or is cleared and throws.
void CUiControlBarState::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CString header;
    // The header text is for a human reader; loading reads it and ignores it, as it does the first
    // version number.
    header.Format("Ovalux (v. %s) control bar state", (LPCSTR)FormatFrameworkVersion('.'));
    ar << header << (UINT)GetFrameworkVersion(false) << (UINT)GetFrameworkVersion(true);
    // Four reserved numbers, written as 0 and skipped on loading. Both loops must keep the same
    // count or the placement text is read from the wrong place.
    for (int i = 0; i < 4; ++i) ar << (UINT)0;
    CString placement;
    // Left, top, right, bottom, show command and flags, as in \"100,80,900,680,1,0\". The
    // minimized and maximized positions are not saved.
    placement.Format("%d,%d,%d,%d,%d,%d", (int)m_wp.rcNormalPosition.left, (int)m_wp.rcNormalPosition.top,
                     (int)m_wp.rcNormalPosition.right, (int)m_wp.rcNormalPosition.bottom, (int)m_wp.showCmd,
                     (int)m_wp.flags);
    ar << placement;
    ar << (UINT)m_dockState.size();
    for (CUiBarInfo& info : m_dockState) SerializeInfo(ar, info);
    ar << (UINT)m_arrExtras.size();
    for (CUiBarDockExtra& e : m_arrExtras) SerializeExtra(ar, e);
    ar << (UINT)m_arrRecords.size();
    for (const auto& r : m_arrRecords) r->Serialize(ar);
    return;
  }

  // The loops below append, so a reused object has to be emptied first.
  Clear();
  try {
    CString header;
    UINT version = 0, shortVersion = 0, reserved = 0;
    ar >> header >> version >> shortVersion;
    // Only an exact match is read on; there is no conversion from another layout. Storing puts
    // GetFrameworkVersion(true) in this slot, so a change of that number and of the constant
    // belong together.
    if (shortVersion != kShortVersion) AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    for (int i = 0; i < 4; ++i) ar >> reserved;
    CString placement;
    ar >> placement;
    // The live window supplies what the text does not carry; the saved rectangle, show command and
    // flags then overwrite their members.
    if (m_pFrame && ::IsWindow(AfxHwndOf(m_pFrame))) m_pFrame->GetWindowPlacement(&m_wp);
    m_wp.ptMinPosition = POINT{0, 0};
    m_wp.ptMaxPosition = POINT{0, 0};
    // All six numbers must convert: \"0,0,800,600,1\" yields 5 and is refused.
    int v[6] = {};
    // The text is bounded by the archive's string form; only its first numbers count.
    if (placement.GetLength() > 256 ||
        sscanf((LPCSTR)placement, "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) {
      m_wp = WINDOWPLACEMENT{};
      AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    }
    m_wp.rcNormalPosition = RECT{v[0], v[1], v[2], v[3]};
    m_wp.showCmd = (UINT)v[4];
    m_wp.flags = (UINT)v[5];
    UINT n = GetCount(ar, kMaxBars);
    for (UINT i = 0; i < n; ++i) {
      CUiBarInfo info;
      SerializeInfo(ar, info);
      m_dockState.push_back(std::move(info));
    }
    n = GetCount(ar, kMaxBars);
    for (UINT i = 0; i < n; ++i) {
      CUiBarDockExtra e;
      SerializeExtra(ar, e);
      m_arrExtras.push_back(e);
    }
    n = GetCount(ar, kMaxBars);
    for (UINT i = 0; i < n; ++i) {
      auto r = std::make_unique<CUiBarStateRecord>();
      r->Serialize(ar);
      m_arrRecords.push_back(std::move(r));
    }
    // The fault's name is not passed on; the caller sees only a generic archive exception.
    if (FindFault()) AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
  } catch (CException*) {
    // Leaves no half-read state behind. The bare rethrow passes on the same exception object, so
    // whoever finally catches it must delete it.
    Clear();
    throw;
  }
}

// Checks the placement first, then the three lists, and returns the first fault's name or nullptr.
// It changes nothing.
const char* CUiControlBarState::FindFault() const {
  const RECT& rc = m_wp.rcNormalPosition;
  // Reversed edges are refused, while a rectangle of zero width or height passes.
  if (!RectOk(rc) || rc.right < rc.left || rc.bottom < rc.top) return "placement rectangle";
  // The command is unsigned here, so a -1 in the text has become 4294967295 and fails this one
  // test as well.
  if (m_wp.showCmd > SW_FORCEMINIMIZE) return "show command";
  for (const CUiBarInfo& info : m_dockState) {
    if (!PointOk(info.m_pointPos) || !PointOk(info.m_ptMRUFloatPos) || !RectOk(info.m_rectMRUDockPos))
      return "bar position";
    // Zero stands for no remembered dock bar and is allowed; RestoreLibraryBars then keeps the id
    // the bar's context already has.
    if (info.m_uMRUDockID != 0 && !DockBarIdOk((LONG)info.m_uMRUDockID)) return "dock bar id";
  }
  for (const CUiBarDockExtra& e : m_arrExtras) {
    if (!PointOk(POINT(e.m_ptFloatPos)) || !SizeOk(SIZE(e.m_sizeDockedHorz)) || !SizeOk(SIZE(e.m_sizeDockedVert)) ||
        !SizeOk(SIZE(e.m_sizeFloated)) || !RectOk(RECT(e.m_dockPos.m_rc)))
      return "bar sizes";
  }
  for (const auto& r : m_arrRecords)
    if (const char* fault = RecordFault(*r)) return fault;
  return nullptr;
}

namespace {

// The frame's placement as it stands, ready to be applied again without moving anything.
WINDOWPLACEMENT PresentPlacement(CFrameWnd* pFrame) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  pFrame->GetWindowPlacement(&wp);
  wp.ptMinPosition = POINT{0, 0};
  wp.ptMaxPosition = POINT{0, 0};
  // SW_SHOWNA shows the frame without activating it, and a hidden frame stays hidden.
  wp.showCmd = pFrame->IsWindowVisible() ? SW_SHOWNA : SW_HIDE;
  return wp;
}

void ApplyPlacement(CFrameWnd* pFrame, const WINDOWPLACEMENT& wp) {
  CRect rc = wp.rcNormalPosition;
  // Only the rectangle is chosen here; the frame's show state is left alone. A frame saved
  // maximized, minimized or hidden takes the work area of the monitor its saved rectangle lies on,
  // while one saved with SW_SHOWNORMAL gets the saved rectangle itself.
  switch (wp.showCmd) {
    case SW_HIDE:
    case SW_SHOWMINIMIZED:
    case SW_MAXIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: rc = CUiPaintManager::GetMonitorAreas(wp.rcNormalPosition).m_rcWork; break;
    default: break;
  }
  pFrame->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                       SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

// The class library's own bars: each bar's record, and each dock bar's bars row by row.
void CollectLibraryBars(CFrameWnd* pFrame, CUiControlBarState& state) {
  POSITION pos = pFrame->m_listControlBars.GetHeadPosition();
  while (pos) {
    auto* pBar = (CControlBar*)pFrame->m_listControlBars.GetNext(pos);
    // A bar without a window has no control id to save it under.
    if (!pBar || !::IsWindow(AfxHwndOf(pBar))) continue;
    CUiBarInfo info;
    info.m_nBarID = (UINT)pBar->GetDlgCtrlID();
    if (pBar->IsVisible()) info.m_nFlags |= CUiBarInfo::kVisible;
    if (pBar->IsFloating()) info.m_nFlags |= CUiBarInfo::kFloating;
    if (pBar->GetBarStyle() & CBRS_ORIENT_HORZ) info.m_nFlags |= CUiBarInfo::kHorz;
    info.m_nMRUWidth = (INT32)pBar->m_nMRUWidth;
    // Dock bars sit in the frame's list beside the bars they hold. They store their contents,
    // where a 0 marks the end of a row; other bars store their docking context if they have one.
    if (CDockBar* pDock = DYNAMIC_DOWNCAST(CDockBar, pBar)) {
      for (INT_PTR i = 0; i < pDock->m_arrBars.GetSize(); ++i) {
        void* p = pDock->m_arrBars[i];
        // Place holders below 0x10000 keep a bar's place; real bars are saved by id.
        UINT id = !p ? 0 : ((UINT_PTR)p < 0x10000 ? (UINT)(UINT_PTR)p : (UINT)((CControlBar*)p)->GetDlgCtrlID());
        info.m_arrBarID.push_back(id);
      }
    } else if (pBar->m_pDockContext) {
      info.m_nFlags |= CUiBarInfo::kDocking;
      const CDockContext* c = pBar->m_pDockContext;
      info.m_uMRUDockID = c->m_uMRUDockID;
      info.m_rectMRUDockPos = c->m_rectMRUDockPos;
      info.m_dwMRUFloatStyle = c->m_dwMRUFloatStyle;
      info.m_ptMRUFloatPos = c->m_ptMRUFloatPos;
    }
    if (pBar->IsFloating()) {
      CRect rc;
      // A floating bar's parent frame is the mini frame around it, so its top left corner is the
      // screen position FloatControlBar needs later.
      pBar->GetParentFrame()->GetWindowRect(&rc);
      info.m_pointPos = rc.TopLeft();
    }
    state.m_dockState.push_back(std::move(info));
  }
}

void RestoreLibraryBars(CFrameWnd* pFrame, const CUiControlBarState& state) {
  for (const CUiBarInfo& info : state.m_dockState) {
    if (!info.m_arrBarID.empty()) continue;  // dock bars keep the order the frame gives them
    // Bars are matched by id; one that this frame does not have is passed over.
    CControlBar* pBar = pFrame->GetControlBar(info.m_nBarID);
    if (!pBar || DYNAMIC_DOWNCAST(CDockBar, pBar)) continue;
    // The framework's bars float and dock by their own records.
    if (pBar->m_pDockContext && !IsUiKindOf(pBar, "CUiControlBar")) {
      CDockContext* c = pBar->m_pDockContext;
      // The context is updated before the bar is floated or docked below, and a saved 0 does not
      // wipe the id it holds.
      if (info.m_uMRUDockID) c->m_uMRUDockID = info.m_uMRUDockID;
      c->m_rectMRUDockPos = info.m_rectMRUDockPos;
      c->m_dwMRUFloatStyle = info.m_dwMRUFloatStyle;
      c->m_ptMRUFloatPos = info.m_ptMRUFloatPos;
      // The bar moves only if its present state differs from the saved one. Saved floating and now
      // docked, it floats at the saved point; saved docked and now floating, it docks again, but
      // only with a remembered dock bar, otherwise it stays floating.
      if ((info.m_nFlags & CUiBarInfo::kFloating) && !pBar->IsFloating())
        pFrame->FloatControlBar(pBar, info.m_pointPos,
                                (info.m_nFlags & CUiBarInfo::kHorz) ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
      else if (!(info.m_nFlags & CUiBarInfo::kFloating) && pBar->IsFloating() && info.m_uMRUDockID)
        pFrame->DockControlBar(pBar, info.m_uMRUDockID);
    }
    // Width and visibility are applied to the framework's bars too, not only to those handled
    // above.
    pBar->m_nMRUWidth = (UINT)info.m_nMRUWidth;
    // TRUE delays the layout; the RecalcLayout at the end of ProfileBarStateSerialize does it once
    // for all bars.
    pFrame->ShowControlBar(pBar, (info.m_nFlags & CUiBarInfo::kVisible) != 0, TRUE);
  }
}

}  // namespace

// The archive's direction decides between loading and storing. Failure is reported by exception
// only, so the return value is true whenever it returns, and pPlacement is not written after a
// failed load.
bool ProfileBarStateSerialize(CArchive& ar, CFrameWnd* pFrame, WINDOWPLACEMENT* pPlacement) {
  CUiControlBarState state(pFrame);
  if (ar.IsLoading()) {
    if (pFrame && ::IsWindow(AfxHwndOf(pFrame))) {
      WINDOWPLACEMENT wp = PresentPlacement(pFrame);
      pFrame->SetWindowPlacement(&wp);
    }
    try {
      state.Serialize(ar);
    } catch (CException*) {
      WriteRunLog("工具栏布局:界面状态数据损坏,保留默认布局");
      // Rethrowing skips all the restore steps below, which is what keeps the default layout.
      throw;
    }
    if (pFrame && ::IsWindow(AfxHwndOf(pFrame))) {
      // A null pPlacement also means that the frame is not moved; the bars are restored either
      // way.
      if (pPlacement) ApplyPlacement(pFrame, state.m_wp);
      RestoreLibraryBars(pFrame, state);
      for (const CUiBarInfo& info : state.m_dockState)
        if (!info.m_arrBarID.empty()) RestoreOuterDockOrder(pFrame, info);
      RestoreFrameworkBars(pFrame, state);
      // Comes last because the steps above change visibility and docking without a final layout.
      pFrame->RecalcLayout();
    }
  } else {
    // Without a frame window the bar lists stay empty, and the state is still written in full
    // form.
    if (pFrame && ::IsWindow(AfxHwndOf(pFrame))) {
      state.m_wp.length = sizeof state.m_wp;
      pFrame->GetWindowPlacement(&state.m_wp);
      CollectFrameworkBars(pFrame, state);
      CollectLibraryBars(pFrame, state);
    }
    state.Serialize(ar);
  }
  if (pPlacement) *pPlacement = state.m_wp;
  return true;
}

namespace {
// The profile named by the caller, else the one the command manager keeps for the window.
CString BarStateRegistryPath(CFrameWnd* pFrame, LPCSTR lpszCompany, LPCSTR lpszProduct, LPCSTR lpszProfile) {
  // An empty result means that no profile name was found; loading then finds nothing to read and
  // saving gives up.
  LPCSTR profile = lpszProfile;
  if (profile == nullptr || *profile == '\0') profile = GetCommandManager()->FindProfileName(pFrame->m_hWnd);
  if (profile == nullptr || *profile == '\0') return CString();
  return BuildProfileRegistryPath(lpszCompany, lpszProduct, profile, "ControlBar");
}
}  // namespace

// Returns true only when a stored state was read and applied. False covers a missing frame, no
// stored state and a damaged one; in each of these pPlacement is left as it was.
bool ProfileBarStateLoad(CFrameWnd* pFrame, LPCSTR lpszCompany, LPCSTR lpszProduct, LPCSTR lpszProfile,
                         WINDOWPLACEMENT* pPlacement) {
  if (pFrame == nullptr || !::IsWindow(AfxHwndOf(pFrame))) return false;
  CString path = BarStateRegistryPath(pFrame, lpszCompany, lpszProduct, lpszProfile);
  try {
    CMemFile stream(1024);
    if (!path.IsEmpty() && CUiRegistryArchiver::Read(stream, path)) {
      // The archive reads from the stream's current position, so it has to be back at the start.
      stream.SeekToBegin();
      CArchive ar(&stream, CArchive::load, 4096);
      ProfileBarStateSerialize(ar, pFrame, pPlacement);
      return true;
    }
    HKEY key = nullptr;
    // Tells two failures apart: if the key opens, something was stored but could not be read, and
    // that is logged. A missing key, as on a first run, passes silently.
    if (!path.IsEmpty() && ::RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      ::RegCloseKey(key);
      WriteRunLog("工具栏布局:注册表中的界面状态数据损坏,保留默认布局");
    }
  } catch (CException* e) {
    // The damaged state is already in the run log; the default bars stay.
    e->Delete();
    return false;
  }
  // Reached when nothing could be read but nothing threw; the frame gets its present placement
  // again.
  WINDOWPLACEMENT wp = PresentPlacement(pFrame);
  pFrame->SetWindowPlacement(&wp);
  return false;
}

// Builds the whole state in memory first, so an exception while collecting or storing leaves the
// registry untouched.
bool ProfileBarStateSave(CFrameWnd* pFrame, LPCSTR lpszCompany, LPCSTR lpszProduct, LPCSTR lpszProfile,
                         WINDOWPLACEMENT* pPlacement) {
  if (pFrame == nullptr || !::IsWindow(AfxHwndOf(pFrame))) return false;
  CString path = BarStateRegistryPath(pFrame, lpszCompany, lpszProduct, lpszProfile);
  if (path.IsEmpty()) return false;
  try {
    CMemFile stream(1024);
    {
      CArchive ar(&stream, CArchive::store, 4096);
      ProfileBarStateSerialize(ar, pFrame, pPlacement);
      // Closing flushes the archive's buffer into the stream. This must happen before the rewind
      // and the write, or the tail of the state would be absent.
      ar.Close();
    }
    stream.SeekToBegin();
    return CUiRegistryArchiver::Write(stream, path);
  } catch (CException* e) {
    // The exception ends here: it is deleted and the caller learns of the failure only through
    // false.
    e->Delete();
  }
  return false;
}
