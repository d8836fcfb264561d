#pragma once
// The column names the client expects in each answer of the broker information service, by
// function number, and how an answer's columns are matched to them.
#include <vector>

#include "mfc/Afx.h"

struct ServiceFieldList {
  WORD function;
  const char* const* names;
  int count;
};

extern const char* const g_OperatorFields[9];
extern const char* const g_OperatorMenuFields[10];
extern const char* const g_ServiceFields[9];
extern const char* const g_DepartOperatorFields[4];
extern const char* const g_DepartmentFields[10];
extern const char* const g_RankServiceFields[10];
extern const char* const g_UserServiceTreeFields[8];
extern const char* const g_UserFields[16];
extern const char* const g_RightFields[5];
extern const char* const g_ReservationFields[3];
extern const char* const g_ErrorFields[2];

// The list of a function, null when the client keeps no answer of it.
const ServiceFieldList* FindServiceFieldList(WORD function);

// Maps an answer's columns onto the list: columnOfField[i] is the answer column of the list's
// i-th name (-1 when absent). Names compare without case (GBK double bytes exactly); columns not
// listed are skipped. FALSE, with the mismatch text, unless every listed name was found.
BOOL MatchServiceFields(const ServiceFieldList& list, const std::vector<CString>& columns,
                        std::vector<int>& columnOfField, CString& error);
