// The printer echo to a printer that answers nothing: a FIFO without a reader at the
// printer's path, in a mount namespace of the run's own. The echo is a device time-out, not
// a game that hangs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/handed_back.hpp"
#include "e2e/kitty_play.hpp"

namespace kax::test {
namespace {

constexpr const char* unshare = "/usr/bin/unshare";
constexpr int kitty_print_screen_code = 57361;

// In the namespace: /dev seen through an overlay (its terminals' /dev/pts moved onto it),
// a FIFO made at the first printer path, then kax. The overlay's own folders are on a tmpfs
// over /mnt, not /tmp: the program under test may be built below /tmp.
constexpr const char* printer_fifo_script =
    "set -e\n"
    "mkdir -p /mnt\n"
    "mount -t tmpfs tmpfs /mnt\n"
    "mkdir /mnt/upper /mnt/work /mnt/pts\n"
    "mount --bind /dev/pts /mnt/pts\n"
    "mount -t overlay overlay -o lowerdir=/dev,upperdir=/mnt/upper,workdir=/mnt/work /dev\n"
    "mount --move /mnt/pts /dev/pts\n"
    "mkdir -p /dev/usb\n"
    "mkfifo /dev/usb/lp0\n"
    "exec \"$0\"\n";

bool mount_namespaces_allowed() {
    return std::system(
               "/usr/bin/unshare --mount --propagation private /bin/sh -c "
               "'mkdir -p /mnt && mount -t tmpfs tmpfs /mnt' 2>/dev/null") == 0;
}

std::string ctrl_print_screen() {
    return kitty_event(kitty_ctrl_code, 1 + kitty_ctrl_bit, kitty_press) +
           kitty_event(kitty_print_screen_code, 1 + kitty_ctrl_bit, kitty_press) +
           kitty_event(kitty_print_screen_code, 1 + kitty_ctrl_bit, kitty_release) +
           kitty_event(kitty_ctrl_code, 1, kitty_release);
}

TEST(PrinterEndToEnd, APrinterThatAnswersNothingIsADeviceTimeout) {
    if (!mount_namespaces_allowed()) GTEST_SKIP() << "no mount namespace to be had here";
    PtyOptions options = kitty_terminal;
    options.arguments = {"--mount", "--propagation",     "private", "/bin/sh",
                         "-c",      printer_fifo_script, KAX_BINARY};
    options.environment = {"SDL_AUDIODRIVER=dummy"};
    PtyRun run(unshare, options);
    play_to_briefing(run, kitty_keys(" "));
    run.send(kitty_keys(" "));
    expect_row(run, 12, rows::weapon_question);
    run.send(kitty_keys(" "));
    expect_row(run, 6, rows::problem_question);
    // Its Ctrl ends the page's wait; the echo goes on as the answer line starts.
    run.send(ctrl_print_screen());
    expect_page(run, 1, pages::question_1);
    run.send(kitty_keys("KILL\r"));  // the accepted line goes to the printer
    EXPECT_TRUE(run.wait_for([](const VtermScreen& s) {
        return shows(s, "Device timeout in module BORK32");
    })) << run.dump();
    EXPECT_TRUE(run.wait_for([](const VtermScreen& s) {
        return shows(s, "Hit any key to return to system");
    })) << run.dump();
    run.send(kitty_keys(" "));
    EXPECT_EQ(exit_code(run), 1);
    expect_handed_back(run);
}

}  // namespace
}  // namespace kax::test
