/*
 * Builds a list of the program's hook slots with a flag for each saying whether it is filled at
 * the moment of the call. ListServiceSlots works in three stages: a row per host role, a row per
 * method that a bound host leaves on the role's body, then a row per listed pointer of the hook
 * tables. It fills nothing itself, so the result depends on which binders have already run.
 * OnRoleBody serves the second stage by comparing table entries, without calling the host's
 * methods.
 */
#include "join/ServiceSlots.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "app/BarServices.h"
#include "app/FunctionGroupBar.h"
#include "app/PageFrameLink.h"
#include "app/PromptThread.h"
#include "grid/reports/GridAnalysis.h"
#include "grid/table/ColumnDialogs.h"
#include "info/browse/ViewTrees.h"
#include "localdata/FuturesFileCode.h"
#include "pageframe/HostRoles.h"
#include "pageframe/PageCommands.h"
#include "pages/PageFrameLink.h"
#include "pages/TitleStrip.h"
#include "tabs/TableBaseWnd.h"
#include "uikit/FlatButton.h"
#include "uikit/MemoBrowser.h"
#include "uikit/SettingsListBox.h"

namespace terminal {

namespace {

// Whether the role's bound host leaves the method on the role's own body: the method's entry in the
// host's table of virtual functions is compared with the role's own. A pointer to a virtual member
// holds 1 + the entry's offset in the table (the Itanium C++ ABI, which g++ and clang use here).
template <class Role, class Method>
bool OnRoleBody(Method method) {
  // The pointer is typed as Role, so a host with several bases is seen through its Role part,
  // whose table keeps the entry order of the role's own.
  const Role* bound = HostRoleSlot<Role>::bound;
  // With nothing bound there is no table to read, and the dereference below would fail.
  // QV_ADD_METHOD tests IsHostBound first, so this guards a direct call.
  if (!bound) return true;
  // Mirrors the two words of a member function pointer so that the first can be read as a number;
  // the language has no cast from a member pointer to an integer.
  struct Representation {
    uintptr_t pointer;
    ptrdiff_t adjustment;
  } representation;
  // Stops the build where a member pointer has another size, since the copy below would then read
  // past it or leave part of it out.
  static_assert(sizeof(Method) == sizeof(Representation));
  // A byte copy reads the representation within the aliasing rules, which a cast to the struct
  // would break.
  std::memcpy(&representation, &method, sizeof representation);
  // An even first word is the plain address of a function that is not virtual. A host cannot
  // override such a method, so there is no entry to compare, and false keeps it out of the list.
  if ((representation.pointer & 1) == 0) return false;
  // A plain object of the role supplies the table to compare with. It is made once for each
  // combination of Role and Method type and needs a constructor without arguments; a role with a
  // pure virtual method would not compile here.
  static Role own;
  // Turns the byte offset into an index. With 8-byte pointers a first word of 17 gives (17 - 1) /
  // 8 = 2, the third entry, and a first word of 1 gives entry 0.
  const size_t entry = (representation.pointer - 1) / sizeof(void*);
  // The first word of an object with virtual functions is the address of its table, so the object
  // is read for the table and the table for the entry. In a Role without virtual functions this
  // word would be ordinary data.
  const void* const* boundTable = *reinterpret_cast<const void* const* const*>(bound);
  const void* const* ownTable = *reinterpret_cast<const void* const* const*>(&own);
  // Equal addresses mean that the host inherited the body. An override has an address of its own,
  // even when it does nothing but call the role's version.
  return boundTable[entry] == ownTable[entry];
}

}  // namespace

// Rows come out in a fixed order: roles, methods left on a role's body, then the hook tables in
// the order of the blocks below. Only the middle group varies in length; it is empty when no host
// is bound or when the bound hosts override all the listed methods.
std::vector<ServiceSlot> ListServiceSlots() {
  std::vector<ServiceSlot> slots;
  auto add = [&](const char* role, const char* table, const char* name, bool bound) {
    // The row keeps the pointers as given and copies no text, so whatever is passed must outlive
    // the list, as string literals do. The braces fill ServiceSlot by position, so this order has
    // to match the order of its fields.
    slots.push_back({role, table, name, bound});
  };
  // The roles the page frame and its commands ask of the program, each bound whole, from the one
  // table of roles; then the methods a bound host leaves on the role's body.
#define QV_ADD_ROLE(Role, roleName) add(roleName, #Role, "host", IsHostBound<Role>());
  // The type's own name goes in the table column and the fixed word host in the name column, so a
  // role without a host shows as a single row with bound false.
  QV_HOST_ROLES(QV_ADD_ROLE)
#undef QV_ADD_ROLE
#define QV_ROLE_NAME(Role, roleName) \
  if constexpr (std::is_same_v<R, Role>) return roleName;
  auto roleNameOf = [](auto* tag) -> const char* {
    using R = std::remove_pointer_t<decltype(tag)>;
    // The argument only carries a type: the caller passes a null pointer and it is not read. Each
    // listed role becomes a compile-time test on R, and the empty text is left for a type outside
    // QV_HOST_ROLES.
    QV_HOST_ROLES(QV_ROLE_NAME)
    return "";
  };
#undef QV_ROLE_NAME
// A row appears only when a bound host still uses the role's body, hence the constant false. An
// unbound role is skipped, as its host row already tells that. The listed method must not be
// overloaded, because &Role::Method would then give the template no single type to deduce.
#define QV_ADD_METHOD(Role, Method)                                                 \
  if (IsHostBound<Role>() && OnRoleBody<Role>(&Role::Method))                       \
    add(roleNameOf(static_cast<Role*>(nullptr)), #Role, #Method, false);
  QV_HOST_ROLE_METHODS(QV_ADD_METHOD)
#undef QV_ADD_METHOD
  {
    // The braces give each table its own s, so the short name can be used again. A pointer added
    // to one of these tables needs a row added here by hand: nothing ties the two together, and a
    // slot left out would simply not be reported.
    const auto& s = GetPageTemplateLink();
    add("page registry", "PageTemplateLink", "findClass", s.findClass != nullptr);
    add("page registry", "PageTemplateLink", "activatePageOfTemplate", s.activatePageOfTemplate != nullptr);
    add("page registry", "PageTemplateLink", "registerPageTemplates", s.registerPageTemplates != nullptr);
    add("page registry", "PageTemplateLink", "registerPageTemplate", s.registerPageTemplate != nullptr);
    add("page registry", "PageTemplateLink", "openPageByName", s.openPageByName != nullptr);
    add("page registry", "PageTemplateLink", "pageDefinitionExists", s.pageDefinitionExists != nullptr);
    add("page registry", "PageTemplateLink", "listMenuPages", s.listMenuPages != nullptr);
    add("page registry", "PageTemplateLink", "editPageProperties", s.editPageProperties != nullptr);
    add("page registry", "PageTemplateLink", "renamePageDefinition", s.renamePageDefinition != nullptr);
  }
  {
    const auto& s = GetOpenPageLink();
    add("page registry", "OpenPageLink", "togglePageEditMode", s.togglePageEditMode != nullptr);
    add("page registry", "OpenPageLink", "pageButtonTarget", s.pageButtonTarget != nullptr);
    add("page registry", "OpenPageLink", "getCaptionTitle", s.getCaptionTitle != nullptr);
    add("page registry", "OpenPageLink", "getPageName", s.getPageName != nullptr);
    add("page registry", "OpenPageLink", "setCaptionTitle", s.setCaptionTitle != nullptr);
    add("page registry", "OpenPageLink", "showCurrentStock", s.showCurrentStock != nullptr);
    add("page registry", "OpenPageLink", "getPageMarketClass", s.getPageMarketClass != nullptr);
    add("page registry", "OpenPageLink", "saveOpenPages", s.saveOpenPages != nullptr);
    add("page registry", "OpenPageLink", "restoreOpenPages", s.restoreOpenPages != nullptr);
    add("page registry", "OpenPageLink", "forEachOpenPage", s.forEachOpenPage != nullptr);
    // PageLayerServices has a slot of the same name, so a row is identified by its table and name
    // together. Filling one of the two does not fill the other.
    add("page registry", "OpenPageLink", "isClosingAllPages", s.isClosingAllPages != nullptr);
    add("page registry", "OpenPageLink", "hideFloatingWindow", s.hideFloatingWindow != nullptr);
    add("page registry", "OpenPageLink", "clearPageNameMap", s.clearPageNameMap != nullptr);
    add("page registry", "OpenPageLink", "shutdownModules", s.shutdownModules != nullptr);
  }
  {
    const auto& s = GetPageDataLink();
    add("data", "PageDataLink", "dispatchAnswers", s.dispatchAnswers != nullptr);
    add("data", "PageDataLink", "resetComm", s.resetComm != nullptr);
    add("data", "PageDataLink", "makeRequests", s.makeRequests != nullptr);
    add("data", "PageDataLink", "collectViewRequests", s.collectViewRequests != nullptr);
    add("data", "PageDataLink", "refreshRequests", s.refreshRequests != nullptr);
  }
  {
    const auto& s = GetPageTabLink();
    add("tab strips", "PageTabLink", "attachTabManager", s.attachTabManager != nullptr);
    add("tab strips", "PageTabLink", "getTabManager", s.getTabManager != nullptr);
    add("tab strips", "PageTabLink", "detachTabManager", s.detachTabManager != nullptr);
    add("tab strips", "PageTabLink", "suspendTabRefresh", s.suspendTabRefresh != nullptr);
    add("tab strips", "PageTabLink", "resumeTabRefresh", s.resumeTabRefresh != nullptr);
    add("tab strips", "PageTabLink", "openWorkspace", s.openWorkspace != nullptr);
    add("tab strips", "PageTabLink", "getTabItem", s.getTabItem != nullptr);
    add("tab strips", "PageTabLink", "setTabData", s.setTabData != nullptr);
    add("tab strips", "PageTabLink", "deleteTab", s.deleteTab != nullptr);
    add("tab strips", "PageTabLink", "chooseTabByMenu", s.chooseTabByMenu != nullptr);
    add("tab strips", "PageTabLink", "getPageTab", s.getPageTab != nullptr);
    add("tab strips", "PageTabLink", "markPageTab", s.markPageTab != nullptr);
    add("tab strips", "PageTabLink", "renamePageTab", s.renamePageTab != nullptr);
    add("tab strips", "PageTabLink", "savePageOnTabClose", s.savePageOnTabClose != nullptr);
  }
  {
    const auto& s = GetToolBarDialogLink();
    add("bars", "ToolBarDialogLink", "createToolBarDialog", s.createToolBarDialog != nullptr);
    add("bars", "ToolBarDialogLink", "releaseToolBarDialog", s.releaseToolBarDialog != nullptr);
  }
  {
    const auto& s = GetStatusStripLink();
    add("status strip", "StatusStripLink", "setConnectionProgress", s.setConnectionProgress != nullptr);
  }
  {
    // The slots of this table are spread over several roles, and other tables use the same roles,
    // so the rows of one role do not stand together. Pick them by the role field, not by position.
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
    // BindSettingsDialogs fills this slot with a function that runs the index dialog.
    add("dialogs", "BarServices", "editIndexSettings", s.editIndexSettings != nullptr);
    // BindServiceClient fills this slot in the same call as infoServiceLogin further down,
    // although the two are listed under different roles.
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
    add("tab strips", "PageLayerServices", "setDetailPageType", s.setDetailPageType != nullptr);
  }
  {
    // BindSettingsList fills the slots of this table except getColorItem, getFont and
    // editLineStyle, which it leaves as they are.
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
    // This row also tells something about the palette: the openPalette function set by
    // BindSettingsList offers the line-style button only while editLineStyle is filled.
    add("dialogs", "SettingsListServices", "editLineStyle", s.editLineStyle != nullptr);
    add("dialogs", "SettingsListServices", "chooseColour", s.chooseColour != nullptr);
    add("dialogs", "SettingsListServices", "openPalette", s.openPalette != nullptr);
    add("bars", "SettingsListServices", "sendDataViewCommand", s.sendDataViewCommand != nullptr);
    add("bars", "SettingsListServices", "sendTextToFrame", s.sendTextToFrame != nullptr);
    add("bars", "SettingsListServices", "sendKeyToCutView", s.sendKeyToCutView != nullptr);
  }
  {
    // BindFlatButtons sets all four of these slots in one call, so after it has run they should
    // read as bound together.
    const auto& s = GetFlatButtonServices();
    add("page registry", "FlatButtonServices", "activeChildFrame", s.activeChildFrame != nullptr);
    add("bars", "FlatButtonServices", "buildIndicatorMenu", s.buildIndicatorMenu != nullptr);
    add("bars", "FlatButtonServices", "buildMarketMenu", s.buildMarketMenu != nullptr);
    add("data", "FlatButtonServices", "findFormula", s.findFormula != nullptr);
  }
  {
    // Both slots are set by BindSettingsDialogs, which opens the column dialogs for the grid
    // table.
    const auto& s = GetColumnDialogServices();
    add("dialogs", "ColumnDialogServices", "editColumnGroup", s.editColumnGroup != nullptr);
    add("dialogs", "ColumnDialogServices", "editColumnProperties", s.editColumnProperties != nullptr);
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
  // This builder is a single pointer behind a getter, so the getter's result is tested directly
  // and the table column names the page commands instead of a struct.
  add("page registry", "PageCommands", "blockMenuBuilder", GetBlockMenuBuilder() != nullptr);
  {
    const auto& s = GetTitleStripServices();
    add("tab strips", "TitleStripServices", "createTitleStrip", s.createTitleStrip != nullptr);
    add("tab strips", "TitleStripServices", "createInfoText", s.createInfoText != nullptr);
  }
  {
    // The hooks are reached through the class, without an analysis object, so these rows speak for
    // the class as a whole. The table text spells out the scope because Hooks alone would not say
    // whose they are.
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
  add("tab strips", "QuoteWebHooks", "createQuoteView", GetQuoteWebHooks().createQuoteView != nullptr);
  // Only the pointer is tested: bound says that something has been set, not what it holds.
  add("data", "FuturesFileCode", "futuresFileCodeMap", GetFuturesFileCodeMap() != nullptr);
  {
    const auto& s = GetInfoModuleTreeHooks();
    add("web views", "InfoModuleTreeHooks", "makeTree", s.makeTree != nullptr);
    add("web views", "InfoModuleTreeHooks", "loadCatalogue", s.loadCatalogue != nullptr);
    add("web views", "InfoModuleTreeHooks", "attachItem", s.attachItem != nullptr);
    add("web views", "InfoModuleTreeHooks", "freeItems", s.freeItems != nullptr);
    add("web views", "InfoModuleTreeHooks", "insertUnique", s.insertUnique != nullptr);
    add("web views", "InfoModuleTreeHooks", "makeItemRequest", s.makeItemRequest != nullptr);
  }
  // The list is a snapshot. A hook set or cleared later does not change the rows already returned,
  // so ask again after further binding.
  return slots;
}

}  // namespace terminal
