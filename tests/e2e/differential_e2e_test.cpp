// One game on every back end: each key script of the table (key_scripts.cpp) played on kax in
// a pty with legacy keys and with the kitty keyboard protocol, and on kax-window under Xvfb;
// before each step's keys, once the program waits for a key, its screen is read back into
// cells and compared with the sim's screen for the same keys. (The page plays the same table
// in chromium: web/differential_page.js.)
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "e2e/jingle_timing.hpp"
#include "e2e/key_scripts.hpp"
#include "e2e/kitty_play.hpp"
#include "e2e/pty_harness.hpp"
#include "e2e/shown_screen.hpp"
#include "e2e/xvfb_harness.hpp"

namespace kax::test {
namespace {

// How long a screen may take to come once the program waits (a window's frame, a blink).
constexpr auto screen_settles = std::chrono::seconds(3);

// One back end as a script's player drives it.
class BackEnd {
  public:
    virtual ~BackEnd() = default;
    // Whether the program is waiting for a key with no time limit, within the time.
    virtual bool wait_for_key_wait() = 0;
    // Empty once the screen looks like the picture; the difference when it does not in time.
    virtual std::string difference_from(const ScreenPicture& expected) = 0;
    virtual void send(const std::vector<Stroke>& strokes) = 0;
    // The exit status once the program has ended.
    virtual std::optional<int> exit_status() = 0;
    // Lets time pass, reading what the program sends meanwhile.
    virtual void pass(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }
};

class TerminalBackEnd final : public BackEnd {
  public:
    explicit TerminalBackEnd(bool kitty)
        : kitty_(kitty), run_(KAX_BINARY, kitty ? kitty_terminal : PtyOptions{}) {}

    bool wait_for_key_wait() override { return run_.wait_untimed_wait(); }
    std::string difference_from(const ScreenPicture& expected) override {
        std::string difference;
        run_.wait_for(
            [&](const VtermScreen& screen) {
                difference = screen_difference(expected, shown_on_terminal(screen));
                return difference.empty();
            },
            screen_settles);
        return difference;
    }
    void send(const std::vector<Stroke>& strokes) override {
        std::string bytes;
        for (const Stroke& s : strokes) bytes += kitty_ ? kitty_bytes(s) : legacy_bytes(s);
        run_.send(bytes);
    }
    std::optional<int> exit_status() override {
        const std::optional<int> status = run_.wait_exit();
        if (!status || !WIFEXITED(*status)) return std::nullopt;
        return WEXITSTATUS(*status);
    }
    void pass(std::chrono::milliseconds time) override { settle(run_, time); }

  private:
    bool kitty_;
    PtyRun run_;
};

// The window at twice its picture's size (a screen with room for it), so that every pixel of
// the picture has a pixel of its own to be read from.
constexpr XvfbSetup room_for_twice = {1600, 1200};
constexpr auto capture_every = std::chrono::milliseconds(30);
constexpr std::size_t captures_kept = 5;  // over a cursor blink's period

class WindowBackEnd final : public BackEnd {
  public:
    WindowBackEnd() : x_(room_for_twice), run_(x_, {.environment = {"SDL_AUDIODRIVER=dummy"}}) {
        started_ = x_.running() && run_.find_and_focus();
    }
    bool started() const { return started_; }
    std::string errors() const { return run_.errors(); }

    bool wait_for_key_wait() override {
        return wait_story_thread_untimed_wait(run_.pid(), screen_deadline);
    }
    std::string difference_from(const ScreenPicture& expected) override {
        std::vector<Image> captures;
        std::string difference;
        wait_until(
            [&] {
                captures.push_back(run_.screenshot());
                if (captures.size() > captures_kept) captures.erase(captures.begin());
                difference = screen_difference(expected,
                                               shown_in_pixels(captures, expected, console_font()));
                return difference.empty();
            },
            screen_settles, capture_every);
        return difference;
    }
    void send(const std::vector<Stroke>& strokes) override {
        std::vector<std::string> commands;
        for (const Stroke& s : strokes) {
            const std::vector<std::string> c = xdotool_commands(s);
            commands.insert(commands.end(), c.begin(), c.end());
        }
        ASSERT_TRUE(run_.xdotool(commands));
    }
    std::optional<int> exit_status() override { return run_.wait_exit(); }

