/*
 * Gives a chart object its id, area, notifications, mouse drag, archive form and answer lookup.
 * Moves and visibility changes reach the screen through OnChildMoved on a notify target, which
 * repaints from the object's previous rectangle, so m_rcPrev has to be right before that call.
 * Received answers are walked as packed records and matched by stock code, with lengths checked
 * against the bytes received. Delay timers share one map from object to window; the destructor and
 * the timer procedure both clear entries there, so a late tick finds no object to call.
 */
#include "chartbase/QvBase.h"

#include <cstring>
#include <unordered_map>

#include "chartbase/DrawingUtilities.h"
#include "chartbase/QvDrawObj.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "foundation/GdiTable.h"
#include "foundation/ProgramPaths.h"
#include "market/Records.h"
#include "mfc/Archive.h"
#include "mfc/DC.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNCREATE(CQvBase, CObject)

namespace {
UINT g_nLastObjectId = 0;

// Objects whose delay timer runs, with the window it runs on.
std::unordered_map<CQvBase*, HWND>& PendingDelays() {
  static std::unordered_map<CQvBase*, HWND> pending;
  return pending;
}

constexpr int kAnswerHead = 20;  // RequestHead and the int32 record count

}  // namespace

void CQvBase::Init() {
  // The counter is raised before use, so the first object gets id 1.
  m_nId = ++g_nLastObjectId;
  m_chDragMode = 2;
  m_byState = 0;
  m_pOwner = nullptr;
  m_pHost = nullptr;
  SetRectEmpty(&m_rcArea);
  SetRectEmpty(&m_rcPrev);
  m_nMinWidth = m_nMinHeight = 0;
  m_nStyle = 0;
  m_byShown = 1;
  m_chSubKind = 0;
}

// This form leaves m_pHost null until SetHost is called, while the default constructor takes the
// default chart host at once.
CQvBase::CQvBase(const RECT* area) {
  Init();
  if (area) m_rcArea = *area;
}

CQvBase::CQvBase() {
  Init();
  m_pHost = GetDefaultChartHost();
}

CQvBase::~CQvBase() {
  auto& pending = PendingDelays();
  auto it = pending.find(this);
  // The timer id is this object's address. Erasing the map entry also covers a tick already
  // queued, because DelayTimerProc calls nothing it can't find in the map.
  if (it != pending.end()) {
    ::KillTimer(it->second, reinterpret_cast<UINT_PTR>(this));
    pending.erase(it);
  }
  ReleaseRequesterId(this);
  // This drops the pointers and deletes no child; deleting them is left to a derived class or to
  // whoever created them.
  m_children.RemoveAll();
}

UINT CQvBase::GetLastObjectId() { return g_nLastObjectId; }

// An id not above the counter is refused with 0, and then the drag mode stays unchanged too.
int CQvBase::SetIdIfNew(UINT id, signed char mode) {
  if (id <= g_nLastObjectId) return 0;
  m_nId = id;
  m_chDragMode = mode;
  return 1;
}

CQvBase* CQvBase::FindChildById(int id) const {
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    if (m_children[i] && m_children[i]->GetId() == id) return m_children[i];
  return nullptr;
}

CQvBase* CQvBase::GetChildAt(SHORT index) const {
  if (index < 0 || index >= m_children.GetSize()) return nullptr;
  return m_children[index];
}

CQvBase* CQvBase::ReadQvBase(CArchive& ar) { return static_cast<CQvBase*>(ar.ReadObject(RUNTIME_CLASS(CQvBase))); }

CQvViewObj* CQvBase::GetHost() { return m_pHost ? m_pHost : GetDefaultChartHost(); }

