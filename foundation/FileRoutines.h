#pragma once
// File checks and small file-system routines: the CRC of a downloaded file's range, folder paths,
// modification times.
#include <vector>

#include "mfc/Afx.h"

// Reads a whole file opened with the given access (others may read and write it meanwhile).
bool ReadWholeFile(LPCSTR path, std::vector<BYTE>& data, DWORD access = GENERIC_READ);

// Writes a file whole: the bytes go to a temporary file beside it (WHOLE_FILE_TEMP_SUFFIX) that is
// then renamed over it, so a kill, a full disk or a read-only folder leaves the old file or the new
// one, never part of one. FALSE with the last error set when the file was not replaced.
BOOL WriteFileWhole(LPCSTR path, const void* data, size_t size);
// The same for what was stored in memory; the memory file is emptied.
BOOL WriteFileWhole(LPCSTR path, CMemFile& memory);
#define WHOLE_FILE_TEMP_SUFFIX ".qvpart"
// Removes the temporary files of whole-file writes that a killed process left in the folder and
// its subfolders (`depth` levels down); the number removed.
int RemoveStaleWholeFileTemps(LPCSTR folder, int depth);

// CRC-32 (reflected 0xEDB88320) with initial value 0 and no final complement.
DWORD CrcUpdate(DWORD crc, const void* data, size_t length);
// CRC of the bytes from first to end as a text-mode read gives them (CR LF as LF, 0x1A ends the
// data). A first byte outside the file becomes 0, an end outside it the length; 0 for an empty
// range or a file that cannot be opened.
DWORD FileRangeCrc(LPCSTR path, LONG first, LONG end);
// A stored name stays inside its folder: no drive, no root, no "..".
bool IsSafeRelativeName(const CString& name);
// Creates every missing folder of the folder part of a path; -1 for an empty path, else 0.
int CreateFolderPath(LPCSTR path);
// Appends a backslash to a non-empty path without one; the buffer must have room.
char* AppendBackslash(char* path);
__time64_t GetFileModifiedTime(LPCSTR path);
// The time set, or 0 when the file's status cannot be read.
__time64_t SetFileModifiedTime(LPCSTR path, __time64_t t);
