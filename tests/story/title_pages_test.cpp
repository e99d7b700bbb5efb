/*
 * Checks the story's first pages twice over: the row strings by themselves, byte by byte, and the
 * screens as they stood while each page waited for its key. StoryRun schedules the keys, plays the
 * story to its end in its constructor and keeps the simulator, so the page tests look back at past
 * screens by time. Those are compared with the pages in story_pictures.hpp for text, and with
 * run-length colour strings for attributes.
 */
#include "sim_fixture.hpp"
#include "story/rows.hpp"
#include "story/story_pictures.hpp"

namespace kax::test {
namespace {

using namespace rows;

// Plays the whole story: 1-4 end the waits of pages 1-3, then three answers.
struct StoryRun {
    SimPlatform sim;
    int status = -1;
    // The whole input is scheduled before run_on_sim, which returns only once the story is over.
    StoryRun() {
        // Four different digits, so that their order can be recognised when they turn up again in
        // the first answer.
        for (int i = 1; i <= 4; ++i)
            sim.tap_char(system_ticks(100 * i), static_cast<uint8_t>('0' + i));
        sim.type(system_ticks(500), "KILL\r");
        sim.type(system_ticks(600), "1\r");
        // Ends the wait behind the second answer; until then page 5 stands with both answers on
        // it.
        sim.tap_char(system_ticks(700), ' ');
        sim.type(system_ticks(800), "BEER\r");
        sim.tap_char(system_ticks(900), ' ');
        status = run_on_sim(sim);
    }
    // The screen while the wait ended at this key time stood.
    const ScreenPicture& page_before(uint64_t time) const { return sim.screen_at(time - 1); }
};

// Red where page 1 printed, trailing spaces included; the start-up clears, which came before
// the colour change, left 0x07 everywhere else.
const std::string title_colours =
    "04x73 07x7\n"
    "04x74 07x6\n"
    "04x75 07x5\n"
    "04x73 07x7\n"
    "04x75 07x5\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x73 07x7\n"
    "04x75 07x5\n"
    "04x74 07x6\n"
    "04x73 07x7\n"
    "04x25 07x55\n"
    "07x80\n"
    "07x80\n"
    "07x80\n"
    "07x80\n";

// From the first clear in red on, the whole screen is red.
std::string all_red() {
    // A line for each row, made of runs of attribute x columns that add up to 80: the title's
    // 04x25 07x55 is a red spacer of 25 and 55 untouched columns.
    std::string out;
    for (int r = 1; r <= screen_rows; ++r) out += "04x80\n";
    return out;
}

TEST(TitleRows, LengthsAndFixedColumns) {
    // Sizes count bytes, one a column in code page 437, trailing blanks included. They are also
    // the widths of the red runs in title_colours, such as 74 and 75 for the shades, so the two
    // change together.
    const std::pair<const std::string*, std::size_t> lengths[] = {
        {&shade_dark, 73},   {&shade_medium, 74}, {&shade_light, 75},   {&frame_top, 73},
        {&credit_maker, 75}, {&frame_blank, 73},  {&credit_author, 73}, {&logo_1, 73},
        {&logo_6, 73},       {&tagline, 73},      {&frame_bottom, 73},  {&spacer, 25},
        {&briefing, 68},     {&weapon_3, 17},     {&problem_intro, 54}, {&problem_question, 36},
        {&problem_1, 39},    {&problem_2, 13},    {&problem_3, 40},
    };
    for (const auto& [row, length] : lengths) EXPECT_EQ(row->size(), length) << *row;
    EXPECT_EQ(tagline.substr(22, 36), "det enda splatterspelet p\x86 marknaden");
    EXPECT_EQ(frame_bottom.substr(41, 15), "Tryck p\x86 space ");
    // 0xEF is the ∩ of code page 437, which pages::problems shows between DÖDA and ROM.
    EXPECT_EQ(problem_2[9], '\xEF');
    // Two blanks beyond the 73 columns of the frame: picture_text drops them, but the colours show
    // them as 04x75.
    EXPECT_EQ(credit_maker.substr(73), "  ");
}

TEST(TitleRows, TheLogoInkStaysInItsCellsAndSpansThem) {
    const std::string* logo[] = {&logo_1, &logo_2, &logo_3, &logo_4, &logo_5, &logo_6};
    struct Letter {
        int first, last;  // inner columns
        int first_row;    // 0-based logo row where the letter's ink starts
    };
    // Inner columns index the row string directly: the frame stands at 0 and 72, which leaves 1 to
    // 71 between.
    const Letter letters[] = {{21, 33, 0}, {38, 46, 0}, {53, 65, 0}};
    auto ink = [&](int r, int inner) {
        return (*logo[r])[static_cast<std::size_t>(inner)] == '\xDB';
    };
    for (int r = 0; r < 6; ++r) {
        for (int inner = 1; inner <= 71; ++inner) {
            const bool inside =
                std::any_of(std::begin(letters), std::end(letters),
                            [&](const Letter& l) { return inner >= l.first && inner <= l.last; });
            if (!inside) {
                EXPECT_FALSE(ink(r, inner)) << "logo row " << r + 1 << " inner " << inner;
            }
            const char c = (*logo[r])[static_cast<std::size_t>(inner)];
            EXPECT_TRUE(c == ' ' || c == '\xDB');
        }
    }
    for (const Letter& l : letters) {
        // The loop above shows that no ink leaves the spans; this one shows that it reaches both
        // edges, in whichever rows, so a span cannot be wider than its letter.
        bool left = false, right = false;
        for (int r = 0; r < 6; ++r) left |= ink(r, l.first), right |= ink(r, l.last);
        EXPECT_TRUE(left && right) << "letter at " << l.first;
    }
    // The Ä's dots: two blocks of two in the first logo row, nothing between them.
    for (int inner = 38; inner <= 46; ++inner) {
        // Ink is expected at 38, 39, 45 and 46, and none from 40 to 44.
        EXPECT_EQ(ink(0, inner), inner <= 39 || inner >= 45) << inner;
    }
}

TEST(TitlePages, EachPageAsDrawnDuringItsWait) {
    StoryRun run;
    EXPECT_EQ(run.status, exit_status_success);
    struct Shown {
        const char* name;
        uint64_t key_time;  // when the key that ends the page's wait comes
        std::string picture;
        std::string colours;
        Cursor cursor;
    };
    // The cursor waits on the row below the last one printed: the title's 20 rows and the spacer
    // give 22, the briefing's 7 and the spacer give 9, 12 weapon rows from there give 21, and the
    // 10 problem rows give 11.
    const Shown shown[] = {
        {"title", 100, pages::screen({pages::title}), title_colours, {22, 1}},
        {"briefing", 200, pages::screen({pages::briefing}), all_red(), {9, 1}},
        {"weapons, the briefing stays",
         300,
         pages::screen({pages::briefing, {""}, pages::weapons}),
         all_red(),
         {21, 1}},
        {"problems", 400, pages::screen({pages::problems}), all_red(), {11, 1}},
    };
    for (const Shown& page : shown) {
        const ScreenPicture& p = run.page_before(system_ticks(page.key_time));
        EXPECT_EQ(picture_text(p), page.picture) << page.name;
        EXPECT_EQ(colour_picture(p), page.colours) << page.name;
        EXPECT_EQ(p.cursor, page.cursor) << page.name;
    }
}

TEST(TitlePages, TheKeysThatEndedTheWaitsAreTheFirstAnswerInOrder) {
    // The digits only ended waits, yet they stay queued and come out ahead of KILL when the first
    // answer is read.
    StoryRun run;
    EXPECT_EQ(run.status, exit_status_success);
    EXPECT_EQ(
        picture_text(run.page_before(system_ticks(700))),
        pages::screen({pages::question_2_lead, {"DU 1234KILL"}, pages::question_2_rest, {"? 1"}}));
}

}  // namespace
}  // namespace kax::test
