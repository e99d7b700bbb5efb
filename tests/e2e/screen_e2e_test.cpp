// kax in Debian's GNU screen inside xterm under Xvfb: screen drops 24-bit colour, so the game
// is drawn in the 16 ANSI colours; read back with xterm's print of its screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/xterm_print.hpp"

namespace kax::test {
namespace {

// Alone in the xterm, and inside a tmux of the xterm's, from which screen inherits TMUX: it is
// screen that kax draws on all the same.
// The tmux server (which outlives the xterm it was started in) and screen's sockets go
// however the test ends.
struct LeftBehind {
    std::string tmux_socket;
    std::string sockets;
    ~LeftBehind() {
        std::system(("tmux -L " + tmux_socket + " kill-server 2>/dev/null").c_str());
        std::filesystem::remove_all(sockets);
    }
};

TEST(ScreenEndToEnd, TheGameShowsInTheSixteenColoursAndTheRestInTheTerminals) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    const std::string sockets = temp_path("screen");
    std::filesystem::create_directories(sockets);
    std::filesystem::permissions(sockets, std::filesystem::perms::owner_all);
    // Without autodetach the session ends with the xterm, and what runs in it with it.
    const std::string settings = sockets + "/screenrc";
    std::ofstream(settings) << "autodetach off\n";
    const std::vector<std::string> screen = {"screen", "-q", "-c", settings};
    const std::string tmux_socket = "kax-e2e-screen-" + std::to_string(::getpid());
    const LeftBehind left_behind{tmux_socket, sockets};
    std::vector<std::string> in_tmux = {"tmux", "-L",        tmux_socket,
                                        "-f",   "/dev/null", "new-session"};
    in_tmux.insert(in_tmux.end(), screen.begin(), screen.end());
    for (const auto& wrapper : {screen, in_tmux}) {
        SCOPED_TRACE(wrapper[0]);
        Xterm xterm(x, {}, wrapper, {"SCREENDIR=" + sockets});
        ASSERT_TRUE(xterm.run().focus()) << "needs xterm, screen, tmux and xdotool";
        to_first_answer(xterm);
        const Printed page = xterm.last();
        // Red (ANSI 1) letters on black (ANSI 0), as screen passes them on.
        const PrintedRow& question = page[8];
        ASSERT_EQ(question.text(), cp437_to_utf8(rows::q1_question));
        EXPECT_NE(question.sgr[0].find("31"), std::string::npos) << question.sgr[0];
        EXPECT_NE(question.sgr[0].find("40"), std::string::npos) << question.sgr[0];
        xterm.run().key("ctrl+c");
        ASSERT_TRUE(xterm.wait_for_row(11, "Hit any key to return to system")) << xterm.dump();
        xterm.run().key("k");
        EXPECT_EQ(xterm.run().exit_status(), 0);
        EXPECT_EQ(xterm.run().settings_after(), xterm.run().settings_before());
        ASSERT_TRUE(xterm.wait_for([](const Printed& p) {
            return p.size() >= 12 && p[11].text().starts_with("PROMPT$");
        })) << xterm.dump();
        EXPECT_NE(xterm.last()[10].sgr[0], "0") << "the last page keeps its colours";
        EXPECT_TRUE(xterm.last()[11].plain_from(1)) << "the prompt's line in the terminal's own";
    }
}

}  // namespace
}  // namespace kax::test
