#include "join/SettingsToolDialogs.h"

#include "download/DataDownload.h"
#include "market/StockFind.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"
#include "chartbase/PublicData.h"
#include "settings/DlgChangeIcon.h"
#include "settings/FontZoomStep.h"
#include "settings/SystemSetProSheet.h"
#include "settings/TemplateStore.h"
#include "settings/DlgPublicInput.h"
#include "settings/KeySet.h"
#include "settings/SettingsPageHooks.h"
#include "settings/Stock2HKDlg.h"
#include "settings/TLFXdlg.h"
#include "settings/UpdatePanHouData.h"

namespace terminal {

namespace {

CWnd* ToolDialogParent(CWnd* preferred) {
  if (preferred && ::IsWindow(preferred->m_hWnd)) return preferred;
  return AfxGetMainWnd();
}

// The entry of the colour (28880-28889) or font (28890-28900) template lists: its set's name, empty
// when the list has no such entry.
CString TemplateOfMenuEntry(UINT id, int* kind) {
  *kind = id >= ID_FONT_TEMPLATE_FIRST ? TEMPLATE_FONTS : TEMPLATE_COLORS;
  const int index = (int)id - (*kind == TEMPLATE_FONTS ? ID_FONT_TEMPLATE_FIRST : ID_COLOR_TEMPLATE_FIRST);
  CStringArray names;
  GetTemplateNameList(names, *kind);
  return index >= 0 && index < names.GetSize() ? names[index] : CString();
}

BOOL ChooseTemplateFromMenu(UINT id) {
  int kind = 0;
  const CString name = TemplateOfMenuEntry(id, &kind);
  if (name.IsEmpty()) return FALSE;
  if (name.CompareNoCase(GetStyleTemplateName(kind)) == 0) return TRUE;
  HWND focus = ::GetFocus();
  if (kind == TEMPLATE_FONTS) {
    // The zoom goes back to 1.0 before the set is read, so the fonts are made at the size it keeps.
    if (GetPublicData()->StepFontZoom(0)) GetPublicData()->SaveFontZoom();
    ApplyColorFontTemplate(name, name, TEMPLATE_FONTS, nullptr);
  } else {
    ApplyTemplate(name, TEMPLATE_COLORS, nullptr);
  }
  RecordStyleTemplateName(kind, name);
  RefreshAllWindowsWithSettings();
  if (::IsWindow(focus)) ::SetFocus(focus);
  return TRUE;
}

}  // namespace

void BindSettingsToolDialogs() {
  SettingsPageHooks& hooks = GetSettingsPageHooks();
  hooks.inputBox = [](LPCSTR caption, LPCSTR prompt, LPCSTR text, const CStringArray* used) -> CString {
    return PublicInputBox(caption, prompt, text, used);
  };
  hooks.editHotKey = EditHotKeyAction;
  SetServerBarEditor([](CDataDownload* dialog, int kind) {
    CUpdatePanHouData editor(dialog, kind);
    editor.DoModal();
  });
}

BOOL HasSettingsToolCommand(UINT id) {
  if (id >= ID_COLOR_TEMPLATE_FIRST && id <= ID_FONT_TEMPLATE_LAST) {
    int kind = 0;
    return !TemplateOfMenuEntry(id, &kind).IsEmpty();
  }
  return id == ID_AH_COMPARISON || id == ID_ARBITRAGE_ANALYSIS || id == ID_CHANGE_ICON || id == ID_FONT_ZOOM_IN ||
         id == ID_FONT_ZOOM_OUT;
}

BOOL RunSettingsToolCommand(UINT id, CQvChildFrame* frame) {
  if (id >= ID_COLOR_TEMPLATE_FIRST && id <= ID_FONT_TEMPLATE_LAST) return ChooseTemplateFromMenu(id);
  switch (id) {
    case ID_FONT_ZOOM_IN:
    case ID_FONT_ZOOM_OUT:
      if (StepFontZoomOfFonts(id == ID_FONT_ZOOM_IN ? 1 : -1)) RefreshAllWindowsWithSettings();
      return TRUE;
    case ID_AH_COMPARISON: {
      // One list at a time: a second command brings the open one forward.
      if (CStock2HKDlg* open = CStock2HKDlg::GetOpen()) {
        open->SetForegroundWindow();
        return TRUE;
      }
      CStock2HKDlg dialog(ToolDialogParent(frame));
      dialog.DoModal();
      return TRUE;
    }
    case ID_ARBITRAGE_ANALYSIS: {
      CTLFXdlg dialog(ToolDialogParent(frame));
      // The page's stock as the first instrument, when it is one of the market tables'.
      CStockInfo* stock = frame ? frame->GetCurrentStock() : nullptr;
      if (stock && FindStockByCode(&stock->m_code, FALSE) == stock) dialog.m_codes[0] = stock->m_code;
      dialog.DoModal();
      return TRUE;
    }
    case ID_CHANGE_ICON: {
      CDlgChangeIcon dialog(ToolDialogParent(frame));
      dialog.DoModal();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace terminal
