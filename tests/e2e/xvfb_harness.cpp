/*
 * Gives a test an X server of its own and drives one window program on it. The server runs as a
 * child that reports its display number through a pipe; the test then opens its own connection,
 * over which it sets up the keyboard, looks at windows and posts events. The program is started
 * with DISPLAY pointing there, and its window has to be found and focused before pixels, place or
 * properties can be read from it. Keys and resizes go through xdotool run as a child, while waits
 * for a state on the screen poll through one shared loop with a deadline.
 */
#include "e2e/xvfb_harness.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>
#include <unordered_map>

#include "e2e/detached_run.hpp"

namespace kax::test {

namespace {

constexpr int focus_attempts = 5;

// The result points into the strings of arguments, so that vector must outlive it and stay
// unchanged. exec finds the end of the list by the null pointer.
std::vector<char*> argv_of(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs a program to its end with DISPLAY set and its output discarded; its exit status.
int run_to_end(std::vector<std::string> arguments, const std::string& display,
               std::string* output = nullptr) {
    // The path and argv are made before the fork, so the parent knows which file to read back and
    // the child finds its arguments ready.
    const std::string out_path = temp_path("client");
    std::vector<char*> argv = argv_of(arguments);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        // Standard error is left as it is, so a client's complaints still appear among the test's
        // own.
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
    // A program ended by a signal has no exit status and gives -1; one that could not be executed
    // gives the child's 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A root window property of 32-bit items.
std::vector<long> long_property(::Display* d, ::Window w, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    // Xlib hands over format 32 items as an array of long, even where long has 64 bits, hence the
    // cast to long and not to a 32-bit type. A property the window lacks is still Success, but
    // with format 0, and so gives an empty vector.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* items = reinterpret_cast<const long*>(data);
        out.assign(items, items + count);
    }
    if (data != nullptr) XFree(data);
    return out;
}

// A window manager has put its frame around the window.
bool framed(::Display* d, ::Window w) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // A window that is already gone makes the query fail and counts as not framed. The children
    // are of no interest, but Xlib allocates their list and the caller must free it.
    if (XQueryTree(d, w, &root, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    // A top-level window starts as a child of the root; a manager that frames it makes its frame
    // the parent instead.
    return parent != root;
}

// Returns at once, before the manager is ready to frame anything; the caller has to wait for that.
// If openbox cannot be executed the child just exits, and the caller notices by its wait running
// out.
pid_t start_window_manager(const std::string& display) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// A window that went away meanwhile is no reason to end the test.
int ignore_x_errors(::Display*, XErrorEvent*) {
    // Xlib's default handler would end the whole test process. With this one the failed request
    // shows in its call's return value, which the functions here check where a window may be gone.
    return 0;
}

// To kill, 0 means the caller's whole process group and -1 every process it may signal, so a child
// that was not started must be left out here. The wait afterwards reaps the child, so it does not
// linger as a zombie.
void end_child(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// The left Shift's key (<LFSH>, keycode 50) and how it repeats: soon, and at a keyboard's rate.
constexpr int left_shift_keycode = 50;
constexpr unsigned repeat_delay_ms = 250;
// 40 ms between repeats is 25 a second.
constexpr unsigned repeat_interval_ms = 40;

// The server's keymap with <LFSH> typing Shift_L and doing nothing in X; then the server's
// auto-repeat on for that key alone.
bool let_left_shift_repeat(::Display* d, const std::string& display) {
    // The keymap is dumped as text, the one key's entry is replaced, and the text is compiled back
    // into the server. A failure at any of these steps returns false before the repeat settings
    // are touched.
    std::string keymap;
    if (run_to_end({"xkbcomp", "-w", "0", "-xkb", display, "-o", "-"}, display, &keymap) != 0) {
        return false;
    }
    const std::regex left_shift(R"(key <LFSH> \{[^}]*\};)");
    // Without a match the replacement would change nothing, and the old keymap would be loaded as
    // if it had worked.
    if (!std::regex_search(keymap, left_shift)) return false;
    keymap = std::regex_replace(
        keymap, left_shift,
        "key <LFSH> { symbols[Group1]= [ Shift_L ], actions[Group1]= [ NoAction() ] };");
    const std::string path = temp_path("keymap");
    std::ofstream(path) << keymap;
    const bool loaded = run_to_end({"xkbcomp", "-w", "0", path, display}, display) == 0;
    ::unlink(path.c_str());
    if (!loaded) return false;
    int first = 0, last = 0;
    XDisplayKeycodes(d, &first, &last);
    XKeyboardControl control{};
    // With KBKey the mode applies to the one key named, so each key the server knows gets its own
    // setting.
    for (int key = first; key <= last; ++key) {
        control.key = key;
        control.auto_repeat_mode = key == left_shift_keycode ? AutoRepeatModeOn : AutoRepeatModeOff;
        XChangeKeyboardControl(d, KBKey | KBAutoRepeatMode, &control);
    }
    // Without KBKey the mode is the server's general switch, which the constructor has turned off
    // with xset. It goes on after the loop, so that no other key can repeat in between.
    control.auto_repeat_mode = AutoRepeatModeOn;
    XChangeKeyboardControl(d, KBAutoRepeatMode, &control);
    XkbSetAutoRepeatRate(d, XkbUseCoreKbd, repeat_delay_ms, repeat_interval_ms);
    // Waits until the server has carried out the requests, as the next key press comes from
    // another client and could overtake them.
    XSync(d, False);
    return true;
}

// A channel of a TrueColor pixel in 8 bits: the top 8 of a wider channel, a narrower one
// widened by repeating its bits.
uint32_t channel(unsigned long pixel, unsigned long mask) {
    // An empty mask has no lowest set bit for the next loop to stop at.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    int bits = 0;
    while (((mask >> (shift + bits)) & 1) != 0) ++bits;
    const unsigned long value = (pixel & mask) >> shift;
    // On a 30-bit screen a channel has 10 bits, so 0x3FF is shifted by 2 and gives 0xFF.
    if (bits >= 8) return static_cast<uint32_t>(value >> (bits - 8));
    uint32_t widened = 0;
    // The value is put at the top of the byte and repeated below itself until 8 bits are filled.
    // With 5 bits, 10110 first gives 10110000, then the same shifted down by 5 adds 101: 10110101,
    // or 181. So full brightness comes out as 255 and zero as 0.
    for (int filled = 0; filled < 8; filled += bits) {
        widened |= static_cast<uint32_t>(value << (8 - bits)) >> filled;
    }
    return widened & 0xFF;
}

// Pixels of the two classes excluded here are split by their channel masks; for the others the
// pixel value is an index to look up in the window's colour map.
bool has_colour_map(int visual_class) {
    return visual_class != TrueColor && visual_class != DirectColor;
}

// The colours of the pixel values in an image, as the colour map has them: one request.
std::unordered_map<unsigned long, uint32_t> colours_in_map(::Display* d, Colormap map, XImage* x) {
    std::unordered_map<unsigned long, uint32_t> colours;
    // Gathers the distinct pixel values first, as emplace leaves a value already present alone. An
    // 8-bit image thus asks for at most 256 colours, however large it is.
    for (int y = 0; y < x->height; ++y) {
        for (int col = 0; col < x->width; ++col) colours.emplace(XGetPixel(x, col, y), 0);
    }
    std::vector<XColor> asked;
    for (const auto& [pixel, colour] : colours) {
        XColor c{};
        c.pixel = pixel;
        asked.push_back(c);
    }
    XQueryColors(d, map, asked.data(), static_cast<int>(asked.size()));
    for (const XColor& c : asked) {
        // The server answers with 16 bits a channel, of which the top 8 are kept: 0xAAAA becomes
        // 0xAA.
        colours[c.pixel] = static_cast<uint32_t>(c.red >> 8) << 16 |
                           static_cast<uint32_t>(c.green >> 8) << 8 | c.blue >> 8;
    }
    return colours;
}

}  // namespace

// Xvfb picks a free display number itself and reports it, so tests running side by side need not
// agree on one. The steps after that depend on their order: connection, layout, key repeat, then
// the window manager. A failure after connecting closes the connection and sets x_ to null, but
// the process ids are kept for the destructor.
Xvfb::Xvfb(const XvfbSetup& setup) {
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
        const std::string screen = std::to_string(setup.width) + "x" +
                                   std::to_string(setup.height) + "x" + std::to_string(setup.depth);
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd,          "-screen",
                                              "0",    screen,       "-nolisten", "tcp"};
        if (setup.visual_class) {
            arguments.insert(arguments.end(), {"-cc", std::to_string(*setup.visual_class)});
        }
        ::execvp("Xvfb", argv_of(arguments).data());
        ::_exit(127);
    }
    ::close(ready[1]);
    // The parent's write end is closed by now, so if Xvfb ends without reporting a display, the
    // read meets the end of the pipe and number stays empty.
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    // The handler is one for the whole process, not for a connection, so it also covers other
    // displays the test opens.
    XSetErrorHandler(ignore_x_errors);
    x_ = XOpenDisplay(display_.c_str());
    if (x_ == nullptr) return;
    // The layout comes before let_left_shift_repeat, which edits the keymap the server has at that
    // moment. Repeat is switched off for the whole server, so a key held down gives one press;
    // shift_repeats then turns it on again for the left Shift.
    run_client({"setxkbmap", "-display", display_, "se"});
    run_client({"xset", "-display", display_, "r", "off"});
    if (setup.shift_repeats && !let_left_shift_repeat(x_, display_)) {
        XCloseDisplay(x_);
        x_ = nullptr;
        return;
    }
    if (!setup.window_manager) return;
    window_manager_ = start_window_manager(display_);
    // Ready once it frames a window; one mapped before it listened is mapped again.
    const ::Window probe = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 10, 10, 0, 0, 0);
    int looks = 0;
    const bool managed = wait_until(
        [&] {
            // Looks 0, 10, 20 and so on map the probe afresh, which sends a new map request to a
            // manager that has begun to listen. The looks between leave it time to add the frame.
            if (looks++ % 10 == 0) {
                XUnmapWindow(x_, probe);
                XMapWindow(x_, probe);
                XSync(x_, False);
            }
            return framed(x_, probe);
        },
        window_deadline);
    XDestroyWindow(x_, probe);
    XSync(x_, False);
    if (!managed) {
        XCloseDisplay(x_);
        x_ = nullptr;
    }
}

// The order matters: Xlib ends the process when it finds its server gone, so the connection is
// closed while the server still runs. The window manager, a client too, goes first.
Xvfb::~Xvfb() {
    end_child(window_manager_);
    if (x_ != nullptr) XCloseDisplay(x_);
    end_child(pid_);
}

// Docks a strip across the bottom and returns true once the window manager has taken it out of the
// work area. On a screen 768 high, a panel of 40 sits at y 728 and the work area must become 728
// high. Without a window manager to publish that area, the wait runs out and gives false.
bool Xvfb::add_panel(int height) {
    ::Display* d = x_;
    const int screen = DefaultScreen(d);
    const int width = DisplayWidth(d, screen);
    const int bottom = DisplayHeight(d, screen);
    const ::Window panel = XCreateSimpleWindow(d, RootWindow(d, screen), 0, bottom - height,
                                               static_cast<unsigned>(width),
                                               static_cast<unsigned>(height), 0, 0, 0x404040);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom, then the start and end of each edge's strut
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    // The older form of the property has the same first four values, so the same array serves with
    // a count of 4.
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(d, panel);
    XSync(d, False);
    return wait_until(
        [&] {
            // The work area comes as x, y, width and height for each desktop; index 3 is the first
            // desktop's height.
            const std::vector<long> area = long_property(d, RootWindow(d, screen), "_NET_WORKAREA");
            return area.size() >= 4 && area[3] == bottom - height;
        },
        window_deadline);
}

unsigned long Xvfb::add_other_window() {
    ::Display* d = x_;
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 150, 0, 0, 0x808080);
    XStoreName(d, w, "other");
    XWMHints hints{};
    // The flags tell which fields of the hints are filled in; without InputHint the input field
    // would be ignored.
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(d, w, &hints);
    XMapWindow(d, w);
    XSync(d, False);
    // Without a manager no frame would come and the wait would last the full deadline. The window
    // is returned even if the frame does not appear; it goes away when the connection closes.
    if (window_manager_ > 0) wait_until([&] { return framed(d, w); }, window_deadline);
    return w;
}

