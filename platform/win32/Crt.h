#pragma once
// The C run-time's file calls as the terminal uses them on Windows: Windows paths, text mode by
// default ("t"), where '\n' is written as CR LF, CR LF is read as '\n' and a Ctrl-Z byte ends the
// data. fopen opens through the layer and returns an ordinary FILE*, so fclose, fread, fwrite,
// fgets, fputs, fprintf, fscanf, fseek, ftell and feof are the C library's own.
// remove() and rename() stay the C library's (Linux paths): the terminal uses DeleteFile,
// MoveFile, _unlink or the CFile statics for its own files.
#include "win32/WinDef.h"

#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace platform {
// fopen's modes "r", "w", "a" with "+", "b"/"t"; NULL with errno and the last error on failure.
FILE* OpenCrtStream(const char* path, const char* mode);
// The same stream over an open file handle, which stays the caller's (CStdioFile uses it).
FILE* StreamOverHandle(HANDLE file, bool text, bool append);
}  // namespace platform

#define fopen(path, mode) ::platform::OpenCrtStream((path), (mode))
FILE* _fsopen(const char* path, const char* mode, int shflag);
typedef int errno_t;
errno_t fopen_s(FILE** stream, const char* path, const char* mode);

#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40

// Folder and file names.
int _access(const char* path, int mode);  // 0 exists, 2 writable, 4 readable, 6 both
int _mkdir(const char* dirname);
int _rmdir(const char* dirname);
int _unlink(const char* filename);
int _chdir(const char* dirname);
char* _getcwd(char* buffer, int maxlen);  // NULL buffer: allocated with malloc
char* _fullpath(char* absPath, const char* relPath, size_t maxLength);
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

// _stat: the C library's record, filled from a Windows path.
struct _stat : public stat {};
int _stat(const char* path, struct _stat* buffer);
#define _S_IFDIR S_IFDIR
#define _S_IFREG S_IFREG
#define _S_IREAD S_IRUSR
#define _S_IWRITE S_IWUSR

// Searches in the run-time's form.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20
typedef DWORD _fsize_t;
struct _finddata_t {
  unsigned attrib;
  time_t time_create;
  time_t time_access;
  time_t time_write;
  _fsize_t size;
  char name[MAX_PATH];
};
intptr_t _findfirst(const char* filespec, struct _finddata_t* fileinfo);  // -1 with errno ENOENT
int _findnext(intptr_t handle, struct _finddata_t* fileinfo);
int _findclose(intptr_t handle);
