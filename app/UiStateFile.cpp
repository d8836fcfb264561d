// The UI state file "Merow.UIstate": the bar layout of the main frame, then the docking
// framework's command profile, in one archive. It is written whole when the main window closes and
// read back at the next start; a file that does not read cleanly is refused whole.
#include <vector>

#include "app/MainFrm.h"
#include "app/QvControlApp.h"
#include "docking/CommandManager.h"
#include "docking/UiControlBarState.h"
#include "foundation/DamagedFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/RunLog.h"
#include "localdata/StoreFile.h"
#include "mfc/Archive.h"
#include "mfc/File.h"

BOOL CMainFrame::SaveUiState() {
  BOOL saved = FALSE;
  try {
    CMemFile stream;
    {
      CArchive ar(&stream, CArchive::store, 4096);
      ProfileBarStateSerialize(ar, this, nullptr);
      GetCommandManager()->ArchiveProfile(GetUiProfileName(), ar);
      ar.Close();
    }
    const ULONGLONG length = stream.GetLength();
    BYTE* bytes = stream.Detach();
    // Written beside the old file and put in its place, so a failed write keeps the last state.
    saved = WriteFileWhole(GetUiStatePath(), bytes, (size_t)length);
    if (!saved) WriteRunLog("界面状态文件Merow.UIstate写入失败");
    free(bytes);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return saved;
}

namespace {

// Reads both sections: into the frame and the live profile with `frame`, else only to check them.
// TRUE when they read cleanly.
BOOL ReadUiState(std::vector<BYTE>& data, CFrameWnd* frame) {
  try {
    CMemFile stream(data.data(), (UINT)data.size());
    CArchive ar(&stream, CArchive::load, 4096);
    // The frame's place comes from the start-up (maximised), not from the file.
    ProfileBarStateSerialize(ar, frame, nullptr);
    BOOL read = FALSE;
    if (frame) {
      read = GetCommandManager()->ArchiveProfile(GetUiProfileName(), ar);
    } else {
      CUiCommandProfile scratch(GetUiProfileName());
      read = scratch.Serialize(ar);
    }
    ar.Close();
    stream.Detach();
    return read;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return FALSE;
}

}  // namespace

BOOL CMainFrame::LoadUiState() {
  std::vector<BYTE> data;
  const CString path = GetUiStatePath();
  if (!ReadWholeFile(path, data)) return FALSE;
  if (data.empty() || !ReadUiState(data, nullptr)) {
    // Set aside whole: the next close writes a new one beside it.
    SetAsideDamagedFile(path, data.empty() ? "empty" : "does not read whole", "使用默认界面布局");
    return FALSE;
  }
  if (!ReadUiState(data, this)) return FALSE;
  RecalcLayout();  // bars shown or hidden by the state take their places now
  return TRUE;
}
