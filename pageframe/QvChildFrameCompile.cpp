// "Compile Data": the formula library, the formula engine's data source and companion libraries
// ask the page frame for stocks, units, decimals, finance and ex-rights data. Payloads come from
// other modules: names are checked before they reach a file path.
#include <algorithm>

#include "chartbase/PublicData.h"
#include "localdata/MarketIntraday.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "chartbase/RequestBatch.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "chartbase/SectorLists.h"
#include "grid/reports/GridAnalysis.h"
#include "localdata/KLineFile.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/FrameServices.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"

namespace {

// A sector name names a file of the sector folder: no folder, drive or parent part.
BOOL IsPlainSectorName(LPCSTR name) {
  // The length test looks at no more than 256 bytes, so a payload without a terminator is not read
  // to its end. 255 bytes are accepted, 256 are refused.
  if (!name || !*name || strnlen(name, 256) >= 256) return FALSE;
  const CString text(name);
  // "a/b", "c:x" and "..x" are refused, while a plain name passes. Callers must ask this before
  // they use the name to load a sector.
  return text.FindOneOf("\\/:") < 0 && text.Find("..") < 0;
}

// Only reinterprets the payload, without a test; each use below checks lParam for null first.
const CodeInfo* CodeOf(LPARAM lParam) { return reinterpret_cast<const CodeInfo*>(lParam); }

// Windows and state of the running jobs, shared by every page frame.
struct JobState {
  // Both progress pointers are released through DestroyProgress, which also clears them. A window
  // may be closed by the user while its pointer is still set, so users of the pointer ask
  // IsAliveProgress first.
  CProgressWindowLink* selectionProgress = nullptr;
  CProgressWindowLink* sectorProgress = nullptr;
  // Told of the steps and the end of a job through commands 4 and 5, and handed to the calculation
  // as its owner for the ID_SELECT commands.
  HWND jobOwner = nullptr;
  HWND sectorReportWindow = nullptr;
  HWND alarmReceiver = nullptr;
  HWND sectorNameReceiver = nullptr;
  // True from the start of the alarm sound until command 29 stops it. Further alarms in between do
  // not start the sound again.
  BOOL alarmSound = FALSE;
  CString text;  // the text of command 47
};
JobState& Jobs() {
  static JobState state;
  return state;
}

BOOL IsAliveProgress(CProgressWindowLink* window) { return window && window->IsAlive(); }

// Takes the pointer by reference so that the stored copy is cleared too; a null pointer is
// accepted.
void DestroyProgress(CProgressWindowLink*& window) {
  if (window) window->Destroy();
  window = nullptr;
}

// Waits for the receiver's answer. A missing or destroyed window yields 0, which looks the same as
// a receiver that answered 0.
LRESULT SendCompile(HWND window, WPARAM command, LPARAM payload) {
  return window && ::IsWindow(window) ? ::SendMessage(window, g_nMsgCompileData, command, payload) : 0;
}

#pragma pack(push, 1)
// The alarm engine's notice (command 27).
struct AlarmNotice {
  DWORD time;  // MMDDHHMM
  CodeInfo code;
  LPCSTR description;
  LPCSTR condition;
};
#pragma pack(pop)

}  // namespace

// Returns the stored pointer by reference, so callers can replace or clear the window for all page
// frames at once.
CProgressWindowLink*& SharedProgressWindow() { return Jobs().sectorProgress; }
CProgressWindowLink*& SelectionProgressWindow() { return Jobs().selectionProgress; }
HWND GetSectorNameReceiver() { return Jobs().sectorNameReceiver; }
void SetJobOwnerWindow(HWND window) { Jobs().jobOwner = window; }
HWND GetJobOwnerWindow() { return Jobs().jobOwner; }
const CString& GetCompileText() { return Jobs().text; }
HWND GetSectorReportWindow() { return Jobs().sectorReportWindow; }

