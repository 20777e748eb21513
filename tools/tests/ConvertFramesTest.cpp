// The converter's --frames with an animated GIF and a multi-page TIFF: every frame through the
// import with the same options, written as a sheet or one file a frame.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sstream>

#include "ConvertQt.h"
#include "FrameFiles.h"
#include "Sheet.h"
#include "SourceText.h"

namespace pictoma {
namespace {

using namespace frame_files;

// Holds the exit status and everything written to standard output and standard error for one run.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs the converter with empty standard input and the Qt services, as the program runs with Qt
// linked in.
Outcome Convert(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    const int status = RunConvert(args, in, out, err, QtConvertServices());
    return {status, out.str(), err.str()};
}

TEST(ConvertFrames, EveryFrameOfAGifOrTiffBecomesAPictureOfTheSheet) {
    QTemporaryDir dir;
    const std::string gif = dir.filePath("anim.gif").toStdString();
    const std::string tiff = dir.filePath("pages.tif").toStdString();
    WriteGif(gif, 3);
    WriteTiff(tiff, 3);
    std::vector<SheetPicture> sheet;
    // The expected sheet holds the three expected frames, each at position (1, 2), the position
    // given to the basic-export case.
    for (int f = 0; f < 3; ++f)
        sheet.push_back({Expected(f), {1, 2}});
    // Both files are checked against the same expected frames and texts, so GIF frames and TIFF
    // pages must give identical results.
    for (const std::string& in : {gif, tiff}) {
        SCOPED_TRACE(in);
        struct Case {
            std::vector<std::string> args;
            std::string out;
        } cases[] = {
            {{"-f", "c", in}, MakeSaveTextC(Expected(0))},
            {{"-f", "c", "--frames", "all", in}, MakeSheetText(OutputForm::C, sheet)},
            {{"-f", "basic-export", "-x", "1", "-y", "2", "--frames", "all", in},
             MakeSheetText(OutputForm::BasicExport, sheet)},
            // The options apply to every frame: inverted, then halved (a pixel stays black where
            // both it replaces were).
            {{"-f", "c", "--frames", "all", "--invert", "--resize", "8x1", in},
             "str[]={0xFF}\r\n\r\nstr2[]={0xFC}\r\n\r\nstr3[]={0xF0}"},
        };
        for (const Case& c : cases) {
            const Outcome r = Convert(c.args);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args[2] << " " << c.args[3];
        }
        // With PBM and --frames all, one file is written per frame. The third frame's file must
        // exist and a fourth must not.
        const std::string out = dir.filePath("frame.pbm").toStdString();
        const Outcome r = Convert({"-f", "pbm", "--frames", "all", "-o", out, in});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(QFile::exists(dir.filePath("frame-3.pbm")));
        EXPECT_FALSE(QFile::exists(dir.filePath("frame-4.pbm")));
    }
}

TEST(ConvertFrames, AFrameTooLargeForATextFormIsRefused) {
    QTemporaryDir dir;
    const std::string tiff = dir.filePath("pages.tif").toStdString();
    WriteTiff(tiff, 2);
    // --size 200x2 makes each page too large for the C text form. The run must end with status 1
    // and an error message, not with status 0.
    const Outcome r = Convert({"-f", "c", "--frames", "all", "--size", "200x2", tiff});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File too large to save"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace pictoma
