#pragma once
// CCmdTarget, message maps and CCmdUI. A class's map is a table of entries (message, notify code,
// id range, handler signature, handler); lookups walk from the class's own map to its bases'.
#include "win32/Windows.h"
#include "mfc/Object.h"
#include "mfc/String.h"

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

typedef void (CCmdTarget::*AFX_PMSG)();

// Handler signatures, by which a dispatcher cracks wParam/lParam for the handler.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_vv,        // void ()
  AfxSig_bv,        // BOOL ()
  AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)
  AfxSig_vw,        // void (UINT): command range
  AfxSig_bw,        // BOOL (UINT): command range / EX
  AfxSig_cmdui,     // void (CCmdUI*)
  AfxSig_cmduiw,    // void (UINT, CCmdUI*)
  AfxSig_vNMHDRpl,  // void (NMHDR*, LRESULT*)
  AfxSig_bNMHDRpl,  // BOOL (NMHDR*, LRESULT*)
  AfxSig_vwNMHDRpl, // void (UINT, NMHDR*, LRESULT*)
  AfxSig_bwNMHDRpl, // BOOL (UINT, NMHDR*, LRESULT*)
  AfxSig_vww,       // void (WPARAM, LPARAM) of a thread message
  // window messages, one per cracking
  AfxSig_is,        // int (LPCREATESTRUCT)
  AfxSig_bs,        // BOOL (LPCREATESTRUCT)
  AfxSig_vwii,      // void (UINT, int, int): OnSize
  AfxSig_vii,       // void (int, int): OnMove
  AfxSig_vwp,       // void (UINT, CPoint): mouse and non-client mouse
  AfxSig_bwsp,      // BOOL (UINT, short, CPoint): OnMouseWheel
  AfxSig_bD,        // BOOL (CDC*): OnEraseBkgnd
  AfxSig_vt,        // void (UINT_PTR): OnTimer
  AfxSig_vwww,      // void (UINT, UINT, UINT): keys and chars
  AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT): OnCtlColor
  AfxSig_vWp,       // void (CWnd*, CPoint): OnContextMenu
  AfxSig_vPOS,      // void (WINDOWPOS*)
  AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT): OnSetCursor
  AfxSig_iWww,      // int (CWnd*, UINT, UINT): OnMouseActivate
  AfxSig_vW,        // void (CWnd*): focus, capture, palette
  AfxSig_vwl,       // void (UINT, LPARAM): OnSysCommand, OnParentNotify
  AfxSig_vws,       // void (UINT, LPCSTR): OnSettingChange
  AfxSig_vCALC,     // void (BOOL, NCCALCSIZE_PARAMS*)
  AfxSig_vwwx,      // void (UINT, UINT, CScrollBar*): scrolling
  AfxSig_lp,        // LRESULT (CPoint): OnNcHitTest
  AfxSig_lwwM,      // LRESULT (UINT, UINT, CMenu*): OnMenuChar
  AfxSig_vMwb,      // void (CMenu*, UINT, BOOL): OnInitMenuPopup
  AfxSig_vM,        // void (CMenu*): OnInitMenu
  AfxSig_vwwh,      // void (UINT, UINT, HMENU): OnMenuSelect
  AfxSig_vOWNER,    // void (int, LPDRAWITEMSTRUCT)
  AfxSig_vMEASURE,  // void (int, LPMEASUREITEMSTRUCT)
  AfxSig_vDELETE,   // void (int, LPDELETEITEMSTRUCT)
  AfxSig_iCOMPARE,  // int (int, LPCOMPAREITEMSTRUCT)
  AfxSig_vbw,       // void (BOOL, UINT): OnShowWindow
  AfxSig_vbh,       // void (BOOL, DWORD): OnActivateApp
  AfxSig_vwWb,      // void (UINT, CWnd*, BOOL): OnActivate
  AfxSig_bb,        // BOOL (BOOL): OnNcActivate
  AfxSig_vb,        // void (BOOL): OnEnable
  AfxSig_vwSIZING,  // void (UINT, LPRECT): OnSizing, OnMoving
  AfxSig_vMINMAX,   // void (MINMAXINFO*)
  AfxSig_wv,        // UINT (): OnGetDlgCode
  AfxSig_vbWW,      // void (BOOL, CWnd*, CWnd*): OnMDIActivate
  AfxSig_bHELPINFO, // BOOL (HELPINFO*)
  AfxSig_hv,        // HCURSOR (): OnQueryDragIcon
  AfxSig_bWCDS,     // BOOL (CWnd*, COPYDATASTRUCT*)
  AfxSig_vwW,       // void (UINT, CWnd*): OnEnterIdle
  AfxSig_lv,        // LRESULT (): OnThemeChanged
  AfxSig_viSS,      // void (int, LPSTYLESTRUCT)
  AfxSig_vwii_hk,   // void (UINT, UINT, UINT): OnHotKey
  // reflected to the control
  AfxSig_hDw,       // HBRUSH (CDC*, UINT): CtlColor
  AfxSig_vDRAWr,    // void (LPDRAWITEMSTRUCT): DrawItem
  AfxSig_vMEASUREr, // void (LPMEASUREITEMSTRUCT): MeasureItem
  AfxSig_vwwr,      // void (UINT, UINT): HScroll, VScroll
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;      // control code or WM_NOTIFY code
  UINT nID;        // control id, or 0 for window messages
  UINT nLastID;    // last id of a range
  UINT_PTR nSig;
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Command ids: 0x8000-0xDFFF commands, 0xE000-0xEFFF framework commands.
// nCode of OnCmdMsg beyond control codes
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};
// Messages the framework keeps for itself in 0x0360-0x037F.
#define WM_QUERYAFXWNDPROC 0x0360
#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_HELPHITTEST 0x0366
#define WM_EXITHELPMODE 0x0367
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
#define WM_QUERYCENTERWND 0x036B
#define WM_DISABLEMODAL 0x036C
#define WM_FLOATSTATUS 0x036D
#define WM_ACTIVATETOPLEVEL 0x036E
// Child notifications reflected back to the child carry this offset.
#define WM_REFLECT_BASE 0xBC00

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
public:
  CCmdTarget() = default;

  // Routes a command (nCode CN_COMMAND or a control code) or an update (CN_UPDATE_COMMAND_UI,
  // pExtra = CCmdUI*) or a notification (pExtra = AFX_NOTIFY*) through this target's map.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  // The application's and the current message's map owners call this to find entries.
  static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode,
                                                  UINT nID);

protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  static BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra,
                             UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo);
  friend class CWnd;
};

// The record a WM_NOTIFY carries through OnCmdMsg.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Updates one user-interface item (a menu item, a bar button, a control) for a command id.
class CCmdUI {
public:
  CCmdUI();
  virtual ~CCmdUI() = default;

  UINT m_nID;
  UINT m_nIndex;  // menu item or bar button index
  CMenu* m_pMenu;      // the menu of the item, or NULL
  CMenu* m_pSubMenu;   // the popup the item opens, or NULL
  CWnd* m_pOther;      // the bar or control, or NULL
  BOOL m_bEnableChanged;
  BOOL m_bContinueRouting;
  UINT m_nIndexMax;    // items in the menu, for handlers that add or remove items
  CMenu* m_pParentMenu;

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 off, 1 on, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks the target's routing for a handler; with none and bDisableIfNoHndler the item is
  // disabled unless a command handler exists. Returns whether any handler took it.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// Asks only whether a command is enabled, changing nothing on screen.
class CTestCmdUI : public CCmdUI {
public:
  BOOL m_bEnabled = TRUE;
  void Enable(BOOL bOn) override;
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCSTR) override {}
};

#include "mfc/MessageMap.h"
