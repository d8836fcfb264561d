/*
 * Builds a formatting toolbar for an HTML editor, turns clicks and combo changes into editor
 * commands, and keeps the buttons and combos in step with the document. Setup has to succeed
 * first: it lays out the items, creates the combos and stores the editor that commands run on. A
 * click enters at OnButton, whose table row leads to a menu, a colour choice or straight to
 * ExecuteCommand. There plain commands go through kExecRows and the rest through a switch. State
 * flows back through OnEditorNotify. A colour picked in the palette arrives later as a message, so
 * m_pendingColor holds the command it belongs to.
 */
#include "info/editor/HyperToolBar.h"

#include "globals/EditorMenus.h"
#include "globals/Tables.h"
#include "info/editor/HtmlClipboard.h"
#include "info/editor/HtmlEditor.h"
#include "info/editor/HyperProperties.h"
#include "mfc/ColorDialog.h"
#include "uikit/SettingsListBox.h"

#include <iterator>

namespace hypertoolbar {

// Setup turns these into the toolbar styles: kGap becomes a separator, kCheck a button that stays
// down when pressed, kPush a plain button.
enum ButtonStyle { kPush = 0, kGap = 1, kCheck = 2 };

// The position of a row is its item index on the bar, and other code relies on it: colorItem in
// kButtonActions, the combo places 0 and 1, and m_lastItem. Inserting or moving a row means
// adjusting those too.
struct ButtonRow {
  int id, style, image;
};
// Bar order: the two combos' places, then the buttons with their images (gaps: their width).
const ButtonRow kButtonRows[37] = {
    {IDC_HYPER_FONT_NAME, kGap, 150}, {IDC_HYPER_FONT_SIZE, kGap, 45}, {0, kGap, 5},
    {ID_HYPER_PARAGRAPH, kPush, 2},   {0, kGap, 5},                     {ID_HYPER_BOLD, kCheck, 3},
    {ID_HYPER_ITALIC, kCheck, 4},     {ID_HYPER_UNDERLINE, kCheck, 5},  {ID_HYPER_STRIKE, kCheck, 6},
    {ID_HYPER_TEXT_COLOR, kPush, 7},  {ID_HYPER_TEXT_BACKGROUND, kPush, 8}, {ID_HYPER_PAGE_BACKGROUND, kPush, 9},
    {ID_HYPER_REMOVE_FORMAT, kPush, 10}, {0, kGap, 5},                  {ID_HYPER_LINK, kPush, 11},
    {ID_HYPER_IMAGE, kPush, 12},      {ID_HYPER_TABLE_MENU, kPush, 13}, {ID_HYPER_SPECIAL, kPush, 14},
    {0, kGap, 5},                     {ID_HYPER_ALIGN_LEFT, kCheck, 15}, {ID_HYPER_ALIGN_CENTER, kCheck, 16},
    {ID_HYPER_ALIGN_RIGHT, kCheck, 17}, {ID_HYPER_ORDER_LIST, kCheck, 18}, {ID_HYPER_UNORDER_LIST, kCheck, 19},
    {ID_HYPER_RULE_MENU, kPush, 20},  {0, kGap, 5},                     {ID_HYPER_DESIGN_MODE, kCheck, 21},
    {ID_HYPER_SOURCE_VIEW, kCheck, 22}, {ID_HYPER_FILE_MENU, kPush, 23}, {0, kGap, 5},
    {ID_HYPER_UNDO, kPush, 24},       {ID_HYPER_REDO, kPush, 25},       {ID_HYPER_OPEN, kPush, 26},
    {ID_HYPER_SAVE, kPush, 27},       {ID_HYPER_CUT, kPush, 28},        {ID_HYPER_COPY, kPush, 29},
    {ID_HYPER_PASTE, kPush, 30},
};

// Buttons whose latched command state shows as pressed.
struct CheckRow {
  UINT id;
  int command;
};
// Row i belongs to m_checked[i], and OnEditorNotify walks kCheckCount rows, so the table and that
// constant have to stay at the same size, 11.
const CheckRow kCheckRows[11] = {
    {ID_HYPER_SOURCE_VIEW, 2139}, {ID_HYPER_DESIGN_MODE, 2127}, {ID_HYPER_BOLD, 52},
    {ID_HYPER_ITALIC, 56},        {ID_HYPER_UNDERLINE, 63},     {ID_HYPER_STRIKE, 91},
    {ID_HYPER_ALIGN_LEFT, 59},    {ID_HYPER_ALIGN_CENTER, 57},  {ID_HYPER_ALIGN_RIGHT, 60},
    {ID_HYPER_ORDER_LIST, 2184},  {ID_HYPER_UNORDER_LIST, 2185},
};

// What a button does: an action code, a colour command at a bar place, or a menu.
struct ButtonAction {
  UINT id;
  // Stays 0 for menu buttons, where the chosen menu entry supplies the action code instead.
  int command;
  int colorItem;  // -1: not a colour button
  int menu;       // 0: none; else the menu button's id
};
// The colour places 9, 10 and 11 are indexes into kButtonRows: counting from 0 with the gaps
// included, the text colour button is item 9. OnButton takes the first row whose id matches, and a
// button without a row does nothing.
const ButtonAction kButtonActions[] = {
    {ID_HYPER_PARAGRAPH, 0, -1, ID_HYPER_PARAGRAPH},
    {ID_HYPER_BOLD, HYPER_BOLD, -1, 0},
    {ID_HYPER_ITALIC, HYPER_ITALIC, -1, 0},
    {ID_HYPER_UNDERLINE, HYPER_UNDERLINE, -1, 0},
    {ID_HYPER_STRIKE, HYPER_STRIKE, -1, 0},
    {ID_HYPER_TEXT_COLOR, HYPER_TEXT_COLOR, 9, 0},
    {ID_HYPER_TEXT_BACKGROUND, HYPER_TEXT_BACKGROUND, 10, 0},
    {ID_HYPER_PAGE_BACKGROUND, HYPER_PAGE_BACKGROUND, 11, 0},
    {ID_HYPER_REMOVE_FORMAT, HYPER_REMOVE_FORMAT, -1, 0},
    {ID_HYPER_LINK, HYPER_LINK, -1, 0},
    {ID_HYPER_IMAGE, HYPER_IMAGE, -1, 0},
    {ID_HYPER_TABLE_MENU, 0, -1, ID_HYPER_TABLE_MENU},
    {ID_HYPER_SPECIAL, HYPER_SPECIAL, -1, 0},
    {ID_HYPER_ALIGN_LEFT, HYPER_ALIGN_LEFT, -1, 0},
    {ID_HYPER_ALIGN_CENTER, HYPER_ALIGN_CENTER, -1, 0},
    {ID_HYPER_ALIGN_RIGHT, HYPER_ALIGN_RIGHT, -1, 0},
    {ID_HYPER_ORDER_LIST, HYPER_ORDER_LIST, -1, 0},
    {ID_HYPER_UNORDER_LIST, HYPER_UNORDER_LIST, -1, 0},
    {ID_HYPER_RULE_MENU, 0, -1, ID_HYPER_RULE_MENU},
    {ID_HYPER_DESIGN_MODE, HYPER_DESIGN_MODE, -1, 0},
    {ID_HYPER_SOURCE_VIEW, HYPER_SOURCE_VIEW, -1, 0},
    {ID_HYPER_FILE_MENU, 0, -1, ID_HYPER_FILE_MENU},
    {ID_HYPER_UNDO, HYPER_UNDO, -1, 0},
    {ID_HYPER_REDO, HYPER_REDO, -1, 0},
    {ID_HYPER_OPEN, HYPER_OPEN, -1, 0},
    {ID_HYPER_SAVE, HYPER_SAVE, -1, 0},
    {ID_HYPER_CUT, HYPER_CUT, -1, 0},
    {ID_HYPER_COPY, HYPER_COPY, -1, 0},
    {ID_HYPER_PASTE, HYPER_PASTE, -1, 0},
};

// Plain commands: action code, MSHTML command.
struct ExecRow {
  // The second number goes to the editor unchanged through Exec.
  int command, mshtml;
};
// ExecuteCommand searches this table before its switch, so a code listed here never reaches a case
// there. HYPER_RULE and HYPER_INSERT_RULE share 2150 because both insert the same line.
const ExecRow kExecRows[] = {
    {HYPER_BOLD, 52},          {HYPER_ITALIC, 56},        {HYPER_UNDERLINE, 63},   {HYPER_STRIKE, 91},
    {HYPER_REMOVE_FORMAT, 2230}, {HYPER_LINK, 2124},      {HYPER_IMAGE, 2168},     {HYPER_ALIGN_RIGHT, 60},
    {HYPER_ALIGN_CENTER, 57},  {HYPER_ALIGN_LEFT, 59},    {HYPER_ORDER_LIST, 2184}, {HYPER_UNORDER_LIST, 2185},
    {HYPER_RULE, 2150},        {HYPER_INSERT_RULE, 2150}, {HYPER_UNDO, 43},        {HYPER_REDO, 29},
    {HYPER_OPEN, 2000},        {HYPER_CUT, 16},           {HYPER_PASTE, 26},
};

constexpr char kInvalidForFunction[] = "The selection or cursor position is invalid for this function!";
constexpr char kInvalid[] = "The selection or cursor position is invalid!";

// Gives the index shared by m_colors, m_colorTexts and the constructor's default lists, or -1 for
// a command that carries no colour. A new slot needs all of those extended together.
int ColorSlot(int command) {
  switch (command) {
    case HYPER_TEXT_COLOR: return 0;
    case HYPER_TEXT_BACKGROUND: return 1;
    case HYPER_PAGE_BACKGROUND: return 2;
    case HYPER_CELL_BACKGROUND: return 3;
    default: return -1;
  }
}

// Called by EnumFontFamilies for each installed family, with the combo passed through data. Only
// names that are also in g_EditorFontNames get in, and the exact search keeps a name from being
// added twice. Returning 1 keeps the enumeration going; 0 would end it at the first font.
int CALLBACK AddEditorFont(const LOGFONT* font, const TEXTMETRIC*, DWORD, LPARAM data) {
  auto* box = reinterpret_cast<CComboBox*>(data);
  for (const CString& name : g_EditorFontNames)
    if (name == font->lfFaceName && box->FindStringExact(-1, name) < 0) box->AddString(name);
  return 1;
}

}  // namespace hypertoolbar

