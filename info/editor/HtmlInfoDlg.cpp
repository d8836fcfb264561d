/*
 * Shows a web page or a page of the face folder in a child dialog and turns clicks in that page
 * into program actions. The address is settled before the window is created, because OnInitDialog
 * hands it to the view as its start address. The view stays at zero size until a registered
 * message with its own number in both parameters reports the page as loaded. Other messages carry
 * text that is split at "&" and dispatched on its fields to a page, a link, a toolbar command or
 * an information column.
 */
#include "info/editor/HtmlInfoDlg.h"

#include "chartbase/MainDataObject.h"
#include "chartbase/RequestBatch.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "foundation/TextCodec.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/service/DlgDownloadAttachFile.h"
#include "info/service/ServiceAccount.h"
#include "info/web/QvHtmlView.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "pageframe/InfoLinks.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageFrameLink.h"
#include "win32/Dialogs.h"
#include "win32/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace html_info_dlg {

// The one download dialog. Its address is also handed to the dialog, and a new download destroys
// the window of the previous one.
CDlgDownloadAttachFile* g_download = nullptr;

// Both constructors call this inside the base initialiser's comma expression, so the template is
// registered before the base class receives its id. Repeated calls stop at the lookup.
void RegisterTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_HTML_INFO))) return;
  // No caption and no controls: the page view fills it.
  static const platform::DialogTemplate templates[] = {
      {IDD_HTML_INFO, WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 200, 100, "", nullptr, 0, "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

BOOL IsInfoLinkUp() {
  CCommLink* link = GetCommDataManager().GetSiteLink(GetDataServerClass());
  return link && link->IsConnected();
}

CString Lower(CString text) {
  text.MakeLower();
  return text;
}

}  // namespace html_info_dlg

using namespace html_info_dlg;

// The hooks are created on the first call and returned by reference, so what one caller sets is
// what all others see.
HtmlInfoHooks& GetHtmlInfoHooks() {
  static HtmlInfoHooks hooks;
  return hooks;
}

BOOL IsWebAddress(LPCSTR text) {
  const CString lower = Lower(text ? text : "");
  return lower.Left(7) == "http://" || lower.Left(4) == "www.";
}

// The login hook, when set, takes the place of the service account. With neither a hook nor a
// logged-in account both names stay empty, and the placeholders are replaced by nothing rather
// than left in the text.
CString SubstituteLoginPlaceholders(LPCSTR text) {
  CString out = text ? text : "";
  if (out.Find('%') < 0) return out;
  CString user, password;
  if (GetHtmlInfoHooks().login) {
    GetHtmlInfoHooks().login(user, password);
  } else {
    CServiceAccount& account = GetServiceAccount();
    if (account.IsLoggedIn()) {
      user = account.GetUserNo();
      password = account.RevealPassword();
    }
  }
  // The password travels only inside an encrypted address.
  if (Lower(out).Left(8) != "https://") password.Empty();
  out.Replace("%username%", user);
  out.Replace("%password%", password);
  return out;
}

CString AllowedBrowserAddress(const CString& text) {
  CString address = text;
  address.Trim();
  const CString lower = Lower(address);
  if (lower.Left(7) == "http://" || lower.Left(8) == "https://") return address;
  return CString();
}

// The face pictures are the docking framework's: one reader of bitmap files serves both.
BOOL LoadDibBitmapFile(CBitmap& bitmap, LPCSTR path, CPalette* palette) {
  return path && LoadBitmapFile(&bitmap, path, palette) ? TRUE : FALSE;
}

BOOL DrawFaceBitmap(CDC* dc, int x, int y, int width, int height, LPCSTR fileName, int skin) {
  return dc && DrawFaceImage(dc, x, y, width, height, fileName, skin) ? TRUE : FALSE;
}

// Two characters a byte, high digit first; the foundation's reader does exactly that.
CString HexDecodeText(LPCSTR text) { return HexTextToBytes(text); }

void DownloadFeaturedInfo(LPCSTR columnName, LPCSTR section, CWnd* requester) {
  try {
    // The serial is cut to one byte, so 257 is sent as 1.
    const BYTE serial = (BYTE)NextRequestSerial(1);
    WORD length = 0;
    BYTE* request = BuildInfoRequest(nullptr, serial, &length, 0x0502, "%s特色资讯路径", GetRequesterId(requester), nullptr,
                                     section, columnName, "InfoTree.ini");
    // This must come before the assignment below, which overwrites the only pointer kept here to
    // the earlier dialog.
    if (g_download && ::IsWindow(g_download->GetSafeHwnd())) g_download->DestroyWindow();
    g_download = new CDlgDownloadAttachFile(CWnd::GetDesktopWindow(), &g_download, 30873);
    if (request && length > 0) {
      g_download->SetCaption("下载资讯标题");
      g_download->SetNameLabel("栏目名称");
      g_download->SetFileName(columnName ? columnName : "");
      g_download->SetRequest(request, length);
      if (g_download->Create(CWnd::GetDesktopWindow())) {
        g_download->CenterWindow();
        g_download->ShowWindow(SW_SHOW);
      }
    }
    delete[] request;
  } catch (...) {
    CString report;
    report.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Corvanex", "HtmlInfoDlg", 892,
                  (LPCSTR)("CPakReplaceText::GetFromWeb other Exception: " + CString(strerror((int)::GetLastError()))));
    WriteRunLog(report);
  }
}

