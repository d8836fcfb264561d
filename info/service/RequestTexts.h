#pragma once
// The one-row request tables of the broker information service, one builder per function: the
// field count, the row count 1, the field names, then the values, each followed by a separator.
// Every comma of the finished text, values included, goes out as the byte 0x01.
#include "mfc/Afx.h"

enum : WORD {
  SERVICE_OPERATORS = 20003,
  SERVICE_OPERATOR_MENUS = 20010,
  SERVICE_SERVICES = 20018,
  SERVICE_OPERATOR_LOGIN = 20020,
  SERVICE_DEPARTMENTS = 20027,
  SERVICE_RANK_SERVICES = 20037,
  SERVICE_USER_SERVICE_TREE = 20054,
  SERVICE_USER = 20056,
  SERVICE_RIGHTS = 20061,
  SERVICE_ACTION = 20082,
  SERVICE_INFO_CLICK = 20096,
  SERVICE_ADVICE = 20098,
  SERVICE_RESERVATION = 20100,
  SERVICE_RESERVATION_LIST = 20105,
};

CString BuildOperatorsRequest(LPCSTR operatorNo, int depart, char kind, LPCSTR dateFrom, LPCSTR dateTo, char status,
                              LPCSTR auditor, int auditorDepart);
CString BuildOperatorMenusRequest(LPCSTR operatorNo);
CString BuildServicesRequest(int service, LPCSTR auditor, int auditorDepart);
CString BuildOperatorLoginRequest(int depart, LPCSTR operatorNo, LPCSTR password);
CString BuildDepartmentsRequest(int company, int depart, LPCSTR branch, LPCSTR region, LPCSTR auditor,
                                int auditorDepart);
CString BuildRankServicesRequest(int depart, int rank, int service, int title, LPCSTR auditor, int auditorDepart);
CString BuildUserServiceTreeRequest(int depart, LPCSTR user, int checksum);
CString BuildUserRequest(LPCSTR user);
CString BuildRightsRequest(int funcType, LPCSTR operatorNo, int service, LPCSTR auditor, int auditorDepart);
CString BuildActionRequest(int depart, LPCSTR user, int service, int action);
CString BuildInfoClickRequest(int item, LPCSTR sendDate, int service, LPCSTR title);
CString BuildAdviceRequest(int depart, LPCSTR user, int service, LPCSTR advice, LPCSTR tel, LPCSTR mail, int action);
CString BuildReservationRequest(int depart, LPCSTR user, int reservation, LPCSTR tel, LPCSTR mail, LPCSTR comments,
                                int action);
CString BuildReservationListRequest(int reservation);

// The format of the page frame's plain information-tree request (user number, checksum).
extern const char kUserServiceTreePlainFormat[];
