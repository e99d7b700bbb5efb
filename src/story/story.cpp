/*
 * Runs the story as data: a fixed table of numbered operations is walked from top to bottom, and a
 * visitor turns each one into a call on the console, the sound module or the ending. The
 * operations hold only small values, pointers to rows and pointers to members, so the table stays
 * constant while whatever changes lives in the Runtime. Typed answers travel through the story
 * state there: an earlier step fills a string that a later step prints, which makes the order of
 * the table matter.
 */
#include "story/story.hpp"

#include <array>
#include <string_view>
#include <variant>

#include "console/answer_input.hpp"
#include "console/keyboard.hpp"
#include "console/text_screen.hpp"
#include "core/endings.hpp"
#include "core/runtime.hpp"
#include "sound/sound.hpp"
#include "story/rows.hpp"

namespace kax {

namespace {

// The operations the story is made of.
struct Clear {};
struct Colour {
    int foreground;
};
// Keeps the address of a row and not a copy. The rows are namespace-level strings that last as
// long as the program, and taking an address does not need the string to be constructed yet.
struct Line {
    const std::string* row;
};
// Goes through print_text where Line goes through print_line, so the row can be continued: step 82
// prints "DU " and step 83 puts the answer behind it.
struct Text {
    const std::string* row;
};
struct Tune {
    std::string_view notes;
};
struct Wait {
    int32_t seconds;
};
// A pointer to member names the string without needing a Runtime, which the constant table does
// not have. Perform binds it to rt.story when the step runs.
struct Answer {
    std::string StoryState::*variable;
};
// Needs an earlier Answer step for the same member: step 73 fills answer1 and step 83 prints it.
struct LineOfAnswer {
    std::string StoryState::*variable;
};
struct End {};

using Operation = std::variant<Clear, Colour, Line, Text, Tune, Wait, Answer, LineOfAnswer, End>;

// The numbers run from 1 and match the position in the table, so inserting a step means
// renumbering those after it and raising the array size. A size larger than the list still
// compiles: the spare elements become number 0 with Clear, the variant's first alternative.
struct Step {
    uint16_t number;
    Operation operation;
};

using namespace rows;

// Every step, in order; nothing is skipped, repeated or chosen.
const std::array<Step, 118> story_steps = {{
    // Page 1: the title screen.
    {1, Clear{}},
    {2, Clear{}},
    {3, Clear{}},
    {4, Colour{4}},
    {5, Line{&shade_dark}},
    {6, Line{&shade_medium}},
    {7, Line{&shade_light}},
    {8, Line{&frame_top}},
    {9, Line{&credit_maker}},
    {10, Line{&frame_blank}},
    {11, Line{&credit_author}},
    {12, Line{&frame_blank}},
    {13, Line{&frame_blank}},
    {14, Line{&logo_1}},
    {15, Line{&logo_2}},
    {16, Line{&logo_3}},
    {17, Line{&logo_4}},
    {18, Line{&logo_5}},
    {19, Line{&logo_6}},
    {20, Line{&tagline}},
    {21, Line{&frame_bottom}},
    {22, Line{&shade_light}},
    {23, Line{&shade_medium}},
    {24, Line{&shade_dark}},
    {25, Line{&spacer}},
    {26, Tune{"cd"}},
    {27, Wait{0}},
    // Page 2: the briefing, then the weapon menu below it.
    {28, Clear{}},
    {29, Line{&shade_dark}},
    {30, Line{&shade_medium}},
    {31, Line{&shade_light}},
    {32, Line{&briefing}},
    {33, Line{&shade_light}},
    {34, Line{&shade_medium}},
    {35, Line{&shade_dark}},
    {36, Line{&spacer}},
    {37, Wait{0}},
    {38, Line{&shade_dark}},
    {39, Line{&shade_medium}},
    {40, Line{&shade_light}},
    {41, Line{&weapon_question}},
    {42, Line{&empty}},
    {43, Line{&weapon_1}},
    {44, Line{&weapon_2}},
    {45, Line{&weapon_3}},
    {46, Line{&weapon_4}},
    {47, Line{&shade_light}},
    {48, Line{&shade_medium}},
    {49, Line{&shade_dark}},
    {50, Wait{0}},
    // Page 3: the problem menu.
    {51, Clear{}},
    {52, Line{&shade_dark}},
    {53, Line{&shade_medium}},
    {54, Line{&shade_light}},
    {55, Line{&empty}},
    {56, Line{&problem_intro}},
    {57, Line{&problem_question}},
    {58, Line{&empty}},
    {59, Line{&problem_1}},
    {60, Line{&problem_2}},
    {61, Line{&problem_3}},
    {62, Wait{0}},
    // Page 4: the first question.
    {63, Clear{}},
    {64, Line{&shade_dark}},
    {65, Line{&shade_medium}},
    {66, Line{&shade_light}},
    {67, Line{&empty}},
    {68, Line{&q1_lead_1}},
    {69, Line{&empty}},
    {70, Line{&q1_lead_2}},
    {71, Line{&empty}},
    {72, Line{&q1_question}},
    {73, Answer{&StoryState::answer1}},
    // Page 5: the second question; the first answer comes back behind "DU ".
    {74, Clear{}},
    {75, Line{&shade_dark}},
    {76, Line{&shade_medium}},
    {77, Line{&shade_light}},
    {78, Line{&empty}},
    {79, Line{&q2_lead_1}},
    {80, Line{&empty}},
    {81, Line{&q2_lead_2}},
    {82, Text{&echo_prefix}},
    {83, LineOfAnswer{&StoryState::answer1}},
    {84, Line{&empty}},
    {85, Line{&q2_tease}},
    {86, Wait{1}},
    {87, Line{&q2_lead_3}},
    {88, Line{&q2_lead_4}},
    {89, Line{&empty}},
    {90, Line{&q2_question}},
    {91, Line{&empty}},
    {92, Line{&q2_hint}},
    {93, Answer{&StoryState::answer2}},
    {94, Line{&empty}},
    {95, Line{&empty}},
    {96, Wait{0}},
    // Page 6: the third question.
    {97, Clear{}},
    {98, Line{&shade_dark}},
    {99, Line{&shade_medium}},
    {100, Line{&shade_light}},
    {101, Line{&empty}},
    {102, Line{&q3_lead}},
    {103, Line{&empty}},
    {104, Line{&q3_question}},
    {105, Answer{&StoryState::answer3}},
    // Page 7: the band twice, then GAME OVER.
    {106, Clear{}},
    {107, Line{&shade_dark}},
    {108, Line{&shade_medium}},
    {109, Line{&shade_light}},
    {110, Clear{}},
    {111, Line{&shade_dark}},
    {112, Line{&shade_medium}},
    {113, Line{&shade_light}},
    {114, Line{&empty}},
    {115, Line{&end_text}},
    {116, Line{&game_over}},
    {117, Wait{0}},
    {118, End{}},
}};

// std::visit picks the overload by the alternative held, so an operation added to the variant
// without an overload here does not compile.
struct Perform {
    Runtime& rt;
    void operator()(const Clear&) const { clear_screen(rt); }
    void operator()(const Colour& c) const { set_colour(rt, {c.foreground}); }
    void operator()(const Line& l) const { print_line(rt, *l.row); }
    void operator()(const Text& t) const { print_text(rt, *t.row); }
    // In foreground mode this returns only when the last note is in its last tick; in background
    // mode the next step runs while the tune still sounds.
    void operator()(const Tune& t) const { play_tune(rt, t.notes); }
    void operator()(const Wait& w) const { wait_for_key(rt, w.seconds); }
    void operator()(const Answer& a) const { read_answer(rt, rt.story.*a.variable); }
    void operator()(const LineOfAnswer& a) const { print_line(rt, rt.story.*a.variable); }
    void operator()(const End&) const { end_program(rt); }
};

}  // namespace

void run_story(Runtime& rt) {
    for (const Step& step : story_steps) {
        // Set before the operation runs, so during a wait, an answer or an ending the state
        // already names the step in progress.
        rt.story.step = step.number;
        std::visit(Perform{rt}, step.operation);
    }
    // A table that runs out without an End step still ends the program here.
    end_program(rt);
}

}  // namespace kax
