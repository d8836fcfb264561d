/*
 * Edits sector index definitions, each a file in m_folder, and computes day bars from them. The
 * member list is the working copy: stocks enter it through AddStockRow, SaveDefinition turns the
 * rows into a definition and refills m_memberArray, and GenerateDayFile computes from that array
 * with the bars m_load supplies. The batch jobs reuse the same steps for one index per timer tick,
 * taking their work from m_sectorNames or from m_files and m_labels. Rows hold borrowed CStockInfo
 * pointers.
 */
#include "jobs/sectorindex/BlockIndexSetting.h"

#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "download/DataDownload.h"
#include "download/DataDownloadThread.h"
#include "download/ImportExportDialog.h"
#include "formula/FormulaValue.h"
#include "formula/StockItemInfo.h"
#include "globals/Messages.h"
#include "jobs/picker/SelectStockDlg.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr UINT_PTR kImportTimer = 1;
constexpr UINT_PTR kGenerateTimer = 2;
// The definition at position n gets menu id 10 + n. Starting above 0 keeps the first entry apart
// from the 0 that a dismissed menu returns.
constexpr UINT kMenuFirst = 10;
constexpr UINT kDeleteAll = 9999;
// Column 0 is the name. These numbers have to follow the order of the columns array in
// OnInitDialog.
constexpr int kCodeColumn = 1, kBaseCloseColumn = 2, kSharesColumn = 3, kCloseDateColumn = 4;

const char kHelpText[] =
    "板块指数生成需要按照以下方法执行：\r\n1、如果本地日线数据不完整，请下载日线数据，保证完整性；\r\n"
    "2、如果本地财务数据不是最新的，然后导入；\r\n3、添加需要的板块；\r\n4、注意：基日收盘价放大了1000倍；\r\n"
    "5、将添加的板块指数文件拷贝到发送端的 StockIndexList 目录下。\r\n\r\n";

const DialogItem kIndexItems[] = {
    {WC_STATIC, -1, 7, 9, 36, 9, SS_LEFT, "指数代码:"},
    {WC_EDIT, IDC_INDEX_CODE, 45, 7, 50, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 103, 9, 36, 9, SS_LEFT, "指数名称:"},
    {WC_EDIT, IDC_INDEX_NAME, 141, 7, 70, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 219, 9, 70, 9, SS_LEFT, "板块计算基准日期:"},
    {DATETIMEPICK_CLASS, IDC_INDEX_BASE_DATE, 291, 7, 70, 13, WS_TABSTOP, ""},
    {"SysListView32", IDC_INDEX_MEMBERS, 7, 26, 300, 170, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_INDEX_NEW, 314, 26, 56, 14, WS_TABSTOP, "新建指数"},
    {WC_BUTTON, IDC_INDEX_MODIFY, 314, 43, 56, 14, WS_TABSTOP, "修改指数"},
    {WC_BUTTON, IDC_INDEX_DELETE, 314, 60, 56, 14, WS_TABSTOP, "删除指数"},
    {WC_BUTTON, IDC_INDEX_ADD_CODES, 314, 80, 56, 14, WS_TABSTOP, "添加代码"},
    {WC_BUTTON, IDC_INDEX_REMOVE_CODES, 314, 97, 56, 14, WS_TABSTOP, "删除代码"},
    {WC_BUTTON, IDC_INDEX_IMPORT_SECTOR, 314, 114, 56, 14, WS_TABSTOP, "导入板块"},
    {WC_BUTTON, IDC_INDEX_IMPORT_ALL, 314, 131, 56, 14, WS_TABSTOP, "导入全部板块"},
    {WC_BUTTON, IDC_INDEX_SAVE, 314, 151, 56, 14, WS_TABSTOP, "生成指数文件"},
    {WC_BUTTON, IDC_INDEX_DAYS, 314, 168, 56, 14, WS_TABSTOP, "生成日线"},
    {WC_BUTTON, IDC_INDEX_ALL_DAYS, 314, 185, 56, 14, WS_TABSTOP, "生成所有日线"},
    {WC_EDIT, IDC_INDEX_HELP, 7, 202, 300, 62, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, ""},
    {WC_BUTTON, IDC_INDEX_DOWNLOAD, 314, 205, 56, 14, WS_TABSTOP, "数据下载..."},
    {WC_BUTTON, IDC_INDEX_FINANCE, 314, 222, 56, 14, WS_TABSTOP, "财务引入"},
    {WC_BUTTON, IDC_INDEX_CLOSE, 314, 250, 56, 14, WS_TABSTOP, "关闭"},
};

