#pragma once
// The strips the information page shows beside its texts: the title strip (the titles of the
// current stock's information, a "^" tab for a title menu and a right-hand server button) and the
// text window. The tab layer's cool tab strip and the web layer's rich-text window implement these
// interfaces and are bound through TitleStripServices; until they are, the page uses the plain
// strip and text pane made here.
#include "mfc/Afx.h"

class CListBox;

// Parts of the strip a click hit.
enum : int { STRIP_HIT_NONE = -1, STRIP_HIT_TAB = 0, STRIP_GROUP_TAB = 0x1000, STRIP_RIGHT_BUTTON = 0x4000 };
// Notification codes of "TEVM_ONCHANGE_ACTIVE_TAB": a tab chosen (also from the list box), a
// click, double click, right click and right double click.
enum : int { STRIP_CHOSEN = -1, STRIP_CLICK = -2, STRIP_DBLCLK = -3, STRIP_RCLICK = -5, STRIP_RDBLCLK = -6 };

struct TitleStripHit {
  int part;   // STRIP_HIT_*
  int index;  // the tab, for STRIP_HIT_TAB
};
// The record the strip sends with "TEVM_ONCHANGE_ACTIVE_TAB" (wParam the tab index). The list box
// of the list mode sends only the first two fields, with code STRIP_CHOSEN.
struct TitleStripNotice {
  int32_t code;
  CWnd* strip;
  const TitleStripHit* hit;
};

class CTitleStrip {
 public:
  virtual ~CTitleStrip() = default;
  virtual CWnd* GetWnd() = 0;
  // Adds the fixed tabs named by the bits, each once: 0x1000 the "^" tab, 0x4000 the right button.
  virtual void AddGroupTabs(DWORD bits) = 0;
  virtual void SetItemText(int part, LPCSTR text) = 0;
  virtual void SetOptions(DWORD bits) = 0;
  virtual int GetItemCount() = 0;
  virtual void DeleteAllItems() = 0;
  // Appends a tab; data is the caller's (an information title item in the information page).
  virtual int InsertItem(LPCSTR text, void* data) = 0;
  virtual void* GetItemData(int index) = 0;
  virtual int GetCurSel() = 0;
  // -1 selects none; force sends the choice to the parent as well.
  virtual void SetCurSel(int index, BOOL force) = 0;
  // A popup of all tabs ("%i、%s", the current one checked) at the cursor; TRUE when one was chosen.
  virtual BOOL ChooseTabByMenu() = 0;
  // The size the strip needs at its width; (-1, -1) in list-box mode.
  virtual CSize GetNeededSize() = 0;
  virtual BOOL IsListMode() = 0;
  virtual void SetListMode(BOOL on) = 0;
  // The list box of the list mode (control 1001), or null.
  virtual CListBox* GetListBox() = 0;
  // The strip takes the display settings' font and colours again and repaints.
  virtual void ApplyFont() = 0;
  // Destroys the window and this object.
  virtual void Destroy() = 0;
};

class CInfoTextWindow {
 public:
  virtual ~CInfoTextWindow() = default;
  virtual CWnd* GetWnd() = 0;
  // Print (1) or screen (0) colours of the information texts.
  virtual void SetF10Colours(BOOL print) = 0;
  virtual BOOL OnPreparePrinting(CPrintInfo*) { return FALSE; }
  virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
  virtual void OnPrint(CDC*, CPrintInfo*) {}
  virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
  // Shows its own context menu at a screen point.
  virtual void ShowContextMenu(CPoint) {}
  virtual void Destroy() = 0;
};

struct TitleStripServices {
  CTitleStrip* (*createTitleStrip)(DWORD style, const RECT& rect, CWnd* parent) = nullptr;
  CInfoTextWindow* (*createInfoText)(DWORD style, CWnd* parent, UINT id) = nullptr;
};
TitleStripServices& GetTitleStripServices();

CTitleStrip* CreateTitleStrip(DWORD style, const RECT& rect, CWnd* parent);
CInfoTextWindow* CreateInfoTextWindow(DWORD style, CWnd* parent, UINT id);

// What an answer to the information page holds: nothing for it, a title list (type 0x502 that
// reads as a list of the kind) or a text (0x502 direct texts, 0x503 and 0x504), read within the
// bytes that arrived: a 32-bit length at byte 416 and the text from byte 420.
enum InfoAnswerKind { INFO_ANSWER_NONE = 0, INFO_ANSWER_LIST = 1, INFO_ANSWER_TEXT = 2 };
InfoAnswerKind ReadInfoAnswer(const BYTE* data, int received, BYTE serial, int listKind, WORD* type, CString* text);

// The display settings' information colours (83 background, 84 text, 89 selection) and font.
enum : int { INFO_BACK_COLOUR = 83, INFO_TEXT_COLOUR = 84, INFO_SELECT_COLOUR = 89, INFO_FONT = 2009 };
COLORREF GetInfoColour(int id);
CFont* GetInfoFont();
