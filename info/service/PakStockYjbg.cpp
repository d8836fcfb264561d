/*
 * Fetches a list of reports for some stock codes over HTTP, renders it through HTML templates into
 * a page file and asks the active page frame to open it. SetStocks builds the code list and calls
 * OnOK, which starts RunWorker on a thread; the worker runs FetchReportPage, with GetFromWeb and
 * BuildTableRows beneath it, and then sends OnFetchDone to the window. Both threads share
 * m_nState, which carries start, stop and close requests between them. The window lives on the
 * heap and deletes itself in PostNcDestroy, and its destructor waits for the worker.
 */
#include "info/service/PakStockYjbg.h"

#include <cstring>
#include <list>

#include "chartbase/MainDataObject.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "info/service/ServiceAccount.h"
#include "info/service/ServiceText.h"
#include "market/PageFrameState.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"
#include "win32/WinInet.h"
#include "win32/web/WebAddress.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

const DialogItem kItemsYjbg[] = {
    {WC_BUTTON, IDOK, 130, 4, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "开始"},
    {WC_BUTTON, IDCANCEL, 130, 20, 50, 14, WS_TABSTOP, "查询"},
    {WC_LISTBOX, IDC_YJBG_LIST, 0, 0, 1, 1, 0, ""},
    {WC_STATIC, 10316, 0, 0, 1, 1, SS_LEFT, "可直接从键盘输入股票增加代码"},
    {WC_STATIC, 10317, 0, 0, 1, 1, SS_LEFT, "双击删除股票"},
    {WC_STATIC, IDC_YJBG_STATUS, 6, 14, 120, 16, SS_LEFT, ""},
};
const DialogTemplate kTemplatesYjbg[] = {
    {IDD_STOCK_YJBG, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 186, 44, "个股研究报告", kItemsYjbg,
     (int)(sizeof kItemsYjbg / sizeof kItemsYjbg[0]), "宋体", 9},
};

void RegisterTemplateYjbg() {
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesYjbg), true);
  (void)registered;
}

// The report windows, most recent first.
std::list<CPakStockYjbg*>& Dialogs() {
  static std::list<CPakStockYjbg*> dialogs;
  return dialogs;
}

CPakStockYjbg* g_searchWindow = nullptr;

const char* const kIcons[] = {"images\\图标TXT.bmp", "images\\图标HTM.bmp", "images\\图标PDF.bmp",
                              "images\\图标DOC.bmp", "images\\图标XLS.bmp"};

// Fields of one comma-separated record; a field in double quotes may hold commas, and two double
// quotes inside it stand for one.
std::vector<CString> SplitRecord(const CString& line) {
  // The text a,"b,""c""",d gives the three fields a then b,"c" then d. A quote left open takes in
  // the rest of the line, commas included, which is why BuildTableRows splits again after joining
  // lines.
  std::vector<CString> fields;
  CString field;
  bool quoted = false;
  for (int i = 0; i < line.GetLength(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.GetLength() && line[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(field);
      field.Empty();
    } else {
      field += c;
    }
  }
  // The last field has no comma behind it, so it is added here; an empty line therefore gives one
  // empty field, not none.
  fields.push_back(field);
  return fields;
}

DWORD WINAPI StockYjbgWorker(LPVOID parameter) {
  static_cast<CPakStockYjbg*>(parameter)->RunWorker();
  return 0;
}

}  // namespace

