#pragma once
// The one-line status strip at the bottom of the main window: a caption (with the information-view
// toggle), up to four rotating index groups, the market breadth of the two reference indices, the
// slot of the news ticker, the connection and prompt icons and a clock that doubles as the
// connection progress bar. The status tool bar makes it as its child 1001.
#include "app/UserDefineIndex.h"
#include "mfc/Afx.h"

struct ColorSetting;
class CAnimatedPicture;

// One displayed text of a group: the name, price, change, percentage or amount of an index.
struct StatusTextItem {
  CStockInfo stock;
  CString text;
  BYTE marker = 0;
  ColorSetting* color = nullptr;
  int reserved = 0;
};

// The twenty items, four groups of five; made on first use.
StatusTextItem* GetStatusTextItems();
// Resets the texts and names the groups by the records of the step.
void BuildStatusTextItems(int step);
// Formats the five texts of an index (name, price, change, percentage, amount) from its record.
void FormatIndexTexts(const CStockInfo& stock, const IndexQuote& quote, int priceUnit, CString texts[5]);
// The trend code of a breadth change: 1..6.
int TrendCodeOf(int newA, int newB, int newC, int oldB, int oldC);
// Formats a group from its record (null quote: the stored one); a code of no panel is ignored.
void UpdateIndexPanel(const CodeInfo* code, const IndexQuote* quote);
// Copies the items of a menu into another; popups made for the copy are added to `created`
// (emptied first when clearCreated). Futures entries of a CTevMenu source stay out unless kept.
void CopyMenuItems(CMenu* target, CMenu* source, BOOL keepFutures, CPtrArray* created, BOOL clearCreated);

class CQvStatusWnd : public CWnd {
public:
  explicit CQvStatusWnd(BYTE mode = 1);
  ~CQvStatusWnd() override;

  void UpdateBreadth(const BYTE* answer, int length);
  void SetProgress(float progress);
  void RecalcLayout();
  // The index-bar settings dialog over the bar's own settings: on OK the rotation restarts with the
  // new interval and the settings file is written. FALSE without settings or dialog.
  BOOL EditIndexSettings();
  void SendIndexRequests();
  // Re-formats every group from the records of the current step.
  void ShowCurrentStep();
  // Draws (or only measures) the items of the shown groups; returns the end x of the last group.
  int DrawStatusTextItems(CDC* dc, int left, int top, int bottom, int rightLimit, BOOL measureOnly);
  void DrawBreadthPanel(CDC* dc);
  void DrawIcons(CDC* dc);
  void DrawClockPanel(CDC* dc);
  void DrawInfoToggle(CDC* dc);
  // 0..2 for a group's name, 3 for the caption strip, -1 elsewhere.
  int HitTestIndexGroup(CPoint point);
  // Stores the height in the parent tool bar and lays out the frame's bars and this window again.
  void SetToolBarHeight(int height);

  const CRect& GetIndexArea() const { return m_indexArea; }
  const CRect& GetBreadthRect() const { return m_breadthRect; }
  const CRect& GetIconArea() const { return m_iconArea; }
  const CRect& GetClockBox() const { return m_clockBox; }
  const CRect& GetCaptionBox() const { return m_captionBox; }
  const CRect& GetToggleRect() const { return m_toggleRect; }
  const CRect& GetTickerSlot() const { return m_tickerSlot; }
  const CString& GetClockText() const { return m_clockText; }
  float GetProgress() const { return m_progress; }
  const SHORT* GetTrend(int index) const { return index == 0 ? m_trend1 : m_trend2; }
  // True once a connection of this run has gone and none has come back: the strip says so in words.
  BOOL IsConnectionLost() const { return m_bConnectionLost; }
  // Follows the sites in use; repaints when the words come or go.
  void CheckConnection();
  static const char* ConnectionLostText() { return "连接已断开"; }
  const CRect& GetLostTextBox() const { return m_lostTextBox; }

  // The ids of the two timers.
  enum : UINT_PTR { kClockTimer = 1, kRotationTimer = 2 };

protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  UINT OnGetDlgCode() { return 0; }
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  LRESULT OnCompileData(WPARAM, LPARAM) { return 0; }

  void OnConnectionClick();
  int TextWidth(CDC* dc, LPCSTR text);
  BOOL IsTickerShown();

public:
  BYTE m_mode;
  // Breadth of the two reference indices: rising, falling, A, B, C, total, previous B, previous C.
  SHORT m_stats1[8] = {};
  SHORT m_trend1[8];
  SHORT m_stats2[8] = {};
  SHORT m_trend2[8];
  CRect m_indexArea;
  CRect m_breadthRect;
  int m_breadthWidth = 125;
  CRect m_tickerSlot;
  CRect m_iconArea;
  float m_progress = -1.0f;
  CRect m_clockBox;
  UINT_PTR m_clockTimer = 0;
  UINT_PTR m_rotationTimer = 0;
  CString m_clockText;
  CRect m_captionBox;
  CRect m_toggleRect;
  CBitmap m_toggleMax;
  CBitmap m_toggleMin;
  BOOL m_bWasConnected = FALSE;
  BOOL m_bConnectionLost = FALSE;
  CRect m_lostTextBox;
};

// The group boundaries painting writes and layout, hit tests and clicks read.
struct StatusGroupBounds {
  SHORT start1 = 0, start2 = 0, start3 = 0, end = 0;
};
StatusGroupBounds& GetStatusGroupBounds();
// The status window while one exists (for the page frame's answers and the connection indicator).
CQvStatusWnd* GetStatusWindow();
