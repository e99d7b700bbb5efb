#pragma once
// One table of key scripts, played alike on every back end that can take their keys, and
// what each back end's player sends for them. A script is a list of steps; before a step's
// keys the program is waiting for a key with no time limit (a page, an answer line, a pause,
// the closing "Hit any key"), and its screen then is compared with the sim's screen for the
// same keys.
//
// A step's keys are written as text: a character types itself on the Swedish keyboard
// (with Shift where that layout needs it: "Ö", "?", "\""), and braces name a key or a
// combination: {Enter} {Tab} {Bksp} {Esc} {Ins} {Del} {Home} {End} {Left} {Right} {Up}
// {Down} {PgUp} {PgDn} {F1} ... {F12} {Pause} {Shift} {Ctrl+Left} {Ctrl+T} {Ctrl+Pause}
// {Ctrl+PrtSc} {Ctrl+NumLock} {Shift+Tab} {Alt+X}.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.hpp"
#include "platform/pc_keyboard.hpp"

namespace kax::test {

// The back ends a script is played on besides the sim.
enum class Player : uint8_t { legacy_terminal, kitty_terminal, window, page };
const char* player_name(Player player);

struct ScriptStep {
    std::string keys;
    // Sent at once behind the step before, without waiting and without a look at the
    // screen: a key for a timed wait, which runs out if the player waits for the program.
    bool at_once = false;
};

struct KeyScript {
    const char* name;
    std::vector<ScriptStep> steps;
    // A player that cannot send some key of it, and why: the script is not played there.
    Player cannot = Player::page;
    const char* cannot_because = nullptr;
    bool plays_on(Player p) const { return cannot_because == nullptr || cannot != p; }
};

const std::vector<KeyScript>& key_scripts();
const KeyScript* key_script(std::string_view name);

// One key of a step: what is pressed, with the modifiers held around it.
struct Stroke {
    PcKey key = PcKey::other;
    char32_t base = 0;   // PcKey::character: the key's unshifted character
    char32_t typed = 0;  // what it types with the modifiers (0 for none)
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The strokes of a step's key text; a malformed text throws std::invalid_argument.
std::vector<Stroke> strokes_of(std::string_view keys);

// The physical key actions of a stroke, in order: the modifiers' presses, the key's press and
// release, the modifiers' releases, each with the modifiers as they stood before it.
std::vector<PcKeyAction> actions_of(const Stroke& stroke);

// --- What each player sends -----------------------------------------------------------------

// The bytes a terminal without a keyboard protocol sends; throws std::invalid_argument for a
// key such a terminal cannot send (Shift alone, Pause).
std::string legacy_bytes(const Stroke& stroke);
// The kitty keyboard protocol's press and release sequences, with the modifiers' own.
std::string kitty_bytes(const Stroke& stroke);
// xdotool's commands for the stroke's key actions (keydown / keyup with X keysyms).
std::vector<std::string> xdotool_commands(const Stroke& stroke);

// A browser's KeyboardEvent for one key action: its code and its key (the page's player
// makes the modifier flags from the keys it holds).
struct BrowserKey {
    bool down = true;
    std::string code;
    std::string key;
};
BrowserKey browser_key(const PcKeyAction& action);

// --- The sim's play -------------------------------------------------------------------------

// What the sim showed for a script: the screen before each step's keys (for a step sent at
// once, the screen is not compared), and how the run came out after the last.
struct SimPlay {
    std::vector<ScreenPicture> screens;  // one for each step
    bool ended = false;                  // the program ended after the last step
    int status = 0;                      // its exit status then
    ScreenPicture last;                  // the screen at the end, or waiting after the last step
};
SimPlay play_on_sim(const KeyScript& script);

}  // namespace kax::test
