/*
 * Starts a headless compositor in a temporary folder, sends it keys through a helper process and
 * reads window pixels back through command line tools. The folder ties the parts together: it is
 * the compositor's runtime folder, so the sockets appear there, and their names become the
 * environment given to the helper and the tools. An empty display_ marks a compositor that did not
 * come up, so running() is to be checked first. Keys go in as lines and come back as
 * acknowledgements; pictures go from sway's window tree through grim to an Image.
 */
#include "e2e/wayland_harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/detached_run.hpp"

namespace kax::test {

namespace {

// Bounds the exits too: output_of and the destructor wait this long for a program to end.
constexpr auto compositor_start_limit = std::chrono::seconds(10);
constexpr auto keys_answer_limit = std::chrono::seconds(5);
// Sway's own uid inside the user namespace it runs in as root.
constexpr char namespaced_user[] = "1000";

// A program's standard output, once it has ended.
std::string output_of(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
    ProgramRun run(arguments, {.environment = environment, .output_fd = pipe_fds[1]});
    ::close(pipe_fds[1]);
    std::string out;
    char buffer[65536];
    // Reading to the end comes before waiting for the exit: a program with more output than the
    // pipe holds would otherwise block in its write. The end arrives only because this process has
    // closed its own copy of the write end.
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    run.wait_exit(compositor_start_limit);
    return out;
}

// The first file in the folder whose name starts so and ends so.
std::string file_in(const std::string& dir, const std::string& starts, const std::string& ends) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Only sockets count, so the lock file that libwayland puts beside its socket, with the
        // same start of name, is not taken for it.
        if (name.starts_with(starts) && name.ends_with(ends) && entry.is_socket()) return name;
    }
    return {};
}

// The numbers of the JSON object that starts at `from`: x, y, width, height in that order.
std::vector<int> rect_at(const std::string& json, std::size_t from) {
    std::vector<int> numbers;
    const std::size_t end = json.find('}', from);
    for (const char* key : {"\"x\":", "\"y\":", "\"width\":", "\"height\":"}) {
        const std::size_t at = json.find(key, from);
        // A key found past the closing brace belongs to a later object, so the result is empty
        // rather than mixed.
        if (at == std::string::npos || at > end) return {};
        numbers.push_back(std::atoi(json.c_str() + at + std::strlen(key)));
    }
    return numbers;
}

// A binary PPM (P6) as grim writes it.
std::optional<Image> read_ppm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int width = 0, height = 0, most = 0;
    in >> magic >> width >> height >> most;
    // Exactly one whitespace byte separates the header from the pixels. After "P6\n2 1\n255\n" the
    // pixels start at byte 11, and a 2x1 picture needs 17 bytes in all.
    in.get();
    if (magic != "P6" || most != 255 || width <= 0 || height <= 0) return std::nullopt;
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    if (bytes.size() < start + static_cast<std::size_t>(width * height * 3)) return std::nullopt;
    Image image{width, height, {}};
    image.pixels.reserve(static_cast<std::size_t>(width * height));
    for (std::size_t i = start; i < start + static_cast<std::size_t>(width * height * 3); i += 3) {
        const auto byte = [&](std::size_t k) {
            return static_cast<uint32_t>(static_cast<uint8_t>(bytes[k]));
        };
        image.pixels.push_back(byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2));
    }
    return image;
}

// Reads a byte at a time, so that nothing after the awaited line is taken from the pipe. The limit
// covers the whole wait, not each byte; end of file gives false at once.
bool wait_for_line(int fd, const std::string& line, std::chrono::milliseconds within) {
    std::string got;
    const auto give_up = std::chrono::steady_clock::now() + within;
    while (got.find(line + "\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char c = 0;
        if (::read(fd, &c, 1) != 1) return false;
        got += c;
    }
    return true;
}

}  // namespace

