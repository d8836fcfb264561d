/*
 * Lets the user change single bars of a chart and load, save, delete or upload its whole series.
 * The dialog holds no bars of its own: each action fetches them from the chart behind m_pChart,
 * and changes go back through ReplaceEditBars. ShowBar fills the edits and notes the bar's index
 * and the chart's generation, which EditBar checks before it writes. ShowKLineDataEditor keeps one
 * editor and points it at another chart by message. A chart that goes away has to send the same
 * message with wParam 1, or m_pChart would be left dangling.
 */
#include "download/KLineDataEditDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "chartbase/KLineBarEdit.h"
#include "chartbase/MainDataObject.h"
#include "download/DataDownload.h"
#include "download/KLineDataEdit.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "localdata/LocalDataPaths.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "mfc/File.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Resources.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kBarEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
const DialogItem kBarEditItems[] = {
    {WC_STATIC, -1, 7, 9, 30, 8, SS_LEFT, "日期："},
    {WC_EDIT, IDC_BAR_DATE, 40, 7, 70, 12, kBarEdit, ""},
    {WC_STATIC, IDC_BAR_DATE_LABEL, 116, 9, 110, 8, SS_LEFT, ""},
    {WC_STATIC, -1, 7, 27, 30, 8, SS_LEFT, "开盘"},
    {WC_EDIT, IDC_BAR_OPEN, 40, 25, 70, 12, kBarEdit, ""},
    {WC_STATIC, -1, 120, 27, 30, 8, SS_LEFT, "最高"},
    {WC_EDIT, IDC_BAR_HIGH, 154, 25, 70, 12, kBarEdit, ""},
    {WC_STATIC, -1, 7, 44, 30, 8, SS_LEFT, "最低"},
    {WC_EDIT, IDC_BAR_LOW, 40, 42, 70, 12, kBarEdit, ""},
    {WC_STATIC, -1, 120, 44, 30, 8, SS_LEFT, "收盘"},
    {WC_EDIT, IDC_BAR_CLOSE, 154, 42, 70, 12, kBarEdit, ""},
    {WC_STATIC, -1, 7, 61, 30, 8, SS_LEFT, "成交量"},
    {WC_EDIT, IDC_BAR_VOLUME, 40, 59, 70, 12, kBarEdit, ""},
    {WC_STATIC, -1, 120, 61, 30, 8, SS_LEFT, "成交额"},
    {WC_EDIT, IDC_BAR_AMOUNT, 154, 59, 70, 12, kBarEdit, ""},
    {WC_STATIC, IDC_BAR_NOTES, 7, 80, 217, 72, SS_LEFT,
     "敬请注意：\r\n   1、 如果修改的数据供服务器使用，则建议下载数据后修改。\r\n   2、 数据修改后，必须\"保存到文件\"，"
     "否则为临时修改，下次打开时将不是修改后的结果。"},
    {WC_BUTTON, IDC_BAR_SAVE, 234, 7, 72, 14, WS_TABSTOP | WS_DISABLED, "保存修改"},
    {WC_BUTTON, IDC_BAR_INSERT, 234, 24, 72, 14, WS_TABSTOP | WS_DISABLED, "插入数据"},
    {WC_BUTTON, IDC_BAR_DELETE, 234, 41, 72, 14, WS_TABSTOP | WS_DISABLED, "删除数据"},
    {WC_BUTTON, IDC_BAR_DELETE_ALL, 234, 58, 72, 14, WS_TABSTOP, "全部删除"},
    {WC_BUTTON, IDC_BAR_LOAD_FILE, 234, 79, 72, 14, WS_TABSTOP, "从文件装入..."},
    {WC_BUTTON, IDC_BAR_SAVE_FILE, 234, 96, 72, 14, WS_TABSTOP, "保存到文件..."},
    {WC_BUTTON, IDC_BAR_UPLOAD, 234, 113, 72, 14, WS_TABSTOP, "上传到服务器..."},
    {WC_BUTTON, IDCANCEL, 234, 138, 72, 14, WS_TABSTOP, "退出 "},
};

