#pragma once
// The formatting toolbar over an HTML editor: a font-name list, a font-size box and the buttons
// and menus that turn into editing commands; it mirrors the editor's state whenever the editor
// reports a change (message 0x0363, forwarded by the host dialog).
#include "mfc/Afx.h"
#include "mfc/ToolBar.h"

#include <vector>

class CHtmlEditor;
struct MenuTextItem;

enum : UINT {
  IDR_HYPER_TOOLBAR = 468,
  IDC_HYPER_FONT_NAME = 33372,
  IDC_HYPER_FONT_SIZE = 33373,
  ID_HYPER_PARAGRAPH = 33374,
  ID_HYPER_BOLD = 33375,
  ID_HYPER_ITALIC = 33376,
  ID_HYPER_UNDERLINE = 33377,
  ID_HYPER_STRIKE = 33378,
  ID_HYPER_TEXT_COLOR = 33379,
  ID_HYPER_TEXT_BACKGROUND = 33380,
  ID_HYPER_PAGE_BACKGROUND = 33381,
  ID_HYPER_REMOVE_FORMAT = 33382,
  ID_HYPER_LINK = 33383,
  ID_HYPER_TABLE_MENU = 33384,
  ID_HYPER_IMAGE = 33385,
  ID_HYPER_SPECIAL = 33386,
  ID_HYPER_ALIGN_RIGHT = 33387,
  ID_HYPER_ALIGN_CENTER = 33388,
  ID_HYPER_ALIGN_LEFT = 33389,
  ID_HYPER_ORDER_LIST = 33390,
  ID_HYPER_UNORDER_LIST = 33391,
  ID_HYPER_RULE_MENU = 33392,
  ID_HYPER_DESIGN_MODE = 33393,
  ID_HYPER_SOURCE_VIEW = 33394,
  ID_HYPER_FILE_MENU = 33395,
  ID_HYPER_UNDO = 33396,
  ID_HYPER_REDO = 33397,
  ID_HYPER_OPEN = 33398,
  ID_HYPER_SAVE = 33399,
  ID_HYPER_CUT = 33400,
  ID_HYPER_COPY = 33401,
  ID_HYPER_PASTE = 33402,
  ID_HYPER_SIZE_TIMER = 33403,
};

// The toolbar's own action codes (buttons and menu entries).
enum HyperCommand : int {
  HYPER_BOLD = 5, HYPER_ITALIC = 6, HYPER_UNDERLINE = 7, HYPER_STRIKE = 8, HYPER_TEXT_COLOR = 9,
  HYPER_TEXT_BACKGROUND = 10, HYPER_PAGE_BACKGROUND = 11, HYPER_REMOVE_FORMAT = 12, HYPER_LINK = 14,
  HYPER_TABLE = 15, HYPER_IMAGE = 16, HYPER_SPECIAL = 17, HYPER_ALIGN_RIGHT = 19, HYPER_ALIGN_CENTER = 20,
  HYPER_ALIGN_LEFT = 21, HYPER_ORDER_LIST = 22, HYPER_UNORDER_LIST = 23, HYPER_RULE = 24, HYPER_DESIGN_MODE = 26,
  HYPER_SOURCE_VIEW = 27, HYPER_UNDO = 30, HYPER_REDO = 31, HYPER_OPEN = 32, HYPER_SAVE = 33, HYPER_CUT = 34,
  HYPER_COPY = 35, HYPER_PASTE = 36,
  HYPER_INSERT_RULE = 4096, HYPER_RULE_PROPERTIES = 4097, HYPER_INSERT_TABLE = 4098, HYPER_TABLE_PROPERTIES = 4099,
  HYPER_ROW_ABOVE = 4100, HYPER_ROW_BELOW = 4101, HYPER_COLUMN_LEFT = 4102, HYPER_COLUMN_RIGHT = 4103,
  HYPER_DELETE_ROW = 4104, HYPER_DELETE_COLUMN = 4105, HYPER_SPLIT_CELL = 4106, HYPER_MERGE_CELLS = 4107,
  HYPER_CELL_BACKGROUND = 4108, HYPER_CLEAR = 4109, HYPER_LOAD = 4110, HYPER_COLOR_SETTINGS = 4111,
  HYPER_NO_BREAK = 4112, HYPER_BACK = 4113, HYPER_FORWARD = 4114, HYPER_PARAGRAPH_PROPERTIES = 4115,
  HYPER_NO_COMMAND = 0xFFFF,
};

