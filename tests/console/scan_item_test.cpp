#include "console/scan_item.hpp"

#include <gtest/gtest.h>

namespace kax {
namespace {

TEST(ScanItem, TakesOneItemAndNamesWhatStandsBehindIt) {
    struct Case {
        std::string_view line;
        std::string item;
        std::optional<uint8_t> delimiter;  // none: the end of the line, the line is accepted
    };
    const Case cases[] = {
        {"  x  ", "x", {}},
        {"     ", "", {}},
        {"", "", {}},
        {"KILL", "KILL", {}},
        {"\x8E"
         "B ",
         "\x8E"
         "B",
         {}},  // national letters and case stay as typed
        {"a,b", "a", ','},
        {" a ,b", "a", ','},
        {",", "", ','},
        {"\"a,b\"", "a,b", {}},
        {"  \"a,b\"   ", "a,b", {}},
        {"\"a\" b", "a", 'b'},
        {"\"a\"b", "a", 'b'},
        {"\"a\" ,b", "a", ','},
        {"\"  ab  ", "  ab  ", {}},  // an unclosed quote takes the rest, spaces included
        {"a\"b\"", "a\"b\"", {}},    // a quote inside an item is a byte like any other
        {"\t\n x", "x", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan_item(c.line, 0), (Item{c.item, c.delimiter})) << "[" << c.line << "]";
    }
}

TEST(ScanItem, StartsAtTheGivenIndex) {
    EXPECT_EQ(scan_item("a, b ", 2), (Item{"b", {}}));
    EXPECT_EQ(scan_item("a,\"b,c\"", 2), (Item{"b,c", {}}));
}

}  // namespace
}  // namespace kax
