/*
 * Turns written key texts such as "ab{Ctrl+Left}" into what each kind of player receives: bytes
 * for a terminal, xdotool words for an X window, key names for a browser. strokes_of reads a text
 * into strokes, and actions_of spreads a stroke into timed-order presses and releases, which the
 * sim, the kitty bytes, the xdotool words and the browser keys share. legacy_bytes works from the
 * stroke itself, because a terminal without a keyboard protocol reports no releases. The scripts
 * are built once and looked up by name, and play_on_sim runs one on the simulated platform and
 * keeps the screens. A key that a player cannot be sent throws std::invalid_argument.
 */
#include "e2e/key_scripts.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include "backends/sim/sim_platform.hpp"
#include "backends/terminal/kitty_keys.hpp"
#include "frame/frame.hpp"
#include "text/utf8.hpp"

namespace kax::test {

namespace {

// --- The table --------------------------------------------------------------------------

std::string repeated(char c, std::size_t n) {
    return std::string(n, c);
}

// The rest of a game from the second answer line on.
const std::vector<ScriptStep> rest_of_game = {{"1{Enter}"}, {" "}, {"BEER{Enter}"}, {" "}};

// Takes the opening by value and lengthens that copy, so the caller's steps stay as they were. The
// opening must bring the game just past the first answer line, where rest_of_game takes over.
std::vector<ScriptStep> game(std::vector<ScriptStep> opening) {
    opening.insert(opening.end(), rest_of_game.begin(), rest_of_game.end());
    return opening;
}

// The four page waits ended by spaces, then the steps of the first answer line.
std::vector<ScriptStep> first_answer(std::vector<ScriptStep> line) {
    // Whoever adds a script gives only the keys of the answer line: one step there makes 4 + 1 + 4
    // = 9 steps in all.
    std::vector<ScriptStep> steps = {{" "}, {" "}, {" "}, {" "}};
    steps.insert(steps.end(), line.begin(), line.end());
    return game(steps);
}

// An answer of exactly the given number of K's, sent with its Enter as a single step.
KeyScript fit(const char* name, std::size_t columns) {
    return {name, first_answer({{repeated('K', columns) + "{Enter}"}})};
}

// These reasons stand beside the legacy player in the table. The keys they name have no row in
// terminal_keys, so legacy_bytes would throw for them.
constexpr const char* no_shift_alone = "a terminal sends no key event for Shift alone";
constexpr const char* no_pause_key = "a terminal sends nothing for the Pause key";
constexpr const char* no_ctrl_lock = "a terminal sends nothing for Ctrl with a lock key";
constexpr const char* no_break_key = "a terminal sends nothing for Ctrl+Break";
constexpr const char* no_print_screen = "a terminal sends nothing for Ctrl+PrtSc";

std::vector<KeyScript> make_scripts() {
    constexpr Player legacy = Player::legacy_terminal;
    // 250 + 5 = 255 characters, as many as the longest fit script types. The "fg" typed behind it
    // are therefore the 256th and 257th.
    const std::string full_line = repeated('x', 250) + "abcde";
    return {
        {"whole-game", first_answer({{"KILL{Enter}"}})},
        {"letters-and-capitals", first_answer({{"ÅÄÖåäö KäX Ö?\"!{Enter}"}})},
        {"type-ahead-from-every-wait",
         {{"a"}, {"b"}, {"c"}, {"d"}, {"e{Enter}"}, {"{Enter}"}, {"x"}, {"{Enter}"}, {" "}}},
        {"an-enter-that-ends-a-wait", game({{"a"}, {"{Enter}"}, {"b"}, {"c"}})},
        {"answer-keys-at-the-start-of-the-line",
         first_answer({{"{Bksp}{Del}{Left}{Home}{Ctrl+Left}{End}ab{Home}{Bksp}{Home}{Del}"},
                       {"{Home}{Left}c{Home}{Ins}d{Ctrl+End}{Right}e{Enter}"}})},
        {"answer-keys-at-the-end-of-the-line",
         first_answer({{"abc{End}{Del}{Right}{Right}d{Left}{Bksp}{Ctrl+Right}{Ins}ef"},
                       {"{Ctrl+Home}gh{F1}{Up}{PgDn}{Enter}"}})},
        {"the-line-limit", first_answer({{full_line + "fg{Bksp}{Bksp}{Home}{Ins}y{End}{Right}"},
                                         {"{Home}zz{Left}{Ins}{End}{Bksp}{Enter}"}})},
        {"tab-in-overwrite-and-insert-mode",
         first_answer({{"ab{Tab}c{Tab}{Tab}{Home}{Ins}{Tab}{Home}{Right}{Tab}{Enter}"}})},
        {"word-moves",
         first_answer({{"one two, three  ÅÄ four{Ctrl+Left}{Ctrl+Left}X{Ctrl+Left}{Ctrl+Left}Y"
                        "{Ctrl+Right}Z{Ctrl+Right}{Ctrl+Right}{Ctrl+Right}W{Enter}"}})},
        {"escape-and-the-key-line",
         first_answer({{"abc{Esc}"}, {"{Ctrl+T}de{Ctrl+T}{Ctrl+T}{Enter}"}})},
        {"redo-from-start-with-quotes",
         first_answer({{"a,b{Enter}"}, {"\"a,b\" c{Enter}"}, {"  \"a,b\"  {Enter}"}})},
        fit("fit-at-77-columns", 77),
        fit("fit-at-78-columns", 78),
        fit("fit-at-200-columns", 200),
        fit("fit-at-255-columns", 255),
        {"scrolling-under-the-key-line",
         first_answer({{"{Ctrl+T}a,b{Enter}c,d{Enter}e,f{Enter}g,h{Enter}i,j{Enter}k,l{Enter}"},
                       {"m,n{Enter}o,p{Enter}q,r{Enter}KILL{Enter}"}})},
        {"ctrl-c-at-the-answer-line", {{" "}, {" "}, {" "}, {" "}, {"KI{Left}{Ctrl+C}"}, {" "}}},
        {"shift-alone-turns-the-pages",
         game({{"{Shift}"}, {"k"}, {"{Shift}"}, {"{Shift}"}, {"{Enter}"}}), legacy, no_shift_alone},
        {"pause-key-at-a-page-wait", game({{" "}, {"{Pause}"}, {" "}, {" "}, {"q"}, {"z{Enter}"}}),
         legacy, no_pause_key},
        {"pause-key-as-the-last-page-turn",
         game({{" "}, {" "}, {" "}, {"{Pause}"}, {"q"}, {"z{Enter}"}}), legacy, no_pause_key},
        {"pause-key-with-letters", game({{"a"}, {"{Pause}"}, {"b"}, {"c"}, {"q"}, {"z{Enter}"}}),
         legacy, no_pause_key},
        // Ctrl's press turns a page, and Num Lock's would turn the next: only the last.
        {"ctrl-num-lock-as-the-last-page-turn",
         game({{"a"}, {"b"}, {"c"}, {"{Ctrl+NumLock}"}, {"q"}, {"z{Enter}"}}), legacy,
         no_ctrl_lock},
        {"pause-at-the-answer-line",
         first_answer({{"ab{Ctrl+NumLock}"}, {"{Shift}"}, {"x"}, {"c{Enter}"}}), legacy,
         no_ctrl_lock},
        {"pause-in-the-timed-wait",
         game({{" "}, {" "}, {" "}, {" "}, {"KILL{Enter}"}, {"{Pause}", true}, {"x"}}), legacy,
         no_pause_key},
        {"break-at-a-page-wait",
         {{" "}, {" "}, {" "}, {"{Ctrl+Pause}"}, {" "}},
         legacy,
         no_break_key},
        {"break-at-the-answer-line",
         {{" "}, {" "}, {" "}, {" "}, {"ab{Ctrl+Pause}"}, {" "}},
         legacy,
         no_break_key},
        {"break-in-the-timed-wait",
         {{" "}, {" "}, {" "}, {" "}, {"KILL{Enter}"}, {"{Ctrl+Pause}", true}, {" "}},
         legacy,
         no_break_key},
        {"printer-echo-on-and-off",
         first_answer({{"ab{Ctrl+PrtSc}"}, {"{Ctrl+PrtSc}"}, {"c{Enter}"}}), legacy,
         no_print_screen},
        {"printer-echo-without-a-printer",
         {{" "}, {" "}, {" "}, {" "}, {"ab{Ctrl+PrtSc}"}, {"c{Enter}"}, {" "}},
         legacy,
         no_print_screen},
    };
}

// --- Key texts --------------------------------------------------------------------------

struct NamedKey {
    // Compared exactly, case included, with what is left between the braces once the modifiers are
    // taken off: {Enter} is found, {enter} throws.
    std::string_view name;
    PcKey key;
};

// clang-format off
constexpr std::array<NamedKey, 33> named_keys = {{
    {"Enter", PcKey::enter}, {"Tab", PcKey::tab}, {"Bksp", PcKey::backspace},
    {"Esc", PcKey::escape}, {"Ins", PcKey::ins}, {"Del", PcKey::del}, {"Home", PcKey::home},
    {"End", PcKey::end}, {"Left", PcKey::left}, {"Right", PcKey::right}, {"Up", PcKey::up},
    {"Down", PcKey::down}, {"PgUp", PcKey::page_up}, {"PgDn", PcKey::page_down},
    {"F1", PcKey::f1}, {"F2", PcKey::f2}, {"F3", PcKey::f3}, {"F4", PcKey::f4},
    {"F5", PcKey::f5}, {"F6", PcKey::f6}, {"F7", PcKey::f7}, {"F8", PcKey::f8},
    {"F9", PcKey::f9}, {"F10", PcKey::f10}, {"F11", PcKey::f11}, {"F12", PcKey::f12},
    {"Pause", PcKey::pause}, {"PrtSc", PcKey::print_screen}, {"NumLock", PcKey::num_lock},
    {"ScrollLock", PcKey::scroll_lock}, {"CapsLock", PcKey::caps_lock},
    {"Shift", PcKey::left_shift}, {"Ctrl", PcKey::left_ctrl},
}};

// The Swedish keyboard's keys that type with Shift, by the character they type.
struct ShiftedKey {
    char32_t typed;
    // What the key types without Shift. It becomes the stroke's base, by which the key itself is
    // found later.
    char32_t base;
};
// Each base here is a digit or has a row in character_keys. A new row needs the same, or
// xdotool_commands and browser_key will throw for its character.
constexpr std::array<ShiftedKey, 16> swedish_shifted = {{
    {U'!', U'1'}, {U'"', U'2'}, {U'#', U'3'}, {U'%', U'5'}, {U'&', U'6'}, {U'/', U'7'},
    {U'(', U'8'}, {U')', U'9'}, {U'=', U'0'}, {U'?', U'+'}, {U';', U','}, {U':', U'.'},
    {U'_', U'-'}, {U'>', U'<'}, {U'*', U'\''}, {U'`', U'\''},
}};
// clang-format on

constexpr std::u32string_view swedish_lower = U"åäö";
// Must keep the order of swedish_lower: a capital's index here picks its small letter there.
constexpr std::u32string_view swedish_upper = U"ÅÄÖ";

// Finds the key and the Shift behind a character: 'K' becomes base 'k' with Shift, '?' becomes
// base '+' with Shift. A character that none of the tables knows is taken as its own base without
// Shift, so a missing key shows up only when the stroke is turned into xdotool words or a browser
// key.
Stroke typed_stroke(char32_t c) {
    Stroke s{PcKey::character, c, c};
    if (c >= 'A' && c <= 'Z') {
        s.base = c - 'A' + 'a';
        s.shift = true;
    } else if (const auto i = swedish_upper.find(c); i != std::u32string_view::npos) {
        s.base = swedish_lower[i];
        s.shift = true;
    } else if (const auto k = std::find_if(swedish_shifted.begin(), swedish_shifted.end(),
                                           [c](const ShiftedKey& k) { return k.typed == c; });
               k != swedish_shifted.end()) {
        s.base = k->base;
        s.shift = true;
    }
    return s;
}

// Takes modifiers off the front one by one, in any order, and looks up the rest as a key. The
// stroke gets no typed character, so actions_of gives its press no text.
Stroke named_stroke(std::string_view text) {
    Stroke s;
    for (;;) {
        const std::size_t plus = text.find('+');
        // A plus that ends the text is not a separator. This keeps the text from being emptied:
        // "Ctrl++" leaves "+", which then fails the lookup and throws.
        if (plus == std::string_view::npos || plus + 1 == text.size()) break;
        const std::string_view modifier = text.substr(0, plus);
        if (modifier == "Shift") {
            s.shift = true;
        } else if (modifier == "Ctrl") {
            s.ctrl = true;
        } else if (modifier == "Alt") {
            s.alt = true;
        } else {
            throw std::invalid_argument("no modifier " + std::string(modifier));
        }
        text.remove_prefix(plus + 1);
    }
    for (const NamedKey& k : named_keys) {
        if (k.name == text) {
            s.key = k.key;
            return s;
        }
    }
    // Letters are written as capitals in key texts but mean the bare key: {Ctrl+C} gives base 'c'
    // with Ctrl and without Shift. {Ctrl+c} throws.
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') {
        s.key = PcKey::character;
        s.base = static_cast<char32_t>(text[0] - 'A' + 'a');
        return s;
    }
    throw std::invalid_argument("no key " + std::string(text));
}

// held is the state just before this action, so a modifier's own press does not count itself yet.
PcKeyAction action(PcKey key, char32_t base, KeyMotion motion, const PcModifiers& held) {
    PcKeyAction a;
    a.key = key;
    a.base = base;
    a.motion = motion;
    a.held = held;
    return a;
}

}  // namespace

