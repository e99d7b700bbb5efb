#include "sim_fixture.hpp"
#include "story/rows.hpp"

namespace kax::test {
namespace {

using namespace rows;

constexpr uint8_t red = 0x04;

// Plays the whole story: 1-4 end the waits of pages 1-3, then three answers.
struct StoryRun {
    SimPlatform sim;
    int status = -1;
    StoryRun() {
        for (int i = 1; i <= 4; ++i)
            sim.tap_char(system_ticks(100 * i), static_cast<uint8_t>('0' + i));
        sim.type(system_ticks(500), "KILL\r");
        sim.type(system_ticks(600), "1\r");
        sim.tap_char(system_ticks(700), ' ');
        sim.type(system_ticks(800), "BEER\r");
        sim.tap_char(system_ticks(900), ' ');
        status = run_on_sim(sim);
    }
    // The screen while the wait ended at this key time stood.
    const ScreenPicture& page_before(uint64_t time) const { return sim.screen_at(time - 1); }
};

void expect_rows(const ScreenPicture& p, int first, const std::vector<const std::string*>& rows,
                 const char* page) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = first + static_cast<int>(i);
        const std::string& row = *rows[i];
        EXPECT_EQ(row_bytes(p, r), row + std::string(80 - row.size(), ' ')) << page << " row " << r;
        for (std::size_t c = 1; c <= row.size(); ++c) {
            ASSERT_EQ(attribute_at(p, r, static_cast<int>(c)), red)
                << page << " row " << r << " col " << c;
        }
    }
}

TEST(TitleRows, LengthsAndFixedColumns) {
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
    EXPECT_EQ(problem_2[9], '\xEF');
    EXPECT_EQ(credit_maker.substr(73), "  ");
}

TEST(TitleRows, TheLogoInkStaysInItsCellsAndSpansThem) {
    const std::string* logo[] = {&logo_1, &logo_2, &logo_3, &logo_4, &logo_5, &logo_6};
    struct Letter {
        int first, last;  // inner columns
        int first_row;    // 0-based logo row where the letter's ink starts
    };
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
        bool left = false, right = false;
        for (int r = 0; r < 6; ++r) left |= ink(r, l.first), right |= ink(r, l.last);
        EXPECT_TRUE(left && right) << "letter at " << l.first;
    }
    // The Ä's dots: two blocks of two in the first logo row, nothing between them.
    for (int inner = 38; inner <= 46; ++inner) {
        EXPECT_EQ(ink(0, inner), inner <= 39 || inner >= 45) << inner;
    }
}

TEST(TitlePages, EachPageAsDrawnDuringItsWait) {
    StoryRun run;
    EXPECT_EQ(run.status, exit_ok);

    const ScreenPicture& title = run.page_before(system_ticks(100));
    expect_rows(title, 1, {&shade_dark,  &shade_medium,  &shade_light, &frame_top,    &credit_maker,
                           &frame_blank, &credit_author, &frame_blank, &frame_blank,  &logo_1,
                           &logo_2,      &logo_3,        &logo_4,      &logo_5,       &logo_6,
                           &tagline,     &frame_bottom,  &shade_light, &shade_medium, &shade_dark,
                           &spacer},
                "title");
    for (int r = 22; r <= 25; ++r) EXPECT_EQ(row_text(title, r), "") << r;
    // The start-up clears came before the colour change: untouched cells keep 0x07.
    EXPECT_EQ(attribute_at(title, 22, 1), 0x07);
    EXPECT_EQ(attribute_at(title, 1, 74), 0x07);
    EXPECT_EQ(attribute_at(title, 5, 75), red);  // the credit row's two trailing spaces
    EXPECT_EQ(title.cursor, (Cursor{22, 1, false, CursorShape::normal}));

    const ScreenPicture& briefing_page = run.page_before(system_ticks(200));
    expect_rows(briefing_page, 1,
                {&shade_dark, &shade_medium, &shade_light, &briefing, &shade_light, &shade_medium,
                 &shade_dark, &spacer},
                "briefing");
    EXPECT_EQ(attribute_at(briefing_page, 22, 1), red);  // cleared in red from here on
    EXPECT_EQ(briefing_page.cursor.row, 9);

    const ScreenPicture& weapons = run.page_before(system_ticks(300));
    expect_rows(weapons, 4, {&briefing}, "weapons: the briefing stays");
    expect_rows(weapons, 9,
                {&shade_dark, &shade_medium, &shade_light, &weapon_question, &empty, &weapon_1,
                 &weapon_2, &weapon_3, &weapon_4, &shade_light, &shade_medium, &shade_dark},
                "weapons");
    EXPECT_EQ(weapons.cursor.row, 21);

    const ScreenPicture& problems = run.page_before(system_ticks(400));
    expect_rows(problems, 1,
                {&shade_dark, &shade_medium, &shade_light, &empty, &problem_intro,
                 &problem_question, &empty, &problem_1, &problem_2, &problem_3},
                "problems");
    EXPECT_EQ(row_text(problems, 11), "");
    EXPECT_EQ(problems.cursor.row, 11);
    EXPECT_EQ(problems.cursor.column, 1);
}

TEST(TitlePages, TheKeysThatEndedTheWaitsAreTheFirstAnswerInOrder) {
    StoryRun run;
    EXPECT_EQ(run.status, exit_ok);
    EXPECT_EQ(row_text(run.page_before(system_ticks(700)), 8), "DU 1234KILL");
}

}  // namespace
}  // namespace kax::test
