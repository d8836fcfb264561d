#pragma once
// The system settings sheet "系统设置": its page records (which pages it owns), the choice of the
// page it opens on, and the option page that binds the controls of its templates to the display
// settings' option items by control id alone.
#include "mfc/Afx.h"
#include "uikit/QvPropertySheet.h"

// Page ids of the sheet, each equal to its page's dialog template.
enum : UINT {
  IDD_SETTINGS_COLORS = 130,
  IDD_SETTINGS_FONTS = 30853,
  IDD_SETTINGS_BASIC = 294,
  IDD_SETTINGS_ADVANCED = 10102,
  IDD_SETTINGS_REALTIME_INFO = 10161,
  IDD_SETTINGS_EXTERNAL = 10020,
  IDD_SETTINGS_COMMON_INDICATORS = 30849,
  IDD_SETTINGS_INDICATOR_GROUPS = 10091,
  IDD_SETTINGS_KEYBOARD = 30851,
};
// Sent as WM_COMMAND to an option page: reload its controls from the option items.
constexpr UINT ID_RELOAD_OPTIONS = 1221;

class CSystemSetProSheet : public CQvPropertySheetBase {
  DECLARE_DYNAMIC(CSystemSetProSheet)
 public:
  struct PageRecord {
    int flags;  // bit 0: the sheet does not own the page
    CPropertyPage* page;
    int pageId;
  };
  enum : int { PAGE_NOT_OWNED = 1 };

  CSystemSetProSheet(LPCSTR caption, CWnd* parent, UINT firstPage = 0);
  ~CSystemSetProSheet() override;

  void AddPage(CPropertyPage* page, int pageId, int flags);
  // Below the page count an index, else a page id; FALSE (the first page stays) for an unknown id.
  BOOL SelectStartPage(int indexOrId);
  CPropertyPage* FindPageById(int pageId) const;
  BOOL OnInitDialog() override;
  int GetPageRecordCount() const { return (int)m_records.GetSize(); }

 protected:
  CArray<PageRecord, const PageRecord&> m_records;
};

class CSystemSetPage : public CQvPropertyPageBase {
  DECLARE_DYNAMIC(CSystemSetPage)
 public:
  explicit CSystemSetPage(CWnd* frame);  // the basic options, template 294
  CSystemSetPage(UINT templateId, CWnd* frame);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The option values shown by the controls, and read back into the items.
  void LoadControls();
  void ValidateControls();
  void StoreControls();

  // Minutes of the multi-minute chart kept as a multiple of five, at least five.
  static int NormaliseMultiMinutes(int minutes);
};

// Redraws every page after the settings changed (a no-op without a page frame).
void RefreshAllWindowsWithSettings();

class CQvChildFrame;
// Adds the sheet's nine pages in their tab order (a page another part provides is left out while
// that part is missing).
void AddSystemSettingsPages(CSystemSetProSheet& sheet, CQvChildFrame* frame);
// The sheet run modally, open on the start page (an index or a page id); the modal result.
INT_PTR RunSystemSettingsSheet(CQvChildFrame* frame, int start);
// One option item's page run on its own (the settings list's "设置" cell); TRUE on OK.
BOOL EditOptionItemAlone(int optionId);