// Runs in the constructor's initialiser before the base class is given the dialog id. Later
// dialogs find the template already registered.
void RegisterIndexTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_BLOCK_INDEX_SETTING))) return;
  static const DialogTemplate templates[] = {
      {IDD_BLOCK_INDEX_SETTING, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 377,
       271, "板块指数设置", kIndexItems, (int)std::size(kIndexItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

// Zero gives an empty cell, so a missing price or date does not look like a real 0.
CString Text(int value, LPCSTR format = "%i") {
  CString text;
  if (value) text.Format(format, value);
  return text;
}

CString Shares(double value) {
  CString text;
  if (value != 0) text.Format("%f", value);
  return text;
}

// m_szName may fill its 16 bytes without a terminator, so the length is bounded.
CString StockName(const CStockInfo* stock) { return CString(stock->m_szName, (int)strnlen(stock->m_szName, 16)); }

}  // namespace

BEGIN_MESSAGE_MAP(CBlockIndexSetting, CTevBaseDialog)
  ON_BN_CLICKED(IDC_INDEX_NEW, OnNewIndex)
  ON_BN_CLICKED(IDC_INDEX_MODIFY, OnModifyIndex)
  ON_BN_CLICKED(IDC_INDEX_DELETE, OnDeleteIndex)
  ON_BN_CLICKED(IDC_INDEX_ADD_CODES, OnAddCodes)
  ON_BN_CLICKED(IDC_INDEX_REMOVE_CODES, OnRemoveCodes)
  ON_BN_CLICKED(IDC_INDEX_IMPORT_SECTOR, OnImportSector)
  ON_BN_CLICKED(IDC_INDEX_IMPORT_ALL, OnImportAll)
  ON_BN_CLICKED(IDC_INDEX_SAVE, OnSaveDefinition)
  ON_BN_CLICKED(IDC_INDEX_DAYS, OnGenerateDays)
  ON_BN_CLICKED(IDC_INDEX_ALL_DAYS, OnGenerateAll)
  ON_BN_CLICKED(IDC_INDEX_DOWNLOAD, OnDownload)
  ON_BN_CLICKED(IDC_INDEX_FINANCE, OnImportFinance)
  ON_BN_CLICKED(IDC_INDEX_CLOSE, OnClose)
  ON_WM_TIMER()
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragData)
END_MESSAGE_MAP()

CBlockIndexSetting::CBlockIndexSetting(CWnd* parent)
    : CTevBaseDialog((RegisterIndexTemplate(), (UINT)IDD_BLOCK_INDEX_SETTING), parent), m_folder(GetSectorIndexFolder()) {}

CBlockIndexSetting::~CBlockIndexSetting() = default;

BOOL CBlockIndexSetting::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // Each control is attached before its first use; calls on a member without a window would fail.
  m_code.SubclassDlgItem(IDC_INDEX_CODE, this);
  m_name.SubclassDlgItem(IDC_INDEX_NAME, this);
  m_baseDate.SubclassDlgItem(IDC_INDEX_BASE_DATE, this);
  m_members.SubclassDlgItem(IDC_INDEX_MEMBERS, this);
  m_help.SubclassDlgItem(IDC_INDEX_HELP, this);
  // Six characters match the code length that SaveDefinition asks for, as the code becomes the
  // file name.
  m_code.SetLimitText(6);
  m_name.SetLimitText(16);
  m_members.SetListKind(2);
  m_members.SetExtendedStyle(m_members.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  const struct {
    LPCSTR title;
    int width;
  } columns[] = {{"名称", 80}, {"代码", 90}, {"基日收盘价", 90}, {"流通盘", 100}, {"收盘价日期", 90}};
  for (int i = 0; i < 5; ++i) m_members.InsertColumn(i, columns[i].title, LVCFMT_LEFT, columns[i].width);
  m_help.SetWindowText(kHelpText);
  m_code.SetWindowText(NextIndexCode());
  return TRUE;
}

BOOL CBlockIndexSetting::PreTranslateMessage(MSG* pMsg) {
  // Only printable ASCII typed into the member list opens the wizard. Keys in the code and name
  // boxes go on to normal handling, so text can still be typed there.
  if (pMsg->message == WM_CHAR && pMsg->hwnd == m_members.m_hWnd && pMsg->wParam >= 0x20 && pMsg->wParam < 0x7F) {
    OpenKeyboardWizardOnKey(this, pMsg);
    return TRUE;
  }
  return CTevBaseDialog::PreTranslateMessage(pMsg);
}

// The :: is needed: without it the name would find this member and not the free function.
CString CBlockIndexSetting::NextIndexCode() const { return ::NextIndexCode(m_folder); }

int CBlockIndexSetting::Say(LPCSTR text, UINT type) { return Host<CDialogHost>().Ask(text, "提示", type); }

// Packs the date into one number: 5 March 2024 becomes 20240305. Returns 0 when the control has no
// window or no date is set.
int CBlockIndexSetting::BaseDate() const {
  SYSTEMTIME time{};
  if (!::IsWindow(m_baseDate.m_hWnd) || m_baseDate.GetTime(&time) != GDT_VALID) return 0;
  return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
}

// Takes the number apart again: 20240305 / 10000 is 2024, 202403 % 100 is 3, and 20240305 % 100 is
// 5. A date of 0 or less leaves the picker as it was.
void CBlockIndexSetting::SetBaseDate(int date) {
  if (date <= 0) return;
  SYSTEMTIME time{};
  time.wYear = (WORD)(date / 10000);
  time.wMonth = (WORD)(date / 100 % 100);
  time.wDay = (WORD)(date % 100);
  m_baseDate.SetTime(&time);
}

// Adds a stock as a member and returns its row, or -1 for null or a type an index cannot hold. A
// stock whose name is already listed gets no second row; its existing row is returned, so adding
// twice does no harm.
int CBlockIndexSetting::AddStockRow(CStockInfo* stock) {
  if (stock == nullptr || !IsSectorIndexMemberType(stock->m_code.wMarketType)) return -1;
  const CString name = StockName(stock);
  int row = -1;
  // The test on row ends the search at the first match.
  for (int i = 0; i < m_members.GetItemCount() && row < 0; ++i)
    if (m_members.GetItemText(i, 0) == name) row = i;
  if (row < 0) {
    row = m_members.InsertItem(m_members.GetItemCount(), name);
    m_members.SetItemData(row, (DWORD_PTR)stock);
    m_members.SetItemText(row, kCodeColumn, CString(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, 6)));
  }
  m_members.SetSelectionMark(row);
  m_members.EnsureVisible(row, FALSE);
  return row;
}

