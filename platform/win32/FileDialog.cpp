// The open and save dialogs. The name box takes a name (relative to the folder shown), a folder
// (which it opens), a pattern (which filters the list) or a full path; the chosen path goes back
// through the caller's buffer, which must hold it whole.
#include "win32/CommDlg.h"

#include <atomic>
#include <string>
#include <vector>

#include "win32/Paths.h"
#include "win32/CommonDialogState.h"
#include "win32/Windows.h"

namespace {

// One value for the whole process, not one per thread: Run clears it when a dialog starts,
// failures set it, and reading it does not reset it.
std::atomic<DWORD> g_lastError{0};

struct Filter {
  std::string text;
  std::string patterns;  // "*.txt;*.csv"
};

struct FileState {
  // The caller's structure, not owned; Finish writes the chosen path, offsets and filter index
  // straight into it.
  OPENFILENAME* ofn;
  bool save;
  // The closing backslash matters: names are appended to this directly, and the up button cuts
  // exactly one character before looking for the parent.
  std::string folder;  // full Windows path, ending with '\'
  std::vector<Filter> filters;
  // Set by Accept before it refills the list, it stays in force when other folders are opened,
  // until a file type is picked.
  std::string pattern;  // a typed pattern, in place of the filter's while set
  // Entry i must describe line i of the list box, because selections are looked up here by index.
  std::vector<std::pair<bool, std::string>> entries;  // (is folder, name) in list order
  bool done = false;
};

const char kFileStateProp[] = "QvFileDialog";

// The input is a run of zero-terminated strings in pairs, closed by an empty one. For
// "Text\0*.txt\0\0", p moves 5 bytes to the pattern, then 6 to the empty string that ends the
// walk. A text with an empty pattern also ends it and is not kept.
std::vector<Filter> ReadFilters(LPCSTR p) {
  std::vector<Filter> out;
  if (p == nullptr) return out;
  // Bounded walk: pairs until an empty text, at most a few hundred.
  while (*p && out.size() < 256) {
    Filter f;
    f.text = p;
    p += f.text.size() + 1;
    f.patterns = p;
    if (f.patterns.empty()) break;
    p += f.patterns.size() + 1;
    out.push_back(std::move(f));
  }
  return out;
}

// Tries each piece between semicolons. For "*.txt; *.csv" the first piece ends at 5, the next
// starts at 6 and loses its leading space. Empty pieces are skipped, while a wholly empty list
// lets every name through.
bool MatchesAny(const std::string& patterns, const std::string& name) {
  if (patterns.empty()) return true;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string one = patterns.substr(start, end - start);
    while (!one.empty() && one.front() == ' ') one.erase(0, 1);
    if (!one.empty() && platform::MatchesWildcard(one, name)) return true;
    // For the last piece end is the string's size, so start goes one past it and the loop stops.
    start = end + 1;
  }
  return false;
}

std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

