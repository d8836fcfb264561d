// Menu link texts of the server-written "InfoTree.ini" and "ServiceTree.ini" ("target;kind;...")
// and the request packets that become commands of the information web server.
#include <cstdint>

#include "foundation/TextCodec.h"
#include "fuzz/FuzzSupport.h"
#include "pageframe/InfoLinks.h"
#include "pageframe/InfoServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const CString text(reinterpret_cast<const char*>(data), (int)size);
  CStringArray fields;
  SplitStringByText(text, ";", fields);
  if (fields.GetSize() > 0) {
    FillLinkPlaceholders(fields[0], "user", "secret", "600000");
    FillLinkPlaceholders(fields[0], "user", "secret", nullptr);
    ResolveLinkProgram(fields[0], TRUE);
    ResolveLinkProgram(fields[0], FALSE);
  }
  if (fields.GetSize() > 1) GetMenuLinkType(fields[1]);
  InfoDownloadOperation operation;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(data);
  AddCodeParameters(operation, "", bytes, (int)size);
  AddHeadCodeParameter(operation, "", bytes, (int)size);
  AddNamedBlockParameter(operation, "", bytes, (int)size);
  AddInfoBlockParameter(operation, "", bytes, (int)size);
  return 0;
}
