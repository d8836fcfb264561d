/*
 * Turns a fault into two files and, on request, a reporter process. OnProgramFault copies the
 * platform's fault data into a record and a register context and passes both to CrashRecorder.
 * That writes the text report first, through ReportPrintf and the shared buffer g_report, then the
 * binary dump straight to its own file, then starts the reporter; a report that cannot be put in
 * place stops the rest. The buffer, its count and several path arrays are static, so one recording
 * must finish before another begins. Buffered text reaches the file only through ReportFlush.
 */
#include "app/CrashRecorder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "win32/Faults.h"
#include "win32/FileApi.h"
#include "win32/MemoryApi.h"
#include "win32/ProcessApi.h"
#include "win32/TimeApi.h"

#ifndef STARTF_USESHOWWINDOW
#define STARTF_USESHOWWINDOW 0x00000001u
#endif

namespace {

// All report text passes through one static buffer, written out in few large writes.
char g_report[8192];
// Bytes waiting in g_report. It stays at 8191 or less, because the byte after the last one holds a
// terminating zero.
int g_pending = 0;
// The buffer size less one longest piece: 8192 - 1024 = 7168. Above this mark a full-length piece
// cannot fit, so ReportPrintf flushes before it formats.
constexpr int kFlushAbove = 7168;
// CrashRecorder appends this to the program's folder, so it is relative to that folder and at most
// 63 characters long.
char g_reporterName[64] = "Reporter.exe";

#pragma pack(push, 1)
// "CRASH.DMP": a header, the registers, then the bytes of the stack from the stack pointer up.
struct CrashDumpHeader {
  char magic[8];  // "QVCRASH1"
  DWORD code;
  DWORD processId;
  ULONG_PTR address;
  // WriteMiniDump fills these from an array in the same order. A reader of the dump depends on
  // that order, so both places must change together.
  ULONG_PTR registers[10];  // edi esi eax ebx ecx edx eip ebp esp eflags
  DWORD segCs, segSs;
  // 0 when there is no context or no usable stack; the file then ends with the header.
  DWORD stackBytes;
};
#pragma pack(pop)
// 116 bytes, which holds with 8-byte pointers. Without the packing the compiler would pad the end
// to 120, and the stack bytes would start four bytes later in the file.
static_assert(sizeof(CrashDumpHeader) == 8 + 4 + 4 + 8 + 80 + 8 + 4);

// Searched from the top by GetExceptionDescription. Each text brings its own article, because it
// is dropped into the sentence "<program> caused <text>".
const struct {
  DWORD code;
  const char* text;
} kExceptionTexts[] = {
    {0x40010005, "a Control-C"},
    {0x40010008, "a Control-Break"},
    {0x80000002, "a Datatype Misalignment"},
    {0x80000003, "a Breakpoint"},
    {0xC0000005, "an Access Violation"},
    {0xC0000006, "an In Page Error"},
    {0xC0000017, "a No Memory"},
    {0xC000001D, "an Illegal Instruction"},
    {0xC0000025, "a Noncontinuable Exception"},
    {0xC0000026, "an Invalid Disposition"},
    {0xC000008C, "a Array Bounds Exceeded"},
    {0xC000008D, "a Float Denormal Operand"},
    {0xC000008E, "a Float Divide by Zero"},
    {0xC000008F, "a Float Inexact Result"},
    {0xC0000090, "a Float Invalid Operation"},
    {0xC0000091, "a Float Overflow"},
    {0xC0000092, "a Float Stack Check"},
    {0xC0000093, "a Float Underflow"},
    {0xC0000094, "an Integer Divide by Zero"},
    {0xC0000095, "an Integer Overflow"},
    {0xC0000096, "a Privileged Instruction"},
    {0xC00000FD, "a Stack Overflow"},
    {0xC0000142, "a DLL Initialization Failed"},
    {0xE06D7363, "a Microsoft C++ Exception"},
};

void WriteAll(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  ::WriteFile(file, data, size, &written, nullptr);
}

// Hands the pending text to the file in one write and empties the buffer. With nothing pending it
// writes nothing, so an extra call does no harm.
void ReportFlush(HANDLE file) {
  if (g_pending > 0) WriteAll(file, g_report, (DWORD)g_pending);
  g_pending = 0;
  g_report[0] = 0;
}

// Formats one piece of at most 1024 characters and appends it to the buffer; longer text is cut.
// Returns the number of characters added. The piece is built apart from the buffer, so its length
// is known before room is made for it.
int ReportPrintf(HANDLE file, const char* format, ...) {
  if (g_pending > kFlushAbove) ReportFlush(file);
  char piece[1025];
  va_list args;
  va_start(args, format);
  int length = vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (length < 0) return 0;
  // vsnprintf returns the length the whole text would have had: for 1500 characters it returns
  // 1500 although piece holds 1024.
  if (length > 1024) length = 1024;
  // The test is >= because the terminating zero needs a byte too: 7168 + 1023 = 8191 still fits,
  // 7168 + 1024 = 8192 forces a flush.
  if (g_pending + length >= (int)sizeof g_report) ReportFlush(file);
  memcpy(g_report + g_pending, piece, (size_t)length);
  g_pending += length;
  g_report[g_pending] = 0;
  return length;
}

// Nobody else can open the file while it is being written (share mode 0), and a leftover of the
// same name is emptied. Write-through sends the data on to the disk instead of leaving it in the
// system's cache.
HANDLE CreateCrashFile(LPCSTR path) {
  return ::CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
}

void DumpSystemInfo(HANDLE file) {
  char name[128] = {}, version[64] = {};
  GetWindowsVersionText(name, sizeof name, version, sizeof version);
  ReportPrintf(file, "Operating system:  %s (%s).\r\n", name, version);
  char cpus[16] = {};
  // Stays 1 when the variable is missing or does not hold a positive number.
  int processors = 1;
  if (::GetEnvironmentVariable("NUMBER_OF_PROCESSORS", cpus, sizeof cpus) > 0 && atoi(cpus) > 0) processors = atoi(cpus);
  ReportPrintf(file, "%d processor(s), type %d.\r\n", processors, 8664);
  MEMORYSTATUSEX memory{};
  // GlobalMemoryStatusEx needs the size filled in before the call and fails without it. The
  // structure starts zeroed, so a failed call prints zeros, not stray values.
  memory.dwLength = sizeof memory;
  ::GlobalMemoryStatusEx(&memory);
  // Rounds up to whole megabytes: 1048576 bytes give 1, one byte more gives 2.
  auto mb = [](DWORDLONG bytes) { return (int)((bytes + 1048575) >> 20); };
  ReportPrintf(file, "%d%% memory in use.\r\n", (int)memory.dwMemoryLoad);
  ReportPrintf(file, "%d MBytes physical memory.\r\n", mb(memory.ullTotalPhys));
  ReportPrintf(file, "%d MBytes physical memory free.\r\n", mb(memory.ullAvailPhys));
  ReportPrintf(file, "%d MBytes paging file.\r\n", mb(memory.ullTotalPageFile));
  ReportPrintf(file, "%d MBytes paging file free.\r\n", mb(memory.ullAvailPageFile));
  ReportPrintf(file, "%d MBytes user address space.\r\n", mb(memory.ullTotalVirtual));
  ReportPrintf(file, "%d MBytes user address space free.\r\n", mb(memory.ullAvailVirtual));
}

// The values are widened to match %llx. Eight digits are a minimum, so a 64-bit value above
// 0xFFFFFFFF prints in full and pushes the columns after it to the right.
void DumpRegisters(HANDLE file, const CrashContext& c) {
  ReportPrintf(file, "\r\nContext:\r\n");
  ReportPrintf(file, "EDI:    0x%08llx  ESI: 0x%08llx  EAX:   0x%08llx\r\n", (unsigned long long)c.edi,
               (unsigned long long)c.esi, (unsigned long long)c.eax);
  ReportPrintf(file, "EBX:    0x%08llx  ECX: 0x%08llx  EDX:   0x%08llx\r\n", (unsigned long long)c.ebx,
               (unsigned long long)c.ecx, (unsigned long long)c.edx);
  ReportPrintf(file, "EIP:    0x%08llx  EBP: 0x%08llx  SegCs: 0x%08x\r\n", (unsigned long long)c.eip,
               (unsigned long long)c.ebp, (unsigned)c.segCs);
  ReportPrintf(file, "EFlags: 0x%08llx  ESP: 0x%08llx  SegSs: 0x%08x\r\n", (unsigned long long)c.eflags,
               (unsigned long long)c.esp, (unsigned)c.segSs);
}

void DumpCodeBytes(HANDLE file, const CrashContext& c) {
  ReportPrintf(file, "\r\nBytes at CS:EIP:\r\n");
  // Each of the 16 addresses is asked about separately. When the instruction lies near the end of
  // readable memory, the bytes before the border are still printed and the rest get the
  // placeholder. Reading without asking could raise a second fault inside the recorder.
  for (int i = 0; i < 16; ++i) {
    const ULONG_PTR at = c.eip + (ULONG_PTR)i;
    if (c.isReadable && c.isReadable(at))
      ReportPrintf(file, "%02x ", *(const BYTE*)at);
    else
      ReportPrintf(file, "write log error ");
  }
  ReportPrintf(file, "\r\n");
}

// The stack from esp up to at most 0x3000 bytes: where it is, or a copy of it.
const BYTE* StackBytes(const CrashContext& c, size_t* bytes) {
  *bytes = 0;
  // Also catches an unknown stack top: with stackBase 0 the comparison is true for any esp.
  if (c.esp == 0 || c.stackBase <= c.esp) return nullptr;
  // With esp 0x10000 and a stack top of 0x11000 the range is 0x1000 bytes; with a top of 0x20000
  // it is cut to 0x3000.
  ULONG_PTR end = c.esp + 0x3000;
  if (c.stackBase < end) end = c.stackBase;
  *bytes = (size_t)(end - c.esp);
  if (!c.readMemory) return (const BYTE*)c.esp;
  // Static, so that 12 KB are not taken from the stack in use. The next call overwrites it: a
  // caller must be done with the returned bytes before StackBytes runs again, as DumpStack is
  // before the dump is made.
  static BYTE copy[0x3000];
  *bytes = c.readMemory(c.esp, copy, *bytes);
  // The reader's own count replaces the requested one, so a copy that stops early yields fewer
  // bytes, and only that many are used.
  return copy;
}

void DumpStack(HANDLE file, const CrashContext& c) {
  ReportPrintf(file, "\r\nStack:\r\n");
  // The same condition under which StackBytes returns null; tested here first so that the report
  // says why no stack follows.
  if (c.esp == 0 || c.stackBase <= c.esp) {
    ReportPrintf(file, "Exception encountered during stack dump.\r\n");
    return;
  }
  size_t bytes = 0;
  // words may point at a copy, so the original address c.esp is passed along for the line labels.
  const BYTE* words = StackBytes(c, &bytes);
  DumpStackWords(file, words, c.esp, bytes);
  ReportPrintf(file, "\r\n");
}

// A module block; FALSE when the module's file cannot be had or is no program image.
BOOL DumpModuleInfo(HANDLE file, HMODULE module, int number) {
  char path[519] = {};
  // The limit of 518 leaves the last byte of the zeroed array untouched, so the path ends in a
  // zero even when it is cut.
  if (::GetModuleFileName(module, path, 518) == 0) return FALSE;
  HANDLE image = ::CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD size = 0;
  char time[64] = {};
  // Zeroed, so a file shorter than four bytes matches neither signature by accident.
  BYTE signature[4] = {};
  if (image != INVALID_HANDLE_VALUE) {
    DWORD got = 0;
    ::ReadFile(image, signature, 4, &got, nullptr);
    size = ::GetFileSize(image, nullptr);
    FILETIME written{};
    if (::GetFileTime(image, nullptr, nullptr, &written)) FormatFileTimeText(time, sizeof time, written);
    ::CloseHandle(image);
  }
  // Windows images start "MZ", the program here is an ELF image.
  const bool program = (signature[0] == 'M' && signature[1] == 'Z') ||
                       (signature[0] == 0x7F && signature[1] == 'E' && signature[2] == 'L' && signature[3] == 'F');
  // A file that could not be opened keeps its block, with size 0 and an empty time. One that was
  // opened and bears neither signature is left out.
  if (image != INVALID_HANDLE_VALUE && !program) return FALSE;
  ReportPrintf(file, "Module %d\r\n", number);
  ReportPrintf(file, "%s\r\n", path);
  ReportPrintf(file, "Image Base: 0x%08llx  Image Size: 0x%08x\r\n", (unsigned long long)(ULONG_PTR)module, size);
  ReportPrintf(file, "Checksum:   0x%08x  Time Stamp: 0x%08x\r\n", 0u, 0u);
  ReportPrintf(file, "File Size:  %-10d  File Time:  %s\r\n", (int)size, time);
  ReportPrintf(file, "Version Information:\r\n");
  ReportPrintf(file, "   Company:    %s\r\n", "");
  ReportPrintf(file, "   Product:    %s\r\n", "");
  ReportPrintf(file, "   FileDesc:   %s\r\n", "");
  ReportPrintf(file, "   FileVer:    %d.%d.%d.%d\r\n", 0, 0, 0, 0);
  ReportPrintf(file, "   ProdVer:    %d.%d.%d.%d\r\n", 0, 0, 0, 0);
  ReportPrintf(file, "\r\n");
  return TRUE;
}

void DumpModuleList(HANDLE file) {
  HMODULE modules[64] = {};
  DWORD needed = 0;
  if (!::EnumProcessModules(::GetCurrentProcess(), modules, sizeof modules, &needed)) return;
  // needed tells the bytes for the whole module list, which may exceed the array. For 100 modules
  // it is 800 bytes; 800 / 8 = 100 is cut to the 64 handles there is room for.
  const DWORD count = needed / sizeof(HMODULE) < 64 ? needed / sizeof(HMODULE) : 64;
  int number = 1;
  // The number moves on only after a block was written, so skipped modules leave no gaps in the
  // numbering.
  for (DWORD i = 0; i < count; ++i)
    if (DumpModuleInfo(file, modules[i], number)) ++number;
}

// Writes past the report buffer, directly to the file. The pointers, the record and the context
// may each be null; their header fields then stay zero, and the header is written all the same.
void WriteMiniDump(HANDLE file, const CrashPointers* pointers) {
  CrashDumpHeader header{};
  memcpy(header.magic, "QVCRASH1", 8);
  header.processId = ::GetCurrentProcessId();
  const CrashContext* c = pointers ? pointers->context : nullptr;
  if (pointers && pointers->record) {
    header.code = pointers->record->code;
    header.address = pointers->record->address;
  }
  const BYTE* stack = nullptr;
  if (c) {
    const ULONG_PTR regs[10] = {c->edi, c->esi, c->eax, c->ebx, c->ecx, c->edx, c->eip, c->ebp, c->esp, c->eflags};
    memcpy(header.registers, regs, sizeof regs);
    header.segCs = c->segCs;
    header.segSs = c->segSs;
    size_t bytes = 0;
    stack = StackBytes(*c, &bytes);
    header.stackBytes = (DWORD)bytes;
  }
  // The stack is fetched before this write because the header, which comes first in the file,
  // carries its byte count.
  WriteAll(file, &header, sizeof header);
  if (header.stackBytes) WriteAll(file, stack, header.stackBytes);
}

// Writes the file under a passing name and puts it in place only when whole.
template <class Fill>
BOOL WriteWhole(LPCSTR path, Fill fill) {
  char partial[MAX_PATH + 8];
  // A name cut short would be another file: such a path is refused.
  if (snprintf(partial, sizeof partial, "%s.part", path) >= (int)sizeof partial) return FALSE;
  HANDLE file = CreateCrashFile(partial);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  // The file must be closed before the move below, since it was opened without sharing. A file
  // already standing at path is untouched until that move replaces it.
  fill(file);
  ::CloseHandle(file);
  if (!::MoveFileEx(partial, path, MOVEFILE_REPLACE_EXISTING)) {
    ::DeleteFile(partial);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// Null brings back the default name. A name longer than 63 characters is cut.
void SetCrashReporterName(LPCSTR name) {
  snprintf(g_reporterName, sizeof g_reporterName, "%s", name ? name : "Reporter.exe");
}

// Returns a constant string and never null. CrashRecorder passes code 0 when it has no record,
// which ends at the unknown text.
LPCSTR GetExceptionDescription(DWORD code) {
  for (const auto& e : kExceptionTexts)
    if (e.code == code) return e.text;
  return "an Unknown exception type";
}

// The result points into path and lives as long as path does. Only a backslash separates:
// "C:\run\app.exe" gives "app.exe", a path without one comes back whole, and one ending in a
// backslash gives an empty string.
LPCSTR FileNamePart(LPCSTR path) {
  if (path == nullptr) return "";
  const char* slash = strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

void FormatFileTimeText(char* out, size_t size, const FILETIME& time) {
  if (size) out[0] = 0;
  FILETIME local{};
  WORD date = 0, clock = 0;
  // Expects UTC and goes through the local time to the packed DOS form. DOS dates begin with 1980,
  // so an earlier time fails here and leaves the text empty.
  if (!::FileTimeToLocalFileTime(&time, &local) || !::FileTimeToDosDateTime(&local, &date, &clock)) return;
  // The clock word holds hours from bit 11, minutes from bit 5 and two-second units below: 0x6455
  // gives 12, 34 and 21 * 2 = 42, so 12:34:42. The date word holds years since 1980 from bit 9,
  // the month from bit 5 and the day below.
  snprintf(out, size, "%d/%d/%d %02d:%02d:%02d", (date >> 5) & 0xF, date & 0x1F, (date >> 9) + 1980, clock >> 11,
           (clock >> 5) & 0x3F, (clock & 0x1F) * 2);
}

void GetWindowsVersionText(char* name, size_t nameSize, char* version, size_t versionSize) {
  // Set first, so a failed query returns usable text: this name and an empty version.
  snprintf(name, nameSize, "%s", "unknown Windows version");
  if (versionSize) version[0] = 0;
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!::GetVersionEx(&info)) return;
  // Windows 9x keeps the major and minor version in the upper half of the build number: 0x040A07CE
  // is build 0x07CE = 1998.
  const DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion, build = info.dwBuildNumber & 0xFFFF;
  snprintf(version, versionSize, "%u.%u.%u", (unsigned)major, (unsigned)minor, (unsigned)build);
  // Stays null when no case fits. The name is then still the unknown text while version already
  // has the numbers, as for NT version 6.1.
  const char* text = nullptr;
  if (info.dwPlatformId == 1 && major == 4) {
    if (minor < 10)
      text = build == 950 ? "Windows 95" : (build > 950 && build <= 1080) ? "Windows 95 SP1" : build > 1080 ? "Windows 95 OSR2" : nullptr;
    else if (minor == 10)
      text = build == 1998 ? "Windows 98" : (build >= 1999 && build <= 2182) ? "Windows 98 SP1" : build >= 2183 ? "Windows 98 SE" : nullptr;
    else if (minor == 90)
      text = "Windows ME";
  } else if (info.dwPlatformId == 2) {
    if (major == 3 && minor == 51) text = "Windows NT 3.51";
    if (major == 4 && minor == 0) text = "Windows NT 4";
    if (major == 5 && minor == 0) text = "Windows 2000";
    if (major == 5 && minor == 1) text = "Windows XP";
    if (major == 5 && minor == 2) text = "Windows 2003 Server";
  } else if (info.dwPlatformId == 3) {
    text = "Windows CE";
  }
  if (text) snprintf(name, nameSize, "%s", text);
}

void DumpStackWords(HANDLE file, const BYTE* start, ULONG_PTR firstAddress, size_t bytes) {
  // One to three bytes at the end that fill no word are dropped: 22 bytes give 5 words, a line of
  // four and a line of one.
  const size_t words = bytes / 4;
  for (size_t line = 0; line < words; line += 4) {
    ReportPrintf(file, "0x%08llx: ", (unsigned long long)(firstAddress + line * 4));
    const size_t inLine = words - line < 4 ? words - line : 4;
    for (size_t i = 0; i < inLine; ++i) {
      DWORD word;
      // Copied rather than read through a DWORD pointer, since start need not be aligned to four
      // bytes.
      memcpy(&word, start + (line + i) * 4, 4);
      ReportPrintf(file, "%08x ", (unsigned)word);
    }
    // Nine blanks stand for eight digits and a space, so the text column lines up on a short last
    // line.
    for (size_t i = inLine; i < 4; ++i) ReportPrintf(file, "         ");
    char text[17] = {};
    for (size_t i = 0; i < inLine * 4; ++i) {
      const BYTE b = start[line * 4 + i];
      text[i] = (b >= 0x20 && b <= 0x7E) ? (char)b : '.';
    }
    ReportPrintf(file, "%s\r\n", text);
  }
}

int CrashRecorder(CrashPointers* pointers, LPCSTR site, BOOL startReporter, int handledResult) {
  static char programPath[519];
  static char currentDir[261];
  static char reportPath[300];
  static char dumpPath[300];
  // Without a path the name "Unknown" has no backslash, and the reporter step further down then
  // returns 0.
  if (::GetModuleFileName(nullptr, programPath, 518) == 0) strcpy(programPath, "Unknown");
  ::GetCurrentDirectory(260, currentDir);
  snprintf(reportPath, sizeof reportPath, "%s\\%s", currentDir, "ERRORLOG.TXT");

  const CrashExceptionRecord* record = pointers ? pointers->record : nullptr;
  const CrashContext* context = pointers ? pointers->context : nullptr;
  // Drops text an earlier recording may have left unwritten, so it cannot open this report.
  g_pending = 0;
  const BOOL written = WriteWhole(reportPath, [&](HANDLE file) {
    char faultModule[519] = "Unknown";
    // Moves the file name to the front of its own buffer. Source and target overlap, hence
    // memmove, and the + 1 takes the terminating zero along.
    if (::GetModuleFileName(nullptr, faultModule, 518) > 0) memmove(faultModule, FileNamePart(faultModule), strlen(FileNamePart(faultModule)) + 1);
    const DWORD code = record ? record->code : 0;
    ReportPrintf(file, "%s caused %s (0x%08x) \r\n", programPath, GetExceptionDescription(code), (unsigned)code);
    ReportPrintf(file, "in module %s at %04x:%08llx.\r\n\r\n", faultModule, context ? (unsigned)context->segCs : 0u,
                 (unsigned long long)(record ? record->address : 0));
    ReportPrintf(file, "Exception handler called in %s.\r\n", site ? site : "");
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    FILETIME nowFile{}, utc{};
    char timeText[64] = {};
    // FormatFileTimeText turns UTC into local time, so the local clock is first turned back into
    // UTC. Passing nowFile directly would apply the time zone twice.
    if (::SystemTimeToFileTime(&now, &nowFile) && ::LocalFileTimeToFileTime(&nowFile, &utc))
      FormatFileTimeText(timeText, sizeof timeText, utc);
    ReportPrintf(file, "Error occurred at %s.\r\n", timeText);
    char user[198] = {};
    if (::GetEnvironmentVariable("USERNAME", user, 197) == 0 && ::GetEnvironmentVariable("USER", user, 197) == 0)
      strcpy(user, "Unknown");
    ReportPrintf(file, "%s, run by %s.\r\n", programPath, user);
    DumpSystemInfo(file);
    if (record && record->code == 0xC0000005 && record->parameterCount >= 2)
      ReportPrintf(file, "%s location %08llx caused an access violation.\r\n",
                   record->parameters[0] ? "Write to" : "Read from", (unsigned long long)record->parameters[1]);
    if (context) {
      DumpRegisters(file, *context);
      DumpCodeBytes(file, *context);
      DumpStack(file, *context);
    }
    DumpModuleList(file);
    ReportPrintf(file, "\r\n===== [end of %s] =====\r\n", "ERRORLOG.TXT");
    // Must run while the file is open: WriteWhole closes it next, and what is still buffered would
    // miss the report.
    ReportFlush(file);
  });
  if (!written) return 0;

  snprintf(dumpPath, sizeof dumpPath, "%s\\%s", currentDir, "CRASH.DMP");
  // The result is not used: without a dump the report still counts and the reporter still starts.
  WriteWhole(dumpPath, [&](HANDLE file) { WriteMiniDump(file, pointers); });

  if (!startReporter) return handledResult;
  // The reporter is named by its full path, in quotes, and started without a search.
  static char reporter[600];
  static char commandLine[1200];
  strcpy(reporter, programPath);
  char* slash = strrchr(reporter, '\\');
  if (slash == nullptr) return 0;
  snprintf(slash + 1, sizeof reporter - (size_t)(slash + 1 - reporter), "%s", g_reporterName);
  char own[519] = {};
  ::GetModuleFileName(nullptr, own, 518);
  const int length = snprintf(commandLine, sizeof commandLine, "\"%s\" \"%s\"", reporter, own[0] ? FileNamePart(own) : "");
  // A command line that was cut could lose its closing quote, so it is refused.
  if (length < 0 || length >= (int)sizeof commandLine) return 0;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION info{};
  // The recorder does not wait for the reporter. Closing its two handles releases them and leaves
  // the process running.
  if (!::CreateProcess(reporter, commandLine, nullptr, nullptr, FALSE, 0, nullptr, currentDir, &startup, &info)) return 0;
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return handledResult;
}

namespace {

BOOL ReadableForReport(ULONG_PTR address) { return platform::IsReadableAddress(address); }

int OnProgramFault(const platform::FaultInfo& fault) {
  static CrashExceptionRecord record;
  static CrashContext context;
  // The statics are cleared for each fault, so parameters of an earlier access violation do not
  // show up under another code.
  record = CrashExceptionRecord{};
  record.code = fault.code;
  record.address = fault.address;
  // Builds the two parameters the report's access line reads: 1 for a write or 0 for a read, then
  // the address that was touched.
  if (fault.code == 0xC0000005) {
    record.parameterCount = 2;
    record.parameters[0] = fault.write ? 1 : 0;
    record.parameters[1] = fault.dataAddress;
  }
  context = CrashContext{};
  context.eax = fault.ax;
  context.ebx = fault.bx;
  context.ecx = fault.cx;
  context.edx = fault.dx;
  context.esi = fault.si;
  context.edi = fault.di;
  context.ebp = fault.bp;
  context.esp = fault.sp;
  context.eip = fault.ip;
  context.eflags = fault.flags;
  context.segCs = fault.cs;
  context.segSs = fault.ss;
  context.stackBase = fault.stackBase;
  context.isReadable = ReadableForReport;
  context.readMemory = platform::ReadOwnMemory;
  // Lives on this function's stack, which suffices because CrashRecorder uses it only during the
  // call.
  CrashPointers pointers{&record, &context};
  CrashRecorder(&pointers, "ExceptionAttacher - AfxWinMain", TRUE, 1);
  // A crash is a failed run, whatever the reporter did.
  return 1;
}

}  // namespace

void InstallCrashGuard() { platform::SetFaultHandler(OnProgramFault); }
