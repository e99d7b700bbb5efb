// The PSF font reader: PSF1 and PSF2 fixtures built here, placed by position or through a
// Unicode table that moves glyphs; every way a file can be wrong; the file itself, plain or
// compressed; and Debian's console font where it is installed.
#include "backends/window/font_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "text/cp437.hpp"

namespace kax {
namespace {

using Bytes = std::vector<uint8_t>;

// A glyph that tells which one it is: its number in its first two rows.
GlyphRows marked_glyph(std::size_t index) {
    // Low byte first: glyph 0x143 gets the rows 0x43 and 0x01, then 0x5A to the end. One row would
    // not do, as the fixtures hold up to 512 glyphs and 0x43 and 0x143 would look alike.
    GlyphRows rows;
    rows.fill(0x5A);
    rows[0] = static_cast<uint8_t>(index & 0xFF);
    rows[1] = static_cast<uint8_t>(index >> 8);
    return rows;
}

// A Unicode table: the characters of each glyph, and sequences that must place nothing.
struct GlyphEntry {
    // Written ahead of the sequences by both builders, since after a sequence marker a character
    // would count as part of that sequence.
    std::u32string characters;
    std::vector<std::u32string> sequences;
};
using UnicodeTable = std::vector<GlyphEntry>;

// Little-endian whatever the host's byte order: 0xFFFE becomes FE FF. Bits above the low sixteen
// are dropped.
void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so 0x864AB572 becomes 72 B5 4A 86.
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Writes one to three bytes. There is no four-byte form, so a character must lie below 0x10000.
// The shifts bind tighter than the |: U+0301 gives 0xC0 | 0x0C and 0x80 | 0x01, the bytes CC 81.
void put_utf8(Bytes& b, char32_t c) {
    if (c < 0x80) {
        b.push_back(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
        b.push_back(static_cast<uint8_t>(0xC0 | c >> 6));
        b.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
        b.push_back(static_cast<uint8_t>(0xE0 | c >> 12));
        b.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        b.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
}

void put_glyphs(Bytes& b, std::size_t count, std::size_t height) {
    for (std::size_t g = 0; g < count; ++g) {
        const GlyphRows rows = marked_glyph(g);
        // The index wraps, so a height above the glyph's own rows repeats them instead of reading
        // past the array: the 9x16 case asks for 32 bytes a glyph and gets its rows twice.
        for (std::size_t r = 0; r < height; ++r) b.push_back(rows[r % glyph_height]);
    }
}

// Four header bytes (two of magic, the mode, the height), then the glyphs, then the table if there
// is one. The mode can only tell 512 glyphs from 256, so any other count would make a header that
// disagrees with its glyphs.
Bytes psf1(std::size_t count, const UnicodeTable* table, uint8_t height = glyph_height) {
    Bytes b = {0x36, 0x04, static_cast<uint8_t>((count == 512 ? 0x01 : 0) | (table ? 0x06 : 0)),
               height};
    put_glyphs(b, count, height);
    // Every glyph gets an entry, even past the end of the table given: that entry is only its
    // terminator. The table's size therefore follows the glyph count, two bytes a glyph at least.
    for (std::size_t g = 0; table && g < count; ++g) {
        const GlyphEntry* e = g < table->size() ? &(*table)[g] : nullptr;
        for (std::size_t i = 0; e && i < e->characters.size(); ++i) put16(b, e->characters[i]);
        for (std::size_t s = 0; e && s < e->sequences.size(); ++s) {
            // Opens a sequence, which runs to the next marker or to the 0xFFFF that ends the
            // glyph's entry.
            put16(b, 0xFFFE);
            for (const char32_t c : e->sequences[s]) put16(b, c);
        }
        put16(b, 0xFFFF);
    }
    return b;
}

// The header fields a case may bend; the defaults describe a well-formed 8x16 font. The glyph
// count and the table flag are not here because psf2 takes them from its other arguments.
struct Psf2Header {
    uint32_t version = 0;
    // Eight words of four bytes: the magic number and the seven that psf2 writes after it.
    uint32_t header_size = 32;
    // Bytes in one glyph: its height times the bytes in a row, here 16 times 1. A 9-pixel row
    // needs two bytes, hence 32 in the 9x16 case.
    uint32_t glyph_size = 16;
    uint32_t height = 16;
    uint32_t width = 8;
};

Bytes psf2(std::size_t count, const UnicodeTable* table, Psf2Header h = {}) {
    Bytes b;
    put32(b, 0x864AB572);
    // The order is the file's: version, header size, flags, glyph count, glyph size, height,
    // width. A flag of 1 announces the Unicode table.
    for (const uint32_t v : {h.version, h.header_size, table ? 1u : 0u,
                             static_cast<uint32_t>(count), h.glyph_size, h.height, h.width}) {
        put32(b, v);
    }
    constexpr std::size_t largest_padded_header = 64;  // a larger one stays beyond the file
    // The buffer is 32 bytes long here, so a header size of 40 adds eight zero bytes before the
    // glyphs. The upper bound keeps the 1 << 30 case from allocating a gigabyte.
    b.resize(std::clamp<std::size_t>(h.header_size, b.size(), largest_padded_header), 0);
    // Takes the glyph size rather than the height, so the glyph data always fits what the header
    // says of its size, even where the height contradicts it.
    put_glyphs(b, count, h.glyph_size);
    for (std::size_t g = 0; table && g < count; ++g) {
        const GlyphEntry* e = g < table->size() ? &(*table)[g] : nullptr;
        for (std::size_t i = 0; e && i < e->characters.size(); ++i) put_utf8(b, e->characters[i]);
        for (std::size_t s = 0; e && s < e->sequences.size(); ++s) {
            // Neither 0xFE nor 0xFF can occur in UTF-8, so they serve as marker and terminator
            // between characters of varying length.
            b.push_back(0xFE);
            for (const char32_t c : e->sequences[s]) put_utf8(b, c);
        }
        b.push_back(0xFF);
    }
    return b;
}

// 512 glyphs; the code page 437 ones are the upper 256, listed through the table, but for
// 0x7F, which the table leaves out. Glyph 0x42 carries 'B' only inside a sequence, and glyph
// 0x143 ('C') lists 'A' too, after glyph 0x141 did: neither may move a glyph.
UnicodeTable moving_table() {
    UnicodeTable t(512);
    // Starts at 1, so glyph 256 is listed for nothing and byte 0 has to be found another way;
    // moved_glyph expects the space's glyph for it.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != 0x7F) t[256 + byte].characters.assign(1, cp437_to_unicode[byte]);
    }
    // Glyph 0x42 comes before 0x142, so a reader that took the B of this sequence for a single
    // character would place the wrong glyph.
    t[0x42].sequences = {U"B\u0301"};
    t[256 + 'A'].sequences = {U"A\u030A"};
    // The first glyph to list a character keeps it: byte 0x41 must stay with glyph 0x141 although
    // 0x143 names 'A' later.
    t[256 + 'C'].characters.push_back(U'A');
    return t;
}
std::size_t moved_glyph(int byte) {
    if (byte == 0x7F) return 0x7F;        // listed nowhere: its own position
    if (byte == 0x00) return 256 + 0x20;  // shows blank: the space's glyph
    return 256 + static_cast<std::size_t>(byte);
}
std::size_t same_position(int byte) {
    return static_cast<std::size_t>(byte);
}

TEST(PsfFont, GlyphsArePlacedByPositionOrThroughTheTable) {
    const UnicodeTable table = moving_table();
    struct Case {
        const char* name;
        Bytes file;
        std::function<std::size_t(int)> glyph_of_byte;
    };
    // Without a table, the glyphs past the first 256 must be ignored, which the fixtures of 300
    // and 512 check. The header of 40 bytes shows whether the glyphs are sought at the stated
    // header size or at a fixed 32.
    const Case cases[] = {
        {"PSF1, 256 glyphs, no table", psf1(256, nullptr), same_position},
        {"PSF1, 512 glyphs, no table", psf1(512, nullptr), same_position},
        {"PSF2, 256 glyphs, no table", psf2(256, nullptr), same_position},
        {"PSF2, 300 glyphs, header with room to spare", psf2(300, nullptr, {.header_size = 40}),
         same_position},
        {"PSF1, 512 glyphs, table moves them", psf1(512, &table), moved_glyph},
        {"PSF2, 512 glyphs, table moves them", psf2(512, &table), moved_glyph},
    };
    for (const Case& c : cases) {
        const FontReading r = parse_psf(c.file, "fixture.psf");
        // Asserted, not expected, because the loop below dereferences the font.
        ASSERT_TRUE(r.font) << c.name << ": " << r.error;
        for (int byte = 0; byte < font_glyphs; ++byte) {
            EXPECT_EQ(r.font->glyphs[byte], marked_glyph(c.glyph_of_byte(byte)))
                << c.name << ", byte " << byte;
        }
    }
}

// Takes a copy, so one fixture can be cut at several lengths.
Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(PsfFont, AFaultyFileIsOneLineNamingTheFileAndTheFault) {
    // All entries are empty, so the table is 256 terminators of two bytes: the file is 4100 + 512
    // = 4612 bytes long.
    UnicodeTable empty_table(256);
    const Bytes with_table = psf1(256, &empty_table);
    struct Case {
        const char* name;
        Bytes file;
        const char* fault;
    };
    // The cuts sit on the boundaries: 4 + 256 * 16 = 4100 bytes hold a PSF1 font without its
    // table, so 4099 is one short and 4100 with the table flag set lacks only the table. For PSF2
    // the sum is 32 + 4096 = 4128. The 9x16 case has a glyph size of 32, which agrees with its
    // rows, so that the width is the fault named.
    const Case cases[] = {
        {"empty", {}, "not a PSF font"},
        {"bad magic", {0x37, 0x04, 0x00, 0x10, 0, 0, 0, 0}, "not a PSF font"},
        {"PSF1 header cut", {0x36, 0x04, 0x00}, "truncated PSF1 header"},
        {"PSF1 glyphs cut", cut(psf1(256, nullptr), 4099),
         "truncated: 4099 bytes, its 256 glyphs need 4100"},
        {"PSF1 table missing", cut(with_table, 4100), "the Unicode table is missing"},
        {"PSF1 table cut", cut(with_table, with_table.size() - 3), "truncated Unicode table"},
        {"PSF1 8x14", psf1(256, nullptr, 14), "glyphs are 8x14, not 8x16"},
        {"PSF2 header cut", cut(psf2(256, nullptr), 31), "truncated PSF2 header"},
        {"PSF2 glyphs cut", cut(psf2(256, nullptr), 1000),
         "truncated: 1000 bytes, its 256 glyphs need 4128"},
        {"PSF2 version 1", psf2(256, nullptr, {.version = 1}), "PSF2 version 1"},
        {"PSF2 header size beyond the file", psf2(256, nullptr, {.header_size = 1u << 30}),
         "malformed PSF2 header"},
        {"PSF2 glyph size against its rows", psf2(256, nullptr, {.glyph_size = 15}),
         "malformed PSF2 header"},
        {"PSF2 9x16", psf2(256, nullptr, {.glyph_size = 32, .width = 9}),
         "glyphs are 9x16, not 8x16"},
        {"PSF2 fewer than 256", psf2(128, nullptr), "128 glyphs, fewer than the 256"},
    };
    for (const Case& c : cases) {
        const FontReading r = parse_psf(c.file, "fixture.psf");
        EXPECT_FALSE(r.font) << c.name;
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(r.error.rfind("fixture.psf: ", 0), 0u) << c.name << ": " << r.error;
        EXPECT_NE(r.error.find(c.fault), std::string::npos) << c.name << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.name;
    }
}

// Gives each test a temporary directory of its own, which is removed with its contents afterwards.
class FontFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place with the name it made.
        char dir_template[] = "/tmp/kax-font-XXXXXX";
        ASSERT_NE(mkdtemp(dir_template), nullptr);
        dir_ = dir_template;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write_plain(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_ + "/" + name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the caller gets the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return path;
    }
    std::string write_compressed(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_ + "/" + name;
        gzFile f = gzopen(path.c_str(), "wb");
        gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
        // Closing writes out what zlib still holds and the gzip trailer; before that the file is
        // incomplete.
        gzclose(f);
        return path;
    }

    std::string make_fifo(const std::string& name) {
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    std::string dir_;
};

TEST_F(FontFile, PlainAndCompressedFilesReadAlike) {
    const UnicodeTable table = moving_table();
    const Bytes bytes = psf1(512, &table);
    const FontReading expected = parse_psf(bytes, "x");
    ASSERT_TRUE(expected.font);
    for (const std::string& path :
         {write_plain("font.psf", bytes), write_compressed("font.psf.gz", bytes)}) {
        const FontReading r = read_psf_file(path);
        ASSERT_TRUE(r.font) << r.error;
        EXPECT_EQ(r.font->glyphs, expected.font->glyphs) << path;
    }
}

TEST_F(FontFile, MissingDamagedAndWrongFilesAreNamed) {
    const std::string compressed = write_compressed("font.psf.gz", psf2(256, nullptr));
    const auto size = std::filesystem::file_size(compressed);
    const std::string cut_file = dir_ + "/cut.psf.gz";
    std::filesystem::copy_file(compressed, cut_file);
    // The front half keeps the gzip header, so the file is still taken as compressed, but its data
    // stops early.
    std::filesystem::resize_file(cut_file, size / 2);
    struct Case {
        std::string path;
        const char* fault;
    };
    // The big file is 3 MiB of one repeated byte, which shrinks to a few kilobytes on disk: the
    // limit has to act on the unpacked size.
    const Case cases[] = {
        {dir_ + "/none.psf.gz", "No such file or directory"},
        {cut_file, "damaged compressed data"},
        {write_plain("text.psf", {'h', 'e', 'l', 'l', 'o'}), "not a PSF font"},
        {write_compressed("big.psf.gz", Bytes(3u << 20, 0x36)), "too large"},
        // Nothing would ever be written to the FIFO: opening it to read must not wait.
        {make_fifo("fifo.psf.gz"), "not a regular file"},
        {dir_, "not a regular file"},
    };
    for (const Case& c : cases) {
        const FontReading r = read_psf_file(c.path);
        EXPECT_FALSE(r.font) << c.path;
        EXPECT_EQ(r.error.rfind(c.path + ": ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.fault), std::string::npos) << r.error;
    }
}

TEST(PsfFont, DebiansConsoleFontIsTheVgaFontInCodePage437Order) {
    const std::string path(console_font_path);
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    const FontReading through_table = read_psf_file(path);
    ASSERT_TRUE(through_table.font) << through_table.error;
    const VgaFont& font = *through_table.font;
    for (const uint8_t row : font.glyphs[0xDB]) EXPECT_EQ(row, 0xFF) << "the full block";
    for (const uint8_t row : font.glyphs[0x00]) EXPECT_EQ(row, 0x00) << "0x00 shows blank";
    EXPECT_EQ(font.glyphs[0xC4][7], 0xFF) << "a horizontal line through the cell";

    // Its table and our code page 437 table agree: every byte keeps its own glyph.
    gzFile f = gzopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes bytes(1 << 16);
    // Trims the buffer to the bytes unpacked, so that no zero padding is parsed as part of the
    // font.
    bytes.resize(static_cast<std::size_t>(gzread(f, bytes.data(), bytes.size())));
    gzclose(f);
    // Guards the access to byte 2, the mode byte of a PSF1 header.
    ASSERT_GT(bytes.size(), 3u);
    bytes[2] &= static_cast<uint8_t>(~0x06);  // the same glyphs, by position
    const FontReading by_position = parse_psf(bytes, path);
    ASSERT_TRUE(by_position.font) << by_position.error;
    // Byte 0 is left out: through the table it shows blank, while by position it takes whatever
    // glyph 0 holds.
    for (int byte = 1; byte < font_glyphs; ++byte) {
        EXPECT_EQ(font.glyphs[byte], by_position.font->glyphs[byte]) << "byte " << byte;
    }
}

}  // namespace
}  // namespace kax
