// kax in Debian's Eterm under Xvfb, a terminal that reads UTF-8 byte by byte, has 16 colours
// and never answers the attributes query: what kax sent it (recorded by script(1)) read back
// as cells, and when the title went out.
#include <gtest/gtest.h>

#include <string>

#include "backends/terminal/ascii_glyphs.hpp"
#include "e2e/real_terminal.hpp"
#include "e2e/vterm_screen.hpp"
#include "story/rows.hpp"

namespace kax::test {
namespace {

// Queries and answers take a few milliseconds; the title follows them at once.
constexpr double title_within_seconds = 0.25;
// The start's last query: the attributes, then the cursor's position once more.
constexpr std::string_view last_query = "\x1b[c\x1b[6n";

std::string ascii(const std::string& cp437_row) {
    std::string out;
    for (const char c : cp437_row) out += cp437_ascii[static_cast<uint8_t>(c)];
    return out.substr(0, out.find_last_not_of(' ') + 1);
}

std::string row_shown(const VtermScreen& screen, int row) {
    std::string text = screen.row_text(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(EtermEndToEnd, TheTitleComesAtOnceInAsciiAndSixteenColours) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    RealTerminal eterm(x, {.command = {"Eterm", "--geometry", "80x25", "-e"},
                           .queries = cursor_position_query,
                           .redirect_output = false,
                           .record_output = true,
                           .answers_end = 'R',
                           .window_class = "Eterm"});
    ASSERT_TRUE(eterm.focus()) << "needs Eterm, its fonts and xdotool";
    const std::pair<int, const std::string*> title_rows[] = {
        {1, &rows::shade_dark}, {2, &rows::shade_medium},  {4, &rows::frame_top},
        {10, &rows::logo_1},    {17, &rows::frame_bottom}, {20, &rows::shade_dark}};
    std::string sent;
    const bool title_shown = wait_within([&] {
        sent = eterm.recorded();
        VtermScreen screen;
        screen.feed(sent);
        for (const auto& [row, text] : title_rows) {
            if (row_shown(screen, row) != ascii(*text)) return false;
        }
        return true;
    });
    ASSERT_TRUE(title_shown) << [&] {
        VtermScreen screen;
        screen.feed(sent);
        std::string rows;
        for (int r = 1; r <= 25; ++r) rows += "|" + row_shown(screen, r) + "\n";
        return rows;
    }();
    // The glyph that measured the terminal is the last byte above 0x7E it was sent.
    const std::size_t after_queries = sent.find(last_query);
    ASSERT_NE(after_queries, std::string::npos);
    for (std::size_t i = after_queries; i < sent.size(); ++i) {
        ASSERT_LE(static_cast<uint8_t>(sent[i]), 0x7E) << "at byte " << i;
    }
    EXPECT_EQ(sent.find("38;2;"), std::string::npos) << "no 24-bit colour";
    EXPECT_NE(sent.find("\x1b[0;31;40m"), std::string::npos) << "the ANSI colours" << sent;
    const std::vector<double> times = eterm.recorded_times();
    ASSERT_FALSE(times.empty());
    EXPECT_LT(times.back(), title_within_seconds) << "the title went out late";

    // Played to an answer line and broken off: the terminal is given back as it was.
    ASSERT_TRUE(eterm.turn_pages_to_first_answer()) << eterm.recorded();
    eterm.key("ctrl+c");
    ASSERT_TRUE(eterm.wait_for_transcript("Hit any key to return to system"));
    eterm.key("k");
    EXPECT_EQ(eterm.exit_status(), 0);
    EXPECT_EQ(eterm.settings_after(), eterm.settings_before());
}

}  // namespace
}  // namespace kax::test
