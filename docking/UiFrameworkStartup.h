#pragma once
// What the framework's bars keep process-wide from before the first window: the messages bars
// and toolbars talk to their owners with, the bar cursors, the list of all control bars, the bar
// style of each frame dock bar, and the record that goes with a bars-menu request.
#include <vector>

#include "mfc/Afx.h"

class CUiControlBar;
class CUiPopupMenuWnd;

// The registered messages of the control bars and tool bars. "TEV_ALL_MENU_MSG" is
// GetAllMenuMessage() of the command manager, with its ring of announcement records.
struct CUiBarMessages {
  static const UINT g_nMsgQueryIcon;           // "CUiControlBar::g_nMsgQueryIcon"
  static const UINT g_nMsgPutToPopupMenu;      // "CUiControlBar::g_nMsgPutToPopupMenu"
  static const UINT g_nMsgConstructPopupMenu;  // "CUiControlBar::g_nMsgConstructPopupMenu"
  static const UINT g_nMsgTrackButtonMenu;     // "CUiToolControlBar::g_nMsgTrackButtonMenu"
  static const UINT g_nMsgContinueTrackMenu;   // "CUiToolControlBar::g_nMsgContinueTrackMenu"
};

extern const HCURSOR g_hCursorArrow;
extern const HCURSOR g_hCursorDrag;
extern const HCURSOR g_hCursorSizeNS;
extern const HCURSOR g_hCursorSizeWE;

// Guards g_AllBars, every control bar of the process.
CCriticalSection& GetAllBarsLock();
std::vector<CUiControlBar*>& GetAllBars();

// The bar style a frame dock bar gives its bars (align and border bits), 0 for other ids.
DWORD GetDockBarStyle(UINT nDockBarID);

// Sent with CUiBarMessages::g_nMsgConstructPopupMenu before and after a bars or button menu is
// built; made on the stack by the bar that opens the menu.
class CUiPopupMenuEventData {
public:
  enum : SHORT {
    kClientRightClick = 1,
    kNonClientRightClick = 2,
    kMenuCaptionButton = 10,
    kMenuCaptionButtonBars = 11,
  };
  // A negative coordinate takes the cursor position.
  CUiPopupMenuEventData(SHORT nEventKind, CUiPopupMenuWnd* pMenu, CWnd* pSource, CPoint ptScreen, UINT nMessage,
                        void* pSourceObject = nullptr);
  virtual ~CUiPopupMenuEventData() = default;
  virtual bool IsBarsMenuEvent() const;
  // Sends the record to the frame around the source; true when the receiver answered non-zero
  // (before the default content: it built the menu itself).
  virtual bool Notify(bool bAfter);

  SHORT m_nEventKind;
  CUiPopupMenuWnd* m_pMenu;
  CWnd* m_pSource;
  UINT m_nMessage;
  void* m_pSourceObject;
  CWnd* m_pFrame = nullptr;
  BYTE m_nStage = 0;  // bit 0: after the default content
  CPoint m_ptScreen;
};
