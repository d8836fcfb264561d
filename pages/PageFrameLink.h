#pragma once
// What the page layer needs of a page frame and of the application, kept narrow: the page frame
// class implements CPageFrameLink beside its window base, and the application and page frame fill
// PageLayerServices at start-up. Without them the page layer works on its own (tests, demos).
#include "mfc/Afx.h"

class PageSetting;
class CView;

class CPageFrameLink {
 public:
  virtual ~CPageFrameLink() = default;
  // The page definition the frame shows (an empty name for an unnamed page).
  virtual const PageSetting* GetPageSetting() = 0;
  // Copies the definition; with registerOpen the name joins the open-page map.
  virtual void SetPageDescriptor(const PageSetting* page, int registerOpen) = 0;
  virtual void RecalcLayoutOnce() {}
  virtual void SetMainView(CView* view) {}
  // Collects and sends the requests of the page's views.
  virtual void RefreshRequests() {}
  virtual void RefreshCurrentView() {}
  // The frame record of the page file; a frame that keeps no placement writes nothing.
  virtual void SerializeFrame(CArchive& ar) {}
  // 1 when the frame's views form a list (split frames).
  virtual int IsViewList() { return 0; }
  virtual void PreClose() {}
  // The views that receive the page's answers, in the frame's order.
  virtual CPtrArray* GetPageViews() = 0;
  // The page view that gets keys and the start-up market.
  virtual CView* GetCutPageView() = 0;
  virtual CView* GetCurrentView() { return GetCutPageView(); }
  virtual void SetCurrentView(CView* view) {}
  // Activates the frame; -1 keeps its maximised or normal state.
  virtual void ActivatePage(int showCmd) {}
  virtual void SetStateBit(DWORD bit, BOOL on) {}
  // The frame's floating data box of its views; null when it has none.
  virtual class CCutPageBox* GetBoxFrame() { return nullptr; }
  // The frame's side panel follows the view (a click made it the frame's view).
  virtual void SyncViewPanel(CView* view, int flag) {}
  // The frame's function-group bar (the right bar of its page) learns a page kind with a stock
  // entry (null for none) and the entry's market type; 0 when the frame has no such bar.
  virtual int NotifyPageBar(int kind, class CStockInfo* entry) { return 0; }
  // The right information bar beside the page (the main window's, when the frame has none of its
  // own) shown or hidden for a page kind.
  virtual void ShowPageRightBar(BOOL show, int kind) {}
  // Hands the frame a page target (a one-word record for the fixed targets).
  virtual void SetPageTarget(const void* target, int a, int b, INT_PTR extra) {}
  virtual void UpdatePageTitle() {}
  // 1 when the answer came through the local-disk link rather than from a server.
  virtual int IsFromLocalLink(const struct CommNotice* notice) { return 0; }
  // Sends one request packet of a view (the caller keeps the packet); kind 1 plain, 5 secret.
  virtual int SendPageRequest(const BYTE* packet, int length, int kind) { return 0; }
};

// The link of a window, when it is a page frame.
inline CPageFrameLink* GetPageFrameLink(CWnd* window) { return dynamic_cast<CPageFrameLink*>(window); }

struct PageLayerServices {
  // The main window's active page frame, else the most recently created one.
  CFrameWnd* (*activeFrame)() = nullptr;
  // The frame showing a page of that name.
  CFrameWnd* (*findOpenPage)(LPCSTR name) = nullptr;
  // The frame of a registered template page (create 1 opens one when none is open).
  CFrameWnd* (*openTemplatePage)(int pageId, int create, INT_PTR extra, const void* target) = nullptr;
  // The main frame is closing; every page frame is being closed.
  BOOL (*isAppClosing)() = nullptr;
  BOOL (*isClosingAllPages)() = nullptr;
  // How many page frames exist.
  int (*countPageFrames)() = nullptr;
  // Send-and-wait loops may pump messages.
  BOOL (*isPumpAllowed)() = nullptr;
  void (*setPumpAllowed)(BOOL allowed) = nullptr;
  // The sector manager dialog in a mode; its end code (2: a sector was chosen).
  int (*runSectorManager)(int mode) = nullptr;
  // The stock picker in a mode; fills the target's code, 0 when cancelled.
  int (*pickStock)(int mode, struct StockItemInfo* target) = nullptr;
  // The chart library's answers about a page's pane: its K-line period (0 for a pane without
  // periods), and its bars built again with the adjustment the display settings now choose.
  int (*panePeriod)(class CCutBase* pane) = nullptr;
  void (*reloadPaneExRights)(class CCutBase* pane, BOOL adjusted) = nullptr;
  // The settings layer's indicator-combination menu at a screen point, for a page frame.
  void (*showIndicatorGroupMenu)(int x, int y, CFrameWnd* frame) = nullptr;
  // The export dialog of the download layer in a mode (7 for a page's data): the chosen path and
  // kind; FALSE when cancelled.
  BOOL (*runExportDialog)(int mode, CWnd* parent, CString* path, int* kind) = nullptr;
  // The information-provider settings dialog (it edits "Setting\infopath.ini"); TRUE on OK.
  BOOL (*runInfoProviderSettings)() = nullptr;
  // A prompt that closes by itself (the K-line pan mode announces itself so).
  void (*showTimedPrompt)(LPCSTR text, LPCSTR title) = nullptr;
  // The page views' shared popup menus are released at application close.
  void (*releaseViewMenus)() = nullptr;
  // Escape on a restricted keyboard hides the global quick-input window.
  void (*hideQuickInput)() = nullptr;
  // A key moved a view that draws its own box (or a split page) to a stock: the page frame
  // (viaFrame 1) or the linked windows take it with the scope value.
  void (*spreadLinkedStock)(CWnd* view, int scope, class CStockInfo* stock, int viaFrame) = nullptr;
  // The global key lock: set while the keyboard wizard is open over a page.
  BOOL (*isKeyLocked)() = nullptr;
  // The trading library's window for a page view's window; null without the library.
  HWND (*createTradeWindow)(HWND view) = nullptr;
  // The tab layer turns a page's target into the detail report F1 or F2 opens for it (the tick,
  // day or index-minute details); FALSE when the target has none.
  BOOL (*setDetailPageType)(struct StockItemInfo* target, UINT key) = nullptr;
};
PageLayerServices& GetPageLayerServices();

// Process-wide: failures to open a page file are not shown while it is set (always, but in the
// embedded child-window mode).
extern BOOL QuietOpenFlag;

// Services with the fallbacks the page layer uses when the application has not bound them (named
// apart from the application's and the page frame's own functions they stand for).
CFrameWnd* GetActivePageFrameWnd();
CFrameWnd* FindOpenPageFrame(LPCSTR name);
CFrameWnd* OpenTemplatePageFrame(int pageId, int create, INT_PTR extra, const void* target);
BOOL IsPumpAllowed();
int RunSectorManager(int mode);
int PickStock(int mode, struct StockItemInfo* target);
void SetPumpAllowed(BOOL allowed);