void CQvBase::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The loading branch must read exactly these fields in this order, since the archive holds no
    // names or lengths. Owner, host, children, drag mode and state bits are not stored and have to
    // be set again after loading.
    ar << (int)m_nId;
    ar << (int)m_rcArea.left << (int)m_rcArea.top << (int)m_rcArea.right << (int)m_rcArea.bottom;
    ar << (int)m_rcPrev.left << (int)m_rcPrev.top << (int)m_rcPrev.right << (int)m_rcPrev.bottom;
    ar << m_nMinWidth << m_nMinHeight << m_nStyle << m_byShown;
  } else {
    int id;
    ar >> id;
    m_nId = (UINT)id;
    ar >> m_rcArea.left >> m_rcArea.top >> m_rcArea.right >> m_rcArea.bottom;
    ar >> m_rcPrev.left >> m_rcPrev.top >> m_rcPrev.right >> m_rcPrev.bottom;
    ar >> m_nMinWidth >> m_nMinHeight >> m_nStyle >> m_byShown;
  }
}

int CQvBase::IsOwnKind() const { return IsKindOf(GetRuntimeClass()); }

// The move goes through the virtual MoveTo, which does nothing in this class. Without a host the
// area stays as it was, and the result is 0 either way.
int CQvBase::SetArea(RECT rect) {
  if (m_pHost) MoveTo(&rect, m_pHost);
  return 0;
}

int CQvBase::MoveTo(const RECT*, CMoveNotifyTarget*) { return 0; }

void CQvBase::SetShown(int show, CMoveNotifyTarget* notify) {
  if (show == m_byShown) return;
  if (!notify) notify = m_pHost;
  m_byShown = (BYTE)show;
  if (notify && IsKindOf(RUNTIME_CLASS(CQvDrawObj))) {
    // The target repaints the previous rectangle, so it is set to the present area, which is the
    // part that appears or disappears.
    m_rcPrev = m_rcArea;
    notify->OnChildMoved(this);
  }
}

int CQvBase::IsShown() const { return (m_nStyle & QVSTYLE_HIDDEN) ? 0 : m_byShown; }

RECT* CQvBase::GetAreaRect(RECT* out) const {
  *out = m_rcArea;
  return out;
}

RECT* CQvBase::GetContentRect(RECT* out) const {
  *out = m_rcArea;
  return out;
}

RECT* CQvBase::GetPrevRect(RECT* out) const {
  *out = m_rcPrev;
  return out;
}

// Shrinks the host window's screen rectangle by 10 at the sides and 15 at top and bottom: a window
// at 0,0,800,600 gives 10,15,790,585. A result of 0 makes OnLButtonDown refuse the drag.
int CQvBase::GetDragBounds(RECT* screen, int, int) {
  HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  if (!window || !::GetWindowRect(window, screen)) return 0;
  screen->left += 10;
  screen->right -= 10;
  screen->top += 15;
  screen->bottom -= 15;
  return 1;
}

void CQvBase::NotifyMovedFrom(RECT rect) {
  if (!m_pHost) return;
  // The caller's rectangle stands in for m_rcPrev just during the notification, then the real one
  // is put back.
  RECT saved = m_rcPrev;
  m_rcPrev = rect;
  m_pHost->OnChildMoved(this);
  m_rcPrev = saved;
}

void CQvBase::NotifyMoved(CMoveNotifyTarget* target) {
  if (!target) target = m_pHost;
  if (target) target->OnChildMoved(this);
}

// Kind 2 saves a picture and returns -1 on failure. Other kinds show a message and still return 0,
// so 0 does not prove that something was written.
int CQvBase::Export(CString path, int kind, CWnd* window) {
  if (kind == 2) {
    if (!CaptureWindowToBmp(path, window ? AfxHwndOf(window) : nullptr)) {
      AfxMessageBox("保存失败", MB_OK, 0);
      return -1;
    }
    return 0;
  }
  AfxMessageBox("对不起，此页面仅支持图形方式的导出！", MB_OK, 0);
  return 0;
}