// Checks the input, recalculates each member's base close and shares, shows them in the list and
// refills m_memberArray. With write FALSE it stops there, which is how GenerateDayFile uses it;
// with messages FALSE it fails silently, for the batch import.
BOOL CBlockIndexSetting::SaveDefinition(BOOL write, BOOL messages) {
  if (m_members.GetItemCount() == 0) {
    if (messages) Say("板块指数代码不能为空，请添加代码！");
    return FALSE;
  }
  CString name;
  m_name.GetWindowText(name);
  if (name.IsEmpty()) {
    if (messages) Say("名称不能为空！");
    m_name.SetFocus();
    return FALSE;
  }
  if (!IsPlainIndexName(name)) {
    if (messages) Say("不能包含一下字符之一:\r\n \\/:*?\"<>|");
    m_name.SetFocus();
    return FALSE;
  }
  CString code;
  m_code.GetWindowText(code);
  if (code.IsEmpty()) {
    // An empty code box is filled with the next code and shown, so the user sees which file is
    // about to be written.
    code = NextIndexCode();
    m_code.SetWindowText(code);
  }
  // The code names the definition file: only six plain characters can.
  if (!IsPlainIndexCode(code)) {
    // The code can only be empty here if NextIndexCode had none left to give, hence the separate
    // message.
    if (messages) Say(code.IsEmpty() ? "板块指数代码已用完！" : "指数代码须为6位数字或字母！");
    m_code.SetFocus();
    return FALSE;
  }
  SectorIndexDefinition definition;
  definition.name = name;
  // This is 0 when the date picker holds no valid date.
  definition.baseDate = BaseDate();
  std::vector<SectorIndexMember> members;
  for (int row = 0; row < m_members.GetItemCount(); ++row) {
    auto* stock = reinterpret_cast<CStockInfo*>(m_members.GetItemData(row));
    if (stock == nullptr || !IsSectorIndexMemberType(stock->m_code.wMarketType)) continue;
    double shares = 0;
    if (const CurrentFinance* finance = FindFinanceRecord(&stock->m_code)) {
      shares = GetScaledShareField(finance, &stock->m_code);
      // The two marker values stand for missing data and would ruin the weights if taken as
      // numbers. They become 0, like a stock with no finance record.
      if (shares == INVALID_FIELD_VALUE || shares == FORMULA_INVALID || shares < 0) shares = 0;
    }
    KLineRecord found{};
    std::vector<KLineRecord> bars;
    // Without a loader, or when loading fails, the close is 0. Otherwise found receives the bar
    // that was used, whose date is shown in the last column.
    const int close = m_load && m_load(stock->m_code, bars) ? GetBaseDayRecord(bars, definition.baseDate, &found) : 0;
    definition.members.push_back({CString(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, 6)), close, shares,
                                  stock->m_code.wMarketType});
    // The definition lists the member even with zeros, but only members with both a close and
    // shares take part in the calculation.
    if (shares != 0 && close != 0) members.push_back({stock, (double)close, shares});
    m_members.SetItemText(row, kBaseCloseColumn, Text(close));
    m_members.SetItemText(row, kSharesColumn, Shares(shares));
    m_members.SetItemText(row, kCloseDateColumn, Text(close ? found.nTime : 0));
  }
  // Replaced only after all checks have passed. A FALSE return from one of them leaves the
  // previous array, so callers must not compute after it.
  m_memberArray = std::move(members);
  if (!write) return TRUE;
  if (!WriteSectorIndexDefinition(m_folder + code, definition)) {
    if (messages) Say("文件不能创建！");
    return FALSE;
  }
  if (messages) Say("生成完成！");
  return TRUE;
}

