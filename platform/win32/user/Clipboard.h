#pragma once
// Where a display backend plugs a real desktop's clipboard in: text only, as UTF-8.
#include <functional>
#include <string>

namespace platform::user {

struct ClipboardTextHooks {
  std::function<std::string()> read;               // the desktop's current text, "" if none
  std::function<void(const std::string&)> write;   // our CF_TEXT, on CloseClipboard
};

void SetClipboardTextHooks(const ClipboardTextHooks& hooks);

}  // namespace platform::user
