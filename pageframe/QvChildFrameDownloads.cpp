// What the download pages and installers tell the page frame: reloads of local tables after an
// installation, unpacking of compressed blocks, prompts and the start of the update.
#include <vector>

#include "chartbase/FormerNames.h"
#include "chartbase/SectorLists.h"
#include "market/CodeListFile.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/PacketRoutines.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"

namespace {

int g_installRunning = 0;

std::vector<BYTE>& UnpackedBuffer() {
  static std::vector<BYTE> buffer;
  return buffer;
}

#pragma pack(push, 1)
struct DownloadProgress {
  int nState;
  int nTotal;
  int nDone;
};
struct PromptTextRecord {
  BYTE byKind;
  LPCSTR pszText;
};
#pragma pack(pop)

}  // namespace

int* GetInstallRunningFlag() { return &g_installRunning; }

LRESULT CQvChildFrame::OnDownloadQvMessage(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 0:
      if (m_nSlots > 0) LoadCurrentFinance("");
      return 0;
    case 1:
      if (m_nSlots > 0) LoadExRights("");
      return 0;
    case 2:
      LoadBlockIndexData(TRUE);
      WriteCodeListOfType(0x1400);
      return 0;
    case 4:
      LoadFormerNames(0);
      WriteCodeListOfType(0x1400);
      return 0;
    case 5:
      return GetLocalDiskLinkHandle();
    case 1000: {
      // The sender's block: lengths at 4 and 8, the stream from 12. The announced sizes are held
      // to what an answer may be before anything is read or taken.
      std::vector<BYTE>& buffer = UnpackedBuffer();
      buffer.clear();
      const BYTE* block = reinterpret_cast<const BYTE*>(lParam);
      if (!block) return 0;
      int packed;
      memcpy(&packed, block + 4, 4);
      if (packed <= 0 || packed > MAX_UNPACKED_ANSWER) return 0;
      if (!UnpackCompressedAnswer(block, 12 + packed, buffer)) {
        buffer.clear();
        return 0;
      }
      return buffer.empty() ? 0 : (LRESULT)buffer.data();
    }
    default:
      return 0;
  }
}

LRESULT CQvChildFrame::OnDownloadDataMsg(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 2: {
      const DownloadProgress* progress = reinterpret_cast<const DownloadProgress*>(lParam);
      if (!progress || progress->nState < 0 || progress->nState > 9) return 0;
      if (progress->nState == 0) {
        g_installRunning = 1;
        return (LRESULT)&g_installRunning;
      }
      if (progress->nState == 9) g_installRunning = 0;
      return 0;
    }
    case 8: {
      const PromptTextRecord* record = reinterpret_cast<const PromptTextRecord*>(lParam);
      if (record && record->pszText) {
        CString text;
        text.Format("%s", record->pszText);
        GetPageFrameHost().ShowPromptText(text);
      }
      return 0;
    }
    case 9:
      SendMessage(WM_COMMAND, 30016);
      return 1;
    default:
      return 0;
  }
}