int Xvfb::run_client(const std::vector<std::string>& arguments) const {
    return run_to_end(arguments, display_);
}

namespace {

// Works on a copy, so the caller's start settings stay as they were.
ProgramStart on_display(const Xvfb& x, ProgramStart how) {
    how.environment.insert(how.environment.begin(), "DISPLAY=" + x.display());
    return how;
}

}  // namespace

WindowRun::WindowRun(const Xvfb& x, const WindowStart& how)
    : x_(x), program_({KAX_WINDOW_BINARY}, on_display(x, how)) {}

WindowRun::~WindowRun() = default;

// Sets window_, which screenshot, place, the property readers and press_close_button all use, so
// it has to succeed before them.
bool WindowRun::find_and_focus() {
    // xdotool's search gives up at the first window that goes away while it reads it (a
    // frame the window manager makes and drops as the window maps): search again.
    std::string found;
    const auto give_up = std::chrono::steady_clock::now() + window_deadline;
    while (found.empty() && std::chrono::steady_clock::now() < give_up) {
        run_to_end({"timeout", std::to_string(window_deadline.count()), "xdotool", "search",
                    "--sync", "--onlyvisible", "--pid", std::to_string(pid())},
                   x_.display(), &found);
        if (found.empty()) std::this_thread::sleep_for(window_poll);
    }
    if (found.empty()) return false;
    // xdotool prints one window id a line, and stoul stops at the first character that is no
    // digit, so the first window found is taken.
    window_ = std::stoul(found);
    // The focus can be refused while the window is still being mapped: try again.
    for (int attempt = 0; attempt < focus_attempts; ++attempt) {
        if (xdotool({"windowfocus", "--sync", std::to_string(window_)})) return true;
        std::this_thread::sleep_for(window_poll);
    }
    return false;
}

