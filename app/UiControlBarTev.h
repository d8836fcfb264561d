#pragma once
// The program's own dockable control bar: window creation and sizing become virtual operations,
// so that the information tree bar and the order bar create and lay out their children without
// message maps of their own. Built on the docking framework's control bar, whose size handling
// calls the child-layout hook that leads here to RecalcLayout.
#include "docking/UiControlBar.h"
#include "mfc/Afx.h"

struct CodeInfo;

class CUiControlBarTev : public CUiControlBar {
  DECLARE_DYNCREATE(CUiControlBarTev)
public:
  CUiControlBarTev() = default;
  using CWnd::Create;
  using CUiControlBar::Create;

  // 0 to go on, -1 to fail the creation.
  virtual int OnCreate(LPCREATESTRUCT cs);
  virtual void RecalcLayout() {}
  // The framework's own child-layout hook, called by its size handling: all layout goes through
  // RecalcLayout.
  void RepositionSingleChild(int cx, int cy, bool redraw) override;
  // Background erasing goes to the subclasses' own handlers rather than the framework's.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

  // The size the bar asks for when docked (its subclasses' default size).
  virtual void GetDefaultSize(CSize& size) { size = CSize(200, 200); }
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  // Laid out by the frame outside any dock row, the bar takes the whole side it stands along,
  // as a frame's own bars do; in a dock row or floating, the framework decides.
  CSize CalcDynamicLayout(int length, DWORD mode) override;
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
