/*
 * Lets the user choose which real-time commentary categories are hidden, whether commentary shows
 * at all and whether the news express may pop up. Opening the page takes the categories from
 * serversetting.ini and their ticks and switches from the info profile; confirming it writes the
 * unticked ids and both switches back to that profile. IsCommentaryCategoryShown reads the same
 * hidden list and also ticks the rows, so it and OnOK must agree on the key and on ";" between
 * ids. When InfoProfileFile gives null, defaults are shown and nothing is stored.
 */
#include "info/browse/DlgRealTimeInfoSetting.h"

#include <algorithm>

#include "info/browse/InfoText.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "market/CommDataManager.h"
#include "market/CommSiteSettings.h"
#include "win32/Dialogs.h"
#include "win32/Resources.h"

// The number names the ini section of the class and its place here is the index its rows go in at:
// 266 is read from "实时解盘-266" and inserted at 0.
const int kCommentaryClasses[6] = {266, 263, 264, 265, 258, 267};

namespace {

NewsExpressSwitch g_newsExpress = nullptr;

constexpr char kUserData[] = "UserData";
constexpr char kHiddenKey[] = "实时解盘";


CString ServerOfLoginType(int loginType) {
  const CString name = GetClassServerName(&GetSiteCommonRecord(), ClassOfLoginAnswer(loginType));
  return name.IsEmpty() ? CString("未知") : name;
}

}  // namespace

void SetNewsExpressSwitch(NewsExpressSwitch apply) { g_newsExpress = apply; }

// A category is shown unless it is listed, so a missing profile or an empty list gives TRUE. An
// empty piece is skipped, because atoi would turn it into 0 and hide a category with id 0.
BOOL IsCommentaryCategoryShown(int categoryId) {
  LPCSTR file = InfoProfileFile();
  if (!file) return TRUE;
  CString hidden;
  ReadProfileString(kUserData, kHiddenKey, hidden, file);
  CStringArray ids;
  SplitString(hidden, ";", ids);
  for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
    CString id = ids[i];
    id.Trim();
    if (!id.IsEmpty() && atoi(id) == categoryId) return FALSE;
  }
  return TRUE;
}

void RegisterRealTimeInfoSettingTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_REALTIME_INFO_SETTING))) return;
  static const platform::DialogItem items[] = {
      {WC_BUTTON, IDC_REALTIME_QUIET, 7, 173, 96, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "我不想被实时解盘打扰"},
      {WC_STATIC, -1, 10, 18, 95, 11, SS_LEFT, "选择要显示的分类(&G):"},
      {"SysListView32", IDC_REALTIME_CATEGORIES, 7, 31, 249, 133,
       LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
      {WC_BUTTON, IDC_NEWS_EXPRESS_ALLOWED, 7, 189, 84, 11, BS_AUTOCHECKBOX | WS_TABSTOP, "允许弹出新闻快递"},
      {WC_STATIC, -1, 107, 174, 125, 10, SS_LEFT, "(此功能即将开放)"},
  };
  static const platform::DialogTemplate templates[] = {
      {IDD_REALTIME_INFO_SETTING, WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT, 0, 0, 266, 213, "实时解盘设置",
       items, (int)std::size(items), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

IMPLEMENT_DYNAMIC(CDlgRealTimeInfoSetting, CQvPropertyPageBase)

BEGIN_MESSAGE_MAP(CDlgRealTimeInfoSetting, CQvPropertyPageBase)
  ON_BN_CLICKED(IDC_REALTIME_QUIET, OnQuietClicked)
END_MESSAGE_MAP()

CDlgRealTimeInfoSetting::CDlgRealTimeInfoSetting(CWnd* parent) : CQvPropertyPageBase(IDD_REALTIME_INFO_SETTING, parent) {
  // The base has been given just the id, so the template has to be registered before a window is
  // made from it.
  RegisterRealTimeInfoSettingTemplate();
}

void CDlgRealTimeInfoSetting::DoDataExchange(CDataExchange* pDX) {
  CQvPropertyPageBase::DoDataExchange(pDX);
  DDX_TevControl(pDX, IDC_REALTIME_CATEGORIES, m_categories);
  DDX_TevControl(pDX, IDC_NEWS_EXPRESS_ALLOWED, m_newsExpress);
}

BOOL CDlgRealTimeInfoSetting::OnInitDialog() {
  CTevPropertyPage::OnInitDialog();
  m_categories.SetListKind(18);
  m_categories.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL);
  CRect client;
  m_categories.GetClientRect(&client);
  // The columns take 89% of this width: 400 pixels give 160 and 196 and leave 44 free.
  const int w = client.Width();
  m_categories.InsertColumn(0, "分类名称", LVCFMT_CENTER, (int)(w * 0.4));
  m_categories.InsertColumn(1, "服务器", LVCFMT_CENTER, (int)(w * 0.49));

  const CString servers = GetSpecialPath(SF_SETTING) + "serversetting.ini";
  for (int i = 0; i < 6; ++i) {
    CString section;
    section.Format("实时解盘-%d", kCommentaryClasses[i]);
    CStringArray keys;
    if (!ReadProfileSectionKeys(section, keys, servers)) continue;
    // The key is the category id and the first part of the value its name: "12=Name;more" becomes
    // a row captioned "Name" with id 12.
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
      CString value;
      if (!ReadProfileString(section, keys[k], value, servers)) continue;
      CStringArray parts;
      if (SplitString(value, ";", parts) < 1) continue;
      const int id = atoi(keys[k]);
      // Each row goes in at the class's index, so later rows of a class stand before earlier ones.
      const int at = std::min(i, m_categories.GetItemCount());
      // Image 1 stands for a ticked row and 0 for an unticked one; OnOK reads the ticks back from
      // this image.
      const int row = m_categories.InsertItem(LVIF_TEXT | LVIF_IMAGE, at, parts[0], 0, 0,
                                              IsCommentaryCategoryShown(id) ? 1 : 0, 0);
      if (row < 0) continue;
      // Rows do not stand in file order, so the id travels in the item data, where OnOK finds it.
      m_categories.SetItemData(row, (DWORD_PTR)id);
      m_categories.SetItemText(row, 1, ServerOfLoginType(kCommentaryClasses[i]));
    }
  }
  // The quiet switch shows the stored master switch, so confirming the sheet keeps it as it was.
  LPCSTR file = InfoProfileFile();
  const int open = file ? ReadProfileIntDefault("UserData", "RealtimeInfoOpen", 1, file) : 1;
  CheckDlgButton(IDC_REALTIME_QUIET, open == 0 ? BST_CHECKED : BST_UNCHECKED);
  m_categories.EnableWindow(open != 0);
  // 0 is stored for allowed and -1 for not allowed. A missing entry counts as 0, so the box starts
  // ticked.
  const int express = file ? ReadProfileIntDefault("UserData", "NewsExpressInfoOpen", 0, file) : 0;
  m_newsExpress.SetCheck(express >= 0 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// The list is merely disabled: its ticks stay and OnOK still stores them.
void CDlgRealTimeInfoSetting::OnQuietClicked() {
  m_categories.EnableWindow(IsDlgButtonChecked(IDC_REALTIME_QUIET) != BST_CHECKED);
}

// Collects the ids of unticked rows: rows 5, 6 and 7 with just 5 ticked store "6;7". The profile
// part is skipped if the list window was not created, but the base handler still runs.
void CDlgRealTimeInfoSetting::OnOK() {
  LPCSTR file = InfoProfileFile();
  if (file && ::IsWindow(m_categories.m_hWnd)) {
    CString hidden;
    int ticked = 0;
    const int rows = m_categories.GetItemCount();
    for (int row = 0; row < rows; ++row) {
      LVITEM item{};
      item.mask = LVIF_IMAGE;
      item.iItem = row;
      m_categories.GetItem(&item);
      if (item.iImage != 0) {
        ++ticked;
        continue;
      }
      CString id;
      id.Format("%d", (int)m_categories.GetItemData(row));
      if (!hidden.IsEmpty()) hidden += ";";
      hidden += id;
    }
    // Written even when empty, which clears categories hidden earlier.
    WriteProfileStringValue(kUserData, kHiddenKey, hidden, file);
    int open;
    // Unticking every category also turns the master switch off, whatever the quiet box says. A
    // list without rows is excepted, so a missing category file does not switch commentary off.
    if (rows > 0 && ticked == 0)
      open = 0;
    else
      open = IsDlgButtonChecked(IDC_REALTIME_QUIET) == BST_CHECKED ? 0 : 1;
    WriteProfileInt(kUserData, "RealtimeInfoOpen", open, file);
    const int express = m_newsExpress.GetCheck() == BST_CHECKED ? 0 : -1;
    WriteProfileInt(kUserData, "NewsExpressInfoOpen", express, file);
    if (g_newsExpress) g_newsExpress(express);
  }
  CQvPropertyPageBase::OnOK();
}
