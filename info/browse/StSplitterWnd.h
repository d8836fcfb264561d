#pragma once
// The two-pane splitter of the information module: one pane can be hidden and shown again (the
// pane windows re-numbered so that pane lookups keep working), a pane can be maximized, the pane
// sizes are kept in the profile ("SplitterWnd", "Panes_<id>"), and in the page layout mode the
// first pane keeps the share the user dragged while panes of a fixed width or height keep their
// minimum. CFlatSplitterWnd is a splitter with thin bars and a flat border.
#include <vector>

#include "mfc/Afx.h"
#include "pages/QvSplitterWnd.h"

class ST_SplitterWnd : public CQvSplitterWnd {
  DECLARE_DYNCREATE(ST_SplitterWnd)
 public:
  ST_SplitterWnd() : ST_SplitterWnd(0, false) {}
  // `sideBySide`: one row of two columns; otherwise two stacked rows.
  ST_SplitterWnd(int id, bool sideBySide);
  ~ST_SplitterWnd() override;

  // The platform's standard layout (not the page splitter's own).
  void RecalcLayout() override { CSplitterWnd::RecalcLayout(); }
  int RecalcUnlessMode5() override { return RecalcUnlessMode5(false); }
  int RecalcUnlessMode5(bool keepSizes);
  void OnDragEnd(const RECT& rect) override { UpdateSplitRatio(rect); }
  virtual void UpdateSplitRatio(CRect rect);
  virtual BOOL IsPaneWidthFixed(int row, int column);
  virtual BOOL IsPaneHeightFixed(int row, int column);

  // Index -1 asks whether nothing is hidden.
  BOOL IsPaneHidden(int index) const;
  void TogglePane(int index);
  void ToggleMaximizePane(CWnd* window);
  CWnd* GetPaneSafe(int row, int column);
  void SetPaneSize(int index, int total, int size, bool rows);
  void GetPaneSize(int index, int* size) const;
  int AdjustPaneMinSize(CWnd* window, int* size, unsigned flags, bool width);
  void ResetMinSizes();
  void SaveState();
  void RestoreState();
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);

  void HideColumn(int column);
  void HideRow(int row);
  void ShowHiddenColumn();
  void ShowHiddenRow();
  void RememberSizes();

  // Pane operations for owners that build their panes by hand.
  void PaneIndexToRowCol(int index, int* row, int* column) const;
  BOOL AttachPane(int row, int column, CWnd* window);
  BOOL DetachPane(int row, int column);
  BOOL GetClientRectSafe(RECT* out);
  int GetMinPaneWidth(unsigned flags) const;
  int GetMinPaneHeight(unsigned flags) const;
  BOOL CreateTwoPanes(CWnd* parent, CRuntimeClass* first, CRuntimeClass* second, CCreateContext* context,
                      bool sideBySide, int id);
  int AddPaneView(int index, CRuntimeClass* viewClass, CCreateContext* context);
  void ShowPaneView(int index, int view);
  ST_SplitterWnd* SplitPane(int index, CRuntimeClass* first, CRuntimeClass* second, CCreateContext* context,
                            bool sideBySide);

  int GetId() const { return m_id; }
  int GetHiddenColumn() const { return m_hiddenColumn; }
  int GetHiddenRow() const { return m_hiddenRow; }
  bool IsSideBySide() const { return m_bSideBySide; }
  int GetCurrentView(int index) const { return index == 0 || index == 1 ? m_currentView[index] : -1; }
  CString GetProfileKey() const;
  // Sizes of one row or column: current, ideal and minimum.
  void GetInfo(bool rows, int index, int* current, int* ideal, int* minimum) const;

 protected:
  DECLARE_MESSAGE_MAP()
  void TrackRowSize(int y, int row) override;
  void TrackColumnSize(int x, int column) override;
  void StopTracking(BOOL accept) override;

 private:
  void TrackSize(bool rows, int position, int index);
  void HideAlong(bool rows, int index);
  void ShowAlong(bool rows);

  ST_SplitterWnd* m_nested[2] = {nullptr, nullptr};
  int m_hiddenColumn = -1;
  int m_hiddenRow = -1;
  CRect m_remembered{0, 0, 0, 0};
  int m_kept[2] = {-1, -1};
  int m_keptMin[2] = {10, 10};
  bool m_bSideBySide;
  CString m_section = "SplitterWnd";
  int m_id;
  std::vector<CWnd*> m_views[2];
  int m_currentView[2] = {0, 0};
};

class CFlatSplitterWnd : public CSplitterWnd {
  DECLARE_DYNCREATE(CFlatSplitterWnd)
 public:
  CFlatSplitterWnd();
  void RecalcLayout() override;
  void OnDrawSplitter(CDC* pDC, ESplitType type, const CRect& rect) override;
};