// The width 2 in the format pads with blanks, which are then turned into zeros: RGB(255, 10, 0)
// first gives "#FF A 0" and then "#FF0A00".
CString FormatHtmlColor(COLORREF color) {
  CString text;
  text.Format("#%2X%2X%2X", GetRValue(color), GetGValue(color), GetBValue(color));
  text.Replace(' ', '0');
  return text;
}

// All three notices of the size box lead to one handler, so picking, typing and closing the list
// behave alike. The palette's messages WM_USER + 220 and + 221 both deliver a finished colour,
// while + 222 asks for the full colour dialog.
IMPLEMENT_DYNAMIC(CHyperToolBar, CToolBar)

BEGIN_MESSAGE_MAP(CHyperToolBar, CToolBar)
ON_CBN_SELCHANGE(IDC_HYPER_FONT_NAME, OnFontNameChange)
ON_CBN_SELCHANGE(IDC_HYPER_FONT_SIZE, OnFontSizeEdit)
ON_CBN_EDITCHANGE(IDC_HYPER_FONT_SIZE, OnFontSizeEdit)
ON_CBN_CLOSEUP(IDC_HYPER_FONT_SIZE, OnFontSizeEdit)
ON_WM_TIMER()
ON_MESSAGE(WM_USER + 220, OnPaletteColor)
ON_MESSAGE(WM_USER + 221, OnPaletteColor)
ON_MESSAGE(WM_USER + 222, OnPaletteMoreColors)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CHyperToolBar::CHyperToolBar() {
  // The two lists run in ColorSlot order and describe the same colours: the text goes into the
  // document, the number preselects the colour in the palette. A text such as "red" lasts until
  // the user picks a colour, which replaces it with the "#RRGGBB" form.
  static const char* const kTexts[4] = {"red", "#AAFFBB", "#FFDDAA", "#CC8855"};
  static const COLORREF kValues[4] = {RGB(255, 0, 0), RGB(0xAA, 0xFF, 0xBB), RGB(0xFF, 0xDD, 0xAA), RGB(0xCC, 0x88, 0x55)};
  for (int i = 0; i < 4; ++i) {
    m_colorTexts[i] = kTexts[i];
    m_colors[i] = kValues[i];
  }
  // Neither 0 nor 1, so the first state notice differs from every entry and sends each check
  // button its real state.
  for (int& state : m_checked) state = -1;
}