void ResetJobState() {
  JobState& jobs = Jobs();
  // The windows are destroyed before the state is overwritten, because the assignment below only
  // drops the pointers and would leave the windows open.
  DestroyProgress(jobs.selectionProgress);
  DestroyProgress(jobs.sectorProgress);
  jobs = JobState();
  ResetReportJobs();
}

// Handles the job, progress and alarm commands that OnCompileData passes on. The state is shared,
// so any page frame can receive a message about a job that another one started. Most commands
// answer 0; 1 reports a request sent, a job started or a cancellation.
LRESULT CQvChildFrame::OnJobCommand(WPARAM wParam, LPARAM lParam) {
  JobState& jobs = Jobs();
  switch (wParam) {
    case 4:
      SendCompile(jobs.jobOwner, 4, lParam);
      return 0;
    case 5:
      // The owner is told of the end before the progress window goes.
      SendCompile(jobs.jobOwner, 5, 0);
      DestroyProgress(jobs.selectionProgress);
      return 0;
    case 9:
      Host<CJobHost>().StopFormulaCalc();
      return 0;
    case 13: {
      const int percent = (int)lParam;
      // A window the user closed stops the run.
      if (!IsAliveProgress(jobs.sectorProgress)) {
        Host<CJobHost>().StopFormulaCalc();
        SendCompile(jobs.sectorReportWindow, 3, 0);
        return 0;
      }
      // One number carries two phases: below 100 the single stocks, from 100 on the sector
      // statistics. 130 thus shows the second text with the bar at 0.30.
      const int value = percent < 100 ? percent : percent - 100;
      jobs.sectorProgress->SetText(percent < 100 ? "单股计算..." : "板块统计...");
      jobs.sectorProgress->SetPos(value * 0.01f);
      return 0;
    }
    case 14: {
      LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
      // A null text ends the display; any other text shows it and creates the window if needed.
      if (!text) {
        if (jobs.sectorProgress) jobs.sectorProgress->SetText("终止...");
        DestroyProgress(jobs.sectorProgress);
        return 0;
      }
      if (!IsAliveProgress(jobs.sectorProgress)) {
        // The window object may remain after the user closed it, so it is released before the
        // pointer is overwritten with a new one.
        DestroyProgress(jobs.sectorProgress);
        jobs.sectorProgress = Host<CDialogHost>().CreateProgressWindow(CWnd::FromHandle(jobs.sectorReportWindow));
      }
      if (jobs.sectorProgress) {
        jobs.sectorProgress->SetText(text);
        jobs.sectorProgress->SetMode(4);
        jobs.sectorProgress->Show();
      }
      return 0;
    }
    case 17: {
      // The workers' progress record: total and done lead it.
      const auto* record = reinterpret_cast<const CalcProgress*>(lParam);
      if (!record || !IsAliveProgress(jobs.selectionProgress)) return 0;
      const int total = record->total, done = record->done;
      CString text;
      text.Format("进行中: %i / %i", done, total);
      jobs.selectionProgress->SetText(text);
      // A total of 0 would divide by zero and shows an empty bar instead; 25 of 100 gives 0.25.
      jobs.selectionProgress->SetPos(total > 0 ? (float)done / (float)total : 0.0f);
      return 0;
    }
    case 18:
      DestroyProgress(jobs.selectionProgress);
      return 0;
    case 22:
      jobs.sectorReportWindow = reinterpret_cast<HWND>(lParam);
      return 0;
    case 27:
      return OnAlarmNotice(reinterpret_cast<const BYTE*>(lParam));
    case 28:
      // A null handle is ignored, so the receiver can be replaced but not cleared by this command.
      if (lParam) jobs.alarmReceiver = reinterpret_cast<HWND>(lParam);
      return 0;
    case 29:
      if (jobs.alarmSound) Host<CAlarmHost>().StopAlarmSound();
      jobs.alarmSound = FALSE;
      return 0;
    case 34:
      if (lParam) jobs.sectorNameReceiver = reinterpret_cast<HWND>(lParam);
      return 0;
    case 36: {
      if (!jobs.sectorProgress) return 0;
      const int percent = std::clamp((int)lParam, 0, 100);
      CString text;
      text.Format("导入中: %d%%...", percent);
      jobs.sectorProgress->SetText(text);
      jobs.sectorProgress->SetPos(percent * 0.01f);
      return 0;
    }
    case 40: {
      // The list is made on first use: switching the alarm on must reach it.
      HWND alarms = Host<CAlarmHost>().EnsureAlarmListWindow();
      // A newly ensured window is registered as the alarm list. If there is none, the one
      // registered earlier still gets the message.
      if (alarms) SetAlarmListWindow(alarms);
      else alarms = GetAlarmListWindow();
      if (lParam) {
        SendCompile(alarms, 3, 0);
        SendCompile(Host<CStatusStripHost>().GetAlarmPane(), 0, 0);
      } else {
        SendCompile(alarms, 4, 0);
      }
      // The switch is stored whether or not a list window was there to hear of it.
      WriteProfileInt("选项", "预警开关", (int)lParam, GetSpecialPath(SF_SETTING) + "FilterMenu.cfg");
      return 0;
    }
    case 43:
    case 44:
      SendStatusAndPageRequests();
      return 1;
    case 47: {
      // The caller's text, whatever its length, is kept as a string of its own.
      LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
      // Copies at most 4096 bytes, so the caller's buffer is not needed later; null clears the
      // text. It is stored before the requests of command 43 go out, so GetCompileText already
      // returns it then.
      jobs.text = text ? CString(text, (int)strnlen(text, 4096)) : CString();
      return OnJobCommand(43, -1);
    }
    case 16:
      if (!lParam) {
        OnJobCommand(18, 0);
        return 0;
      }
      // Here this frame is the owner of the calculation, not the registered job owner. A missing
      // record or a failed start closes the selection progress window through command 18.
      if (!StartSelection(16, lParam, m_hWnd)) {
        OnJobCommand(18, 0);
        return 0;
      }
      return 1;
    case ID_SELECT_CONDITION:
    case ID_SELECT_CUSTOM:
    case ID_SELECT_INDICATOR:
    case ID_SELECT_PLUGIN:
      return StartSelection((int)wParam, lParam, jobs.jobOwner);
    case ID_SELECT_SMART: {
      // Filling the range comes first: the quote request built below takes no stock list and
      // relies on the range prepared here.
      if (!lParam || Host<CJobHost>().FillStockRange(reinterpret_cast<const void*>(lParam)) <= 0) {
        Host<CDialogHost>().Ask("股票范围里没有股票列表，不能更新行情数据！", nullptr, MB_OK);
        return 0;
      }
      SHORT length = 0;
      BYTE* packet = Host<CJobHost>().BuildRangeQuoteRequest((BYTE)NextRequestSerial(1), &length, jobs.jobOwner);
      if (packet && length > 0) SendRequest(packet, length, 2, 0);
      // The packet belongs to this code and is freed whether or not it was sent; deleting null is
      // harmless.
      delete[] packet;
      return 1;
    }
    case 33: {
      HWND receiver = jobs.alarmReceiver;
      if (receiver && ::IsWindow(receiver) && ::IsWindowVisible(receiver))
        SendCompile(receiver, 5, 0);
      else
        SendMessage(WM_COMMAND, 29869);
      return 0;
    }
    case 41: {
      HWND alarms = Host<CAlarmHost>().EnsureAlarmListWindow();
      if (alarms) SetAlarmListWindow(alarms);
      // A payload of 1 shows the list in any case. Otherwise, with alarm popups off, only the
      // alarm pane of the status strip is notified.
      if (lParam != 1 && !Host<CAlarmHost>().IsAlarmPopupOn())
        SendCompile(Host<CStatusStripHost>().GetAlarmPane(), 0, 0);
      else if (alarms)
        ::ShowWindow(alarms, SW_SHOW);
      return 0;
    }
    case 42: {
      HWND alarms = Host<CAlarmHost>().EnsureAlarmListWindow();
      if (alarms) SetAlarmListWindow(alarms);
      Host<CAlarmHost>().ShowAlarmSettings(lParam ? reinterpret_cast<HWND>(lParam) : m_hWnd);
      return 0;
    }
    case 72:
      if (!IsAliveProgress(jobs.selectionProgress)) return 0;
      jobs.selectionProgress->Cancel();
      return 1;
    default:
      return 0;
  }
}

