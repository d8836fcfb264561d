#pragma once
// Binding of the output-data plug-ins: libraries that export one function, GetOutData, to which
// features are delegated ("infoDll.dll", "TevNewsDll.dll", any library a command names).
#include "mfc/Afx.h"

// The byte buffer handed to a plug-in. Its layout is shared with the plug-ins.
class COutDataBuffer {
public:
  typedef void*(WINAPI* Allocator)(int size, int zero);

  explicit COutDataBuffer(BOOL owned = TRUE, int unused = 0);
  ~COutDataBuffer();
  COutDataBuffer(const COutDataBuffer&) = delete;
  COutDataBuffer& operator=(const COutDataBuffer&) = delete;

  // Frees the data when the buffer owns it; a borrowed block is left alone.
  void Free();
  BOOL IsValid() const { return m_pData != nullptr && m_nSize > 0; }
  // A new block of n zeroed bytes (or the allocator's), n <= 0 frees; the same size keeps the data.
  void Resize(int n);
  // The text and its terminating zero; 0 when no block could be had.
  BOOL SetText(LPCSTR text);
  // Copies size bytes from the source into the block (nothing with skip set); 0 without a block.
  BOOL CopyIn(const void* source, BOOL skip = FALSE);

  int m_nSize = 0;
  BYTE* m_pData = nullptr;
  BYTE m_bOwned = 0;
  Allocator m_pfnAlloc = nullptr;
};

// The entry every plug-in exports: (input buffer, caller's context, operation code).
typedef int(WINAPI* GetOutDataProc)(COutDataBuffer* input, void* context, int code);

class COutDataDll {
public:
  explicit COutDataDll(LPCSTR fileName);
  ~COutDataDll() = default;

  // 1 when a module is loaded and its GetOutData found (also when it was loaded before).
  BOOL Load(LPCSTR fileName);
  // Frees the module; the object is discarded afterwards.
  void Unload();
  // The plug-in's result, or 0 when it has no GetOutData.
  int GetOutData(COutDataBuffer* input, void* context, int code);

  HMODULE m_hModule = nullptr;
  GetOutDataProc m_pfnGetOutData = nullptr;
};

// A command that names a plug-in file: "x.dll" (any case), its decimal code and parameter text.
// One object per file name is kept for the rest of the process. Returns the plug-in's result;
// context receives the pointer the plug-in sets (null when it sets none).
BOOL IsPluginFileName(LPCSTR fileName);
int CallPluginCommand(LPCSTR fileName, LPCSTR codeText, LPCSTR parameter, void** context);

// The information plug-in "infoDll.dll", loaded on first use and kept until exit.
COutDataDll* GetInfoPlugin();
// Hands a copy of a complete information answer to "infoDll.dll" (code 257); the result block's
// first field points to the caller's empty output buffer.
int CallInfoPlugin(const BYTE* answer, int length, void* resultBlock);

// The news plug-in "TevNewsDll.dll", loaded on first use; null before.
COutDataDll* GetNewsPlugin(BOOL create = TRUE);
// The window that used the news plug-in is going: code 0 with a borrowed buffer pointing at the
// integer 2, then the library is unloaded and the object deleted.
void ReleaseNewsPlugin(void* context);