CHyperToolBar::~CHyperToolBar() { DestroyPalette(); }

// An empty string comes back for a command without a colour slot.
CString CHyperToolBar::ColorText(int command) const {
  const int slot = hypertoolbar::ColorSlot(command);
  return slot < 0 ? CString() : m_colorTexts[slot];
}

// Returns 0, which is also black, for a command without a slot, so the result alone cannot tell
// the two apart.
COLORREF CHyperToolBar::ColorValue(int command) const {
  const int slot = hypertoolbar::ColorSlot(command);
  return slot < 0 ? 0 : m_colors[slot];
}

// The toolbar window must already exist, because the buttons are loaded into it and the combos
// become its children. The editor and target are kept as plain pointers that the bar does not
// delete, so they have to stay valid while the bar uses them.
BOOL CHyperToolBar::Setup(int resourceId, CHtmlEditor* editor, CWnd* target) {
  if (resourceId == -1 || editor == nullptr || target == nullptr || !::IsWindow(m_hWnd) || !::IsWindow(target->m_hWnd))
    return FALSE;
  // Has to come before LoadToolBar, which looks the resource up by its number.
  if (resourceId == (int)IDR_HYPER_TOOLBAR) RegisterHyperToolBarResource();
  m_resourceId = resourceId;
  if (!LoadToolBar((UINT)resourceId)) return FALSE;
  // A font given earlier through SetBarFont is kept; otherwise the bar's current font is taken for
  // the combos.
  if (m_font == nullptr) m_font = CFont::FromHandle((HFONT)SendMessage(WM_GETFONT));
  m_editor = editor;
  m_target = target;

  m_buttons.clear();
  for (int i = 0; i < (int)std::size(hypertoolbar::kButtonRows); ++i) {
    const hypertoolbar::ButtonRow& row = hypertoolbar::kButtonRows[i];
    m_buttons.push_back({i, row.id, row.style, row.image});
    const UINT style = row.style == hypertoolbar::kGap ? TBBS_SEPARATOR
                       : row.style == hypertoolbar::kCheck ? TBBS_CHECKBOX
                                                           : TBBS_BUTTON;
    // This rewrites items that already exist, so the loaded resource must bring at least as many
    // as kButtonRows has rows. For a separator the last argument is its width in pixels, which is
    // how items 0 and 1 reserve 150 and 45 pixels for the combos.
    SetButtonInfo(i, (UINT)row.id, style, row.image);
  }

  // Every real button starts out permitted, then three are held back below. EnableButton consults
  // this map, so a button marked 0 stays grey whatever the view mode is, until SetButtonAllowed
  // changes it.
  m_allowed.RemoveAll();
  for (const hypertoolbar::ButtonRow& row : hypertoolbar::kButtonRows)
    if (row.style != hypertoolbar::kGap) m_allowed.SetAt((UINT)row.id, 1);
  // The paragraph menu acts like every formatting button (in design mode; its command tells a
  // caret outside a paragraph): kept off for good it left the paragraph dialog out of reach.
  for (UINT id : {ID_HYPER_SPECIAL, ID_HYPER_SOURCE_VIEW, ID_HYPER_FILE_MENU}) m_allowed.SetAt(id, 0);

  CRect item;
  GetItemRect(0, item);
  // The height given to a drop-down combo includes its opened list, so without these 200 pixels
  // there would be little or no list to see.
  item.bottom += 200;
  m_fontNameBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT | CBS_AUTOHSCROLL, item, this,
                       IDC_HYPER_FONT_NAME);
  if (m_font) m_fontNameBox.SetFont(m_font);
  {
    CClientDC dc(this);
    ::EnumFontFamilies(dc.m_hDC, nullptr, hypertoolbar::AddEditorFont, (LPARAM)&m_fontNameBox);
  }
  // While the flag is set, the combo handlers ignore notices. Without it, showing the default
  // could be taken for a user's choice and sent to the document.
  m_showingState = TRUE;
  m_fontNameBox.SelectString(-1, "宋体");
  m_showingState = FALSE;

  GetItemRect(1, item);
  item.bottom += 200;
  m_fontSizeBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, item, this, IDC_HYPER_FONT_SIZE);
  if (m_font) m_fontSizeBox.SetFont(m_font);
  // A blank entry that stands for no size: ApplyFontSize reads it as 0 and leaves the document
  // alone.
  m_fontSizeBox.AddString(" ");
  CString size;
  for (int n = 5; n <= 18; ++n) {
    size.Format("%d", n);
    m_fontSizeBox.AddString(size);
  }
  for (int n : {20, 22, 24, 26, 28, 30, 32, 34, 36, 40, 45}) {
    size.Format("%d", n);
    m_fontSizeBox.AddString(size);
  }
  m_showingState = TRUE;
  m_fontSizeBox.SelectString(-1, "16");
  m_showingState = FALSE;

  // Index of the last row of kButtonRows (37 rows, 0 to 36). Its right edge gives the width of the
  // whole bar, so this has to follow when rows are added.
  m_lastItem = 36;
  GetItemRect(m_lastItem, item);
  m_layoutWidth = item.right + 12;
  m_layoutHeight = 26;
  // Set last, when both combos exist, because SetBarFont uses it to decide whether they can be
  // given a font.
  m_setupComplete = 1;
  return TRUE;
}