// Fills files and labels in step, so one index addresses both, and adds a menu entry for each if a
// menu is given. Both arrays are emptied first; if the folder search finds nothing they stay
// empty.
void CBlockIndexSetting::ListIndexFiles(CMenu* menu, CStringArray& files, CStringArray& labels) {
  files.RemoveAll();
  labels.RemoveAll();
  CString current;
  if (::IsWindow(m_code.m_hWnd)) m_code.GetWindowText(current);
  WIN32_FIND_DATA found;
  HANDLE find = ::FindFirstFile(m_folder + "*.*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    CString file = found.cFileName;
    SectorIndexDefinition definition;
    // A file that cannot be read as a definition is left out, so other files in the folder never
    // reach the menus or the delete command.
    if (!ReadSectorIndexDefinition(m_folder + file, definition)) continue;
    CString title = file;
    if (const int dot = title.ReverseFind('.'); dot >= 0) title = title.Left(dot);
    CString label;
    // LoadDefinition takes this form apart again, for example 990001.银行,20240305, so the two have
    // to change together.
    label.Format("%s.%s,%i", (LPCSTR)title, (LPCSTR)definition.name, definition.baseDate);
    files.Add(file);
    labels.Add(label);
    if (menu) {
      const UINT flags = MF_STRING | (title.CompareNoCase(current) == 0 ? MF_CHECKED : 0);
      // The label was just added, so size minus 1 is its index: the first entry gets 10 + 1 - 1 =
      // 10.
      menu->AppendMenu(flags, kMenuFirst + (UINT)labels.GetSize() - 1, label);
    }
  } while (::FindNextFile(find, &found));
  ::FindClose(find);
}