UINT RegisterBarEditTemplate() {
  // The static initializer registers the template on the first call only; later calls just return
  // the id.
  static const bool registered = [] {
    static const DialogTemplate templates[] = {
        {IDD_KLINE_DATA_EDIT, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 313, 160,
         "数据维护 （鼠标双击后面选中指定日期K线）", kBarEditItems, (int)std::size(kBarEditItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
    return true;
  }();
  (void)registered;
  return IDD_KLINE_DATA_EDIT;
}

// The order must match the prices array in ShowBar, which is paired with it by index.
constexpr UINT kPriceEdits[] = {IDC_BAR_OPEN, IDC_BAR_HIGH, IDC_BAR_LOW, IDC_BAR_CLOSE};
// A file of more bars than this is not a bar file of one stock.
constexpr ULONGLONG kMaxFileBars = 2000000;

// The one editor. Its address also goes to the dialog as its owner slot.
CTevBaseDialog* g_editor = nullptr;

}  // namespace

// The range entry covers the value edits and the date has its own. A further edit needs an id
// inside the range or an entry of its own, or typing in it would go unnoticed.
BEGIN_MESSAGE_MAP(CKLineDataEditDlg, CTevBaseDialog)
  ON_BN_CLICKED(IDC_BAR_SAVE, OnSaveChange)
  ON_BN_CLICKED(IDC_BAR_INSERT, OnInsert)
  ON_BN_CLICKED(IDC_BAR_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_BAR_DELETE_ALL, OnDeleteAll)
  ON_BN_CLICKED(IDC_BAR_LOAD_FILE, OnLoadFile)
  ON_BN_CLICKED(IDC_BAR_SAVE_FILE, OnSaveFile)
  ON_BN_CLICKED(IDC_BAR_UPLOAD, OnUpload)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_BAR_OPEN, IDC_BAR_AMOUNT, OnEditChangeRange)
  ON_EN_CHANGE(IDC_BAR_DATE, OnEditChange)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnChartMessage)
END_MESSAGE_MAP()

CKLineDataEditDlg::CKLineDataEditDlg(CKLineBarEditTarget* chart, CWnd* parent, CTevBaseDialog** slot)
    : CTevBaseDialog(RegisterBarEditTemplate(), parent), m_pChart(chart) {
  m_ppOwnerSlot = slot;
}

BOOL CKLineDataEditDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The handle is also kept in m_hOwnWindow because MFC has already detached m_hWnd when
  // OnPostNcDestroy runs.
  KLineDataEditorWindow() = m_hOwnWindow = m_hWnd;
  ShowBar(-1);
  return TRUE;
}

void CKLineDataEditDlg::OnPostNcDestroy() {
  // Clears the shared handle only if it is still this window's, so that a newer editor's entry
  // survives.
  if (KLineDataEditorWindow() == m_hOwnWindow) KLineDataEditorWindow() = nullptr;
}

int CKLineDataEditDlg::Ask(LPCSTR text, LPCSTR caption, UINT type) { return MessageBox(text, caption, type); }

BOOL CKLineDataEditDlg::ChooseFile(BOOL open, const CString& folder, const CString& name, CString& path) {
  CFileDialog dialog(open, nullptr, name, OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT),
                     "数据文件 (*.day;*.min;*.nmn)|*.day;*.min;*.nmn|所有文件 (*.*)|*.*||", this);
  // Only the pointer is stored, so folder has to stay alive and unchanged until DoModal returns.
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return FALSE;
  path = dialog.GetPathName();
  return TRUE;
}

