// A small output-data plug-in for the binding's tests. Code 1 answers the input's length and hands
// back a text through the context; code 2 answers the first input byte; codes 0 and 257 stand
// for the news and information plug-ins; anything else -1.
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
    case 0:  // the news window closes: the buffer borrows the integer 2
      return input && input->m_nSize == 0 && input->m_pData ? *reinterpret_cast<int*>(input->m_pData) : -1;
    case 257:  // an information answer: its length into the first field of the result block
      if (context && input) **static_cast<int**>(context) = input->m_nSize;
      return input && input->IsValid() ? input->m_pData[input->m_nSize - 1] : -1;
    default:
      return -1;
  }
}
