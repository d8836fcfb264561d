#pragma once
// Names that Windows compares without case (ini sections and keys, registry keys and values).
// Only ASCII letters fold; both bytes of a GBK character stay as they are, so a trail byte that
// happens to be a letter never makes two Chinese names equal.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// True for a byte that starts a two-byte GBK character.
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string FoldName(std::string_view name);
bool NamesEqual(std::string_view a, std::string_view b);
// Orders names as the registry lists its keys: by folded bytes.
int CompareNames(std::string_view a, std::string_view b);
// Position of the single-byte character c, skipping GBK pairs; npos when absent.
size_t FindSingleByte(std::string_view text, char c, size_t from = 0);

}  // namespace platform