// Fills the form from definition n: code, name and date come from the label, the members from the
// file. An index outside either array changes nothing.
void CBlockIndexSetting::LoadDefinition(int n, const CStringArray& files, const CStringArray& labels) {
  if (files.GetSize() == 0 || n < 0 || n >= files.GetSize() || n >= labels.GetSize()) return;
  const CString label = labels[n];
  const int dot = label.Find('.');
  if (dot > 0) {
    m_code.SetWindowText(label.Left(dot));
    const CString rest = label.Mid(dot + 1);
    // The last comma ends the name, because a name may contain commas: A,B,20240305 gives the name
    // A,B.
    const int comma = rest.ReverseFind(',');
    if (comma >= 0) {
      m_name.SetWindowText(rest.Left(comma));
      SetBaseDate(atoi(rest.Mid(comma + 1)));
    }
  }
  // Emptied before the file is read, so a failed read does not leave another index's members under
  // this code.
  m_members.DeleteAllItems();
  SectorIndexDefinition definition;
  if (!ReadSectorIndexDefinition(m_folder + files[n], definition)) {
    Say("文件不能打开！");
    return;
  }
  for (const SectorIndexMemberLine& member : definition.members) {
    CodeInfo code{};
    code.wMarketType = member.market;
    // The record was zeroed, so a code shorter than six characters keeps zero bytes behind it; a
    // longer one is cut to six.
    std::memcpy(code.szCode, (LPCSTR)member.code, std::min(member.code.GetLength(), 6));
    const int row = AddStockRow(FindStockInfo(&code, 0));
    // A member whose stock is not found, or whose type is not accepted, gets no row.
    if (row < 0) continue;
    // Shows the figures stored in the file. The close date is not stored with them, so that column
    // stays blank until SaveDefinition recalculates.
    m_members.SetItemText(row, kBaseCloseColumn, Text(member.baseClose));
    m_members.SetItemText(row, kSharesColumn, Shares(member.shares));
  }
}

BOOL CBlockIndexSetting::GenerateDayFile(BOOL message) {
  // Refreshes m_memberArray from the rows without writing the definition. It can still be empty
  // afterwards, when no member has both a close and shares, and then there is nothing to compute.
  if (!SaveDefinition(FALSE, TRUE) || m_memberArray.empty()) return FALSE;
  CStockInfo* reference = GetReferenceIndexStock(17);
  std::vector<KLineRecord> calendar;
  // The reference index's bars serve as the calendar for the new index; without them there are no
  // days to compute.
  if (reference == nullptr || !m_load || !m_load(reference->m_code, calendar)) return FALSE;
  CString code;
  m_code.GetWindowText(code);
  const std::vector<KLineRecord> days = ComputeSectorIndexDays(m_memberArray, calendar, m_load, true);
  if (!StoreSectorIndexDays(m_folder, code, days)) return FALSE;
  if (message) Say("生成完成！");
  return TRUE;
}