// timeout reads a bare number as seconds, so the count of window_deadline is taken as seconds
// here. A command that is cut off, or that xdotool itself fails, gives false.
bool WindowRun::xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"timeout", std::to_string(window_deadline.count()),
                                        "xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_to_end(command, x_.display()) == 0;
}

Image window_image(::Display* d, unsigned long window) {
    Image image;
    XWindowAttributes attributes{};
    // Window 0 means none has been found yet. The server refuses to read an image from a window
    // that is not viewable, so these cases return an image without pixels, which wait_for_image
    // takes as not ready.
    if (window == 0 || XGetWindowAttributes(d, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return image;
    }
    XImage* x = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // The read can still fail after the check above, for instance when the window has just gone or
    // lies partly off the screen.
    if (x == nullptr) return image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.through_colour_map = has_colour_map(attributes.visual->c_class);
    const std::unordered_map<unsigned long, uint32_t> colours =
        image.through_colour_map ? colours_in_map(d, attributes.colormap, x)
                                 : std::unordered_map<unsigned long, uint32_t>{};
    image.pixels.reserve(static_cast<std::size_t>(image.width * image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int col = 0; col < image.width; ++col) {
            const unsigned long p = XGetPixel(x, col, y);
            // Looking up p cannot fail, because the table was filled from the pixels of this same
            // XImage.
            image.pixels.push_back(image.through_colour_map ? colours.at(p)
                                                            : channel(p, x->red_mask) << 16 |
                                                                  channel(p, x->green_mask) << 8 |
                                                                  channel(p, x->blue_mask));
        }
    }
    XDestroyImage(x);
    return image;
}

Image WindowRun::screenshot() const {
    return window_image(x_.connection(), window_);
}

// When no window has the focus the result is None or PointerRoot, 0 or 1, and not a window's id.
unsigned long Xvfb::focused_window() const {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_, &focus, &revert);
    return focus;
}