IMPLEMENT_DYNCREATE(CHtmlInfoDlg, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CHtmlInfoDlg, CTevBaseDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_REGISTERED_MESSAGE(g_nMsgHtmlClickUrl, OnClickUrl)
END_MESSAGE_MAP()

CHtmlInfoDlg::CHtmlInfoDlg() : CTevBaseDialog((RegisterTemplate(), IDD_HTML_INFO), nullptr) {}

// Text that is not a web address is taken as a file name below the face folder. m_address has to
// be set before Create, since OnInitDialog runs during that call.
CHtmlInfoDlg::CHtmlInfoDlg(CWnd* parent, CHtmlInfoDlg** ownerSlot, LPCSTR address)
    : CTevBaseDialog((RegisterTemplate(), IDD_HTML_INFO), parent), m_ownerSlot(ownerSlot) {
  m_address = IsWebAddress(address) ? SubstituteLoginPlaceholders(address) : GetFaceFolder(1) + (address ? address : "");
  if (CTevBaseDialog::Create(IDD_HTML_INFO, parent)) ShowWindow(SW_SHOW);
}

CHtmlInfoDlg::~CHtmlInfoDlg() = default;

BOOL CHtmlInfoDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_view = new CQvHtmlView;
  m_view->m_pHost = this;
  m_view->m_bForwardFunctionKeys = 1;
  m_view->m_strStartUrl = m_address;
  if (!m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_HTML_INFO_VIEW, nullptr)) {
    // The dialog stays up without a page, and later uses of m_view test for null.
    m_view = nullptr;
    return TRUE;
  }
  // The view is created by hand rather than by a frame, so the initial update a frame would send
  // has to be called here.
  m_view->OnInitialUpdate();
  // Invisible while loading: the window shows its picture until the page reports completion.
  m_view->MoveWindow(0, 0, 0, 0);
  return TRUE;
}

// Placeholders are filled in only while the information link is up; otherwise they stay in the
// text. m_loaded is left as it is, so after the first completed page the view remains visible
// during later loads.
void CHtmlInfoDlg::Navigate(LPCSTR address) {
  CString text = address ? address : "";
  if (IsInfoLinkUp()) text = SubstituteLoginPlaceholders(text);
  m_address = IsWebAddress(text) ? text : GetFaceFolder(1) + text;
  if (m_view && ::IsWindow(m_view->GetSafeHwnd()) && !m_address.IsEmpty()) {
    m_view->Refresh();
    m_view->Navigate2(m_address);
  }
}

