/*
 * Plays the machine for the core on a virtual clock, which here moves only in step and
 * sleep_ticks. Scripted events wait in script_ in time order, while the next music and system
 * ticks are computed as needed. When the core blocks or sleeps, step picks the earliest of the
 * three and calls back through events_, so callbacks run inside the core's own wait. Between
 * stop_event_sources and the next start, scripted events are still used up but reach nobody.
 */
#include "backends/sim/sim_platform.hpp"

#include <algorithm>
#include <system_error>

#include "text/cp437.hpp"

namespace kax {

namespace {

// What std::thread throws when the system has no room for one more.
std::system_error no_thread() {
    return std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

}  // namespace

// One object stands for all eight parts of the platform, so they share one clock and one record.
SimPlatform::SimPlatform() : platform_{*this, *this, *this, *this, *this, *this, *this, *this} {}

void SimPlatform::schedule(const Scripted& scripted) {
    // Finds the first strictly later entry, so equal times keep their order: with entries at 5, 5
    // and 9, a new 5 goes third. Taps rely on this to have the press before the release.
    const auto later = std::upper_bound(script_.begin(), script_.end(), scripted.time,
                                        [](uint64_t t, const Scripted& s) { return t < s.time; });
    script_.insert(later, scripted);
}

void SimPlatform::schedule(uint64_t time, const KeyEvent& event, std::optional<Keystroke> stroke,
                           bool close) {
    schedule(Scripted{time, event, stroke, close});
}

void SimPlatform::key_action(uint64_t time, const PcKeyAction& action) {
    std::vector<KeyOutput> outputs;
    pc_key_outputs(action, outputs);
    // The final true marks the modifiers as given, so deliver leaves the action's Ctrl and Alt
    // alone.
    for (const KeyOutput& o : outputs) schedule(Scripted{time, o.event, o.stroke, false, true});
}

void SimPlatform::key_outputs(uint64_t time, std::span<const KeyOutput> outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Every output but the last is linked to its successor: three give true, true, false.
        // Nothing can be inserted between them, since a later entry with the same time goes behind
        // them all.
        schedule(Scripted{time, outputs[i].event, outputs[i].stroke, false, true,
                          i + 1 < outputs.size()});
    }
}

void SimPlatform::key_down(uint64_t time, Key key, std::optional<Keystroke> stroke) {
    // The modifiers are left false here; deliver sets them from the keys held when the event's
    // turn comes.
    schedule(time, KeyEvent{key, false, false, false}, stroke);
}

void SimPlatform::key_up(uint64_t time, Key key) {
    schedule(time, KeyEvent{key, true, false, false}, std::nullopt);
}

void SimPlatform::tap(uint64_t time, Key key, std::optional<Keystroke> stroke) {
    key_down(time, key, stroke);
    key_up(time, key);
}

void SimPlatform::tap_char(uint64_t time, uint8_t character) {
    // Only bytes from 0x80 up go through the glyph table, so a control byte such as 13 remains a
    // control character.
    const char32_t sent = character < 0x80 ? character : cp437_to_unicode[character];
    std::vector<KeyOutput> keys;
    pc_key_outputs(pc_character_action(sent), keys);
    // Just the key and keystroke are used, as tap makes its own press and release.
    for (const KeyOutput& k : keys) tap(time, k.event.key, k.stroke);
}

void SimPlatform::type(uint64_t time, std::string_view bytes) {
    for (const char b : bytes) tap_char(time, static_cast<uint8_t>(b));
}

void SimPlatform::close_window(uint64_t time) {
    // The empty key event is a filler: deliver sees the close flag and returns before looking at
    // it.
    schedule(time, KeyEvent{}, std::nullopt, true);
}

void SimPlatform::ctrl_tap(uint64_t time, Key key, std::optional<Keystroke> stroke) {
    // All four events share one time; their order of insertion puts the tap between Ctrl's press
    // and release, so deliver marks it as held.
    key_down(time, Key::ctrl);
    tap(time, key, stroke);
    key_up(time, Key::ctrl);
}

// The reference into presents may dangle once another picture is presented; copy the picture to
// keep it.
const ScreenPicture& SimPlatform::screen() const {
    static const ScreenPicture blank{};
    return presents.empty() ? blank : presents.back();
}

const ScreenPicture& SimPlatform::screen_at(uint64_t time) const {
    // With pictures at 10, 20, 20 and 30, time 20 finds index 3 and so returns index 2, the later
    // of the two at 20.
    const auto after = std::upper_bound(present_times.begin(), present_times.end(), time);
    if (after == present_times.begin()) return screen();
    return presents[static_cast<std::size_t>(after - present_times.begin()) - 1];
}

// Whole ticks, rounded down. The origin outlives a stop, so later tones are still counted from the
// last start.
uint64_t SimPlatform::music_tick_now() const {
    return (now - music_origin_) / input_clocks_per_music_tick;
}

std::string SimPlatform::dump() const {
    const ScreenPicture& p = screen();
    std::string out = "screen at time " + std::to_string(now) + ", cursor (" +
                      std::to_string(p.cursor.row) + ", " + std::to_string(p.cursor.column) + ")\n";
    for (int r = 1; r <= screen_rows; ++r) {
        out += '|';
        for (int c = 1; c <= screen_columns; ++c)
            out += cp437_utf8(p.cells[cell_index(r, c)].glyph);
        out += "|\n";
    }
    return out;
}

bool SimPlatform::step(std::optional<uint64_t> limit) {
    enum class Source { none, script, music, system } source = Source::none;
    uint64_t when = 0;
    auto consider = [&](Source s, uint64_t t) {
        // A tie stays with the source considered first: a key due together with a music tick is
        // delivered first, and the tick is left for a later call.
        if (source == Source::none || t < when) {
            source = s;
            when = t;
        }
    };
    // An event scripted for a time already past is due now, so that the clock does not run
    // backwards.
    if (!script_.empty()) consider(Source::script, std::max(script_.front().time, now));
    if (music_running) consider(Source::music, music_origin_ + music_ticks(next_music_tick_));
    if (events_ && events_->timer_wanted()) {
        consider(Source::system, system_ticks(now / input_clocks_per_system_tick + 1));
    }
    // The limit itself is included; on false the clock has not moved.
    if (source == Source::none || (limit && when > *limit)) return false;
    now = when;
    switch (source) {
        case Source::script: {
            bool more = true;
            while (more) {
                // The entry is copied and removed before the callback runs, so the script is
                // already up to date if the callback leads to another step.
                const Scripted s = script_.front();
                script_.pop_front();
                more = s.with_next && !script_.empty();
                deliver(s);
            }
            break;
        }
        case Source::music:
            // Advanced before the callback: if that stops and restarts the clock, the count of 1
            // set by the restart stands.
            ++next_music_tick_;
            if (events_) events_->music_tick();
            break;
        case Source::system:
            if (events_) events_->timer_tick();
            break;
        case Source::none:
            break;
    }
    return true;
}

void SimPlatform::deliver(Scripted s) {
    if (s.close) {
        if (events_) events_->close_request();
        return;
    }
    // Taken before the state below changes, so a scripted Ctrl press arrives with ctrl false and
    // its release with ctrl true.
    if (!s.modifiers_given) {
        s.event.ctrl = ctrl_down_;
        s.event.alt = alt_down_;
    }
    if (s.event.key == Key::ctrl) ctrl_down_ = !s.event.release;
    if (s.event.key == Key::alt) alt_down_ = !s.event.release;
    if (events_) events_->key_event(s.event, s.stroke);
}

void SimPlatform::block_until(const std::function<bool()>& done) {
    output_kept_at_blocks.push_back(output.size() - output_flushed);
    while (!done()) {
        // step fails without a limit only when the script is empty, the music clock is stopped and
        // no timer is wanted.
        if (!step(std::nullopt)) throw BlockedForever("blocked forever\n" + dump());
    }
}

void SimPlatform::sleep_ticks(uint32_t ticks) {
    const uint64_t until = now + system_ticks(ticks);
    while (step(until)) {
    }
    // The last event may lie before the end of the sleep, so the clock is moved the rest of the
    // way.
    now = until;
}

void SimPlatform::tone_start(double hz) {
    tones.push_back(ToneEvent{music_tick_now(), hz});
}

void SimPlatform::tone_stop() {
    tones.push_back(ToneEvent{music_tick_now(), 0.0});
}

void SimPlatform::music_clock_start() {
    // Thrown before anything changes, so a failed start leaves the clock as it was.
    if (music_clock_fails) throw no_thread();
    if (music_running) return;
    music_running = true;
    music_origin_ = now;
    // Tick 0 is the start itself; the first callback comes one tick length later.
    next_music_tick_ = 1;
    music_stopped_at.reset();
}

void SimPlatform::music_clock_stop() {
    // A repeated stop keeps the tick recorded by the first.
    if (!music_running) return;
    music_running = false;
    music_stopped_at = music_tick_now();
}

std::optional<uint8_t> SimPlatform::read_input() {
    if (input_pos_ >= input.size()) return std::nullopt;
    return static_cast<uint8_t>(input[input_pos_++]);
}

DeviceStatus SimPlatform::write_output(std::span<const uint8_t> bytes) {
    // A refused write leaves no bytes in the record.
    if (output_status == DeviceStatus::ok) output.append(bytes.begin(), bytes.end());
    return output_status;
}

DeviceStatus SimPlatform::write(std::span<const uint8_t> bytes) {
    if (printer_status == DeviceStatus::ok) printed.append(bytes.begin(), bytes.end());
    return printer_status;
}

void SimPlatform::start_event_sources(CoreEvents& events) {
    if (hooks_fail) throw no_thread();
    // Only the pointer is kept, so the events object must live until stop_event_sources.
    events_ = &events;
    hooks_installed = true;
}

void SimPlatform::stop_event_sources() {
    events_ = nullptr;
    hooks_installed = false;
}

// The size plays no part: answers are used up in order, and each request is counted.
MemoryAnswer SimPlatform::request_memory(std::size_t) {
    ++memory_requests;
    if (memory_answers.empty()) return MemoryAnswer::granted;
    const MemoryAnswer answer = memory_answers.front();
    memory_answers.pop_front();
    return answer;
}

}  // namespace kax
