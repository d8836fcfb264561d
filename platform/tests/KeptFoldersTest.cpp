#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/FileApi.h"
#include "win32/KeptFolders.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using platform::TempFolder;

namespace {

// The file `name` of the folder `folder` (relative, '\'-separated) read through a kept folder, or
// "<none>" when it cannot be read that way.
std::string ReadKept(const TempFolder& tmp, const std::string& folder, const std::string& name, size_t limit = 1 << 20) {
  static std::vector<unsigned char> room(16);
  size_t bytes = 0;
  std::string path = tmp.Windows(folder);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (!platform::ReadKeptFolderFile(path, name, room, bytes, limit)) return "<none>";
  return std::string(room.begin(), room.begin() + (long)bytes);
}

}  // namespace

// A file is read whole whatever the room's size, and a change to it (rewritten, replaced by a
// rename, grown) is read at once from the folder kept open; names that need the path's mapping,
// and what is not a readable file within the limit, are left to the caller.
TEST(KeptFolders, ReadsWholeFilesAndSeesChangesInsideTheFolderAtOnce) {
  TempFolder tmp;
  tmp.MakeFolder("data");
  tmp.MakeFolder("data/day");
  tmp.Write("data/day/600000.day", "first");
  EXPECT_EQ(ReadKept(tmp, "data\\day", "600000.day"), "first");

  const std::string big(100000, 'x');
  tmp.Write("data/day/600000.day", big);
  EXPECT_EQ(ReadKept(tmp, "data\\day", "600000.day"), big);
  tmp.Write("data/day/next.tmp", "second");
  std::filesystem::rename(tmp.Linux("data/day/next.tmp"), tmp.Linux("data/day/600000.day"));
  EXPECT_EQ(ReadKept(tmp, "data\\day", "600000.day"), "second");

  tmp.MakeFolder("data/day/sub");
  tmp.Write("data/day/UPPER.DAY", "upper");
  tmp.Write("data/day/empty.day", "");
  mkfifo(tmp.Linux("data/day/pipe.day").c_str(), 0600);
  struct Case {
    const char* folder;
    const char* name;
    size_t limit;
    const char* read;
  } cases[] = {
      {"data\\day", "upper.day", 1 << 20, "<none>"},  // another spelling: the path's lookup finds it
      {"data\\day", "UPPER.DAY", 1 << 20, "upper"},
      {"data\\day", "missing.day", 1 << 20, "<none>"},
      {"data\\day", "sub", 1 << 20, "<none>"},
      {"data\\day", "pipe.day", 1 << 20, ""},  // answers at once, empty
      {"data\\day", "empty.day", 1 << 20, ""},
      {"data\\day", "600000.day", 4, "<none>"},  // beyond the limit
      {"data\\day", "..", 1 << 20, "<none>"},
      {"data\\day", "sub\\..\\600000.day", 1 << 20, "<none>"},
      {"data\\day", "../day/600000.day", 1 << 20, "<none>"},
      {"data\\day", "600000.day.", 1 << 20, "<none>"},  // Windows drops the dot: the path's lookup does
      {"data\\day", "\xb9\xfa.day", 1 << 20, "<none>"},  // a GBK name is mapped by the path's lookup
      {"data\\day", "", 1 << 20, "<none>"},
      {"data\\nowhere", "600000.day", 1 << 20, "<none>"},
      {"data\\day\\600000.day", "x", 1 << 20, "<none>"},  // a file is no folder
  };
  for (const Case& c : cases) EXPECT_EQ(ReadKept(tmp, c.folder, c.name, c.limit), c.read) << c.folder << " | " << c.name;
}

// A folder put in the place of a kept one is read from the next read on when the program moved
// or removed it through the layer, and within a second when another program did.
TEST(KeptFolders, AFolderPutInTheKeptOnesPlaceIsFound) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  TempFolder tmp;
  tmp.MakeFolder("day");
  tmp.Write("day/600000.day", "old");
  EXPECT_EQ(ReadKept(tmp, "day", "600000.day"), "old");

  ASSERT_TRUE(MoveFile(tmp.Windows("day").c_str(), tmp.Windows("day.old").c_str()));
  tmp.MakeFolder("day");
  tmp.Write("day/600000.day", "new");
  EXPECT_EQ(ReadKept(tmp, "day", "600000.day"), "new");

  // Another program's swap, which the layer never hears of.
  std::filesystem::rename(tmp.Linux("day"), tmp.Linux("day.older"));
  tmp.MakeFolder("day");
  tmp.Write("day/600000.day", "newest");
  clock.Advance(1000);
  EXPECT_EQ(ReadKept(tmp, "day", "600000.day"), "newest");

  // Removed through the layer: nothing is read from the folder kept open.
  ASSERT_TRUE(DeleteFile(tmp.Windows("day\\600000.day").c_str()));
  ASSERT_TRUE(RemoveDirectory(tmp.Windows("day").c_str()));
  EXPECT_EQ(ReadKept(tmp, "day", "600000.day"), "<none>");
}

// By its whole path: a name the kept folder cannot take is found through the path's lookup, and
// a file too long for the room's limit gives the limit, for the caller to refuse.
TEST(KeptFolders, AWholePathFallsBackToThePathsLookup) {
  TempFolder tmp;
  tmp.MakeFolder("day");
  tmp.Write("day/UPPER.DAY", "upper");
  tmp.Write("day/long.day", "0123456789");
  std::vector<unsigned char> room;
  struct Case {
    const char* path;
    size_t limit;
    const char* read;
  } cases[] = {
      {"day\\upper.day", 100, "upper"},      // another spelling
      {"day\\UPPER.DAY", 100, "upper"},      // the kept folder's own
      {"day\\long.day", 4, "0123"},          // the limit, to refuse
      {"day\\missing.day", 100, "<none>"},
      {"day", 100, "<none>"},                // a folder
      {"nowhere\\x.day", 100, "<none>"},
  };
  for (const Case& c : cases) {
    size_t bytes = 0;
    const std::string read = platform::ReadFileIntoRoom(tmp.Windows(c.path), room, bytes, c.limit)
                                 ? std::string(room.begin(), room.begin() + (long)bytes)
                                 : "<none>";
    EXPECT_EQ(read, c.read) << c.path;
  }
}
