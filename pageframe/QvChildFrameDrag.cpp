// "Compile Drag Data": scopes dropped on a page, typed or chosen in menus. The period texts and
// the addresses come from other windows: numbers are bounded and only web addresses are opened.
#include "chartbase/LinkedUnits.h"
#include "chartbase/MainDataObject.h"
#include "foundation/IniAccess.h"
#include "market/PageFrameState.h"
#include "market/StockFind.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/SectorLists.h"
#include "foundation/InfoRequests.h"
#include "mfc/Document.h"
#include "mfc/View.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/InfoLinks.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"
#include "chartbase/FigureActions.h"
#include "resources/Resource.h"

namespace {
BOOL g_askMultiPeriod = TRUE;
}  // namespace

BOOL IsMultiPeriodAsked() { return g_askMultiPeriod; }

namespace {

// The multi-period page commands of a period text ",D7", ",M15", ",S30".
int PeriodCommand(LPCSTR title, int* kind, int* count) {
  if (!title || title[0] != ',' || !title[1]) return 0;
  const char unit = title[1];
  const CString digits = CString(title + 2).Left(9);
  if (digits.IsEmpty() || digits.SpanIncluding("0123456789") != digits) return 0;
  const int n = atoi(digits);
  *count = n;
  if (unit == 'D') {
    *kind = 0;
    return n == 1 ? 29849 : n == 7 ? 29850 : n == 30 ? 29851 : 29852;
  }
  if (unit == 'M') {
    *kind = 1;
    switch (n) {
      case 0:
        return 30038;
      case 1:
        return 29844;
      case 5:
        return 29845;
      case 15:
        return 29846;
      case 30:
        return 29847;
      case 60:
        return 29848;
      default:
        return 29852;
    }
  }
  if (unit == 'S') {
    *kind = 2;
    return 29852;
  }
  return 0;
}

BOOL IsWebAddress(const CString& text) {
  return text.Left(7).CompareNoCase("http://") == 0 || text.Left(8).CompareNoCase("https://") == 0;
}

}  // namespace

namespace {

CString TitleOf(const StockScope* scope) {
  return scope ? CString(scope->title, (int)strnlen(scope->title, sizeof scope->title)) : CString();
}

BOOL IsDomesticIndexMarket(WORD type) {
  return (type & 0xF000) == 0x1000 && (type & 0x0F00) != 0 && ((type & 0xF) == 0 || (type & 0xF) == 0xE);
}

// A typed quick code ("1", "61", "81", "8503", "05") opens its page; FALSE when the text is none.
BOOL OpenQuickCodePage(CQvChildFrame* self, const CString& text) {
  const int length = text.GetLength();
  if (length < 1 || length > 4 || text.SpanIncluding("0123456789") != text) return FALSE;
  const int n = atoi(text);
  if (length == 1 && n == 0) return Host<CPageTemplateHost>().OpenTemplatePage(30121, TRUE) != nullptr;
  // "06" is the user's own sector as a report (the F6 action), on every page: a report page would
  // hand an F6 key to its grid, which has no use for it.
  if ((length == 2 || length == 4) && n == 6) {
    CPageCommandView* commands = dynamic_cast<CPageCommandView*>(self->GetCutPageView());
    if (!commands) return FALSE;
    StockItemInfo item;
    item.Clear();
    item.category = 130;
    item.flags = 0x8300;
    CString name = GetPublicData()->GetDefaultBlockName();
    if (name.IsEmpty()) name = "自选板块";
    CopyGbkPrefix(item.name, name, sizeof item.name);
    commands->OpenReportItem(item, 0, 1);
    return TRUE;
  }
  // "01" to "10" are the function keys of the page: F1 ticks, F5 chart switch, F10 information.
  if ((length == 2 || length == 4) && n >= 1 && n <= 10) {
    if (CView* view = self->GetCutPageView()) view->SendMessage(WM_KEYDOWN, VK_F1 + n - 1, 0);
    return TRUE;
  }
  StockItemInfo item;
  item.Clear();
  if (!TranslateQuickCode(&item, n) || item.category == 80) return FALSE;
  const int page = GetPageIdOfQuickCode(text, 0);
  CWnd* opened = Host<CPageTemplateHost>().OpenTemplatePage(page == -1 ? 26201 : page, TRUE);
  CQvChildFrame* frame = opened && opened->IsKindOf(RUNTIME_CLASS(CQvChildFrame)) ? static_cast<CQvChildFrame*>(opened) : self;
  // The page is the active one before it takes the target: activation lays a page out anew.
  if (frame != self) frame->MDIActivate();
  CPageCommandView* commands = dynamic_cast<CPageCommandView*>(frame->GetCutPageView());
  if (!commands) return FALSE;
  // 80-89 and 8000-8999 are the comprehensive rankings of a market; the others its reports.
  if (item.category == 272 && (item.flags & 0xFFFF) == 330)
    commands->OpenReportItem(item, ID_MULTI_STOCK, 1);
  else
    commands->OpenReportItem(item, 26201, 1);
  return TRUE;
}

}  // namespace

