/*
 * Builds the request texts of the information service, one row each. Every builder formats a field
 * count, the row count, the field names and the values as comma-separated text, then passes it
 * through Separate, which turns the commas into the wire's byte. The service number is not part of
 * the text; the caller gives it when it wraps the request. When a field is added, the count, the
 * name list, the format and the arguments must change together, since nothing here checks one
 * against the other.
 */
#include "info/service/RequestTexts.h"

namespace {

// A text's commas become the wire's separator; values are taken as they stand, so a comma inside
// one adds a field, as the service expects of its clients.
CString Separate(CString text) {
  text.Replace(",", "\x01");
  return text;
}

// A null pointer must not reach %s; as an empty text it still leaves its separator, so the number
// of values keeps matching the field count.
LPCSTR Text(LPCSTR value) { return value ? value : ""; }

}  // namespace

// Unlike the builders' results, this format keeps its commas and has line breaks after the counts,
// the names and the values; it carries no department.
const char kUserServiceTreePlainFormat[] = "2,1,\r\nvc_user_no,l_crc_zx,\r\n%s,%d,\r\n";

// The dates travel as texts, while kind and status are single characters.
CString BuildOperatorsRequest(LPCSTR operatorNo, int depart, char kind, LPCSTR dateFrom, LPCSTR dateTo, char status,
                              LPCSTR auditor, int auditorDepart) {
  CString text;
  text.Format("8,1,vc_operator_no,l_depart_no,c_operator_kind,l_registe_date_begin,l_registe_date_end,c_status,"
              "vc_audit_no,vc_audit_depart,%s,%d,%c,%s,%s,%c,%s,%d,",
              Text(operatorNo), depart, kind, Text(dateFrom), Text(dateTo), status, Text(auditor), auditorDepart);
  return Separate(text);
}

// Operator "1001" gives "1,1,vc_operator_no,1001," before the commas are replaced: one field, one
// row, the name, the value.
CString BuildOperatorMenusRequest(LPCSTR operatorNo) {
  CString text;
  text.Format("1,1,vc_operator_no,%s,", Text(operatorNo));
  return Separate(text);
}

CString BuildServicesRequest(int service, LPCSTR auditor, int auditorDepart) {
  CString text;
  text.Format("3,1,l_service_no,vc_audit_no,vc_audit_depart,%d,%s,%d,", service, Text(auditor), auditorDepart);
  return Separate(text);
}

// The values follow the order of the names, department first; the password goes into the text as
// given.
CString BuildOperatorLoginRequest(int depart, LPCSTR operatorNo, LPCSTR password) {
  CString text;
  text.Format("3,1,l_depart_no,vc_operator_no,vc_passwords,%d,%s,%s,", depart, Text(operatorNo), Text(password));
  return Separate(text);
}

CString BuildDepartmentsRequest(int company, int depart, LPCSTR branch, LPCSTR region, LPCSTR auditor,
                                int auditorDepart) {
  CString text;
  text.Format("6,1,l_company_no,l_depart_no,vc_branch_no,vc_region_no,vc_audit_no,vc_audit_depart,%d,%d,%s,%s,%s,%d,",
              company, depart, Text(branch), Text(region), Text(auditor), auditorDepart);
  return Separate(text);
}

// Four plain integers stand side by side here, so swapped arguments compile without complaint and
// land under the wrong field names.
CString BuildRankServicesRequest(int depart, int rank, int service, int title, LPCSTR auditor, int auditorDepart) {
  CString text;
  text.Format("6,1,l_depart_no,l_rank_no,l_service_no,l_title,vc_audit_no,vc_audit_depart,%d,%d,%d,%d,%s,%d,", depart,
              rank, service, title, Text(auditor), auditorDepart);
  return Separate(text);
}

// Three fields, with the department ahead of the two that the plain format has.
CString BuildUserServiceTreeRequest(int depart, LPCSTR user, int checksum) {
  CString text;
  text.Format("3,1,l_depart_no,vc_user_no,l_crc_zx,%d,%s,%d,", depart, Text(user), checksum);
  return Separate(text);
}

CString BuildUserRequest(LPCSTR user) {
  CString text;
  text.Format("1,1,vc_user_no,%s,", Text(user));
  return Separate(text);
}

// The function type is written as a decimal number, although its field name has the prefix of the
// character fields.
CString BuildRightsRequest(int funcType, LPCSTR operatorNo, int service, LPCSTR auditor, int auditorDepart) {
  CString text;
  text.Format("5,1,c_func_type,vc_operator_no,l_service_no,vc_audit_no,vc_audit_depart,%d,%s,%d,%s,%d,", funcType,
              Text(operatorNo), service, Text(auditor), auditorDepart);
  return Separate(text);
}

CString BuildActionRequest(int depart, LPCSTR user, int service, int action) {
  CString text;
  text.Format("4,1,l_depart_no,vc_user_no,l_service_no,l_action_in,%d,%s,%d,%d,", depart, Text(user), service, action);
  return Separate(text);
}

CString BuildInfoClickRequest(int item, LPCSTR sendDate, int service, LPCSTR title) {
  CString text;
  text.Format("4,1,l_index_no,l_send_date,l_service_no,vc_zx_title,%d,%s,%d,%s,", item, Text(sendDate), service,
              Text(title));
  return Separate(text);
}

// The advice text comes before the telephone number and mail address; in BuildReservationRequest
// the comments come after them.
CString BuildAdviceRequest(int depart, LPCSTR user, int service, LPCSTR advice, LPCSTR tel, LPCSTR mail, int action) {
  CString text;
  text.Format("7,1,l_depart_no,vc_user_no,l_service_no,vc_advice,vc_tel_no,vc_e_mail,l_action_in,%d,%s,%d,%s,%s,%s,%d,",
              depart, Text(user), service, Text(advice), Text(tel), Text(mail), action);
  return Separate(text);
}

CString BuildReservationRequest(int depart, LPCSTR user, int reservation, LPCSTR tel, LPCSTR mail, LPCSTR comments,
                                int action) {
  CString text;
  text.Format("7,1,l_depart_no,vc_user_no,l_reservation_no,vc_tel_no,vc_e_mail,vc_comments,l_action_in,%d,%s,%d,%s,%s,"
              "%s,%d,",
              depart, Text(user), reservation, Text(tel), Text(mail), Text(comments), action);
  return Separate(text);
}

// Reservation 7 gives "1,1,l_reservation_no,7," before the commas are replaced.
CString BuildReservationListRequest(int reservation) {
  CString text;
  text.Format("1,1,l_reservation_no,%d,", reservation);
  return Separate(text);
}
