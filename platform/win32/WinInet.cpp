/*
 * Carries out HTTP exchanges behind opaque handles, with libcurl doing the network work. Settings
 * flow down by copy: a session gives its agent to a connection, which gives agent, server and port
 * to a request. Nothing touches the network until HttpSendRequestA, which blocks while OnBody
 * gathers the answer in the request. Status, length and body can be asked for only after a send
 * that succeeded, since the query and read calls test the sent flag first.
 */
#include "win32/WinInet.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum class Kind { Session, Connection, Request };

// One struct serves all three handle kinds, and kind tells which fields matter. A child copies
// what it needs and keeps no pointer to its parent, so closing a session or connection leaves its
// requests usable. A contentLength of -1 means the length is unknown, and read is the offset of
// the next body byte to hand out.
struct InternetHandle {
  Kind kind;
  std::string agent;
  std::string server;
  WORD port = INTERNET_DEFAULT_HTTP_PORT;
  std::string object;
  std::string headers;
  bool post = false;
  bool redirect = true;
  long status = 0;
  long long contentLength = -1;
  std::string body;
  size_t read = 0;
  bool sent = false;
  bool tooLarge = false;
};

// Called by curl for each block during the transfer. Returning fewer bytes than were offered makes
// curl abort, so the 0 stops an answer that would pass the limit before it is stored.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* h = static_cast<InternetHandle*>(user);
  const size_t n = size * count;
  if (h->body.size() + n > INTERNET_MAX_ANSWER_BYTES) {
    h->tooLarge = true;
    return 0;
  }
  h->body.append(data, n);
  return n;
}

// The tag is read through the pointer, so a non-null handle must still be open. Null or a handle
// of another kind gives null.
InternetHandle* As(HINTERNET handle, Kind kind) {
  auto* h = static_cast<InternetHandle*>(handle);
  return h && h->kind == kind ? h : nullptr;
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD, LPCSTR, LPCSTR, DWORD) {
  auto* h = new InternetHandle{Kind::Session};
  h->agent = agent ? agent : "";
  return h;
}

HINTERNET InternetConnectA(HINTERNET session, LPCSTR server, WORD port, LPCSTR, LPCSTR, DWORD service, DWORD,
                           DWORD_PTR) {
  InternetHandle* s = As(session, Kind::Session);
  if (!s || !server || !*server || service != INTERNET_SERVICE_HTTP) return nullptr;
  auto* h = new InternetHandle{Kind::Connection};
  h->agent = s->agent;
  h->server = server;
  h->port = port ? port : (WORD)INTERNET_DEFAULT_HTTP_PORT;
  return h;
}

HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR, LPCSTR, LPCSTR*, DWORD flags,
                           DWORD_PTR) {
  InternetHandle* c = As(connection, Kind::Connection);
  // A null verb means GET. The match is case-sensitive, so "get" is refused.
  if (!c || (verb && strcmp(verb, "GET") != 0 && strcmp(verb, "POST") != 0)) return nullptr;
  auto* h = new InternetHandle{Kind::Request};
  h->post = verb && strcmp(verb, "POST") == 0;
  h->agent = c->agent;
  h->server = c->server;
  h->port = c->port;
  h->object = object && *object ? object : "/";
  // The path is joined directly to the port in the URL, so it needs its slash: "a.txt" becomes
  // "/a.txt".
  if (h->object[0] != '/') h->object = "/" + h->object;
  h->redirect = (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  return h;
}

BOOL HttpAddRequestHeadersA(HINTERNET request, LPCSTR headers, DWORD length, DWORD) {
  InternetHandle* r = As(request, Kind::Request);
  if (!r || !headers) return FALSE;
  // A length of -1 means the text is terminated. Blocks are joined as given, so one must end in a
  // line break for the next to start a new line.
  r->headers.append(headers, length == (DWORD)-1 ? strlen(headers) : length);
  return TRUE;
}

namespace {
// Header lines of a "Name: value\r\n..." block, one curl entry each.
curl_slist* AppendHeaderLines(curl_slist* list, const std::string& block) {
  size_t start = 0;
  while (start < block.size()) {
    // For "A: 1\r\nB: 2" the first end is 5, giving "A: 1" once the \r is dropped; the next start
    // is 6 and the last line runs to the end of the block.
    size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    std::string line = block.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find(':') != std::string::npos) list = curl_slist_append(list, line.c_str());
    start = end + 1;
  }
  return list;
}
}  // namespace

BOOL HttpSendRequestA(HINTERNET request, LPCSTR extraHeaders, DWORD extraLength, LPVOID optional, DWORD optionalLength) {
  InternetHandle* r = As(request, Kind::Request);
  if (!r) return FALSE;
  CURL* curl = curl_easy_init();
  if (!curl) return FALSE;
  const std::string url = "http://" + r->server + ":" + std::to_string(r->port) + r->object;
  curl_slist* headers = nullptr;
  if (!r->agent.empty()) headers = curl_slist_append(headers, ("User-Agent: " + r->agent).c_str());
  headers = AppendHeaderLines(headers, r->headers);
  if (extraHeaders)
    headers = AppendHeaderLines(headers, std::string(extraHeaders, extraLength == (DWORD)-1 ? strlen(extraHeaders) : extraLength));
  if (r->post) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once; otherwise
    // curl would measure the data as a string and stop at a zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, (long)(optional ? optionalLength : 0));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, optional ? static_cast<const char*>(optional) : "");
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, r->redirect ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Curl keeps only the pointer to this list, so it is freed after the transfer.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, r);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r->status);
  curl_off_t length = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  r->contentLength = length;
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // An HTTP error such as 404 still counts as sent, because curl reports it as a completed
  // transfer.
  r->sent = code == CURLE_OK && !r->tooLarge;
  if (!r->sent) r->body.clear();
  return r->sent;
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD) {
  InternetHandle* r = As(request, Kind::Request);
  if (!r || !r->sent || !buffer || !bufferLength) return FALSE;
  long long value = -1;
  // The low 16 bits choose the value and the high bits modify the form: 0x20000013 asks for 19,
  // the status, as a number.
  switch (infoLevel & 0xFFFF) {
    case HTTP_QUERY_STATUS_CODE: value = r->status; break;
    case HTTP_QUERY_CONTENT_LENGTH: value = r->contentLength; break;
    default: return FALSE;
  }
  if (value < 0) return FALSE;
  if (infoLevel & HTTP_QUERY_FLAG_NUMBER) {
    if (*bufferLength < sizeof(DWORD)) return FALSE;
    *static_cast<DWORD*>(buffer) = (DWORD)value;
    *bufferLength = sizeof(DWORD);
    return TRUE;
  }
  const std::string text = std::to_string(value);
  // The terminator needs room too: "200" takes a buffer of 4, while the length handed back is 3.
  if (*bufferLength <= text.size()) return FALSE;
  memcpy(buffer, text.c_str(), text.size() + 1);
  *bufferLength = (DWORD)text.size();
  return TRUE;
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read) {
  InternetHandle* r = As(request, Kind::Request);
  if (read) *read = 0;
  if (!r || !r->sent || !buffer || !read) return FALSE;
  // Once the body is used up n is 0, and the call returns TRUE with *read at 0, which tells a read
  // loop to stop.
  const size_t n = std::min<size_t>(toRead, r->body.size() - r->read);
  memcpy(buffer, r->body.data() + r->read, n);
  r->read += n;
  *read = (DWORD)n;
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  delete static_cast<InternetHandle*>(handle);
  return handle != nullptr;
}