WindowPlace WindowRun::place() const {
    ::Display* d = x_.connection();
    WindowPlace p;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, window_, &attributes) == 0) return p;
    ::Window child = 0;
    // The x and y in the attributes are relative to the parent, which under a window manager is
    // the frame. Translating the window's own corner to the root gives its place on the screen,
    // with or without a frame.
    XTranslateCoordinates(d, window_, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child);
    p.width = attributes.width;
    p.height = attributes.height;
    // The property lists left, right, top and bottom in that order. If it is missing, the frame
    // fields keep their initial values.
    const std::vector<long> frame = long_property(d, window_, "_NET_FRAME_EXTENTS");
    if (frame.size() == 4) {
        p.frame_left = static_cast<int>(frame[0]);
        p.frame_right = static_cast<int>(frame[1]);
        p.frame_top = static_cast<int>(frame[2]);
        p.frame_bottom = static_cast<int>(frame[3]);
    }
    return p;
}

// Gives the name of the property's type first and its text second, so a test can check the
// encoding too. A missing property gives two empty strings.
std::pair<std::string, std::string> WindowRun::text_property(const char* name) const {
    ::Display* d = x_.connection();
    XTextProperty property{};
    if (XGetTextProperty(d, window_, &property, XInternAtom(d, name, False)) == 0) return {};
    char* type = property.encoding != None ? XGetAtomName(d, property.encoding) : nullptr;
    std::pair<std::string, std::string> out{
        type != nullptr ? type : "",
        std::string(reinterpret_cast<const char*>(property.value), property.nitems)};
    if (type != nullptr) XFree(type);
    if (property.value != nullptr) XFree(property.value);
    return out;
}

