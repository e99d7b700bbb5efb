// What kax sends a terminal beyond the pages themselves: plain ASCII for an 8-bit
// terminal, and no flood of bells for a burst of refused bytes.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/detached_run.hpp"
#include "e2e/kitty_play.hpp"

namespace kax::test {
namespace {

constexpr uint8_t bell = 0x07;

std::size_t bytes_above_ascii(const PtyRun& run) {
    std::size_t count = 0;
    for (int b = 0x7F; b <= 0xFF; ++b) count += run.received_of(static_cast<uint8_t>(b));
    return count;
}

// Bytes 0x80-0x9F of UTF-8 are controls to a terminal of an 8-bit character set.
TEST(TerminalOutputEndToEnd, AnEightBitLocaleGetsPlainAsciiStandIns) {
    PtyOptions latin1;
    latin1.environment = {"LC_ALL=sv_SE.ISO-8859-1"};
    PtyRun run(KAX_BINARY, latin1);
    const auto row = [](std::string_view text) {
        std::string out(text);
        out.resize(80, ' ');
        return out;
    };
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "+" + std::string(...).
    const std::string band = std::string("+").append(71, '=').append("+");
    ASSERT_TRUE(run.wait_for_row(4, row(band))) << run.dump();
    EXPECT_EQ(run.screen().row_text(1), row(std::string(73, '#')));
    const std::string margin(18, ' ');
    const std::string credit = std::string("|")
                                   .append(margin)
                                   .append("ETT SPEL FRAN KAXGANGETS SPELFABRIK")
                                   .append(margin)
                                   .append("|");
    EXPECT_EQ(run.screen().row_text(5), row(credit));
    EXPECT_EQ(run.screen().row_text(10).substr(0, 24),
              std::string("|").append(20, ' ').append("###"));
    settle(run, jingle_foreground);
    run.send(" ");
    ASSERT_TRUE(run.wait_for_row(
        4, row("DU AR EN MARINERAD SOLDAT SOM SKA DODA HELA ALLTIHOPA, LYCKA TILL...")))
        << run.dump();
    EXPECT_EQ(bytes_above_ascii(run), 0u);
    run.signal(SIGTERM);
    EXPECT_EQ(exit_code(run), 128 + SIGTERM);
    EXPECT_EQ(bytes_above_ascii(run), 0u);
}

// sv_SE alone names no codeset; where it is installed as Debian has it, it is ISO-8859-1.
TEST(TerminalOutputEndToEnd, ALocaleKnownOnlyByItsNameIsAskedForItsCodeset) {
    const std::string locales = temp_path("locales");
    std::filesystem::create_directories(locales);
    ASSERT_EQ(run_detached("localedef",
                           {.arguments = {"-i", "sv_SE", "-f", "ISO-8859-1", locales + "/sv_SE"}})
                  .status,
              0)
        << "needs localedef and Debian's locales";
    PtyOptions latin1;
    latin1.environment = {"LOCPATH=" + locales, "LANG=sv_SE"};
    PtyRun run(KAX_BINARY, latin1);
    ASSERT_TRUE(run.wait_for_row(1, std::string(73, '#') + std::string(7, ' '))) << run.dump();
    settle(run, jingle_foreground);
    run.send(" ");
    ASSERT_TRUE(run.wait_for([](const VtermScreen& s) {
        return s.row_text(4).starts_with("DU AR EN MARINERAD SOLDAT");
    })) << run.dump();
    EXPECT_EQ(bytes_above_ascii(run), 0u);
    std::filesystem::remove_all(locales);
}

TEST(TerminalOutputEndToEnd, TheDefaultLocalesKeepUtf8) {
    for (const char* locale : {"LC_ALL=C", "LC_ALL=POSIX", "LC_ALL=sv_SE.UTF-8"}) {
        SCOPED_TRACE(locale);
        PtyOptions options;
        options.environment = {locale};
        PtyRun run(KAX_BINARY, options);
        expect_page(run, 1, pages::title);
    }
}

// A line of 100,000 bytes on standard input, shown on the terminal: all but 255 of them
// are refused, thousands of bells between two frames.
TEST(TerminalOutputEndToEnd, ABurstOfRefusedBytesRingsOneBell) {
    const std::string answers = temp_path("long_answer");
    std::ofstream(answers, std::ios::binary) << std::string(100'000, 'x') << "\r1\rBEER\r";
    PtyOptions options;
    options.input_file = answers.c_str();
    PtyRun run(KAX_BINARY, options);
    ASSERT_NO_FATAL_FAILURE(play_to_briefing(run, " "));
    run.send(" ");
    ASSERT_NO_FATAL_FAILURE(expect_row(run, 12, rows::weapon_question));
    run.send(" ");
    ASSERT_NO_FATAL_FAILURE(expect_row(run, 6, rows::problem_question));
    run.send(" ");  // the first answer line reads the long line
    ASSERT_TRUE(run.wait_for_row(11, std::string(80, 'x'))) << run.dump();  // the answer shown
    settle(run, std::chrono::milliseconds(100));
    EXPECT_EQ(run.received_of(bell), 1u);
    ::unlink(answers.c_str());
}

}  // namespace
}  // namespace kax::test
