#pragma once
// The page "定义常用指标": every technical indicator on the left (a common one marked "*"), the
// common indicators in their order on the right, moved between the two and reordered.
#include "mfc/Afx.h"
#include "settings/QvDragListBox.h"
#include "uikit/QvPropertySheet.h"

class CValue;
class CFormulaNameMap;
class CExpression;

// The item data of every line of both lists.
struct IndicatorLineRecord : DragListLineRecord {
  CValue* formula = nullptr;  // the entry of the formula table or of the common-indicator map
};

// The line text of a formula: "name-description", or the name alone.
CString IndicatorLineText(const CExpression* formula);

class CCommonTechSetDlg : public CQvPropertyPageBase {
  DECLARE_DYNAMIC(CCommonTechSetDlg)
 public:
  explicit CCommonTechSetDlg(CWnd* frame);
  ~CCommonTechSetDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // Moves the selected line of the list to the other list.
  void MoveLine(CQvDragListBox* list, LPCSTR text);
  void AddAll();
  void RemoveAll();
  void MoveSelected(int step);
  void UpdateButtons();

  CQvDragListBox m_selected;
  CQvDragListBox m_all;
  // The formulas listed on the left; the display settings' table unless one is given.
  CFormulaNameMap* m_pTable = nullptr;

 protected:
  void FillLists();
  IndicatorLineRecord* NewRecord(CValue* formula, const CString& text);
  IndicatorLineRecord* RecordAt(CListBox& list, int line) const;
  void ReplaceLine(CListBox& list, int line, const CString& text);
  void OnChosenSelectionChanged();
  void OnAllSelectionChanged();

  int m_nCurrent = -1;
  CPtrArray m_records;  // owned IndicatorLineRecord*
};