// Opens the menu under its button and returns the chosen id, or 0 if the menu was dismissed.
// TPM_RETURNCMD with TPM_NONOTIFY means no command message is sent, so callers act on the return
// value.
int CBlockIndexSetting::TrackMenu(CMenu& menu, UINT buttonId) {
  CRect place;
  if (CWnd* button = GetDlgItem(buttonId)) button->GetWindowRect(&place);
  return (int)menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, place.left, place.bottom, this);
}

void CBlockIndexSetting::OnNewIndex() {
  m_code.SetWindowText(NextIndexCode());
  m_name.SetWindowText("");
  m_members.DeleteAllItems();
}

void CBlockIndexSetting::OnModifyIndex() {
  CMenu menu;
  menu.CreatePopupMenu();
  // The arrays stay in the members because OnModifyChoice turns the menu id back into a position
  // in them.
  ListIndexFiles(&menu, m_files, m_labels);
  if (m_files.GetSize() == 0) return;
  OnModifyChoice(TrackMenu(menu, IDC_INDEX_MODIFY));
}

void CBlockIndexSetting::OnModifyChoice(int id) {
  // A dismissed menu gives 0, which is below 10 and loads nothing.
  if (id >= (int)kMenuFirst) LoadDefinition(id - (int)kMenuFirst, m_files, m_labels);
}

void CBlockIndexSetting::OnDeleteIndex() {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kDeleteAll, "删除所有");
  menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
  ListIndexFiles(&menu, m_files, m_labels);
  OnDeleteChoice(TrackMenu(menu, IDC_INDEX_DELETE));
}

