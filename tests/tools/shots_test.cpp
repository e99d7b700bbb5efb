// The currency check of the pictures: a picture in the folder that is missing or not byte for
// byte the one drawn now is named, with the command that draws it again.
#include "screenshots/shots.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace kax::shots {
namespace {

// mkdtemp writes the unique name over the six X's in place, so name has to be a string that can be
// changed. The destructor removes the folder with all it holds, also when a failed ASSERT leaves
// the test early.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "kax-shots-XXXXXX").string();
        path = ::mkdtemp(name.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Nothing here decodes these bytes, since the check only compares them, so a PNG's first four and
// a few more will do.
const std::vector<Picture> drawn = {
    {"title.png", {0x89, 'P', 'N', 'G', 1, 2, 3}},
    {"game-over.png", {0x89, 'P', 'N', 'G', 4, 5}},
};

TEST(StalePictures, WrittenPicturesAreCurrent) {
    ScratchFolder folder;
    // The docs folder does not exist yet, so this also shows that write_pictures creates it.
    ASSERT_EQ(write_pictures(folder.path / "docs", drawn), "");
    EXPECT_EQ(stale_pictures(folder.path / "docs", drawn), std::vector<std::string>{});
}

TEST(StalePictures, AMissingOrChangedPictureIsNamedWithTheMend) {
    const struct {
        const char* name;
        std::vector<uint8_t> in_folder;  // empty: no file
        std::string says;
    } cases[] = {
        {"missing", {}, "/title.png is missing; run `make screenshots`"},
        {"one byte more", {0x89, 'P', 'N', 'G', 1, 2, 3, 0}, "/title.png is out of date"},
        {"one byte changed", {0x89, 'P', 'N', 'G', 1, 2, 4}, "/title.png is out of date"},
        {"shorter", {0x89, 'P', 'N', 'G', 1, 2}, "/title.png is out of date"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        // The second picture is current in each case, so the one line expected below can only come
        // from title.png.
        write_file(folder.path / "game-over.png", drawn[1].png);
        if (!c.in_folder.empty()) write_file(folder.path / "title.png", c.in_folder);
        const std::vector<std::string> stale = stale_pictures(folder.path, drawn);
        ASSERT_EQ(stale.size(), 1u) << c.name;
        // rfind with position 0 tries the start of the line only, so the result 0 means that the
        // line begins with the folder's path.
        EXPECT_EQ(stale[0].rfind(folder.path.string(), 0), 0u) << stale[0];
        EXPECT_NE(stale[0].find(c.says), std::string::npos) << c.name << ": " << stale[0];
        EXPECT_NE(stale[0].find("run `make screenshots`"), std::string::npos) << stale[0];
    }
}

}  // namespace
}  // namespace kax::shots
