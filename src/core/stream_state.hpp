#pragma once
// The record of the redirected streams and the printer echo. Its operations are
// console/streams'.
#include "text/line_ends.hpp"

namespace kax {

struct StreamState {
    bool input_redirected = false;   // standard input is not the console
    bool output_redirected = false;  // standard output is not the console
    int stream_column = 1;           // the fit rule's column while output is redirected
    LineEnds line_ends;              // of the bytes read from standard input
    bool printer_echo = false;       // printed bytes also go to the printer
};

}  // namespace kax