CString EscapeHtml(const CString& text) {
  CString out;
  // One pass over the source keeps the & of an inserted entity from being escaped again, as a
  // chain of Replace calls could do.
  for (int i = 0; i < text.GetLength(); ++i) {
    switch (text[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += text[i];
    }
  }
  return out;
}

CString EscapeUrlValue(const CString& text) {
  return platform::web::EscapeQuery(std::string_view(text, (size_t)text.GetLength()), false).c_str();
}

int WriteTextToFile(const CString& text, const CString& path) {
  CFile file;
  // An existing file is emptied by modeCreate. The result is 0 when the file cannot be opened and
  // 1 otherwise.
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return 0;
  file.Write((LPCSTR)text, (UINT)text.GetLength());
  file.Close();
  return 1;
}

// Returns the text between the marker and the next [END], so a section [X]abc[END] gives abc for
// the marker [X]. A missing file, marker or end gives an empty string, and a Replace on that
// leaves it empty. The file is read anew on each call.
CString ReadHtmlTemplate(LPCSTR marker) {
  CFile file;
  if (!marker || !file.Open(GetSpecialPath(SF_SETTING) + "Style_HTML.dat", CFile::modeRead)) return CString();
  // At most 1048576 bytes are read; a section that ends beyond that counts as missing.
  const ULONGLONG size = std::min<ULONGLONG>(file.GetLength(), 1 << 20);
  CString text;
  char* buffer = text.GetBufferSetLength((int)size);
  const UINT read = file.Read(buffer, (UINT)size);
  text.ReleaseBuffer((int)read);
  const int at = text.Find(marker);
  if (at < 0) return CString();
  const int start = at + (int)strlen(marker);
  const int end = text.Find("[END]", start);
  return end < 0 ? CString() : text.Mid(start, end - start);
}

// Fills result and also returns it: the body when wantText is set, "1" when it is not, and an
// empty string when the request could not be made or was turned down. Progress goes to the given
// window as a pair of ints, the total and the bytes received so far.
CString CPakReplaceText::GetFromWeb(CString& result, LPCSTR url, LPCSTR filePath, BOOL showMessages, HWND progress,
                                    BOOL wantText) {
  result.Empty();
  CString address = url ? url : "";
  if (address.Left(4) == "URL:") address = address.Mid(5);
  auto fail = [&](LPCSTR text) {
    if (showMessages && text) ::MessageBox(nullptr, text, "提示", MB_OK | MB_ICONWARNING);
    return result;
  };
  if (address.GetLength() <= 4) return fail("URL格式错误！");
  if (address.Left(7).CompareNoCase("http://") != 0) return fail("URL出错!");
  // For a rest of host:8080/list the host is host, the port 8080 and the object /list. Without a
  // slash the object stays "/", and without a colon the port stays the HTTP default.
  CString rest = address.Mid(7), host, object = "/";
  const int slash = rest.Find('/');
  host = slash < 0 ? rest : rest.Left(slash);
  if (slash >= 0) object = rest.Mid(slash);
  int port = INTERNET_DEFAULT_HTTP_PORT;
  if (const int colon = host.Find(':'); colon >= 0) {
    port = atoi(host.Mid(colon + 1));
    host = host.Left(colon);
  }
  // A port that is not a number comes out of atoi as 0 and is refused here. The upper bound
  // protects the WORD cast below, where 65616 would wrap to 80.
  if (host.IsEmpty() || port <= 0 || port > 65535) return fail("URL出错!");
  HINTERNET session = InternetOpen("HttpClient", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET connection = session ? InternetConnect(session, host, (WORD)port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0) : nullptr;
  HINTERNET request = connection ? HttpOpenRequest(connection, "GET", object, nullptr, nullptr, nullptr,
                                                   INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_RELOAD, 0)
                                 : nullptr;
  // Handles are closed from the inside out, request before connection before session; the null
  // tests let it serve a chain that broke off early.
  auto close = [&]() {
    if (request) InternetCloseHandle(request);
    if (connection) InternetCloseHandle(connection);
    if (session) InternetCloseHandle(session);
  };
  if (!request) return close(), result;
  HttpAddRequestHeaders(request, "Accept:   */*   User-Agent:HttpClient   ", (DWORD)-1, HTTP_ADDREQ_FLAG_ADD_IF_NEW);
  if (!HttpSendRequest(request, nullptr, 0, nullptr, 0)) {
    WriteRunLog("CPakReplaceText::GetFromWeb other Exception: 无法连接服务器");
    return close(), result;
  }
  DWORD status = 0, total = 0, size = sizeof(DWORD);
  HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
  // HttpQueryInfo writes the length it used back into size, so it is set again before the second
  // query.
  size = sizeof(DWORD);
  // Redirects are switched off in the request, so their codes count as failures here. An answer
  // without a content length is refused too, because the text buffer and the progress figures
  // depend on it.
  if (status == 401 || status == 301 || status == 302 || status == 303 ||
      !HttpQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &total, &size, nullptr))
    return close(), result;
  int record[2] = {(int)total, 0};
  // The array is on this stack and SendMessage returns after the receiver is done; a receiver must
  // copy the numbers, not keep the pointer.
  if (progress && ::IsWindow(progress)) ::SendMessage(progress, g_nMsgTevCommData, 0x90, (LPARAM)record);
  CFile file;
  const BOOL toFile = filePath && *filePath;
  // The file is created after the answer's headers were accepted, so a refused request leaves an
  // earlier file as it was.
  if (toFile && !file.Open(filePath, CFile::modeCreate | CFile::modeWrite)) {
    close();
    return fail("无法创建文件,文件是否打开?");
  }
  CString body;
  char* buffer = wantText ? body.GetBufferSetLength((int)total) : nullptr;
  DWORD received = 0;
  char block[1023];
  for (DWORD read = 0; InternetReadFile(request, block, sizeof block, &read) && read > 0;) {
    if (toFile) file.Write(block, read);
    // Bytes beyond the announced length are not kept in the text.
    if (wantText && received < total) memcpy(buffer + received, block, std::min<DWORD>(read, total - received));
    // This count is not capped and may pass total, so the test above guards the subtraction and
    // the uses below take the minimum. With a total of 1500 and full blocks of 1023, the second
    // copy takes 477 bytes.
    received += read;
    record[1] = (int)std::min(received, total);
    if (progress && ::IsWindow(progress)) ::SendMessage(progress, g_nMsgTevCommData, 0x90, (LPARAM)record);
  }
  if (toFile) file.Close();
  close();
  if (wantText) {
    body.ReleaseBuffer((int)std::min(received, total));
    result = body;
  } else {
    // A non-empty mark, so that a caller who wants no text can still tell success from failure.
    result = "1";
  }
  return result;
}

BEGIN_MESSAGE_MAP(CPakStockYjbg, CTevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnFetchDone)
END_MESSAGE_MAP()

CPakStockYjbg::CPakStockYjbg(CWnd* parent, CPakStockYjbg** ownerSlot, int mode, int show)
    : CTevBaseDialog((RegisterTemplateYjbg(), IDD_STOCK_YJBG), parent), m_pOwnerSlot(ownerSlot), m_nMode(mode), m_nShow(show) {}

CPakStockYjbg::~CPakStockYjbg() {
  if (m_hWorker) {
    // The worker stops by the state word between steps; the window waits for it.
    m_nState = kStopAsked;
    ::WaitForSingleObject(m_hWorker, INFINITE);
    ::CloseHandle(m_hWorker);
  }
  // Both places that may hold this pointer let go of it before the object is gone.
  Dialogs().remove(this);
  if (g_searchWindow == this) g_searchWindow = nullptr;
}

void CPakStockYjbg::PostNcDestroy() {
  // The owner's slot must be cleared before the delete, since m_pOwnerSlot is a member. Nothing
  // may touch the object afterwards, and it must have been made with new.
  if (m_pOwnerSlot) *m_pOwnerSlot = nullptr;
  delete this;
}

BOOL CPakStockYjbg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  for (int id : {(int)IDC_YJBG_LIST, 10316, 10317}) {
    if (CWnd* unused = GetDlgItem(id)) unused->ShowWindow(SW_HIDE);
  }
  SetDlgItemText(IDOK, "开始");
  return TRUE;
}

