#pragma once
// The root of every chart object: pages, figures, title bars, splitter bars and tables all derive
// from CQvBase. It gives each object an id, an area, an owner and the chart host of its view,
// visibility and style bits, its archive form, a mouse drag inside the host window, picture export
// and the table of operations that pages, figures and the host call without knowing the class.
#include "mfc/Afx.h"
#include "mfc/Collections.h"
#include "mfc/TypedCollections.h"

struct CommNotice;
struct CodeInfo;
class CStockInfo;
class CQvBase;
class CQvViewObj;
class CWnd;

// What receives "an object moved, repaint where it was": the chart host (whose page view repaints
// the object's previous rectangle) or another chart object.
class CMoveNotifyTarget {
 public:
  virtual ~CMoveNotifyTarget() = default;
  virtual void OnChildMoved(CQvBase* child) = 0;
};

// How answers reach a chart object.
class CChartReceiver {
 public:
  virtual ~CChartReceiver() = default;
  virtual CQvViewObj* GetHost() = 0;
  virtual int ForwardToOwner(WPARAM, LPARAM) { return 0; }
  virtual int ForwardToChildren(WPARAM, LPARAM) { return 0; }
  // A complete answer (CommNotice stage 4) and the view it came through.
  virtual int OnCommData(CommNotice*, CWnd* /*view*/) { return 0; }
  virtual int OnPushData(const void*, int) { return 0; }
};

// The display name of a chart object or a report grid.
class CReportTitle {
 public:
  void SetDisplayName(LPCSTR name) {
    if (name) m_strName.Format("%s", name);
  }
  CString GetDisplayName() const { return m_strName; }

 protected:
  CString m_strName;
};

// Chart object style bits the base knows.
enum : int {
  QVSTYLE_HIDDEN = 0x2000000,
  QVSTYLE_DISABLED = 0x4000000,
};

class CQvBase : public CObject, public CChartReceiver, public CReportTitle, public CMoveNotifyTarget {
  DECLARE_DYNCREATE(CQvBase)

 public:
  explicit CQvBase(const RECT* area);
  CQvBase();
  ~CQvBase() override;

  void SetStyleBits(int bits) { m_nStyle |= bits; }
  void AddStyleBits(int bits) { m_nStyle |= bits; }
  void ClearStyleBits(int bits) { m_nStyle &= ~bits; }
  int TestStyle(int mask) const { return m_nStyle & mask; }
  void SetDragMode(signed char mode) { m_chDragMode = mode; }
  void SetSubKind(signed char kind) { m_chSubKind = kind; }
  BOOL IsSubKind(SHORT value) const { return value == (SHORT)m_chSubKind; }
  int GetId() const { return (int)m_nId; }
  // A restored object takes its stored id when that id is above every id made so far.
  int SetIdIfNew(UINT id, signed char mode);
  CQvBase* FindChildById(int id) const;
  CQvBase* GetChildAt(SHORT index) const;
  CQvBase* GetOwner() const { return m_pOwner; }
  CQvViewObj* GetHostField() const { return m_pHost; }
  CTypedPtrArray<CPtrArray, CQvBase*>& GetChildren() { return m_children; }
  static CQvBase* ReadQvBase(CArchive& ar);
  // The id the next object will get minus one.
  static UINT GetLastObjectId();

  // Receiver: the host, else the default host of the main data object.
  CQvViewObj* GetHost() override;