// Runs its own message loop until the drag ends, so the call returns after the button is up. The
// outline is drawn by inversion, and each rectangle drawn must be drawn once more at the same
// place to vanish.
int CQvBase::OnLButtonDown(UINT, int x, int y, CWnd*) {
  RECT bounds;
  // An object without a host window has nowhere to be dragged.
  HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  if (!IsShown() || !window || !GetDragBounds(&bounds, x, y)) return 0;
  ::ClipCursor(&bounds);
  ::SetCapture(window);
  HDC dc = ::GetDC(window);
  RECT start;
  GetArea(&start);
  RECT last = start;
  DrawDragRect(dc, last);
  MSG msg;
  // Losing the capture to another window also ends the loop, as does a GetMessage result of 0 or
  // -1.
  while (::GetCapture() == window && ::GetMessage(&msg, nullptr, 0, 0) > 0) {
    if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_LBUTTONUP ||
        msg.message == WM_RBUTTONDOWN)
      break;
    if (msg.message == WM_MOUSEMOVE) {
      // The casts to SHORT keep the sign, as a captured mouse reports negative coordinates left of
      // or above the window.
      int dx = (SHORT)LOWORD(msg.lParam) - x, dy = (SHORT)HIWORD(msg.lParam) - y;
      // Each outline is offset from the start, not from the last one, so steps don't add up.
      // Pressed at x 40 and now at 65, an object whose left was 100 shows at 125. Mode 0 moves
      // sideways, 1 up and down, other modes both ways.
      RECT next = start;
      ::OffsetRect(&next, m_chDragMode == 1 ? 0 : dx, m_chDragMode == 0 ? 0 : dy);
      DrawDragRect(dc, last);
      DrawDragRect(dc, next);
      last = next;
      continue;
    }
    ::DispatchMessage(&msg);
  }
  DrawDragRect(dc, last);  // inverted again: erased
  ::ReleaseDC(window, dc);
  ::ReleaseCapture();
  ::ClipCursor(nullptr);
  BOOL moved = (m_chDragMode != 1 && last.left != start.left) || (m_chDragMode != 0 && last.top != start.top);
  if (!moved) return 0;
  // The new area is set first, so that Refresh and the owner's OnChildDragged see the final
  // position.
  SetArea(last);
  Refresh();
  if (m_pOwner) m_pOwner->OnChildDragged(this);
  return 1;
}

BYTE* CQvBase::MakeRequests(const CodeInfo*, int, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                            CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  return nullptr;
}

namespace {
// Offset of the first record of the code (from the first record), or -1. Each record is a code,
// bytes up to an int32 n at countAt, then n units; nothing past `received` is read.
int FindCodeRecord(const BYTE* answer, int received, const CodeInfo* code, int countAt, int unitSize) {
  if (!answer || !code || received < kAnswerHead) return -1;
  int count;
  memcpy(&count, answer + 16, 4);
  const int head = countAt + 4;
  int offset = 0;
  for (int i = 0; i < count; ++i) {
    const BYTE* rec = answer + kAnswerHead + offset;
    // Bytes left after this record's fixed head; a negative value means that the head itself is
    // cut off.
    int left = received - kAnswerHead - offset - head;
    if (left < 0) break;
    if (IsSameCode(reinterpret_cast<const CodeInfo*>(rec), code)) return offset;
    int n;
    memcpy(&n, rec + countAt, 4);
    // Dividing the bytes left avoids the overflow that multiplying a huge n could cause. With
    // countAt 8, unitSize 24 and n 2, the step is 12 + 48 = 60 bytes.
    if (n < 0 || n > left / unitSize) break;  // units past the end
    offset += head + unitSize * n;
  }
  return -1;
}
}  // namespace

// The offset returned counts from the first record, so the caller adds the 20-byte answer head.
// Without any stock the result is -1.
int CQvBase::FindCodeInList(const BYTE* answer, int received, CStockInfo* stock) {
  if (!stock) stock = GetStock();
  return FindCodeRecord(answer, received, stock ? &stock->m_code : nullptr, 8, 24);
}

int CQvBase::FindCodeInRequestList(const BYTE* answer, int received, CStockInfo* stock) {
  if (!stock) stock = GetStock();
  return FindCodeRecord(answer, received, stock ? &stock->m_code : nullptr, 16, 8);
}

