/*
 * Fetches a web address into memory with libcurl, then writes it to disk in one step. OnBody
 * gathers the answer in a Body on the caller's stack, and the target path is resolved before the
 * transfer starts. Only a finished transfer with a 2xx status reaches ReplaceWholeFile, so a
 * failed one leaves the target untouched.
 */
#include "win32/UrlMon.h"

#include <curl/curl.h>

#include <string>

#include "win32/Paths.h"
#include "win32/WholeFile.h"

namespace {

struct Body {
  std::string data;
  bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Body* body = static_cast<Body*>(user);
  const size_t n = size * count;
  if (body->data.size() + n > URL_DOWNLOAD_MAX_BYTES) {
    body->tooLarge = true;
    // Taking fewer bytes than were offered makes curl abort the transfer with a write error.
    return 0;
  }
  body->data.append(data, n);
  return n;
}

bool IsHttp(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

HRESULT URLDownloadToFileA(void*, LPCSTR url, LPCSTR fileName, DWORD, void*) {
  if (!url || !fileName || !IsHttp(url)) return INET_E_DOWNLOAD_FAILURE;
  platform::ResolvedPath target;
  DWORD error = 0;
  if (!platform::ResolvePath(fileName, target, error)) return INET_E_DOWNLOAD_FAILURE;
  CURL* curl = curl_easy_init();
  if (!curl) return INET_E_DOWNLOAD_FAILURE;
  Body body;
  curl_easy_setopt(curl, CURLOPT_URL, url);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  // Keeps curl from using signals for its timeouts, which do not mix with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK || body.tooLarge) return INET_E_DOWNLOAD_FAILURE;
  // After redirects this is the status of the last answer; a 404 page ends here and is not saved.
  if (status < 200 || status >= 300) return INET_E_RESOURCE_NOT_FOUND;
  return platform::ReplaceWholeFile(target.linuxPath, body.data) ? S_OK : INET_E_DOWNLOAD_FAILURE;
}

BOOL DeleteUrlCacheEntryA(LPCSTR) { return TRUE; }