// Prepares the stock range, starts the calculation and shows its progress. Returns 1 only when the
// calculation started; a progress window that could not be made does not count as a failure.
int CQvChildFrame::StartSelection(int command, LPARAM record, HWND owner) {
  JobState& jobs = Jobs();
  const void* job = reinterpret_cast<const void*>(record);
  if (!job) return 0;
  const BOOL selection = command >= (int)ID_SELECT_CONDITION && command <= (int)ID_SELECT_PLUGIN;
  // FillStockRange stands first in the condition because it must run for every command. An empty
  // range stops only the ID_SELECT commands, while command 16 goes on.
  if (Host<CJobHost>().FillStockRange(job) <= 0 && selection) {
    Host<CDialogHost>().Ask("股票范围里没有股票列表，不能选股！", nullptr, MB_OK);
    return 0;
  }
  if (Host<CJobHost>().StartFormulaCalc(job, owner) != 1) return 0;
  // The calculation is running, but for this command no progress window is opened here.
  if (command == ID_SELECT_CONDITION) return 1;
  if (!IsAliveProgress(jobs.selectionProgress)) {
    DestroyProgress(jobs.selectionProgress);
    jobs.selectionProgress = Host<CDialogHost>().CreateProgressWindow(this);
  }
  if (jobs.selectionProgress) {
    jobs.selectionProgress->SetText("进行中...");
    jobs.selectionProgress->SetMode(command == 16 ? 3 : 6);
  }
  return 1;
}

