#pragma once
// The drawable object and the pane base as far as the chart base relies on them: the held stock,
// the owner id the host gives, moving with notification, the flag interface, and the pane's
// figure list, page state and attached object.
#include "chartbase/QvBase.h"

// The secondary interface of every drawable object: one flag byte and the values after it.
class CDrawObjFlags {
 public:
  virtual ~CDrawObjFlags() = default;
  virtual BYTE GetFlag() { return m_byFlag; }
  virtual int GetValueC() { return m_nValues[2]; }
  virtual int GetValueA() { return m_nValues[0]; }
  virtual void SetFlag() { m_byFlag = 1; }
  virtual void ClearFlag() { m_byFlag = 0; }
  virtual void OnValue(INT_PTR) {}
  virtual bool QueryPair(INT_PTR, INT_PTR) { return false; }
  virtual int QueryIndex(INT_PTR) { return -1; }
  virtual void OnPair(INT_PTR, INT_PTR) {}

 protected:
  BYTE m_byFlag = 0;
  int m_nValues[3] = {0, 0, 0};
};

class CDC;

class CQvDrawObj : public CQvBase, public CDrawObjFlags {
  DECLARE_DYNCREATE(CQvDrawObj)

 public:
  explicit CQvDrawObj(const RECT* area) : CQvBase(area) {}
  CQvDrawObj() = default;
  ~CQvDrawObj() override;

  // ---- resize handles: 1 top-left, then clockwise to 8 left-middle
  virtual int GetHandleCount() { return 8; }
  // (-1, -1) marks a handle that is not set; numbers outside 1..8 answer handle 1.
  virtual POINT GetHandlePoint(int handle);
  virtual HCURSOR GetHandleCursor(int handle);
  virtual void Draw(CDC*, const RECT*) {}
  // Inverts a 5x5 square on every handle of a selected object: twice erases them.
  virtual void DrawHandles(CDC* dc, int mode, const RECT* clip);
  virtual int Resize(SIZE size, CMoveNotifyTarget* notify);
  // The first handle whose square holds the point, or 0.
  virtual int HitTestHandle(int x, int y, CQvViewObj* host, int click, INT_PTR extra);
  virtual BOOL IntersectsRect(const RECT* rect);
  virtual int MoveHandle(int handle, int x, int y, CMoveNotifyTarget* notify, INT_PTR extra);
  virtual int Activate(int, CQvViewObj*) { return 0; }
  virtual void DeleteSelf() { delete this; }
  virtual int OnKeyDown(UINT, UINT, UINT, CQvViewObj*) { return 0; }
  // Keeps a private copy of the record (made on first use); null changes nothing.
  virtual void SetStock(CStockInfo* stock);
  // Switches the object to another stock; chart pages override it.
  virtual int OnStockChange(CStockInfo*) { return 0; }
  virtual int GetDrawValue(INT_PTR) { return 0; }
  virtual int QueryDrawValues(INT_PTR, INT_PTR, INT_PTR, INT_PTR) { return 0; }

  // Without a target the area just changes; with one, the old place and the new are repainted.
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  void SetShown(int show, CMoveNotifyTarget* notify) override;
  CStockInfo* GetStock() override { return m_pStock; }
  // Takes the record over the held copy when both are of the same code.
  int UpdateStock(CStockInfo* stock) override;
  void Serialize(CArchive& ar) override;
  void DeleteContents() override;

  // The square of a handle in window coordinates; empty for a handle that is not set.
  RECT GetHandleRect(int handle);
  void SetOwnerId(int id) { m_nOwnerId = id; }
  int GetOwnerId() const { return m_nOwnerId; }
  void* GetOwnerContext() const { return m_pOwnerContext; }
  void SetOwnerContext(void* context) { m_pOwnerContext = context; }

 protected:
  void FreeStock();

  int m_nOwnerId = 0;
  void* m_pOwnerContext = nullptr;
  // The held record; owned when SetStock made it, else a list entry a subclass points at.
  CStockInfo* m_pStock = nullptr;
  BOOL m_bStockOwned = FALSE;
};

// Floating tips and the side table of a page belong to the intraday and right-side subsystems;
// they register their makers here and the page reaches them through these operations only.
// The side table is one role of a drawable object (a right-side table), reached through it.
class CPageSideTable {
 public:
  virtual ~CPageSideTable() = default;
  virtual CQvDrawObj* GetSideObject() = 0;
  virtual void Configure(int kind) = 0;
  virtual void Fill(INT_PTR a, void* data) = 0;
  virtual int GetTableHeight() = 0;
  // Lays the table out to stand within `height` pixels where it can; its height then.
  virtual int FitToHeight(int) { return GetTableHeight(); }
};
typedef CQvDrawObj* (*PageTipFactory)();
typedef CPageSideTable* (*PageSideTableFactory)();
void SetPageTipFactory(PageTipFactory factory);
void SetPageSideTableFactory(PageSideTableFactory factory);

class CQvMinuteFigure;

// The chart page: owns its figures (also its children) and the splitter bars between them, passes
// mouse events and answers on, maximises one child, draws the shared cross-hair.
class CCutBase : public CQvDrawObj {
  DECLARE_DYNCREATE(CCutBase)