// The pointer is stored, not the font itself, so the caller must keep the font alive as long as
// the bar uses it. Before Setup only the bar's own font changes, and Setup later hands the stored
// one to the combos.
void CHyperToolBar::SetBarFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, (WPARAM)(font ? font->m_hObject : nullptr), redraw);
  m_font = font;
  if (m_setupComplete && font) {
    m_fontNameBox.SetFont(font, TRUE);
    m_fontSizeBox.SetFont(font, TRUE);
  }
}

// Changes only the map. The button itself follows at the next EnableButton for this id, which
// OnEditorNotify calls only when the view mode changes.
void CHyperToolBar::SetButtonAllowed(UINT id, int allowed) { m_allowed.SetAt(id, allowed); }

// A button is enabled only if both the caller and m_allowed agree. An id missing from the map
// counts as permitted.
void CHyperToolBar::EnableButton(UINT id, BOOL enable) {
  int allowed = 1;
  if (m_allowed.Lookup(id, allowed)) enable = enable && allowed;
  SendMessage(TB_ENABLEBUTTON, id, MAKELPARAM(enable ? 1 : 0, 0));
}

// Expects a button id, not an action code; ids outside the bar's button range are ignored. Colour
// buttons are tested first, then direct commands, and what remains opens a menu whose choice is
// run as a command.
void CHyperToolBar::OnButton(UINT id) {
  if (id < ID_HYPER_PARAGRAPH || id > ID_HYPER_PASTE) return;
  for (const hypertoolbar::ButtonAction& action : hypertoolbar::kButtonActions) {
    if (action.id != id) continue;
    if (action.colorItem >= 0) {
      ShowColorPopup(action.command, action.colorItem, ColorValue(action.command));
      return;
    }
    if (action.menu == 0) {
      ExecuteCommand(action.command);
      return;
    }
    int chosen = 0;
    switch (action.menu) {
      case ID_HYPER_PARAGRAPH: chosen = ShowMenu(g_ParagraphMenuItems, (int)std::size(g_ParagraphMenuItems)); break;
      case ID_HYPER_RULE_MENU: chosen = ShowMenu(g_HorzLineMenuItems, (int)std::size(g_HorzLineMenuItems)); break;
      case ID_HYPER_TABLE_MENU:
        chosen = ShowMenu(g_TableMenuItems, (int)std::size(g_TableMenuItems));
        // The table's colour entry opens the colour choice at the table button.
        if (chosen == HYPER_CELL_BACKGROUND) {
          // Returns here because the command must wait for a colour. ApplyColor runs it once one
          // has been picked.
          ShowColorPopup(HYPER_CELL_BACKGROUND, 15, ColorValue(HYPER_CELL_BACKGROUND));
          return;
        }
        break;
      case ID_HYPER_FILE_MENU: {
        // The menu depends on the view: 2127 is design mode and 2126 browsing. Without an editor
        // the mode is 0, which takes the last branch and offers nothing.
        const int mode = m_editor ? m_editor->GetViewMode() : 0;
        if (mode == 2127)
          chosen = ShowMenu(g_FileEditMenuItems, (int)std::size(g_FileEditMenuItems));
        else if (mode == 2126)
          chosen = ShowMenu(g_BrowseMenuItems, (int)std::size(g_BrowseMenuItems));
        else
          chosen = ShowMenu(nullptr, 0);  // source view: nothing to offer
        break;
      }
      default: break;
    }
    // 0 means the menu was closed without a choice, or had nothing to show.
    if (chosen != 0) ExecuteCommand(chosen);
    return;
  }
}

