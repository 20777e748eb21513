/*
 * Tests RecentFileList, a list of recently opened paths kept newest first up to a capacity. A path
 * that names an existing entry under another spelling moves that entry to the front. Remove and
 * MenuText ignore indexes past the end. MenuText and DisplayName shorten paths for menus.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "RecentFileList.h"

namespace pictoma {
namespace {

using Files = std::vector<std::string>;

TEST(RecentFileList, NewestFirstWithoutRepeatsAndAtMostTheCapacity) {
    RecentFileList list(4);
    for (const char* path : {"/p/a.bmp", "/p/b.bmp", "/p/c.bmp", "/p/d.bmp", "/p/e.bmp"})
        list.Add(path);
    EXPECT_EQ(list.Files(), (Files{"/p/e.bmp", "/p/d.bmp", "/p/c.bmp", "/p/b.bmp"}));

    // The entry takes the new spelling and replaces "/p/c.bmp" rather than being added beside it.
    list.Add("/p/./c.bmp");  // the same file by another spelling moves up
    EXPECT_EQ(list.Files(), (Files{"/p/./c.bmp", "/p/e.bmp", "/p/d.bmp", "/p/b.bmp"}));
    // An empty path is ignored: had it been added at the front, Remove(1) below would have left
    // "", e, d.
    list.Add("");
    EXPECT_EQ(list.Files().size(), 4u);

    list.Remove(1);
    // An index past the end removes nothing.
    list.Remove(7);
    EXPECT_EQ(list.Files(), (Files{"/p/./c.bmp", "/p/d.bmp", "/p/b.bmp"}));
}

TEST(RecentFileList, AssignSkipsEmptyAndRepeatedEntries) {
    RecentFileList list(4);
    // Order is kept as given, "/p/q/../a.bmp" repeats "/p/a.bmp" so the first spelling stays, and
    // "/x" falls past the capacity.
    list.Assign({"", "/p/a.bmp", "/p/q/../a.bmp", "/p/b.bmp", "", "/p/c.bmp", "/p/d.bmp", "/x"});
    EXPECT_EQ(list.Files(), (Files{"/p/a.bmp", "/p/b.bmp", "/p/c.bmp", "/p/d.bmp"}));
}

TEST(RecentFileList, MenuTextNumbersTheEntryAndEscapesAmpersands) {
    RecentFileList list(4);
    list.Add("/home/u/other/R&D.bmp");
    list.Add("/home/u/pics/sample.bmp");
    EXPECT_EQ(list.MenuText(0, "/home/u/pics"), "&1 sample.bmp");
    EXPECT_EQ(list.MenuText(0, "/home/u/pics/"), "&1 sample.bmp");
    EXPECT_EQ(list.MenuText(1, "/home/u/pics"), "&2 /home/u/other/R&&D.bmp");
    // Past the end gives empty text.
    EXPECT_EQ(list.MenuText(2, "/home/u/pics"), "");
}

TEST(RecentFileList, LongPathsKeepTheRootAndTheTrailingFolders) {
    struct Case {
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"/a/b/picture.bmp", "/a/b/picture.bmp"},
        {"/home/someone/pics/terminal/logo.bmp", "/.../pics/terminal/logo.bmp"},
        {"/home/someone/pictures/terminal/company-logo.bmp", "/.../terminal/company-logo.bmp"},
        {"/x/a-very-long-file-name-for-a-picture.bmp", "a-very-long-file-name-for-a-picture.bmp"},
        {"/home/someone/图片/终端/标志.bmp", "/home/someone/图片/终端/标志.bmp"},  // 26 characters
    };
    for (const Case& c : cases) {
        std::string shown = c.shown;
#ifdef _WIN32
        // A shortened name is put together with Windows' own separator.
        if (shown.find("...") != std::string::npos)
            std::replace(shown.begin(), shown.end(), '/', '\\');
#endif
        // A folder holding none of these paths, or none at all, gives the same text.
        EXPECT_EQ(RecentFileList::DisplayName(c.path, "/elsewhere"), shown) << c.path;
        EXPECT_EQ(RecentFileList::DisplayName(c.path, ""), shown) << c.path;
    }
}

}  // namespace
}  // namespace pictoma
