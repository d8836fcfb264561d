// A shell link file (".lnk"), loaded and asked for what it holds.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "win32/Windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string path = fuzz::WriteInput("fuzz.lnk", data, size);
  WCHAR wide[MAX_PATH] = {};
  // IPersistFile::Load takes a wide path; the length of -1 converts up to and including the
  // terminating null.
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  IShellLink* link = nullptr;
  if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink, (void**)&link) != S_OK) return 0;
  IPersistFile* file = nullptr;
  if (link->QueryInterface(IID_IPersistFile, (void**)&file) == S_OK) {
    // The link is queried only after a successful load. The four calls share one buffer, each
    // writing over the last, since only the reading matters.
    if (file->Load(wide, STGM_READ) == S_OK) {
      char text[MAX_PATH] = {};
      link->GetPath(text, MAX_PATH, nullptr, 0);
      link->GetArguments(text, MAX_PATH);
      link->GetDescription(text, MAX_PATH);
      link->GetWorkingDirectory(text, MAX_PATH);
    }
    // QueryInterface added its own reference, so file and link are each released.
    file->Release();
  }
  link->Release();
  return 0;
}
