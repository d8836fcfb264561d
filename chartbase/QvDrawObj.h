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

class CQvDrawObj : public CQvBase, public CDrawObjFlags {
  DECLARE_DYNCREATE(CQvDrawObj)

 public:
  explicit CQvDrawObj(const RECT* area) : CQvBase(area) {}
  CQvDrawObj() = default;
  ~CQvDrawObj() override = default;

  // Moves the object, keeps where it was and tells the target to repaint there.
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  CStockInfo* GetStock() override { return m_pStock; }
  virtual void SetStock(CStockInfo* stock) { m_pStock = stock; }
  // Switches the object to another stock; chart pages override it.
  virtual int OnStockChange(CStockInfo*) { return 0; }
  virtual int GetDrawValue(INT_PTR) { return 0; }
  virtual int QueryDrawValues(INT_PTR, INT_PTR, INT_PTR, INT_PTR) { return 0; }

  void SetOwnerId(int id) { m_nOwnerId = id; }
  int GetOwnerId() const { return m_nOwnerId; }

 protected:
  int m_nOwnerId = 0;
  CStockInfo* m_pStock = nullptr;
};

// The pane base: a chart page with its figures (the child list, owned).
class CCutBase : public CQvDrawObj {
  DECLARE_DYNCREATE(CCutBase)

 public:
  CCutBase(const RECT* area, CQvViewObj* host);
  CCutBase();
  ~CCutBase() override;

  // Destroys the figures and empties the list.
  void DeleteContents() override;
  // The drawable part and the page's stock code.
  void Serialize(CArchive& ar) override;
  int AttachToHost(CQvViewObj* host, int addSelf) override;
  int QueryFigures(CQvViewObj* host, int code, int flag) override;
  int GetPageState() override { return m_nPageState; }

  // Leaves the host: figures and page off its pane list, then the data sent again.
  virtual void DetachFromHost(INT_PTR, INT_PTR);
  virtual void OnPaneValues(INT_PTR, INT_PTR, INT_PTR, INT_PTR) {}
  virtual void OnPaneReset() {}
  virtual void OnPaneValue(INT_PTR) {}
  virtual BOOL HasAttachedObject() { return m_pAttached != nullptr; }
  virtual int GetPaneValue() { return 0; }
  virtual int GetPaneIndex() { return -1; }
  virtual int QueryPaneA() { return 0; }
  virtual int QueryPaneB() { return 0; }
  virtual int QueryPaneC() { return 0; }
  virtual int QueryPaneValues(INT_PTR, INT_PTR, INT_PTR) { return 0; }
  virtual int QueryPaneValue(INT_PTR) { return 0; }

 protected:
  CPtrArray m_second;
  int m_nPageState = -1;
  void* m_pAttached = nullptr;
};
