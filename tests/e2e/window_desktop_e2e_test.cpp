// kax-window on a desktop: under Openbox with and without a panel, and with no window
// manager at all, on an Xvfb of the size a player's screen has; the window's size and place,
// its name, icon and least size, the desktop's own keys, the pointer, a minimised window,
// signals, and the ways the machine can refuse it what it needs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <thread>

#include "e2e/detached_run.hpp"
#include "e2e/pty_harness.hpp"
#include "e2e/window_pictures.hpp"
#include "e2e/xvfb_harness.hpp"
#include "process_threads.hpp"

// Last: Xlib's macros (None, Bool) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kax::test {
namespace {

constexpr int full_hd_width = 1920;
constexpr int full_hd_height = 1080;
constexpr int panel_height = 30;

const std::vector<std::string> silent = {"SDL_AUDIODRIVER=dummy"};

std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Whether Openbox shows its list of windows for Alt+Tab.
bool window_list_shows(const Xvfb& x) {
    ::Display* d = x.connection();
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0) return false;
    bool shows = false;
    for (unsigned int i = 0; i < count && !shows; ++i) {
        XClassHint hint{};
        XWindowAttributes attributes{};
        if (XGetClassHint(d, children[i], &hint) != 0) {
            shows = std::string_view(hint.res_class) == "OPENBOX_FOCUS_CYCLE_POPUP" &&
                    XGetWindowAttributes(d, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children != nullptr) XFree(children);
    return shows;
}

XvfbSetup full_hd(bool window_manager) {
    return {full_hd_width, full_hd_height, window_manager};
}

TEST(WindowOnADesktop, OpensAtTheLargestHalfStepThatFitsWithItsFrame) {
    struct Case {
        const char* name;
        bool window_manager;
        bool panel;
        int width, height;
    };
    const Case cases[] = {
        {"no window manager: 2x fills the height", false, false, 1440, 1080},
        {"a title bar: 2x would put row 25 off screen", true, false, 1080, 810},
        {"a title bar and a panel", true, true, 1080, 810},
    };
    for (const Case& c : cases) {
        Xvfb x(full_hd(c.window_manager));
        ASSERT_TRUE(x.running()) << c.name;
        if (c.panel) {
            ASSERT_TRUE(x.add_panel(panel_height)) << c.name;
        }
        WindowRun run(x, {.environment = silent});
        ASSERT_TRUE(run.find_and_focus()) << c.name << ": " << run.errors();
        // The window manager may settle the frame after the window shows.
        ASSERT_TRUE(wait_until([&] { return run.place().width == c.width; }, window_deadline))
            << c.name << ": " << run.place().width;
        const WindowPlace p = run.place();
        EXPECT_EQ(p.width, c.width) << c.name;
        EXPECT_EQ(p.height, c.height) << c.name;
        const int work_bottom = full_hd_height - (c.panel ? panel_height : 0);
        EXPECT_GE(p.x - p.frame_left, 0) << c.name;
        EXPECT_GE(p.y - p.frame_top, 0) << c.name;
        EXPECT_LE(p.x + p.width + p.frame_right, full_hd_width) << c.name;
        EXPECT_LE(p.y + p.height + p.frame_bottom, work_bottom) << c.name;
        if (c.window_manager) {
            EXPECT_GT(p.frame_top, 0) << c.name << ": a title bar was there";
        }
    }
}

// What a window manager reads of the window: WM_NAME in ICCCM's Latin-1 STRING, the icon,
// and a least size it keeps the window to.
TEST(WindowOnADesktop, ItsNameIconAndLeastSize) {
    Xvfb x(full_hd(true));
    ASSERT_TRUE(x.running());
    WindowRun run(x, {.environment = silent});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    EXPECT_EQ(run.text_property("WM_NAME"),
              (std::pair<std::string, std::string>{"STRING", "K\xC4X"}));
    EXPECT_EQ(run.property_items("_NET_WM_ICON"), 2u + 128u * 128u);
    ASSERT_TRUE(run.xdotool({"windowsize", std::to_string(run.window()), "1", "1"}));
    ASSERT_TRUE(wait_until([&] { return run.place().width < 1080; }, window_deadline));
    const WindowPlace p = run.place();
    EXPECT_EQ(p.width, 360);
    EXPECT_EQ(p.height, 270);
}

// Alt+Tab away and back, the Super key and Alt+Enter there and back turn no page; Shift alone
// still does.
TEST(WindowOnADesktop, TheDesktopsOwnKeysTurnNoPage) {
    const StoryPictures pictures = story_pictures();
    Xvfb x(full_hd(true));
    ASSERT_TRUE(x.running());
    x.add_other_window();
    x.add_other_window();
    // Alt+Tab as a player does it: Alt held until the window manager shows its list of windows,
    // then let go; true when the list showed. Let go sooner, the release can come before the
    // window manager has taken the keyboard for the list, which then stays open, over the
    // game, until Alt is pressed and let go again.
    const auto alt_tab = [&x] {
        if (x.run_client({"xdotool", "keydown", "Alt_L", "key", "Tab"}) != 0) return false;
        const bool listed =
            wait_until([&] { return window_list_shows(x); }, std::chrono::seconds(1));
        if (x.run_client({"xdotool", "keyup", "Alt_L"}) != 0) return false;
        const bool closed = wait_until(
            [&] {
                if (!window_list_shows(x)) return true;
                x.run_client({"xdotool", "keydown", "Alt_L", "keyup", "Alt_L"});
                return false;
            },
            window_deadline);
        return listed && closed;
    };
    // The window manager takes Alt+Tab once it is wholly up: the focus moves between the two.
    // (The focus it gives a new window may come while the keys are on their way: again.)
    ASSERT_TRUE(wait_until(
        [&] {
            const unsigned long before = x.focused_window();
            return alt_tab() && wait_until([&] { return x.focused_window() != before; },
                                           std::chrono::seconds(2));
        },
        window_deadline));
    WindowRun run(x, {.environment = silent});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    expect_shows(run, pictures.title, "the title");
    ASSERT_TRUE(wait_story_thread_untimed_wait(run.pid(), window_deadline));
    const std::string game = std::to_string(run.window());
    // Alt held, Tab pressed, Alt let go while the window manager has the keyboard.
    ASSERT_TRUE(alt_tab());
    ASSERT_TRUE(wait_until([&] { return x.focused_window() != run.window(); }, window_deadline));
    ASSERT_TRUE(run.xdotool({"windowactivate", "--sync", game}));
    ASSERT_TRUE(run.xdotool({"keydown", "Super_L", "keyup", "Super_L"}));
    ASSERT_TRUE(run.xdotool({"keydown", "Alt_L", "key", "Return", "keyup", "Alt_L"}));
    ASSERT_TRUE(wait_until([&] { return run.place().width == full_hd_width; }, window_deadline));
    expect_shows(run, pictures.title, "the title in full screen");
    ASSERT_TRUE(run.xdotool({"keydown", "Alt_L", "key", "Return", "keyup", "Alt_L"}));
    ASSERT_TRUE(wait_until([&] { return run.place().width == 1080; }, window_deadline));
    expect_shows(run, pictures.title, "the title back in its window");
    press_shift(run);
    expect_shows(run, pictures.briefing, "the briefing after Shift alone");
}

// Without a window manager full screen is the window covering the display, and back.
TEST(WindowOnADesktop, FullScreenWithoutAWindowManager) {
    const StoryPictures pictures = story_pictures();
    Xvfb x(full_hd(false));
    ASSERT_TRUE(x.running());
    WindowRun run(x, {.environment = silent});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    for (const int width : {full_hd_width, 1440, full_hd_width, 1440}) {
        ASSERT_TRUE(run.xdotool({"keydown", "Alt_L", "key", "Return", "keyup", "Alt_L"}));
        ASSERT_TRUE(wait_until([&] { return run.place().width == width; }, window_deadline))
            << width;
        expect_shows(run, pictures.title, width == full_hd_width ? "full screen" : "windowed");
    }
}

// The pointer goes while keys are typed and comes back when the mouse moves.
TEST(WindowOnADesktop, ThePointerHidesWhileTyping) {
    Xvfb x(full_hd(false));
    ASSERT_TRUE(x.running());
    WindowRun run(x, {.environment = silent});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    const std::string game = std::to_string(run.window());
    ASSERT_TRUE(run.xdotool({"mousemove", "--window", game, "300", "300"}));
    ASSERT_TRUE(wait_until([&] { return run.pointer_shows(); }, window_deadline));
    ASSERT_TRUE(run.xdotool({"key", "k"}));
    EXPECT_TRUE(wait_until([&] { return !run.pointer_shows(); }, window_deadline));
    ASSERT_TRUE(run.xdotool({"mousemove", "--window", game, "320", "310"}));
    EXPECT_TRUE(wait_until([&] { return run.pointer_shows(); }, window_deadline));
}

// The desktop's own events (the pointer over the window and out of it) wake the window
// for their own handling and no more: at the title, which waits with nothing blinking.
TEST(WindowOnADesktop, TheDesktopsEventsWakeTheWindowOnlyForThemselves) {
    Xvfb x(full_hd(true));
    ASSERT_TRUE(x.running());
    WindowRun run(x, {.environment = silent});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    // Past the jingle, and the sound device closed after it.
    ASSERT_TRUE(run.wait_asleep(std::chrono::milliseconds(300)));
    const std::string game = std::to_string(run.window());
    const long before = run.context_switches();
    constexpr int moves = 10;
    for (int step = 0; step < moves; ++step) {
        ASSERT_TRUE(run.xdotool({"mousemove", "--window", game, std::to_string(100 + 40 * step),
                                 std::to_string(100 + 20 * step)}));
    }
    ASSERT_TRUE(run.xdotool({"mousemove", "0", "0"}));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // About two a move, the way in and out included; an event that woke it for another
    // would soon make hundreds.
    EXPECT_LE(run.context_switches() - before, 3 * (moves + 1));
}

// Minimised, the window draws nothing (the cursor blinks at the answer line); restored, it
// shows the picture at once.
TEST(WindowOnADesktop, AMinimisedWindowDrawsNothing) {
    const StoryPictures pictures = story_pictures();
    Xvfb x(full_hd(true));
    ASSERT_TRUE(x.running());
    WindowRun run(x, {.environment = silent});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    std::string why;
    ASSERT_TRUE(turn_the_title(run, pictures, why)) << why;
    ASSERT_TRUE(run.xdotool({"key", "k"}));
    press_shift(run);
    expect_shows(run, pictures.problems, "the problems");
    press_shift(run);
    expect_shows(run, pictures.answer_line, "the answer line");
    // The sound device closed after the jingle, and the minimised window settled: asleep.
    ASSERT_TRUE(wait_until([&] { return !audio_thread_running(std::to_string(run.pid())); },
                           window_deadline))
        << "the sound device stays open";
    const std::string game = std::to_string(run.window());
    ASSERT_TRUE(run.xdotool({"windowminimize", "--sync", game}));
    ASSERT_TRUE(run.wait_asleep(std::chrono::milliseconds(300))) << "minimised, it still wakes";
    const long before = run.context_switches();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Drawn, the cursor's 8.75 phases a second would take several each.
    EXPECT_LE(run.context_switches() - before, 2);
    ASSERT_TRUE(run.xdotool({"windowactivate", "--sync", game}));
    expect_shows(run, pictures.answer_line, "the answer line, restored");
}

// Answers from a file that ends too soon: "Input past end of file" in the window, which
// closes with no pause, and on standard error, so that it can be read.
TEST(WindowOnADesktop, AReportWithoutClosingPauseReachesStandardError) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    const std::string answers = temp_path("window_answers");
    {
        const std::string one = "KILL\n";
        FILE* f = std::fopen(answers.c_str(), "w");
        std::fwrite(one.data(), 1, one.size(), f);
        std::fclose(f);
    }
    WindowRun run(x, {.environment = silent, .input_file = answers});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    std::optional<int> status;
    for (int press = 0; press < 8 * shift_attempts && !status; ++press) {
        press_shift(run);
        status = run.wait_exit(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(status, 1);
    const std::string errors = run.errors();
    EXPECT_TRUE(
        errors.starts_with("kax-window: Input past end of file in module BORK32   at "
                           "address 0B32:"))
        << errors;
    EXPECT_EQ(lines(errors), 1u) << errors;
    ::unlink(answers.c_str());
}

TEST(WindowOnADesktop, EndingSignalsEndWith128AndTheirNumber) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN}) {
        WindowRun run(x, {.environment = silent});
        ASSERT_TRUE(run.find_and_focus()) << run.errors();
        ASSERT_TRUE(wait_story_thread_untimed_wait(run.pid(), window_deadline)) << strsignal(sig);
        ::kill(run.pid(), sig);
        EXPECT_EQ(run.wait_exit(), 128 + sig) << strsignal(sig) << ": " << run.errors();
    }
}

