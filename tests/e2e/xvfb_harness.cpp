#include "e2e/xvfb_harness.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "e2e/detached_run.hpp"

namespace kax::test {

namespace {

constexpr auto poll_interval = std::chrono::milliseconds(20);
constexpr int focus_attempts = 5;

std::vector<char*> argv_of(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs a program to its end with DISPLAY set and its output discarded; its exit status.
int run_to_end(std::vector<std::string> arguments, const std::string& display,
               std::string* output = nullptr) {
    const std::string out_path = temp_path("client");
    std::vector<char*> argv = argv_of(arguments);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        const int out =
            ::open(output ? out_path.c_str() : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output) {
        *output = read_file(out_path);
        ::unlink(out_path.c_str());
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    return static_cast<uint32_t>((pixel & mask) >> shift) & 0xFF;
}

}  // namespace

Xvfb::Xvfb() {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    const std::string fd = std::to_string(ready[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::fcntl(ready[1], F_SETFD, 0);  // kept across exec: Xvfb writes its display there
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    x_ = XOpenDisplay(display_.c_str());
    if (x_ == nullptr) return;
    run_client({"setxkbmap", "-display", display_, "se"});
    run_client({"xset", "-display", display_, "r", "off"});
}

Xvfb::~Xvfb() {
    if (x_ != nullptr) XCloseDisplay(x_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

int Xvfb::run_client(const std::vector<std::string>& arguments) const {
    return run_to_end(arguments, display_);
}

WindowRun::WindowRun(const Xvfb& x, const WindowStart& how) : x_(x) {
    errors_path_ = temp_path("window_err");
    std::vector<std::string> arguments = {KAX_WINDOW_BINARY};
    std::vector<char*> argv = argv_of(arguments);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();  // no terminal: SIGINT comes only from the test
        ::setenv("DISPLAY", x.display().c_str(), 1);
        for (const std::string& setting : how.environment) {
            const std::size_t equals = setting.find('=');
            ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        const int in =
            ::open(how.input_file.empty() ? "/dev/null" : how.input_file.c_str(), O_RDONLY);
        const int out = ::open(how.output_file.empty() ? "/dev/null" : how.output_file.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errors_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

WindowRun::~WindowRun() {
    if (!status_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    ::unlink(errors_path_.c_str());
}

bool WindowRun::find_and_focus() {
    std::string found;
    const int searched =
        run_to_end({"timeout", std::to_string(window_deadline.count()), "xdotool", "search",
                    "--sync", "--onlyvisible", "--pid", std::to_string(pid_)},
                   x_.display(), &found);
    if (searched != 0 || found.empty()) return false;
    window_ = std::stoul(found);
    // The focus can be refused while the window is still being mapped: try again.
    for (int attempt = 0; attempt < focus_attempts; ++attempt) {
        if (xdotool({"windowfocus", "--sync", std::to_string(window_)})) return true;
        std::this_thread::sleep_for(poll_interval);
    }
    return false;
}

bool WindowRun::xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"timeout", std::to_string(window_deadline.count()),
                                        "xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_to_end(command, x_.display()) == 0;
}

Image window_image(::Display* d, unsigned long window) {
    Image image;
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(d, window, &attributes) == 0) return image;
    XImage* x = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (x == nullptr) return image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.reserve(static_cast<std::size_t>(image.width * image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int col = 0; col < image.width; ++col) {
            const unsigned long p = XGetPixel(x, col, y);
            image.pixels.push_back(channel(p, x->red_mask) << 16 | channel(p, x->green_mask) << 8 |
                                   channel(p, x->blue_mask));
        }
    }
    XDestroyImage(x);
    return image;
}

Image WindowRun::screenshot() const {
    return window_image(x_.connection(), window_);
}

bool wait_until(const std::function<bool()>& holds, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    do {
        if (holds()) return true;
        std::this_thread::sleep_for(poll_interval);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool WindowRun::wait_for_image(const std::function<bool(const Image&)>& shows,
                               std::chrono::milliseconds within) const {
    return wait_until(
        [&] {
            const Image image = screenshot();
            return !image.pixels.empty() && shows(image);
        },
        within);
}

void WindowRun::press_close_button() const {
    ::Display* d = x_.connection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window_, False, NoEventMask, &event);
    XFlush(d);
}

std::optional<int> WindowRun::wait_exit(std::chrono::milliseconds within) {
    if (status_) return status_;
    pollfd p{pidfd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(within.count())) != 1) return std::nullopt;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

std::string WindowRun::errors() const {
    return read_file(errors_path_);
}

}  // namespace kax::test
