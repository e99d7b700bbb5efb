// The bell over a tone device that tunes play too, as scripts of what the caller asks at
// which time (in milliseconds): "ring", a bell rung; "tune", a tune starting; "end", the
// caller's look at the bell's end. Each answer is the tone started (+), silenced (-) or left
// as it is (.).
#include "platform/bell_tone.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kax {
namespace {

std::string answers(const std::string& script) {
    BellTone bell;
    std::string out;
    std::istringstream words(script);
    for (std::string word; words >> word;) {
        const std::size_t at = word.find('@');
        const std::string verb = word.substr(0, at);
        const std::chrono::microseconds now =
            std::chrono::milliseconds(std::stoi(word.substr(at + 1)));
        if (verb == "ring") {
            out += ring_bell(bell, now) ? '+' : '.';
        } else if (verb == "tune") {
            out += bell_gives_way(bell, now) ? '-' : '.';
        } else {
            out += bell_ends(bell, now) ? '-' : '.';
        }
    }
    return out;
}

TEST(BellTone, RingsForItsLengthGivesWayToATuneAndAddsNothingWhileItSounds) {
    struct Case {
        const char* name;
        const char* script;
        const char* answers;
    };
    const Case cases[] = {
        {"a bell sounds a quarter of a second", "ring@0 end@249 end@250 end@300", "+.-."},
        {"a bell while one sounds adds nothing", "ring@0 ring@100 ring@249 end@250", "+..-"},
        {"a bell after one ended sounds anew", "ring@0 end@250 ring@250 end@499 end@500", "+-+.-"},
        {"one whose end was not looked at is over", "ring@0 ring@260 end@400 end@510", "++.-"},
        {"a tune silences a bell that sounds", "ring@0 tune@100 end@250 ring@300", "+-.+"},
        {"a tune after the bell's end has nothing to silence", "ring@0 tune@250 end@300", "+.."},
        {"a tune with no bell", "tune@0 end@1000", ".."},
    };
    for (const Case& c : cases) EXPECT_EQ(answers(c.script), c.answers) << c.name;
}

}  // namespace
}  // namespace kax
