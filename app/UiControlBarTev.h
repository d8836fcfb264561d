#pragma once
// The program's own dockable control bar: window creation and sizing become virtual operations,
// so that the information tree bar and the order bar create and lay out their children without
// message maps of their own. Built on the class library's control bar until the docking
// framework's bar is in; only the base class changes then.
#include "mfc/Afx.h"

struct CodeInfo;

class CUiControlBarTev : public CControlBar {
  DECLARE_DYNCREATE(CUiControlBarTev)
public:
  CUiControlBarTev() = default;

  // 0 to go on, -1 to fail the creation.
  virtual int OnCreate(LPCREATESTRUCT cs);
  // The framework's size handling, then RecalcLayout.
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void RecalcLayout() {}
  // The framework's own child-layout hook: all layout goes through RecalcLayout.
  virtual void LayoutChildren(int, int, BOOL) {}

  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

  // The size the bar asks for when docked (its subclasses' default size).
  virtual void GetDefaultSize(CSize& size) { size = CSize(200, 200); }
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  // Creates the bar as a child of the frame with the bar style and the sides it may dock at,
  // takes it out of the frame's control-bar list and stores it in the bar table under the id.
  BOOL CreateInFrame(CFrameWnd* frame, CMapWordToPtr* map, WORD id, DWORD style, DWORD dockStyle);
  // The live bar of the id in the table, or null.
  static CWnd* FindInMap(CMapWordToPtr* map, WORD id);

protected:
  DECLARE_MESSAGE_MAP()
};

// Type 0x1yzz with y != 0 and the low nibble 0 or 0xE: an exchange's own index.
inline bool IsExchangeIndexType(WORD type) {
  return (type & 0xF000) == 0x1000 && (type & 0x0F00) != 0 && ((type & 0xF) == 0 || (type & 0xF) == 0xE);
}

// The market-specific tail of a quote record by the code's market class; null for a null code
// or a class without one.
BYTE* GetMarketRecordField(const CodeInfo* code, BYTE* base);
