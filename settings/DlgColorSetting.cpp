/*
 * Edits named sets of colours and switches, or of fonts, with one class for both pages. The list
 * shows the live settings as lines; choosing a set saves the list into the set being left, applies
 * the new one to the live settings and refreshes the windows at once. Cancel therefore has to
 * apply a stored set again, while OK saves the list under the name in the combo. m_strCurrent
 * names the set in force, and TemplateKind() goes with every name so that the two pages' sets stay
 * apart.
 */
#include "settings/DlgColorSetting.h"

#include "chartbase/PublicData.h"
#include "pageframe/HostRoles.h"
#include "settings/SettingsPageHooks.h"
#include "settings/SettingsTemplates.h"
#include "settings/SystemSetProSheet.h"
#include "settings/TemplateStore.h"

namespace color_setting_detail {

// The name a first set gets when the user never named one: what the user changes is kept.
constexpr LPCSTR kFirstTemplateName = "我的方案";

SettingsListItem ColourLine(const ColorSetting* item) {
  SettingsListItem line;
  line.nKind = SLK_COLOR;
  line.nId = item->id;
  line.nValue = (int32_t)item->color;
  line.strText.Format(" %s ", (LPCSTR)item->name);
  return line;
}

// nValue carries the option's key here, not a setting's value as in a colour line.
SettingsListItem SwitchLine(const COptionItem* option) {
  SettingsListItem line;
  line.nKind = SLK_OPTION;
  line.nSubKind = option->kind;
  line.nId = option->id;
  line.nValue = option->key;
  line.strText.Format(" %s ", (LPCSTR)option->name);
  return line;
}

// nValue carries the background colour, or 0 without a background item, and the text shows face
// and height. The height is printed as the LOGFONT holds it, so a font of height -16 reads
// "宋体,-16.".
SettingsListItem FontLine(const CFontItem* item) {
  SettingsListItem line;
  line.nKind = SLK_FONT;
  line.nId = item->id;
  const ColorSetting* background = GetPublicData()->GetColorItem(COLOR_ITEM_BACKGROUND);
  line.nValue = background ? (int32_t)background->color : 0;
  LOGFONT font{};
  // The handle is tested before GetLogFont is asked; an item without a usable font shows its name
  // only.
  if (item->font && item->font->GetSafeHandle() && item->font->GetLogFont(&font))
    line.strText.Format(" %s ( %s,%i. ) ", (LPCSTR)item->name, font.lfFaceName, (int)font.lfHeight);
  else
    line.strText.Format(" %s ", (LPCSTR)item->name);
  return line;
}

}  // namespace color_setting_detail
using namespace color_setting_detail;

IMPLEMENT_DYNAMIC(CDlgColorSetting, CQvPropertyPageBase)

CDlgColorSetting::CDlgColorSetting(UINT templateId, CWnd* frame, int kind)
    : CQvPropertyPageBase(templateId, frame), m_nKind(kind) {
  RegisterSettingsTemplates();
}

BOOL CDlgColorSetting::OnInitDialog() {
  CQvPropertyPageBase::OnInitDialog();
  m_list.SubclassDlgItem(IDC_SETTINGS_LIST, this);
  m_combo.SubclassDlgItem(IDC_TEMPLATE_COMBO, this);
  if (CWnd* defaults = GetDlgItem(IDC_TEMPLATE_DEFAULTS)) defaults->ShowWindow(SW_HIDE);
  // A new set needs a name, which only the input box hook can ask for.
  if (CWnd* saveAs = GetDlgItem(IDC_TEMPLATE_SAVE_AS)) saveAs->EnableWindow(GetSettingsPageHooks().inputBox != nullptr);
  m_strCurrent = GetStyleTemplateName(TemplateKind());
  CStringArray names;
  GetTemplateNameList(names, TemplateKind());
  CComboBox* combo = ::IsWindow(m_combo.m_hWnd) ? &m_combo : nullptr;
  for (INT_PTR i = 0; combo && i < names.GetSize(); ++i) combo->AddString(names[i]);
  if (combo && combo->GetCount() > 0) {
    // The recorded set may have been deleted since; then the first one is taken. The search
    // ignores case, so the name is read back in the combo's own spelling.
    int at = m_strCurrent.IsEmpty() ? -1 : combo->FindStringExact(-1, m_strCurrent);
    if (at < 0) at = 0;
    combo->SetCurSel(at);
    combo->GetLBText(at, m_strCurrent);
  } else {
    // A recorded name without a stored set is dropped, so OnCancel restores the defaults instead
    // of trying to apply it.
    m_strCurrent.Empty();
  }
  // Applies the set to the live settings and fills the list, without refreshing the other windows.
  FillSettingsList(m_strCurrent, FALSE);
  ShowTemplateNote();
  CenterWindow();
  return TRUE;
}