void CPakStockYjbg::SetStatus(LPCSTR text) { SetDlgItemText(IDC_YJBG_STATUS, text); }

CString CPakStockYjbg::GetStatusText() const {
  CString text;
  GetDlgItemText(IDC_YJBG_STATUS, text);
  return text;
}

void CPakStockYjbg::SetStocks(const CPtrArray& stocks) {
  // OnOK decides by the button's caption and by m_nState, so both are put back before it is called
  // at the end.
  SetDlgItemText(IDOK, "开始");
  m_nState = kIdle;
  m_strCodes.Empty();
  // Mode 3 has no limit; for the other modes a stockCount of 0 or less also means none. The limit
  // counts positions in the array, so a null entry uses one up.
  const int limit = m_nMode == 3 ? 0 : GetServiceAccount().GetReportSite(m_nMode).stockCount;
  for (INT_PTR i = 0; i < stocks.GetSize() && (limit <= 0 || i < limit); ++i) {
    const auto* stock = static_cast<const CStockInfo*>(stocks[i]);
    // Codes 600000 and 000001 give "600000,000001,"; FetchReportPage trims the last comma.
    if (stock) m_strCodes += CString(stock->m_code.szCode, 6) + ",";
  }
  if (m_strCodes.IsEmpty()) {
    MessageBox("没有要检索的股票信息！", "提示", MB_OK | MB_ICONINFORMATION);
    // Posted, not closed directly: closing destroys the window and deletes this object, which must
    // not happen while this method and its caller still use it.
    PostMessage(WM_CLOSE);
    return;
  }
  OnOK();
}