void CHtmlInfoDlg::OnPaint() {
  // The paint DC must be built even when nothing is drawn. It validates the window, and without
  // that Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (m_loaded) return;
  CRect client;
  GetClientRect(client);
  DrawFaceBitmap(&dc, client.left, client.top, client.Width(), client.Height(), "快捷菜单下半部背景.bmp", 1);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 0, 0));
  dc.DrawText("数据装载中...", client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// OnPaint covers the whole client area with the picture, so erasing first would only add flicker.
BOOL CHtmlInfoDlg::OnEraseBkgnd(CDC*) { return FALSE; }

void CHtmlInfoDlg::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  // Before loading ends a resize must not give the view a size, or it would cover the waiting
  // picture. OnClickUrl fits it to the client area later.
  if (m_loaded && m_view && ::IsWindow(m_view->GetSafeHwnd())) m_view->MoveWindow(0, 0, cx, cy);
}

BOOL CHtmlInfoDlg::PreTranslateMessage(MSG* msg) {
  // The range covers the key and character messages, system keys included. They are sent to the
  // page frame's active view, and the FALSE below leaves the message unconsumed while skipping the
  // base dialog's own key handling.
  if (msg->message >= WM_KEYDOWN && msg->message <= 0x0109) {
    if (CQvChildFrame* frame = GetActivePageFrame()) {
      if (CView* view = frame->GetActiveCutPageView(); view && ::IsWindow(view->GetSafeHwnd())) {
        frame->SetActiveView(view, TRUE);
        view->SendMessage(msg->message, msg->wParam, msg->lParam);
        return FALSE;
      }
    }
  }
  return CTevBaseDialog::PreTranslateMessage(msg);
}

void CHtmlInfoDlg::OnBeforeCancel() {
  CQvHtmlView* view = m_view;
  // Cleared before the window goes, so a size or click message arriving during teardown finds no
  // view.
  m_view = nullptr;
  DestroyWindow();
  if (view && ::IsWindow(view->GetSafeHwnd())) view->DestroyWindow();
}

// A dialog created with an owner slot deletes itself, after nulling the slot so the owner keeps no
// stale pointer. Without a slot, deletion is left to whoever created the object.
void CHtmlInfoDlg::PostNcDestroy() {
  if (m_ownerSlot) {
    *m_ownerSlot = nullptr;
    delete this;
  }
}

LRESULT CHtmlInfoDlg::OnClickUrl(WPARAM wParam, LPARAM lParam) {
  // Completion signal: the message number stands in both parameters, so lParam is no text pointer
  // here and must be dealt with before the split below.
  if (wParam == g_nMsgHtmlClickUrl && lParam == (LPARAM)g_nMsgHtmlClickUrl) {
    if (m_view && ::IsWindow(m_view->GetSafeHwnd())) {
      m_loaded = 1;
      CRect client;
      GetClientRect(client);
      m_view->MoveWindow(client);
    }
    return 1;
  }
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return 0;
  CQvChildFrame* frame = GetActivePageFrame();
  if (frame)
    if (CView* view = frame->GetActiveCutPageView()) frame->SetActiveView(view, TRUE);
  if (lParam == 0) return 0;
  CStringArray fields;
  SplitStringByText(reinterpret_cast<LPCSTR>(lParam), "&", fields);
  // With just two fields the second is hex text that may hold separators itself. "x&6126622663"
  // becomes "x&a&b&c" before it is split again.
  if (fields.GetSize() == 2) {
    const CString joined = fields[0] + "&" + HexDecodeText(fields[1]);
    SplitStringByText(joined, "&", fields);
  }
  // RunFields reads fields 1 and 2 without checking, so three fields are the minimum.
  if (fields.GetSize() < 3) return 0;
  return RunFields(fields);
}

