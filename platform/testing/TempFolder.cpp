/*
 * Makes a uniquely named folder and points the process-wide paths (program, current, temporary,
 * home) at it, keeping the old values in members. The destructor puts those back and then deletes
 * the tree.
 */
#include "testing/TempFolder.h"

#include "win32/Paths.h"
#include "win32/ShellApi.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace platform {
namespace {

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
  // The result is ignored and 0 returned because any other value would stop nftw and leave the
  // rest of the tree behind.
  remove(path);
  return 0;
}

}  // namespace

std::string MakeTempFolder(std::string_view prefix) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/" + std::string(prefix) + "XXXXXX";
  // mkdtemp replaces the six X's in place, so `pattern` holds the real name afterwards.
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

TempFolder::TempFolder() {
  m_linux = MakeTempFolder("qv-");
  if (m_linux.empty()) throw std::runtime_error("cannot create a temporary folder");
  m_windows = WindowsPathFromLinux(m_linux) + "\\";
  // The old paths are read before the setters below replace them.
  m_savedModule = ModuleFileName();
  m_savedCurrent = CurrentDirectory();
  m_savedTemp = TempFilesFolder();
  SetProgramFolder(m_windows);
  SetCurrentDirectoryPath(m_windows);
  SetTempFilesFolder(m_windows);
  m_savedHome = HomeFolder();
  SetHomeFolder(m_linux + "/home");
}

TempFolder::~TempFolder() {
  SetModuleFileName(m_savedModule);
  SetCurrentDirectoryPath(m_savedCurrent);
  SetTempFilesFolder(m_savedTemp);
  SetHomeFolder(m_savedHome);
  // Read-only files and folders go too.
  nftw(m_linux.c_str(), [](const char* p, const struct stat* s, int, struct FTW*) {
         // Deleting a name needs write permission on the folder holding it, not on the file, so a
         // first pass opens up the folders.
         if (S_ISDIR(s->st_mode)) chmod(p, 0777);
         return 0;
       }, 16, FTW_PHYS);
  // FTW_DEPTH reaches a folder after its contents, when it can be removed; FTW_PHYS removes a link
  // without following it.
  nftw(m_linux.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::Windows(std::string_view relative) const {
  std::string out = m_windows;
  for (char c : relative)
    out += c == '/' ? '\\' : c;
  return out;
}

std::string TempFolder::Linux(std::string_view relative) const {
  std::string out = m_linux + "/";
  for (char c : relative)
    out += c == '\\' ? '/' : c;
  return out;
}

// Replaces an existing file. The folder that holds it must exist already, or this throws.
void TempFolder::Write(std::string_view relative, std::string_view bytes) const {
  FILE* f = fopen(Linux(relative).c_str(), "wb");
  if (!f)
    throw std::runtime_error("cannot write " + Linux(relative));
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// A missing file and an empty one both give an empty string; Exists tells them apart.
std::string TempFolder::Read(std::string_view relative) const {
  FILE* f = fopen(Linux(relative).c_str(), "rb");
  if (!f)
    return std::string();
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    out.append(buf, n);
  fclose(f);
  return out;
}

bool TempFolder::Exists(std::string_view relative) const {
  struct stat st;
  return stat(Linux(relative).c_str(), &st) == 0;
}

void TempFolder::MakeFolder(std::string_view relative) const { mkdir(Linux(relative).c_str(), 0777); }

}  // namespace platform