// Counts 32-bit items; a property that is missing or of another format counts as 0.
std::size_t WindowRun::property_items(const char* name) const {
    return long_property(x_.connection(), window_, name).size();
}

bool WindowRun::pointer_shows() const {
    XFixesCursorImage* image = XFixesGetCursorImage(x_.connection());
    if (image == nullptr) return false;
    bool shows = false;
    for (unsigned i = 0; i < static_cast<unsigned>(image->width) * image->height; ++i) {
        // The top 8 bits of a cursor pixel are its alpha, so a pointer is hidden when all its
        // pixels are fully transparent.
        if ((image->pixels[i] >> 24) != 0) shows = true;
    }
    XFree(image);
    return shows;
}

// Adds up the switches of all the program's threads, both voluntary and not, as the text searched
// for ends both names in the status file. A thread that ends during the reading has no file to
// open and adds nothing. The result is -1 if the task directory cannot be opened.
long WindowRun::context_switches() const {
    long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid()) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (dir == nullptr) return -1;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + e->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    ::closedir(dir);
    return total;
}

// A program that sleeps is not scheduled, so its count of switches stands still; this waits until
// it has done so for the whole of quiet. With quiet at 300 ms and a change noticed at 120 ms, the
// earliest success is at 420 ms.
bool WindowRun::wait_asleep(std::chrono::milliseconds quiet) const {
    long seen = context_switches();
    auto seen_since = std::chrono::steady_clock::now();
    return wait_until(
        [&] {
            const long now = context_switches();
            // Compares for any difference, not for growth: the total falls when a thread ends, and
            // that is activity as well.
            if (now != seen) {
                seen = now;
                seen_since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - seen_since >= quiet;
        },
        window_deadline);
}

// Looks at least once, even with no time allowed, and does not look again after a sleep that
// passes the deadline. With 100 ms allowed and a look every 40, it looks at about 0, 40 and 80 ms
// and gives up at 120.
bool wait_until(const std::function<bool()>& holds, std::chrono::milliseconds within,
                std::chrono::milliseconds look_every) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    do {
        if (holds()) return true;
        std::this_thread::sleep_for(look_every);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool WindowRun::wait_for_image(const std::function<bool(const Image&)>& shows,
                               std::chrono::milliseconds within) const {
    return wait_until(
        [&] {
            const Image image = screenshot();
            // The caller's test is not asked about an image without pixels, so it can rely on
            // there being some.
            return !image.pixels.empty() && shows(image);
        },
        within);
}

// Sends the message a window manager sends when the close button is clicked, so it works without a
// manager too. The program is asked to close and may take its time; wait_exit tells when it has
// ended.
void WindowRun::press_close_button() const {
    ::Display* d = x_.connection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. No reply is
    // awaited, so without the flush the event could stay in Xlib's buffer.
    XSendEvent(d, window_, False, NoEventMask, &event);
    XFlush(d);
}

std::optional<int> WindowRun::wait_exit(std::chrono::milliseconds within) {
    return program_.wait_exit(within);
}

std::string WindowRun::errors() const {
    return program_.errors();
}

}  // namespace kax::test
