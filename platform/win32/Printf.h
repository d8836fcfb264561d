#pragma once
// printf as the Windows C runtime of the system's day prints, used by CString::Format,
// _snprintf and wsprintf:
//  - "%l" is 32-bit (LONG), "%I64" / "%ll" 64-bit, "%I" pointer-sized, "%h" 16-bit;
//  - floating point is taken to 17 significant digits, then rounded half away from zero on
//    that decimal text ("%.2f" of 0.125 is "0.13", of 2.675 is "2.67"); digits past the 17th
//    are zeros; exponents have at least three digits ("1.5e+003"); infinities and NaNs print
//    as "1.#INF", "-1.#IND", "1.#QNAN" with the runtime's digit rounding ("%.2f" gives "1.#J");
//  - "%s" of a null pointer prints "(null)"; "%S" / "%ls" take wide text;
//  - an unknown conversion prints its character; "%n" consumes its argument and writes nothing,
//    so a format that came from outside cannot write memory.
#include <cstdarg>
#include <string>

namespace platform {

enum class PrintfDialect {
  Crt,       // the C runtime's printf family
  WinUser,   // wsprintf: no floating point; "%f" prints "f" and consumes nothing
};

void AppendFormatV(std::string& out, const char* format, va_list args,
                   PrintfDialect dialect = PrintfDialect::Crt);
std::string FormatV(const char* format, va_list args);
std::string Format(const char* format, ...);

// One value in the runtime's "%.*f" form: half away from zero on its 17-digit decimal text.
std::string FormatFixed(double value, int decimals);

}  // namespace platform