int CQvChildFrame::ClassifyDragTarget(int command, StockScope* scope) {
  if (command == 0x1008 || command == 0x1009 || command == 0x1011) return 1;
  if (command == 0x100C || command == 0x100D) return 0;
  if (!scope) return 1;
  if (command >= 0x1002 && command <= 0x1004) return 1;
  const int page = GetPageIdOfQuickCode(TitleOf(scope), command);
  if (page == 29797) return 29797;
  CView* data = GetScopeView();
  if (!data) return 1;
  if (page == 26023 || page == 28491 || page == -5) {
    if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(data))
      if (CStockInfo* stock = link->GetViewStock()) scope->code = stock->m_code;
    return 0;
  }
  if (IsViewKind(data, PageViewKind::Compare)) return 0;
  if (IsViewKind(data, PageViewKind::MenuPage) || !IsCutPageView(data)) return 1;
  CPageCommandView* commands = dynamic_cast<CPageCommandView*>(data);
  if (commands && commands->HasFigureOfClass(0xE00)) return 0;
  if (IsViewKind(data, PageViewKind::Detail) || IsViewKind(data, PageViewKind::Info) || IsViewKind(data, PageViewKind::FinanceGraphics))
    return 0;
  if (page == 26236 && IsViewKind(data, PageViewKind::Report)) return 0;
  if (IsViewKind(data, PageViewKind::TabManager)) return 0;
  if (!commands || !commands->IsSplitPart()) return 1;
  const WORD market = scope->code.wMarketType;
  if (IsViewKind(data, PageViewKind::Report)) return page == 26201 || (market & 0xFFF0) == 0x1400 || page == -1 ? 0 : 1;
  if (page == 26201 || (market & 0xFFF0) == 0x1400) return 1;
  if (ViewsFormList()) return 0;
  return IsDomesticIndexMarket(market) ? 1 : 0;
}

