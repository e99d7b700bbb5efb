// kax-window on the displays a player's desktop may give it: a Wayland compositor (sway,
// and weston's headless back end, which offers no seat), both X and Wayland at once, a
// display that accepts the connection and never answers, and a bare X server with no
// session bus.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "e2e/detached_run.hpp"
#include "e2e/wayland_harness.hpp"
#include "e2e/window_pictures.hpp"
#include "e2e/xvfb_harness.hpp"

namespace kax::test {
namespace {

// Keys by evdev code on the Swedish layout.
constexpr char letter_k[] = "37";
constexpr char shift_alone[] = "+42 -42";
constexpr char capital_o_diaeresis[] = "+42 39 -42";  // the key right of L

// The window's own start-up limit, and what its end may take beyond it.
constexpr auto start_limit = std::chrono::seconds(10);
constexpr auto beyond_the_limit = std::chrono::seconds(3);

std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::vector<std::string> with(std::vector<std::string> environment,
                              const std::vector<std::string>& more) {
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
}

// kax-window with no X display, unless the environment names one.
ProgramRun window_run(const std::vector<std::string>& environment) {
    return ProgramRun({KAX_WINDOW_BINARY}, {.environment = environment, .unset = {"DISPLAY"}});
}

bool sway_shows(const Compositor& sway, const ScreenPicture& picture,
                std::chrono::milliseconds within, std::string& why) {
    why = "no window";
    return wait_until(
        [&] {
            const std::optional<Image> image = sway.window_image("kax-window");
            return image && image_shows(*image, picture, why);
        },
        within);
}

TEST(WindowOnWayland, SwayShowsThePagesTakesSwedishKeysAndCloses) {
    const StoryPictures pictures = story_pictures();
    Compositor sway;
    ASSERT_TRUE(sway.running());
    ProgramRun run = window_run(with(sway.environment(), {"SDL_AUDIODRIVER=dummy"}));
    std::string why;
    EXPECT_TRUE(sway_shows(sway, pictures.title, window_deadline, why)) << why << run.errors();
    // The jingle's first note holds the story for under half a second: Shift again until
    // the page turns (it queues nothing, as a character would).
    bool turned = false;
    for (int attempt = 0; attempt < shift_attempts && !turned; ++attempt) {
        ASSERT_TRUE(sway.keys(shift_alone));
        turned = sway_shows(sway, pictures.briefing, std::chrono::seconds(1), why);
    }
    EXPECT_TRUE(turned) << "the briefing after Shift: " << why;
    ASSERT_TRUE(sway.keys(letter_k));
    EXPECT_TRUE(sway_shows(sway, pictures.weapons, window_deadline, why)) << "k: " << why;
    ASSERT_TRUE(sway.keys(shift_alone));
    EXPECT_TRUE(sway_shows(sway, pictures.problems, window_deadline, why)) << "Shift: " << why;
    ASSERT_TRUE(sway.keys(shift_alone));
    EXPECT_TRUE(sway_shows(sway, pictures.answer_line, window_deadline, why)) << why;
    ASSERT_TRUE(sway.keys(capital_o_diaeresis));
    EXPECT_TRUE(sway_shows(sway, pictures.typed, window_deadline, why)) << "Ö: " << why;
    ASSERT_TRUE(sway.close_focused());
    EXPECT_EQ(run.wait_exit(window_deadline), 0) << run.errors();
}

// Weston's headless back end offers no seat, and SDL's Wayland start crashes without one:
// the window says so in one line instead, whether Wayland was asked for or found.
TEST(WindowOnWayland, ACompositorWithoutASeatIsOneLineAndStatusOne) {
    Compositor weston({.kind = CompositorKind::weston});
    ASSERT_TRUE(weston.running());
    for (const char* driver : {"SDL_VIDEODRIVER=", "SDL_VIDEODRIVER=wayland"}) {
        ProgramRun run = window_run(with(weston.environment(), {driver}));
        EXPECT_EQ(run.wait_exit(window_deadline), 1) << driver << ": " << run.errors();
        const std::string errors = run.errors();
        EXPECT_TRUE(errors.starts_with("kax-window: cannot open a window: ")) << errors;
        EXPECT_NE(errors.find("wl_seat"), std::string::npos) << errors;
        EXPECT_EQ(lines(errors), 1u) << errors;
    }
}

// With both X and Wayland there: X, unless the compositor scales its output, where X's
// picture would be enlarged and blur; there the window is on Wayland, sharp at the scale.
TEST(WindowOnWayland, WithBothDisplaysXUnlessTheOutputIsScaled) {
    const StoryPictures pictures = story_pictures();
    Xvfb x;
    ASSERT_TRUE(x.running());
    for (const int scale : {1, 2}) {
        Compositor sway({.scale = scale});
        ASSERT_TRUE(sway.running());
        WindowRun run(x, {.environment = with(sway.environment(), {"SDL_AUDIODRIVER=dummy"})});
        std::string why;
        if (scale == 1) {
            ASSERT_TRUE(run.find_and_focus()) << "on X: " << run.errors();
            expect_shows(run, pictures.title, "the title on X");
            run.press_close_button();
        } else {
            EXPECT_TRUE(sway_shows(sway, pictures.title, window_deadline, why))
                << "on Wayland at scale 2: " << why;
            ASSERT_TRUE(sway.close_focused());
        }
        EXPECT_EQ(run.wait_exit(), 0) << scale << ": " << run.errors();
    }
}

// A display that accepts the connection and never answers: an X display's abstract socket
// for a display number, or a Wayland compositor's socket at a path. It counts the
// connections it has taken.
class SilentDisplay {
  public:
    explicit SilentDisplay(const std::string& wayland_path = "") : path_(wayland_path) {
        for (number_ = 90; number_ < 190; ++number_) {
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const std::string x_name = "/tmp/.X11-unix/X" + std::to_string(number_);
            if (bind_to(path_.empty() ? x_name : path_, path_.empty()) &&
                (!path_.empty() || !std::filesystem::exists(x_name)) && ::listen(fd_, 8) == 0) {
                break;
            }
            ::close(fd_);
            fd_ = -1;
        }
        thread_ = std::thread([this] {
            for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0;) {
                taken_.push_back(c);
                ++connections_;
            }
        });
    }
    ~SilentDisplay() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
        for (const int c : taken_) ::close(c);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    // What DISPLAY or WAYLAND_DISPLAY names it by.
    std::string display() const { return path_.empty() ? ":" + std::to_string(number_) : path_; }
    int connections() const { return connections_.load(); }

