// PSF console fonts. PSF1: a 4-byte header, 256 or 512 glyphs one byte a row, then an
// optional table of little-endian UCS-2 per glyph. PSF2: a 32-byte header of little-endian
// 32-bit fields, the glyphs, then an optional table of UTF-8 per glyph.
#include "platform/psf_font.hpp"

#include <map>
#include <vector>

#include "text/cp437.hpp"

namespace kax {

namespace {

constexpr uint8_t psf1_magic[2] = {0x36, 0x04};
constexpr std::size_t psf1_header_size = 4;
constexpr uint8_t psf1_mode_512 = 0x01;
constexpr uint8_t psf1_mode_table = 0x02;
constexpr uint8_t psf1_mode_sequences = 0x04;  // a table that also holds sequences
constexpr uint16_t psf1_table_end = 0xFFFF;
constexpr uint16_t psf1_sequence_start = 0xFFFE;

constexpr uint32_t psf2_magic = 0x864AB572;
constexpr std::size_t psf2_header_size = 32;
constexpr uint32_t psf2_flag_table = 0x01;
constexpr uint8_t psf2_table_end = 0xFF;
constexpr uint8_t psf2_sequence_start = 0xFE;

struct Failure {
    std::string what;
};

// What a font file holds, before its glyphs are placed in code page 437 order.
struct PsfContents {
    std::span<const uint8_t> glyph_bytes;  // glyph_count glyphs of glyph_height bytes
    std::size_t glyph_count = 0;
    std::span<const uint8_t> table;  // empty: no Unicode table
    bool utf8_table = false;         // PSF2; PSF1 tables are UCS-2
};

// at + 3 must lie inside b: the callers check the length first. Each byte is widened before its
// shift, so that the top one does not run into an int's sign bit; 72 B5 4A 86 gives 0x864AB572.
uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

std::string size_text(uint64_t width, uint64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// The need is worked out in 64 bits, so large header fields do not wrap round to a small one. 256
// glyphs of 16 bytes after a 4-byte header need 4100 bytes; more than that is no error, since a
// table may follow.
std::optional<Failure> check_glyphs_present(std::span<const uint8_t> bytes, uint64_t start,
                                            uint64_t count, uint64_t glyph_size) {
    const uint64_t needed = start + count * glyph_size;
    if (bytes.size() >= needed) return std::nullopt;
    return Failure{"truncated: " + std::to_string(bytes.size()) + " bytes, its " +
                   std::to_string(count) + " glyphs need " + std::to_string(needed)};
}

std::optional<Failure> read_psf1(std::span<const uint8_t> bytes, PsfContents& out) {
    if (bytes.size() < psf1_header_size) return Failure{"truncated PSF1 header"};
    const uint8_t mode = bytes[2];
    const uint8_t height = bytes[3];
    if (height != glyph_height) {
        return Failure{"glyphs are " + size_text(glyph_width, height) + ", not " +
                       size_text(glyph_width, glyph_height)};
    }
    out.glyph_count = (mode & psf1_mode_512) ? 512 : 256;
    if (auto f = check_glyphs_present(bytes, psf1_header_size, out.glyph_count, height)) return f;
    out.glyph_bytes = bytes.subspan(psf1_header_size, out.glyph_count * height);
    // Either bit means a table follows, and read_ucs2_table() passes over sequences, so both kinds
    // go the same way. The header gives no length for it: the table is the rest of the bytes.
    if (mode & (psf1_mode_table | psf1_mode_sequences)) {
        out.table = bytes.subspan(psf1_header_size + out.glyph_bytes.size());
        if (out.table.empty()) return Failure{"truncated: the Unicode table is missing"};
    }
    return std::nullopt;
}

std::optional<Failure> read_psf2(std::span<const uint8_t> bytes, PsfContents& out) {
    if (bytes.size() < psf2_header_size) return Failure{"truncated PSF2 header"};
    const uint32_t version = le32(bytes, 4);
    const uint32_t header_size = le32(bytes, 8);
    const uint32_t flags = le32(bytes, 12);
    const uint32_t count = le32(bytes, 16);
    const uint32_t glyph_size = le32(bytes, 20);
    const uint32_t height = le32(bytes, 24);
    const uint32_t width = le32(bytes, 28);
    if (version != 0) return Failure{"PSF2 version " + std::to_string(version) + ", not 0"};
    // The glyphs start at header_size, not at 32, so a longer header is accepted and its extra
    // bytes skipped.
    if (header_size < psf2_header_size || header_size > bytes.size()) {
        return Failure{"malformed PSF2 header (header size " + std::to_string(header_size) + ")"};
    }
    // Rows are padded to whole bytes: width 8 takes (8 + 7) / 8 = 1 byte, so 16 rows take 16,
    // while width 9 would take 32. In 64 bits a huge height cannot wrap into a match.
    if (uint64_t{glyph_size} != uint64_t{height} * ((uint64_t{width} + 7) / 8)) {
        return Failure{"malformed PSF2 header (" + std::to_string(glyph_size) +
                       " bytes a glyph of " + size_text(width, height) + ")"};
    }
    // With the check above this fixes glyph_size at 16, the stride place_glyphs() uses.
    if (width != glyph_width || height != glyph_height) {
        return Failure{"glyphs are " + size_text(width, height) + ", not " +
                       size_text(glyph_width, glyph_height)};
    }
    // A byte the table does not list takes the glyph at its own position, up to 255, so 256 must
    // be there.
    if (count < font_glyphs) {
        return Failure{std::to_string(count) + " glyphs, fewer than the 256 of code page 437"};
    }
    if (auto f = check_glyphs_present(bytes, header_size, count, glyph_size)) return f;
    out.glyph_count = count;
    out.glyph_bytes = bytes.subspan(header_size, std::size_t{count} * glyph_size);
    if (flags & psf2_flag_table) {
        out.table = bytes.subspan(header_size + out.glyph_bytes.size());
        out.utf8_table = true;
        if (out.table.empty()) return Failure{"truncated: the Unicode table is missing"};
    }
    return std::nullopt;
}

// The characters of a table with the first glyph that lists each: PSF1 characters by code
// point, PSF2 characters by their UTF-8 bytes. Sequences (several characters drawn as one
// glyph) place nothing.
struct FirstGlyphs {
    std::map<char32_t, std::size_t> by_code_point;
    std::map<std::string, std::size_t> by_utf8;
};

// A font fills at most one of the two maps, so the lookup in the other simply misses. nullopt,
// also the answer when there is no table, makes place_glyphs() use the byte's own position.
std::optional<std::size_t> listed_glyph(const FirstGlyphs& first, uint8_t byte) {
    if (const auto f = first.by_code_point.find(cp437_to_unicode[byte]);
        f != first.by_code_point.end()) {
        return f->second;
    }
    if (const auto f = first.by_utf8.find(cp437_utf8(byte)); f != first.by_utf8.end()) {
        return f->second;
    }
    return std::nullopt;
}

// Each glyph's list ends with FFFF, so the glyph number is the count of terminators passed: 41 00
// FF FF lists U+0041 for glyph 0 and goes on to glyph 1. Reading stops after glyph_count
// terminators and ignores what follows them.
std::optional<Failure> read_ucs2_table(const PsfContents& font, FirstGlyphs& first) {
    std::span<const uint8_t> t = font.table;
    std::size_t glyph = 0;
    bool in_sequence = false;
    for (std::size_t at = 0; glyph < font.glyph_count; at += 2) {
        if (at + 2 > t.size()) return Failure{"truncated Unicode table"};
        const uint16_t value = static_cast<uint16_t>(t[at] | t[at + 1] << 8);
        if (value == psf1_table_end) {
            ++glyph;
            in_sequence = false;
        } else if (value == psf1_sequence_start) {
            // Stays set until the terminator, so everything after a glyph's first sequence mark is
            // passed over.
            in_sequence = true;
        } else if (!in_sequence) {
            // emplace keeps an existing entry, so the first glyph that lists a character wins.
            first.by_code_point.emplace(value, glyph);
        }
    }
    return std::nullopt;
}

std::optional<Failure> read_utf8_table(const PsfContents& font, FirstGlyphs& first) {
    std::span<const uint8_t> t = font.table;
    std::size_t glyph = 0;
    bool in_sequence = false;
    for (std::size_t at = 0; glyph < font.glyph_count;) {
        if (at >= t.size()) return Failure{"truncated Unicode table"};
        const uint8_t lead = t[at];
        // FF and FE never occur in UTF-8, so these marks cannot be mistaken for a character's lead
        // byte.
        if (lead == psf2_table_end) {
            ++glyph;
            in_sequence = false;
            ++at;
            continue;
        }
        if (lead == psf2_sequence_start) {
            in_sequence = true;
            ++at;
            continue;
        }
        // One character: its lead byte and the continuation bytes (10xxxxxx) after it.
        std::size_t end = at + 1;
        while (end < t.size() && (t[end] & 0xC0) == 0x80) ++end;
        // The bytes are kept undecoded, as listed_glyph() looks them up by cp437_utf8().
        if (!in_sequence)
            first.by_utf8.emplace(std::string(t.begin() + at, t.begin() + end), glyph);
        at = end;
    }
    return std::nullopt;
}

VgaFont place_glyphs(const PsfContents& contents, const FirstGlyphs& first) {
    VgaFont font;
    for (int byte = 0; byte < font_glyphs; ++byte) {
        const std::size_t glyph = listed_glyph(first, static_cast<uint8_t>(byte))
                                      .value_or(static_cast<std::size_t>(byte));
        // glyph is below glyph_count on either path: the readers record only glyphs they are still
        // counting, and the fallback is at most 255 with at least 256 glyphs present.
        const auto rows = contents.glyph_bytes.subspan(glyph * glyph_height, glyph_height);
        std::copy(rows.begin(), rows.end(), font.glyphs[byte].begin());
    }
    return font;
}

FontReading failed(std::string_view name, const std::string& what) {
    return FontReading{std::nullopt, std::string(name) + ": " + what};
}

}  // namespace

// Tells the format by its magic, reads header and glyphs, then the table if there is one, and only
// then places the glyphs; a failure skips the remaining steps and becomes the error text. A font
// without a table leaves FirstGlyphs empty, so each byte gets the glyph at its own position.
FontReading parse_psf(std::span<const uint8_t> bytes, std::string_view name) {
    PsfContents contents;
    std::optional<Failure> failure;
    if (bytes.size() >= 2 && bytes[0] == psf1_magic[0] && bytes[1] == psf1_magic[1]) {
        failure = read_psf1(bytes, contents);
    } else if (bytes.size() >= 4 && le32(bytes, 0) == psf2_magic) {
        failure = read_psf2(bytes, contents);
    } else {
        failure = Failure{"not a PSF font (no PSF1 or PSF2 magic)"};
    }
    FirstGlyphs first;
    if (!failure && !contents.table.empty()) {
        failure = contents.utf8_table ? read_utf8_table(contents, first)
                                      : read_ucs2_table(contents, first);
    }
    if (failure) return failed(name, failure->what);
    return FontReading{place_glyphs(contents, first), {}};
}

}  // namespace kax
