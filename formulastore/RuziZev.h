#pragma once
// The formula library "RuziZev.dll": its exports, registered so that LoadLibrary finds it by name.
//
// TevOpenExpress(mode, request) answers:
// - mode 0 with a record {int 1024; HWND owner}: the formula tree as a child of the owner.
// - a FormulaSelectInfo {first, second, request code, third, fourth} by its code:
//   0x600 (mode 5) keyboard wizard: first the typed text, second the 44-byte placement block
//     (owner rectangle, 16-bit flags), fourth the owner window;
//   0x500 page hot key: first a {CString hot key; CString page name; ...} entry; without an entry,
//     second points to {int, int, CPtrArray* of KeyboardOrderEntry} (keyboard-wizard order);
//   0x401 formula tree, owner fourth;
//   0x910 with second -> FormulaImportRecord: code 0x8011 imports a formula pack file, 18 opens the
//     named formula in the editor;
//   0x7xx, 0x801, 0x900-0x960, 0xB00, 0xD00, 0xE00: the chooser; with an out slot (second) and a
//     0x8xx code it runs modally and puts the chosen CExpression* into the slot; otherwise it is
//     modeless and answers its owner (fourth, else the main window) with "Compile Data"
//     (command, CExpression*), the command negated on cancel;
//   0x2000: the common indicators changed; the store is written.
// The program's maps are filled by TevOpenCompile(main window, 0, 2); TevOpenCompile(window, 0, 0)
// opens the editor.
#include "mfc/Afx.h"

class CFormulaNameMap;

namespace ruzizev {

#pragma pack(push, 4)
struct FormulaImportRecord {
  LPCSTR text;  // a pack file path (code 0x8011) or a formula name (code 18)
  int code;
  int reserved;
};
#pragma pack(pop)

// The record request 0x500 points to when it carries the keyboard-wizard order.
struct KeyboardOrderRecord {
  int reserved1;
  int reserved2;
  CPtrArray* entries;  // KeyboardOrderEntry*
};

struct KeyboardOrderEntry {
  int firstIndex;
  int count;
  void* stocks;
  WORD marketType;
};

// The library's formula map (the store), null before the library started.
CFormulaNameMap* GetStoreMap();
// Forgets the started state, for tests: the maps are left to their owners.
void ResetLibraryForTests();

}  // namespace ruzizev

// Makes "RuziZev.dll" loadable by name.
void RegisterRuziZevDll();