LRESULT CQvChildFrame::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  StockScope* scope = reinterpret_cast<StockScope*>(lParam);
  const int route = ClassifyDragTarget((int)wParam, scope);
  if (route == 29797) {
    SendMessage(WM_COMMAND, 29797);
    return 0;
  }
  if (route == 0 && wParam != 0x1012 && wParam != 0x1013) return ExecuteScopeCommand((int)wParam, scope);
  switch (wParam) {
    case 0x1011: {
      if (!scope) return 0;
      const int page = GetPageStyleOfRequest(&scope->item);
      CPageCommandView* commands = dynamic_cast<CPageCommandView*>(GetCutPageView());
      if (page != -1 && commands) commands->OpenReportItem(scope->item, page, 1);
      return 0;
    }
    case 0x1008: {
      if (!scope) return 0;
      if (CQvChildFrame* opened = Host<CPageRegistryHost>().OpenPageWithStock(nullptr, scope->GetDisplayName(), nullptr)) opened->RequestPageData();
      return 0;
    }
    case 0x1000: {
      if (!scope) return 0;
      SetCurrentStockScope(scope);
      const CString title = TitleOf(scope);
      CStockInfo* stock = FindStockInfo(&scope->code, 0);
      if ((!title.IsEmpty() && atoi(title) > 0) || GetKeyState(VK_CONTROL) < 0 || !stock)
        return ExecuteScopeCommand(0x1000, scope);
      if (CQvChildFrame* shown = Host<CPageRegistryHost>().OpenStockPage(stock)) {
        const LRESULT result = shown->ExecuteScopeCommand(0x1000, scope);
        // The stock is shown: the choice is used up (a later Enter on a chart is the chart's own).
        GetCurrentStockScope()->Clear();
        return result;
      }
      if ((stock->m_code.wMarketType & 0xFFF0) == 0x1400) return 0;
      return ExecuteScopeCommand(0x1000, scope);
    }
    case 0x1003:
    case 0x1004: {
      CView* view = GetCutPageView();
      CPageCommandView* commands = dynamic_cast<CPageCommandView*>(view);
      const int kind = commands ? commands->GetPageKind() : 0;
      if (kind >= 3 && kind <= 5) {
        view->SendMessage(g_nMsgCompileDragData, wParam, lParam);
        return 0;
      }
      return ExecuteScopeCommand((int)wParam, scope);
    }
    case 0x1005: {
      CWnd* report = Host<CPageTemplateHost>().OpenTemplatePage(26201, TRUE);
      if (report && report != this && report->IsKindOf(RUNTIME_CLASS(CQvChildFrame)))
        return static_cast<CQvChildFrame*>(report)->ExecuteScopeCommand(0x1005, scope);
      return ExecuteScopeCommand(0x1005, scope);
    }
    default:
      break;
  }
  switch (wParam) {
    case 0x1012: {
      if (!scope) return 0;
      CQvChildFrame* active = GetActivePageFrame();
      if (!active) active = this;
      active->SendMessage(WM_COMMAND, 30012);
      char title[sizeof scope->title + 1] = {};
      memcpy(title, scope->title, sizeof scope->title);
      int kind = 0, count = 0;
      const int command = PeriodCommand(title, &kind, &count);
      if (!command) return 0;
      if (command == 29852) {
        static const char* const kKeys[] = {"多日线天数", "多分钟", "多秒钟"};
        const CString profile = GetAppProfilePath();
        WriteProfileInt("多日线天数", "多周期类型", kind, profile);
        WriteProfileInt("多日线天数", kKeys[kind], count, profile);
      }
      g_askMultiPeriod = FALSE;
      active->SendMessage(WM_COMMAND, command);
      g_askMultiPeriod = TRUE;
      return 0;
    }
    case 0x1009:
    case 0x1013:
      if (!scope) return 0;
      if (scope->id == 2) {
        // An address from another window opens in the browser; files and programs are not run.
        const CString address = scope->GetDisplayName();
        if (IsWebAddress(address)) {
          CWnd* main = AfxGetMainWnd();
          ShellExecute(main ? main->m_hWnd : nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
        } else {
          WritePageFrameError("QvChildFrame2", __LINE__, "drag data: only web addresses are opened");
        }
        return 0;
      }
      {
        // Other items open in the browser page.
        CWnd* page = Host<CPageTemplateHost>().OpenTemplatePage(28691, TRUE);
        CWnd* first = page ? page->GetWindow(GW_CHILD) : nullptr;
        if (CInfoViewLink* info = dynamic_cast<CInfoViewLink*>(first))
          if (scope->id != 3) info->OpenInfoItem(scope->GetDisplayName(), scope->id == 5 || wParam == 0x1013 ? 0 : 1);
      }
      return 0;
    default:
      return ExecuteScopeCommand((int)wParam, scope);
  }
}