// Acts on the arrays that ListIndexFiles last filled, so the id has to come from the menu built in
// the same step.
void CBlockIndexSetting::OnDeleteChoice(int id) {
  if (id == (int)kDeleteAll) {
    // Every definition goes at once: asked first.
    if (m_files.GetSize() == 0 || Say("确定删除所有板块指数定义吗？", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    for (INT_PTR i = 0; i < m_files.GetSize(); ++i) ::DeleteFile(m_folder + m_files[i]);
    return;
  }
  // A dismissed menu gives 0 - 10 = -10, which the range check rejects.
  const int n = id - (int)kMenuFirst;
  if (n >= 0 && n < m_files.GetSize()) ::DeleteFile(m_folder + m_files[n]);
}

void CBlockIndexSetting::OnAddCodes() {
  CPtrArray chosen;
  CSelectStockDlg picker(this);
  picker.m_nMode = PICK_SEVERAL;
  // The picker fills this array with pointers to existing stocks. It has to outlive DoModal, since
  // the picker writes to it while closing.
  picker.m_pResultArray = &chosen;
  if (picker.DoModal() != IDOK) return;
  for (INT_PTR i = 0; i < chosen.GetSize(); ++i) AddStockRow(static_cast<CStockInfo*>(chosen[i]));
}

void CBlockIndexSetting::OnRemoveCodes() {
  // Runs from the last row up, because a deletion moves the later rows down by one and a forward
  // loop would skip the next.
  for (int row = m_members.GetItemCount() - 1; row >= 0; --row)
    if (m_members.GetItemState(row, LVIS_SELECTED)) m_members.DeleteItem(row);
}

// Starts a new index from a sector: a fresh code, the sector's name, and those of its stocks that
// AddStockRow accepts. Nothing is written to disk here.
void CBlockIndexSetting::ImportSector(const CString& name) {
  m_members.DeleteAllItems();
  m_code.SetWindowText(NextIndexCode());
  m_name.SetWindowText(name);
  CPtrArray stocks;
  if (CPublicData* settings = GetPublicData()) settings->LoadBlockFile(&stocks, name, FALSE, nullptr, nullptr, nullptr);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) AddStockRow(static_cast<CStockInfo*>(stocks[i]));
}

void CBlockIndexSetting::OnImportSector() {
  StockItemInfo result;
  result.Clear();
  result.flags = 0x8200;  // the picker's group kind: the system sectors
  // The picker masks the flags with 0xF00, so 0x8200 becomes 0x200 and the list shows sector
  // names.
  CSelectStockDlg picker(this);
  picker.m_nMode = PICK_GROUP;
  picker.m_pResult = &result;
  // An empty name means no sector was stored, even if the dialog was closed with OK.
  if (picker.DoModal() != IDOK || result.GetName().IsEmpty()) return;
  ImportSector(result.GetName());
}

void CBlockIndexSetting::StartImportAll() {
  m_sectorNames.RemoveAll();
  if (CPublicData* settings = GetPublicData()) settings->GetBlockNames(BLOCK_NAMES_SYSTEM, &m_sectorNames, nullptr, nullptr);
  // Starts the first tick only; OnTimer sets each further one after an item is done.
  if (m_sectorNames.GetSize() > 0) SetTimer(kImportTimer, 100, nullptr);
}

void CBlockIndexSetting::StartGenerateAll() {
  // Lists without a menu. The arrays then serve as the work queue that GenerateNextDays takes
  // from.
  ListIndexFiles(nullptr, m_files, m_labels);
  if (m_files.GetSize() > 0) SetTimer(kGenerateTimer, 100, nullptr);
}

// Handles the first name in the queue and returns TRUE. On an empty queue it reports the end and
// returns FALSE, which stops the timer.
BOOL CBlockIndexSetting::ImportNextSector() {
  if (m_sectorNames.GetSize() == 0) {
    Say("全部完成！");
    return FALSE;
  }
  const CString name = m_sectorNames[0];
  // Taken off before the work starts, so a sector that fails to save is not tried again.
  m_sectorNames.RemoveAt(0);
  ImportSector(name);
  // Has to write: NextIndexCode is given only the folder, so without this file the next sector
  // would get the same code. A failure is silent and the batch goes on.
  SaveDefinition(TRUE, FALSE);
  return TRUE;
}

BOOL CBlockIndexSetting::GenerateNextDays() {
  if (m_files.GetSize() == 0) {
    Say("全部完成！");
    return FALSE;
  }
  // Loaded before the entry is removed, because it reads the file name and label at position 0.
  // Both arrays lose their first entry together to stay in step.
  LoadDefinition(0, m_files, m_labels);
  m_files.RemoveAt(0);
  m_labels.RemoveAt(0);
  // The result is not checked, so an index that cannot be computed does not stop the rest.
  GenerateDayFile(FALSE);
  return TRUE;
}

void CBlockIndexSetting::OnTimer(UINT_PTR id) {
  if (id != kImportTimer && id != kGenerateTimer) {
    CTevBaseDialog::OnTimer(id);
    return;
  }
  // One item per tick keeps the dialog answering.
  KillTimer(id);
  // The timer is already off here: an item may take longer than 100 ms, and a message box runs its
  // own message loop, so a live timer could start the next item inside this one.
  const BOOL more = id == kImportTimer ? ImportNextSector() : GenerateNextDays();
  if (more) SetTimer(id, 100, nullptr);
}

LRESULT CBlockIndexSetting::OnDragData(WPARAM, LPARAM lParam) {
  // Without an active page frame nothing is added and the answer is 1; otherwise it is 0, whether
  // or not a row was added.
  if (GetActivePageFrame() == nullptr) return 1;
  if (const auto* scope = reinterpret_cast<const StockScope*>(lParam)) {
    CodeInfo code;
    // Works on a copy of the code, as the scope belongs to the sender. A stock that is not found
    // comes back as null, which AddStockRow ignores.
    std::memcpy(&code, &scope->code, sizeof code);
    AddStockRow(FindStockInfo(&code, 0));
  }
  return 0;
}

// Day bars for the index's members come from the data server through the download dialog.
void CBlockIndexSetting::OnDownload() { StartDataDownloadThread(new CDataDownload()); }

void CBlockIndexSetting::OnImportFinance() { ImportFinanceFile(this); }
