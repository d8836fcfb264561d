#include "join/ServiceSlots.h"

#include "app/BarServices.h"
#include "app/FunctionGroupBar.h"
#include "app/PageFrameLink.h"
#include "app/PromptThread.h"
#include "grid/reports/GridAnalysis.h"
#include "pages/PageFrameLink.h"
#include "pages/TitleStrip.h"
#include "uikit/FlatButton.h"
#include "uikit/MemoBrowser.h"
#include "uikit/SettingsListBox.h"

namespace terminal {

std::vector<ServiceSlot> ListServiceSlots() {
  std::vector<ServiceSlot> slots;
  auto add = [&](const char* role, const char* table, const char* name, bool bound) {
    slots.push_back({role, table, name, bound});
  };
  {
    const auto& s = GetPageFrameLink();
    add("page registry", "PageFrameLink", "findClass", s.findClass != nullptr);
    add("page registry", "PageFrameLink", "togglePageEditMode", s.togglePageEditMode != nullptr);
    add("data", "PageFrameLink", "dispatchAnswers", s.dispatchAnswers != nullptr);
    add("data", "PageFrameLink", "resetComm", s.resetComm != nullptr);
    add("data", "PageFrameLink", "makeRequests", s.makeRequests != nullptr);
    add("data", "PageFrameLink", "collectViewRequests", s.collectViewRequests != nullptr);
    add("data", "PageFrameLink", "refreshRequests", s.refreshRequests != nullptr);
    add("page registry", "PageFrameLink", "pageButtonTarget", s.pageButtonTarget != nullptr);
    add("page registry", "PageFrameLink", "getCaptionTitle", s.getCaptionTitle != nullptr);
    add("page registry", "PageFrameLink", "getPageName", s.getPageName != nullptr);
    add("page registry", "PageFrameLink", "setCaptionTitle", s.setCaptionTitle != nullptr);
    add("page registry", "PageFrameLink", "showCurrentStock", s.showCurrentStock != nullptr);
    add("page registry", "PageFrameLink", "activatePageOfTemplate", s.activatePageOfTemplate != nullptr);
    add("page registry", "PageFrameLink", "registerPageTemplates", s.registerPageTemplates != nullptr);
    add("page registry", "PageFrameLink", "saveOpenPages", s.saveOpenPages != nullptr);
    add("page registry", "PageFrameLink", "restoreOpenPages", s.restoreOpenPages != nullptr);
    add("page registry", "PageFrameLink", "registerPageTemplate", s.registerPageTemplate != nullptr);
    add("page registry", "PageFrameLink", "getPageMarketClass", s.getPageMarketClass != nullptr);
    add("page registry", "PageFrameLink", "openPageByName", s.openPageByName != nullptr);
    add("page registry", "PageFrameLink", "forEachOpenPage", s.forEachOpenPage != nullptr);
    add("page registry", "PageFrameLink", "isClosingAllPages", s.isClosingAllPages != nullptr);
    add("page registry", "PageFrameLink", "hideFloatingWindow", s.hideFloatingWindow != nullptr);
    add("page registry", "PageFrameLink", "clearPageNameMap", s.clearPageNameMap != nullptr);
    add("page registry", "PageFrameLink", "shutdownModules", s.shutdownModules != nullptr);
    add("tab strips", "PageFrameLink", "getTabManager", s.getTabManager != nullptr);
    add("tab strips", "PageFrameLink", "detachTabManager", s.detachTabManager != nullptr);
    add("tab strips", "PageFrameLink", "suspendTabRefresh", s.suspendTabRefresh != nullptr);
    add("tab strips", "PageFrameLink", "resumeTabRefresh", s.resumeTabRefresh != nullptr);
    add("tab strips", "PageFrameLink", "openWorkspace", s.openWorkspace != nullptr);
    add("tab strips", "PageFrameLink", "getTabItem", s.getTabItem != nullptr);
    add("tab strips", "PageFrameLink", "setTabData", s.setTabData != nullptr);
    add("tab strips", "PageFrameLink", "deleteTab", s.deleteTab != nullptr);
    add("tab strips", "PageFrameLink", "chooseTabByMenu", s.chooseTabByMenu != nullptr);
    add("tab strips", "PageFrameLink", "getPageTab", s.getPageTab != nullptr);
    add("tab strips", "PageFrameLink", "markPageTab", s.markPageTab != nullptr);
    add("tab strips", "PageFrameLink", "renamePageTab", s.renamePageTab != nullptr);
    add("tab strips", "PageFrameLink", "savePageOnTabClose", s.savePageOnTabClose != nullptr);
    add("page registry", "PageFrameLink", "pageDefinitionExists", s.pageDefinitionExists != nullptr);
    add("page registry", "PageFrameLink", "listMenuPages", s.listMenuPages != nullptr);
    add("page registry", "PageFrameLink", "editPageProperties", s.editPageProperties != nullptr);
    add("page registry", "PageFrameLink", "renamePageDefinition", s.renamePageDefinition != nullptr);
    add("dialogs", "PageFrameLink", "createToolBarDialog", s.createToolBarDialog != nullptr);
    add("dialogs", "PageFrameLink", "releaseToolBarDialog", s.releaseToolBarDialog != nullptr);
    add("status strip", "PageFrameLink", "setConnectionProgress", s.setConnectionProgress != nullptr);
  }
  {
    const auto& s = GetBarServices();
    add("page registry", "BarServices", "activeChildFrame", s.activeChildFrame != nullptr);
    add("bars", "BarServices", "barMapOf", s.barMapOf != nullptr);
    add("bars", "BarServices", "pageCommand", s.pageCommand != nullptr);
    add("bars", "BarServices", "currentMarketClass", s.currentMarketClass != nullptr);
    add("bars", "BarServices", "marketClassChanged", s.marketClassChanged != nullptr);
    add("data", "BarServices", "reconnectAll", s.reconnectAll != nullptr);
    add("status strip", "BarServices", "makeStatusBarRequests", s.makeStatusBarRequests != nullptr);
    add("data", "BarServices", "collectFrameRequests", s.collectFrameRequests != nullptr);
    add("status strip", "BarServices", "showDataTip", s.showDataTip != nullptr);
    add("dialogs", "BarServices", "editIndexSettings", s.editIndexSettings != nullptr);
    add("dialogs", "BarServices", "showPromptList", s.showPromptList != nullptr);
    add("page registry", "BarServices", "quotePageWindow", s.quotePageWindow != nullptr);
    add("bars", "BarServices", "createRightView", s.createRightView != nullptr);
    add("bars", "BarServices", "destroyRightView", s.destroyRightView != nullptr);
    add("page registry", "BarServices", "activePageKind", s.activePageKind != nullptr);
    add("tab strips", "BarServices", "createTabStrip", s.createTabStrip != nullptr);
    add("bars", "BarServices", "createInfoView", s.createInfoView != nullptr);
    add("bars", "BarServices", "setInfoViewText", s.setInfoViewText != nullptr);
    add("status strip", "BarServices", "newsTicker", s.newsTicker != nullptr);
    add("data", "BarServices", "registerCommDataWindow", s.registerCommDataWindow != nullptr);
    add("data", "BarServices", "unregisterCommDataWindow", s.unregisterCommDataWindow != nullptr);
    add("dialogs", "BarServices", "openKeyboardWizard", s.openKeyboardWizard != nullptr);
    add("page registry", "BarServices", "showStockInPage", s.showStockInPage != nullptr);
    add("data", "BarServices", "collectMainDataRequests", s.collectMainDataRequests != nullptr);
    add("status strip", "BarServices", "infoServiceLogin", s.infoServiceLogin != nullptr);
    add("bars", "BarServices", "showMarketMenu", s.showMarketMenu != nullptr);
    add("bars", "BarServices", "infoTreeMenu", s.infoTreeMenu != nullptr);
  }
  {
    const auto& s = GetPageLayerServices();
    add("page registry", "PageLayerServices", "activeFrame", s.activeFrame != nullptr);
    add("page registry", "PageLayerServices", "findOpenPage", s.findOpenPage != nullptr);
    add("page registry", "PageLayerServices", "openTemplatePage", s.openTemplatePage != nullptr);
    add("page registry", "PageLayerServices", "isAppClosing", s.isAppClosing != nullptr);
    add("page registry", "PageLayerServices", "isClosingAllPages", s.isClosingAllPages != nullptr);
    add("page registry", "PageLayerServices", "countPageFrames", s.countPageFrames != nullptr);
    add("page registry", "PageLayerServices", "isPumpAllowed", s.isPumpAllowed != nullptr);
    add("page registry", "PageLayerServices", "setPumpAllowed", s.setPumpAllowed != nullptr);
    add("dialogs", "PageLayerServices", "runSectorManager", s.runSectorManager != nullptr);
    add("dialogs", "PageLayerServices", "pickStock", s.pickStock != nullptr);
    add("data", "PageLayerServices", "panePeriod", s.panePeriod != nullptr);
    add("data", "PageLayerServices", "reloadPaneExRights", s.reloadPaneExRights != nullptr);
    add("dialogs", "PageLayerServices", "showIndicatorGroupMenu", s.showIndicatorGroupMenu != nullptr);
    add("dialogs", "PageLayerServices", "runExportDialog", s.runExportDialog != nullptr);
    add("dialogs", "PageLayerServices", "runInfoProviderSettings", s.runInfoProviderSettings != nullptr);
    add("dialogs", "PageLayerServices", "showTimedPrompt", s.showTimedPrompt != nullptr);
    add("page registry", "PageLayerServices", "releaseViewMenus", s.releaseViewMenus != nullptr);
    add("dialogs", "PageLayerServices", "hideQuickInput", s.hideQuickInput != nullptr);
    add("page registry", "PageLayerServices", "spreadLinkedStock", s.spreadLinkedStock != nullptr);
    add("page registry", "PageLayerServices", "isKeyLocked", s.isKeyLocked != nullptr);
    add("dialogs", "PageLayerServices", "createTradeWindow", s.createTradeWindow != nullptr);
  }
  {
    const auto& s = GetSettingsListServices();
    add("data", "SettingsListServices", "getColorItem", s.getColorItem != nullptr);
    add("data", "SettingsListServices", "setColorItem", s.setColorItem != nullptr);
    add("data", "SettingsListServices", "getFont", s.getFont != nullptr);
    add("data", "SettingsListServices", "getOptionItem", s.getOptionItem != nullptr);
    add("data", "SettingsListServices", "getSwitchWord", s.getSwitchWord != nullptr);
    add("data", "SettingsListServices", "addSwitches", s.addSwitches != nullptr);
    add("data", "SettingsListServices", "removeSwitches", s.removeSwitches != nullptr);
    add("data", "SettingsListServices", "applyDisplaySettings", s.applyDisplaySettings != nullptr);
    add("dialogs", "SettingsListServices", "editFont", s.editFont != nullptr);
    add("dialogs", "SettingsListServices", "editOption", s.editOption != nullptr);
    add("dialogs", "SettingsListServices", "editLineStyle", s.editLineStyle != nullptr);
    add("dialogs", "SettingsListServices", "chooseColour", s.chooseColour != nullptr);
    add("dialogs", "SettingsListServices", "openPalette", s.openPalette != nullptr);
    add("bars", "SettingsListServices", "sendDataViewCommand", s.sendDataViewCommand != nullptr);
    add("bars", "SettingsListServices", "sendTextToFrame", s.sendTextToFrame != nullptr);
    add("bars", "SettingsListServices", "sendKeyToCutView", s.sendKeyToCutView != nullptr);
  }
  {
    const auto& s = GetFlatButtonServices();
    add("page registry", "FlatButtonServices", "activeChildFrame", s.activeChildFrame != nullptr);
    add("bars", "FlatButtonServices", "buildIndicatorMenu", s.buildIndicatorMenu != nullptr);
    add("bars", "FlatButtonServices", "buildMarketMenu", s.buildMarketMenu != nullptr);
    add("data", "FlatButtonServices", "findFormula", s.findFormula != nullptr);
  }
  {
    const auto& s = GetMemoBrowserHooks();
    add("dialogs", "MemoBrowserHooks", "create", s.create != nullptr);
    add("dialogs", "MemoBrowserHooks", "setStock", s.setStock != nullptr);
  }
  {
    const auto& s = GetPromptWindowLink();
    add("dialogs", "PromptWindowLink", "create", s.create != nullptr);
    add("dialogs", "PromptWindowLink", "readNotice", s.readNotice != nullptr);
    add("dialogs", "PromptWindowLink", "show", s.show != nullptr);
  }
  {
    const auto& s = GetFunctionGroupMenus();
    add("bars", "FunctionGroupMenus", "buildMarketCategoryMenu", s.buildMarketCategoryMenu != nullptr);
    add("bars", "FunctionGroupMenus", "buildBlockMenu", s.buildBlockMenu != nullptr);
  }
  {
    const auto& s = GetTitleStripServices();
    add("tab strips", "TitleStripServices", "createTitleStrip", s.createTitleStrip != nullptr);
    add("tab strips", "TitleStripServices", "createInfoText", s.createInfoText != nullptr);
  }
  {
    const auto& s = CGridReportAnalysisBase::GetHooks();
    add("page registry", "CGridReportAnalysisBase::Hooks", "activeFrame", s.activeFrame != nullptr);
    add("dialogs", "CGridReportAnalysisBase::Hooks", "progress", s.progress != nullptr);
    add("dialogs", "CGridReportAnalysisBase::Hooks", "clearProgress", s.clearProgress != nullptr);
    add("dialogs", "CGridReportAnalysisBase::Hooks", "titleText", s.titleText != nullptr);
    add("dialogs", "CGridReportAnalysisBase::Hooks", "chooseRange", s.chooseRange != nullptr);
    add("dialogs", "CGridReportAnalysisBase::Hooks", "chooseDates", s.chooseDates != nullptr);
    add("dialogs", "CGridReportAnalysisBase::Hooks", "openChooser", s.openChooser != nullptr);
    add("dialogs", "CGridReportAnalysisBase::Hooks", "selectionTotal", s.selectionTotal != nullptr);
    add("dialogs", "CGridReportAnalysisBase::Hooks", "fillJobStocks", s.fillJobStocks != nullptr);
  }
  return slots;
}

}  // namespace terminal
