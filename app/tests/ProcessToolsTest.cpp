// The process list (live, and the performance data on fixed bytes) and the process manager's
// command splitting and program lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/ProcessFinder.h"
#include "app/ProcessList.h"
#include "app/ProcessManager.h"
#include "testing/TempFolder.h"

namespace {

// Walks one list through its whole life: Next gives null before Enumerate, then one entry per call
// until null again. A second Enumerate on the same object must start the walk afresh.
TEST(ProcessListTest, TheOwnProcessIsListedByItsProgramName) {
  platform::TempFolder folder;
  CProcessList* list = CreateProcessList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Next(), nullptr);  // never enumerated
  ASSERT_TRUE(list->Enumerate());
  const INT_PTR first = list->GetCount();
  bool own = false;
  while (CProcessEntry* entry = list->Next()) {
    // Id 0 belongs to the system's idle process, which the list must leave out.
    EXPECT_NE(entry->m_id, 0u);
    if (entry->m_id == ::GetCurrentProcessId()) {
      own = true;
      EXPECT_EQ(entry->m_name, "Merowlind.exe");
      EXPECT_NE(entry->m_handle, nullptr);
    }
  }
  EXPECT_TRUE(own);
  EXPECT_EQ(list->Next(), nullptr);
  // A second enumeration replaces the first.
  ASSERT_TRUE(list->Enumerate());
  // Programs may start or end between the two enumerations, so the counts need only be close. A
  // list that kept its old entries would roughly double the count.
  EXPECT_LT(std::abs((int)(list->GetCount() - first)), 50);
  // The walk had run to its end above, so an entry here shows that enumerating also put the
  // position back to the start.
  EXPECT_NE(list->Next(), nullptr);
  delete list;
  EXPECT_TRUE(FindProcessById(::GetCurrentProcessId()));
  EXPECT_FALSE(FindProcessById(0x7FFFFFF0));
}

// A small performance-data block: one object, two counters, three instances (one the idle one).
std::vector<BYTE> PerfFixture() {
  std::vector<BYTE> d;
  // Takes d.data() afresh on each call, so it stays valid after d grows and moves. The four bytes
  // at the offset must already exist, as it never resizes.
  auto put32 = [&](size_t at, DWORD v) { memcpy(d.data() + at, &v, 4); };
  const size_t header = 88, object = header, objectHeader = 64, counters = 2;
  // 64 + 2 * 40 = 144 bytes of definitions, so the first instance starts at 88 + 144 = 232.
  const size_t definition = objectHeader + counters * 40;
  d.assign(object + definition, 0);
  const uint16_t perf[4] = {'P', 'E', 'R', 'F'};
  memcpy(d.data(), perf, 8);
  put32(24, (DWORD)header);
  put32(object + 4, (DWORD)definition);
  put32(object + 8, (DWORD)objectHeader);
  put32(object + 32, (DWORD)counters);
  put32(object + 40, 3);
  put32(object + objectHeader + 4, 6);         // counter 1: % processor time
  put32(object + objectHeader + 36, 8);
  put32(object + objectHeader + 40 + 4, 784);  // counter 2: ID Process at offset 16
  put32(object + objectHeader + 40 + 36, 16);
  const char* names[3] = {"Idle", "explorer", "Merowlind"};
  const DWORD ids[3] = {0, 1234, 4321};
  for (int i = 0; i < 3; ++i) {
    const size_t at = d.size();
    const size_t nameBytes = (strlen(names[i]) + 1) * 2;
    // Rounds up to a multiple of 8 so that the counter block behind it is aligned: "explorer"
    // takes 18 bytes with its terminator, and 40 + 18 = 58 becomes 64.
    const size_t instanceLength = (40 + nameBytes + 7) & ~size_t(7);
    // The new bytes are zero, which supplies the high byte of each UTF-16 letter and the name's
    // terminator. The extra 24 bytes are the instance's counter block.
    d.resize(at + instanceLength + 24, 0);
    put32(at, (DWORD)instanceLength);
    put32(at + 16, 40);
    put32(at + 20, (DWORD)nameBytes);
    for (size_t k = 0; names[i][k]; ++k) d[at + 40 + 2 * k] = (BYTE)names[i][k];
    put32(at + instanceLength, 24);
    // Offset 16 within the counter block must match the one given in the second counter's
    // definition.
    put32(at + instanceLength + 16, ids[i]);
  }
  return d;
}

