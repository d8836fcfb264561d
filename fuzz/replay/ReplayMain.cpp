// Replays every seed and every past crash input of the harnesses named through them:
// fuzz_replay <fuzz source folder> <harness>... A crash, a sanitizer report or a leak fails the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define HARNESS(name) extern "C" int FuzzEntry_##name(const uint8_t* data, size_t size);
#include "Harnesses.inc"
#undef HARNESS

namespace {

struct Harness {
  const char* name;
  int (*entry)(const uint8_t*, size_t);
};

#define HARNESS(name) {#name, FuzzEntry_##name},
const Harness kHarnesses[] = {
#include "Harnesses.inc"
};
#undef HARNESS

// Every seed and past crash of one harness; false when it has none (a harness left without inputs
// would test nothing).
bool Replay(const Harness& harness, const char* root) {
  namespace fs = std::filesystem;
  int replayed = 0;
  for (const char* kind : {"corpus", "crashes"}) {
    const fs::path folder = fs::path(root) / kind / harness.name;
    if (!fs::is_directory(folder)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::printf("%s: %s (%zu bytes)\n", harness.name, file.filename().c_str(), bytes.size());
      std::fflush(stdout);
      harness.entry(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  std::printf("%s: %d inputs replayed\n", harness.name, replayed);
  return replayed > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_replay <fuzz folder> <harness>...\n");
    return 2;
  }
  bool ok = true;
  for (int i = 2; i < argc; ++i) {
    const Harness* harness = nullptr;
    for (const Harness& h : kHarnesses)
      if (std::strcmp(h.name, argv[i]) == 0) harness = &h;
    if (harness == nullptr) {
      std::fprintf(stderr, "no harness %s\n", argv[i]);
      return 2;
    }
    ok = Replay(*harness, argv[1]) && ok;
  }
  return ok ? 0 : 1;
}
