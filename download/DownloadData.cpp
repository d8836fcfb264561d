/*
 * Shows a property sheet with two pages, one for generating data files from chosen stocks and one
 * for installing data from a file or folder. Each page turns its controls into an InstallJob and
 * sends it to the active page frame, then posts a close to the sheet. The job rules sit in
 * BuildGenerationJob and BuildInstallationJob, which use no window. The codes for a generation do
 * not travel in the job: they are handed over through SetGeneratorSelection, which has to happen
 * before the job is sent. RunDataMaintenance ties this together, adding the pages before the sheet
 * runs.
 */
#include "download/DownloadData.h"

#include <cstring>

#include "app/CaptionSkins.h"
#include "chartbase/MainDataObject.h"
#include "globals/Messages.h"
#include "localdata/DataGenerator.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "mfc/FileDialog.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/QvChildFrame.h"
#include "uikit/TevFileDialogBase.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

// Item data of a row that stands for one stock. The other rows hold a 16-bit market type there,
// which can never equal this value.
constexpr DWORD_PTR kSingleStock = (DWORD_PTR)-2;
// Pairs of label and pattern parted by bars, closed by a double bar. Both pages use it.
const char kVendorFilter[] = "其它软件数据文件 (*.kvt;*.day;*.nmn;*.dat;*.dad;*.zip)|*.kvt;*.day;*.nmn;*.dat;*.dad;*.zip|所有文件 (*.*)|*.*||";

// The first date picker and the days edit lie on the same spot, so only one of the two sets may be
// visible; OnRangeMode and OnDaysMode see to that. WS_GROUP on the first radio button of each pair
// keeps the two choices independent.
const DialogItem kBuildItems[] = {
    {WC_LISTVIEW, IDC_BUILD_LIST, 7, 7, 130, 170, LVS_LIST | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_BUILD_ADD_STOCK, 7, 181, 62, 14, WS_TABSTOP, "加入个股(&A)"},
    {WC_BUTTON, IDC_BUILD_RESET, 75, 181, 62, 14, WS_TABSTOP, "重置(&R)"},
    {WC_BUTTON, -1, 145, 5, 170, 26, BS_GROUPBOX, "数据类型"},
    {WC_BUTTON, IDC_BUILD_DAY_BARS, 153, 16, 50, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "日线"},
    {WC_BUTTON, IDC_BUILD_MINUTE_BARS, 213, 16, 60, 10, BS_AUTORADIOBUTTON, "5分钟线"},
    {WC_BUTTON, IDC_BUILD_RANGE_MODE, 153, 40, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "数据时段"},
    {WC_BUTTON, IDC_BUILD_DAYS_MODE, 223, 40, 60, 10, BS_AUTORADIOBUTTON, "数据天数"},
    {DATETIMEPICK_CLASS, IDC_BUILD_FROM, 153, 55, 75, 13, WS_TABSTOP, ""},
    {DATETIMEPICK_CLASS, IDC_BUILD_TO, 235, 55, 75, 13, WS_TABSTOP, ""},
    {WC_EDIT, IDC_BUILD_DAYS, 153, 55, 60, 13, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, IDC_BUILD_DAYS_HINT, 153, 72, 160, 27, SS_LEFT,
     "填入整数N，大于0表示即日起N天历史数据；0(或不填)表示全部历史数据。"},
    {WC_STATIC, -1, 145, 105, 60, 9, SS_LEFT, "输出文件:"},
    {WC_EDIT, IDC_BUILD_FILE, 145, 116, 120, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_BUILD_BROWSE, 269, 115, 46, 14, WS_TABSTOP, "浏览(&B)..."},
    {WC_BUTTON, IDC_BUILD_OTHER, 145, 140, 80, 14, WS_TABSTOP, "输出到其它软件"},
    {WC_STATIC, IDC_BUILD_STATUS, 145, 160, 170, 9, SS_LEFT, ""},
    {WC_BUTTON, IDC_BUILD_RUN, 235, 181, 80, 14, WS_TABSTOP, "执行生成(&T)..."},
};