// With wParam 1 the chart in lParam is going away; with other values lParam is the chart to edit
// next, and null closes the editor. Returns 1 only when a chart was taken over, and typed values
// not yet applied are then dropped.
LRESULT CKLineDataEditDlg::OnChartMessage(WPARAM wParam, LPARAM lParam) {
  auto* chart = reinterpret_cast<CKLineBarEditTarget*>(lParam);
  if (wParam == 1) {
    // The chart goes: the editor must not keep it.
    if (chart == m_pChart) {
      // Cleared before the window is destroyed, so code that runs during the destruction finds no
      // chart instead of a dying one. The end of a chart other than m_pChart is ignored.
      m_pChart = nullptr;
      DestroyWindow();
    }
    return 0;
  }
  if (!chart) {
    DestroyWindow();
    return 0;
  }
  m_pChart = chart;
  m_bModified = FALSE;
  ShowBar(-1);
  return 1;
}

// Also FALSE without a chart, which is why OnSaveFile and OnDeleteAll may use m_pChart unchecked
// after this test.
BOOL CKLineDataEditDlg::EditablePeriod() const {
  const int kind = m_pChart ? m_pChart->GetEditPeriodKind() : 0;
  return kind == EDIT_PERIOD_MIN1 || kind == EDIT_PERIOD_MIN5 || kind == EDIT_PERIOD_DAY;
}

// Returns 0 without a chart or for a period that cannot be edited; GetFileFolder and OnUpload stop
// on it.
WORD CKLineDataEditDlg::PeriodCode() const {
  switch (m_pChart ? m_pChart->GetEditPeriodKind() : 0) {
    case EDIT_PERIOD_MIN1: return 0xC0;
    case EDIT_PERIOD_MIN5: return 0x30;
    case EDIT_PERIOD_DAY: return 0x10;
    default: return 0;
  }
}

void CKLineDataEditDlg::ClearSelection() {
  m_nSelected = -1;
  m_bModified = FALSE;
  // Setting the text of an edit raises EN_CHANGE. The flag makes OnEditChange ignore that, so only
  // the user's typing counts as a modification.
  m_bFilling = TRUE;
  for (UINT id : {IDC_BAR_DATE, IDC_BAR_OPEN, IDC_BAR_HIGH, IDC_BAR_LOW, IDC_BAR_CLOSE, IDC_BAR_VOLUME, IDC_BAR_AMOUNT,
                  IDC_BAR_DATE_LABEL})
    SetDlgItemText(id, "");
  m_bFilling = FALSE;
  for (UINT id : {IDC_BAR_SAVE, IDC_BAR_INSERT, IDC_BAR_DELETE})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
}

void CKLineDataEditDlg::ShowBar(int index) {
  if (!m_pChart) return;
  const std::vector<KLineRecord> bars = m_pChart->GetEditBars();
  // An index of -1 asks for the bar at the chart's cursor. If that is outside the bars too, the
  // selection is cleared and the three bar buttons are disabled.
  if (index == -1) index = m_pChart->GetEditCursorBar();
  if (bars.empty() || index < 0 || index >= (int)bars.size()) {
    ClearSelection();
    return;
  }
  for (UINT id : {IDC_BAR_SAVE, IDC_BAR_INSERT, IDC_BAR_DELETE})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(TRUE);
  m_nSelected = index;
  // Lets EditBar notice that the chart has replaced its bars since this one was shown, when the
  // index may mean a different bar.
  m_nGeneration = m_pChart->GetEditGeneration();
  const KLineRecord& bar = bars[(size_t)index];
  const CStockInfo* stock = m_pChart->GetEditStock();
  const CodeInfo code = stock ? stock->m_code : CodeInfo{};
  // At least 1, because the prices below are divided by it. Without a stock an empty code is
  // looked up.
  const int unit = std::max(1, GetPriceUnitOfCode(&code));
  const int decimals = std::max<int>(0, GetDisplayDecimals(&code));
  m_bFilling = TRUE;
  CString text;
  text.Format("%d", bar.nTime);
  SetDlgItemText(IDC_BAR_DATE, text);
  SetDlgItemText(IDC_BAR_DATE_LABEL, FormatBarDate(bar.nTime, m_pChart->GetEditPeriodKind()));
  const int prices[] = {bar.nOpen, bar.nHigh, bar.nLow, bar.nClose};
  for (int i = 0; i < 4; ++i) {
    // Prices are stored as integers in units: with a unit of 100 and two decimals, 1234 is shown
    // as 12.34. EditBar multiplies by the same unit on the way back.
    text.Format("%.*f", decimals, (double)prices[i] / unit);
    SetDlgItemText(kPriceEdits[i], text);
  }
  text.Format("%.0f", (double)bar.nVolume);
  SetDlgItemText(IDC_BAR_VOLUME, text);
  // Amounts are stored in thousands, so 1234 is shown as 1234000. EditBar scales by 0.001 and
  // truncates, so a typed 1234567 is kept as 1234.
  text.Format("%.0f", (double)bar.nAmount * 1000.0);
  SetDlgItemText(IDC_BAR_AMOUNT, text);
  m_bFilling = FALSE;
  m_bModified = FALSE;
}