// Passes the notice to the alarm receiver and acts on the bits of its answer: 2 starts the sound,
// 4 shows a text prompt, and 8 is handed back to the caller. An answer of 6 gives sound and prompt
// and returns 0. A null payload returns -1.
LRESULT CQvChildFrame::OnAlarmNotice(const BYTE* payload) {
  if (!payload) return -1;
  JobState& jobs = Jobs();
  AlarmNotice notice;
  // Copied into a local record, since the packed payload need not be aligned for its members.
  memcpy(&notice, payload, sizeof notice);
  const LRESULT answer = SendCompile(jobs.alarmReceiver, 0, (LPARAM)payload);
  if ((answer & 2) && !jobs.alarmSound) {
    Host<CAlarmHost>().PlayAlarmSound(GetSpecialPath(SF_SETTING) + "AlarmSound.wav");
    jobs.alarmSound = TRUE;
  }
  if (answer & 4) {
    // The code may fill its array without a terminator, so its length is bounded by the array. The
    // two texts are cut at 1024 bytes in the same way.
    const CString code(notice.code.szCode, (int)strnlen(notice.code.szCode, sizeof notice.code.szCode));
    const CString condition = notice.condition ? CString(notice.condition, (int)strnlen(notice.condition, 1024)) : CString();
    CString description = notice.description ? CString(notice.description, (int)strnlen(notice.description, 1024)) : CString();
    if (description.IsEmpty()) description = "无";
    MinuteStamp stamp;
    stamp.value = notice.time;
    CString text;
    text.Format("股票%s预警提示信息开始\r\n\r\n预警条件:%s\r\n预警时间:%s\r\n预警描述:%s\r\n\r\n股票%s预警提示信息终止\r\n\r\n",
                (LPCSTR)code, (LPCSTR)condition, (LPCSTR)stamp.Format(), (LPCSTR)description, (LPCSTR)code);
    struct {
      BYTE kind;
      LPCSTR text;
    } __attribute__((packed)) prompt{0, text};
    // The record and the text it points to are locals, valid only while this direct call runs.
    OnDownloadDataMsg(8, (LPARAM)&prompt);
  }
  SendCompile(Host<CStatusStripHost>().GetAlarmPane(), 0, 0);
  return answer & 8;
}

