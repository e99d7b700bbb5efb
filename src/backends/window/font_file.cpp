#include "backends/window/font_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace kax {

namespace {

// Far above any console font (512 glyphs of 32x32 and their table): a bound on what a
// damaged or hostile file can make the reader decompress.
constexpr std::size_t largest_font_file = 1 << 20;

FontReading failed(const std::string& path, const std::string& what) {
    return FontReading{std::nullopt, path + ": " + what};
}

struct GzClose {
    void operator()(gzFile file) const { gzclose_r(file); }
};
using GzFile = std::unique_ptr<std::remove_pointer_t<gzFile>, GzClose>;

}  // namespace

FontReading read_psf_file(const std::string& path) {
    // Opened without blocking and read only when it is a regular file: a FIFO or a device
    // at the font's path would hold the program before anything shows.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(path, std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(path, "not a regular file");
    }
    errno = 0;
    const GzFile file(gzdopen(fd, "rb"));
    if (!file) {
        const int error = errno;
        ::close(fd);
        return failed(path, error != 0 ? std::strerror(error) : "cannot be opened");
    }
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 16384> chunk;
    while (bytes.size() <= largest_font_file) {
        const int got = gzread(file.get(), chunk.data(), chunk.size());
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    if (bytes.size() > largest_font_file) return failed(path, "too large for a console font");
    int status = Z_OK;
    const char* message = gzerror(file.get(), &status);
    if (status == Z_ERRNO) return failed(path, std::strerror(errno));
    if (status != Z_OK) return failed(path, std::string("damaged compressed data: ") + message);
    return parse_psf(bytes, path);
}

}  // namespace kax
