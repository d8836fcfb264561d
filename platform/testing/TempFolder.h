#pragma once
// A fresh folder for one test. While it lives it is the program folder (GetModuleFileName gives
// "<folder>\Merowlind.exe"), the current directory, the temporary-files folder and (its "home")
// the home folder of the special folders, so nothing a test runs writes outside it. It is
// removed, with everything in it, at the end.
#include <string>
#include <string_view>

namespace platform {

class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // "Z:\tmp\qv-123abc\" (GBK, with the separator) and "/tmp/qv-123abc".
  const std::string& WindowsPath() const { return m_windows; }
  const std::string& LinuxPath() const { return m_linux; }

  // Paths of a name inside the folder; `relative` may hold '\' (Windows) or '/' (Linux).
  std::string Windows(std::string_view relative) const;
  std::string Linux(std::string_view relative) const;

  // Direct Linux access, for fixtures and for checking the bytes on disk.
  void Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  void MakeFolder(std::string_view relative) const;

private:
  std::string m_linux;
  std::string m_windows;
  std::string m_savedModule;
  std::string m_savedCurrent;
  std::string m_savedTemp;
  std::string m_savedHome;
};

// A fresh folder "<prefix>XXXXXX" below $TMPDIR (or /tmp), for what outlives one test (a station's
// tree for a whole program): its Linux path, or empty when it cannot be made. Not removed.
std::string MakeTempFolder(std::string_view prefix);

}  // namespace platform