// Answers requests from other modules by command number. Depending on the command the result is a
// number or a pointer cast to LRESULT, and 0 stands for no data, a null payload or an unknown
// command. Exceptions end here as 0, so that none travels through the message call into the asking
// module.
LRESULT CQvChildFrame::OnCompileData(WPARAM wParam, LPARAM lParam) {
  try {
    switch (wParam) {
      case 0:
        return (LRESULT)GetPublicData()->GetNameMap(0);
      case 0x10001:
        // A text object holding the code; an unknown code has no record (not the default stock's).
        return lParam ? (LRESULT)FindStock(*reinterpret_cast<const CString*>(lParam), 0, 1, FALSE) : 0;
      case 0x10002:
        return lParam ? GetPriceUnitOfCode(CodeOf(lParam)) : 0;
      case 0x10003:
        return lParam ? (LRESULT)(SHORT)GetDisplayPriceDecimals(CodeOf(lParam)) : 0;
      case 0x10005:
        return lParam ? (LRESULT)FindFinanceRecord(CodeOf(lParam)) : 0;
      case 0x10006:
        return lParam ? (LRESULT)GetExRightsList(CodeOf(lParam)) : 0;
      case 0x10007: {
        CStockInfo* stock = lParam ? FindStock(reinterpret_cast<LPCSTR>(lParam), 0, 1, TRUE) : nullptr;
        return stock ? (LRESULT)FillStockQuoteRecord(stock) : 0;
      }
      case 0x10008:
        return lParam ? (LRESULT)FindStockInfo(CodeOf(lParam), 0) : 0;
      case 19:
        return lParam ? (LRESULT)FindStockByCode(CodeOf(lParam), TRUE) : 0;
      case 31: {
        LPCSTR name = reinterpret_cast<LPCSTR>(lParam);
        if (!IsPlainSectorName(name)) {
          WritePageFrameError("QvChildFrame2", __LINE__, "sector name refused");
          return 0;
        }
        // The loaded stocks are discarded; the caller gets only the return value of the load.
        CPtrArray stocks;
        return GetPublicData()->LoadBlockFile(&stocks, name, FALSE, nullptr, nullptr, nullptr);
      }
      case 39:
        return 1;
      case 0x10004: {
        const RequestHead* query = reinterpret_cast<const RequestHead*>(lParam);
        if (!query || !GetLocalDiskLinkHandle()) return 0;
        SHORT period;
        // The period is a 16-bit value 16 bytes into the payload. It is copied out instead of read
        // through a pointer, which would need suitable alignment.
        memcpy(&period, reinterpret_cast<const BYTE*>(lParam) + 16, 2);
        return (LRESULT)ReadLocalKLines(query, period);
      }
      case 1:
      case 2:
        Host<CDialogHost>().RunJobDialog((int)wParam, lParam);
        return 0;
      case 23: {
        // The key record: a key message, then the dialog.
        struct KeyRecord {
          const MSG* message;
          CWnd* dialog;
        };
        const KeyRecord* record = reinterpret_cast<const KeyRecord*>(lParam);
        return record ? (LRESULT)OpenKeyboardWizardOnKey(record->dialog, record->message) : 0;
      }
      case 24:
      case 46: {
        CStringArray names;
        GetPublicData()->GetBlockNames(wParam == 24 ? BLOCK_NAMES_FILES : BLOCK_NAMES_USER, &names, nullptr, nullptr);
        // Command 24 brings its receiver along and sends it sub-command 0. Command 46 uses the
        // window registered by command 34, sends sub-command 2 and returns the number of names
        // even if no window took them. The names are a local array, usable only during the send.
        HWND receiver = wParam == 24 ? reinterpret_cast<HWND>(lParam) : GetSectorNameReceiver();
        if (receiver && ::IsWindow(receiver))
          ::SendMessage(receiver, g_nMsgCompileData, wParam == 24 ? 0 : 2, (LPARAM)&names);
        return wParam == 46 ? (LRESULT)names.GetSize() : 0;
      }
      case 30:
      case 80: {
        // The sector-load record: the sector's name, then the array its stocks go to.
        struct SectorLoad {
          CString name;
          CPtrArray stocks;
        };
        SectorLoad* record = reinterpret_cast<SectorLoad*>(lParam);
        if (!record || !IsPlainSectorName(record->name)) return 0;
        if (wParam == 80)
          return GetPublicData()->LoadBlockFile(&record->stocks, record->name, FALSE, nullptr, nullptr, nullptr);
        CPtrArray stocks;
        GetPublicData()->LoadBlockFile(&stocks, record->name, FALSE, nullptr, nullptr, nullptr);
        // Command 30 fills slots the caller has already sized and never grows the array. Three
        // stocks in five slots fill 0 to 2 and leave the rest untouched; six stocks are refused
        // before anything is written.
        if (stocks.GetSize() > record->stocks.GetSize()) return 0;
        for (INT_PTR i = 0; i < stocks.GetSize(); ++i) record->stocks[i] = stocks[i];
        return 1;
      }
      case 4: case 5: case 9: case 13: case 14: case 17: case 18: case 22: case 27: case 28: case 29:
      case 34: case 36: case 40: case 43: case 44: case 47: case 72: case 16: case ID_SELECT_CONDITION: case ID_SELECT_CUSTOM:
      case ID_SELECT_INDICATOR: case ID_SELECT_SMART: case ID_SELECT_PLUGIN: case 33: case 41: case 42:
        return OnJobCommand(wParam, lParam);
      case 6: case 7: case 8: case 10: case 11: case 12: case 15: case 21: case 25: case 26: case 32:
      case 37: case 66: case 67: case 70: case ID_REPORT_INDICATOR_RANK: case ID_REPORT_INDICATOR_ADD: case ID_REPORT_HOT_SECTORS: case ID_REPORT_STRENGTH: case ID_INTERVAL_CHANGE:
      case ID_INTERVAL_TURNOVER: case ID_INTERVAL_VOLUME_RATIO: case ID_INTERVAL_SWING: case ID_INTERVAL_FORMULA:
        return OnReportJobCommand(wParam, lParam);
      case 68:
        return GetPriceUnit((WORD)lParam);
      case 69:
        return 2;
      case 71:
        return GetCutPageView() ? (LRESULT)GetCurrentStock() : 0;
      default:
        return 0;
    }
  } catch (CException* e) {
    // MFC exceptions arrive as pointers and must be released by the code that catches them.
    e->Delete();
  } catch (...) {
  }
  return 0;
}

// Refreshes the views of the page's document with the two message values, the data view last. Does
// nothing unless the data view is a cut-page view.
LRESULT CQvChildFrame::OnCompileUpdateData(WPARAM wParam, LPARAM lParam) {
  CView* data = GetDataView();
  if (!data || !IsCutPageView(data)) return 0;
  CDocument* doc = data->GetDocument();
  if (doc) {
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
      // GetNextView moves the position on before the view is refreshed. The data view is skipped
      // in the loop because it gets its own refresh below.
      CView* view = doc->GetNextView(pos);
      if (view == data || !view || !::IsWindow(view->m_hWnd)) continue;
      if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(view)) link->RefreshContent((int)wParam, (int)lParam);
    }
  }
  if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(data)) link->RefreshContent((int)wParam, (int)lParam);
  return 0;
}
