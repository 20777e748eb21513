// Linux/POSIX-only: FIFOs and getpid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "BmpBuilder.h"
#include "BmpImage.h"
#include "Convert.h"
#include "IconSource.h"
#include "Sheet.h"
#include "SourceReader.h"
#include "SourceText.h"

namespace pictoma {
namespace {

namespace fs = std::filesystem;
using test::Bmp;

// The exit status of one run and everything it wrote to standard output and standard error, kept
// as strings so a test can compare the bytes exactly.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs the converter with fresh string streams each time, through the overload that takes no input
// stream and no services, so every input comes from a path and no outcome carries text from an
// earlier run.
Outcome Convert(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunConvert(args, out, err);
    return {status, out.str(), err.str()};
}

// Reads the whole file in binary mode, so the CR LF line ends of the text forms and the zero bytes
// of a PBM come back unchanged for exact comparison.
std::string Slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// 10 x 2, 24 bits: first row only the leftmost pixel black, second row all black (the bytes
// 0x80 0x00 0xFF 0xC0 of the worked examples).
std::string TenByTwo() {
    Bmp bmp(10, 2, 24);
    // Pixel value 0 is black and 0xFFFFFF white: every pixel of row 1 and only pixel 0 of row 0
    // are black, each 10-pixel row padded to two bytes.
    bmp.pixel = [](int x, int y) { return (y == 1 || x == 0) ? 0u : 0xFFFFFFu; };
    return test::WriteTemp("convert_10x2.bmp", bmp.Bytes());
}

// The same 10 x 2 picture in each output form: the text forms hold the bits of each byte in the
// reverse order from PBM, so 0x80 appears as 0x01 and 0xC0 as 0x03, and only the export forms
// carry the width 10.
TEST(Convert, EveryFormOfTheWorkedExample) {
    const std::string in = TenByTwo();
    struct Case {
        std::vector<std::string> args;
        std::string want;
    };
    // Without -x and -y the Export C form centres the picture on the 128 x 64 screen: (128 - 10) /
    // 2 = 59 and (64 - 2) / 2 = 31. The Export BASIC form at y 63 gives one show_image a row, the
    // second row at y 64.
    const std::vector<Case> cases = {
        {{in}, "str[]={0x01,0x00,\r\n0xFF,0x03}"},
        {{"-f", "basic", in}, "str0$=chr$(1)+chr$(0)\r\nstr_1$=chr$(255)+chr$(3)"},
        {{"--format=c-export", in},
         "char icon[]={\r\n0x01,0x00, \r\n0xFF,0x03};\r\nshow_image(59,31,10,2,icon)"},
        {{"-f", "basic-export", "-x", "0", "-y", "63", in},
         "icon_0$=chr$(1)+chr$(0)\r\nicon_1$=chr$(255)+chr$(3)\r\n"
         "show_image(0,63,10,1,icon_0$)\r\nshow_image(0,64,10,1,icon_1$)\r\n"},
        {{"-f", "pbm", in}, std::string("P4\n10 2\n\x80\x00\xFF\xC0", 12)},
        // Threshold 255 makes white (255) black too.
        {{"-t", "255", "-f", "pbm", in}, std::string("P4\n10 2\n\xFF\xC0\xFF\xC0", 12)},
    };
    // Each form must succeed with nothing on standard error; r.err is streamed on failure so the
    // cause shows in the test log.
    for (const auto& c : cases) {
        const Outcome r = Convert(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.want);
        EXPECT_EQ(r.err, "");
    }
}

// Bad command lines exit with status 2, name the option and the range it takes, and write nothing
// to standard output, while --help exits 0.
TEST(Convert, UsageErrorsNameTheOptionAndItsRange) {
    const std::string in = TenByTwo();
    struct Case {
        std::vector<std::string> args;
        std::string part;
    };
    for (const auto& c : std::vector<Case>{
             {{"-t", "256", in}, "option -t: the threshold must be an integer in 0..255"},
             {{"--threshold", "abc", in}, "option --threshold: the threshold must be an integer"},
             {{"-x", "128", in}, "option -x: x must be an integer in 0..127"},
             {{"-y", "-1", in}, "option -y: y must be an integer in 0..63"},
             {{"-f", "gif", in}, "option -f: the format must be one of"},
             {{"-o"}, "option -o needs a value"},
             {{"--bogus", in}, "unknown option '--bogus'"},
             {{}, "no input file given"},
             {{in, in}, "several inputs need -O DIR"},
             {{"-j", "0", in}, "option -j: the number of jobs must be an integer in 1..1024"},
         }) {
        // Only a part of each message is matched, so the wording around the option name and its
        // range can grow without breaking the cases.
        const Outcome r = Convert(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.part), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Convert({"--help"}).status, 0);
}

// Inputs that cannot be used and outputs that cannot be written exit with status 1, apart from the
// usage errors of status 2.
TEST(Convert, UnusableInputTooLargeAndUnwritableOutputExitOne) {
    // Two bytes, 'h' and 'i', so it is neither a bitmap nor a source text and falls to the import
    // decoders.
    const std::string text = test::WriteTemp("convert_not.bmp", {'h', 'i'});
    Outcome r = Convert({text});
    EXPECT_EQ(r.status, 1);
    // Not a bitmap and not source text: the import pipeline's decoders are asked, and this build
    // of the test has none.
    EXPECT_EQ(r.err, "pictoma-convert: " + text +
                         ": cannot read this picture (this build decodes bitmaps only)\n");

    // A path that does not exist must be named in the message.
    r = Convert({"/no/such/file.bmp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/no/such/file.bmp"), std::string::npos);

    // One pixel wider than the 128 pixels the text forms take, with a two-entry grey palette for
    // its one bit a pixel.
    Bmp wide(129, 64, 1);
    wide.palette = test::GreyPalette(2);
    const std::string big = test::WriteTemp("convert_129.bmp", wide.Bytes());
    r = Convert({"-f", "c-export", big});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File too large to save,please resize or crop it"), std::string::npos);
    // The same too-wide bitmap as PBM succeeds, since the size limit belongs to the text forms.
    EXPECT_EQ(Convert({"-f", "pbm", big}).status, 0);  // PBM takes any size

    // The process id in the name keeps concurrent runs of the test binary apart.
    const std::string dir = ::testing::TempDir() + "convert_out_" + std::to_string(::getpid());
    fs::create_directories(dir);
    // A file name of 250 characters already holding "old": the run is expected to fail and name
    // the target while the file still holds "old", so a failed run leaves an existing output as it
    // was.
    const std::string target = dir + "/" + std::string(250, 'o');
    std::ofstream(target) << "old";
    r = Convert({"-o", target, TenByTwo()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(target), std::string::npos);
    EXPECT_EQ(Slurp(target), "old");

    // With --output the text goes only to the file and standard output stays empty.
    const std::string good = dir + "/icon.txt";
    r = Convert({"--output", good, "-f", "basic", TenByTwo()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Slurp(good), "str0$=chr$(1)+chr$(0)\r\nstr_1$=chr$(255)+chr$(3)");
}

TEST(Convert, CropThenResize) {
    // 128 x 64, all black: --crop 0,0,8,10 keeps byte columns 0..1 and rows 0..10.
    Bmp screen(128, 64, 1);
    // The two-entry grey palette with the builder's default pixels gives an all-black screen, as
    // the 0xFF bytes expected below show.
    screen.palette = test::GreyPalette(2);
    const std::string in = test::WriteTemp("convert_screen.bmp", screen.Bytes());
    Outcome r = Convert({"--crop", "0,0,8,10", "-f", "pbm", in});
    EXPECT_EQ(r.status, 0) << r.err;
    // Two bytes a row times 11 rows gives the 22 bytes of 0xFF, and the header says 16 x 11.
    EXPECT_EQ(r.out, "P4\n16 11\n" + std::string(22, '\xFF'));
    // Corners in either order; then the resize to 8 x 2.
    r = Convert({"--crop", "8,10,0,0", "--resize", "8x2", "-f", "pbm", in});
    // Resized to 8 x 2 the all-black picture is one 0xFF byte a row.
    EXPECT_EQ(r.out, "P4\n8 2\n\xFF\xFF");
    // Enlarged to the full screen, the 10 x 2 picture leaves no room to centre it, so the Export C
    // form places it at 0,0.
    r = Convert({"--resize=128x64", "-f", "c-export", TenByTwo()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("show_image(0,0,128,64,icon)"), std::string::npos);

    struct Case {
        std::vector<std::string> args;
        std::string part;
    };
    // Each bad crop or resize is a usage error of status 2: a selection narrower than 8 pixels, R
    // past 128, top and bottom both at 64, three values where four are needed, and resizes 7 wide
    // or 65 high.
    for (const auto& c : std::vector<Case>{
             {{"--crop", "0,0,4,10", in}, "--crop: the selection must be at least 8"},
             {{"--crop", "0,0,129,10", in}, "--crop: L and R must lie between 0 and 128"},
             {{"--crop", "0,64,8,64", in}, "holds no row"},
             {{"--crop", "1,2,3", in}, "--crop: expected L,T,R,B"},
             {{"--resize", "7x10", in}, "--resize"},
             {{"--resize", "8x65", in}, "--resize"},
         }) {
        r = Convert(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.part), std::string::npos) << r.err;
    }
}

// A PBM of a whole bitmap is written as its rows are decided, in pieces: the bytes are the
// opened picture's, bottom-up and top-down, to standard output and to a file.
TEST(Convert, AWholeBitmapAsPbmIsTheOpenedPictureInEveryWay) {
    // Each pass of the loop rewrites out.pbm in this folder, which is removed at the end.
    const std::string dir = ::testing::TempDir() + "convert_pbm_" + std::to_string(::getpid());
    fs::create_directories(dir);
    for (bool topDown : {false, true}) {
        // 251 bytes a row times 300 rows is 75300 bytes, more than one 65536-byte piece; 65536 =
        // 261 x 251 + 25, so the first piece ends 25 bytes into row 261.
        Bmp bmp(2003, 300, 24);  // 251 bytes a row: the 64 KiB pieces end inside rows
        // Both row orders of the BMP must give the same top-to-bottom PBM bytes.
        bmp.topDown = topDown;
        bmp.pixel = [](int x, int y) { return (x * 7 + y * 13) % 5 < 2 ? 0u : 0xFFFFFFu; };
        const std::string in = test::WriteTemp("convert_pbm.bmp", bmp.Bytes());
        // The reference picture comes from loading the file with CBmpImage on its own, not through
        // the converter, so the piecewise output is checked against the whole loaded picture.
        CBmpImage image;
        image.SetFileName(in);
        ASSERT_TRUE(image.Load());
        const Picture picture = image.GetPicture();
        const std::string want =
            "P4\n2003 300\n" + std::string(picture.bytes.begin(), picture.bytes.end());
        const Outcome r = Convert({"-f", "pbm", in});
        ASSERT_EQ(r.status, 0) << r.err;
        // The same bytes must reach standard output and, through -o, a file.
        EXPECT_EQ(r.out, want) << "top-down " << topDown;
        const std::string file = dir + "/out.pbm";
        ASSERT_EQ(Convert({"-f", "pbm", "-o", file, in}).status, 0);
        EXPECT_EQ(Slurp(file), want) << "top-down " << topDown;
    }
    fs::remove_all(dir);
}

// A dash as the input reads the given input stream, and -o with a dash writes to the given output
// stream.
TEST(Convert, StandardInputAndOutputByDash) {
    std::istringstream in(Slurp(TenByTwo()));
    std::ostringstream out, err;
    EXPECT_EQ(RunConvert({"-f", "basic", "-o", "-", "-"}, in, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "str0$=chr$(1)+chr$(0)\r\nstr_1$=chr$(255)+chr$(3)");

    // Input on standard input that is not a bitmap is named "standard input" in the message, where
    // a file is named by its path.
    std::istringstream notBmp("hello");
    std::ostringstream out2, err2;
    EXPECT_EQ(RunConvert({"-"}, notBmp, out2, err2), 1);
    EXPECT_EQ(err2.str(),
              "pictoma-convert: standard input: cannot read this picture (this build decodes "
              "bitmaps only)\n");
}

// Opening a FIFO for reading blocks until a writer opens it, so the converter must check the file
// type before it opens the input.
TEST(Convert, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
#ifndef _WIN32
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("convert_fifo_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "pipe.bmp";
    // Mode 0600 lets only the owner read and write the FIFO; the ASSERT stops the test if it
    // cannot be made.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = fifo.string();
#else
    // Windows' device names: the console would wait for typing, as a FIFO waits for a writer.
    const std::string device = "CON";
#endif
    const Outcome r = Convert({device});  // would wait forever if opened
    EXPECT_EQ(r.status, 1);
    // Exit status 1 and a message naming the path, with nothing read from it.
    EXPECT_EQ(r.err, "pictoma-convert: " + device + " is not a regular file\n");
#ifndef _WIN32
    fs::remove_all(dir);
#endif
}

TEST(Convert, ATextFormRefusesAHugePictureFromItsHeader) {
    // The header declares 32768 x 16384 pixels (64 MiB converted) but holds no pixel data: the
    // refusal comes before anything is converted; PBM and a resize still take it.
    Bmp huge(8, 1, 1);
    // The bitmap holds one 8 x 1 row while its header claims far more, so a refusal quoting the
    // large size must come from the header alone.
    huge.palette = test::GreyPalette(2);
    huge.headerWidth = 32768;
    huge.headerHeight = 16384;
    const std::string path = test::WriteTemp("convert_huge.bmp", huge.Bytes());
    const Outcome r = Convert({path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pictoma-convert: " + path +
                         ": File too large to save,please resize or crop it (32768 x 16384 "
                         "pixels; at most 128 x 64)\n");
    // Cropping to 4096 x 4096 and resizing to 128 x 64 brings the result within the screen, so the
    // default text form accepts it despite the declared size.
    const Outcome resized = Convert({"--crop", "0,0,4096,4096", "--resize", "128x64", path});
    EXPECT_EQ(resized.status, 0) << resized.err;
    // The screen of a PNG takes no more than a text form does.
    const Outcome screen = Convert({"-f", "png", "--screen", path});
    EXPECT_EQ(screen.status, 1);
    // The screen of a PNG is refused with the text form's message, word for word.
    EXPECT_EQ(screen.err, r.err);
}

// One byte over the limit is refused by size before parsing; exactly at the limit the text is
// parsed and fails on its last byte.
TEST(Convert, SourceTextLongerThanTheLimitIsRefusedNotCut) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("convert_long_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A valid text followed by nothing but blanks up to the limit, and one more byte.
    for (const std::size_t size : {kMaxSourceTextBytes, kMaxSourceTextBytes + 1}) {
        const std::string path = (dir / "long.txt").string();
        {
            // The inner block closes the stream, flushing the file before the converter reads it.
            std::ofstream out(path, std::ios::binary);
            // "str[]={1,2}" is 11 bytes, then size - 12 blanks and one 'x', which makes size bytes
            // in all; the 'x' is what the parser reports after the valid text.
            out << "str[]={1,2}" << std::string(size - 12, ' ') << "x";
        }
        const Outcome r = Convert({"-f", "pbm", path});
        EXPECT_EQ(r.status, 1) << size;
        EXPECT_EQ(r.err,
                  size > kMaxSourceTextBytes
                      ? "pictoma-convert: " + path +
                            ": more than 64 MiB, larger than any picture that can be opened\n"
                      : "pictoma-convert: " + path +
                            ", line 1: expected show_image or the end of the text\n")
            << size;
    }
    fs::remove_all(dir);
}

// Each text form written at position 3,4 is read back as input and written again in the Export C
// form.
TEST(Convert, SourceTextIsReadBackInEveryForm) {
    Bmp bmp(10, 2, 24);
    bmp.pixel = [](int x, int y) { return (y == 1 || x == 0) ? 0u : 0xFFFFFFu; };
    const std::string in = test::WriteTemp("convert_src.bmp", bmp.Bytes());
    const Picture tenByTwo(10, 2, {0x80, 0x00, 0xFF, 0xC0});
    for (const char* form : {"c", "basic", "c-export", "basic-export"}) {
        SCOPED_TRACE(form);
        const Outcome text = Convert({"-f", form, "-x", "3", "-y", "4", in});
        ASSERT_EQ(text.status, 0) << text.err;
        const std::string path =
            test::WriteTemp("convert_src.txt", {text.out.begin(), text.out.end()});
        // Back to the Export C form, at the position the text carries when it carries one.
        const Outcome back = Convert({"-f", "c-export", "-x", "3", "-y", "4", path});
        ASSERT_EQ(back.status, 0) << back.err;
        // The Save forms carry only whole bytes: the picture comes back 16 pixels wide.
        const bool saveForm = std::string(form).find("export") == std::string::npos;
        // Save forms lose the width: 10 pixels come back as 16, the padding bits of each byte read
        // as pixels, while the export forms keep 10 through their show_image.
        const Picture expected = saveForm ? Picture(16, 2, tenByTwo.bytes) : tenByTwo;
        EXPECT_EQ(back.out, MakeIconSourceC(expected, 3, 4));
    }
    // Rows of different lengths need the size.
    const std::string ragged =
        test::WriteTemp("convert_ragged.txt",
                        {'s', 't', 'r', '[', ']', '=', '{', '1', ',', '2', ',', '\n', '3', '}'});
    // The ragged text holds two byte values on its first line and one on its second, so no width
    // fits every row; with --size 24x1 all three bytes are read as one row 24 pixels wide.
    Outcome r = Convert({"-f", "pbm", ragged});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("(give it with --size WxH)"), std::string::npos) << r.err;
    r = Convert({"-f", "pbm", "--size", "24x1", ragged});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 8), "P4\n24 1\n");
}

TEST(Convert, ASheetsTextGivesItsFirstPictureOrWithFramesAllEvery) {
    // Three pictures of different sizes, each at its own position, so forms that keep positions
    // and forms that replace them give different texts.
    const std::vector<SheetPicture> sheet = {{Picture(8, 2, {0x80, 0x40}), {1, 2}},
                                             {Picture(16, 1, {0xFF, 0x01}), {3, 4}},
                                             {Picture(8, 1, {0xC0}), {5, 6}}};
    // The sheet is written in the Export BASIC form and read back as the input of every case.
    const std::string in = test::WriteTemp("convert_sheet.txt", [&] {
        const std::string text = MakeSheetText(OutputForm::BasicExport, sheet);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    // The same picture of the sheet at another position, for building each expected text.
    const auto at = [&](std::size_t i, ScreenPosition p) {
        return SheetPicture{sheet[i].picture, p};
    };
    const ScreenPosition given{7, 8};
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-f", "c", in}, MakeSaveTextC(sheet[0].picture)},
        {{"-f", "c", "--frames", "first", in}, MakeSaveTextC(sheet[0].picture)},
        {{"-f", "c", "--frames=all", in},
         MakeSheetText(OutputForm::C, std::vector<SheetPicture>{at(0, {}), at(1, {}), at(2, {})})},
        // Each picture centred by its own size, or all at the position given.
        {{"-f", "c-export", "--frames", "all", in},
         MakeSheetText(
             OutputForm::CExport,
             std::vector<SheetPicture>{at(0, CentredPosition(8, 2)), at(1, CentredPosition(16, 1)),
                                       at(2, CentredPosition(8, 1))})},
        {{"-f", "basic", "--frames", "all", "-x", "7", "-y", "8", in},
         MakeSheetText(OutputForm::Basic,
                       std::vector<SheetPicture>{at(0, given), at(1, given), at(2, given)})},
        {{"-f", "basic-export", "--frames", "all", "-x", "7", "-y", "8", in},
         MakeSheetText(OutputForm::BasicExport,
                       std::vector<SheetPicture>{at(0, given), at(1, given), at(2, given)})},
    };
    // Without --frames, or with first, only the first picture is written, in the Save C form; with
    // all, the C form gets a default ScreenPosition for each, the export forms each picture
    // centred by its own size or all at the -x and -y given.
    for (const Case& c : cases) {
        const Outcome r = Convert(c.args);
        EXPECT_EQ(r.status, 0) << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args[2];
    }

    // The picture files: one a frame, numbered after the first; standard output holds one.
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("convert_frames_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / "pic.pbm").string();
    // A picture form writes one frame a file: the first at the name given, later ones with -2 and
    // -3 before the extension.
    Outcome r = Convert({"-f", "pbm", "--frames", "all", "-o", out, in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(out), std::string("P4\n8 2\n\x80\x40"));
    EXPECT_EQ(Slurp((dir / "pic-2.pbm").string()), std::string("P4\n16 1\n\xFF\x01"));
    EXPECT_EQ(Slurp((dir / "pic-3.pbm").string()), std::string("P4\n8 1\n\xC0"));
    // With -O each file is named after the input's stem and numbered the same way.
    r = Convert({"-f", "png", "--frames", "all", "-O", dir.string(), in});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string stem = fs::path(in).stem().string();
    for (const std::string& name : {stem + ".png", stem + "-2.png", stem + "-3.png"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    // Several frames in a picture form with neither -o nor -O fail with status 1 before anything
    // reaches standard output.
    r = Convert({"-f", "pbm", "--frames", "all", in});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pictoma-convert: " + in +
                         ": 3 frames are written one a file in pbm: give -o FILE or -O DIR\n");
    // An unknown --frames value is a usage error; only the first line of the message is compared,
    // since more lines can follow it.
    r = Convert({"--frames", "some", in});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "pictoma-convert: option --frames: all or first (got 'some')");
    fs::remove_all(dir);
}

// Bitmaps the direct reader refuses name --import as the way to decode them.
TEST(Convert, CompressedBitmapsPointAtImportAndNeedADecoder) {
    Bmp rle(4, 1, 8);
    // A nonzero compression field, which the direct reader refuses.
    rle.compression = 1;
    const std::string in = test::WriteTemp("convert_rle.bmp", rle.Bytes());
    Outcome r = Convert({in});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pictoma-convert: " + in +
                         ": Can't deal with compressed format (use --import to decode it)\n");
    // So does an OS/2 bitmap, whose shorter info header the import reads.
    Bmp os2(4, 1, 24);
    // An info header of 12 bytes, shorter than the 40 the direct reader needs.
    os2.infoSize = 12;
    const std::string old = test::WriteTemp("convert_os2.bmp", os2.Bytes());
    r = Convert({old});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pictoma-convert: " + old +
                         ": Can't deal with this kind of bitmap: its info header has 12 bytes, at "
                         "least 40 are needed (use --import to decode it)\n");
    // Without the Qt layer's decoder, --import says why it cannot.
    r = Convert({"--import", in});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(in + ": cannot read this picture"), std::string::npos) << r.err;
}

TEST(Convert, SeveralInputsGoToAFolderAndEachFailsOnItsOwn) {
    const std::string good = TenByTwo();
    // Three bytes, the bitmap signature and one byte after it, too short to read.
    const std::string bad = test::WriteTemp("convert_bad.bmp", {'B', 'M', 1});
    // Two inputs without -O are a usage error.
    EXPECT_EQ(Convert({good, good}).status, 2);  // no -O

    const fs::path dir =
        fs::path(::testing::TempDir()) / ("convert_many_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // One failing input makes the run exit 1 while the good input is still written; the failing
    // one leaves no file.
    const Outcome r = Convert({"-O", dir.string(), "-f", "pbm", good, bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(bad), std::string::npos);
    // Output names come from the input's stem and the form's extension: an input p.bmp writes
    // p.pbm into the folder.
    const auto written = [&](const std::string& input) {
        return dir / (fs::path(input).stem().string() + ".pbm");
    };
    EXPECT_EQ(Slurp(written(good).string()).substr(0, 8), "P4\n10 2\n");
    EXPECT_FALSE(fs::exists(written(bad)));
    // -O and -o together are a usage error.
    EXPECT_EQ(Convert({"-O", dir.string(), "-o", "x", good}).status, 2);
    fs::remove_all(dir);
}

// A batch run in a fresh folder: its exit status, its messages and every file it wrote.
struct BatchOutcome {
    int status;
    std::string err;
    // Written files by name and contents; std::map keeps them sorted by name, so comparing runs
    // does not depend on the order directory_iterator returns them.
    std::map<std::string, std::string> files;
    // The defaulted comparison checks status, messages and every file together, so one EXPECT_EQ
    // covers a whole run.
    bool operator==(const BatchOutcome&) const = default;
};

// Empties the folder before each run so files from an earlier run are not counted, puts -O and -j
// before the caller's arguments, and feeds piped to every input given as a dash.
BatchOutcome ConvertBatch(const fs::path& dir, std::vector<std::string> args, int jobs,
                          const std::string& piped = {}, const ConvertServices& services = {}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    args.insert(args.begin(), {"-O", dir.string(), "-j", std::to_string(jobs)});
    std::istringstream in(piped);
    std::ostringstream out, err;
    BatchOutcome r{RunConvert(args, in, out, err, services), err.str(), {}};
    // With -O every result goes to a file, so standard output must stay empty.
    EXPECT_EQ(out.str(), "");
    for (const auto& entry : fs::directory_iterator(dir))
        r.files[entry.path().filename().string()] = Slurp(entry.path().string());
    return r;
}

// Several inputs at once give what one at a time gives: the messages in the order of the inputs,
// the same exit status, the same files, also where two inputs write one file, read standard input
// in turn, or a crop outside a picture ends the run.
TEST(Convert, InputsConvertedAtOnceGiveWhatOneAtATimeGives) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("convert_jobs_" + std::to_string(::getpid()));
    // Only the bitmap signature and one byte, so reading fails and the run must name it.
    const std::string bad = test::WriteTemp("convert_jobs_bad.bmp", {'B', 'M', 1});
    Bmp narrow(20000, 60, 24);  // too low for the crop below, and slower than the others
    narrow.pixel = [](int, int) { return 0u; };
    const std::string small = test::WriteTemp("convert_jobs_small.bmp", narrow.Bytes());
    // Pictures of different sizes, each sharing its name with the next or the last in a second
    // folder (so both write one file), one too large for a text form, and two that cannot be read.
    const fs::path pictures =
        fs::path(::testing::TempDir()) / ("convert_jobs_in_" + std::to_string(::getpid()));
    std::vector<std::string> inputs{small};  // first: the later inputs start while it decodes
    for (int i = 0; i < 24; ++i) {
        // Input 19 is 129 wide, one past the text forms' limit; the rest are 16 to 39 wide, all 64
        // high.
        Bmp bmp(i == 19 ? 129 : 16 + i, 64, 24);
        bmp.pixel = [i](int x, int y) { return (x + y + i) % 3 ? 0xFFFFFFu : 0u; };
        // Odd i go to folder a and even to b, named p(i/2): i 0 and 1 both become p0.bmp, so each
        // pair writes one output file, and whichever content the one-job run leaves must also be
        // left with more jobs.
        const fs::path folder = pictures / (i % 2 ? "a" : "b");
        fs::create_directories(folder);
        inputs.push_back((folder / ("p" + std::to_string(i / 2) + ".bmp")).string());
        const std::vector<std::uint8_t> bytes = bmp.Bytes();
        std::ofstream(inputs.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A bitmap that cannot be read after input 7, and a path that does not exist after input
        // 11, as failures among good inputs.
        if (i == 7) inputs.push_back(bad);
        if (i == 11) inputs.push_back("/no/such/input.bmp");
    }
    // The second list adds two dashes, both reading the one piped stream in turn, so the order in
    // which inputs read it must not change with the number of jobs.
    std::vector<std::string> piped = inputs;
    piped.insert(piped.begin() + 3, "-");
    piped.insert(piped.begin() + 9, "-");
    // The piped text is the bytes of the first generated bitmap.
    const std::string text = Slurp(inputs[1]);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    };
    // Two runs exit 1 from failing or refused inputs; a crop the first, 60-row picture cannot hold
    // is a usage error of status 2 that ends the run.
    for (const Case& c : std::vector<Case>{
             {"failing inputs among good ones", {"-f", "pbm"}, 1},
             {"a text form refusing large pictures", {"-f", "c"}, 1},
             {"a crop the first picture is too small for", {"-f", "pbm", "--crop", "0,0,8,64"}, 2},
         }) {
        for (const auto& list : {inputs, piped}) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), list.begin(), list.end());
            // The run with one job is the reference; 2 and 5 jobs must match it in status, the
            // order of messages and every file.
            const BatchOutcome one = ConvertBatch(dir, args, 1, text);
            EXPECT_EQ(one.status, c.status) << c.what << ":\n" << one.err;
            if (c.status == 1) {
                EXPECT_NE(one.err.find(bad), std::string::npos) << c.what;
            }
            for (int jobs : {2, 5})
                EXPECT_EQ(ConvertBatch(dir, args, jobs, text), one) << c.what << ", -j " << jobs;
        }
    }
    fs::remove_all(dir);
    fs::remove_all(pictures);
}

// Only the thread that started the run uses the decoder services (Qt wants its main thread).
TEST(Convert, TheDecoderServicesAreUsedOnTheCallingThreadOnly) {
    const std::thread::id caller = std::this_thread::get_id();
    int calls = 0, elsewhere = 0;
    ConvertServices services;
    // A decoder that fails every input with "name: not here", counting its calls and the calls
    // made on any thread other than the one that started the test.
    services.decode =
        [&](const std::string& name, const std::vector<std::uint8_t>*, std::string& error,
            const ConvertServices::SizeCheck&) -> std::shared_ptr<const PictureSource> {
        ++calls;
        if (std::this_thread::get_id() != caller) ++elsewhere;
        error = name + ": not here";
        return nullptr;
    };
    std::vector<std::string> args;
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        // One-byte files that no bitmap reader accepts, so each reaches the decoder; the messages
        // must come back in the order of the inputs.
        args.push_back(test::WriteTemp("convert_service_" + std::to_string(i), {'x'}));
        expected += "pictoma-convert: " + args.back() + ": not here\n";
    }
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("convert_service_" + std::to_string(::getpid()));
    // Four jobs, so other threads exist that could call the decoder.
    const BatchOutcome r = ConvertBatch(dir, args, 4, {}, services);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(calls, 12);
    // Every one of the 12 calls ran on the calling thread.
    EXPECT_EQ(elsewhere, 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pictoma
