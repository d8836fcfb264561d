#pragma once
// Loading for the browser control: local files and program resources at once, HTTP on worker
// threads through libcurl with bounded sizes and times, answers handed back through an inbox the
// window drains when it is told a message arrived.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/WinDef.h"

namespace platform::web {

struct Answer {
  long status = 0;          // HTTP status, 0 for a local read, or a negative WBE_* failure
  std::string body;
  std::string contentType;  // from the server, or guessed from the file name
  std::string url;          // where the answer came from in the end (after redirects)
};

struct FetchLimits {
  static constexpr size_t kMaxPageBytes = 16u << 20;
  static constexpr long kConnectSeconds = 10;
  static constexpr long kTotalSeconds = 30;
  static constexpr long kMaxRedirects = 5;
};

// A "file:" or "res:" address (GBK paths). Files larger than cap fail with WBE_TOO_LARGE.
Answer ReadLocal(const std::string& url, size_t cap);

struct FetchJob {
  unsigned serial = 0;    // the page load the job belongs to
  bool image = false;
  bool styleSheet = false;
  std::string url;        // what was asked for (kept as the key of the answer)
  std::string post;       // body of a POST; empty with isPost false for GET
  bool isPost = false;
  std::string headers;    // extra request headers, "\r\n"-separated
  size_t cap = FetchLimits::kMaxPageBytes;
};

// Answers of finished jobs, shared by the window and its workers: a job that ends after its
// window is gone leaves its answer here, freed with the inbox.
class Inbox {
 public:
  void Put(FetchJob job, Answer answer);
  std::vector<std::pair<FetchJob, Answer>> Take();

 private:
  std::mutex m_lock;
  std::vector<std::pair<FetchJob, Answer>> m_done;
};

// Runs the job on a worker thread; when it ends its answer goes to the inbox and `message` is
// posted to `notify`. Setting *cancel stops the transfer soon after.
void StartHttp(FetchJob job, std::shared_ptr<Inbox> inbox, HWND notify, UINT message,
               std::shared_ptr<std::atomic<bool>> cancel);

}  // namespace platform::web
