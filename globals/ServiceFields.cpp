/*
 * Holds the column names expected in the service's answers and matches a received answer against
 * them. FindServiceFieldList turns a function number into its list, and MatchServiceFields then
 * finds where each listed name stands among the answer's columns. The caller reads values through
 * the resulting index table, so the service may reorder its columns or add new ones. A position in
 * a name array is therefore also an index into that table, and moving a name changes what existing
 * indexes mean.
 */
#include "globals/ServiceFields.h"

#include <cctype>

// The operators' passwords are the service's business: the client neither asks for nor keeps
// "vc_passwords", which the service's operator table also carries.
const char* const g_OperatorFields[9] = {"vc_operator_no", "vc_operator_name", "l_depart_no",
                                         "c_operator_kind", "c_status", "l_registe_date",
                                         "l_cancel_date", "l_login_times", "l_modipwd_date"};
const char* const g_OperatorMenuFields[10] = {"vc_operator_no", "vc_operator_name", "l_menu_id", "vc_menu_site",
                                              "vc_window_id", "vc_menu_caption", "vc_window_caption", "vc_layout",
                                              "l_help_context", "l_imageindex"};
const char* const g_ServiceFields[9] = {"l_service_no", "vc_service_site", "vc_service_name",
                                        "vc_service_type", "vc_service_content", "vc_send_time",
                                        "vc_sources", "vc_link", "l_color"};
const char* const g_DepartOperatorFields[4] = {"l_depart_no", "vc_operator_no", "vc_operator_name", "c_status"};
const char* const g_DepartmentFields[10] = {"l_company_no", "l_depart_no", "vc_branch_no", "vc_region_no",
                                            "vc_depart_name", "vc_manager", "vc_address", "vc_tel_no",
                                            "vc_summary", "l_realcellindex"};
const char* const g_RankServiceFields[10] = {"l_depart_no", "l_rank_no", "vc_rank_name", "l_service_no",
                                             "l_title", "vc_service_name", "vc_kind_link", "vc_service_site",
                                             "vc_service_type", "vc_service_content"};
const char* const g_UserServiceTreeFields[8] = {"l_service_no", "vc_service_site", "vc_service_name",
                                                "vc_service_type", "vc_service_content", "l_color",
                                                "l_crc_zx", "l_title"};
// The names are compared as spelled here, including "l_falg" and "l_zb_appliction"; respelling one
// changes which answer column it matches.
const char* const g_UserFields[16] = {"l_depart_no", "vc_user_no", "vc_user_name", "vc_depart_name",
                                      "l_open_star", "l_date_zx", "l_hq_depart", "l_getzx_count",
                                      "l_getzx_date", "vc_remind_info", "l_pass", "l_falg",
                                      "l_zb_appliction", "l_vip_appliction", "vc_rank_no", "vc_applicate_rank"};
const char* const g_RightFields[5] = {"c_func_type", "vc_operator_no", "l_service_no", "vc_operator_name",
                                      "vc_service_name"};
const char* const g_ReservationFields[3] = {"l_reservation_no", "vc_reservation_name", "vc_comments"};
// One list serves every function whose answer is only a result; nothing writes it.
const char* const g_ErrorFields[2] = {"error_no", "error_info"};

namespace {

// The count comes from sizeof, so the argument must be the array itself; a pointer would give a
// wrong count.
#define SERVICE_LIST(function, names) {function, names, (int)(sizeof names / sizeof names[0])}
// Function numbers are unique here, and their order does not matter to the search. Six functions
// share g_ErrorFields.
const ServiceFieldList kLists[] = {
    SERVICE_LIST(20003, g_OperatorFields),     SERVICE_LIST(20010, g_OperatorMenuFields),
    SERVICE_LIST(20018, g_ServiceFields),      SERVICE_LIST(20020, g_DepartOperatorFields),
    SERVICE_LIST(20027, g_DepartmentFields),   SERVICE_LIST(20037, g_RankServiceFields),
    SERVICE_LIST(20054, g_UserServiceTreeFields), SERVICE_LIST(20056, g_UserFields),
    SERVICE_LIST(20061, g_RightFields),        SERVICE_LIST(20105, g_ReservationFields),
    SERVICE_LIST(20030, g_ErrorFields),        SERVICE_LIST(20082, g_ErrorFields),
    SERVICE_LIST(20096, g_ErrorFields),        SERVICE_LIST(20098, g_ErrorFields),
    SERVICE_LIST(20100, g_ErrorFields),        SERVICE_LIST(20157, g_ErrorFields),
};
#undef SERVICE_LIST

// Equal but for the case of single-byte letters; a GBK pair compares as it stands.
bool SameName(const char* a, const char* b) {
  // The loop runs while both names have bytes left, so neither is read past its end.
  while (*a && *b) {
    const unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
    // A GBK trail byte may have the value of an ASCII letter. Folding its case would make two
    // different characters equal, such as the pairs B0 41 and B0 61, so a pair is compared exactly
    // and skipped whole.
    if (ca >= 0x81 && a[1]) {
      if (ca != cb || a[1] != b[1]) return false;
      a += 2, b += 2;
      continue;
    }
    if (tolower(ca) != tolower(cb)) return false;
    ++a, ++b;
  }
  // Equal only if both names ended together; a name that is merely the beginning of the other
  // fails here.
  return *a == *b;
}

}  // namespace

// The result points into the static table and stays valid. Check it for null before passing it on,
// as MatchServiceFields takes a reference.
const ServiceFieldList* FindServiceFieldList(WORD function) {
  for (const ServiceFieldList& list : kLists)
    if (list.function == function) return &list;
  return nullptr;
}

// With g_ErrorFields and the columns "x", "ERROR_INFO", "error_no", "x" is skipped and
// columnOfField becomes {2, 1}, so the match succeeds. After FALSE the table may be partly filled;
// after TRUE error is unchanged.
BOOL MatchServiceFields(const ServiceFieldList& list, const std::vector<CString>& columns,
                        std::vector<int>& columnOfField, CString& error) {
  columnOfField.assign(list.count, -1);
  int matched = 0;
  for (int c = 0; c < (int)columns.size(); ++c)
    for (int f = 0; f < list.count; ++f) {
      if (!SameName(columns[c], list.names[f])) continue;
      // A column named twice keeps its first place.
      if (columnOfField[f] == -1) columnOfField[f] = c, ++matched;
      break;
    }
  // Matched rises only when a name gets its first column, so repeated columns cannot make up for a
  // missing name.
  if (matched == list.count) return TRUE;
  error = "返回表结构,和内部存储表格不匹配";
  return FALSE;
}
