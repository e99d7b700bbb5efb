// The reference of the terminal benchmark's start: an ncurses program drawing the
// title page as kax draws it (the same rows, red on black, from the top left, the cursor
// hidden), then waiting for a key as the title does.
#include <curses.h>

#include <clocale>
#include <string>

#include "story/rows.hpp"
#include "text/cp437.hpp"

int main() {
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
    int row = 0;
    for (const std::string* text : title) mvaddstr(row++, 0, kax::cp437_to_utf8(*text).c_str());
    refresh();
    getch();
    endwin();
}