  private:
    bool bind_to(const std::string& name, bool abstract) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                                 (abstract ? 1 : 0) + name.size());
        return ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0;
    }

    std::string path_;
    int number_ = 0;
    int fd_ = -1;
    std::vector<int> taken_;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// The X display holds the start until its limit; the compositor is looked at for two seconds
// before SDL starts on it.
TEST(WindowStartUp, ADisplayThatNeverAnswersEndsInOneLineOrByASignal) {
    const std::string wayland_socket = temp_path("silent_wayland");
    SilentDisplay x;
    SilentDisplay wayland(wayland_socket);
    const struct {
        const char* what;
        const SilentDisplay& display;
        std::vector<std::string> environment;
        const char* line;
        std::chrono::milliseconds within;
    } cases[] = {
        {"X",
         x,
         {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY="},
         "kax-window: cannot open a window: the display does not answer",
         start_limit},
        {"Wayland",
         wayland,
         {"WAYLAND_DISPLAY=" + wayland.display()},
         "kax-window: cannot open a window: the Wayland compositor does not answer",
         std::chrono::seconds(2)},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> environment = with(c.environment, {"SDL_AUDIODRIVER=dummy"});
        // Ending signals during the start end it at once, with their status.
        for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
            const int before = c.display.connections();
            ProgramRun run = window_run(environment);
            ASSERT_TRUE(
                wait_until([&] { return c.display.connections() > before; }, window_deadline))
                << c.what;
            ::kill(run.pid(), sig);
            EXPECT_EQ(run.wait_exit(std::chrono::seconds(2)), 128 + sig)
                << c.what << ": " << strsignal(sig);
            EXPECT_EQ(run.errors(), "") << c.what << ": " << strsignal(sig);
        }
        // Alone: one line at the limit.
        ProgramRun run = window_run(environment);
        EXPECT_EQ(run.wait_exit(c.within + beyond_the_limit), 1) << c.what;
        const std::string errors = run.errors();
        EXPECT_TRUE(errors.starts_with(c.line)) << c.what << ": " << errors;
        EXPECT_EQ(lines(errors), 1u) << c.what << ": " << errors;
    }
}

// The live processes of a name.
std::set<int> live_processes(const std::set<std::string>& names) {
    std::set<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (!std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size()) {
            continue;
        }
        const std::string comm = line.substr(open + 1, close - open - 1);
        if (names.contains(comm) && line[close + 2] != 'Z') found.insert(std::stoi(pid));
    }
    return found;
}

// On an X display with no session bus, the bus library would start one for the display
// (dbus-launch and a bus daemon), and they would outlive the game.
TEST(WindowStartUp, NoProcessOutlivesTheWindow) {
    const std::set<std::string> bus = {"dbus-launch", "dbus-daemon"};
    Xvfb x;
    ASSERT_TRUE(x.running());
    const std::set<int> before = live_processes(bus);
    {
        WindowRun run(x, {.environment = {"SDL_AUDIODRIVER=dummy",
                                          "DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR="}});
        ASSERT_TRUE(run.find_and_focus()) << run.errors();
        run.press_close_button();
        EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    }
    std::set<int> after = live_processes(bus);
    for (const int pid : before) after.erase(pid);
    EXPECT_TRUE(after.empty()) << after.size() << " bus processes left, the first "
                               << *after.begin();
}

}  // namespace
}  // namespace kax::test
