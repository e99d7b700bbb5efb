#pragma once
// The window's font file: read at run time, gzip-compressed or not (zlib tells), into the
// VGA font of platform/psf_font.
#include <string>

#include "platform/psf_font.hpp"

namespace kax {

// Reads a font file; errors are values: a message naming the file and what is wrong.
FontReading read_psf_file(const std::string& path);

}  // namespace kax
