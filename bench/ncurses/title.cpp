// The reference of the terminal benchmark: an ncurses program drawing the title page as kax
// draws it (the same rows, red on black, from the top left, the cursor hidden), then waiting
// for a key as the title does. With --pages each key then shows the next of the pages 1-3 as
// kax does (the briefing, the weapons below it, the problems on a cleared screen).
#include <curses.h>

#include <clocale>
#include <string>

#include "story/rows.hpp"
#include "text/cp437.hpp"

int main(int argc, char** argv) {
    using namespace kax::rows;
    const std::string* const title[] = {
        &shade_dark,  &shade_medium,  &shade_light, &frame_top,    &credit_maker,
        &frame_blank, &credit_author, &frame_blank, &frame_blank,  &logo_1,
        &logo_2,      &logo_3,        &logo_4,      &logo_5,       &logo_6,
        &tagline,     &frame_bottom,  &shade_light, &shade_medium, &shade_dark,
    };
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    curs_set(0);
    start_color();
    init_pair(1, COLOR_RED, COLOR_BLACK);
    attron(COLOR_PAIR(1));
    const auto draw = [](int row, const auto& page) {
        for (const std::string* text : page) mvaddstr(row++, 0, kax::cp437_to_utf8(*text).c_str());
        refresh();
        getch();
    };
    draw(0, title);
    if (argc < 2 || std::string(argv[1]) != "--pages") {
        endwin();
        return 0;
    }
    const std::string* const briefing_page[] = {&shade_dark, &shade_medium, &shade_light,
                                                &briefing,   &shade_light,  &shade_medium,
                                                &shade_dark, &spacer};
    const std::string* const weapons[] = {
        &shade_dark, &shade_medium, &shade_light, &weapon_question, &empty,        &weapon_1,
        &weapon_2,   &weapon_3,     &weapon_4,    &shade_light,     &shade_medium, &shade_dark};
    const std::string* const problems[] = {
        &shade_dark,       &shade_medium, &shade_light, &empty,     &problem_intro,
        &problem_question, &empty,        &problem_1,   &problem_2, &problem_3};
    erase();
    draw(0, briefing_page);
    draw(8, weapons);
    erase();
    draw(0, problems);
    endwin();
}