int GetQuoteRecordSize(const BYTE* record) {
  if (!record) return 0;
  WORD type;
  // Copied out because a record inside a packed answer may lie at an odd address.
  memcpy(&type, record, 2);
  int part = 0;
  switch (type & 0xF000) {
    case 0x1000:
      // Type 0x1100 has a nonzero third digit and a last digit of 0, so its part is 80 and the
      // record 112 bytes; 0x1101 gets 112 and 144.
      part = ((type & 0x0F00) && ((type & 0xF) == 0 || (type & 0xF) == 0xE)) ? 80 : 112;
      break;
    case 0x2000: part = 108; break;
    case 0x4000:
    case 0x5000: part = 96; break;
    case 0x8000: part = 24; break;
    default: return 0;
  }
  return 32 + part;
}

// Works in two ways. Without found it stops at the first match, sets *record and returns its
// index, or -1. With found it adds every match, leaves *record alone and returns the array's size,
// which includes entries that were there before. The pointers lead into the answer and are valid
// as long as its buffer is.
int CQvBase::WalkQuoteRecords(const BYTE* answer, int received, const BYTE** record, const CodeInfo* code,
                              CPtrArray* found) {
  if (!answer || !record) return -1;
  if (!code || received < kAnswerHead) return found ? (int)found->GetSize() : -1;
  int index = -1;
  ForEachQuoteRecord(answer, received, [&](const BYTE* rec, int, int i) {
    if (!IsSameCode(reinterpret_cast<const CodeInfo*>(rec), code)) return true;
    if (!found) {
      *record = rec;
      index = i;
      return false;
    }
    found->Add(const_cast<BYTE*>(rec));
    return true;
  });
  return found ? (int)found->GetSize() : index;
}

int CQvBase::FindQuoteRecords(const BYTE* answer, int received, const BYTE** record, CStockInfo* stock,
                              CPtrArray* found, INT_PTR) {
  if (!stock) stock = GetStock();
  return WalkQuoteRecords(answer, received, record, stock ? &stock->m_code : nullptr, found);
}

int CQvBase::FindRecordOfCode(const BYTE* answer, int received, const BYTE** record, const CodeInfo* code) {
  return WalkQuoteRecords(answer, received, record, code, nullptr);
}

int CQvBase::IsAnswerForStock(const BYTE* record, CStockInfo* stock) {
  if (!stock) stock = GetStock();
  if (!record || !stock) return 0;
  const CodeInfo* code = reinterpret_cast<const CodeInfo*>(record + 8);
  if (code->wMarketType == 0) return 0;
  // The code is resolved through the stock lookup first, and the entry found there is compared,
  // not the raw bytes of the record.
  CStockInfo* known = FindStockByCodeOrDefault(code);
  return known && IsSameCode(&known->m_code, &stock->m_code);
}

int CQvBase::IsOwnAnswer(const void* packet) {
  if (!packet) return 0;
  DWORD requester = static_cast<const RequestHead*>(packet)->dwRequester;
  DWORD own = FindRequesterId(this);
  // An own id of 0 means none was found, so a packet whose requester is 0 is not taken as ours.
  return own != 0 && requester == own;
}

void CQvBase::SetEnabled(int on) {
  if (on)
    m_nStyle &= ~QVSTYLE_DISABLED;
  else
    m_nStyle |= QVSTYLE_DISABLED;
}

void CQvBase::GetDrawInfoFolder(CString& out) { GetSpecialPath(out, 1, 0); }

void CALLBACK DelayTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(window, id);
  if (!id) return;
  auto& pending = PendingDelays();
  auto it = pending.find(reinterpret_cast<CQvBase*>(id));
  if (it == pending.end()) return;  // destroyed meanwhile
  // The pointer is copied before the entry goes, and the entry goes before the call, so
  // OnDelayTimer may start a new delay or destroy the object.
  CQvBase* object = it->first;
  pending.erase(it);
  object->OnDelayTimer();
}

BOOL StartDelayTimer(CQvBase* object, UINT elapse) {
  CQvViewObj* host = object ? object->GetHostField() : nullptr;
  HWND window = host ? host->GetHostWindow() : nullptr;
  if (!window) return FALSE;
  // DelayTimerProc ignores a tick without this entry. Starting again on the same window restarts
  // the timer, as its id is the same.
  PendingDelays()[object] = window;
  return ::SetTimer(window, reinterpret_cast<UINT_PTR>(object), elapse, DelayTimerProc) != 0;
}
