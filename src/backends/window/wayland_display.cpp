/*
 * Makes a short connection to the Wayland compositor, notes which globals it announces and the
 * scale of its outputs, and closes the connection again. The work takes two round trips under one
 * deadline: the first brings in the registry's globals, the second the scales of the outputs bound
 * in between. libwayland hands the answers to the listener callbacks, which write through their
 * data pointers into locals of the calling functions, so those must outlive the dispatching. The
 * result tells apart no connection, no full answer in time, and an answer, with the first needed
 * global that is absent.
 */
#include "backends/window/wayland_display.hpp"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "backends/window/environment_value.hpp"

namespace kax {

namespace {

using Clock = std::chrono::steady_clock;

// The globals SDL's Wayland window uses without asking whether they are there, each with
// what its lack means to a player.
struct NeededGlobal {
    const char* interface;
    const char* lacking;
};
// The order matters: the search stops at the first one absent, so a compositor with neither wl_shm
// nor wl_seat is reported as lacking shared memory.
constexpr NeededGlobal needed_globals[] = {
    {"wl_compositor", "no surfaces (wl_compositor)"}, {"wl_shm", "no shared memory (wl_shm)"},
    {"xdg_wm_base", "no windows (xdg_wm_base)"},      {"wl_seat", "no keyboard (wl_seat)"},
    {"wl_output", "no screen (wl_output)"},
};

// The version of wl_output that tells its scale.
constexpr uint32_t output_version_with_scale = 2;

struct Output {
    wl_output* proxy = nullptr;
    int scale = 1;
};

struct Globals {
    std::vector<std::string> interfaces;
    std::vector<std::pair<uint32_t, uint32_t>> outputs;  // name, version
};

void on_global(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
    auto& globals = *static_cast<Globals*>(data);
    globals.interfaces.emplace_back(interface);
    if (std::strcmp(interface, "wl_output") == 0) globals.outputs.emplace_back(name, version);
}
// Empty handlers are still needed: libwayland aborts when an event arrives whose listener entry is
// null.
void on_global_remove(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener registry_listener = {on_global, on_global_remove};

void on_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                 const char*, int32_t) {}
void on_mode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void on_done(void*, wl_output*) {}
void on_scale(void* data, wl_output*, int32_t factor) {
    static_cast<Output*>(data)->scale = factor;
}
// The two null entries are for name and description, events of wl_output version 4; outputs are
// bound at version 2, so they do not arrive.
constexpr wl_output_listener output_listener = {on_geometry, on_mode, on_done,
                                                on_scale,    nullptr, nullptr};

void on_sync_done(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}
constexpr wl_callback_listener sync_listener = {on_sync_done};

struct DisplayClose {
    void operator()(wl_display* d) const { wl_display_disconnect(d); }
};

// Every request so far answered, as wl_display_roundtrip waits for it, but not past the
// deadline.
bool roundtrip_before(wl_display* d, Clock::time_point deadline) {
    bool done = false;
    wl_callback* sync = wl_display_sync(d);
    if (sync == nullptr) return false;
    wl_callback_add_listener(sync, &sync_listener, &done);
    bool ok = true;
    // wl_display_prepare_read refuses while events are queued, so these are dispatched first. Once
    // it succeeds, each way out must either read or cancel.
    while (ok && !done) {
        while (wl_display_prepare_read(d) != 0) wl_display_dispatch_pending(d);
        if (wl_display_flush(d) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(d);
            ok = false;
            break;
        }
        // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on zero; held at 0 or more,
        // since a negative timeout would make poll wait without end.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{wl_display_get_fd(d), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (ready <= 0) {
            wl_display_cancel_read(d);
            if (ready < 0 && errno == EINTR) continue;
            ok = false;
            break;
        }
        ok = wl_display_read_events(d) == 0 && wl_display_dispatch_pending(d) >= 0;
    }
    // Also destroyed after a failure: its listener points at the local flag, which is gone on
    // return.
    wl_callback_destroy(sync);
    return ok;
}

}  // namespace

WaylandLook look_at_wayland(std::chrono::milliseconds limit) {
    // A socket handed over is the window's only way in: taking it for a look would leave SDL
    // none, so it is trusted as it is.
    if (environment_value("WAYLAND_SOCKET") != nullptr) {
        WaylandLook trusted;
        trusted.reach = WaylandReach::answered;
        return trusted;
    }
    const std::unique_ptr<wl_display, DisplayClose> display(wl_display_connect(nullptr));
    if (!display) return WaylandLook{};
    wl_display* d = display.get();
    const Clock::time_point deadline = Clock::now() + limit;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(d);
    wl_registry_add_listener(registry, &registry_listener, &globals);
    std::vector<std::unique_ptr<Output>> outputs;
    bool answered = roundtrip_before(d, deadline);
    if (answered) {
        for (const auto& [name, version] : globals.outputs) {
            // Binding a version above the one offered is a protocol error that ends the
            // connection; such an output counts as scale 1.
            if (version < output_version_with_scale) continue;
            // Allocated singly, so the address given to the listener stays good when the vector
            // grows.
            auto output = std::make_unique<Output>();
            output->proxy = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, output_version_with_scale));
            wl_output_add_listener(output->proxy, &output_listener, output.get());
            outputs.push_back(std::move(output));
        }
        answered = outputs.empty() || roundtrip_before(d, deadline);
    }
    WaylandLook look;
    // Runs after a timeout too, as the proxies must go before the display disconnects at return.
    for (const auto& output : outputs) {
        look.largest_scale = std::max(look.largest_scale, output->scale);
        wl_output_destroy(output->proxy);
    }
    wl_registry_destroy(registry);
    if (!answered) {
        look.reach = WaylandReach::silent;
        return look;
    }
    look.reach = WaylandReach::answered;
    for (const NeededGlobal& g : needed_globals) {
        if (std::find(globals.interfaces.begin(), globals.interfaces.end(), g.interface) ==
            globals.interfaces.end()) {
            look.missing = std::string("the Wayland compositor offers ") + g.lacking;
            break;
        }
    }
    return look;
}

}  // namespace kax
