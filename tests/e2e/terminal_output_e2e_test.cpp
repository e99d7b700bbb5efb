// What kax sends a terminal of another character set than UTF-8: plain ASCII.
#include <signal.h>

#include <gtest/gtest.h>

#include "e2e/kitty_play.hpp"

namespace kax::test {
namespace {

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
    ASSERT_TRUE(run.wait_for_row(4, row("+" + std::string(71, '=') + "+"))) << run.dump();
    EXPECT_EQ(run.screen().row_text(1), row(std::string(73, '#')));
    const std::string margin(18, ' ');
    EXPECT_EQ(run.screen().row_text(5),
              row("|" + margin + "ETT SPEL FRAN KAXGANGETS SPELFABRIK" + margin + "|"));
    EXPECT_EQ(run.screen().row_text(10).substr(0, 24), "|" + std::string(20, ' ') + "###");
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

TEST(TerminalOutputEndToEnd, TheDefaultLocalesKeepUtf8) {
    for (const char* locale : {"LC_ALL=C", "LC_ALL=POSIX", "LC_ALL=sv_SE.UTF-8"}) {
        SCOPED_TRACE(locale);
        PtyOptions options;
        options.environment = {locale};
        PtyRun run(KAX_BINARY, options);
        expect_page(run, 1, pages::title);
    }
}

}  // namespace
}  // namespace kax::test