LRESULT CQvChildFrame::OnAllMenuMsg(WPARAM wParam, LPARAM lParam) {
  // The docking framework's record: the command id, then the command's text.
  struct MenuCommandRecord {
    int nId;
    CString strText;
  };
  const MenuCommandRecord* record = reinterpret_cast<const MenuCommandRecord*>(lParam);
  if (wParam < 41237 || wParam > 41437 || !record || record->strText.IsEmpty()) return 0;
  StockScope scope;
  scope.SetName(record->strText);
  SendMessage(g_nMsgCompileDragData, 0x1005, (LPARAM)&scope);
  return 1;
}

int CQvChildFrame::ExecuteScopeCommand(int command, const StockScope* scope) {
  if (command == 13 || command == 34 || command == 41) return LinkUnitsOfSplitPage(command, scope);
  CView* data = GetScopeView();
  if (data && IsViewKind(data, PageViewKind::TabManager)) return 0;
  if (command == 0x1000 && scope) {
    SetCurrentStockScope(scope);
    const int n = atoi(TitleOf(scope));
    // The quick codes 71-76 open information items.
    if (n >= 71 && n <= 76) {
      OnInfoCommand(-n);
      return 1;
    }
    // A page with no data view (the main menu's web page) still opens a typed quick code's page:
    // the wizard offers them there too.
    if (!data) return OpenQuickCodePage(this, TitleOf(scope)) ? 1 : 0;
  }
  if (!data) return 0;
  CPageCommandView* commands = dynamic_cast<CPageCommandView*>(data);
  switch (command) {
    case 0x1000: {
      if (!scope) return 0;
      const CString title = TitleOf(scope);
      const int n = atoi(title);
      // 15 asks for the stock's information.
      if (n == 15) {
        RequestStockInformation();
        return 1;
      }
      if (IsViewKind(data, PageViewKind::Info)) {
        static const struct {
          LPCSTR title;
          UINT key;
          LPARAM lParam;
        } kKeys[] = {{"", VK_RETURN, 0x1000}, {"03", VK_F3, 0}, {"04", VK_F4, 0}, {"05", VK_F5, 0}};
        for (const auto& key : kKeys)
          if (title == key.title) {
            data->SendMessage(WM_KEYDOWN, key.key, key.lParam);
            return 1;
          }
      }
      if (OpenQuickCodePage(this, title)) return 1;
      // Ctrl with the wizard's choice overlays the stock on the chart page; the choice is used up
      // (a later Enter on the chart does not take it again).
      if (GetKeyState(VK_CONTROL) < 0 && commands && commands->OverlayStock(scope->code)) {
        if (StockScope* current = GetCurrentStockScope()) current->Clear();
        return 0;
      }
      if (const int taken = commands ? commands->TakeScopeCode(scope->code) : 0) {
        if (GetKeyState(VK_CONTROL) < 0) return 0;
        if (taken == 1) data->SendMessage(WM_KEYDOWN, VK_RETURN, 0x1000);
        // On a split page the units related to the one that took the code follow it.
        LinkUnitsOfSplitPage(34, scope);
      }
      return (LRESULT)m_hWnd;
    }
    case 0x1002: {
      if (!scope || !IsCutPageView(data)) return 0;
      BOOL taken = FALSE;
      if (CDocument* doc = data->GetDocument())
        for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
          CView* view = doc->GetNextView(pos);
          if (view != data && view && ::IsWindow(view->m_hWnd))
            taken |= view->SendMessage(g_nMsgCompileDragData, 0x1002, (LPARAM)scope) != 0;
        }
      taken |= data->SendMessage(g_nMsgCompileDragData, 0x1002, (LPARAM)scope) != 0;
      return taken ? 1 : 0;
    }
    case 0x1005: {
      if (!scope || !commands) return 0;
      StockItemInfo item;
      item.Clear();
      item.category = 0x82;
      const CString name = scope->GetDisplayName();
      item.flags = GetPublicData()->BlockNameExists(name) ? 0x8300 : 0x8200;
      CopyGbkPrefix(item.name, name, sizeof item.name);
      commands->OpenReportItem(item, 0, 1);
      return 1;
    }
    case 0x1006: {
      if (!IsCutPageView(data)) return 1;
      CPtrArray groups;
      if (Host<CJobHost>().ReadIndicatorGroups(scope, groups) >= 0) {
        data->SendMessage(g_nMsgCompileDragData, 0x1007, (LPARAM)&groups);
        Host<CJobHost>().DestroyIndicatorGroups(groups);
      }
      return 1;
    }
    case 0x100C: {
      // The data-tip record: two strings at offsets 4 and 8.
      struct TipRecord {
        int spare;
        LPCSTR title;
        LPCSTR text;
      };
      const TipRecord* tip = reinterpret_cast<const TipRecord*>(scope);
      if (tip && tip->text && *tip->text) {
        CPoint at;
        GetCursorPos(&at);
        ShowDataTip(at.x, at.y, tip->title ? tip->title : "", tip->text);
      }
      return 0;
    }
    case 0x100D: {
      // The record is the seat's 4 characters.
      INT_PTR shown = -1;
      if (scope && Host<CDialogHost>().RunFigureDialog(FIGURE_ACTION_BROKER_SEAT, (void*)scope, nullptr, &shown))
        return (int)shown;
      return -1;
    }
    case 0x1010: {
      if (!scope || scope->IsEmpty() || scope->HasTitle()) return -1;
      if (!IsDomesticIndexMarket(scope->code.wMarketType)) {
        OnCompileDragData(0x1000, (LPARAM)scope);
        return -1;
      }
      SetCurrentStockScope(scope);
      CWnd* page = Host<CPageTemplateHost>().OpenTemplatePage(GetPageIdOfQuickCode(scope->GetDisplayName(), 0x1000), TRUE);
      if (page && page->IsKindOf(RUNTIME_CLASS(CQvChildFrame)))
        return static_cast<CQvChildFrame*>(page)->ExecuteScopeCommand(0x1000, scope);
      return -1;
    }
    default:
      return 0;
  }
}