TEST(ProcessListTest, PerformanceDataListsNamedInstancesWithAnId) {
  // Number and name alternate, each ended by a null, with an empty string closing the list. The
  // escapes need all three octal digits, or the digits that follow would be read as part of them.
  const char counters[] = "1\0001847\0002\000System\000230\000Process\000784\000ID Process\000\000";
  CString query;
  DWORD idCounter = 0;
  ASSERT_TRUE(CPerfDataProcessList::ParseCounterNames(counters, sizeof counters - 1, query, idCounter));
  EXPECT_EQ(query, "230");
  EXPECT_EQ(idCounter, 784u);
  CString cutQuery;
  DWORD cutId = 0;
  // The first 20 bytes end just after "230" and its null, so the number is there but its name
  // "Process" is not.
  EXPECT_FALSE(CPerfDataProcessList::ParseCounterNames(counters, 20, cutQuery, cutId));

  CPerfDataProcessList list;
  std::vector<BYTE> data = PerfFixture();
  ASSERT_TRUE(list.ParsePerfData(data.data(), data.size(), idCounter));
  std::vector<std::string> seen;
  while (CProcessEntry* entry = list.Next()) seen.push_back(std::string(entry->m_name) + ":" + std::to_string(entry->m_id));
  // "Idle" is dropped for its id 0, and the other names gain ".exe", which the data doesn't hold.
  EXPECT_EQ(seen, (std::vector<std::string>{"explorer.exe:1234", "Merowlind.exe:4321"}));

  // Cut anywhere, the data gives what lies inside it and never reads past it.
  for (size_t cut = 0; cut < data.size(); cut += 7) {
    CPerfDataProcessList partial;
    // A copy of exactly the cut length, so the bytes beyond the cut aren't in the buffer at all.
    // The last cut, 483 of 488 bytes, falls inside the last instance's id at 480 to 483.
    std::vector<BYTE> head(data.begin(), data.begin() + (long)cut);
    // The result is ignored because it may differ from cut to cut; only the number of entries is
    // bounded.
    partial.ParsePerfData(head.data(), head.size(), idCounter);
    EXPECT_LE(partial.GetCount(), 2);
  }
  data[0] = 'X';
  EXPECT_FALSE(list.ParsePerfData(data.data(), data.size(), idCounter));
}

// A leading "cd" needs a ";" between folder and program, and "cd" after the program is refused.
// Runs of blanks shrink to one. Quotes are removed but protect blanks and ";" inside them, while
// an unquoted ";" among the arguments becomes a blank.
TEST(ProcessManagerTest, LaunchCommandsSplitIntoFolderProgramAndArguments) {
  struct Case {
    const char* command;
    bool ok;
    const char* folder;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"cd C:\\tools ; run.exe  -a   -b", true, "C:\\tools", "run.exe", "-a -b"},
      {"run.exe cd x", false, "", "", ""},
      {"cd C:\\tools run.exe", false, "", "", ""},
      {"", false, "", "", ""},
      {"\"C:\\Program Files\\x.exe\" \"a;b c\"", true, "", "C:\\Program Files\\x.exe", "a;b c"},
      {"x.exe a;b", true, "", "x.exe", "a b"},
  };
  for (const Case& c : cases) {
    CProcessManager manager;
    CString folder, program, arguments;
    EXPECT_EQ(manager.ParseLaunchCommand(c.command, folder, program, arguments) != FALSE, c.ok) << c.command;
    // What a refused command leaves in the three outputs is not part of the contract checked here.
    if (!c.ok) continue;
    EXPECT_EQ(std::string(folder), c.folder);
    EXPECT_EQ(std::string(program), c.program);
    EXPECT_EQ(std::string(arguments), c.arguments);
  }
}

TEST(ProcessManagerTest, FindsTheOwnProgramByPathInAnyCase) {
  platform::TempFolder folder;
  char own[MAX_PATH] = {};
  ::GetModuleFileName(nullptr, own, MAX_PATH);
  CString lower = own;
  lower.MakeLower();
  CProcessManager manager;
  EXPECT_EQ(manager.FindRunningProcessByPath(lower), ::GetCurrentProcessId());
  EXPECT_EQ(manager.FindRunningProcessByPath("C:\\nowhere\\no-such-program.exe"), 0u);
  // An empty path must match no process, and 0 stands for "not found".
  EXPECT_EQ(manager.FindRunningProcessByPath(""), 0u);
}

TEST(ProcessFinderTest, TheListCountsFillsAtMostTheCapacityAndHoldsThisProgram) {
  ASSERT_TRUE(CProcessFinder::LoadPsapi());
  int running = 0;
  // A null buffer with capacity 0 only asks for the count; a null buffer with any other capacity,
  // as below, is refused.
  ASSERT_TRUE(CProcessFinder::ListProcesses(nullptr, 0, &running));
  EXPECT_GT(running, 0);
  EXPECT_FALSE(CProcessFinder::ListProcesses(nullptr, 3, &running));
  std::vector<ProcessRecord> two(2);
  int filled = 0;
  if (running >= 2) {
    ASSERT_TRUE(CProcessFinder::ListProcesses(two.data(), 2, &filled));
    EXPECT_EQ(filled, 2);
  }
  // Room for 64 more, since programs may start between the count and this call, and a full buffer
  // could leave out this process.
  std::vector<ProcessRecord> all((size_t)running + 64);
  ASSERT_TRUE(CProcessFinder::ListProcesses(all.data(), (int)all.size(), &filled));
  char own[MAX_PATH] = {};
  ::GetModuleFileName(nullptr, own, MAX_PATH);
  bool found = false;
  for (int i = 0; i < filled; ++i)
    if (all[(size_t)i].processId == ::GetCurrentProcessId()) found = _stricmp(all[(size_t)i].szPath, own) == 0;
  EXPECT_TRUE(found);
  EXPECT_FALSE(TerminateProcessId(0x7FFFFFF0));
  CProcessFinder::FreePsapi();
}

}  // namespace