// A thread refused (the start-up's guard, the story's, the sound's, the signals'...): the
// report, on standard error as the window closes, and status 1; never an abort.
TEST(WindowOnADesktop, ARefusedThreadIsOutOfMemory) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    for (int refused = 1; refused <= 4; ++refused) {
        WindowRun run(x, {.environment = {"SDL_AUDIODRIVER=dummy",
                                          "KAX_REFUSE_THREAD=" + std::to_string(refused)},
                          .preload = KAX_REFUSALS_LIBRARY});
        const std::optional<int> status = run.wait_exit();
        EXPECT_EQ(status, 1) << "thread " << refused << ": " << run.errors();
        EXPECT_TRUE(run.errors().starts_with("kax-window: Out of memory"))
            << "thread " << refused << ": " << run.errors();
    }
}

// Too little memory or too few descriptors: one line and status 1, or the game plays; never a
// crash. A few open files are enough to be told the cause.
TEST(WindowOnADesktop, LimitsEndInOneLineOrPlay) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    for (const long megabytes : {24L, 32L, 48L, 64L, 256L}) {
        WindowRun run(x, {.environment = silent, .address_space_mb = megabytes});
        const std::optional<int> status = run.wait_exit(std::chrono::seconds(2));
        const std::string errors = run.errors();
        if (!status) {
            ASSERT_TRUE(run.find_and_focus()) << megabytes << " MB: it plays in its window";
            run.press_close_button();
            EXPECT_EQ(run.wait_exit(), 0) << megabytes << " MB";
            continue;
        }
        EXPECT_EQ(status, 1) << megabytes << " MB: " << errors;
        EXPECT_EQ(lines(errors), 1u) << megabytes << " MB: " << errors;
    }
    for (const int files : {5, 6}) {
        WindowRun run(x, {.environment = silent, .open_files = files});
        EXPECT_EQ(run.wait_exit(), 1) << files;
        const std::string errors = run.errors();
        EXPECT_NE(errors.find("open files"), std::string::npos) << files << ": " << errors;
        EXPECT_EQ(lines(errors), 1u) << errors;
    }
}

// A FIFO at the font's path (in a mount namespace of the test's own): one line, status 1, at
// once; nothing waits for a writer that never comes.
TEST(WindowOnADesktop, AFontThatIsNoRegularFileIsRefused) {
    const Ended probe = run_detached("unshare", {.arguments = {"-rm", "true"}});
    if (probe.status != 0) GTEST_SKIP() << "no mount namespace here: " << probe.errors;
    const std::string fifo = temp_path("font_fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string font = "/usr/share/consolefonts/default8x16.psf.gz";
    const Ended ended = run_detached(
        "timeout",
        {.arguments = {"10", "unshare", "-rm", "sh", "-c",
                       "mount --bind " + fifo + " " + font + " && exec " + KAX_WINDOW_BINARY}});
    ::unlink(fifo.c_str());
    EXPECT_EQ(ended.status, 1) << ended.errors;
    EXPECT_EQ(ended.errors, "kax-window: " + font + ": not a regular file\n");
}

}  // namespace
}  // namespace kax::test
