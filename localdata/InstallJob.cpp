/*
 * Carries out one install job on the calling thread, choosing between a finance installer, a loop
 * over package files and the data generator by the job's flags. For packages, each recognised file
 * gets its own reader, which is asked for the lines of one stock after another, and those lines
 * are saved at once. Progress goes to the install window through synchronous messages, and the
 * window's answer to the start notice is the address of an int that it can set to 0 to stop the
 * job. A report text grows along the way and is sent last, after the end notice.
 */
#include "localdata/InstallJob.h"

#include "foundation/ProgramPaths.h"
#include "foundation/WholeFileBatch.h"
#include "localdata/AnswerSaver.h"
#include "localdata/DownloadInstaller.h"
#include "localdata/FinanceStatmentFile.h"
#include "localdata/KLineFile.h"
#include "localdata/KLineSource.h"
#include "localdata/LocalDataPaths.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"

#include <vector>
#include "globals/Messages.h"

namespace {

UINT DownloadMessage() {
  return g_nMsgDownloadData;
}

// One job's notices: one progress record whose fields keep their last values.
class JobReporter {
 public:
  // Hands the window a pointer to the member record, which is sound because SendMessage returns
  // only after the window has handled it. The window's result is passed back, and RunInstallJob
  // needs it for the start notice.
  LRESULT Notice(int kind, int total, int done) {
    m_progress.Kind = kind;
    m_progress.Total = total;
    m_progress.Done = done;
    return Send(2, reinterpret_cast<LPARAM>(&m_progress));
  }
  // Repeats the last counts: after a progress notice of 120 out of 500, a file failure goes out
  // with 500 and 120 again.
  LRESULT Notice(int kind) { return Notice(kind, m_progress.Total, m_progress.Done); }
  // The total field carries the outcome here, -1 for a stopped job and 1 for one that ran through,
  // while the done field keeps its last count.
  LRESULT End(bool cancelled) { return Notice(INSTALL_END, cancelled ? -1 : 1, m_progress.Done); }
  // Sends nothing itself; the text travels with the next notice.
  void SetText(const CString& text) {
    m_text = text;
    m_progress.Text = m_text;
  }
  void SendReport(const CString& report) {
    // The window reads the text through the record's pointer: the text itself in the record's
    // place was read as an address and ended the terminal after every installation.
    const InstallReportRecord record{0, (LPCSTR)report};
    Send(INSTALL_REPORT, reinterpret_cast<LPARAM>(&record));
  }

 private:
  // The window is looked up at each send, so nothing goes out once it has been cleared. Without a
  // window the result is 0, which the start notice's caller takes as "no stop flag".
  static LRESULT Send(WPARAM wParam, LPARAM lParam) {
    HWND window = GetInstallWindow();
    return window ? SendMessage(window, DownloadMessage(), wParam, lParam) : 0;
  }
  InstallProgress m_progress{};
  CString m_text;
};

// Borrows the reporter and report of RunInstallJob, so it must not outlive that call. With a null
// `proceed` the job cannot be stopped.
struct PackageRun {
  JobReporter& reporter;
  int* proceed;
  CString& report;
  bool Cancelled() const { return proceed && *proceed == 0; }
};

// Installs one file of a package job; false when the user stopped the job.
bool InstallPackageFile(PackageRun& run, const CString& path, const CPtrArray& stocks) {
  // The path goes in before any notice for this file, so each of them names the right file.
  run.reporter.SetText(path);
  int classification = 0;
  CKLineSource* reader = ClassifyDownloadedPath(path, classification, nullptr);
  const bool folder = (classification & CLASSIFY_FOLDER) != 0;
  if (folder) SetInstallFolderPath(path);
  // An unreadable file still returns true: it costs one line in the report and the job goes on
  // with the next file.
  if (!reader) {
    run.report += "打开文件 " + path + " 错误!!!\r\n\r\n";
    return true;
  }
  // Package readers belong to this file; the folder reader belongs to the store.
  struct Release {
    CKLineSource* reader;
    bool owned;
    ~Release() {
      if (owned) delete reader;
      SetInstallFolderPath("");
    }
  } release{reader, !folder};
  // `release` stands outside the try, so the reader lives through the handlers and is let go on
  // every way out, early returns included.
  try {
    if (!reader->Open(path, run.proceed)) {
      run.report += "初始化文件 " + path + " 失败，请您确认磁盘空间是否够用!!!\r\n\r\n";
      run.reporter.Notice(INSTALL_FILE_FAILED);
      return true;
    }
    run.report += "):安装文件 " + path + " 数据开始!!!\r\n\r\n";
    if (run.Cancelled()) {
      run.report += "被用户强制终止!!!\r\n\r\n";
      return false;
    }
    // The request is built by hand: the type in the first two bytes, the code from byte 20. Only
    // bits 4 to 7 of the classification make the type, so 0x93 would give 0x90.
    BYTE request[28] = {};
    const WORD type = static_cast<WORD>(classification & 0xF0);
    memcpy(request, &type, sizeof(type));
    const int total = static_cast<int>(stocks.GetSize());
    run.reporter.Notice(INSTALL_PROGRESS_PACKAGE, total, 0);
    const bool dad = HasFileExtension(path, "dad");
    int installed = 0;
    for (int i = 0; i < total; ++i) {
      if (run.Cancelled()) {
        run.report += "\r\n被用户强制终止!!!\r\n\r\n";
        return false;
      }
      const CStockInfo* stock = static_cast<const CStockInfo*>(stocks[i]);
      CodeInfo code;
      CopyCodeOfStock(&code, stock);
      memcpy(request + 20, &code, sizeof(code));
      // A unit of 0 is replaced by 1 before it reaches the reader.
      int unit = GetPriceUnitOfCode(&code);
      CDataBuffer* lines = reader->ReadKLines(reinterpret_cast<RequestHead*>(request), unit ? unit : 1);
      // A null or invalid buffer counts as no records: the stock is skipped, but the progress
      // below still moves on.
      const int count = lines && lines->IsValid() ? lines->Length / static_cast<int>(sizeof(KLineRecord)) : 0;
      if (count > 0) {
        auto* records = reinterpret_cast<KLineRecord*>(lines->Data);
        if (dad) ScaleKLineAmounts(records, count, 1000.0);
        KLinePeriodBlock block{};
        block.nMultiplier = 1;
        block.wPeriodCode = 16;
        block.code = code;
        SaveAfterHoursData(&block, records, count);
        CString line;
        // Numbers only the stocks that had data, from 0000 without gaps, whereas the progress
        // counts every stock tried.
        line.Format(" %04i.股票 ", installed++);
        run.report += line + GetCodeText(&code) + "-" + GetStockNameText(stock) + " 数据成功安装!\r\n";
      }
      run.reporter.Notice(INSTALL_PROGRESS_PACKAGE, total, i + 1);
    }
    run.report += "\r\n):安装文件 " + path + " 数据结束!!!\r\n\r\n";
  } catch (CException* e) {
    // MFC exceptions caught by pointer have to be released with Delete. The failure ends this file
    // only, since the function still returns true.
    e->Delete();
    run.reporter.Notice(INSTALL_FILE_FAILED);
  } catch (...) {
    run.reporter.Notice(INSTALL_FILE_FAILED);
  }
  return true;
}

}  // namespace