const DialogItem kSetupItems[] = {
    {WC_STATIC, -1, 7, 9, 70, 9, SS_LEFT, "安装数据格式:"},
    {WC_COMBOBOX, IDC_SETUP_FORMAT, 80, 7, 160, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_STATIC, -1, 7, 30, 90, 9, SS_LEFT, "数据文件/路径名称:"},
    {WC_EDIT, IDC_SETUP_PATH, 7, 41, 233, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_SETUP_BROWSE, 245, 40, 60, 14, WS_TABSTOP, "浏览(&B)..."},
    {WC_STATIC, IDC_SETUP_HINT, 7, 65, 298, 20, SS_LEFT, "    系统将根据您查找的文件名或                              路径名,自动采用最佳安装方式。"},
    {WC_BUTTON, IDC_SETUP_RUN, 225, 181, 80, 14, WS_TABSTOP, "执行安装(&T)..."},
};

// Both templates are registered in one go, so looking for the first is enough. The page
// constructors call this through the comma operator, which runs it before the base class receives
// the template id.
void RegisterMaintenanceTemplates() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_DATA_BUILD))) return;
  static const DialogTemplate templates[] = {
      {IDD_DATA_BUILD, WS_CHILD | WS_CAPTION | DS_SETFONT, 0, 0, 322, 202, "生成数据", kBuildItems,
       (int)std::size(kBuildItems), "宋体", 9},
      {IDD_DATA_SETUP, WS_CHILD | WS_CAPTION | DS_SETFONT, 0, 0, 322, 202, "安装数据", kSetupItems,
       (int)std::size(kSetupItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

// Packs a date into one decimal number: 5 March 2024 becomes 20240305. Such numbers sort by date.
int DateOf(const CTime& t) { return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay(); }

// The field may be filled to its end without a terminator, so the length is bounded by its size.
// Blanks at the end are cut.
CString TrimmedName(const char* text, size_t size) {
  CString name(text, (int)strnlen(text, size));
  return name.TrimRight();
}

// The job goes to the active page frame, which starts its background job on it.
void SendJob(WPARAM kind, InstallJob* job) {
  // SendMessage waits for the handler, so the job can be a local variable of the caller; the
  // pointer is good only during the call.
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendMessage(g_nMsgDownloadData, kind, (LPARAM)job);
}

}  // namespace

// Checks the choice and fills the job; on FALSE the refusal text is set and the job must not be
// used. In range mode nStartDate and nDayCount hold the first and the last date, in days mode the
// first date and the number of days. With 30 days on 31 March 2024 the start is 20240301 and the
// count 30.
BOOL BuildGenerationJob(const GenerationChoice& choice, const CTime& now, InstallJob* job, CString* refusal) {
  const CString wrong = " 设置有误，请重新调整！ ";
  // At least one stock is needed in either mode. The dates are judged only in range mode, where
  // they must be in order and not lie in the future, and the day count only in days mode, where 0
  // is accepted.
  if (choice.stocks <= 0 || (!choice.dayMode && (choice.start > choice.end || choice.end > now)) ||
      (choice.dayMode && choice.days < 0)) {
    *refusal = wrong;
    return FALSE;
  }
  *job = InstallJob();
  job->wFlags = INSTALL_JOB_GENERATE;
  job->generation.strResultPath = choice.file;
  job->generation.nMinute = choice.dataType;
  if (!choice.dayMode) {
    job->generation.nStartDate = DateOf(choice.start);
    // In range mode this field carries the end date as a number like 20240305, not a count.
    job->generation.nDayCount = DateOf(choice.end);
    return TRUE;
  }
  const CTime from = now - CTimeSpan(choice.days, 0, 0, 0);
  // A large count reaches back before 1987 or even before the start of the time scale: 20000 days
  // are almost 55 years. The raw time is tested first, so a year is taken only from a positive
  // time.
  if (from.GetTime() <= 0 || from.GetYear() < 1987) {
    *refusal = " 您输入的数值太大,导致了时间越界,请重新调整！ ";
    return FALSE;
  }
  job->generation.nStartDate = DateOf(from);
  job->generation.nDayCount = choice.days;
  return TRUE;
}

// The format is the row of the combo box on the setup page: 0 for the program's own data, 1 for
// other software, and any other value for financial data. OnInstall turns away the -1 of an empty
// selection before it calls this.
InstallJob BuildInstallationJob(int format, const CString& path) {
  InstallJob job;
  job.strPath = path;
  job.wFlags = INSTALL_JOB_PACKAGE;
  switch (format) {
    case 0:
      job.wFlags |= INSTALL_FORMAT_OWN;
      break;
    case 1:
      job.wFlags |= INSTALL_FORMAT_OTHER;
      break;
    default:
      job.wFlags |= INSTALL_JOB_FINANCE;
      break;
  }
  return job;
}

// ---- 生成数据

BEGIN_MESSAGE_MAP(CDataBuildData, CTevPropertyPage)
  ON_BN_CLICKED(IDC_BUILD_RANGE_MODE, OnRangeMode)
  ON_BN_CLICKED(IDC_BUILD_DAYS_MODE, OnDaysMode)
  ON_BN_CLICKED(IDC_BUILD_RESET, OnReset)
  ON_BN_CLICKED(IDC_BUILD_ADD_STOCK, OnAddStock)
  ON_BN_CLICKED(IDC_BUILD_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_BUILD_RUN, OnGenerate)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragData)
END_MESSAGE_MAP()

CDataBuildData::CDataBuildData() : CTevPropertyPage((RegisterMaintenanceTemplates(), (UINT)IDD_DATA_BUILD)) {}

// The controls are subclassed first because the calls after that go through their objects. Day
// bars and the date range are the starting choice.
BOOL CDataBuildData::OnInitDialog() {
  CTevPropertyPage::OnInitDialog();
  m_list.SubclassDlgItem(IDC_BUILD_LIST, this);
  m_from.SubclassDlgItem(IDC_BUILD_FROM, this);
  m_to.SubclassDlgItem(IDC_BUILD_TO, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  FillList();
  const CTime first(1978, 1, 1, 0, 0, 0), last(2038, 1, 1, 0, 0, 0);
  m_from.SetRange(&first, &last);
  m_to.SetRange(&first, &last);
  CheckRadioButton(IDC_BUILD_DAY_BARS, IDC_BUILD_MINUTE_BARS, IDC_BUILD_DAY_BARS);
  CheckRadioButton(IDC_BUILD_RANGE_MODE, IDC_BUILD_DAYS_MODE, IDC_BUILD_RANGE_MODE);
  // CheckRadioButton sends no click notice, so the handler is called directly to set m_bDayMode
  // and to hide the days controls.
  OnRangeMode();
  return TRUE;
}

// Adds one row for each named kind of stock in each market, with the market type as item data,
// from which CollectCheckedCodes later finds the stocks. Markets without a list, and those whose
// type is 0x1400 apart from its lowest four bits, are left out.
void CDataBuildData::FillList() {
  ForEachMarket([&](int, CStockList* list) {
    if (!list || (list->m_wType & 0xFFF0) == 0x1400) return false;
    const MarketInfo& info = list->m_info;
    // The count comes from the market's data while the array has a fixed size, so the smaller of
    // the two bounds the loop.
    for (int i = 0; i < std::min<int>(info.nTypeCount, MAX_STOCK_TYPES); ++i) {
      CString name = TrimmedName(info.types[i].szName, sizeof info.types[i].szName);
      if (name.IsEmpty()) continue;
      // Kinds two markets name alike ("指数", "Ａ股" of both exchanges) carry their market's name.
      CString plain;
      const CString label = MarketKindLabel(info.types[i].wType, &plain);
      // A label that differs from the plain one marks a kind whose name needs its market. The
      // market name is put in front unless the kind's name already begins with it.
      if (label != plain && name.Find(TrimmedName(info.szName, sizeof info.szName)) != 0)
        name = TrimmedName(info.szName, sizeof info.szName) + name;
      m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_list.GetItemCount(), name, 0, 0, 1,
                        (LPARAM)info.types[i].wType);
    }
    return false;
  });
}

// Keeps m_bDayMode in step with the visible controls; OnGenerate reads the flag, not the radio
// buttons.
void CDataBuildData::OnRangeMode() {
  m_bDayMode = FALSE;
  for (UINT id : {IDC_BUILD_FROM, IDC_BUILD_TO}) GetDlgItem(id)->ShowWindow(SW_SHOW);
  for (UINT id : {IDC_BUILD_DAYS, IDC_BUILD_DAYS_HINT}) GetDlgItem(id)->ShowWindow(SW_HIDE);
}

void CDataBuildData::OnDaysMode() {
  m_bDayMode = TRUE;
  for (UINT id : {IDC_BUILD_FROM, IDC_BUILD_TO}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  for (UINT id : {IDC_BUILD_DAYS, IDC_BUILD_DAYS_HINT}) GetDlgItem(id)->ShowWindow(SW_SHOW);
}

// Clears the checks and the selection but removes no row. Stocks added one by one therefore stay
// listed and keep their place in m_added.
void CDataBuildData::OnReset() {
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    m_list.SetCheck(i, FALSE);
    m_list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

// Opens the keyboard wizard as if a 6 had been typed in the list. No stock is added here; that
// happens when one arrives in OnDragData.
void CDataBuildData::OnAddStock() {
  MSG msg{m_list.m_hWnd, WM_CHAR, '6', 0};
  OpenKeyboardWizardOnKey(this, &msg);
}

// A printable character opens the keyboard wizard wherever the focus is, except in the file and
// days edits and the date pickers, which need their input. The space bar stays with the list,
// where it toggles check boxes. Returning TRUE keeps the character from also reaching the control.
BOOL CDataBuildData::PreTranslateMessage(MSG* pMsg) {
  const HWND focus = ::GetFocus();
  const bool typing = focus == GetDlgItem(IDC_BUILD_FILE)->m_hWnd || focus == GetDlgItem(IDC_BUILD_DAYS)->m_hWnd ||
                      focus == m_from.m_hWnd || focus == m_to.m_hWnd;
  if (pMsg->message == WM_CHAR && !typing && !(pMsg->hwnd == m_list.m_hWnd && pMsg->wParam == VK_SPACE) &&
      pMsg->wParam > 0x20 && pMsg->wParam < 0x7F) {
    OpenKeyboardWizardOnKey(this, pMsg);
    return TRUE;
  }
  return CTevPropertyPage::PreTranslateMessage(pMsg);
}

// Takes a stock handed over as a StockScope and adds it if it is known. Messages carrying this
// page itself as wParam, or without data, are passed over. The code is copied because the lookup
// takes a pointer it may write through, while the scope is const.
LRESULT CDataBuildData::OnDragData(WPARAM wParam, LPARAM lParam) {
  if (wParam == (WPARAM)this || wParam == 515 || !lParam || !GetActivePageFrame()) return 0;
  const auto* scope = reinterpret_cast<const StockScope*>(lParam);
  CodeInfo code = scope->code;
  if (CStockInfo* stock = FindStockByCode(&code, FALSE)) AddStock(stock->m_code, stock->GetName());
  return 0;
}

// The row and the entry in m_added are appended together. Nothing in the row points to its code:
// the n-th row of this sort belongs to the n-th entry, so these rows must stay in the order they
// were added. A stock added twice gets two rows.
void CDataBuildData::AddStock(const CodeInfo& code, LPCSTR name) {
  m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_list.GetItemCount(), name, 0, 0, 1, (LPARAM)kSingleStock);
  m_added.push_back(code);
}

// Expands the checked rows into stock codes. A checked kind gives the stocks of that type, a
// checked single row the one code behind it. Codes are not compared, so a stock chosen both ways
// appears twice.
std::vector<CodeInfo> CDataBuildData::CollectCheckedCodes() {
  std::vector<CodeInfo> codes;
  size_t added = 0;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    const DWORD_PTR data = m_list.GetItemData(i);
    const bool single = data == kSingleStock;
    // Counts single rows whether checked or not, so it must come before the check test. If the
    // first added stock is unchecked and the second checked, the second still gets index 1 and its
    // own code.
    const size_t mine = single ? added++ : 0;
    if (!m_list.GetCheck(i)) continue;
    if (single) {
      if (mine < m_added.size()) codes.push_back(m_added[mine]);
      continue;
    }
    const WORD type = (WORD)data;
    // A market's list can hold several kinds, hence the test of each stock's type in the loop. A
    // type without a list adds nothing.
    CStockList* list = GetMarketList(type);
    for (int k = 0; list && k < list->GetCount(); ++k)
      if (const CStockInfo* stock = list->GetStock(k); stock && stock->m_code.wMarketType == type)
        codes.push_back(stock->m_code);
  }
  return codes;
}

int CDataBuildData::Ask(LPCSTR text, UINT type) { return MessageBox(text, "提示", type); }

// The title must be set before DoModal, which reads it. Cancel gives an empty string.
CString CDataBuildData::ChooseFile() {
  CTevFileDialogBase dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kVendorFilter, this);
  dialog.m_ofn.lpstrTitle = "保存到数据文件";
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

void CDataBuildData::OnBrowse() { SetDlgItemText(IDC_BUILD_FILE, ChooseFile()); }

// Settles the file name first, then the dates and stocks, and only then passes anything on. If the
// file is left empty, the user declines to overwrite, or the choice is refused, it returns with
// the sheet still open.
void CDataBuildData::OnGenerate() {
  GenerationChoice choice;
  choice.dayMode = m_bDayMode;
  choice.dataType = IsDlgButtonChecked(IDC_BUILD_MINUTE_BARS) ? 1 : 0;
  CString days;
  GetDlgItemText(IDC_BUILD_DAYS, days);
  // An empty edit gives 0, which BuildGenerationJob accepts in days mode.
  choice.days = atoi(days);
  GetDlgItemText(IDC_BUILD_FILE, choice.file);
  if (choice.file.IsEmpty()) {
    OnBrowse();
    GetDlgItemText(IDC_BUILD_FILE, choice.file);
    if (choice.file.IsEmpty()) return;
  }
  if (GetFileAttributes(choice.file) != INVALID_FILE_ATTRIBUTES &&
      Ask("指定文件: " + choice.file + " 已经存在，如果继续，文件将被覆盖，继续吗？", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const CTime now = CTime::GetCurrentTime();
  // The pickers are read in both modes; in days mode BuildGenerationJob ignores the two dates.
  m_from.GetTime(choice.start);
  m_to.GetTime(choice.end);
  const std::vector<CodeInfo> codes = CollectCheckedCodes();
  choice.stocks = (int)codes.size();
  InstallJob job;
  CString refusal;
  if (!BuildGenerationJob(choice, now, &job, &refusal)) {
    Ask(refusal, MB_OK);
    return;
  }
  // Must come before SendJob, as the job itself does not hold the codes.
  SetGeneratorSelection(codes);
  SendJob(5, &job);
  // Posted rather than sent, so the sheet closes only after this handler has returned and the page
  // is no longer in use.
  if (CWnd* sheet = GetParent()) sheet->PostMessage(WM_CLOSE);
}

// ---- 安装数据

BEGIN_MESSAGE_MAP(CDataSetupData, CTevPropertyPage)
  ON_CBN_SELCHANGE(IDC_SETUP_FORMAT, OnFormatChange)
  ON_BN_CLICKED(IDC_SETUP_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_SETUP_RUN, OnInstall)
END_MESSAGE_MAP()

CDataSetupData::CDataSetupData() : CTevPropertyPage((RegisterMaintenanceTemplates(), (UINT)IDD_DATA_SETUP)) {}

// The order of the three texts sets the format numbers 0, 1 and 2 used by ChooseFile,
// OnFormatChange and BuildInstallationJob, so a new entry belongs at the end or needs changes
// there.
BOOL CDataSetupData::OnInitDialog() {
  CTevPropertyPage::OnInitDialog();
  // The combo box by its messages: the page keeps no control object of it.
  for (LPCSTR text : {"澄岳数据格式", "其它软件数据格式", "财务分析数据"})
    SendDlgItemMessage(IDC_SETUP_FORMAT, CB_ADDSTRING, 0, (LPARAM)text);
  SendDlgItemMessage(IDC_SETUP_FORMAT, CB_SETCURSEL, 0);
  // Setting the selection by message sends no change notice, so the handler is called to set the
  // button text.
  OnFormatChange();
  return TRUE;
}

// A path chosen for one format need not suit another, so it is cleared. Format 1 is installed from
// a folder and the others from a file, which the button text reflects.
void CDataSetupData::OnFormatChange() {
  const int format = (int)SendDlgItemMessage(IDC_SETUP_FORMAT, CB_GETCURSEL);
  SetDlgItemText(IDC_SETUP_PATH, "");
  SetDlgItemText(IDC_SETUP_BROWSE, format == 1 ? "查找路径..." : "查找文件...");
}

CString CDataSetupData::ChooseFile(int format) {
  if (format == 1) {
    return BrowseForFolder("请选择数据路径", 0);
  }
  const LPCSTR filter = format == 2 ? "财务分析数据 (*.dat)|*.dat|所有文件 (*.*)|*.*||" : kVendorFilter;
  CTevFileDialogBase dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
  dialog.m_ofn.lpstrTitle = "打开数据文件";
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

void CDataSetupData::OnBrowse() {
  const int format = (int)SendDlgItemMessage(IDC_SETUP_FORMAT, CB_GETCURSEL);
  if (format < 0) return;
  const CString chosen = ChooseFile(format);
  // A cancelled folder choice keeps the path already entered; for the file formats the result is
  // written either way.
  if (format != 1 || !chosen.IsEmpty()) SetDlgItemText(IDC_SETUP_PATH, chosen);
}

// Without a path this only opens the file or folder choice and returns; the user starts the
// installation with a second click. With a path the job goes out under message kind 4, where
// generation uses 5.
void CDataSetupData::OnInstall() {
  CString path;
  GetDlgItemText(IDC_SETUP_PATH, path);
  if (path.IsEmpty()) {
    OnBrowse();
    return;
  }
  const int format = (int)SendDlgItemMessage(IDC_SETUP_FORMAT, CB_GETCURSEL);
  if (format < 0) return;
  InstallJob job = BuildInstallationJob(format, path);
  SendJob(4, &job);
  if (CWnd* sheet = GetParent()) sheet->PostMessage(WM_CLOSE);
}

// ---- the sheet

BEGIN_MESSAGE_MAP(CDownloadData, CQvPropertySheetBase)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDownloadData::CDownloadData(LPCSTR caption, CWnd* parent, UINT startPage)
    : CQvPropertySheetBase(caption, parent, startPage) {}

// The sheet owns the pages made in AddPages. RemovePage comes before delete so that the base class
// never holds a pointer to a freed page. Pages that were never created are null and skipped.
CDownloadData::~CDownloadData() {
  // The sheet lets go of its pages before they go.
  for (CPropertyPage* page : {static_cast<CPropertyPage*>(m_pBuild), static_cast<CPropertyPage*>(m_pSetup)}) {
    if (!page) continue;
    RemovePage(page);
    delete page;
  }
}

// Must run once, before DoModal: the flag that drops the Apply button is read when the sheet is
// created, and a second call would overwrite the pointers to the first pages.
void CDownloadData::AddPages() {
  m_pBuild = new CDataBuildData();
  m_pSetup = new CDataSetupData();
  AddPage(m_pBuild);
  AddPage(m_pSetup);
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  SetActivePage(0);
}

BOOL CDownloadData::OnInitDialog() {
  // The skinned base cuts its tab control to a strip of 32 units, which leaves these pages no room:
  // the sheet keeps the size its pages ask for, as the system settings sheet does.
  m_skinMap.SkinChildren(m_hWnd);
  // Called past CQvPropertySheetBase on purpose, so its resizing of the tab control does not take
  // place; the skinning is done by the line above.
  CPropertySheet::OnInitDialog();
  ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  if (!(GetStyle() & WS_CHILD)) CenterWindow();
  // The button is only hidden, so IDOK can still arrive from the keyboard; OnCommand swallows it.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->ShowWindow(SW_HIDE);
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->SetWindowText("退出");
  return TRUE;
}

BOOL CDownloadData::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Every change is made by the pages' own buttons: OK does nothing.
  if (LOWORD(wParam) == IDOK) return TRUE;
  return CQvPropertySheetBase::OnCommand(wParam, lParam);
}

void CDownloadData::OnDestroy() { CQvPropertySheetBase::OnDestroy(); }

// Blocks until the sheet is closed. The sheet is a local object, so its destructor then removes
// and frees the pages.
void RunDataMaintenance(CWnd* parent) {
  CDownloadData sheet("数据管理", parent, 0);
  sheet.AddPages();
  sheet.DoModal();
}