  // ---- the operation table
  void Serialize(CArchive& ar) override;
  virtual int IsOwnKind() const;
  virtual int TestState(SHORT mask) const { return (signed char)m_byState & mask; }
  virtual void SetState(signed char bits) { m_byState |= (BYTE)bits; }
  virtual void SetHost(CQvViewObj* host) { m_pHost = host; }
  virtual void SetOwner(CQvBase* owner) { m_pOwner = owner; }
  virtual int HandleText(const CString&) { return 0; }
  virtual void DeleteContents() {}
  virtual int SetArea(RECT rect);
  virtual RECT* GetArea(RECT* out) { return GetAreaRect(out); }
  virtual int MoveTo(const RECT* rect, CMoveNotifyTarget* notify);
  virtual int OnMouseWheel(UINT flags, SHORT delta, int x, int y) { return 0; }
  virtual void SetShown(int show, CMoveNotifyTarget* notify);
  virtual int IsShown() const;
  virtual RECT* GetAreaRect(RECT* out) const;
  virtual RECT* GetContentRect(RECT* out) const;
  virtual RECT* GetPrevRect(RECT* out) const;
  virtual int GetStyle() const { return m_nStyle; }
  virtual void ResetItems() {}
  virtual int AddItem(void*) { return 0; }
  virtual int RemoveItem(void*) { return 0; }
  virtual int ReservedQueryA(INT_PTR) { return 0; }
  virtual int ReservedQueryB(INT_PTR) { return 0; }
  virtual int GetExtraValue() { return 0; }
  virtual void SetMinSize(int width, int height) {
    m_nMinWidth = width;
    m_nMinHeight = height;
  }
  virtual int GetDragBounds(RECT* screen, int x, int y);
  virtual void Refresh() {}
  virtual void OnUpdateData(void* data, void* view, INT_PTR more) {}
  virtual void OnChildDragged(CQvBase* child) {}
  virtual void ReservedNotify() {}
  virtual int IsActive() const { return IsShown() ? TestState(1) : 0; }
  virtual void NotifyMovedFrom(RECT rect);
  virtual void NotifyMoved(CMoveNotifyTarget* target);
  virtual int Export(CString path, int kind, CWnd* window);
  virtual int ExchangeParams(void* params, int load) { return 0; }
  virtual int BuildMenu(INT_PTR, INT_PTR) { return 0; }
  void OnChildMoved(CQvBase* child) override {}
  virtual int OnLButtonDown(UINT flags, int x, int y, CWnd* window);
  virtual int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) { return 0; }
  virtual int OnLButtonUp(UINT flags, int x, int y, CWnd* window) { return IsShown() != 0; }
  virtual int OnMouseMove(UINT flags, int x, int y, CWnd* window) { return 0; }
  virtual int OnRButtonDown(UINT flags, int x, int y, CWnd* window, INT_PTR more) { return 0; }
  virtual int OnRButtonUp(UINT flags, int x, int y, CWnd* window, INT_PTR more) { return 0; }
  virtual int OnMouseHover(UINT flags, int x, int y) { return 0; }
  virtual int OnKeyInput(UINT key, UINT repeat, UINT flags) { return 1; }
  virtual CStockInfo* GetStock() { return nullptr; }
  virtual int AttachToHost(CQvViewObj* host, int addSelf) { return 0; }
  virtual void OnDelayTimer() {}
  // Builds this object's request packets; the base asks for nothing.
  virtual BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                             CArray<SHORT, SHORT>* lengths);
  // Walks over an answer's records. `received` is the answer's length: no record is read past it.
  virtual int FindCodeInList(const BYTE* answer, int received, CStockInfo* stock);
  virtual int FindCodeInRequestList(const BYTE* answer, int received, CStockInfo* stock);
  virtual int FindQuoteRecords(const BYTE* answer, int received, const BYTE** record, CStockInfo* stock,
                               CPtrArray* found, INT_PTR more);
  virtual int IsAnswerForStock(const BYTE* record, CStockInfo* stock);
  virtual int IsOwnAnswer(const void* packet);
  virtual int OnPageFormula(INT_PTR, INT_PTR) { return 0; }
  virtual int UpdateCursorFromMouse(INT_PTR, INT_PTR) { return 0; }
  virtual int QueryFigures(CQvViewObj* host, int code, int flag) { return 0; }
  virtual int ShowInfoMine(INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR) { return 0; }
  virtual int FormatValuesText(INT_PTR, INT_PTR, INT_PTR) { return 0; }
  virtual int TakePageState() { return 0; }
  virtual int GetPageState() { return 0; }
  virtual void PageNotify(INT_PTR) {}
  virtual void SetEnabled(int on);
  virtual void LayoutTitle(INT_PTR value, RECT rect, INT_PTR, INT_PTR, INT_PTR) {}
  virtual void GetDrawInfoFolder(CString& out);
  virtual int SetOverlayFormula(INT_PTR, INT_PTR) { return 0; }
  virtual LPCSTR GetUnzoomMenuText(INT_PTR) { return nullptr; }
  virtual int GetCursorIdAt(UINT flags, int x, int y) { return -1; }
  // Sets the cursor for the point and answers 1, or answers 0 (the view's cursor stays).
  virtual int OnSetCursor(UINT flags, int x, int y) { return 0; }
  virtual void SetPageValue(INT_PTR) {}
  virtual int GetPageValue() { return 0; }
  virtual int ResetScaleRange() { return 0; }
  virtual double GetUpperScale() { return 50.0; }
  virtual double GetLowerScale() { return -50.0; }
  virtual void FormatTimeLabel(CString& out, int index, CString format, int type) { out.Empty(); }
  virtual int UpdateStock(CStockInfo* stock) { return 0; }

  // Searches an answer's code records for a code (the stock's own walk, for a bare code).
  int FindRecordOfCode(const BYTE* answer, int received, const BYTE** record, const CodeInfo* code);

 protected:
  UINT m_nId;
  CTypedPtrArray<CPtrArray, CQvBase*> m_children;
  signed char m_chDragMode;
  BYTE m_byState;
  CQvBase* m_pOwner;
  CQvViewObj* m_pHost;
  RECT m_rcArea;
  RECT m_rcPrev;
  int m_nMinWidth;
  int m_nMinHeight;
  int m_nStyle;
  BYTE m_byShown;
  signed char m_chSubKind;

 private:
  void Init();
  int WalkQuoteRecords(const BYTE* answer, int received, const BYTE** record, const CodeInfo* code, CPtrArray* found);
};

// Size of a quote record: 32 plus the market's own part; 0 for a market type without one.
int GetQuoteRecordSize(const BYTE* record);

// Calls visit(record, size, index) for each whole quote record of an answer or push (int32 count at
// 16, records from 20) within the bytes received; visit returns false to stop. A record of a market
// without a sized part cannot be stepped over: the walk ends there.
template <class Visit>
void ForEachQuoteRecord(const BYTE* answer, int received, Visit visit) {
  if (!answer || received < 20) return;
  int count;
  memcpy(&count, answer + 16, 4);
  int offset = 20;
  for (int i = 0; i < count && offset + 32 <= received; ++i) {
    const BYTE* record = answer + offset;
    const int size = GetQuoteRecordSize(record);
    if (size == 0 || offset + size > received) return;
    if (!visit(record, size, i)) return;
    offset += size;
  }
}

// One-shot delays of chart objects: the timer id is the object's address.
void CALLBACK DelayTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
// Starts a delay of the object on its host's window; a destroyed object's delay never fires.
BOOL StartDelayTimer(CQvBase* object, UINT elapse);