  private:
    Xvfb x_;
    WindowRun run_;
    bool started_ = false;
};

std::unique_ptr<BackEnd> start(Player player) {
    switch (player) {
        case Player::legacy_terminal:
            return std::make_unique<TerminalBackEnd>(false);
        case Player::kitty_terminal:
            return std::make_unique<TerminalBackEnd>(true);
        case Player::window: {
            auto window = std::make_unique<WindowBackEnd>();
            if (!window->started()) {
                ADD_FAILURE() << "no window: " << window->errors();
                return nullptr;
            }
            return window;
        }
        case Player::page:
            break;
    }
    return nullptr;
}

using Case = std::tuple<Player, std::string>;

class Differential : public testing::TestWithParam<Case> {};

TEST_P(Differential, EveryScreenIsTheSims) {
    const auto& [player, name] = GetParam();
    const KeyScript& script = *key_script(name);
    if (!script.plays_on(player)) GTEST_SKIP() << script.cannot_because;
    const SimPlay sim = play_on_sim(script);
    const std::unique_ptr<BackEnd> back_end = start(player);
    ASSERT_NE(back_end, nullptr);
    const std::string where = std::string(name) + " on " + player_name(player);
    back_end->pass(jingle_foreground);
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const ScriptStep& step = script.steps[i];
        const std::string screen =
            where + ", the screen before step " + std::to_string(i + 1) + " (" + step.keys + ")";
        if (!step.at_once) {
            ASSERT_TRUE(back_end->wait_for_key_wait()) << screen << ": no wait for a key";
            const std::string difference = back_end->difference_from(sim.screens[i]);
            ASSERT_EQ(difference, "") << screen;
        }
        back_end->send(strokes_of(step.keys));
    }
    if (sim.ended) {
        EXPECT_EQ(back_end->exit_status(), sim.status) << where;
        return;
    }
    ASSERT_TRUE(back_end->wait_for_key_wait()) << where << ": no wait for a key at the end";
    EXPECT_EQ(back_end->difference_from(sim.last), "") << where << ", the screen at the end";
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const Player p : {Player::legacy_terminal, Player::kitty_terminal, Player::window}) {
        for (const KeyScript& s : key_scripts()) out.emplace_back(p, s.name);
    }
    return out;
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
    static constexpr const char* short_names[] = {"legacy", "kitty", "window", "page"};
    std::string name = std::string(short_names[static_cast<int>(std::get<0>(info.param))]) + "_" +
                       std::get<1>(info.param);
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(KeyScripts, Differential, testing::ValuesIn(cases()), case_name);

// The table itself: every step's keys are keys of the Swedish keyboard that each player can
// send, but where the script's row says a player cannot.
TEST(KeyScripts, EveryKeyCanBeSentWhereTheRowSaysSo) {
    for (const KeyScript& script : key_scripts()) {
        for (const ScriptStep& step : script.steps) {
            for (const Stroke& s : strokes_of(step.keys)) {
                EXPECT_NO_THROW(kitty_bytes(s)) << script.name << ": " << step.keys;
                EXPECT_NO_THROW(xdotool_commands(s)) << script.name << ": " << step.keys;
                for (const PcKeyAction& a : actions_of(s)) {
                    EXPECT_NO_THROW(browser_key(a)) << script.name << ": " << step.keys;
                }
                if (script.plays_on(Player::legacy_terminal)) {
                    EXPECT_NO_THROW(legacy_bytes(s)) << script.name << ": " << step.keys;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kax::test