bool IsFolder(const std::string& path) {
  DWORD a = GetFileAttributes(path.c_str());
  // The failure value has all bits set, the folder bit included, so it must be ruled out before
  // that bit is tested.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A typed pattern wins over the selected filter. With no selection the combo box answers a
// negative index, and everything is listed.
std::string ActivePatterns(HWND dlg, FileState* st) {
  if (!st->pattern.empty()) return st->pattern;
  int sel = (int)SendDlgItemMessage(dlg, kFileDlgType, CB_GETCURSEL, 0, 0);
  if (sel >= 0 && sel < (int)st->filters.size()) return st->filters[sel].patterns;
  return "*.*";
}

// Rebuilds the list box and st->entries together from the current folder. Folders are shown
// whatever the pattern, so the user can still move about. If the search fails, both are left
// empty.
void Refill(HWND dlg, FileState* st) {
  SetDlgItemText(dlg, kFileDlgFolder, st->folder.c_str());
  HWND list = GetDlgItem(dlg, kFileDlgList);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  st->entries.clear();
  std::vector<std::string> files;
  std::string patterns = ActivePatterns(dlg, st);
  WIN32_FIND_DATA fd;
  // Searches for "*" and filters afterwards, since there may be several patterns and folders must
  // not be filtered at all.
  HANDLE h = FindFirstFile((st->folder + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        st->entries.push_back({true, name});
      else if (MatchesAny(patterns, name))
        files.push_back(name);
    } while (FindNextFile(h, &fd));
    FindClose(h);
  }
  // Files were held back so that they follow all folders; each group keeps the order the search
  // gave.
  for (std::string& f : files) st->entries.push_back({false, std::move(f)});
  for (auto& [dir, name] : st->entries) {
    std::string line = dir ? "[" + name + "]" : name;
    // The line number must equal the entry's index, which holds because the list box is created
    // without a sorting style.
    SendMessage(list, LB_ADDSTRING, 0, (LPARAM)line.c_str());
  }
}

// Does not check that the folder exists; a typed path must pass IsFolder before it gets here.
void OpenFolder(HWND dlg, FileState* st, const std::string& full) {
  st->folder = WithBackslash(full);
  Refill(dlg, st);
}

// Whether `text` names a path of its own: a drive, a root or a share.
bool IsAbsolute(const std::string& text) {
  return (text.size() >= 2 && text[1] == ':') || (!text.empty() && (text[0] == '\\' || text[0] == '/'));
}

std::string DefaultExtension(const FileState* st) {
  // "*.bmp" and ".bmp" are taken as "bmp".
  std::string ext = st->ofn->lpstrDefExt ? st->ofn->lpstrDefExt : "";
  while (!ext.empty() && (ext[0] == '*' || ext[0] == '.')) ext.erase(0, 1);
  // A list such as "*.txt;*.csv" is by now "txt;*.csv"; it names no single extension, so none is
  // added.
  if (ext.find_first_of("*?;") != std::string::npos) ext.clear();
  return ext;
}

// Writes the result to the caller's structure and ends the dialog. Run has already made sure that
// lpstrFile is not null and nMaxFile is not zero, so the size test is all the copy needs.
bool Finish(HWND dlg, FileState* st, const std::string& path) {
  OPENFILENAME* ofn = st->ofn;
  size_t need = path.size() + 1;
  if (need > ofn->nMaxFile) {
    // The first two bytes tell the size needed, as Windows does.
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      // Low byte first: a need of 300 (0x12C), terminator included, is stored as 0x2C, 0x01.
      ofn->lpstrFile[0] = (char)(need & 0xFF);
      ofn->lpstrFile[1] = (char)((need >> 8) & 0xFF);
    }
    g_lastError = FNERR_BUFFERTOOSMALL;
    // Closing as cancelled makes Run return FALSE; the error set above is what tells this from a
    // real cancel.
    EndDialog(dlg, IDCANCEL);
    return true;
  }
  memcpy(ofn->lpstrFile, path.c_str(), need);
  size_t nameAt = platform::FileNameOffset(path);
  ofn->nFileOffset = (WORD)nameAt;
  size_t dot = path.rfind('.');
  // A dot in a folder name does not count: "C:\a.b\notes" has its dot at 4 but its name at 7, so
  // the offset is 12, the terminator. "C:\x.txt" gives 5, and a path ending in a dot gives 0.
  if (dot == std::string::npos || dot < nameAt) ofn->nFileExtension = (WORD)path.size();
  else if (dot + 1 == path.size()) ofn->nFileExtension = 0;
  else ofn->nFileExtension = (WORD)(dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::string title = path.substr(nameAt);
    // Unlike the path, a title that is too long is cut to fit and raises no error.
    if (title.size() >= ofn->nMaxFileTitle) title.resize(ofn->nMaxFileTitle - 1);
    memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
  }
  int sel = (int)SendDlgItemMessage(dlg, kFileDlgType, CB_GETCURSEL, 0, 0);
  // The caller's index counts from 1, the combo box from 0.
  if (sel >= 0) ofn->nFilterIndex = (DWORD)sel + 1;
  // Uses the folder Accept stored just before the call, so that assignment has to come first.
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) platform::SetCurrentDirectoryPath(st->folder);
  EndDialog(dlg, IDOK);
  return true;
}