// The note appears only while the combo is empty, so it is called again after a set is added or
// deleted.
void CDlgColorSetting::ShowTemplateNote() {
  CWnd* note = GetDlgItem(IDC_TEMPLATE_NOTE);
  if (!note) return;
  const bool none = !::IsWindow(m_combo.m_hWnd) || m_combo.GetCount() == 0;
  note->SetWindowText(!none ? "" : IsFontPage() ? "尚无字体方案：按“另存为”保存" : "尚无色彩方案：按“另存为”保存");
}

BOOL CDlgColorSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (lParam != 0 && id == IDC_TEMPLATE_COMBO && code == CBN_SELCHANGE) return OnTemplateChosen(), TRUE;
  if (lParam != 0 && code == BN_CLICKED) {
    switch (id) {
      case IDC_TEMPLATE_SAVE: return OnSaveTemplate(), TRUE;
      case IDC_TEMPLATE_SAVE_AS: return OnSaveTemplateAs(), TRUE;
      case IDC_TEMPLATE_DELETE: return OnDeleteTemplate(), TRUE;
      case IDC_TEMPLATE_DEFAULTS: return RestoreDefaults(), TRUE;
      default: break;
    }
  }
  return CQvPropertyPageBase::OnCommand(wParam, lParam);
}

LRESULT CDlgColorSetting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Both messages reach the list as WM_USER + 1004 with wParam alone. The answer is 1 even when
    // there is no list window.
    case WM_USER + 1004:
    case WM_USER + 1005:
      if (::IsWindow(m_list.m_hWnd)) m_list.SendMessage(WM_USER + 1004, wParam);
      return 1;
    case WM_USER + 1001: return 1;
    case WM_USER + 1002:
    case WM_USER + 1006: return 0;
    default: return CQvPropertyPageBase::WindowProc(message, wParam, lParam);
  }
}

// A null or empty name applies nothing and only rebuilds the lines from the live settings, as
// callers do that have already changed those. Applying happens even without a list window.
void CDlgColorSetting::FillSettingsList(LPCSTR name, BOOL refresh) {
  if (name && *name) {
    ApplyTemplate(name, TemplateKind(), nullptr);
    if (refresh) RefreshAllWindowsWithSettings();
  }
  if (!::IsWindow(m_list.m_hWnd)) return;
  // Drawing is held back while the lines are replaced. It must be switched on again below, and the
  // list invalidated, because nothing was painted meanwhile.
  m_list.SetRedraw(FALSE);
  m_list.DeleteAllItems();
  CPublicData* settings = GetPublicData();
  if (IsFontPage()) {
    CPtrArray* fonts = settings->GetFontItems();
    for (INT_PTR i = 0; i < fonts->GetSize(); ++i) {
      auto* item = static_cast<CFontItem*>(fonts->GetAt(i));
      // An item without a font object gets no line, as there would be nothing to show or edit.
      if (!item || !item->font) continue;
      const SettingsListItem line = FontLine(item);
      m_list.AppendSettingItem(&line);
    }
  } else {
    CPtrArray* colours = settings->GetColorItems();
    for (INT_PTR i = 0; i < colours->GetSize(); ++i) {
      auto* item = static_cast<ColorSetting*>(colours->GetAt(i));
      if (!item) continue;
      const SettingsListItem line = ColourLine(item);
      m_list.AppendSettingItem(&line);
    }
    CPtrArray& options = settings->GetOptionItems();
    for (INT_PTR i = 0; i < options.GetSize(); ++i) {
      auto* option = static_cast<COptionItem*>(options[i]);
      // Options of KIND_VALUE are not switches and get no line on this page.
      if (!option || option->kind == COptionItem::KIND_VALUE) continue;
      const SettingsListItem line = SwitchLine(option);
      m_list.AppendSettingItem(&line);
    }
  }
  if (m_list.GetCount() > 0) m_list.SetCurSel(0);
  m_list.SetRedraw(TRUE);
  m_list.Invalidate();
}

CString CDlgColorSetting::ComboText() const {
  CString text;
  if (CWnd* combo = GetDlgItem(IDC_TEMPLATE_COMBO)) combo->GetWindowText(text);
  return text;
}