// Opens the menu at the mouse pointer and waits for the choice. TPM_RETURNCMD returns the entry's
// id directly and TPM_NONOTIFY keeps the window from getting a command message as well, so the
// caller runs the action just once.
int CHyperToolBar::ShowMenu(const MenuTextItem* rows, int count) {
  HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return 0;
  int chosen = 0;
  if (InsertMenuTextItems(menu, rows, count) > 0) {
    CPoint at;
    ::GetCursorPos(&at);
    chosen = (int)::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
  }
  ::DestroyMenu(menu);
  return chosen;
}

// Each kind of notice has its own job: a state change refreshes the bar, a finished load sets the
// default look, and a new address goes to the target window's text.
void CHyperToolBar::OnEditorNotify(UINT code) {
  if (m_editor == nullptr) return;
  switch (code) {
    case HTML_EDITOR_STATE_CHANGED: {
      const int mode = m_editor->GetViewMode();
      // Buttons and combos are enabled or greyed only when the mode changes. m_lastViewMode starts
      // at 0, so the first notice in design mode (2127) already counts as a change.
      if (mode != m_lastViewMode) {
        m_lastViewMode = mode;
        const BOOL design = mode == 2127;
        if (::IsWindow(m_fontNameBox.m_hWnd)) m_fontNameBox.EnableWindow(design);
        if (::IsWindow(m_fontSizeBox.m_hWnd)) m_fontSizeBox.EnableWindow(design);
        // This loop and the one for undo to paste run over consecutive ids, so they depend on the
        // numbering in the header. The ids between them are listed by name because the mode
        // buttons and the file menu follow other rules.
        for (UINT id = ID_HYPER_PARAGRAPH; id <= ID_HYPER_LINK; ++id) EnableButton(id, design);
        for (UINT id : {ID_HYPER_IMAGE, ID_HYPER_TABLE_MENU, ID_HYPER_SPECIAL, ID_HYPER_ALIGN_LEFT, ID_HYPER_ALIGN_CENTER,
                        ID_HYPER_ALIGN_RIGHT, ID_HYPER_ORDER_LIST, ID_HYPER_UNORDER_LIST, ID_HYPER_RULE_MENU})
          EnableButton(id, design);
        for (UINT id = ID_HYPER_UNDO; id <= ID_HYPER_PASTE; ++id) EnableButton(id, design);
        EnableButton(ID_HYPER_FILE_MENU, TRUE);
        EnableButton(ID_HYPER_SOURCE_VIEW, TRUE);
        // In source view (2139) the design button is greyed, so the user has to leave source view
        // before switching design mode.
        EnableButton(ID_HYPER_DESIGN_MODE, mode != 2139);
      }
      for (int i = 0; i < kCheckCount; ++i) {
        // Bit 4 of the command status is the latched flag, meaning the format is on at the
        // selection. A button is sent a message only when its state differs from the last one
        // sent, which saves traffic as the caret moves.
        const int latched = (m_editor->QueryViewCommand(hypertoolbar::kCheckRows[i].command) & 4) ? 1 : 0;
        if (latched == m_checked[i]) continue;
        m_checked[i] = latched;
        SendMessage(TB_CHECKBUTTON, hypertoolbar::kCheckRows[i].id, MAKELPARAM(latched, 0));
      }
      if (mode == 2127) {
        CString text;
        // The list is left alone while it is dropped down, so the user's choice is not moved under
        // the mouse. The remembered text is not updated then either, so the next notice tries
        // again.
        if (m_editor->QueryCommandText(18, text) && !text.IsEmpty() && text != m_valueTexts[0] &&
            ::IsWindow(m_fontNameBox.m_hWnd) && !m_fontNameBox.GetDroppedState()) {
          m_valueTexts[0] = text;
          m_showingState = TRUE;
          m_fontNameBox.SelectString(-1, text);
          m_showingState = FALSE;
        }
        text.Empty();
        if (m_editor->QueryCommandText(5005, text) && !text.IsEmpty() && text != m_valueTexts[1] &&
            ::IsWindow(m_fontSizeBox.m_hWnd) && !m_fontSizeBox.GetDroppedState()) {
          m_valueTexts[1] = text;
          m_showingState = TRUE;
          // Sets the text rather than selecting an entry, so a size that is not in the list can be
          // shown too.
          m_fontSizeBox.SetWindowText(text);
          m_showingState = FALSE;
        }
      }
      break;
    }
    case HTML_EDITOR_LOADED: {
      // The item's default look: 16-pixel 宋体 in the body and in tables, and small page margins.
      CHtmlDocument& document = m_editor->Document();
      document.SetStyleRule("BODY", 5, "16");
      document.SetStyleRule("TABLE", 5, "16");
      document.SetStyleRule("BODY", 6, "宋体");
      document.SetStyleRule("TABLE", 6, "宋体");
      CHtmlElement body = document.GetBody(0);
      if (body.IsValid()) {
        body.SetAttribute("topMargin", "2");
        body.SetAttribute("leftMargin", "3");
      }
      break;
    }
    case HTML_EDITOR_ADDRESS_CHANGED:
      if (m_target && ::IsWindow(m_target->m_hWnd)) m_target->SetWindowText(UrlDecode(m_editor->Document().GetUrl()));
      break;
    default: break;
  }
}

