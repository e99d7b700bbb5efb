// The real kax inside tmux, a terminal other than the one the other end-to-end tests
// read through: what tmux shows of the pages, as a player would see them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/story_pages.hpp"
#include "text/cp437.hpp"

namespace kax::test {
namespace {

using namespace std::chrono_literals;

std::string run_command(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// One tmux server of its own, 80x25, running kax; gone at the end.
class TmuxRun {
  public:
    TmuxRun() : socket_("kax-e2e-" + std::to_string(getpid())) {
        run_command(tmux() + " new-session -d -x 80 -y 25 " KAX_BINARY " 2>&1");
    }
    ~TmuxRun() { run_command(tmux() + " kill-server 2>/dev/null"); }
    TmuxRun(const TmuxRun&) = delete;
    TmuxRun& operator=(const TmuxRun&) = delete;

    std::vector<std::string> rows() const {
        const std::string text = run_command(tmux() + " capture-pane -p");
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            out.push_back(text.substr(start, end - start));
        }
        return out;
    }
    void send(const std::string& keys) const { run_command(tmux() + " send-keys " + keys); }
    // Once kax, the pane's program, waits for a key (wait_untimed_wait).
    bool wait_for_key_wait() const {
        const std::string pane = run_command(tmux() + " display-message -p '#{pane_pid}'");
        const pid_t game = static_cast<pid_t>(std::atol(pane.c_str()));
        return game > 0 && wait_untimed_wait(game, std::chrono::seconds(5),
                                             [] { std::this_thread::sleep_for(10ms); });
    }

    // Polls the pane until the rows from `first` on read the page (at most a few seconds).
    bool shows(int first, const Page& page) const {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (matches(rows(), first, page)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    std::string dump() const {
        std::string out;
        for (const std::string& row : rows()) out += "|" + row + "\n";
        return out;
    }

  private:
    static bool matches(const std::vector<std::string>& shown, int first, const Page& page) {
        for (std::size_t i = 0; i < page.size(); ++i) {
            const std::size_t r = static_cast<std::size_t>(first - 1) + i;
            std::string want = cp437_to_utf8(*page[i]);
            want.erase(want.find_last_not_of(' ') + 1);
            if (r >= shown.size() || shown[r] != want) return false;
        }
        return true;
    }
    std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
    std::string socket_;
};

TEST(TmuxEndToEnd, TheTitleAndTheBriefingAsTmuxShowsThem) {
    TmuxRun tmux;
    ASSERT_TRUE(tmux.shows(1, pages::title)) << tmux.dump();
    std::this_thread::sleep_for(jingle_foreground);
    ASSERT_TRUE(tmux.wait_for_key_wait()) << tmux.dump();
    tmux.send("Space");
    // Nothing of the title may stay below the briefing.
    Page briefing_page = pages::briefing;
    briefing_page.resize(21, &rows::empty);
    ASSERT_TRUE(tmux.shows(1, briefing_page)) << tmux.dump();
}

}  // namespace
}  // namespace kax::test
