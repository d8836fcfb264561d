/*
 * Plugs the information browsing library into the terminal's page system and command routing. The
 * binding step makes its window classes findable by name, and the template step files one page
 * template under kInfoModulePageId. The module command later activates a page by that same id, so
 * it returns FALSE when no such page opens. Indicator combinations are read into the caller's
 * array and released through the matching free function.
 */
#include "join/InfoModuleServices.h"

#include "app/CorvanexApp.h"
#include "chartbase/MainDataObject.h"
#include "info/browse/DlgInfoManage.h"
#include "info/browse/DlgRealTimeInfoSetting.h"
#include "info/browse/IndicatorGroup.h"
#include "info/browse/InfoAdvanceFrame.h"
#include "info/browse/InfoAdvanceViewBase.h"
#include "info/browse/InfoQuotePages.h"
#include "info/browse/ViewExternDllPage.h"
#include "info/browse/ViewFinancialTable.h"
#include "info/browse/ViewInfoIndex.h"
#include "info/browse/ViewTrees.h"
#include "pageframe/QvChildFrame.h"
#include "pages/QvDoc.h"
#include "pages/QvDocManager.h"
#include "resources/Resource.h"

void BindInfoModule() {
  // Page classes the module's catalogue and page layouts find by name.
  AfxClassInit(RUNTIME_CLASS(CInfoAdvanceFrame));
  AfxClassInit(RUNTIME_CLASS(CInfoAdvanceViewBase));
  AfxClassInit(RUNTIME_CLASS(CViewTrees));
  AfxClassInit(RUNTIME_CLASS(CViewInfoIndex));
  AfxClassInit(RUNTIME_CLASS(CViewLittleQuote));
  AfxClassInit(RUNTIME_CLASS(CInfoQuote));
  AfxClassInit(RUNTIME_CLASS(CViewGraphAnalyse));
  AfxClassInit(RUNTIME_CLASS(CViewFinancialTable));
  AfxClassInit(RUNTIME_CLASS(CViewExternDllPage));
  SetNewsExpressSwitch([](int value) { g_nNewsExpressInfoOpen = value; });
}

int RegisterInfoModuleTemplates(CWinApp* app) {
  // A second call returns 0 because the id is already taken, so the document manager gets no
  // duplicate template from here.
  if (!app || !app->m_pDocManager || LookupPageTemplate(kInfoModulePageId)) return 0;
  auto* pageTemplate =
      new CQvMultiDocTemplate(129, RUNTIME_CLASS(CQvDoc), RUNTIME_CLASS(CInfoAdvanceFrame), RUNTIME_CLASS(CInfoAdvanceViewBase));
  app->m_pDocManager->AddDocTemplate(pageTemplate);
  RegisterPageTemplate(kInfoModulePageId, pageTemplate);
  return 1;
}

BOOL HasInfoModuleCommand(UINT id) { return id == ID_INFO_MODULE || id == ID_INFO_MANAGE; }

BOOL RunInfoModuleCommand(UINT id, CQvChildFrame* frame) {
  if (id == ID_INFO_MANAGE) return ShowFavouritesManager(AfxGetMainWnd());
  if (id != ID_INFO_MODULE) return FALSE;
  CQvDocManager* manager = GetPageDocManager();
  // Without a manager the pointer stays null, the downcast passes null on, and the command ends as
  // FALSE.
  CFrameWnd* opened = manager ? manager->ActivatePageOfTemplate(kInfoModulePageId, TRUE, 0, nullptr, 0) : nullptr;
  auto* module = DYNAMIC_DOWNCAST(CInfoAdvanceFrame, opened);
  if (!module) return FALSE;
  module->OnPageOpened();
  (void)frame;
  return TRUE;
}

int ReadScopeIndicatorGroups(const StockScope* scope, CPtrArray& groups) {
  if (!scope) return -1;
  // A title that fills its whole array has no terminating zero, so strnlen stops at the array
  // size.
  const CString name(scope->title, (int)strnlen(scope->title, sizeof scope->title));
  return ReadIndicatorGroup(name, groups);
}

void FreeScopeIndicatorGroups(CPtrArray& groups) { FreeIndicatorGroups(groups); }
