// The docking framework's records in the UI-state file and the registry: the command profile
// (usage counts and custom commands), the saved bar state, and a command icon. The first byte
// picks the reader the rest goes to.
#include <cstdint>

#include "docking/CommandManager.h"
#include "docking/UiCommandIcon.h"
#include "docking/UiControlBarState.h"
#include "mfc/Archive.h"
#include "mfc/File.h"

namespace {

template <class F>
void Load(const uint8_t* data, size_t size, F read) {
  CMemFile file(const_cast<BYTE*>(data), (UINT)size);
  CArchive ar(&file, CArchive::load);
  try {
    read(ar);
  } catch (CException* e) {
    e->Delete();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 18)) return 0;
  const uint8_t which = data[0] % 3;
  ++data, --size;
  switch (which) {
    case 0:
      Load(data, size, [](CArchive& ar) {
        CUiCommandProfile profile("Merowlind");
        for (UINT id : {100u, 200u, 300u}) {
          CUiCommandItem item(id);
          item.SetBasic(id != 300);
          profile.SetupCommand(item, false);
        }
        profile.Serialize(ar);
      });
      break;
    case 1:
      Load(data, size, [](CArchive& ar) {
        CUiControlBarState state;
        state.Serialize(ar);
      });
      break;
    default:
      Load(data, size, [](CArchive& ar) {
        CUiCommandIcon icon;
        icon.Serialize(ar);
      });
      break;
  }
  return 0;
}
