// The play the pictures are taken of: each shot is of the screen its caption promises, so a
// wrong key in the play cannot turn a picture into another screen unnoticed.
#include "screenshots/story_play.hpp"

#include <gtest/gtest.h>

#include "screenshots/terminal_cells.hpp"
#include "text/cp437.hpp"

namespace kax::shots {
namespace {

std::string row_text(const ScreenPicture& picture, int row) {
    std::string bytes;
    for (int c = 1; c <= screen_columns; ++c)
        bytes += static_cast<char>(picture.cells[cell_index(row, c)].glyph);
    bytes.erase(bytes.find_last_not_of(' ') + 1);
    return cp437_to_utf8(bytes);
}

struct ShotCase {
    std::string file;
    int row;
    std::string text;  // the row, without trailing spaces
    Cursor cursor;     // compared where visible
};

TEST(StoryPlay, EachShotIsOfTheScreenItsNameSays) {
    const std::vector<ShotCase> cases = {
        {"title.png",
         16,
         "║                     det enda splatterspelet på marknaden              ║",
         {1, 1, false}},
        // The four page keys are spaces at the start of the line; the cursor, in insert mode,
        // stands where the inserted word ends.
        {"answer-line.png", 10, "?     SPRÄNGA HELA ALLIHOPA", {10, 20, true, CursorShape::tall}},
        {"terminal.png", 8, "DU SPRÄNGA HELA ALLIHOPA", {17, 3, true, CursorShape::normal}},
        {"game-over.png", 6, "                                   GAME OVER", {1, 1, false}},
    };
    const std::vector<Step>& steps = story_play();
    const std::vector<ScreenPicture> screens = play_on_sim(steps);
    std::size_t shots = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].shot == Shot::none) continue;
        ASSERT_LT(shots, cases.size()) << steps[i].file;
        const ShotCase& c = cases[shots++];
        ASSERT_EQ(steps[i].file, c.file);
        EXPECT_EQ(row_text(screens[i], c.row), c.text) << c.file << "\n"
                                                       << picture_rows(screens[i]);
        EXPECT_EQ(screens[i].cursor.visible, c.cursor.visible) << c.file;
        if (c.cursor.visible) {
            EXPECT_EQ(screens[i].cursor, c.cursor) << c.file;
        }
    }
    EXPECT_EQ(shots, cases.size());
}

}  // namespace
}  // namespace kax::shots