class CHyperToolBar : public CToolBar {
  DECLARE_DYNAMIC(CHyperToolBar)
 public:
  CHyperToolBar();
  ~CHyperToolBar() override;

  // Loads the bar's buttons, builds its combos and remembers the editor and the window whose text
  // shows the document's address; false (and nothing done) when something is missing.
  BOOL Setup(int resourceId, CHtmlEditor* editor, CWnd* target);
  void SetBarFont(CFont* font, BOOL redraw);
  void SetButtonAllowed(UINT id, int allowed);
  void EnableButton(UINT id, BOOL enable);
  void OnButton(UINT id);
  void OnEditorNotify(UINT code);
  void ExecuteCommand(int command);

  void EditRuleProperties();
  void EditTableProperties();
  void InsertTable();
  void EditParagraphProperties();
  void ApplyFontName();
  void ApplyFontSize();
  void ShowColorPopup(int command, int itemIndex, COLORREF color);
  void OnMoreColors(COLORREF color);
  void ApplyColor(COLORREF color);

  // The bar's width and height for the host's layout.
  CSize LayoutSize() const { return CSize(m_layoutWidth, m_layoutHeight); }
  CComboBox& FontNameBox() { return m_fontNameBox; }
  CComboBox& FontSizeBox() { return m_fontSizeBox; }
  CString ColorText(int command) const;
  COLORREF ColorValue(int command) const;
  int PendingColorCommand() const { return m_pendingColor; }
  CWnd* ColorPopup() const { return m_palette; }
  int LastViewMode() const { return m_lastViewMode; }

 protected:
  DECLARE_MESSAGE_MAP()
  void OnFontNameChange();
  void OnFontSizeEdit();
  void OnTimer(UINT_PTR id);
  LRESULT OnPaletteColor(WPARAM wParam, LPARAM lParam);
  LRESULT OnPaletteMoreColors(WPARAM wParam, LPARAM lParam);
  void OnDestroy();

  // The editor's error box over its parent window.
  void ShowError(LPCSTR text);
  // Runs an MSHTML command with a value; false when the editor refused it.
  BOOL Exec(int command, LPCSTR text = nullptr, int showUI = 0);
  int ShowMenu(const MenuTextItem* rows, int count);
  void DestroyPalette();
  // The table commands on the cell of the selection.
  void EditCurrentCell(int command);

  struct ButtonEntry {
    int index, id, style, image;
  };
  static_assert(sizeof(ButtonEntry) == 16);
  static constexpr int kCheckCount = 11;

  CMap<UINT, UINT, int, int> m_allowed;
  int m_layoutWidth = 0, m_layoutHeight = 0, m_lastItem = 0;
  int m_resourceId = -1;
  CWnd* m_target = nullptr;
  CHtmlEditor* m_editor = nullptr;
  int m_lastViewMode = 0;
  CComboBox m_fontNameBox;
  CComboBox m_fontSizeBox;
  int m_setupComplete = 0;
  CFont* m_font = nullptr;
  std::vector<ButtonEntry> m_buttons;
  CString m_colorTexts[4];
  COLORREF m_colors[4];
  int m_pendingColor = HYPER_NO_COMMAND;
  CWnd* m_palette = nullptr;
  int m_checked[kCheckCount];  // -1: not yet sent
  CString m_valueTexts[2];
  BOOL m_showingState = FALSE;  // the bar itself is changing the combos: their notices are not the user's
};

// "#RRGGBB" of a colour, two upper-case hexadecimal digits each.
CString FormatHtmlColor(COLORREF color);
// Registers the toolbar resource 468 and its image strip unless the tables hold them.
void RegisterHyperToolBarResource();
