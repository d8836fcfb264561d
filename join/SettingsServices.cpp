/*
 * Connects the settings layer to the page commands, the settings list, the flat buttons and the
 * loading of templates at start. BindSettingsServices is the one entry: it binds a host object for
 * the page commands, fills two hook tables and sets the template loader. The functions it places
 * look up the settings and the active page frame when they are called, so they follow whichever
 * page is active then and mostly answer FALSE when the item or view they need is absent.
 */
#include "join/SettingsServices.h"

#include "app/QvControlApp.h"
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "formula/Expression.h"
#include "globals/Messages.h"
#include "mfc/ColorDialog.h"
#include "mfc/FontDialog.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "settings/TableColGroupDlg.h"
#include "settings/DlgAddExpPro.h"
#include "settings/DropColorPalette.h"
#include "settings/FontZoomStep.h"
#include "settings/KeyboardSet.h"
#include "settings/SystemSetProSheet.h"
#include "settings/TemplateStore.h"
#include "uikit/FlatButton.h"
#include "uikit/SettingsListBox.h"

namespace terminal {

namespace {

// The page ids of the sheet by the position the page commands ask for.
constexpr int kSheetPageIds[] = {IDD_SETTINGS_COLORS,         IDD_SETTINGS_FONTS,    IDD_SETTINGS_BASIC,
                                 IDD_SETTINGS_ADVANCED,       IDD_SETTINGS_REALTIME_INFO, IDD_SETTINGS_EXTERNAL,
                                 IDD_SETTINGS_COMMON_INDICATORS, IDD_SETTINGS_INDICATOR_GROUPS, IDD_SETTINGS_KEYBOARD};

// Holds no data of its own and passes each request on to the settings functions, so one object can
// serve all page frames.
class CTerminalSettingsHost : public CSettingsHost {
 public:
  int ShowSystemSettingsSheet(CQvChildFrame* frame, int position) override {
    // By page id: a page another part provides may be missing, and the positions move with it.
    const int count = (int)(sizeof kSheetPageIds / sizeof kSheetPageIds[0]);
    // Position 3 gives IDD_SETTINGS_ADVANCED. With nine entries, -1 or 9 lies outside the table
    // and falls back to the colour page.
    const int start = position >= 0 && position < count ? kSheetPageIds[position] : IDD_SETTINGS_COLORS;
    return (int)RunSystemSettingsSheet(frame, start);
  }
  BOOL HasSettingsSheet() override { return TRUE; }
  void ApplyColorFontTemplate(const CString& colour, const CString& font) override {
    ::ApplyColorFontTemplate(colour, "", TEMPLATE_COLORS, nullptr);
    ::ApplyColorFontTemplate("", font, TEMPLATE_FONTS, nullptr);
  }
  int GetColorTemplateNames(CStringArray& names, CString& current) override {
    current = GetStyleTemplateName(TEMPLATE_COLORS);
    return GetTemplateNameList(names, TEMPLATE_COLORS);
  }
  CString ReadResourceProfile(UINT section, LPCSTR key) override { return GetProfileStringByResId(section, key, ""); }
  BOOL GetExternalProgram(int index, CString& path, CString& parameters, CString& folder, CString& extra) override {
    ExternalProgramEntry entry;
    // The four outputs are written only for a valid entry, so on FALSE the caller still has its
    // old texts.
    if (!GetExternalProgramAt(index, entry) || !entry.IsValid()) return FALSE;
    path = entry.command;
    parameters = entry.parameters;
    folder = entry.folder;
    extra = entry.identifier;
    return TRUE;
  }
  void OpenDocument(LPCSTR path) override {
    // The main window may be gone; the document is then opened without an owner window.
    CWnd* main = AfxGetMainWnd();
    ::ShellExecute(main ? main->m_hWnd : nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
  }
  int ShowRelatedPagesDialog(CWnd* parent, LPCSTR owner, int id, const CStringArray& names,
                             const CDWordArray& ids) override {
    return RunRelatedPagesDialog(parent, owner, id, names, ids);
  }
  BOOL HasRelatedPagesDialog() override { return TRUE; }
};

// Runs only once the settings exist. The stored zoom comes after the font set, so that it acts on
// the fonts just loaded.
void LoadStyleTemplates() {
  CPublicData* settings = GetPublicData();
  if (!settings) return;
  ApplyColorFontTemplate("", "", TEMPLATE_COLORS, nullptr);
  ApplyColorFontTemplate("", "", TEMPLATE_FONTS, nullptr);
  ApplyStoredFontZoom();
  LoadStyleHotKeyTemplate();
}

BOOL EditFont(WORD id, CWnd* parent, CString* face, int* height) {
  CFontItem* item = GetPublicData()->GetFontItem((short)id);
  if (!item) return FALSE;
  LOGFONT initial{};
  // The font's description is used only if it can really be read; otherwise the dialog opens
  // without a starting font.
  const BOOL hasFont = item->font && item->font->GetSafeHandle() && item->font->GetLogFont(&initial);
  CFontDialog dialog(hasFont ? &initial : nullptr, CF_SCREENFONTS | CF_EFFECTS, nullptr, parent);
  if (dialog.DoModal() != IDOK) return FALSE;
  LOGFONT chosen{};
  dialog.GetCurrentFont(&chosen);
  auto* font = new CFont;
  // The item owns its font. The old one is deleted only after the new one has been created, so a
  // failed creation leaves the item with the font it had. A pointer to the old font kept elsewhere
  // is no longer valid after the change.
  if (font->CreateFontIndirect(&chosen)) {
    delete item->font;
    item->font = font;
  } else {
    delete font;
  }
  if (face) *face = chosen.lfFaceName;
  if (height) *height = (int)chosen.lfHeight;
  return TRUE;
}

// Only reports the choice: the item's colour is the starting value and is not changed here.
// Storing it is the work of setColorItem.
BOOL ChooseColour(WORD id, CWnd* parent, COLORREF* colour) {
  ColorSetting* item = GetPublicData()->GetColorItem((short)id);
  if (!item) return FALSE;
  CColorDialog dialog(item->color, CC_FULLOPEN, parent);
  if (dialog.DoModal() != IDOK) return FALSE;
  if (colour) *colour = dialog.GetColor();
  return TRUE;
}

void BindSettingsList() {
  SettingsListServices& lists = GetSettingsListServices();
  lists.setColorItem = [](WORD id, COLORREF colour) -> BOOL {
    ColorSetting* item = GetPublicData()->GetColorItem((short)id);
    if (!item) return FALSE;
    item->color = colour;
    return TRUE;
  };
  lists.getOptionItem = [](WORD id, int* kind, DWORD* bits, CString* value) -> BOOL {
    const COptionItem* option = GetPublicData()->GetOptionItemAt((short)id);
    if (!option) return FALSE;
    if (kind) *kind = option->kind;
    // For a KIND_VALUE option the key is not given out as switch bits, so the caller gets 0.
    if (bits) *bits = option->kind == COptionItem::KIND_VALUE ? 0 : (DWORD)option->key;
    if (value) *value = option->text;
    return TRUE;
  };
  lists.getSwitchWord = []() -> DWORD { return GetPublicData()->m_switches[0]; };
  lists.addSwitches = [](DWORD bits) { GetPublicData()->AddSwitches(bits, 0); };
  lists.removeSwitches = [](DWORD bits) { GetPublicData()->RemoveSwitches(bits, 0); };
  lists.applyDisplaySettings = [] { RefreshAllWindowsWithSettings(); };
  lists.editFont = EditFont;
  lists.editOption = [](WORD id) -> BOOL { return EditOptionItemAlone((short)id); };
  lists.chooseColour = ChooseColour;
  // The line-style button shows only where the line-style dialog is there to run.
  lists.openPalette = [](WORD, const RECT& anchor, CWnd* owner, COLORREF initial, BOOL lineStyle) -> CWnd* {
    // The slot is read on each call, so a line-style dialog bound later is taken into account.
    return OpenColorPalette(anchor, owner, initial, lineStyle && GetSettingsListServices().editLineStyle != nullptr);
  };
  lists.sendDataViewCommand = [](UINT command) -> BOOL {
    CQvChildFrame* frame = GetActivePageFrame();
    CView* data = frame ? frame->GetDataView() : nullptr;
    if (!data) return FALSE;
    data->SendMessage(WM_COMMAND, command);
    return TRUE;
  };
  lists.sendTextToFrame = [](const CString& text) -> BOOL {
    CQvChildFrame* frame = GetActivePageFrame();
    if (!frame) return FALSE;
    // The text is const, so the message gets the address of a local copy. SendMessage returns only
    // after the frame has handled it, which keeps the copy alive long enough; a posted message
    // would arrive after it was gone.
    CString copy = text;
    frame->SendMessage(g_nMsgCompileDragData, 4102, (LPARAM)&copy);
    return TRUE;
  };
  lists.sendKeyToCutView = [](UINT key) -> BOOL {
    CQvChildFrame* frame = GetActivePageFrame();
    CView* cut = frame ? frame->GetCutPageView() : nullptr;
    if (!cut) return FALSE;
    // The view is made active before it gets the key, so that the frame already treats it as
    // current while the key is handled.
    frame->SetActiveView(cut, TRUE);
    cut->SendMessage(WM_KEYDOWN, key, (LPARAM)0xFFFF0000);
    return TRUE;
  };
}

void BindFlatButtons() {
  FlatButtonServices& buttons = GetFlatButtonServices();
  buttons.activeChildFrame = []() -> CWnd* { return GetActivePageFrame(); };
  buttons.buildIndicatorMenu = [](CWnd* frame, CMenu* menu, int command) {
    // DYNAMIC_DOWNCAST gives null for a window of another class, and the menu then stays as it
    // was.
    if (auto* page = DYNAMIC_DOWNCAST(CQvChildFrame, frame)) page->BuildIndicatorMenu(menu, (UINT)command);
  };
  buttons.buildMarketMenu = [](CWnd* frame, CMenu* menu) {
    if (auto* page = DYNAMIC_DOWNCAST(CQvChildFrame, frame)) page->BuildIndicatorMenu(menu, CFlatButton::kMarkets);
  };
  buttons.findFormula = [](LPCSTR name) -> void* { return FindFormula(name, FORMULA_KIND_TECH); };
}

}  // namespace

void BindSettingsServices() {
  // The host is static because the binding keeps its address, which has to stay valid after this
  // function returns.
  static CTerminalSettingsHost host;
  BindHost<CSettingsHost>(&host);
  BindSettingsList();
  BindFlatButtons();
  g_pfnLoadStyleTemplates = LoadStyleTemplates;
}

}  // namespace terminal