void CKLineDataEditDlg::OnEditChange() {
  if (!m_bFilling) m_bModified = TRUE;
}

namespace {

// A typed number truncated toward zero into an int32; what does not fit stops at its limits.
int TruncatedValue(double value) {
  // Infinities and NaN become 0, and the clamp comes before the cast because converting a double
  // outside the int range is undefined.
  if (!std::isfinite(value)) return 0;
  return (int)std::clamp(std::trunc(value), -2147483648.0, 2147483647.0);
}

}  // namespace

BOOL CKLineDataEditDlg::EditBar(int type) {
  if (!m_pChart || m_nSelected < 0) return FALSE;
  // Replacing and inserting need a field changed since the bar was shown; deleting does not use
  // the fields and skips this test.
  if (type != EDIT_DELETE && !m_bModified) return FALSE;
  std::vector<KLineRecord> bars = m_pChart->GetEditBars();
  // The chart's bars came anew meanwhile: the selection is not theirs.
  if (bars.empty() || m_pChart->GetEditGeneration() != m_nGeneration || m_nSelected >= (int)bars.size()) return FALSE;
  const CStockInfo* stock = m_pChart->GetEditStock();
  const CodeInfo code = stock ? stock->m_code : CodeInfo{};
  const int unit = std::max(1, GetPriceUnitOfCode(&code));
  // Reads an edit as a number; empty or unreadable text counts as 0, as atof returns it.
  auto number = [&](UINT id) {
    CString text;
    GetDlgItemText(id, text);
    return atof(text);
  };
  KLineRecord bar{};
  CString date;
  GetDlgItemText(IDC_BAR_DATE, date);
  // Minute times from 2012 on exceed a signed int, and ShowBar's %d prints them as negative.
  // strtoul accepts the minus sign and wraps, so -2093956366 comes back as the bits of 2201010930.
  bar.nTime = (int)strtoul(date, nullptr, 10);
  bar.nOpen = TruncatedValue(number(IDC_BAR_OPEN) * unit);
  bar.nHigh = TruncatedValue(number(IDC_BAR_HIGH) * unit);
  bar.nLow = TruncatedValue(number(IDC_BAR_LOW) * unit);
  bar.nClose = TruncatedValue(number(IDC_BAR_CLOSE) * unit);
  // Volume is a DWORD, so it gets its own limits instead of those of TruncatedValue.
  bar.nVolume = (DWORD)std::clamp(std::trunc(number(IDC_BAR_VOLUME)), 0.0, 4294967295.0);
  bar.nAmount = TruncatedValue(number(IDC_BAR_AMOUNT) * 0.001);
  // An inserted bar goes directly before the selected one, whatever date was typed; nothing here
  // sorts the bars by time.
  const auto at = bars.begin() + m_nSelected;
  if (type == EDIT_REPLACE)
    *at = bar;
  else if (type == EDIT_INSERT)
    bars.insert(at, bar);
  else
    bars.erase(at);
  // Single-bar edits pass FALSE, while LoadFile and OnDeleteAll, which replace the whole series,
  // pass TRUE.
  m_pChart->ReplaceEditBars(bars, FALSE);
  // After an insert or delete the old index would point to another bar, so the user has to select
  // again.
  ClearSelection();
  return TRUE;
}

