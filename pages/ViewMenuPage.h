#pragma once
// The main-menu page: a keyboard-driven text menu, one level of the menu tree shown as a list
// under a centred title. Enter goes down into a popup or runs an entry's command string (open a
// page for a stock of a kind), Escape goes back up. The page frame runs command strings with it too.
#include "pageframe/PageFrameLinks.h"
#include "pages/QvBaseView.h"

class CDrawList;

// Menu resource of the main-menu page.
constexpr UINT IDR_MAIN_MENU_PAGE = 26027;

// A menu level's header "rows;columns;flags;title".
struct MenuPageHeader {
  int rows = 1;
  int columns = -1;
  int flags = 0;
  CString title = "   ";
};

// No page view: the frame tells it apart by its kind alone.
class CViewMenuPage : public CQvBaseView, public CViewKindLink {
  DECLARE_DYNCREATE(CViewMenuPage)
 public:
  PageViewKind GetViewKind() const override { return PageViewKind::MenuPage; }
  CViewMenuPage();
  ~CViewMenuPage() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;
  void DrawAfter(CDC* dc, const RECT& area) override;
  int KeyToObjects(UINT key, UINT repeat, UINT flags) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnKeyDownView(UINT key, UINT repeat, UINT flags) override;

  // Shows the current level with the item selected.
  void ShowMenu(int selection);
  // Enter: goes into a popup or runs the current entry; 1 when an item was found.
  int Activate();
  // Escape: one level up; 0 at the root.
  int Back();
  BOOL IsAtRootMenu() const { return m_path.GetSize() == 0; }
  CDrawList* GetList();
  const CString& GetTitleText() const { return m_strCaption; }

  // Runs "kind;parameter": opens a page for the kind and gives it the target; 1 when a page took it.
  static int RunMenuCommand(LPCSTR command);
  static MenuPageHeader ParseHeader(const CString& text);
  // An entry's display text and command string (after the last "?").
  static void SplitEntry(const CString& text, CString& display, CString& command);

  void OnIndexCommand(UINT id);

 protected:
  DECLARE_MESSAGE_MAP()
  // The menu the path reaches from the root (stops at the last level that exists).
  HMENU MenuAtPath() const;

  CMenu m_root;
  HMENU m_hCurrent = nullptr;
  CUIntArray m_path;
  COLORREF m_listColour = RGB(255, 255, 0);
};

// Registers resource 26027 once.
void RegisterMainMenuPage();
