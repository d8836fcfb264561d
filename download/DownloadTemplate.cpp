/*
 * Queues batches of request packets and sends them one per timer tick. AddDownloadJob moves the
 * caller's packets into a Job at the back of a static deque; TemplateProc answers the timer by
 * calling SendNextDownloadJob, which sends from the front. The queue has no lock, so adding and
 * sending belong on one thread, and that thread must pump messages for the ticks to arrive.
 */
#include "download/DownloadTemplate.h"

#include <deque>
#include <memory>

#include "chartbase/RequestBatch.h"
#include "win32/WinUser.h"

namespace downloadtempl {

constexpr UINT_PTR kSendTimer = 1;
constexpr UINT kSendEveryMs = 1000;

struct Job {
  CPtrArray packets;
  CShortArray lengths;
  int value = 0;
  // Frees what the batch left in the array, so a packet taken by the batch must no longer be
  // listed here.
  ~Job() {
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  }
};

std::deque<std::unique_ptr<Job>>& Jobs() {
  static std::deque<std::unique_ptr<Job>> jobs;
  return jobs;
}

HWND& TemplateWindow() {
  static HWND window = nullptr;
  return window;
}

LRESULT CALLBACK TemplateProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kSendTimer) {
    SendNextDownloadJob();
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND EnsureWindow() {
  HWND& window = TemplateWindow();
  if (window && ::IsWindow(window)) return window;
  static const char kClass[] = "QvDownloadTemplate";
  WNDCLASS wc{};
  wc.lpfnWndProc = TemplateProc;
  wc.lpszClassName = kClass;
  RegisterClass(&wc);
  window = CreateWindowEx(0, kClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  // Without its timer the window would never drain the queue, so it is dropped and the next job
  // tries again.
  if (window && !::SetTimer(window, kSendTimer, kSendEveryMs, nullptr)) {
    ::DestroyWindow(window);
    window = nullptr;
  }
  return window;
}

}  // namespace downloadtempl

BOOL AddDownloadJob(CPtrArray& packets, CShortArray& lengths, int value) {
  if (packets.GetSize() == 0 || packets.GetSize() != lengths.GetSize() || !downloadtempl::EnsureWindow()) return FALSE;
  auto job = std::make_unique<downloadtempl::Job>();
  // Only the pointers are copied; emptying the caller's arrays afterwards leaves the job as sole
  // owner.
  job->packets.Copy(packets);
  job->lengths.Copy(lengths);
  job->value = value;
  packets.RemoveAll();
  lengths.RemoveAll();
  downloadtempl::Jobs().push_back(std::move(job));
  return TRUE;
}

int GetDownloadJobCount() { return (int)downloadtempl::Jobs().size(); }

BOOL SendNextDownloadJob() {
  auto& jobs = downloadtempl::Jobs();
  if (jobs.empty()) return FALSE;
  std::unique_ptr<downloadtempl::Job> job = std::move(jobs.front());
  jobs.pop_front();
  // The job's value is the batch's flags (4096: at once). The batch takes the packets it sends;
  // what it leaves is freed with the job.
  SendRequestBatch((BYTE)NextRequestSerial(0), &job->packets, &job->lengths, nullptr, job->value);
  return TRUE;
}