const char* player_name(Player player) {
    switch (player) {
        case Player::legacy_terminal:
            return "kax in a terminal without a keyboard protocol";
        case Player::kitty_terminal:
            return "kax in a kitty keyboard terminal";
        case Player::window:
            return "kax-window";
        case Player::page:
            return "the page";
    }
    // Reached only by a value that has no case above.
    return "?";
}

// Built at the first call and kept until the program ends, so references and pointers into it stay
// valid.
const std::vector<KeyScript>& key_scripts() {
    static const std::vector<KeyScript> scripts = make_scripts();
    return scripts;
}

// Gives the first script of that name, or null when there is none. The pointer leads into the
// shared table and is not the caller's to free.
const KeyScript* key_script(std::string_view name) {
    for (const KeyScript& s : key_scripts()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

// Works on decoded characters, so that "å" is one stroke and not two bytes. "ab{Left}" gives three
// strokes, and an empty text gives none.
std::vector<Stroke> strokes_of(std::string_view keys) {
    std::vector<Stroke> out;
    const std::u32string text = utf8_decode(keys);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An opening brace always starts a named key, so a key text cannot type one.
        if (text[i] != U'{') {
            out.push_back(typed_stroke(text[i]));
            continue;
        }
        const std::size_t close = text.find(U'}', i);
        if (close == std::u32string::npos) throw std::invalid_argument("no } in a key text");
        std::string name;
        // Narrowing to char keeps ASCII intact, and the names and modifiers compared against are
        // all ASCII.
        for (std::size_t j = i + 1; j < close; ++j) name += static_cast<char>(text[j]);
        out.push_back(named_stroke(name));
        // The loop's own step then moves past the closing brace.
        i = close;
    }
    return out;
}

// Plays a stroke as a hand would: Ctrl, Alt and Shift go down in that order, the key goes down and
// up, and the modifiers come up as Shift, Alt, Ctrl. {Ctrl+Left} gives four actions: Ctrl down
// with nothing held, Left down and up with Ctrl held, and Ctrl up with Ctrl still held.
std::vector<PcKeyAction> actions_of(const Stroke& s) {
    std::vector<PcKeyAction> out;
    PcModifiers held;
    const auto modifier = [&](bool wanted, PcKey key, bool PcModifiers::*flag, bool down) {
        if (!wanted) return;
        // Recorded before the flag changes, so a modifier's press does not show itself as held and
        // its release does. reported_modifiers relies on this when it corrects the bit for the
        // kitty protocol.
        out.push_back(action(key, 0, down ? KeyMotion::press : KeyMotion::release, held));
        held.*flag = down;
    };
    modifier(s.ctrl, PcKey::left_ctrl, &PcModifiers::ctrl, true);
    modifier(s.alt, PcKey::left_alt, &PcModifiers::alt, true);
    modifier(s.shift, PcKey::left_shift, &PcModifiers::shift, true);
    PcKeyAction press = action(s.key, s.base, KeyMotion::press, held);
    // Named keys and Ctrl with a letter have no typed character, and their press carries no text.
    if (s.typed != 0) press.text = std::u32string(1, s.typed);
    out.push_back(press);
    PcKeyAction release = press;  // a browser names its key alike on the way up
    release.motion = KeyMotion::release;
    out.push_back(release);
    // Released in the order pressed; each release sees the modifiers still held before it.
    modifier(s.shift, PcKey::left_shift, &PcModifiers::shift, false);
    modifier(s.alt, PcKey::left_alt, &PcModifiers::alt, false);
    modifier(s.ctrl, PcKey::left_ctrl, &PcModifiers::ctrl, false);
    return out;
}

// --- The sim's play -------------------------------------------------------------------------

namespace {

constexpr uint64_t ticks_between_steps = 200;  // long past the jingle and the timed wait

}  // namespace

// Schedules every key first, then runs the program once to its end, and only afterwards reads the
// screens back by time. screens gets one entry for each step, in the order of the steps.
SimPlay play_on_sim(const KeyScript& script) {
    SimPlatform sim;
    sim.printer_status = DeviceStatus::not_ready;  // as on a machine without a printer
    std::vector<uint64_t> times;
    uint64_t step_time = 0;
    uint64_t at = 0;
    for (const ScriptStep& step : script.steps) {
        // A step sent at once goes on behind the keys of the step before.
        if (!step.at_once || times.empty()) {
            // The first step also moves the time on, even when it is marked at once. No step is
            // therefore at time 0, and the t - 1 below cannot wrap around.
            step_time += system_ticks(ticks_between_steps);
            // A step that is not sent at once drops the count left by the keys before it. A step's
            // actions must fit in the gap, or its last ones would come after the next step's
            // first.
            at = step_time;
        }
        // A step sent at once records the time of the step before it, so both get the same screen.
        times.push_back(step_time);
        // The actions of a step an input clock apart: each reaches the program on its own, as
        // from a player's hand.
        for (const Stroke& stroke : strokes_of(step.keys)) {
            for (const PcKeyAction& a : actions_of(stroke)) sim.key_action(at++, a);
        }
    }
    SimPlay play;
    try {
        play.status = run_program(sim.platform());
        play.ended = true;
    } catch (const BlockedForever&) {
        // Not a failure of the run: a script may leave the game at a wait, and the status then
        // keeps its initial value.
        play.ended = false;  // waiting for a key after the last step
    }
    // One clock before the step's first key: the screen the player sees when about to press it,
    // which is what the earlier steps led to.
    for (const uint64_t t : times) play.screens.push_back(sim.screen_at(t - 1));
    play.last = sim.screen();
    return play;
}

// --- What the terminals send ----------------------------------------------------------------

namespace {

struct TerminalKey {
    PcKey key;
    // legacy_bytes puts the modifier parameter into this sequence, so it must end in '~' or in the
    // key's final letter for that to work.
    const char* legacy;  // as xterm sends it without modifiers
    int kitty_code;      // the kitty protocol's code
    // A letter tells the key by itself, and the code is then 1. F3 has 13 and '~' instead of 'R',
    // since an R ending would read as a cursor position report.
    char kitty_final;    // 'u', '~' or the letter of a cursor key
};

// clang-format off
constexpr std::array<TerminalKey, 26> terminal_keys = {{
    {PcKey::enter, "\r", 13, 'u'}, {PcKey::tab, "\t", 9, 'u'},
    {PcKey::backspace, "\x7f", 127, 'u'}, {PcKey::escape, "\x1b", 27, 'u'},
    {PcKey::ins, "\x1b[2~", 2, '~'}, {PcKey::del, "\x1b[3~", 3, '~'},
    {PcKey::page_up, "\x1b[5~", 5, '~'}, {PcKey::page_down, "\x1b[6~", 6, '~'},
    {PcKey::home, "\x1b[H", 1, 'H'}, {PcKey::end, "\x1b[F", 1, 'F'},
    {PcKey::up, "\x1b[A", 1, 'A'}, {PcKey::down, "\x1b[B", 1, 'B'},
    {PcKey::right, "\x1b[C", 1, 'C'}, {PcKey::left, "\x1b[D", 1, 'D'},
    {PcKey::f1, "\x1bOP", 1, 'P'}, {PcKey::f2, "\x1bOQ", 1, 'Q'},
    {PcKey::f3, "\x1bOR", 13, '~'}, {PcKey::f4, "\x1bOS", 1, 'S'},
    {PcKey::f5, "\x1b[15~", 15, '~'}, {PcKey::f6, "\x1b[17~", 17, '~'},
    {PcKey::f7, "\x1b[18~", 18, '~'}, {PcKey::f8, "\x1b[19~", 19, '~'},
    {PcKey::f9, "\x1b[20~", 20, '~'}, {PcKey::f10, "\x1b[21~", 21, '~'},
    {PcKey::f11, "\x1b[23~", 23, '~'}, {PcKey::f12, "\x1b[24~", 24, '~'},
}};

// Keys with a code in the kitty protocol but no legacy sequence. Their events end in 'u', the
// default in kitty_bytes.
struct KittyOnly {
    PcKey key;
    int code;
};
constexpr std::array<KittyOnly, 8> kitty_only_keys = {{
    {PcKey::caps_lock, kitty_caps_lock}, {PcKey::scroll_lock, kitty_scroll_lock},
    {PcKey::num_lock, kitty_num_lock}, {PcKey::print_screen, kitty_print_screen},
    {PcKey::pause, kitty_pause}, {PcKey::left_shift, kitty_left_shift},
    {PcKey::left_ctrl, kitty_left_ctrl}, {PcKey::left_alt, kitty_left_alt},
}};
// clang-format on

const TerminalKey* terminal_key(PcKey key) {
    // Null is an ordinary answer: kitty_bytes goes on to kitty_only_keys, while legacy_bytes
    // throws.
    const auto k = std::find_if(terminal_keys.begin(), terminal_keys.end(),
                                [key](const TerminalKey& t) { return t.key == key; });
    return k == terminal_keys.end() ? nullptr : &*k;
}

std::string utf8_of(char32_t c) {
    std::string out;
    append_utf8(out, c);
    return out;
}

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4; the kitty protocol's is the same.
int modifier_parameter(const PcModifiers& m) {
    // Ctrl with Shift gives 1 + 1 + 4 = 6, and no modifier gives 1, not 0.
    return 1 + (m.shift ? 1 : 0) + (m.alt ? 2 : 0) + (m.ctrl ? 4 : 0);
}

}  // namespace

// The whole stroke becomes one sequence, since neither releases nor modifiers pressed alone reach
// the program here. A modifier key as the stroke's own key throws.
std::string legacy_bytes(const Stroke& s) {
    const PcModifiers m{s.shift, s.ctrl, s.alt};
    if (s.key == PcKey::character) {
        // The control characters count from 1 at 'a': Ctrl+C is 3 and Ctrl+T is 20. The base is
        // used because such a stroke has no typed character.
        if (s.ctrl && s.base >= 'a' && s.base <= 'z') return std::string(1, char(s.base - 'a' + 1));
        if (s.alt) return "\x1b" + utf8_of(s.base);
        return utf8_of(s.typed);
    }
    const TerminalKey* k = terminal_key(s.key);
    if (k == nullptr) throw std::invalid_argument("no terminal sends this key");
    // Has to come before the general forms: "\t" ends in neither '~' nor a letter, so no modifier
    // parameter can be fitted to it.
    if (s.key == PcKey::tab && s.shift) return "\x1b[Z";
    // Unmodified keys go out untouched, which keeps F1 to F4 in their ESC O form.
    if (m == PcModifiers{}) return k->legacy;
    const std::string plain = k->legacy;
    const std::string parameter = std::to_string(modifier_parameter(m));
    // The parameter goes in before the tilde: Ctrl+Del turns "\x1b[3~" into "\x1b[3;5~".
    if (plain.back() == '~') return plain.substr(0, plain.size() - 1) + ";" + parameter + "~";
    // Only the final letter is kept: Ctrl+Left turns "\x1b[D" into "\x1b[1;5D", and Shift+F1 turns
    // "\x1bOP" into "\x1b[1;2P".
    return "\x1b[1;" + parameter + plain.back();
}

namespace {

// The modifiers an event reports: a modifier key's own bit is set with its press and clear
// with its release.
PcModifiers reported_modifiers(const PcKeyAction& a) {
    // Starts from the state before the action and overrides just the key's own bit: Shift alone
    // reports parameter 2 when pressed and 1 when released.
    PcModifiers m = a.held;
    const bool down = a.motion != KeyMotion::release;
    if (a.key == PcKey::left_shift) m.shift = down;
    if (a.key == PcKey::left_ctrl) m.ctrl = down;
    if (a.key == PcKey::left_alt) m.alt = down;
    return m;
}

}  // namespace

// Sends one escape sequence for each action, modifier keys included. An 'a' becomes
// "\x1b[97;1:1;97u" for the press and "\x1b[97;1:3u" for the release.
std::string kitty_bytes(const Stroke& s) {
    std::string out;
    for (const PcKeyAction& a : actions_of(s)) {
        const PcModifiers m = reported_modifiers(a);
        int code = 0;
        char final = 'u';
        if (a.key == PcKey::character) {
            // The code is that of the key without Shift: 'A' is sent as 97 with parameter 2, and
            // its 65 appears only in the text field.
            code = static_cast<int>(a.base);
        } else if (const TerminalKey* k = terminal_key(a.key)) {
            code = k->kitty_code;
            final = k->kitty_final;
        } else {
            const auto only = std::find_if(kitty_only_keys.begin(), kitty_only_keys.end(),
                                           [&](const KittyOnly& o) { return o.key == a.key; });
            // Reached when neither table has the key.
            if (only == kitty_only_keys.end()) throw std::invalid_argument("no kitty code");
            code = only->code;
        }
        out += "\x1b[" + std::to_string(code) + ";" + std::to_string(modifier_parameter(m)) +
               (a.motion == KeyMotion::release ? ":3" : ":1");
        // The motion has to be tested because a release is a copy of its press, text and all. With
        // Ctrl or Alt held the key types nothing, so the field is left out.
        if (a.motion == KeyMotion::press && !a.text.empty() && !m.ctrl && !m.alt) {
            out += ";" + std::to_string(static_cast<uint32_t>(a.text.front()));
        }
        // The final letter closes the sequence, so it must follow the optional text field.
        out += final;
    }
    return out;
}

// --- What the window and the page are sent --------------------------------------------------

namespace {

// One row for each key that types no character. A key without a row makes names_of throw, for the
// window and the page alike.
struct KeyNames {
    PcKey key;
    const char* keysym;  // X's
    const char* code;    // a browser's KeyboardEvent code
    const char* name;    // its key value
};

// clang-format off
constexpr std::array<KeyNames, 33> key_names = {{
    {PcKey::enter, "Return", "Enter", "Enter"}, {PcKey::tab, "Tab", "Tab", "Tab"},
    {PcKey::backspace, "BackSpace", "Backspace", "Backspace"},
    {PcKey::escape, "Escape", "Escape", "Escape"}, {PcKey::ins, "Insert", "Insert", "Insert"},
    {PcKey::del, "Delete", "Delete", "Delete"}, {PcKey::home, "Home", "Home", "Home"},
    {PcKey::end, "End", "End", "End"}, {PcKey::page_up, "Prior", "PageUp", "PageUp"},
    {PcKey::page_down, "Next", "PageDown", "PageDown"}, {PcKey::up, "Up", "ArrowUp", "ArrowUp"},
    {PcKey::down, "Down", "ArrowDown", "ArrowDown"},
    {PcKey::left, "Left", "ArrowLeft", "ArrowLeft"},
    {PcKey::right, "Right", "ArrowRight", "ArrowRight"}, {PcKey::f1, "F1", "F1", "F1"},
    {PcKey::f2, "F2", "F2", "F2"}, {PcKey::f3, "F3", "F3", "F3"}, {PcKey::f4, "F4", "F4", "F4"},
    {PcKey::f5, "F5", "F5", "F5"}, {PcKey::f6, "F6", "F6", "F6"}, {PcKey::f7, "F7", "F7", "F7"},
    {PcKey::f8, "F8", "F8", "F8"}, {PcKey::f9, "F9", "F9", "F9"},
    {PcKey::f10, "F10", "F10", "F10"}, {PcKey::f11, "F11", "F11", "F11"},
    {PcKey::f12, "F12", "F12", "F12"}, {PcKey::pause, "Pause", "Pause", "Pause"},
    {PcKey::print_screen, "Print", "PrintScreen", "PrintScreen"},
    {PcKey::num_lock, "Num_Lock", "NumLock", "NumLock"},
    {PcKey::scroll_lock, "Scroll_Lock", "ScrollLock", "ScrollLock"},
    {PcKey::left_shift, "Shift_L", "ShiftLeft", "Shift"},
    {PcKey::left_ctrl, "Control_L", "ControlLeft", "Control"},
    {PcKey::left_alt, "Alt_L", "AltLeft", "Alt"},
}};

// The Swedish keyboard's character keys past the letters and digits: X's keysym of the
// character it types without Shift, and the code of the key in its place on a US keyboard.
struct CharacterKey {
    char32_t base;
    const char* keysym;
    const char* code;
};
// The code names a place on the keyboard, not a character: the Swedish '+' sits where a US
// keyboard has its minus, hence "Minus", and the Swedish '-' sits in the place of the US slash.
constexpr std::array<CharacterKey, 10> character_keys = {{
    {U' ', "space", "Space"}, {U'+', "plus", "Minus"}, {U',', "comma", "Comma"},
    {U'.', "period", "Period"}, {U'-', "minus", "Slash"}, {U'å', "aring", "BracketLeft"},
    {U'ä', "adiaeresis", "Quote"}, {U'ö', "odiaeresis", "Semicolon"},
    {U'<', "less", "IntlBackslash"}, {U'\'', "apostrophe", "Backslash"},
}};
// clang-format on

const KeyNames& names_of(PcKey key) {
    // A missing key throws here instead of giving null, so callers use the result unchecked. The
    // reference leads into the constant table and stays valid.
    const auto k = std::find_if(key_names.begin(), key_names.end(),
                                [key](const KeyNames& n) { return n.key == key; });
    if (k == key_names.end()) throw std::invalid_argument("no name for the key");
    return *k;
}

// Null when the base has no row. Letters and digits are not listed, so callers test for those
// first.
const CharacterKey* character_key(char32_t base) {
    const auto k = std::find_if(character_keys.begin(), character_keys.end(),
                                [base](const CharacterKey& c) { return c.base == base; });
    return k == character_keys.end() ? nullptr : &*k;
}

// Only small letters count, because a stroke's base is the character without Shift. In X these
// characters are their own keysyms.
bool letter_or_digit(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// Gives four words for each action, ready to be passed on as arguments. 'A' makes 16: Shift_L
// down, a down, a up, Shift_L up. The X keyboard must have the Swedish layout, since the character
// comes from the held Shift: a double quote is sent as Shift and 2, which a US layout would type
// as @.
std::vector<std::string> xdotool_commands(const Stroke& s) {
    std::vector<std::string> out;
    for (const PcKeyAction& a : actions_of(s)) {
        std::string keysym;
        if (a.key != PcKey::character) {
            keysym = names_of(a.key).keysym;
        } else if (letter_or_digit(a.base)) {
            keysym = std::string(1, static_cast<char>(a.base));
        } else if (const CharacterKey* k = character_key(a.base)) {
            keysym = k->keysym;
        } else {
            throw std::invalid_argument("no key of the Swedish keyboard types this");
        }
        // Without xdotool's own pause behind each key: a long line is typed in no time.
        out.insert(out.end(),
                   {a.motion == KeyMotion::release ? "keyup" : "keydown", "--delay", "0", keysym});
    }
    return out;
}

// Takes a single action, so the caller goes through actions_of and sends each in turn. With
// Ctrl+Pause both the press and the release are named Cancel, as Ctrl is let go only after them.
BrowserKey browser_key(const PcKeyAction& a) {
    BrowserKey k;
    k.down = a.motion != KeyMotion::release;
    if (a.key != PcKey::character) {
        const KeyNames& n = names_of(a.key);
        k.code = n.code;
        k.key = n.name;
        // Ctrl+Pause is the Cancel key to a browser.
        if (a.key == PcKey::pause && a.held.ctrl) k.key = "Cancel";
        return k;
    }
    if (a.base >= 'a' && a.base <= 'z') {
        // The code stays the same with or without Shift: both 'k' and 'K' come from "KeyK".
        k.code = std::string("Key") + static_cast<char>(a.base - 'a' + 'A');
    } else if (a.base >= '0' && a.base <= '9') {
        // A shifted character goes by its digit: '/' has base '7' and so the code "Digit7".
        k.code = std::string("Digit") + static_cast<char>(a.base);
    } else if (const CharacterKey* c = character_key(a.base)) {
        k.code = c->code;
    } else {
        throw std::invalid_argument("no key of the Swedish keyboard types this");
    }
    // What the layout types: the press's text, or the key's own character with Ctrl or Alt.
    char32_t typed = a.base;
    // The text wins over the base: 'A' has the code "KeyA" and the key "A", while Ctrl+C has no
    // text and gives the key "c". A release carries its press's text, so both get the same key.
    if (!a.text.empty()) typed = a.text.front();
    k.key = utf8_of(typed);
    return k;
}

}  // namespace kax::test
