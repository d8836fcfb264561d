// "Compile Drag Data": scopes dropped on a page, typed or chosen in menus. The period texts and
// the addresses come from other windows: numbers are bounded and only web addresses are opened.
#include "chartbase/MainDataObject.h"
#include "foundation/IniAccess.h"
#include "market/PageFrameState.h"
#include "pageframe/InfoLinks.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"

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

LRESULT CQvChildFrame::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  const StockScope* scope = reinterpret_cast<const StockScope*>(lParam);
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
      active->SendMessage(WM_COMMAND, command);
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
        CWnd* page = GetPageFrameHost().OpenTemplatePage(28691, TRUE);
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
  SendMessage(PageFrameMessages::compileDrag, 0x1005, (LPARAM)&scope);
  return 1;
}

int CQvChildFrame::ExecuteScopeCommand(int command, const StockScope* scope) {
  if (command != 0x1000 || !scope) return 0;
  // The quick codes 71-76 open information items.
  char title[sizeof scope->title + 1] = {};
  memcpy(title, scope->title, sizeof scope->title);
  const int n = atoi(title);
  if (n >= 71 && n <= 76) {
    OnInfoCommand(-n);
    return 1;
  }
  return 0;
}