Compositor::Compositor(const CompositorSetup& setup) {
    char dir[] = "/tmp/kax-wayland-XXXXXX";
    if (::mkdtemp(dir) == nullptr) return;
    dir_ = dir;
    const bool sway = setup.kind == CompositorKind::sway;
    const std::string size = std::to_string(setup.width) + "x" + std::to_string(setup.height);
    std::vector<std::string> arguments;
    if (::geteuid() == 0) {
        // unshare without --fork becomes the command it runs, so the destructor's SIGTERM reaches
        // the compositor itself.
        arguments = {"unshare", "--user", std::string("--map-user=") + namespaced_user,
                     std::string("--map-group=") + namespaced_user};
    }
    if (sway) {
        const std::string config = dir_ + "/config";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before sway reads it.
        std::ofstream(config) << "output HEADLESS-1 resolution " << size << " scale " << setup.scale
                              << "\n";
        arguments.insert(arguments.end(), {"sway", "-c", config});
    } else {
        arguments.insert(
            arguments.end(),
            {"weston", "--backend=headless-backend.so", "--socket=wayland-kax", "--idle-time=0",
             "--width=" + std::to_string(setup.width), "--height=" + std::to_string(setup.height)});
    }
    compositor_.emplace(
        arguments, ProgramStart{.environment = {"XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_,
                                                "WLR_BACKENDS=headless",
                                                "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
                                .unset = {"DISPLAY", "WAYLAND_DISPLAY"}});
    const bool up = wait_until(
        [&] {
            const std::string socket = file_in(dir_, "wayland-", "");
            if (socket.empty() || (sway && file_in(dir_, "sway-ipc.", ".sock").empty()))
                return false;
            display_ = socket;
            return true;
        },
        compositor_start_limit);
    if (!up) {
        display_.clear();
        return;
    }
    if (!sway) return;
    sway_ipc_ = dir_ + "/" + file_in(dir_, "sway-ipc.", ".sock");
    // The keyboard is there before any window starts: the seat has one from then on.
    int to_keys[2], from_keys[2];
    // Close-on-exec keeps programs started later from holding a copy of the write end, which would
    // keep the keyboard from seeing the end of its input.
    if (::pipe2(to_keys, O_CLOEXEC) != 0 || ::pipe2(from_keys, O_CLOEXEC) != 0) return;
    keys_.emplace(
        std::vector<std::string>{KAX_WAYLAND_KEYS, "se"},
        ProgramStart{
            .environment = environment(), .input_fd = to_keys[0], .output_fd = from_keys[1]});
    ::close(to_keys[0]);
    ::close(from_keys[1]);
    keys_in_ = to_keys[1];
    keys_out_ = from_keys[0];
    // The helper says "ok" once before it reads any line. Taking that one here keeps each later
    // "ok" paired with its own line in keys().
    if (!wait_for_line(keys_out_, "ok", keys_answer_limit)) display_.clear();
}

Compositor::~Compositor() {
    // The keyboard ends at the end of its input; the compositor at SIGTERM (or SIGKILL, as
    // the runs go, if it does not).
    if (keys_in_ >= 0) ::close(keys_in_);
    if (keys_) keys_->wait_exit(compositor_start_limit);
    if (keys_out_ >= 0) ::close(keys_out_);
    if (compositor_) {
        ::kill(compositor_->pid(), SIGTERM);
        compositor_->wait_exit(compositor_start_limit);
    }
    keys_.reset();
    compositor_.reset();
    // Last, once both runs are gone, since the compositor's sockets and configuration live here.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::vector<std::string> Compositor::environment() const {
    return {"XDG_RUNTIME_DIR=" + dir_, "WAYLAND_DISPLAY=" + display_, "HOME=" + dir_,
            "SWAYSOCK=" + sway_ipc_};
}

// The line must hold no line break: the helper answers each line, and a second "ok" would be taken
// as the next call's answer.
bool Compositor::keys(const std::string& line) {
    if (keys_in_ < 0) return false;
    const std::string sent = line + "\n";
    if (::write(keys_in_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) {
        return false;
    }
    return wait_for_line(keys_out_, "ok", keys_answer_limit);
}

std::optional<Image> Compositor::window_image(const std::string& app_id) const {
    std::string tree = output_of({"swaymsg", "-r", "-t", "get_tree"}, environment());
    // The searches below are for text without spaces. Spaces inside strings go too, so an app_id
    // containing one is not found.
    std::erase_if(tree, [](char c) { return c == ' ' || c == '\n'; });
    const std::size_t view = tree.find("\"app_id\":\"" + app_id + "\"");
    if (view == std::string::npos) return std::nullopt;
    // A node's rectangles stand before its app_id in sway's output, hence the search backwards.
    // The opening quote in the pattern keeps "window_rect" from matching as "rect".
    const std::size_t rect = tree.rfind("\"rect\":{", view);
    const std::size_t inner = tree.rfind("\"window_rect\":{", view);
    if (rect == std::string::npos || inner == std::string::npos || inner < rect)
        return std::nullopt;
    const std::vector<int> r = rect_at(tree, rect);
    const std::vector<int> w = rect_at(tree, inner);
    if (r.size() != 4 || w.size() != 4 || w[2] <= 0 || w[3] <= 0) return std::nullopt;
    // window_rect is relative to rect: a rect at 100,50 with a window_rect at 2,20 of 400x300
    // gives "102,70 400x300".
    const std::string geometry = std::to_string(r[0] + w[0]) + "," + std::to_string(r[1] + w[1]) +
                                 " " + std::to_string(w[2]) + "x" + std::to_string(w[3]);
    return read_ppm(output_of({"grim", "-t", "ppm", "-g", geometry, "-"}, environment()));
}

bool Compositor::close_focused() {
    // True means that sway accepted the command; the window may still be open.
    return output_of({"swaymsg", "kill"}, environment()).find("true") != std::string::npos;
}

}  // namespace kax::test
