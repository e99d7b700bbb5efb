#pragma once
// The story's pages as the end-to-end tests expect to see them, and the waits for them.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/jingle_timing.hpp"
#include "e2e/pty_harness.hpp"
#include "story/rows.hpp"
#include "text/cp437.hpp"

namespace kax::test {

// The rows of a page, from a given screen row on.
using Page = std::vector<const std::string*>;

namespace pages {
using namespace rows;
inline const Page title = {&shade_dark,  &shade_medium,  &shade_light, &frame_top,    &credit_maker,
                           &frame_blank, &credit_author, &frame_blank, &frame_blank,  &logo_1,
                           &logo_2,      &logo_3,        &logo_4,      &logo_5,       &logo_6,
                           &tagline,     &frame_bottom,  &shade_light, &shade_medium, &shade_dark};
inline const Page briefing = {&shade_dark,  &shade_medium, &shade_light, &rows::briefing,
                              &shade_light, &shade_medium, &shade_dark,  &spacer};
inline const Page weapons = {&shade_dark, &shade_medium, &shade_light,  &weapon_question,
                             &empty,      &weapon_1,     &weapon_2,     &weapon_3,
                             &weapon_4,   &shade_light,  &shade_medium, &shade_dark};
inline const Page problems = {&shade_dark,    &shade_medium,     &shade_light, &empty,
                              &problem_intro, &problem_question, &empty,       &problem_1,
                              &problem_2,     &problem_3};
inline const Page question_1 = {&shade_dark, &shade_medium, &shade_light, &empty,      &q1_lead_1,
                                &empty,      &q1_lead_2,    &empty,       &q1_question};
inline const Page question_2_lead = {&shade_dark, &shade_medium, &shade_light, &empty,
                                     &q2_lead_1,  &empty,        &q2_lead_2};
inline const Page question_2_rest = {&empty, &q2_tease,    &q2_lead_3, &q2_lead_4,
                                     &empty, &q2_question, &empty,     &q2_hint};
inline const Page question_3 = {&shade_dark, &shade_medium, &shade_light, &empty,
                                &q3_lead,    &empty,        &q3_question};
inline const Page ending = {&shade_dark, &shade_medium, &shade_light,
                            &empty,      &end_text,     &game_over};
}  // namespace pages

// Waits until the rows from `first` on show the page; fails with the screen otherwise.
inline void expect_page(PtyRun& run, int first, const Page& page) {
    const bool shown_whole = run.wait_for([&](const VtermScreen& s) {
        for (std::size_t i = 0; i < page.size(); ++i) {
            if (s.row_text(first + static_cast<int>(i)) != shown(*page[i])) return false;
        }
        return true;
    });
    ASSERT_TRUE(shown_whole) << "expected the page from row " << first << "\n" << run.dump();
}

inline void expect_row(PtyRun& run, int row, const std::string& cp437_text) {
    ASSERT_TRUE(run.wait_for_row(row, shown(cp437_text)))
        << "row " << row << " should read \"" << cp437_to_utf8(cp437_text) << "\"\n"
        << run.dump();
}

// Reads what the program sends for a while, without waiting for anything on the screen.
inline void settle(PtyRun& run, std::chrono::milliseconds time) {
    run.wait_for([](const VtermScreen&) { return false; }, time);
}

// A key for one of the waits, sent once the program waits for it: a key that comes before
// the wait begins is queued and does not end it.
inline void press_in_wait(PtyRun& run, std::string_view keys) {
    ASSERT_TRUE(run.wait_untimed_wait()) << "no wait for a key\n" << run.dump();
    run.send(keys);
}

// The title's key, once its wait has begun: the jingle's first note over (its time at the
// least, the device it may wait for meanwhile makes no wake-up) and the program waiting.
inline void press_at_title(PtyRun& run, std::string_view keys) {
    settle(run, jingle_foreground);
    press_in_wait(run, keys);
}

// The program's exit status once it has ended; -1 (and a failure) when it does not end.
inline int exit_code(PtyRun& run) {
    const std::optional<int> status = run.wait_exit();
    EXPECT_TRUE(status.has_value()) << "still running\n" << run.dump();
    if (!status) return -1;
    EXPECT_TRUE(WIFEXITED(*status)) << "status " << *status;
    return WEXITSTATUS(*status);
}

}  // namespace kax::test
