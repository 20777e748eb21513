// The frames of an animated GIF and the pages of a multi-page TIFF, each converted with the same
// options, in order; a still picture is one frame.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "FrameFiles.h"
#include "ImportQt.h"

namespace pictoma {
namespace {

using namespace frame_files;

// Each file's frame f is black in its first f * 4 columns, so comparing frame f with Expected(f)
// checks both the pixels and the order. The still PNG is all white, which matches Expected(0).
TEST(Frames, EveryFrameOfAGifOrTiffIsConvertedInOrder) {
    QTemporaryDir dir;
    const std::string gif = dir.filePath("anim.gif").toStdString();
    const std::string tiff = dir.filePath("pages.tif").toStdString();
    const std::string still = dir.filePath("still.png").toStdString();
    WriteGif(gif, 4);
    WriteTiff(tiff, 3);
    QImage image(16, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString(still)));
    struct Case {
        std::string path;
        int frames;
    } cases[] = {{gif, 4}, {tiff, 3}, {still, 1}};
    for (const Case& c : cases) {
        std::string error;
        // The count comes from a reader opened on its own, while ConvertFrames is given only the
        // path and opens the file again.
        const std::unique_ptr<FrameReader> reader =
            FrameReader::Open(QString::fromStdString(c.path), error);
        ASSERT_TRUE(reader) << error;
        EXPECT_EQ(reader->Count(), c.frames) << c.path;

        std::vector<Picture> got;
        const std::string stopped = ConvertFrames(QString::fromStdString(c.path), ImportOptions{},
                                                  [&](int index, int count, Picture picture) {
                                                      EXPECT_EQ(index, int(got.size()));
                                                      EXPECT_EQ(count, c.frames);
                                                      got.push_back(std::move(picture));
                                                      return true;
                                                  });
        // An empty string means nothing stopped the conversion before the last frame.
        EXPECT_EQ(stopped, "") << c.path;
        ASSERT_EQ(int(got.size()), c.frames) << c.path;
        for (int f = 0; f < c.frames; ++f)
            EXPECT_EQ(got[std::size_t(f)], Expected(f)) << c.path << " frame " << f;
    }
}

TEST(Frames, FramesCanBeSkippedButNotAskedTwiceOrPastTheEnd) {
    QTemporaryDir dir;
    for (const char* name : {"anim.gif", "pages.tif"}) {
        const std::string path = dir.filePath(name).toStdString();
        if (std::string(name).ends_with("gif"))
            WriteGif(path, 4);
        else
            WriteTiff(path, 4);
        std::string error;
        const std::unique_ptr<FrameReader> reader =
            FrameReader::Open(QString::fromStdString(path), error);
        ASSERT_TRUE(reader) << error;
        // Frames 0 and 1 are skipped. Index 2 is black in columns 0 to 7 (2 * 4 = 8), so pixel 7
        // is black and pixel 8 is white.
        const std::shared_ptr<ImportSource> third = reader->Frame(2, error);
        ASSERT_TRUE(third) << name << ": " << error;
        EXPECT_EQ(third->Image().pixelColor(7, 0), QColor(Qt::black)) << name;
        EXPECT_EQ(third->Image().pixelColor(8, 0), QColor(Qt::white)) << name;
        // A frame already read cannot be asked for again. The message names the file and counts
        // frames from one, so index 2 shows as frame 3.
        EXPECT_FALSE(reader->Frame(2, error)) << name;
        EXPECT_EQ(error, path + ": cannot read this picture (frame 3: no such frame)");
        // The failed request does not stop the reader: the next index still works.
        EXPECT_TRUE(reader->Frame(3, error)) << name << ": " << error;
        // Index 4 is past the end of a four-frame file.
        EXPECT_FALSE(reader->Frame(4, error)) << name;
    }
}

TEST(Frames, AnUnreadableFileIsNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.gif");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The GIF signature followed by a single byte, too short to hold a picture.
    file.write("GIF89a\x01");
    file.close();
    const std::string error =
        ConvertFrames(path, ImportOptions{}, [](int, int, Picture) { return true; });
    // Only the prefix naming the file is checked, not the reason after it.
    EXPECT_TRUE(error.starts_with(path.toStdString() + ": cannot read this picture")) << error;
}

}  // namespace
}  // namespace pictoma
