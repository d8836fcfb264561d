// 另存为: the active page under a name the user gives. The definition is written under the new
// name, the page file saved under it, the page opened again by that name and entered in the
// current workspace.
#include "join/PageSaveAs.h"

#include <iterator>

#include "join/TerminalPageFrame.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageSettings.h"
#include "pages/QvDoc.h"
#include "resources/Resource.h"
#include "tabs/TabManagerWnd.h"
#include "uikit/TevBaseDialog.h"
#include "win32/Dialogs.h"

namespace terminal {

namespace {

constexpr UINT kSaveAsTemplate = ID_PAGE_SAVE_AS;
constexpr int kNameEdit = 1001;
// Page names are section names of the page registry and file names of the page files.
constexpr int kMaxPageName = 40;

const platform::DialogItem kSaveAsItems[] = {
    {WC_STATIC, -1, 10, 10, 150, 9, SS_LEFT, "页面名称："},
    {WC_EDIT, kNameEdit, 10, 22, 153, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 58, 44, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 113, 44, 50, 14, WS_TABSTOP, "取消"},
};

void RegisterSaveAsTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(kSaveAsTemplate))) return;
  constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER;
  static const platform::DialogTemplate templates[] = {
      {kSaveAsTemplate, kModal, 0, 0, 173, 65, "页面另保存为...", kSaveAsItems, (int)std::size(kSaveAsItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

// The new page's name, proposed as the current one.
class CPageNameDlg : public CTevBaseDialog {
 public:
  CPageNameDlg(CWnd* parent, const CString& name)
      : CTevBaseDialog((RegisterSaveAsTemplate(), kSaveAsTemplate), parent), m_strName(name) {}
  BOOL OnInitDialog() override {
    CTevBaseDialog::OnInitDialog();
    if (m_edit.SubclassDlgItem(kNameEdit, this)) {
      m_edit.LimitText(kMaxPageName);
      m_edit.SetWindowText(m_strName);
      m_edit.SetSel(0, -1);
      m_edit.SetFocus();
    }
    return FALSE;
  }
  void OnOK() override {
    if (::IsWindow(m_edit.m_hWnd)) m_edit.GetWindowText(m_strName);
    m_strName.Trim();
    if (m_strName.IsEmpty()) return;  // nothing to save under
    CTevBaseDialog::OnOK();
  }
  CString m_strName;

 private:
  CEdit m_edit;
};

CQvDoc* DocumentOf(CQvChildFrame* frame) {
  CView* view = frame ? frame->GetCutPageView() : nullptr;
  return view ? DYNAMIC_DOWNCAST(CQvDoc, view->GetDocument()) : nullptr;
}

}  // namespace

CQvChildFrame* SavePageUnderName(CQvChildFrame* frame, const CString& nameArg) {
  auto* page = DYNAMIC_DOWNCAST(CTerminalPageFrame, frame);
  CPageSettings* settings = GetPageSettings();
  if (!page || !settings) return nullptr;
  const PageSetting* current = page->GetPageSetting();
  CString name = nameArg;
  name.Trim();
  if (!current || current->m_strName.IsEmpty() || name.IsEmpty()) return nullptr;
  CDialogHost& dialogs = Host<CDialogHost>();
  if (name.CompareNoCase(current->m_strName) == 0) {
    dialogs.Ask("不能保存和当前相同的页面!", "提示", MB_OK | MB_ICONINFORMATION);
    return nullptr;
  }
  PageSetting copy(*current);
  copy.m_strName = name;
  PageSetting existing;
  if (settings->ReadPage(name, &existing)) {
    CString question;
    question.Format("页面\" %s \"已经存在，是否覆盖？", (LPCSTR)name);
    if (dialogs.Ask(question, "提示", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return nullptr;
  }
  // A frame that shows a page of the new name saves and closes it first.
  if (CQvChildFrame* other = FindOpenPage(name); other && other != frame) {
    CQvDoc* doc = DocumentOf(other);
    if (!doc) {
      dialogs.Ask("未知错误！", "提示", MB_OK | MB_ICONERROR);
      return nullptr;
    }
    doc->SavePageAs(DYNAMIC_DOWNCAST(CTerminalPageFrame, other)->GetPageSetting(), SAVEPAGE_SAVE_CLOSE);
  }
  CQvDoc* doc = DocumentOf(frame);
  if (!doc) {
    dialogs.Ask("未知错误！", "提示", MB_OK | MB_ICONERROR);
    return nullptr;
  }
  if (!settings->WritePage(&copy, FALSE)) return nullptr;
  page->SetPageDescriptor(&copy, 1);
  settings->LoadPages(&copy);
  doc->SavePageAs(&copy, SAVEPAGE_SAVE_NAMED);
  doc->SavePageAs(&copy, SAVEPAGE_SAVE_CLOSE);
  CQvChildFrame* opened = Host<CPageRegistryHost>().ShowOpenPageDialog(name, TRUE);
  // The page the user has just defined joins the current workspace.
  if (opened) AddPageToCurrentWorkspace(&copy);
  return opened;
}

BOOL RunPageSaveAs(CQvChildFrame* frame) {
  auto* page = DYNAMIC_DOWNCAST(CTerminalPageFrame, frame);
  const PageSetting* current = page ? page->GetPageSetting() : nullptr;
  if (!current || current->m_strName.IsEmpty()) return FALSE;
  CPageNameDlg dialog(AfxGetMainWnd(), current->m_strName);
  if (dialog.DoModal() != IDOK) return FALSE;
  return SavePageUnderName(frame, dialog.m_strName) != nullptr;
}

}  // namespace terminal