void CDlgColorSetting::RecordCurrent() { RecordStyleTemplateName(TemplateKind(), m_strCurrent); }

// The list must be saved under the old name first: applying the chosen set and refilling the list
// replace what it holds. With no current set nothing is saved, and choosing the same set again
// just applies it as stored.
void CDlgColorSetting::OnTemplateChosen() {
  const CString chosen = ComboText();
  // What the user set up under the set left behind is kept in it.
  if (!m_strCurrent.IsEmpty() && m_strCurrent != chosen) SaveTemplate(m_strCurrent, &m_list, TemplateKind());
  if (chosen.IsEmpty()) return;
  for (UINT id : {IDC_TEMPLATE_DEFAULTS, IDC_TEMPLATE_SAVE, IDC_TEMPLATE_DELETE})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(TRUE);
  ApplyTemplate(chosen, TemplateKind(), nullptr);
  RefreshAllWindowsWithSettings();
  m_strCurrent = chosen;
  RecordCurrent();
  // Null because the set was applied above; only the lines are rebuilt.
  FillSettingsList(nullptr, FALSE);
}

void CDlgColorSetting::OnSaveTemplate() {
  const CString name = ComboText();
  // With no set selected there is no name to save under, so the user is asked for one.
  if (name.IsEmpty()) {
    OnSaveTemplateAs();
    return;
  }
  SaveTemplate(name, &m_list, TemplateKind());
}

void CDlgColorSetting::OnSaveTemplateAs() {
  SettingsPageHooks& hooks = GetSettingsPageHooks();
  if (!hooks.inputBox) return;
  CComboBox* combo = ::IsWindow(m_combo.m_hWnd) ? &m_combo : nullptr;
  if (!combo) return;
  // Asks until the name is free. An empty name, or any answer but yes to the question, ends
  // without saving.
  for (;;) {
    const CString name = hooks.inputBox("方案另存为", IsFontPage() ? "字体方案名称：" : "色彩方案名称：", "", nullptr);
    if (name.IsEmpty()) return;
    BOOL exists = FALSE;
    for (int i = 0; i < combo->GetCount() && !exists; ++i) {
      CString entry;
      combo->GetLBText(i, entry);
      // Ignores case, as the search in OnInitDialog does: "Dark" and "dark" would be the same set
      // there.
      exists = entry.CompareNoCase(name) == 0;
    }
    if (exists) {
      CString question;
      question.Format("命名为：\"%s\"的摸板已经存在，重新输入新的名字吗？", (LPCSTR)name);
      if (Host<CDialogHost>().Ask(question, "提示", MB_YESNO | MB_ICONINFORMATION) == IDYES) continue;
      return;
    }
    // Selects the index AddString returns, since a sorted combo may put the name anywhere.
    combo->SetCurSel(combo->AddString(name));
    ShowTemplateNote();
    SaveTemplate(name, &m_list, TemplateKind());
    // Changed only after the save, so later edits on the page belong to the new set.
    m_strCurrent = name;
    RecordCurrent();
    return;
  }
}

