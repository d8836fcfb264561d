#pragma once
// The small floating "实时解盘" window: live commentary items pushed by the information server
// (answer 0x0A08), and the expert bar's newly answered questions, as word-wrapped white text on
// blue.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

// Items of one commentary answer the window takes at most; the rest are dropped.
constexpr int FLOAT_MAX_ITEMS = 256;
// Items the list keeps; the oldest go first beyond it.
constexpr int FLOAT_MAX_ROWS = 500;

#pragma pack(push, 1)
// The live commentary answer (0x0A08): the request head, the column, the item count, then items.
struct LiveCommentaryAnswer {
  WORD wType;
  BYTE head[14];
  WORD wColumn;
  SHORT nCount;
};
static_assert(sizeof(LiveCommentaryAnswer) == 20);
// One item: its text (zero-terminated, `wLength` bytes with the zero) follows the head.
struct CommentaryItem {
  DWORD dwDate;
  DWORD dwTime;
  char szTitle[64];
  WORD wKind;  // 1: the title only, the text is in the favourites
  WORD wLength;
};
static_assert(sizeof(CommentaryItem) == 76);
#pragma pack(pop)

struct FloatItemData {
  DWORD date = 0;
  DWORD time = 0;
  CString first;
  WORD kind = 0;
  CString second;
};

class CFloatListBox : public CListBox {
 public:
  int MeasureText(const CString& text);
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  void MeasureItem(LPMEASUREITEMSTRUCT) override {}
  int CompareItem(LPCOMPAREITEMSTRUCT) override { return 0; }
  void DeleteItem(LPDELETEITEMSTRUCT) override {}
  // The two lines of a commentary item and their height.
  void FormatCommentaryItem(const BYTE* item, CString& lineOne, CString& lineTwo, int* height);
  FloatItemData* ItemDataAt(int index) const;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnLButtonDown(UINT flags, CPoint point);
  LRESULT OnCursorOnly(WPARAM wParam, LPARAM lParam);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnContextMenu(CWnd*, CPoint) {}
  void SetCursorFor(CPoint point);
  int ItemUnder(CPoint point) const;
};

class CQvFloatWnd : public CTevBaseDialog {
  DECLARE_DYNAMIC(CQvFloatWnd)
 public:
  CQvFloatWnd(UINT templateId, CWnd* parent, CTevBaseDialog** selfSlot);
  ~CQvFloatWnd() override;

  // 1 accepted (or another type), 0 null, empty or muted.
  int AddCommentary(const BYTE* answer, int length);
  static int IsColumnShown(int column, int ignoreSwitch);
  void AddAnswer(LPCSTR name, LPCSTR question, LPCSTR expert, LPCSTR answer, LPCSTR dateTime);
  void OnItemClick(FloatItemData* data);
  // 2 close, 1 settings, 0 view, -1 none (screen point).
  int HitTestCaptionButton(CPoint screen);
  CFloatListBox* GetList() { return m_list; }
  const CString& GetTitle() const { return m_title; }
  int GetColumn() const { return m_column; }

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange*) override {}
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();
  LRESULT OnNcHitTest(CPoint point) override;
  void OnNcLButtonDown(UINT hit, CPoint point) override;
  void OnNcMouseMove(UINT hit, CPoint point);
  void OnDestroy();
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  void AddCommentaryItem(const BYTE* item);
  void TrimRows();

  CBitmap m_band;
  CRect m_margins{6, 20, 0, 0};
  CString m_title = "实时解盘";
  CFloatListBox* m_list = nullptr;
  int m_column = -1;
};