void CPakStockYjbg::OnOK() {
  // One button both starts and stops, and its caption tells which of the two a press means.
  CString text;
  GetDlgItemText(IDOK, text);
  if (text == "停止") {
    if (MessageBox("是否停止?", "提示", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) {
      m_nState = kStopAsked;
      SetDlgItemText(IDOK, "开始");
    }
    return;
  }
  // After a stop the caption reads 开始 again while the worker may still be finishing; a new start
  // is ignored until the worker has set kIdle.
  if (m_nState != kIdle) return;
  if (m_hWorker) {
    ::WaitForSingleObject(m_hWorker, INFINITE);
    ::CloseHandle(m_hWorker);
    m_hWorker = nullptr;
  }
  SetDlgItemText(IDOK, "停止");
  // Must be set before the thread exists. Set afterwards, it could overwrite the worker's
  // kRunning, and the waiting loop below would not end.
  m_nState = kStarting;
  m_hWorker = ::CreateThread(nullptr, 0, StockYjbgWorker, this, 0, nullptr);
  if (!m_hWorker) {
    m_nState = kIdle;
    SetDlgItemText(IDOK, "开始");
    return;
  }
  // The worker says it runs before the window goes on.
  while (m_nState == kStarting) ::Sleep(20);
}

void CPakStockYjbg::OnCancel() {
  // With a worker running the close is just noted. RunWorker posts WM_CLOSE once it is done, which
  // leads back here with kIdle and destroys the window.
  if (m_nState != kIdle) {
    m_nState = kCloseWhenDone;
    return;
  }
  DestroyWindow();
}

// Reads the SETURL section afresh on each call and cuts values at 1023 bytes. A key that is
// present but blank gives an empty string, not the fallback.
CString CPakStockYjbg::ModeSetting(LPCSTR key, LPCSTR fallback) const {
  char value[1024] = {};
  GetPrivateProfileString("SETURL", key, fallback, value, sizeof value, GetAppProfilePath());
  return value;
}

void CPakStockYjbg::RunWorker() {
  // Releases the window thread from its loop in OnOK. That loop handles no messages, so a call
  // that sends one to the window, such as SetStatus, must not come before this line.
  m_nState = kRunning;
  m_strPagePath = GetSpecialPath(SF_SETTING) +
                  (m_nMode == 2 ? ModeSetting("Xxsd_FILENAME", "XxsdHtml.html")
                                : ModeSetting("FILENAME", m_nMode == 3 ? "SearChHtml.html" : "GgyjHtml.html"));
  const CString page = FetchReportPage(m_strPagePath, CString());
  if (!page.IsEmpty()) SetStatus("获取成功！");
  // Nothing fetched and no stop asked: the window stays open with the reason in its status line,
  // ready for another start.
  if (page.IsEmpty() && !Stopping()) {
    m_nState = kIdle;
    SetDlgItemText(IDOK, "开始");
    return;
  }
  // A stop leaves the window open and opens no page; OnOK has already reset the caption.
  if (m_nState == kStopAsked) {
    m_nState = kIdle;
    return;
  }
  const BOOL hidden = !::IsWindowVisible(m_hWnd);
  // A hidden mode 2 window with a page passes 1, which logs a notice; otherwise 0 asks for the
  // page to be opened. SendMessage returns after OnFetchDone has run, so the state set there can
  // be tested on the next line.
  SendMessage(g_nMsgTevCommData, 0, hidden && !page.IsEmpty() && m_nMode == 2 ? 1 : 0);
  if (m_nState == kCloseWhenDone) {
    // kIdle has to come before the post, or OnCancel would take the close for one made during a
    // run and merely note it again.
    m_nState = kIdle;
    PostMessage(WM_CLOSE);
  } else {
    m_nState = kIdle;
  }
}

// Empty codes mean the list built by SetStocks. An empty result stands for a failure or a stop;
// failures leave their reason in the status line.
CString CPakStockYjbg::FetchReportPage(const CString& pagePath, CString codes) {
  SetStatus("开始获取...");
  if (Stopping()) return CString();
  if (codes.IsEmpty()) codes = m_strCodes;
  if (codes.IsEmpty()) {
    SetStatus("获取股票列表失败！");
    return CString();
  }
  codes.TrimRight(',');
  const CServiceAccount::ReportSite site = GetServiceAccount().GetReportSite(m_nMode);
  CString listPath, filePath, attachPath, title;
  // Mode 2 has its own keys for list and file. The other modes share the report addresses, and
  // mode 3 differs in its title and its count. The attachment key is the same for all.
  if (m_nMode == 2) {
    listPath = ModeSetting("Gsgg_CodeUrl", "/YCPJ/GSGGBycodes.aspx?codes=[CODES]&topcount=[TOPCOUNT]");
    filePath = ModeSetting("Gsgg_FileUrl", "/YCPJ/GetContentWithHeader.aspx?bmlb=gpgg&istext=yes&wj=[WJ]");
    attachPath = ModeSetting("Gsgg_AttachUrl", "/YCPJ/GetContentWithHeader.aspx?bmlb=gpgg&istext=no&wj=[WZWJ]&lx=[LX]");
    title = ModeSetting("Gsgg_Title", "信息速递");
  } else {
    listPath = ModeSetting("CodeUrl", "/YCPJ/YJBGByCodes.aspx?codes=[CODES]&topcount=[TOPCOUNT]");
    filePath = ModeSetting("FileUrl", "/YCPJ/YCPJYW.aspx?wjs=[WJ]");
    attachPath = ModeSetting("Gsgg_AttachUrl", "/YCPJ/GetContentWithHeader.aspx?bmlb=gpgg&istext=no&wj=[WZWJ]&lx=[LX]");
    title = m_nMode == 3 ? ModeSetting("SearchTitle", "研报检索") : ModeSetting("Title", "个股研究报告");
  }
  if (site.url.IsEmpty() || listPath.IsEmpty() || filePath.IsEmpty()) {
    SetStatus("获取URL失败！");
    return CString();
  }
  CString count;
  count.Format("%d", m_nMode == 3 ? site.searchTopCount : site.topCount);
  listPath.Replace("[TOPCOUNT]", count);
  CString encoded = EscapeUrlValue(codes);
  // Escaping turns the separators into %2C as well; they are put back so that the list stays
  // divided by plain commas.
  encoded.Replace("%2C", ",");
  listPath.Replace("[CODES]", encoded);
  SetWindowText(title);
  const CString listUrl = site.url + listPath, fileUrl = site.url + filePath, attachUrl = site.url + attachPath;
  SetStatus("正在下载...");
  const CString dataFile = ModeSetting("DataFile", "");
  CString answer;
  // The joined path is a temporary that lives until this call returns, long enough for the pointer
  // taken from it. With a blank DataFile no copy of the answer is kept. Message boxes are off;
  // failures show in the status line.
  CPakReplaceText::GetFromWeb(answer, listUrl, dataFile.IsEmpty() ? nullptr : (LPCSTR)(GetSpecialPath(SF_SETTING) + dataFile),
                              FALSE, nullptr, TRUE);
  if (Stopping()) return CString();
  if (answer.IsEmpty()) {
    SetStatus("获取数据失败！");
    return CString();
  }
  SetStatus("下载完成...");
  const CString rows = BuildTableRows(fileUrl, attachUrl, answer);
  SetStatus("获取标题数据完成...");
  if (rows.IsEmpty() || Stopping()) {
    if (!Stopping()) SetStatus("没有相应的数据！");
    return CString();
  }
  CString table = ReadHtmlTemplate("[BODY_TABLE]");
  table.Replace("@@@CODE@@@", rows);
  CString page = ReadHtmlTemplate("[HTML_BODY]");
  // The title goes in before the table, so a @@@TITLE@@@ that happens to stand in the report data
  // is left alone.
  page.Replace("@@@TITLE@@@", EscapeHtml(title));
  page.Replace("@@@CODE@@@", table);
  WriteTextToFile(page, pagePath);
  return page;
}

// The first line names the columns and decides what each later field becomes. The result is a
// header row followed by a row for each record with a title, or an empty string when the list has
// no records or lacks a needed column.
CString CPakStockYjbg::BuildTableRows(const CString& fileUrl, const CString& attachUrl, const CString& listText) {
  SetStatus("获取标题数据0%...");
  CStringArray lines;
  SplitByString(listText, lines, "\r\n");
  if (lines.GetSize() <= 1) return SetStatus("没有相应的标题数据！"), CString();
  const std::vector<CString> columns = SplitRecord(lines[0]);
  if (columns.size() <= 3) return SetStatus("没有相应的标题数据！"), CString();
  struct Column {
    const char* name;
    const char* label;
  };
  // The order matters: the code below tests kinds 0 to 3 by number and treats 4 and up as plain
  // text. Columns without a label feed the links and are not shown.
  static const Column kColumns[] = {{"WJ", nullptr},    {"BT", "标题"},   {"WZWJ", "附件"}, {"LX", nullptr},
                                    {"BBRQ", "日期"},   {"CC", "出处"},   {"ZZ", "作者"},   {"PJ", "评级"},
                                    {"CODE", "代码"},   {"JC", "名称"}};
  auto kindOf = [&](const CString& name) -> int {
    for (int k = 0; k < (int)std::size(kColumns); ++k)
      if (name.CompareNoCase(kColumns[k].name) == 0) return k;
    return -1;
  };
  // -1 marks a column the server did not send. WJ and BT are required below, while LX may be
  // missing and is then read as blank.
  int wj = -1, bt = -1, lx = -1;
  CString header;
  for (int i = 0; i < (int)columns.size(); ++i) {
    const int kind = kindOf(columns[i]);
    if (kind == 0) wj = i;
    if (kind == 1) bt = i;
    if (kind == 3) lx = i;
    // Skipped columns get no cell in the data rows either, which keeps the headings above their
    // values.
    if (kind < 0 || !kColumns[kind].label) continue;
    CString cell = ReadHtmlTemplate("[TABLE_TITLETD]");
    cell.Replace("@@@CODE@@@", kColumns[kind].label);
    header += cell + "\r\n";
  }
  if (bt < 0 || wj < 0) return SetStatus("没有相应的标题数据！"), CString();
  CString result = ReadHtmlTemplate("[TABLE_TR]");
  result.Replace("@@@CODE@@@", header);
  m_nRowCounter = 1;
  const int total = (int)lines.GetSize() - 1;
  for (int i = 1; i < lines.GetSize() && !Stopping(); ++i) {
    CString status;
    status.Format("获取标题数据%d%%...", i * 100 / std::max(1, total));
    SetStatus(status);
    CString line = lines[i];
    std::vector<CString> fields = SplitRecord(line);
    // A record split over lines is joined until it has the header's fields.
    while ((int)fields.size() < (int)columns.size() - 1 && i + 1 < lines.GetSize()) {
      // With 10 header columns, lines are added until 9 fields are there, so a record short of its
      // last field alone is not merged with the next. Moving i on keeps a joined line from being
      // read again as a record.
      line += lines[++i];
      // The whole text is split again, because a quote opened on the first line changes how the
      // next one divides.
      fields = SplitRecord(line);
    }
    // Pads a short record with empty fields and cuts a long one, so every column index below is in
    // range.
    fields.resize(columns.size());
    const CString& titleText = fields[bt];
    if (titleText.IsEmpty()) continue;
    const CString wjText = fields[wj], lxText = lx >= 0 ? fields[lx] : CString();
    CString cells;
    for (int c = 0; c < (int)columns.size(); ++c) {
      const int kind = kindOf(columns[c]);
      CString cell;
      if (kind == 1) {
        cell = ReadHtmlTemplate("[TABLE_HREFTD]");
        CString link;
        if (!wjText.IsEmpty()) {
          // A WJ of 123 and an LX of 2 give the address with 123 filled in, followed by
          // &ZEZOZUZIZOD&123&2. A blank LX is written as 0, and mode 2 writes 0 whatever LX holds.
          link = fileUrl;
          link.Replace("[WJ]", EscapeUrlValue(wjText));
          link += "&ZEZOZUZIZOD&" + EscapeUrlValue(wjText) + "&" +
                  (m_nMode == 2 ? CString("0") : EscapeUrlValue(lxText.IsEmpty() ? CString("0") : lxText));
        }
        // The link is escaped twice for two readers: its values for the URL, then the whole for
        // the HTML attribute. A blank WJ leaves the address empty.
        cell.Replace("@@@HREFADDRESS@@@", EscapeHtml(link));
        cell.Replace("@@@CODE@@@", EscapeHtml(titleText));
      } else if (kind == 2) {
        const CString attach = fields[c];
        if (!attach.IsEmpty() && !attachUrl.IsEmpty()) {
          const int type = atoi(lxText);
          CString image;
          // Types 0 to 4 pick the icon at that index and any other number falls back to the PDF
          // one. A blank LX becomes 0 through atoi and shows the TXT icon.
          image.Format("<IMG boder:none border=0 height=16 width=16 src=\"%s\">", kIcons[type >= 0 && type <= 4 ? type : 2]);
          CString link = attachUrl;
          link.Replace("[WZWJ]", EscapeUrlValue(attach));
          link.Replace("[LX]", EscapeUrlValue(lxText.IsEmpty() ? CString("0") : lxText));
          link += "&ZEZOZUZIZOD&" + EscapeUrlValue(wjText) + "&" + EscapeUrlValue(lxText.IsEmpty() ? CString("0") : lxText);
          cell = ReadHtmlTemplate("[TABLE_HREFTD]");
          cell.Replace("@@@HREFADDRESS@@@", EscapeHtml(link));
          // The image is markup made from a fixed icon path, so it goes in unescaped, unlike the
          // fields.
          cell.Replace("@@@CODE@@@", image);
        } else {
          // A record without an attachment still gets an empty cell; leaving it out would shift
          // the later columns to the left.
          cell = ReadHtmlTemplate("[TABLE_CODETD]");
          cell.Replace("@@@CODE@@@", "");
        }
      } else if (kind >= 4) {
        cell = ReadHtmlTemplate("[TABLE_CODETD]");
        cell.Replace("@@@CODE@@@", EscapeHtml(fields[c]));
      }
      cells += cell;
    }
    CString row = ReadHtmlTemplate("[TABLE_TR]");
    // Rows alternate between the two classes: row 1 gets lb5, row 2 gets lb6. Records skipped for
    // a blank title do not advance the counter, so the pattern holds.
    row.Replace("@@@CLASS@@@", m_nRowCounter % 2 ? "lb5" : "lb6");
    row.Replace("@@@CODE@@@", cells);
    result += row + "\r\n";
    ++m_nRowCounter;
  }
  return result;
}

LRESULT CPakStockYjbg::OnFetchDone(WPARAM, LPARAM lParam) {
  if (lParam == 0 && !m_strPagePath.IsEmpty() && GetFileAttributes(m_strPagePath) != INVALID_FILE_ATTRIBUTES) {
    StockScope scope;
    scope.id = 0;
    scope.SetName(m_strPagePath);
    // The scope is a local, which is enough because SendMessage waits for the frame to finish with
    // it.
    if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendMessage(g_nMsgCompileDragData, 0x1009, (LPARAM)&scope);
    // RunWorker reads this when its SendMessage returns and then closes the window.
    m_nState = kCloseWhenDone;
    return 1;
  }
  if (lParam == 1) {
    // For a denied item the state is left as it is, so no notice is logged and the window is not
    // asked to close.
    if (GetServiceAccount().IsNamedItemDenied("信息速递")) return 1;
    CString text;
    text.Format("获取信息速递%d条,点击打开信息速递！", GetRowCount());
    WriteRunLog(text);
    m_nState = kCloseWhenDone;
    return 1;
  }
  // Reached when the page is to be opened but its file is not there; the button is made ready for
  // another try.
  SetDlgItemText(IDOK, "开始");
  SetStatus("获取..");
  return 0;
}

CPakStockYjbg* CreateStockYjbgDialog(CWnd* parent, CPakStockYjbg** ownerSlot, int mode, int show) {
  std::list<CPakStockYjbg*>& dialogs = Dialogs();
  if (dialogs.size() >= 10) {
    // Old windows stop their workers by the state word and close once they have.
    for (CPakStockYjbg* old : std::list<CPakStockYjbg*>(dialogs)) {
      if (!old->GetSafeHwnd()) {
        dialogs.remove(old);
        continue;
      }
      old->PostMessage(WM_CLOSE);
    }
  }
  auto* dialog = new CPakStockYjbg(parent, ownerSlot, mode, show);
  if (!dialog->Create(IDD_STOCK_YJBG, parent)) {
    delete dialog;
    return nullptr;
  }
  // Added after Create succeeded, so the list takes in windows that really exist.
  dialogs.push_front(dialog);
  dialog->ShowWindow(show);
  return dialog;
}

CPakStockYjbg* ShowStockResearchReports(const CPtrArray& stocks, int mode) {
  CPakStockYjbg* dialog = CreateStockYjbgDialog(AfxGetMainWnd(), nullptr, mode, SW_SHOW);
  if (!dialog) return nullptr;
  dialog->CenterWindow();
  // With no usable stocks this posts a close, so the pointer returned below may soon be dead. No
  // owner slot was passed, so nothing tells the caller when the window goes.
  dialog->SetStocks(stocks);
  return dialog;
}