void CHyperToolBar::ShowError(LPCSTR text) {
  CWnd* owner = m_editor ? m_editor->GetParentWindow() : nullptr;
  ::MessageBox(owner ? owner->m_hWnd : m_hWnd, text, "Error", MB_ICONERROR);
}

// Having no editor gives the same false as a refused command.
BOOL CHyperToolBar::Exec(int command, LPCSTR text, int showUI) {
  return m_editor && m_editor->ExecCommandText(command, text, showUI);
}

// Takes a HYPER_ action code, not a button id. Codes found in neither the table nor the switch,
// such as HYPER_SPECIAL, do nothing.
void CHyperToolBar::ExecuteCommand(int command) {
  if (m_editor == nullptr) return;
  for (const hypertoolbar::ExecRow& row : hypertoolbar::kExecRows) {
    if (row.command != command) continue;
    // The link and picture buttons carry no address: the document asks the user for one (told not
    // to prompt, it would refuse every press).
    const int ask = row.mshtml == 2124 || row.mshtml == 2168 ? 1 : 0;
    if (!Exec(row.mshtml, nullptr, ask)) ShowError(hypertoolbar::kInvalidForFunction);
    return;
  }
  switch (command) {
    case HYPER_TEXT_COLOR:
    case HYPER_TEXT_BACKGROUND:
      // The colour is read from its slot, so ApplyColor has to store a new one before it calls
      // here.
      if (!Exec(command == HYPER_TEXT_COLOR ? 55 : 51, ColorText(command))) ShowError(hypertoolbar::kInvalidForFunction);
      break;
    case HYPER_PAGE_BACKGROUND: {
      CHtmlElement body = m_editor->Document().GetBody(1);
      if (body.IsValid()) body.SetAttribute("bgcolor", ColorText(command));
      break;
    }
    case HYPER_TABLE:
    case HYPER_INSERT_TABLE: InsertTable(); break;
    case HYPER_DESIGN_MODE:
    case HYPER_SOURCE_VIEW:
      // A check button flips itself when clicked, before its command is handled. So the buttons
      // already show the wanted state and both are read here, instead of toggling the editor's
      // current mode.
      m_editor->SetViewMode((int)SendMessage(TB_ISBUTTONCHECKED, ID_HYPER_SOURCE_VIEW) ? 1 : 0,
                            (int)SendMessage(TB_ISBUTTONCHECKED, ID_HYPER_DESIGN_MODE) ? 1 : 0);
      break;
    case HYPER_SAVE:
      // Runs before saving so that the file receives the tidied document.
      m_editor->Document().CleanUp();
      m_editor->SaveToFile();
      break;
    case HYPER_COPY: m_editor->CopySelection(); break;
    case HYPER_RULE_PROPERTIES: EditRuleProperties(); break;
    case HYPER_TABLE_PROPERTIES: EditTableProperties(); break;
    case HYPER_ROW_ABOVE:
    case HYPER_ROW_BELOW: m_editor->Document().InsertRow(command == HYPER_ROW_BELOW ? 1 : 0); break;
    case HYPER_COLUMN_LEFT:
    case HYPER_COLUMN_RIGHT: m_editor->Document().InsertColumn(command == HYPER_COLUMN_RIGHT ? 1 : 0); break;
    case HYPER_DELETE_ROW:
    case HYPER_DELETE_COLUMN:
    case HYPER_SPLIT_CELL:
    case HYPER_MERGE_CELLS:
    case HYPER_CELL_BACKGROUND: EditCurrentCell(command); break;
    case HYPER_CLEAR: m_editor->LoadInitialDocument(); break;
    case HYPER_NO_BREAK:
      if (!m_editor->Document().WrapSelection("<Nobr>", "</Nobr>")) ShowError(hypertoolbar::kInvalidForFunction);
      break;
    case HYPER_BACK: m_editor->GoBack(); break;
    case HYPER_FORWARD: m_editor->GoForward(); break;
    case HYPER_PARAGRAPH_PROPERTIES: EditParagraphProperties(); break;
    default: break;  // no action
  }
}

