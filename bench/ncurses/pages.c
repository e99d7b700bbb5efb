/* The terminal benchmark's peer for the bytes of a page: a plain C program on ncurses alone,
   drawing the title and pages 1-3 as kax shows them (story_screens.h, made from the story)
   in the same colours, each screen waiting for a key. ncurses sends what changed since the
   screen before, by its own reckoning. */
#include <curses.h>
#include <locale.h>

struct pc_colours {
    short foreground, background; /* PC colour numbers, 0-7 */
};

struct cell_run {
    int row, column; /* from 0 */
    short pair;
    const char* text; /* UTF-8 */
};

struct screen {
    short blank_pair; /* the colours of the cells no run covers */
    const struct cell_run* runs;
    int count;
};

#include "story_screens.h"

/* The PC counts blue first, curses red first. */
static const short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                       COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int main(void) {
    const int pairs = (int)(sizeof pair_colours / sizeof pair_colours[0]);
    const int shown = (int)(sizeof screens / sizeof screens[0]);
    setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    curs_set(0);
    start_color();
    for (int i = 0; i < pairs; ++i) {
        init_pair((short)(i + 1), curses_colour[pair_colours[i].foreground],
                  curses_colour[pair_colours[i].background]);
    }
    for (int s = 0; s < shown; ++s) {
        bkgdset(' ' | COLOR_PAIR(screens[s].blank_pair));
        erase();
        for (int i = 0; i < screens[s].count; ++i) {
            const struct cell_run* run = &screens[s].runs[i];
            attrset(COLOR_PAIR(run->pair));
            mvaddstr(run->row, run->column, run->text);
        }
        refresh();
        getch();
    }
    endwin();
    return 0;
}