 public:
  CCutBase(const RECT* area, CQvViewObj* host);
  CCutBase();
  ~CCutBase() override;

  // ---- operations the pages override
  // The base only gives a maximised child the whole page.
  virtual int RecalcLayout(const RECT* page, CQvViewObj* host, int flag);
  virtual BOOL IsMaximized() const { return m_pMaximized != nullptr; }
  // Hides every child but this one; null shows all.
  virtual void ShowOnly(CQvBase* child);
  virtual void ToggleMaximize(CQvBase* child);
  virtual int AttachChild(CQvBase* child);
  // Leaves the host: figures (and the page) off its pane list, then the data sent again.
  virtual void DetachFromHost(INT_PTR value, INT_PTR removeSelf);
  virtual void ClearFigureMarks();
  virtual void SetFigurePainterStyle(DWORD set, DWORD clear);
  virtual int DispatchRButtonUp(UINT flags, int x, int y);
  virtual void DrawCrossHairAt(int, int, CQvViewObj*) {}
  virtual BOOL HasSideQuery() { return m_nSideQuery != 0; }
  virtual void SetSideTable(INT_PTR a, INT_PTR, int kind, void* data, INT_PTR);
  virtual int GetCursorBar() { return -1; }
  virtual CQvMinuteFigure* GetTopFigure() { return nullptr; }
  virtual CQvMinuteFigure* GetBottomFigure() { return nullptr; }
  virtual CQvMinuteFigure* GetCurrentFigure() { return nullptr; }
  virtual void PlaceSideTable(int show, const RECT* rect);
  virtual void SetCrossHairMode(int mode) { m_nCrossMode = mode; }
  // Erases the cross-hair; the old mode, but 0 after mode 2.
  virtual int EndCrossHair();
  virtual int GetCurrentFigureIndex() { return m_nCurrentFigure; }
  // "%02d:%02d" and the like for a minute index of the page stock's market; empty when none.
  virtual CString GetTimeLabel(CString& out, int index, CString& scratch, int kind);

  // ---- overrides
  void DeleteContents() override;
  // The drawable part, then a byte 1 and the page's stock record, or a byte 0.
  void Serialize(CArchive& ar) override;
  int AttachToHost(CQvViewObj* host, int addSelf) override;
  int QueryFigures(CQvViewObj* host, int code, int flag) override;
  int GetPageState() override { return m_nCurrentFigure; }
  void Refresh() override;
  void OnUpdateData(void* data, void* view, INT_PTR more) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  int OnMouseHover(UINT flags, int x, int y) override;
  // Every figure gets every answer and decides itself.
  int OnCommData(CommNotice* notice, CWnd* view) override;
  int OnPushData(const void* data, int length) override;

  // ---- used by the pages
  CQvMinuteFigure* FigureAtPoint(POINT point) const;
  CQvBase* FindFigureNextToBar(UINT message, CQvBase* exclude) const;
  void DrawCrossHair(CDC* dc, POINT point, BOOL withHorizontal);
  void AddFigure(CQvBase* figure);
  void AddBar(CQvDrawObj* bar);
  int GetFigureCount() const { return (int)m_figures.GetSize(); }
  CQvBase* GetFigure(int i) const { return i >= 0 && i < m_figures.GetSize() ? m_figures[i] : nullptr; }
  CPtrArray* GetFigureArray() { return (CPtrArray*)&m_figures; }
  int GetBarCount() const { return (int)m_bars.GetSize(); }
  CQvDrawObj* GetBar(int i) const { return m_bars[i]; }
  CQvBase* GetMaximizedChild() const { return m_pMaximized; }
  int GetCrossHairMode() const { return m_nCrossMode; }
  POINT GetLastCrossHair() const { return POINT{m_nCrossX, m_nCrossY}; }
  void SetTipsWanted(BOOL wanted) { m_byTipsWanted = (BYTE)(wanted != 0); }
  CQvDrawObj* GetTip(int i) const { return i == 0 ? m_pTip1 : m_pTip2; }
  CPageSideTable* GetSideTable() const { return m_pSideTable; }
  void SetSideTableKind(int kind) { m_nSideKind = kind; }
  int GetSideTableKind() const { return m_nSideKind; }

 protected:
  void CreateTips(CQvViewObj* host);
  void CreateSideTable(int kind);
  // The first shown child holding the point that passes the test, walked in child-list order.
  CQvBase* ChildAt(int x, int y, int stateMask) const;

  CQvDrawObj* m_pTip1 = nullptr;
  CQvDrawObj* m_pTip2 = nullptr;
  CPageSideTable* m_pSideTable = nullptr;
  int m_nSideQuery = 0;
  CQvBase* m_pMaximized = nullptr;
  int m_nCurrentFigure = -1;
  int m_nCrossMode = 0;
  BYTE m_byTipsWanted = 0;
  int m_nSideKind = 0;
  CTypedPtrArray<CPtrArray, CQvDrawObj*> m_bars;
  CTypedPtrArray<CPtrArray, CQvBase*> m_figures;
  int m_nCrossX = 0;
  int m_nCrossY = 0;
};