// The editor must be set; ExecuteCommand has checked that. Row and column positions come from the
// cell, while the table does the deleting; splitting, merging and colouring act on the cell
// itself.
void CHyperToolBar::EditCurrentCell(int command) {
  // The selection names the cell (a missing or many-cell selection is told by the document).
  CHtmlTableCell cell = m_editor->Document().GetSelectedCell();
  if (!cell.IsValid()) return;
  CHtmlTable table = cell.GetTable();
  table.SetMessageWindow(m_editor->GetParentWindow());
  if (!table.IsValid()) return;
  switch (command) {
    case HYPER_DELETE_ROW: table.DeleteRow(cell.GetRowIndex()); break;
    case HYPER_DELETE_COLUMN: table.DeleteColumn(cell.GetColumn()); break;
    case HYPER_SPLIT_CELL: cell.SplitCell(); break;
    case HYPER_MERGE_CELLS:
      if (cell.MergeRight() == 0) ShowError("You can only combine cells which have a right neighbour.");
      break;
    case HYPER_CELL_BACKGROUND: cell.SetBackgroundColor(ColorText(HYPER_CELL_BACKGROUND)); break;
    default: break;
  }
}

// Reads the line's values into the dialog and writes them back only on OK. The property numbers
// have to match in both directions: 0 is the colour, 1 the size and 2 the width.
void CHyperToolBar::EditRuleProperties() {
  CHtmlRule rule(m_editor->Document().GetSelectedElement(TRUE).GetNode());
  if (!rule.IsValid()) {
    ShowError("Please select a <HR> element. (horizontal line)");
    return;
  }
  CHyperHrProperties dialog(this);
  dialog.m_width = rule.GetProperty(2);
  dialog.m_color = rule.GetProperty(0);
  dialog.m_size = rule.GetProperty(1);
  dialog.m_shade = rule.IsShaded() ? 0 : 1;
  if (dialog.DoModal() != IDOK) return;
  rule.SetProperty(0, dialog.m_color);
  rule.SetProperty(2, dialog.m_width);
  rule.SetProperty(1, dialog.m_size);
  // "阴影" (the first entry) is a shaded rule, "无阴影" a flat one, in both directions.
  rule.SetShaded(dialog.m_shade == 0);
}

void CHyperToolBar::EditTableProperties() {
  // The caret may be deep inside a cell, so the search climbs from the selected element to the
  // table around it.
  CHtmlTable table(m_editor->Document().GetSelectedElement(TRUE).FindAncestor("TABLE").GetNode());
  if (!table.IsValid()) {
    ShowError("Please set the cursor into a table!");
    return;
  }
  table.SetMessageWindow(m_editor->GetParentWindow());
  CHyperTableProperties dialog(this);
  // Row and column counts are only shown here; nothing is read back from them after the dialog.
  dialog.m_rows.Format("%u", (unsigned)table.GetRowCount());
  dialog.m_columns.Format("%u", (unsigned)table.GetColumnCount());
  dialog.m_rules = table.GetRules();
  dialog.m_backgroundColor = table.GetBackgroundColor();
  dialog.m_borderColor = table.GetBorderColor();
  dialog.m_borderWidth = table.GetBorder();
  dialog.m_cellSpacing = table.GetCellSpacing();
  dialog.m_cellPadding = table.GetCellPadding();
  CHtmlStyle style = table.GetStyle();
  dialog.m_width = style.GetProperty(7);
  // The dialog works with bare numbers. A width of "200px" is shown as "200" and gets its unit
  // back after OK, while "50%" passes through unchanged both ways and an empty field stays empty.
  dialog.m_width.Replace("px", "");
  dialog.m_height = style.GetProperty(8);
  dialog.m_height.Replace("px", "");
  if (dialog.DoModal() != IDOK) return;
  table.SetRules(dialog.m_rules);
  table.SetBackgroundColor(dialog.m_backgroundColor);
  table.SetBorderColor(dialog.m_borderColor);
  table.SetBorder(dialog.m_borderWidth);
  table.SetCellSpacing(dialog.m_cellSpacing);
  table.SetCellPadding(dialog.m_cellPadding);
  for (CString* size : {&dialog.m_width, &dialog.m_height})
    if (!size->IsEmpty() && size->Find('%') < 0) *size += "px";
  style.SetProperty(7, dialog.m_width);
  style.SetProperty(8, dialog.m_height);
}

// Uses the same dialog as the table properties, but with the row and column fields open for input.
// If no HTML results, the document is left untouched.
void CHyperToolBar::InsertTable() {
  CHyperTableProperties dialog(this);
  dialog.m_sizeEditable = 1;
  if (dialog.DoModal() != IDOK) return;
  const CString html = MakeNewTableHtml(dialog);
  if (html.IsEmpty()) return;
  m_editor->Document().PasteHtml(html);
  m_editor->Document().CleanUp();
}