std::string Caption(const FileState* st) {
  if (st->ofn->lpstrTitle) return st->ofn->lpstrTitle;
  return st->save ? "另存为" : "打开";
}

// The name box's text (or the selected list line) decides: open a folder, filter, or choose.
void Accept(HWND dlg, FileState* st) {
  char buf[MAX_PATH * 2] = {};
  GetDlgItemText(dlg, kFileDlgName, buf, sizeof buf);
  std::string text = buf;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  // Quotes are removed only as a pair; the size test keeps a lone quote from counting as both
  // ends.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  // With nothing typed, the selected line decides: a folder is opened at once, while a file name
  // goes through the same checks as typed text.
  if (text.empty()) {
    int sel = (int)SendDlgItemMessage(dlg, kFileDlgList, LB_GETCURSEL, 0, 0);
    if (sel < 0 || sel >= (int)st->entries.size()) return;
    if (st->entries[sel].first) {
      OpenFolder(dlg, st, st->folder + st->entries[sel].second);
      return;
    }
    text = st->entries[sel].second;
  }
  std::string joined = IsAbsolute(text) ? text : st->folder + text;
  std::string full;
  DWORD err = 0;
  // As with the other refusals below, a message is shown and the dialog stays open for another
  // try.
  if (!platform::FullWindowsPath(joined, full, err)) {
    std::string msg = text + "\r\n文件名无效。";
    MessageBox(dlg, msg.c_str(), Caption(st).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  size_t nameAt = platform::FileNameOffset(full);
  std::string name = full.substr(nameAt);
  if (name.find_first_of("*?") != std::string::npos) {
    // A pattern: its folder is opened and its names shown.
    std::string folder = full.substr(0, nameAt);
    if (!IsFolder(folder)) {
      MessageBox(dlg, (folder + "\r\n路径不存在。").c_str(), Caption(st).c_str(), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    // Must be set before OpenFolder, whose refill reads it through ActivePatterns.
    st->pattern = name;
    OpenFolder(dlg, st, folder);
    SetDlgItemText(dlg, kFileDlgName, name.c_str());
    return;
  }
  // The name is empty when the text ends in a separator, so it can only have meant a folder.
  if (name.empty() || IsFolder(full)) {
    if (!IsFolder(full)) {
      MessageBox(dlg, (full + "\r\n路径不存在。").c_str(), Caption(st).c_str(), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    OpenFolder(dlg, st, full);
    SetDlgItemText(dlg, kFileDlgName, "");
    return;
  }
  std::string ext = DefaultExtension(st);
  // With "txt" as default, "notes" becomes "notes.txt" but "notes.old" stays. This comes before
  // the existence check so that the prompts speak of the path really returned; nameAt stays valid
  // because only the end grows.
  if (!ext.empty() && name.find('.') == std::string::npos) full += "." + ext;
  std::string folder = full.substr(0, nameAt);
  DWORD flags = st->ofn->Flags;
  bool exists = GetFileAttributes(full.c_str()) != INVALID_FILE_ATTRIBUTES;
  // Saving always needs an existing folder; opening needs one only if the caller's flags ask for
  // it.
  if (!IsFolder(folder) && (st->save || (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)))) {
    MessageBox(dlg, (folder + "\r\n路径不存在。\r\n请检查路径是否正确。").c_str(), Caption(st).c_str(),
               MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // With neither flag set, a missing file is accepted without a word. Answering yes to the prompt
  // only lets the path through; creating the file is left to the caller.
  if (!st->save && !exists) {
    if (flags & OFN_FILEMUSTEXIST) {
      MessageBox(dlg, (full + "\r\n找不到文件。\r\n请检查文件名是否正确。").c_str(), Caption(st).c_str(),
                 MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if ((flags & OFN_CREATEPROMPT) &&
        MessageBox(dlg, (full + "\r\n该文件不存在。\r\n要创建吗？").c_str(), Caption(st).c_str(),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
  }
  // The second button, No, is the default, so a hasty Enter does not agree to the replacement.
  if (st->save && exists && (flags & OFN_OVERWRITEPROMPT) &&
      MessageBox(dlg, (full + " 已存在。\r\n要替换它吗？").c_str(), Caption(st).c_str(),
                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return;
  st->folder = full.substr(0, nameAt);
  Finish(dlg, st, full);
}

INT_PTR Command(HWND dlg, FileState* st, int id, int code) {
  switch (id) {
    case IDOK: Accept(dlg, st); return TRUE;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    // From "C:\a\b\" the last backslash is dropped, "b" is found at 5, and "C:\a\" is opened.
    // Where no separate last name is found, the folder stays as it is.
    case kFileDlgUp: {
      std::string up = st->folder.substr(0, st->folder.size() - 1);
      size_t at = platform::FileNameOffset(up);
      if (at > 0 && at < up.size()) OpenFolder(dlg, st, up.substr(0, at));
      return TRUE;
    }
    case kFileDlgType:
      if (code == CBN_SELCHANGE) {
        // Without this the typed pattern would go on overriding the type just chosen.
        st->pattern.clear();
        Refill(dlg, st);
      }
      return TRUE;
    case kFileDlgList: {
      int sel = (int)SendDlgItemMessage(dlg, kFileDlgList, LB_GETCURSEL, 0, 0);
      if (sel < 0 || sel >= (int)st->entries.size()) return TRUE;
      // These refer into st->entries, which a refill clears, so neither may be used after
      // OpenFolder or Accept.
      const auto& [dir, name] = st->entries[sel];
      // Clicking a folder leaves the name box alone; if the box is empty, OK then opens that
      // folder.
      if (code == LBN_SELCHANGE && !dir) SetDlgItemText(dlg, kFileDlgName, name.c_str());
      if (code == LBN_DBLCLK) {
        if (dir) {
          OpenFolder(dlg, st, st->folder + std::string(name));
        } else {
          SetDlgItemText(dlg, kFileDlgName, name.c_str());
          // Goes through the name box so that a double click meets the same checks and prompts as
          // typed text.
          Accept(dlg, st);
        }
      }
      return TRUE;
    }
  }
  return FALSE;
}

INT_PTR CALLBACK FileProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = platform::CommonDialogState<FileState>(dlg, msg, lp, kFileStateProp);
  if (msg == WM_INITDIALOG) {
    SetWindowText(dlg, Caption(st).c_str());
    HWND type = GetDlgItem(dlg, kFileDlgType);
    for (const Filter& f : st->filters) SendMessage(type, CB_ADDSTRING, 0, (LPARAM)f.text.c_str());
    DWORD index = st->ofn->nFilterIndex ? st->ofn->nFilterIndex : 1;
    // Index 0 counts as 1, and an index past the last filter falls back to the first. The
    // selection must be made before Refill, which takes its patterns from it.
    if (!st->filters.empty()) SendMessage(type, CB_SETCURSEL, index <= st->filters.size() ? index - 1 : 0, 0);
    Refill(dlg, st);
    std::string start = st->ofn->lpstrFile ? st->ofn->lpstrFile : "";
    // Only the name part is shown; StartFolder has already used the folder part.
    SetDlgItemText(dlg, kFileDlgName, start.substr(platform::FileNameOffset(start)).c_str());
    SetFocus(GetDlgItem(dlg, kFileDlgName));
    // The hook runs once the controls are filled, so it can change them, and it gets the caller's
    // structure, not the internal state, as its parameter.
    platform::CommonDialogHook((st->ofn->Flags & OFN_ENABLEHOOK) != 0, st->ofn->lpfnHook, dlg, msg, wp, (LPARAM)st->ofn);
    // FALSE tells the dialog manager to keep the focus set above instead of choosing a control
    // itself.
    return FALSE;
  }
  // Windows sends some messages before WM_INITDIALOG, when there is no state yet.
  if (st == nullptr) return FALSE;
  // A nonzero answer from the hook ends the handling here, so it can take over even OK and Cancel.
  if (platform::CommonDialogHook((st->ofn->Flags & OFN_ENABLEHOOK) != 0, st->ofn->lpfnHook, dlg, msg, wp, lp)) return TRUE;
  switch (msg) {
    case WM_COMMAND: return Command(dlg, st, LOWORD(wp), HIWORD(wp));
  }
  return FALSE;
}

// Tries the folder part of the caller's file name, then the initial folder, then the current
// directory. The first two count only if they exist, so a stale path falls through to the next
// choice.
std::string StartFolder(const OPENFILENAME* ofn) {
  std::string full;
  DWORD err = 0;
  std::string file = ofn->lpstrFile ? ofn->lpstrFile : "";
  size_t at = platform::FileNameOffset(file);
  if (at > 0 && platform::FullWindowsPath(file.substr(0, at), full, err) && IsFolder(full)) return WithBackslash(full);
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir && platform::FullWindowsPath(ofn->lpstrInitialDir, full, err) &&
      IsFolder(full))
    return WithBackslash(full);
  return WithBackslash(platform::CurrentDirectory());
}

// Checks the structure, builds the template and shows the dialog modally. The state, items and
// template can live on the stack because the call returns only after the dialog has closed.
BOOL Run(LPOPENFILENAME ofn, bool save) {
  // Cleared first, so that FALSE with error 0 means the user cancelled.
  g_lastError = 0;
  // Callers built with the shorter, older layouts of the structure are accepted as well.
  if (ofn == nullptr || (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400 && ofn->lStructSize != OPENFILENAME_SIZE_FULL &&
                         ofn->lStructSize != sizeof(OPENFILENAME))) {
    g_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    g_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  platform::RegisterControlClasses();
  FileState st{};
  st.ofn = ofn;
  st.save = save;
  st.filters = ReadFilters(ofn->lpstrFilter);
  st.folder = StartFolder(ofn);
  // Keep the caller's name readable even when the buffer holds no terminator.
  ofn->lpstrFile[ofn->nMaxFile - 1] = '\0';
  std::vector<platform::DialogItem> items = {
      {WC_STATIC, -1, 6, 8, 46, 8, SS_LEFT, save ? "保存在(&I):" : "查找范围(&I):"},
      {WC_STATIC, kFileDlgFolder, 54, 8, 180, 8, SS_LEFT | SS_NOPREFIX, ""},
      {WC_BUTTON, kFileDlgUp, 238, 5, 40, 14, WS_TABSTOP, "上一级"},
      {WC_LISTBOX, kFileDlgList, 6, 24, 272, 100, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
      {WC_STATIC, -1, 6, 132, 50, 8, SS_LEFT, "文件名(&N):"},
      {WC_EDIT, kFileDlgName, 60, 130, 160, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
      {WC_BUTTON, IDOK, 228, 129, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, save ? "保存(&S)" : "打开(&O)"},
      {WC_STATIC, -1, 6, 150, 50, 8, SS_LEFT, "文件类型(&T):"},
      {WC_COMBOBOX, kFileDlgType, 60, 148, 160, 80, CBS_DROPDOWNLIST | WS_TABSTOP, ""},
      {WC_BUTTON, IDCANCEL, 228, 147, 50, 14, WS_TABSTOP, "取消"},
  };
  platform::DialogTemplate templ{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 284, 168,
                                 save ? "另存为" : "打开", items.data(), (int)items.size()};
  return DialogBoxIndirectParam(nullptr, &templ, ofn->hwndOwner, FileProc, (LPARAM)&st) == IDOK;
}

}  // namespace

namespace platform {
// Lets code elsewhere report through the same value that CommDlgExtendedError returns.
void SetCommDlgError(DWORD error) { g_lastError = error; }
}  // namespace platform

DWORD CommDlgExtendedError() { return g_lastError; }

BOOL GetOpenFileNameA(LPOPENFILENAME ofn) { return Run(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAME ofn) { return Run(ofn, true); }
