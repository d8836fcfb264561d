#pragma once
// An analysis unit of a split page: a tab-hosting view in a pane of the page's splitter that shows
// the contents the user inserted into it ("插入内容"), one page view per content. The unit menu and
// the content menu are process-wide, built by the first split page.
#include "tabs/QvTabManagerView.h"

// Page-style bits of a unit (beside those of the tab-hosting view).
enum : int {
  UNIT_TITLE_BAND = 0x100,
  UNIT_TITLE_HIGHLIGHT = 0x200,
  UNIT_LINKING = 0x400,
  UNIT_LOCKED = 0x800,
  UNIT_WIDTH_LOCKED = 0x2000,
  UNIT_HEIGHT_LOCKED = 0x4000,
};

// Menu resources of the units: the unit menu ("__CutPage__") and the tab strip's menu.
enum : UINT { IDR_UNIT_MENU = 26042, IDR_TAB_VIEW_MENU = 10114, ID_TABS_ON_TOP = 40520 };

// One insertable content: the page class and target its page opens with.
struct ChartTabRecord {
  SHORT shortId = 0;
  int commandId = 0;
  CString caption;
  CString secondText;
  StockItemInfo target;
  CRuntimeClass* pageClass = nullptr;
  CDWordArray keys;
  CString thirdText;
  BOOL HasKey(DWORD key) const;
};

class CSuperTitle;

class CQvSplitViewBase : public CQvTabManagerView, public CSplitViewLink {
  DECLARE_DYNCREATE(CQvSplitViewBase)
 public:
  CQvSplitViewBase();
  ~CQvSplitViewBase() override;
  // The unit's floating title bar (shown when the mouse touches the unit's top edge); null while
  // the display settings keep titles docked.
  CSuperTitle* GetFloatingTitle() const { return m_pFloatingTitle; }

  SHORT GetUnitId() const { return m_nUnitId; }
  // One more than the largest unit id among this unit and the other views of the page.
  SHORT NextUnitId();

  virtual ChartTabRecord* FindOwnContentItem(UINT) { return nullptr; }
  virtual int IsWidthLocked();
  virtual int IsHeightLocked();
  virtual int IsSizeLocked();
  // Inserts the content of the command (the active page goes first unless `add`); 1 when a page
  // was made.
  int InsertContent(UINT id, BOOL add);
  // The tab caption of the content a page shows (as inserting it names it); empty when the page
  // matches no content.
  CString ContentCaptionOf(CViewCutPage* page);
  // 关联设置: the related-pages dialog over the units of the page, every unit titled meanwhile.
  void RunLinkSettings();

  // ---- the split page's unit commands
  void OnSplitCommand(UINT id, int, int) override;
  DWORD GetSplitStyle() override { return (DWORD)m_nStyle; }
  void RefreshSplit() override;
  CView* GetContentView() override { return GetActivePage() ? GetActivePage() : this; }
  void ShowContentMenu(CPoint point) override;
  BOOL IsWidthFixed() override { return IsWidthLocked(); }
  BOOL IsHeightFixed() override { return IsHeightLocked(); }

  // ---- page view operations handed to the active page
  BYTE* CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers, CPtrArray* packets,
                            CShortArray* lengths) override;
  LRESULT DispatchAnswer(WPARAM wParam, CommNotice* notice) override;
  void SerializeFigures(CArchive& ar) override;
  CWnd* CreateHostedPage(CRuntimeClass* pageClass, LPCSTR title, int activate) override;
  void HandOverToFirstBox(CViewCutPage* first) override;
  void OnDraw(CDC* pDC) override;
  CString GetTitleText() override;
  void OnContextMenuView(CWnd* window, CPoint point) override;
  // A right click on the unit itself (its pages are windows of their own) opens the unit menu.
  void OnRButtonUp(UINT flags, CPoint point) override;
  int ShowStripMenu() override;

  int OnCreate(LPCREATESTRUCT lpcs);
  LRESULT OnTabRButtonUp(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  int HasEmbeddedSplitter();
  // The right panel linked to the unit itself; null when none.
  CViewCutPage* UnitPanel();
  CStockInfo* CurrentStock();
  static CStockInfo* FirstKnownDefaultStock();
  void ToggleStyle(int bit);

  SHORT m_nUnitId = 0;
  CSuperTitle* m_pFloatingTitle = nullptr;
};

// The content items, the content popup and the unit menu: built once per process.
void BuildContentTable();
ChartTabRecord* FindContentItem(UINT commandId);
// A fresh copy of the content menu to insert as "插入内容"; owned by the table (replaced per call).
CMenu* BuildContentPopupMenu();
CMenu* GetUnitMenu();
void FreeContentMenus();

// One entry of a flattened menu: 74 bytes, packed.
#pragma pack(push, 1)
struct FlatMenuRecord {
  char text[64];
  int commandId;
  SHORT parent;
  DWORD state;
};
#pragma pack(pop)
static_assert(sizeof(FlatMenuRecord) == 74);
int FlattenMenu(CArray<FlatMenuRecord, const FlatMenuRecord&>& out, int* count, CMenu* menu, SHORT parent,
                BOOL skipDisabled);

// Registers the tab-hosting view classes and their menus (found by name by the page templates).
void RegisterTabViews();