// Suggests folder and file name for the file dialogs and creates the folder. FALSE without a stock
// or an editable period.
BOOL CKLineDataEditDlg::GetFileFolder(CString& folder, CString& name) const {
  const CStockInfo* stock = m_pChart ? m_pChart->GetEditStock() : nullptr;
  const WORD period = PeriodCode();
  if (!stock || !period) return FALSE;
  CodeInfo code = stock->m_code;
  CodeInfo month{};
  // Futures contracts are filed under their month code, so a contract's file name leaves out the
  // year.
  if (GetMonthContractCode(code, &month)) code = month;
  const CString local = GetLocalDataFileName(&code, period, NAME_NORMAL, GetSpecialPath(21), nullptr);
  const int slash = std::max(local.ReverseFind('\\'), local.ReverseFind('/'));
  // The trailing slash is kept because the period's subfolder is appended directly.
  const CString base = slash >= 0 ? local.Left(slash + 1) : GetSpecialPath(21);
  name = slash >= 0 ? local.Mid(slash + 1) : local;
  const char* sub = period == 0xC0 ? "一分钟\\" : period == 0x30 ? "五分钟\\" : "日线\\";
  folder = base + sub;
  CreatePathFoldersAlt(folder, TRUE);
  return TRUE;
}

BOOL CKLineDataEditDlg::LoadFile(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
    Ask("文件不存在！", "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  const ULONGLONG length = file.GetLength();
  if (length == 0) return FALSE;
  // The file is a bare array of records without a head, so its size is the only format check. The
  // cap also bounds the allocation and the read length below.
  if (length % sizeof(KLineRecord) != 0 || length / sizeof(KLineRecord) > kMaxFileBars) {
    Ask("无效的文件格式！", "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  CStockInfo* stock = m_pChart ? m_pChart->GetEditStock() : nullptr;
  // A stock found here also proves that m_pChart is set, which the calls after the read rely on.
  CStockInfo* known = stock ? FindStockInfo(&stock->m_code, 0) : nullptr;
  if (!known) {
    Ask("无此代码！", "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  std::vector<KLineRecord> bars((size_t)(length / sizeof(KLineRecord)));
  // The whole file is read before the chart is touched, so a short read leaves the chart's bars as
  // they were.
  if (file.Read(bars.data(), (UINT)length) != (UINT)length) {
    Ask("无效的文件格式！", "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  m_pChart->SwitchEditStock(known);
  m_pChart->ReplaceEditBars(bars, TRUE);
  ClearSelection();
  return TRUE;
}

BOOL CKLineDataEditDlg::SaveFile(const CString& path) {
  const std::vector<KLineRecord> bars = m_pChart ? m_pChart->GetEditBars() : std::vector<KLineRecord>{};
  // Without bars nothing is written, so an existing file is not replaced by an empty one.
  if (bars.empty()) return FALSE;
  // Writes the bare records, the layout that LoadFile reads back.
  if (!WriteFileWhole(path, bars.data(), bars.size() * sizeof(KLineRecord))) {
    Ask("保存失败", "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  return TRUE;
}

void CKLineDataEditDlg::OnLoadFile() {
  if (!EditablePeriod()) {
    Ask("只有一分钟、五分钟、日线才能够装入！", "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  CString folder, name, path;
  if (!GetFileFolder(folder, name) || !ChooseFile(TRUE, folder, name, path)) return;
  LoadFile(path);
}

void CKLineDataEditDlg::OnSaveFile() {
  if (!EditablePeriod()) {
    Ask("只有一分钟、五分钟、日线才能够保存，其他周期只是参照产生！", "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (m_pChart->GetEditBars().empty()) return;
  CString folder, name, path;
  if (!GetFileFolder(folder, name) || !ChooseFile(FALSE, folder, name, path)) return;
  SaveFile(path);
}

void CKLineDataEditDlg::OnDeleteAll() {
  if (!EditablePeriod()) {
    Ask("只有一分钟、五分钟、日线才能够保存，其他周期只是参照产生！", "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  CStockInfo* stock = m_pChart->GetEditStock();
  if (!stock || m_pChart->GetEditBars().empty()) return;
  // The stock's local file goes for good: asked first.
  CString question;
  question.Format("删除%s的本地数据文件，确定吗？", (LPCSTR)stock->GetName());
  if (Ask(question, "提示", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
  const CString path = GetLocalDataFileName(&stock->m_code, PeriodCode(), NAME_NORMAL, CString(), nullptr);
  ::DeleteFile(path);
  m_pChart->ReplaceEditBars({}, TRUE);
  ClearSelection();
}

void CKLineDataEditDlg::OnUpload() {
  const WORD period = PeriodCode();
  CStockInfo* stock = m_pChart ? m_pChart->GetEditStock() : nullptr;
  const std::vector<KLineRecord> base = m_pChart ? m_pChart->GetEditBars() : std::vector<KLineRecord>{};
  // The period is 0 for charts whose bars cannot be edited, so those are not uploaded.
  if (!period || !stock || base.empty()) return;
  CQvChildFrame* frame = GetActivePageFrame();
  // Looked up before the question, which shows the link's address and port. SendUploadPacket finds
  // the link again for itself.
  CCommLink* link = frame && frame->GetCommManager() ? frame->GetCommManager()->GetSiteLink(CDataDownload::DataClass()) : nullptr;
  if (!link) {
    Ask("没有连接网络！", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  CString question;
  question.Format("向服务器 %s:%i 更新数据。\r\n\r\n确定吗？",
                  CString(link->m_params.szAddress, (int)strnlen(link->m_params.szAddress, sizeof link->m_params.szAddress)).GetString(),
                  (int)link->m_params.wPort);
  if (Ask(question, "提示", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
  // As many bars as the chart holds, taken from those shown, never more than are shown.
  const std::vector<KLineRecord> shown = m_pChart->GetShownEditBars();
  // With 500 bars held and 300 shown, 300 are sent; with 300 held and 500 shown, the first 300 of
  // those shown.
  const int count = (int)std::min(base.size(), shown.size());
  const std::vector<BYTE> record = BuildUploadRecord(stock->m_code, period, shown.data(), count);
  SendUploadPacket(PACKET_BAR_UPLOAD, record.data(), (int)record.size(), 4);
}

// Returns the editor's window, or null without a chart or when the window cannot be created.
CWnd* ShowKLineDataEditor(CKLineBarEditTarget* chart, CWnd* parent) {
  if (!chart) return nullptr;
  if (!g_editor || !::IsWindow(g_editor->m_hWnd)) {
    auto* editor = new CKLineDataEditDlg(chart, parent, &g_editor);
    // Stored before Create and taken back if that fails, so no pointer to the deleted editor stays
    // behind.
    g_editor = editor;
    if (!editor->Create(IDD_KLINE_DATA_EDIT, parent)) {
      g_editor = nullptr;
      delete editor;
      return nullptr;
    }
  } else {
    // The chart is not null here, so OnChartMessage takes it over instead of destroying the
    // window, and g_editor can still be used below.
    g_editor->SendMessage(g_nMsgCompileData, 0, (LPARAM)chart);
  }
  g_editor->ShowWindow(SW_SHOW);
  g_editor->BringWindowToTop();
  return g_editor;
}
