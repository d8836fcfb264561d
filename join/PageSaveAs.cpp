// 另存为: the active page under a name the user gives. The definition is written under the new
// name, the page file saved under it, the page opened again by that name and entered in the
// current workspace.
#include "join/PageSaveAs.h"

#include "join/TerminalPageFrame.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageSettings.h"
#include "pages/QvDoc.h"
#include "resources/Resource.h"
#include "tabs/TabManagerWnd.h"
#include "settings/TevDlgNewPage.h"

namespace terminal {

namespace {

CQvDoc* DocumentOf(CQvChildFrame* frame) {
  CView* view = frame ? frame->GetCutPageView() : nullptr;
  if (CQvDoc* doc = view ? DYNAMIC_DOWNCAST(CQvDoc, view->GetDocument()) : nullptr) return doc;
  // A unit made by cutting a split page belongs to no document: the page's root view does.
  if (!frame) return nullptr;
  for (CView* page : {frame->GetPageView(), frame->GetSingleView()})
    if (CQvDoc* doc = page ? DYNAMIC_DOWNCAST(CQvDoc, page->GetDocument()) : nullptr) return doc;
  return DYNAMIC_DOWNCAST(CQvDoc, frame->GetActiveDocument());
}

}  // namespace

CQvChildFrame* SavePageUnderName(CQvChildFrame* frame, const CString& nameArg, const PageSetting* edited) {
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
  PageSetting copy(edited ? *edited : *current);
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
  CTevDlgNewPage dialog(AfxGetMainWnd());
  dialog.m_nMode = NEW_PAGE_SAVE_AS;
  dialog.m_strCaption = "页面另保存为...";
  dialog.SetPage(*current);
  if (dialog.DoModal() != IDOK) return FALSE;
  return SavePageUnderName(frame, dialog.m_page.m_strName, &dialog.m_page) != nullptr;
}

}  // namespace terminal
