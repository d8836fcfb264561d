#pragma once
// The pane on the right side of chart pages: it owns the right-side panels (the bottom
// information pane, the small index trend panel and two small index detail panels), shows one of
// them by panel mode and passes mouse, request, answer and data traffic to it.
#include "chartbase/QvDrawObj.h"

class CRightBottomPanel;

class CCutRMainManager : public CCutBase {
  DECLARE_DYNCREATE(CCutRMainManager)

 public:
  CCutRMainManager();
  CCutRMainManager(int mode, CStockInfo* stock, CQvViewObj* host);
  ~CCutRMainManager() override = default;

  int SetPanelMode(int mode);
  int SwitchPanelByCommand(int command);
  CCutBase* GetBottomPanel() const { return m_pBottom; }
  int ForwardToBottom(INT_PTR value);
  // A panel command the bottom panel can show.
  BOOL CanShowPanel(int command);
  int CompareStock(CStockInfo* stock);
  void SelectPanelForStock(CStockInfo* stock);
  int RecalcLayout(const RECT* rect, CMoveNotifyTarget* notify);
  // The view lays its current page out with this one: the manager takes the area and hands it on.
  int RecalcLayout(const RECT* page, CQvViewObj* host, int flag) override;
  CString GetTitle();
  int GetPanelMode() const { return m_nMode; }
  CCutBase* GetCurrentPanel() const { return m_pCurrent; }

  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  int OnRButtonUp(UINT flags, int x, int y, CWnd* window, INT_PTR more) override;
  int OnLButtonUp(UINT flags, int x, int y, CWnd* window) override;
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;
  int OnMouseWheel(UINT flags, SHORT delta, int x, int y) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int SetOverlayFormula(INT_PTR a, INT_PTR b) override;
  CStockInfo* GetStock() override;
  int GetPageValue() override;
  int GetDrawValue(INT_PTR value) override;
  int GetCursorIdAt(UINT flags, int x, int y) override;
  int OnSetCursor(UINT flags, int x, int y) override;
  // Page commands of the shown panel (the Hong Kong broker names).
  int ForwardToChildren(WPARAM command, LPARAM arg) override;
  int OnMouseHover(UINT flags, int x, int y) override;
  void OnUpdateData(void* data, void* view, INT_PTR more) override;
  void SetEnabled(int on) override;
  int AttachToHost(CQvViewObj* host, int addSelf) override;
  void OnDelayTimer() override {}
  int OnCommData(CommNotice* notice, CWnd* view) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  void Serialize(CArchive& ar) override;

 private:
  // A panel of the class, made on first use and kept in the figure list.
  CCutBase* MakePanel(int paneClass, CStockInfo* stock);
  void DetachCurrent();
  void SelectBottom(int mode);

  int m_nMode = 0;
  CCutBase* m_pBottom = nullptr;
  CCutBase* m_pIndexTrend = nullptr;
  CCutBase* m_pIndexDetail = nullptr;
  CCutBase* m_pIndexDetail2 = nullptr;
  CCutBase* m_pCurrent = nullptr;
};

// A domestic index by market type (the right side shows index panels for it).
BOOL IsDomesticIndexMarket(WORD marketType);