void CHyperToolBar::EditParagraphProperties() {
  CArray<CHtmlElement, CHtmlElement&> paragraphs;
  m_editor->Document().CollectSelectedParagraphs(paragraphs);
  // With several paragraphs selected, only the first one is shown in the dialog and changed. An
  // empty list gives a null node, which fails the check below and leads to the message.
  CHtmlParagraph paragraph(paragraphs.GetSize() > 0 ? paragraphs[0].GetNode() : nullptr);
  if (!paragraph.IsValid()) {
    ShowError("Please set the cursor into a paragraph!");
    return;
  }
  CHyperParagraphProp dialog(this);
  CHtmlStyle style = paragraph.GetStyle();
  dialog.m_spaceBefore = style.GetProperty(12);
  dialog.m_spaceAfter = style.GetProperty(14);
  dialog.m_leftIndent = style.GetProperty(13);
  dialog.m_rightIndent = style.GetProperty(15);
  dialog.m_firstIndent = style.GetProperty(16);
  dialog.m_lineHeight = style.GetProperty(17);
  dialog.m_letterSpacing = style.GetProperty(18);
  dialog.m_align = paragraph.GetAlign();
  if (dialog.DoModal() != IDOK) return;
  // The same property numbers as in the reading above, so each field returns to the property it
  // came from.
  style.SetProperty(12, dialog.m_spaceBefore);
  style.SetProperty(14, dialog.m_spaceAfter);
  style.SetProperty(13, dialog.m_leftIndent);
  style.SetProperty(15, dialog.m_rightIndent);
  style.SetProperty(16, dialog.m_firstIndent);
  style.SetProperty(17, dialog.m_lineHeight);
  style.SetProperty(18, dialog.m_letterSpacing);
  paragraph.SetAlign(dialog.m_align);
}

void CHyperToolBar::OnFontNameChange() {
  if (!m_showingState) ApplyFontName();
}

// Waits 200 ms instead of applying at once. Setting the same timer again restarts it, so typing
// "1" and then "8" quickly applies 18 only. The delay also lets a size picked from the list reach
// the edit field, which still holds the old text when the selection notice arrives.
void CHyperToolBar::OnFontSizeEdit() {
  if (!m_showingState) SetTimer(ID_HYPER_SIZE_TIMER, 200, nullptr);
}

void CHyperToolBar::OnTimer(UINT_PTR id) {
  if (id == ID_HYPER_SIZE_TIMER) {
    // Windows timers repeat, so it is stopped first to apply the size once per edit.
    KillTimer(ID_HYPER_SIZE_TIMER);
    ApplyFontSize();
  }
  CToolBar::OnTimer(id);
}

void CHyperToolBar::ApplyFontName() {
  if (m_editor == nullptr) return;
  CString name;
  m_fontNameBox.GetWindowText(name);
  if (!Exec(18, name)) ShowError(hypertoolbar::kInvalid);
}

void CHyperToolBar::ApplyFontSize() {
  if (m_editor == nullptr) return;
  CString text;
  m_fontSizeBox.GetWindowText(text);
  const int size = atoi(text);
  // Text that is blank or not a number gives 0 and is dropped silently, as is a half-typed "1".
  // Sizes from 4 to 99 go to the editor, including ones the list lacks.
  if (size < 4 || size > 99) return;
  if (!m_editor->ExecCommandInt(5005, size, 0)) ShowError(hypertoolbar::kInvalid);
}

// The bar owns the palette object. The member is cleared before the window is destroyed, so a
// nested call finds nothing left to delete. Calling it without a palette does no harm.
void CHyperToolBar::DestroyPalette() {
  if (m_palette == nullptr) return;
  CWnd* palette = m_palette;
  m_palette = nullptr;
  if (::IsWindow(palette->m_hWnd)) palette->DestroyWindow();
  delete palette;
}

void CHyperToolBar::ShowColorPopup(int command, int itemIndex, COLORREF color) {
  // Stored before anything opens, because both the palette's messages and the fallback dialog end
  // in ApplyColor, which takes the command from here.
  m_pendingColor = command;
  DestroyPalette();
  CRect anchor;
  GetItemRect(itemIndex, anchor);
  ClientToScreen(anchor);
  if (auto open = GetSettingsListServices().openPalette) m_palette = open(0, anchor, this, color, FALSE);
  // Without a palette service, or when its window could not be created, the standard colour dialog
  // opens instead, starting at red.
  if (m_palette == nullptr || !::IsWindow(m_palette->m_hWnd)) {
    DestroyPalette();
    OnMoreColors(RGB(255, 0, 0));
  }
}

// Cancelling the dialog changes neither the stored colour nor the document.
void CHyperToolBar::OnMoreColors(COLORREF color) {
  CColorDialog dialog(color, CC_FULLOPEN, this);
  if (dialog.DoModal() == IDOK) ApplyColor(dialog.GetColor());
}

// The new colour is stored as number and text first, since ExecuteCommand reads the text from the
// slot. It stays there and is preselected the next time this command opens the palette.
void CHyperToolBar::ApplyColor(COLORREF color) {
  const int slot = hypertoolbar::ColorSlot(m_pendingColor);
  if (slot >= 0) {
    m_colors[slot] = color;
    m_colorTexts[slot] = FormatHtmlColor(color);
  }
  ExecuteCommand(m_pendingColor);
}

LRESULT CHyperToolBar::OnPaletteColor(WPARAM wParam, LPARAM) {
  ApplyColor((COLORREF)wParam);
  return 0;
}

LRESULT CHyperToolBar::OnPaletteMoreColors(WPARAM wParam, LPARAM) {
  OnMoreColors((COLORREF)wParam);
  return 0;
}

// Closes the palette while the bar's window still exists. The destructor calls DestroyPalette
// again, which then finds nothing to do.
void CHyperToolBar::OnDestroy() {
  DestroyPalette();
  CToolBar::OnDestroy();
}
