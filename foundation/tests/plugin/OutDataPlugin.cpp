// A small output-data plug-in for the binding's tests. Code 1 answers the input's length and hands
// back a text through the context; code 2 answers the first input byte; anything else -1.
#include "foundation/OutDataDll.h"

namespace {
char g_reply[] = "pong";
}

extern "C" int GetOutData(COutDataBuffer* input, void* context, int code) {
  switch (code) {
    case 1:
      if (context) *static_cast<void**>(context) = g_reply;
      return input ? input->m_nSize : -1;
    case 2:
      return input && input->IsValid() ? input->m_pData[0] : -1;
    default:
      return -1;
  }
}
