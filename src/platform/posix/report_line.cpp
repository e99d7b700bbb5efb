/*
 * Builds the whole report line in memory and hands it to write_all in one call, so its parts are
 * not written separately; failures first gain the text of their error number, then take the same
 * path.
 */
#include "platform/posix/report_line.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/write_all.hpp"

namespace kax {

namespace {

struct ReportState {
    std::string_view program;  // empty until main names it
};

ReportState reports;

}  // namespace

void name_reports(std::string_view program) {
    reports.program = program;
}

std::string_view reported_program() {
    return reports.program.empty() ? std::string_view(program_invocation_short_name)
                                   : reports.program;
}

void report_line(std::string_view text) {
    std::string line(reported_program());
    line += ": ";
    line += text;
    line += '\n';
    write_all(STDERR_FILENO, line);  // refused or not, the exit status tells
}

void report_failure(std::string_view what, int error) {
    // The error number arrives as an argument, because building this string could change errno.
    std::string text(what);
    text += ": ";
    text += std::strerror(error);
    report_line(text);
}

void report_lost_output(int error) {
    if (error != EPIPE) report_failure("standard output", error);
}

}  // namespace kax
