// A keyboard of the test's own on a Wayland compositor that offers virtual keyboards (sway):
// the keymap of an XKB layout, and its keys pressed and released by their evdev codes, as a
// player's keyboard with that layout sends them.
//
//   wayland_keys <layout>
//
// reads lines of keys from standard input (each key: N taps evdev code N, +N presses it, -N
// releases it) and answers each line with "ok" once the compositor has taken them. The
// keyboard stays for as long as its input is open, so that the seat has a keyboard from
// before the window starts until the end.
//
// The protocol (zwp_virtual_keyboard_unstable_v1) has no header in Debian's packages; its two
// interfaces are written out here.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

extern const wl_interface virtual_keyboard_interface;

const wl_interface* create_types[] = {&wl_seat_interface, &virtual_keyboard_interface};
const wl_interface* no_types[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message manager_requests[] = {{"create_virtual_keyboard", "on", create_types}};
const wl_interface manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, manager_requests, 0, nullptr};
const wl_message keyboard_requests[] = {{"keymap", "uhu", no_types},
                                        {"key", "uuu", no_types},
                                        {"modifiers", "uuuu", no_types},
                                        {"destroy", "", no_types}};
const wl_interface virtual_keyboard_interface = {"zwp_virtual_keyboard_v1", 1, 4,
                                                 keyboard_requests,         0, nullptr};

enum Request : uint32_t { keymap = 0, key = 1, modifiers = 2, destroy = 3 };
constexpr uint32_t keymap_format_xkb_v1 = 1;
constexpr uint32_t evdev_to_xkb = 8;

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void on_global(void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
    auto& g = *static_cast<Globals*>(data);
    if (std::strcmp(interface, "wl_seat") == 0 && g.seat == nullptr) {
        g.seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, manager_interface.name) == 0) {
        g.manager = static_cast<wl_proxy*>(wl_registry_bind(r, name, &manager_interface, 1));
    }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {on_global, on_global_remove};

int fail(const char* why) {
    std::fprintf(stderr, "wayland_keys: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: wayland_keys <layout>");
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return fail("no compositor");
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &g);
    wl_display_roundtrip(display);
    if (g.seat == nullptr || g.manager == nullptr) return fail("no seat or virtual keyboards");

    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{nullptr, nullptr, argv[1], nullptr, nullptr};
    xkb_keymap* map = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (map == nullptr) return fail("no such layout");
    char* text = xkb_keymap_get_as_string(map, XKB_KEYMAP_FORMAT_TEXT_V1);
    xkb_state* state = xkb_state_new(map);
    const std::size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size))
        return fail("no keymap file");

    auto* keyboard = reinterpret_cast<wl_proxy*>(
        wl_proxy_marshal_constructor(g.manager, 0, &virtual_keyboard_interface, g.seat, nullptr));
    wl_proxy_marshal(keyboard, keymap, keymap_format_xkb_v1, fd, static_cast<uint32_t>(size));
    uint32_t time = 0;
    const auto send = [&](uint32_t code, bool down) {
        wl_proxy_marshal(keyboard, key, ++time, code, down ? 1u : 0u);
        xkb_state_update_key(state, code + evdev_to_xkb, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        wl_proxy_marshal(keyboard, modifiers,
                         xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                         xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                         xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                         xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
        wl_display_roundtrip(display);
    };
    wl_display_roundtrip(display);
    std::cout << "ok" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream keys(line);
        for (std::string a; keys >> a;) {
            const bool press = a[0] == '+';
            const bool release = a[0] == '-';
            const auto code =
                static_cast<uint32_t>(std::atoi(a.c_str() + (press || release ? 1 : 0)));
            if (!release) send(code, true);
            if (!press) send(code, false);
        }
        std::cout << "ok" << std::endl;
    }
    wl_proxy_marshal(keyboard, destroy);
    wl_proxy_destroy(keyboard);
    wl_display_roundtrip(display);
    xkb_state_unref(state);
    std::free(text);
    xkb_keymap_unref(map);
    xkb_context_unref(context);
    close(fd);
    wl_display_disconnect(display);
    return 0;
}
