#pragma once
// The one-line scrolling news ticker of the main window: the lines of a user file, the quotes of one
// sector's stocks and the latest real-time notices, drawn once into an off-screen strip that each
// timer tick only copies from.
#include "mfc/Afx.h"

#include <map>
#include <vector>

#pragma pack(push, 1)
// The ticker's settings, one per process, kept as a binary profile value.
struct DynNewsSettings {
  COLORREF colorReserved;
  COLORREF windowBackColor;
  COLORREF scrollBackColor;
  COLORREF textColor;
  int dragScroll;
  int step;
  int period;
  int gap;
  int fastStep;
  LOGFONTA font;
  int singleClick;
  WORD flags;
  int direction;
  char sectorName[32];
  RECT floatRect;
  char fieldList[162];
};
#pragma pack(pop)
static_assert(sizeof(LOGFONTA) == 60);
static_assert(sizeof(DynNewsSettings) == 316);

enum : WORD {
  DYNNEWS_VERTICAL = 0x0001, DYNNEWS_HORIZONTAL = 0x0002, DYNNEWS_FILE_LINES = 0x0100, DYNNEWS_SECTOR = 0x0200,
  DYNNEWS_NOTICES = 0x0800, DYNNEWS_FLOATING = 0x4000
};
enum { DYNNEWS_KIND_NOTICE = 2048, DYNNEWS_IMAGE_STOCK = 0, DYNNEWS_IMAGE_LINE = 2, DYNNEWS_IMAGE_NOTICE = 18 };
// Notices a ticker keeps.
constexpr int DYNNEWS_MAX_NOTICES = 20;
// Items a ticker takes from its user file; further sections are left out.
constexpr int DYNNEWS_MAX_FILE_ITEMS = 1000;
// Field ids the stored list holds (27 slots of six characters).
constexpr int DYNNEWS_MAX_FIELDS = 27;

DynNewsSettings& GetDynNewsSettings();
void ResetDynNewsSettings(DynNewsSettings& s);
// The field ids read from the record's list (the default list is written first when it is empty).
std::vector<int> ParseDynNewsFieldList(DynNewsSettings& s);
void StoreDynNewsFieldList(DynNewsSettings& s, const std::vector<int>& ids);
std::vector<int>& GetDynNewsFieldIds();

class CDynNewsWnd;

struct DynNewsItem {
  CRect rect;
  int image = -1;
  int format = 0;
  CString text;
  CString link;
  const void* record = nullptr;  // a CStockInfo or a 520-byte notice; not owned
  int kind = -1;
  std::map<int, CString> fields;
  CRect Draw(CDC* dc, int mode);
  int Activate(CDynNewsWnd* ticker);
};

class CDynNewsWnd : public CWnd {
 public:
  CDynNewsWnd();
  ~CDynNewsWnd() override;

  static int LoadSettings();
  static int SaveSettings();
  void LoadItems();
  void Relayout(DynNewsItem* keep);
  int HitTestItem(CPoint point) const;
  void TrackClick(CPoint point);
  void ShowContextMenu();

  // Sources and answers.
  void LoadFileLines();
  void LoadSectorItems();
  int LoadNotices(int maximum);
  void SaveNotices(BOOL write);
  void UpdateQuoteItem(const BYTE* unit);
  static CString UserFilePath();
  static CString NoticeFilePath();

  BOOL IsFloating() const;
  BOOL IsVertical() const;
  int GetItemCount() const { return (int)m_items.size(); }
  DynNewsItem* GetItem(int i) { return i >= 0 && i < (int)m_items.size() ? m_items[(size_t)i] : nullptr; }
  int GetOffset() const { return m_offset; }
  void SetOffset(int offset) { m_offset = offset; }
  int GetLength() const { return m_length; }
  CRect GetContentRect() const { return m_content; }
  int GetPendingNoticeCount() const { return (int)m_notices.size(); }
  const BYTE* GetPendingNotice(int i) const { return m_notices[(size_t)i]; }
  UINT_PTR ScrollTimerId() const { return (UINT_PTR)this; }
  UINT_PTR PauseTimerId() const { return (UINT_PTR)this + 100; }
  BOOL IsScrollTimerRunning() const { return m_timer != 0; }
  void StartScrollTimer();
  void StopScrollTimer();
  // One step of the scroll timer (what WM_TIMER does for it).
  void ScrollTick();
  // The sector stocks the page frame gave (CStockInfo*).
  CPtrArray& SectorStocks() { return m_sectorStocks; }

  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  void OnSizing(UINT side, LPRECT rect);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnTimer(UINT_PTR id);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnMenuButton();
  BOOL IsInGrip(CPoint point) const;
  void FreeItems();
  void RedrawItem(DynNewsItem* item);

  CRect m_content;
  HICON m_hIcon = nullptr;
  UINT_PTR m_timer = 0;
  std::vector<DynNewsItem*> m_items;
  std::vector<BYTE*> m_notices;
  int m_offset = 0;
  int m_length = 1;
  int m_centring = 0;
  CBitmap m_strip;
  CDC m_stripDC;
  // The strip DC's bitmap before ours (a handle: wrapper objects of selections do not last).
  HGDIOBJ m_stripOld = nullptr;
  CString m_sectorName;
  CPtrArray m_sectorStocks;
  CWnd* m_menuButton = nullptr;
};

// Creates one ticker (docked in `parent`, or floating by the settings); `target` takes its requests
// and the clicks' actions.
CDynNewsWnd* CreateDynNewsWindow(CWnd* parent, CWnd* target, void (*captionPainter)(CDC*, CRect, int));
// Saves the settings, then deletes one ticker or, with null, all of them.
void DestroyDynNewsWindows(CDynNewsWnd* window);
void RestartDynNewsTimers(int flag);
short GetDynNewsLineHeight(CWnd* window);
// Restores the target window when it is iconic or hidden and brings it to the front.
void ActivateTargetWindow();
// Opens the notice list in the information browser on the clicked notice.
void OpenNoticeList(const BYTE* record);
// The first ticker, or null.
CDynNewsWnd* GetFirstDynNewsWindow();
// The window the tickers act on (the main window), or null.
CWnd* GetDynNewsTarget();
BOOL HasDynNewsCaptionPainter();
// Replaces the tickers' font; FALSE (and no font) when it cannot be made.
BOOL ReplaceDynNewsFont(const LOGFONTA& font);
// The pause at an item's edge, in seconds.
int ReadDynNewsPauseSeconds();
// Routines a "#" link may name: a link "#arg#N" or "#N" calls the routine registered under N
// (never an address taken from the text). 0 when N names none.
using DynNewsLinkRoutine = void (*)(LPCSTR argument);
void RegisterDynNewsLinkRoutine(long number, DynNewsLinkRoutine routine);
int RunDynNewsLinkRoutine(LPCSTR link);
// Formats one quote field of a real-time unit of `stock` (CStockInfo); unit and dec as the page gives them.
CString FormatDynNewsField(int id, const BYTE* unit, const void* stock, int priceUnit, int decimals);
