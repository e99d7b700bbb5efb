// `make install` into a scratch folder: exactly the game's files under the default prefix,
// the installed kax plays a whole game, and `make uninstall` takes every file away again.
// The targets that take the build as it is are the ones run: the other tests run from this
// build meanwhile, and it stays as it was configured and built.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/detached_run.hpp"

namespace kax::test {
namespace {

namespace fs = std::filesystem;

// Every file and link under root (folders left out), relative to it.
std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (!fs::is_directory(e.symlink_status())) files.insert(e.path().lexically_relative(root));
    }
    return files;
}

// The Makefile front, as a user runs it, on this build; the caller's make and prefix
// settings are not passed on.
Ended make(const std::string& target, const fs::path& destdir) {
    return run_detached(
        "env", {.arguments = {"-u", "MAKEFLAGS", "-u", "MFLAGS", "-u", "MAKELEVEL", "-u", "PREFIX",
                              "make", "-s", "-C", KAX_SOURCE_DIR, target,
                              "BUILD_DIR=" KAX_BUILD_DIR, "DESTDIR=" + destdir.string()}});
}

std::set<std::string> expected_files() {
    std::set<std::string> files = {"usr/local/games/kax", "usr/local/share/man/man6/kax.6"};
    if (std::string(KAX_WINDOW_BINARY).empty()) return files;
    files.insert({
        "usr/local/games/kax-window",
        "usr/local/share/man/man6/kax-window.6",
        "usr/local/share/applications/kax-window.desktop",
        "usr/local/share/icons/hicolor/48x48/apps/kax.png",
        "usr/local/share/icons/hicolor/128x128/apps/kax.png",
        "usr/local/share/icons/hicolor/256x256/apps/kax.png",
        "usr/local/share/icons/hicolor/scalable/apps/kax.svg",
    });
    return files;
}

// What a configure (cmake writes this file every time it generates) or a build would change.
std::vector<fs::file_time_type> build_stamps() {
    std::vector<fs::file_time_type> stamps;
    for (const fs::path& file :
         {fs::path(KAX_BUILD_DIR) / "CMakeFiles/cmake.check_cache", fs::path(KAX_BINARY)})
        stamps.push_back(fs::last_write_time(file));
    return stamps;
}

TEST(InstallEndToEnd, InstallPlayUninstall) {
    std::string scratch = std::string(::testing::TempDir()) + "kax_install_XXXXXX";
    ASSERT_NE(::mkdtemp(scratch.data()), nullptr);
    const fs::path root = scratch;
    const std::vector<fs::file_time_type> built = build_stamps();

    const Ended installed = make("install-built", root);
    ASSERT_EQ(installed.status, 0) << installed.output << installed.errors;
    EXPECT_EQ(files_under(root), expected_files());
    const fs::path games = root / "usr/local/games";
    EXPECT_NE(fs::status(games / "kax").permissions() & fs::perms::others_exec, fs::perms::none);
    if (fs::exists(games / "kax-window")) {
        EXPECT_EQ(fs::read_symlink(root / "usr/local/share/man/man6/kax-window.6"), "kax.6");
    }

    const Ended game = run_detached(games / "kax", {.input = whole_game_answers});
    EXPECT_EQ(game.status, 0);
    EXPECT_EQ(game.output, golden_transcript());

    const Ended removed = make("uninstall-built", root);
    ASSERT_EQ(removed.status, 0) << removed.output << removed.errors;
    EXPECT_EQ(files_under(root), std::set<std::string>{});
    EXPECT_EQ(build_stamps(), built) << "the build was configured or built again";
    fs::remove_all(root);
}

}  // namespace
}  // namespace kax::test