CLinkedUnitsView* CQvChildFrame::FindSourceUnit() {
  // The unit that holds the focus (the stock was typed in one of its pages), else the one that
  // shows the page's content.
  auto unitOf = [this](CWnd* from) -> CLinkedUnitsView* {
    for (CWnd* w = from; w && w != this; w = w->GetParent())
      if (dynamic_cast<CSplitViewLink*>(w)) return dynamic_cast<CLinkedUnitsView*>(w);
    return nullptr;
  };
  CWnd* focus = CWnd::GetFocus();
  CLinkedUnitsView* unit = focus && ::IsChild(m_hWnd, focus->m_hWnd) ? unitOf(focus) : nullptr;
  if (!unit) unit = unitOf(GetScopeView());
  if (!unit) unit = unitOf(GetDataView());
  return unit;
}

int CQvChildFrame::LinkUnitsOfSplitPage(int selector, const StockScope* scope) {
  // A stock chosen in one unit of a split page goes to the units related to it (all of them when
  // the page relates none) and their requests leave as one batch.
  CLinkedUnitsView* unit = FindSourceUnit();
  if (!unit) return 0;
  CStockInfo* stock = scope && !scope->IsEmpty() ? FindStockByCode(&scope->code, FALSE) : nullptr;
  if (!stock && selector != 41) return 0;
  return unit->LinkUnitsToStock(selector, stock, 1);
}

void CQvChildFrame::RequestStockInformation() {
  CStockInfo* stock = GetCurrentStock();
  const WORD market = stock ? stock->m_code.wMarketType : 0;
  const CString wanted = (market & 0xFF00) == 0x1100 ? "上证信息" : (market & 0xF000) == 0x1000 ? "深证信息" : "";
  CString key, section;
  FindMenuIniEntry("InfoTree.ini", 0, &key, &section, wanted);
  WORD length = 0;
  BYTE* packet = BuildInfoRequest(stock ? &stock->m_code : nullptr, (BYTE)NextRequestSerial(1), &length, 0x502,
                                  "%s特色资讯路径", GetRequesterId(), nullptr, key, section, "InfoTree.ini");
  if (packet && length > 0) SendRequest(packet, length, 1, 0);
  delete[] packet;
}
