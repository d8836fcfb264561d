#pragma once
// The layer's own configuration folder (a Linux path): $XDG_CONFIG_HOME/qvterminal, or
// ~/.config/qvterminal. It is created when first asked for; it holds the registry store and the
// ini files named without a folder (what Windows keeps in its own folder).
#include <string>

namespace platform {

std::string ConfigFolder();

}  // namespace platform
