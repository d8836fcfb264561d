/*
 * Turns an address into an Answer by two routes. A local read runs on the caller's thread and
 * returns its result directly. An HTTP job gets a detached thread with its own curl handle, whose
 * callbacks fill the answer's body and watch the cancel flag. That thread stores the job with its
 * answer in the Inbox and only then posts the window message, so the receiver collects results
 * with Take. The worker and its starter share just the inbox and the flag, both held by
 * shared_ptr.
 */
#include "win32/web/WebFetch.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "win32/Paths.h"
#include "win32/Resources.h"
#include "win32/WebBrowser.h"
#include "win32/WinUser.h"
#include "win32/web/WebAddress.h"

namespace platform::web {

namespace {

// Matches the lower-cased end of the name, so "A.JPG" gives image/jpeg. A name with no listed
// ending counts as HTML.
std::string GuessType(const std::string& path) {
  std::string lower = path;
  for (char& c : lower) c = (char)std::tolower((unsigned char)c);
  auto ends = [&](const char* s) {
    const size_t n = strlen(s);
    // The length test comes first because size() - n would wrap around for a name shorter than the
    // ending.
    return lower.size() >= n && lower.compare(lower.size() - n, n, s) == 0;
  };
  if (ends(".txt") || ends(".log") || ends(".ini")) return "text/plain";
  if (ends(".gif")) return "image/gif";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  if (ends(".png")) return "image/png";
  if (ends(".bmp")) return "image/bmp";
  if (ends(".css")) return "text/css";
  return "text/html";
}

}  // namespace

Answer ReadLocal(const std::string& url, size_t cap) {
  Answer answer;
  answer.url = url;
  if (SchemeOf(url) == Scheme::Res) {
    std::string type, name;
    if (!ResourceNameOf(url, type, name)) {
      answer.status = WBE_NOT_FOUND;
      return answer;
    }
    // A type that starts with a digit is a numeric resource id, so "23" is looked up as
    // MAKEINTRESOURCE(23); other types are looked up by name.
    const bool numericType = !type.empty() && std::isdigit((unsigned char)type[0]);
    LPCSTR typeArg = numericType ? MAKEINTRESOURCE(atoi(type.c_str())) : type.c_str();
    HRSRC res = FindResourceA(nullptr, name.c_str(), typeArg);
    // A resource missing under its stated type is tried once more as raw data.
    if (!res) res = FindResourceA(nullptr, name.c_str(), RT_RCDATA);
    const void* data = res ? LockResource(LoadResource(nullptr, res)) : nullptr;
    if (!data) {
      answer.status = WBE_NOT_FOUND;
      return answer;
    }
    answer.body.assign(static_cast<const char*>(data), SizeofResource(nullptr, res));
    answer.contentType = GuessType(name);
    return answer;
  }
  const std::string path = FilePathOf(url);
  ResolvedPath resolved;
  DWORD error = 0;
  // The order matters: resolved is filled by ResolvePath, so its fields are read only after that
  // call succeeds.
  if (path.empty() || !ResolvePath(path, resolved, error) || !resolved.exists || resolved.isDirectory) {
    answer.status = WBE_NOT_FOUND;
    return answer;
  }
  // Only plain files: a device or a pipe named by a page would never end or never answer.
  struct stat info {};
  FILE* file = stat(resolved.linuxPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? std::fopen(resolved.linuxPath.c_str(), "rb") : nullptr;
  if (!file) {
    answer.status = WBE_NOT_FOUND;
    return answer;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) {
    // Tested before appending, so the body never grows past cap. A file of exactly cap bytes
    // passes; one byte more drops everything read so far.
    if (answer.body.size() + n > cap) {
      std::fclose(file);
      answer.body.clear();
      answer.status = WBE_TOO_LARGE;
      return answer;
    }
    answer.body.append(buf, n);
  }
  std::fclose(file);
  answer.contentType = GuessType(path);
  return answer;
}

void Inbox::Put(FetchJob job, Answer answer) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_done.emplace_back(std::move(job), std::move(answer));
}

std::vector<std::pair<FetchJob, Answer>> Inbox::Take() {
  std::lock_guard<std::mutex> lock(m_lock);
  // Moving under the lock empties m_done in the same step, so each answer is handed out once and a
  // Put from a worker waits its turn.
  return std::move(m_done);
}

namespace {

// Lives on the stack of RunHttp and borrows the answer's body and the cancel flag, so it is valid
// only while that function runs.
struct Transfer {
  std::string* body;
  size_t cap;
  bool tooLarge = false;
  std::atomic<bool>* cancel;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
  Transfer* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // With cap 100 and 90 bytes held, a chunk of 20 is refused whole. The flag lets RunHttp tell
  // this stop from a failed connection.
  if (t->body->size() + n > t->cap) {
    t->tooLarge = true;
    return 0;  // stops the transfer
  }
  t->body->append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero result makes curl abort the transfer.
  return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

// Bytes outside printable ASCII are escaped, so a GBK address reaches the server well formed.
std::string EscapeUrl(const std::string& url) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    // Byte 0xB0 becomes "%B0" and a space "%20". A '%' passes unchanged, so escapes already in the
    // address are not escaped twice.
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += (char)c;
    }
  }
  return out;
}

