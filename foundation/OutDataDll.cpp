/*
 * Loads plug-in libraries and passes them requests through their GetOutData entry. A caller packs
 * its input into a COutDataBuffer, COutDataDll forwards the buffer, a context and a code, and the
 * plug-in's integer comes back, or 0 without an entry. Plug-ins named by commands and the
 * information plug-in are kept until exit, while the news plug-in can be released and loaded
 * again. The locks cover finding and creating these objects, not the calls into them.
 */
#include "foundation/OutDataDll.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "win32/LibLoader.h"

COutDataBuffer::COutDataBuffer(BOOL owned, int) : m_bOwned(owned ? 1 : 0) {}

COutDataBuffer::~COutDataBuffer() { Free(); }

void COutDataBuffer::Free() {
  if (!m_bOwned) return;
  if (m_pData) {
    // An allocator's block belongs to whoever lent the allocator; the heap's is ours.
    if (!m_pfnAlloc) free(m_pData);
    m_pData = nullptr;
  }
  m_nSize = 0;
}

void COutDataBuffer::Resize(int n) {
  if (n <= 0) {
    Free();
    return;
  }
  if (n == m_nSize) return;
  if (m_bOwned) Free();
  m_pData = m_pfnAlloc ? static_cast<BYTE*>(m_pfnAlloc(n, 0)) : static_cast<BYTE*>(calloc(n, 1));
  m_nSize = n;
}

BOOL COutDataBuffer::SetText(LPCSTR text) {
  if (!text) text = "";
  int length = (int)strlen(text);
  Resize(length + 1);
  if (!m_pData) return FALSE;
  memcpy(m_pData, text, length + 1);
  return TRUE;
}

BOOL COutDataBuffer::CopyIn(const void* source, BOOL skip) {
  if (!source || !m_pData) return FALSE;
  // The block's own size decides the count, so the source must hold at least m_nSize bytes.
  if (!skip) memcpy(m_pData, source, m_nSize);
  return TRUE;
}

COutDataDll::COutDataDll(LPCSTR fileName) { Load(fileName); }

BOOL COutDataDll::Load(LPCSTR fileName) {
  if (m_hModule) return TRUE;
  m_hModule = LoadLibraryA(fileName);
  if (!m_hModule) return FALSE;
  m_pfnGetOutData = reinterpret_cast<GetOutDataProc>(GetProcAddress(m_hModule, "GetOutData"));
  return m_pfnGetOutData != nullptr;
}

void COutDataDll::Unload() {
  if (m_hModule) FreeLibrary(m_hModule);
}

int COutDataDll::GetOutData(COutDataBuffer* input, void* context, int code) {
  return m_pfnGetOutData ? m_pfnGetOutData(input, context, code) : 0;
}

BOOL IsPluginFileName(LPCSTR fileName) {
  if (!fileName) return FALSE;
  size_t length = strlen(fileName);
  // The length test comes first, as the pointer would otherwise start before the text.
  return length >= 4 && _stricmp(fileName + length - 4, ".dll") == 0;
}

int CallPluginCommand(LPCSTR fileName, LPCSTR codeText, LPCSTR parameter, void** context) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<COutDataDll>> plugins;
  if (!IsPluginFileName(fileName)) return 0;
  COutDataDll* plugin;
  {
    std::lock_guard<std::mutex> guard(lock);
    // Names are compared with case, so X.dll and x.dll get an object each. One whose library did
    // not load stays too and keeps answering 0.
    auto& slot = plugins[fileName];
    if (!slot) slot = std::make_unique<COutDataDll>(fileName);
    plugin = slot.get();
  }
  // The plug-in runs outside the lock; the pointer stays good because no entry is removed from the
  // map.
  COutDataBuffer input(TRUE);
  input.SetText(parameter ? parameter : "");
  void* result = nullptr;
  int rc = plugin->GetOutData(&input, &result, atoi(codeText ? codeText : "0"));
  if (context) *context = result;
  return rc;
}

COutDataDll* GetInfoPlugin() {
  static COutDataDll info("infoDll.dll");
  return &info;
}

int CallInfoPlugin(const BYTE* answer, int length, void* resultBlock) {
  if (!answer || length <= 0) return 0;
  COutDataBuffer input(TRUE);
  input.Resize(length);
  if (!input.CopyIn(answer)) return 0;
  return GetInfoPlugin()->GetOutData(&input, resultBlock, 257);
}

namespace {
std::mutex g_newsLock;
COutDataDll* g_news = nullptr;
}  // namespace

COutDataDll* GetNewsPlugin(BOOL create) {
  std::lock_guard<std::mutex> guard(g_newsLock);
  if (!g_news && create) g_news = new COutDataDll("TevNewsDll.dll");
  return g_news;
}

void ReleaseNewsPlugin(void* context) {
  COutDataDll* news;
  {
    std::lock_guard<std::mutex> guard(g_newsLock);
    // Taking the pointer out under the lock lets just one caller close the plug-in, and a later
    // GetNewsPlugin creates a new object.
    news = g_news;
    g_news = nullptr;
  }
  if (!news) return;
  static int closing = 2;
  // As it does not own its data, the buffer leaves the static integer alone when it is destroyed.
  COutDataBuffer input(FALSE);
  input.m_pData = reinterpret_cast<BYTE*>(&closing);
  news->GetOutData(&input, context, 0);
  news->Unload();
  delete news;
}
