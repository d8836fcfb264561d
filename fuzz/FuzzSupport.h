#pragma once
// What the harnesses share: the process's own temporary folder (the program folder, the current
// directory and the home folder while the harness runs, so every file a harness writes stays in
// it), and writing an input there as a file.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// "Z:\tmp\qv-...\" with the separator; made on first use, removed when the process ends.
const std::string& FolderWindows();
// Writes the bytes to a file of the folder (the relative name may hold '/'); its Windows path.
std::string WriteInput(const char* relative, const uint8_t* data, size_t size);
// The local store's roots and the market tables set up once, below the folder.
void InitStore();

}  // namespace fuzz