void RunHttp(FetchJob job, std::shared_ptr<Inbox> inbox, HWND notify, UINT message,
             std::shared_ptr<std::atomic<bool>> cancel) {
  Answer answer;
  answer.url = job.url;
  CURL* curl = curl_easy_init();
  if (!curl) {
    answer.status = WBE_CONNECT;
  } else {
    Transfer transfer{&answer.body, job.cap, false, cancel.get()};
    const std::string address = EscapeUrl(job.url);
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, FetchLimits::kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, FetchLimits::kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, FetchLimits::kTotalSeconds);
    // Keeps curl from using signals for timeouts, which would be unsafe with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; QvBrowser)");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this line OnProgress would not run and cancel
    // would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (job.isPost) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      // The explicit size lets the body contain zero bytes. Curl does not copy POSTFIELDS, so
      // job.post must stay untouched until the transfer ends.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, (long)job.post.size());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.post.data());
    }
    curl_slist* headers = nullptr;
    size_t start = 0;
    // For "A: 1\r\nB: 2" the first pass takes 0 to 4 and moves start to 6; the second finds no
    // separator, takes the rest and ends the loop.
    while (start < job.headers.size()) {
      size_t end = job.headers.find("\r\n", start);
      if (end == std::string::npos) end = job.headers.size();
      const std::string line = job.headers.substr(start, end - start);
      // Each header is one line: no line breaks of its own can reach the request.
      if (!line.empty() && line.find_first_of("\r\n") == std::string::npos) headers = curl_slist_append(headers, line.c_str());
      start = end + 2;
    }
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    // The string belongs to the curl handle, so it is copied before cleanup, as is the effective
    // address below.
    if (type) answer.contentType = type;
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    // This is the escaped form even without a redirect; job.url keeps the address as it was asked
    // for.
    if (effective) answer.url = effective;
    // Checked first because a refused chunk also ends in a curl error, which would otherwise be
    // reported as WBE_CONNECT. A cancelled transfer does end as WBE_CONNECT.
    if (transfer.tooLarge) answer.status = WBE_TOO_LARGE;
    else if (code == CURLE_OPERATION_TIMEDOUT) answer.status = WBE_TIMEOUT;
    else if (code != CURLE_OK) answer.status = WBE_CONNECT;
    else answer.status = status;
    // A failure carries no partial body, while an HTTP error such as 404 keeps the page the server
    // sent.
    if (answer.status < 0) answer.body.clear();
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }
  // Runs for failed and cancelled jobs too, and before the message is posted, so the window finds
  // the answer when it looks.
  inbox->Put(std::move(job), std::move(answer));
  PostMessage(notify, message, 0, 0);
}

}  // namespace

void StartHttp(FetchJob job, std::shared_ptr<Inbox> inbox, HWND notify, UINT message,
               std::shared_ptr<std::atomic<bool>> cancel) {
  static std::once_flag once;
  // Global curl setup must finish before a worker creates its handle; call_once also holds back
  // concurrent first callers until it is done.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::thread(RunHttp, std::move(job), std::move(inbox), notify, message, std::move(cancel)).detach();
}

}  // namespace platform::web
