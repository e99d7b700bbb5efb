#pragma once
// The one line a program writes on standard error when it cannot start or go on, or when
// output it made was refused: "kax: cannot start: No such device or address". Every such
// line of both programs is written here, with the name main gave.
#include <string_view>

namespace kax {

// Called by main before anything can fail; a string that lives as long as the program.
void name_reports(std::string_view program);
// The name given (the invocation's name until one is).
std::string_view reported_program();

// "<program>: <text>" and a line end, with one write.
void report_line(std::string_view text);
// "<program>: <what>: <the system's reason for the errno>".
void report_failure(std::string_view what, int error);
// Standard output refused what was written, for the errno: named, unless its reader has
// gone (EPIPE), which needs no word.
void report_lost_output(int error);

}  // namespace kax