// The tests run in order and the first match wins: page, known link kinds, URL, then the area
// named in field 1, and last an information column. Each path returns 1, also when an address is
// refused.
int CHtmlInfoDlg::RunFields(const CStringArray& f) {
  CWnd* main = AfxGetMainWnd();
  CQvChildFrame* frame = GetActivePageFrame();
  const CString f3 = f.GetSize() > 3 ? f[3] : CString();
  if (f[2].CompareNoCase("page") == 0) {
    // A page of the program's own folder: the name stays inside it.
    if (f3.Find("..") >= 0 || f3.Find(':') >= 0) return 1;
    if (CFrameWnd* page = OpenTemplatePageFrame(30121, 1, 0, nullptr)) {
      if (auto* view = dynamic_cast<CQvHtmlView*>(page->GetActiveView())) {
        CString path;
        path.Format("%s%s", (LPCSTR)GetSpecialPath(6), (LPCSTR)f3);
        view->Navigate2(path);
      }
    }
    return 1;
  }
  if (const int kind = GetMenuLinkType(f[2]); kind >= 1) {
    StockScope scope;
    scope.id = kind;
    CString name = f3;
    name.Replace("||", "//");
    // Address kinds carry only web addresses: page text never becomes a command line.
    if (kind == 1 || kind == 2 || kind == 5) name = AllowedBrowserAddress(name);
    if (name.IsEmpty()) return 1;
    strncpy(scope.title, name, sizeof scope.title - 1);
    // The scope lives on the stack. SendMessage returns only after the frame has handled it, so
    // the pointer stays valid for as long as this call needs it.
    if (frame) frame->SendMessage(g_nMsgCompileDragData, 4105, (LPARAM)&scope);
    return 1;
  }
  if (f[2].CompareNoCase("URL") == 0) {
    // Page text never reaches the shell: only a web address opens, in the terminal's browser page.
    CString address = f3;
    address.Replace("||", "//");
    address = AllowedBrowserAddress(address);
    if (!address.IsEmpty() && frame) {
      StockScope scope;
      scope.id = 1;  // "url": the page frame opens it in its browser page
      strncpy(scope.title, address, sizeof scope.title - 1);
      frame->SendMessage(g_nMsgCompileDragData, 4105, (LPARAM)&scope);
    }
    return 1;
  }
  // Clicks from this area count as handled and do nothing.
  if (f[1] == "左边资讯树") return 1;
  if (f[1] == "工具条") {
    // The negative numbers listed are actions on the main window itself; other numbers go to it as
    // command ids.
    const long command = atol(f[2]);
    switch (command) {
      case -103:
        if (GetHtmlInfoHooks().trackMainMenu) GetHtmlInfoHooks().trackMainMenu(frame);
        break;
      case -102: main->ShowWindow(SW_MINIMIZE); break;
      case -101: main->ShowWindow(main->IsZoomed() ? SW_RESTORE : SW_MAXIMIZE); break;
      case -100: main->SendMessage(WM_CLOSE); break;
      case -1: break;
      default:
        main->SendMessage(WM_COMMAND, (WPARAM)command);
        // The frame is fetched again because the command may have changed which page frame is
        // active.
        if (CQvChildFrame* active = GetActivePageFrame())
          if (CView* view = active->GetActiveCutPageView()) active->SetActiveView(view, TRUE);
        break;
    }
    return 1;
  }
  // An information column: its featured information in the information browser.
  const CString column = f[2];
  const int tree = atoi(f3);
  InfoListSource list;
  list.mode = 2;
  CDlgZarnetDataBrowse* browser = ShowInfoBrowserDialog(nullptr, list);
  CString value;
  // The doubled percent sign leaves a literal "%s" in the stored value: tree 5 gives "5\5;5\%s". A
  // missing fourth field gives tree 0.
  value.Format("%d\\%d;%d\\%%s", tree, tree, tree);
  // Written before the download starts, whose request names the same section, column and file.
  WriteProfileStringValue("_系统信息_", column, value, GetSpecialPath(4) + "InfoTree.ini");
  DownloadFeaturedInfo(column, "_系统信息_", browser);
  return 1;
}
