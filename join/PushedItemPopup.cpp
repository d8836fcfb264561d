// The broker service's pushed items in the information pop-up.
#include <cstring>

#include "info/browse/DlgAutoInfoPrompt.h"
#include "info/service/ServiceHub.h"
#include "join/ServiceClientServices.h"

namespace terminal {

void BindPushedItemPopup() {
  // The service keeps the item in the prompt list first; the two records share their layout.
  SetPushedItemViewer([](const PushedInfoRecord& pushed) {
    static_assert(sizeof(InfoPromptRecord) == sizeof(PushedInfoRecord));
    InfoPromptRecord record;
    memcpy(&record, &pushed, sizeof record);
    SetInfoPromptRecord(record);
  });
}

}  // namespace terminal
