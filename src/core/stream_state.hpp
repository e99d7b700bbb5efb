#pragma once
// The record of the redirected streams and the printer echo. Its operations are
// console/streams'.
namespace kax {

struct StreamState {
    bool input_redirected = false;       // standard input is not the console
    bool output_redirected = false;      // standard output is not the console
    int stream_column = 1;               // the fit rule's column while output is redirected
    bool after_carriage_return = false;  // the last byte read from standard input was CR
    bool printer_echo = false;           // printed bytes also go to the printer
};

}  // namespace kax
