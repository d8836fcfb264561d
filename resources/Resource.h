#pragma once
// Ids of the program's resources that the windows load by number.
#include <cstddef>

enum : unsigned {
  IDD_CATCH_SCREEN = 9,       // screen capture
  IDD_SYSTEM_SET = 294,       // basic options page
  IDD_FLOAT_WND = 465,        // real-time commentary window
  IDD_VERINFO_PICTURE = 7108, // About as a full picture
  IDD_PROMPT = 10015,         // notice pop-up
  IDD_MEMO_BROWSE = 10093,    // memo book browser
  IDD_SET_LINE_STYLE = 10098, // pen style and width of a colour entry
  IDD_PREVIEW_BAR = 26100,    // print preview bar
  IDD_VERINFO = 26106,        // About with the module versions
  IDD_FOLDER_HOOK = 26114,    // folder chooser
};

enum : int {
  IDC_LINE_STYLE = 1001,
  IDC_LINE_WIDTH = 1002,
  IDC_FLOAT_LIST = 1001,
  IDC_CAPTURE_OK = 1006,
  IDC_MEMO_TIME_LABEL = 2000,
  IDC_MEMO_SUBJECT = 2001,
  IDC_PROMPT_TEXT = 1309,
  IDC_PROMPT_SAVE = 10060,
  IDC_CAPTURE_TIP = 10036,
  IDC_CAPTURE_TITLE = 10037,
  IDC_CAPTURE_SOURCE = 10038,
  IDC_MEMO_LIST = 10158,
  IDC_CAPTURE_PROMPT = 10186,
  IDC_MEMO_DELETE = 10190,
  IDC_MEMO_NEW = 10191,
  IDC_MEMO_PREVIOUS = 10193,
  IDC_MEMO_NEXT = 10194,
  IDC_MEMO_SAVE = 10241,
  IDC_MEMO_DATE = 10259,
  IDC_MEMO_CONTENT = 10260,
  IDC_MEMO_MORE = 10261,
  IDC_MEMO_BOOKS = 10264,
  IDC_MEMO_AUTOSAVE = 10265,
  IDC_PRINT_TITLE = 26101,
  IDC_PRINT_LEFT = 26102,
  IDC_PRINT_TOP = 26103,
  IDC_PRINT_RIGHT = 26104,
  IDC_PRINT_BOTTOM = 26105,
  IDC_VERINFO_LIST = 26107,
  IDC_VERINFO_PRODUCT = 26108,
  IDC_VERINFO_NOTICE = 26109,
  IDC_VERINFO_EMAIL = 26110,
  IDC_VERINFO_WEB = 26111,
  IDC_VERINFO_HEADING = 26112,
  IDC_FOLDER_TREE = 26115,
  IDC_FOLDER_PATH = 26116,
};

namespace resources {

// Makes the program's dialog templates (and their initial control data) known to the layer.
// Only pointers are stored, so it costs next to nothing at start-up; calling again is harmless.
void RegisterProgramResources();

}  // namespace resources

namespace platform {
struct DialogTemplate;
}
namespace resources {
// The registered dialog templates, for checks over all of them.
const platform::DialogTemplate* ProgramDialogTemplates(size_t* count);
}  // namespace resources