// The order of the branches matters: finance needs its flag together with the package flag and is
// tested first, a list takes precedence over `strPath`, and generation runs only when neither
// package flag is set.
void RunInstallJob(InstallJob* job) {
  if (!job || (job->wFlags & INSTALL_JOB_NONE)) return;
  // A window already remembered wins over the job's own.
  if (!GetInstallWindow()) SetInstallWindow(job->hWindow);
  CString report = "提示信息开始\r\n\r\n";
  JobReporter reporter;
  int* proceed = nullptr;
  bool cancelled = false;
  try {
    if (job->wFlags & (INSTALL_JOB_PACKAGE | INSTALL_JOB_LIST)) {
      // The window's reply is used as an int address. It is set to 1 at once, since a 0 left from
      // an earlier job would read as a stop.
      proceed = reinterpret_cast<int*>(reporter.Notice(INSTALL_START, -1, 0));
      if (proceed) *proceed = 1;
    }
    if ((job->wFlags & INSTALL_JOB_PACKAGE) && (job->wFlags & INSTALL_JOB_FINANCE)) {
      report += "操作:\r\n安装财务报表分析数据文件\r\n\r\n路径:\r\n" + job->strPath + "\r\n\r\n信息:\r\n";
      if (!job->hWindow) job->hWindow = GetInstallWindow();
      CFinanceStatmentFile statements;
      report += statements.Install(job->strPath, job->hWindow, proceed) + "\r\n\r\n";
      if (HWND window = GetInstallWindow()) PostMessage(window, g_nMsgCompileDragData, 0x1002, 0);
    } else if (job->wFlags & (INSTALL_JOB_PACKAGE | INSTALL_JOB_LIST)) {
      CStringArray files;
      int classification = 0;
      if (job->wFlags & INSTALL_JOB_LIST) {
        // Only the gathered paths matter in this pass; InstallPackageFile classifies each one
        // again to get its reader.
        for (const CString& item : job->items) ClassifyDownloadedPath(item, classification, &files);
      } else {
        ClassifyDownloadedPath(job->strPath, classification, &files);
      }
      if (files.GetSize() == 0) report += "无法识别的数据格式!!!\r\n\r\n";
      CPtrArray stocks;
      CollectStocksOfClass(&stocks, 0);
      PackageRun run{reporter, proceed, report};
      // Each stock's file is still written whole; the flush to disk is one for the job, not one a
      // stock (thousands of them in a package).
      CWholeFileBatch writes(GetProgramDir());
      for (INT_PTR f = 0; f < files.GetSize(); ++f) {
        if (!InstallPackageFile(run, files[f], stocks)) {
          // Only a stop by the user ends the loop; files that fail do not.
          cancelled = true;
          break;
        }
      }
    } else if (job->wFlags & INSTALL_JOB_GENERATE) {
      CDataGenerator generator;
      generator.SetNotify(GetInstallWindow(), DownloadMessage());
      report += generator.Generate(job->generation);
    }
  } catch (...) {
    report += "处理过程中出现异常错误,不能完整进行!!!\r\n\r\n";
    // This notice must precede the next line, which clears the window it is sent to.
    reporter.Notice(INSTALL_FAILED);
    SetInstallWindow(nullptr);
    if (proceed) *proceed = 0;
    return;
  }
  if (GetInstallWindow()) reporter.End(cancelled);
  report += "提示信息终止\r\n\r\n";
  reporter.SendReport(report);
  // The int belongs to the window's side and must stay alive until this last write.
  if (proceed) *proceed = 0;
}