void CDlgColorSetting::OnDeleteTemplate() {
  CComboBox* combo = ::IsWindow(m_combo.m_hWnd) ? &m_combo : nullptr;
  const int at = combo ? combo->GetCurSel() : -1;
  if (at < 0) return;
  CString name;
  combo->GetLBText(at, name);
  const CString question = "您确定删除命名为：\"" + name + "\"的摸板吗？";
  if (Host<CDialogHost>().Ask(question, "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  DeleteTemplate(name, TemplateKind());
  combo->DeleteString((UINT)at);
  ShowTemplateNote();
  // The set is gone: nothing may write it back, and the profile names it no more.
  if (name == m_strCurrent) {
    // With the name empty, OnTemplateChosen skips its saving step, which would otherwise create
    // the deleted set again, and OnCancel falls back to the defaults.
    m_strCurrent.Empty();
    if (GetCurrentTemplateName(TemplateKind()) == name) SetCurrentTemplateName(TemplateKind(), nullptr);
  }
  combo->SetCurSel(0);
}

// Copies the defaults into the live items, matched by id rather than position; a default without a
// live counterpart is skipped. The live items themselves stay in place, so pointers to them remain
// valid.
void CDlgColorSetting::RestoreDefaults() {
  CPublicData* settings = GetPublicData();
  if (IsFontPage()) {
    CPtrArray& defaults = settings->GetDefaultFontItems();
    for (INT_PTR i = 0; i < defaults.GetSize(); ++i) {
      auto* copy = static_cast<CFontItem*>(defaults[i]);
      CFontItem* live = copy ? settings->GetFontItem(copy->id) : nullptr;
      if (!live || !live->font || !copy->font) continue;
      // The copy is made before the old font is deleted, so a failed copy leaves the item with its
      // font. Each item needs a CFont of its own: with a shared one, the next restore would delete
      // the default's.
      if (CFont* font = copy->CopyFont()) {
        delete live->font;
        live->font = font;
      }
    }
  } else {
    CPtrArray& colours = settings->GetDefaultColorItems();
    for (INT_PTR i = 0; i < colours.GetSize(); ++i) {
      auto* copy = static_cast<ColorSetting*>(colours[i]);
      if (ColorSetting* live = copy ? settings->GetColorItem(copy->id) : nullptr) {
        live->penStyle = copy->penStyle;
        live->penWidth = copy->penWidth;
        live->color = copy->color;
      }
    }
    CPtrArray& options = settings->GetDefaultOptionItems();
    for (INT_PTR i = 0; i < options.GetSize(); ++i) {
      auto* copy = static_cast<COptionItem*>(options[i]);
      // Only the text is taken over; the option keeps its kind, key and name.
      if (COptionItem* live = copy ? settings->GetOptionItemAt(copy->id) : nullptr) live->text = copy->text;
    }
  }
  FillSettingsList(nullptr, FALSE);
  if (auto* sheet = dynamic_cast<CSystemSetProSheet*>(GetSheet())) {
    for (int pageId : {(int)IDD_SETTINGS_BASIC, (int)IDD_SETTINGS_ADVANCED}) {
      // Posted, not sent, so the two pages reload after this handler has returned and the switches
      // below are reset as well. Pages without a window are skipped.
      CPropertyPage* page = sheet->FindPageById(pageId);
      if (page && ::IsWindow(page->m_hWnd)) page->PostMessage(WM_COMMAND, ID_RELOAD_OPTIONS, 0);
    }
  }
  // The font page's defaults are its fonts: the user's display switches stay.
  if (!IsFontPage()) {
    settings->m_switches[0] = DefaultSwitchBits[0];
    settings->m_switches[1] = DefaultSwitchBits[1];
  }
  RefreshAllWindowsWithSettings();
}

void CDlgColorSetting::OnOK() {
  BeginWaitCursor();
  CString name = ComboText();
  // The case of a user without any set. A page whose list is empty has nothing to keep and creates
  // none.
  if (name.IsEmpty() && m_list.GetCount() > 0) {
    // Without any set the changes would be gone at the next start: they go into a first one.
    name = kFirstTemplateName;
    if (::IsWindow(m_combo.m_hWnd)) m_combo.SetCurSel(m_combo.AddString(name));
  }
  SaveTemplate(name, &m_list, TemplateKind());
  // Recorded so that the next opening of the page can select this set again.
  if (!name.IsEmpty()) {
    m_strCurrent = name;
    RecordCurrent();
  }
  if (::IsWindow(m_list.m_hWnd)) m_list.SendMessage(WM_USER + 1006);
  if (GetSettingsPageHooks().updatePluginColors) GetSettingsPageHooks().updatePluginColors();
  if (CWnd* main = AfxGetMainWnd()) main->Invalidate();
  RefreshAllWindowsWithSettings();
  EndWaitCursor();
  CQvPropertyPageBase::OnOK();
}

// Goes back to the stored state of the set last chosen on the page, not the one in force at
// opening, since OnTemplateChosen moves m_strCurrent. Changes already saved into a set are not
// undone.
void CDlgColorSetting::OnCancel() {
  auto* combo = GetDlgItem(IDC_TEMPLATE_COMBO);
  if (combo && !m_strCurrent.IsEmpty()) {
    // Each page takes back its own set: the font page its fonts, never a colour set of that name.
    if (ApplyTemplate(m_strCurrent, TemplateKind(), nullptr) == -1)
      RestoreDefaults();
    else
      RefreshAllWindowsWithSettings();
    // Also reached when the set could not be applied and the defaults were restored; the recorded
    // name stays the same.
    RecordCurrent();
  } else {
    // Without a current set there is no stored state to return to. RestoreDefaults refreshes the
    // windows itself.
    RestoreDefaults();
  }
  CQvPropertyPageBase::OnCancel();
}
