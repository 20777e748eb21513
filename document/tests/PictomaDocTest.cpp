/*
 * Unit tests for CPictomaDoc, run against a FakeHost that hands out scripted answers and logs what
 * the document asks of it. The scripted answers cover the size, save, threshold and import dialogs
 * and the message boxes. The log covers messages, dialog settings, exports and clipboard copies.
 * Three FakeViews are attached, and the canvas counts updates. Pictures come from grey BMP files,
 * imported RGBA images or source text. The tests cover opening and re-reading at a threshold, the
 * 128 x 64 size limit on Save and Export, and the text written by Save. They also cover the undo
 * history and its bounds, drawing and selection edits, and how unsaved changes are measured
 * against the last saved state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "DocFakes.h"
#include "PictomaDoc.h"
#include "SourceText.h"

namespace pictoma {
namespace {

namespace fs = std::filesystem;
using test::FakeHost;
using test::FakeView;
using test::ShownMessage;

// A picture whose column x has the grey 100 + x % 81: at threshold t the columns with a grey of at
// most t are black, so every threshold from 100 to 180 gives a different picture.
int Ramp(int x, int) {
    // The grey rises by one per column from 100 and wraps after 81 columns, so it stays within
    // 100..180, the threshold range the tests step through.
    return 100 + x % 81;
}

// Builds the expected packed bytes by applying the same rule the document is expected to use: a
// grey at or below the threshold is black.
std::vector<std::uint8_t> RampPicture(int w, int h, int threshold) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x, y, Ramp(x, y) <= threshold);
    return p.bytes;
}

// The three messages these tests expect. The size warning shows after Open, the stop shows when
// Save or Export is refused, and the yes/no question comes before a re-conversion drops edits.
const ShownMessage kTooLargeWarning{kMsgFileTooLarge, MsgIcon::Warning, MsgButtons::Ok};
const ShownMessage kTooLargeStop{kMsgFileTooLarge, MsgIcon::Stop, MsgButtons::Ok};
const ShownMessage kQuestion{kMsgChangesWillBeLost, MsgIcon::Question, MsgButtons::YesNo};

class DocTest : public ::testing::Test {
protected:
    // Three views are attached, but Updates counts only the canvas. NewDocument runs here as the
    // framework does at start-up, so each test begins with the untitled white picture.
    DocTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              (std::string("pictoma_doc_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        doc.AddView(other);
        doc.AddView(canvas);
        doc.AddView(preview);
        EXPECT_TRUE(doc.NewDocument());  // as the framework starts the program
    }
    ~DocTest() override { fs::remove_all(dir); }

    std::string Bmp(const std::string& name, int w, int h) {
        const fs::path path = dir / name;
        // Writes a grey BMP of the ramp, overwriting any file of the same name.
        test::WriteFile(path, test::GreyBmp(w, h, Ramp));
        return path.string();
    }
    std::string OpenRamp(int w, int h) {
        // Always writes ramp.bmp, so opening again replaces the earlier file. The path is returned
        // for checks and for rewriting the file later.
        const std::string path = Bmp("ramp.bmp", w, h);
        EXPECT_TRUE(doc.OpenDocument(path));
        return path;
    }
    CommandUi Query(CommandId id) {
        // The command route holds only the document, so enabled, checked and text come from it
        // alone.
        CommandTarget* route[] = {&doc};
        return QueryCommand(id, route);
    }
    bool Run(CommandId id) {
        CommandTarget* route[] = {&doc};
        return DispatchCommand(id, route);
    }
    int Updates() const { return canvas.updates; }

    fs::path dir;
    FakeHost host;
    CPictomaDoc doc{host};
    FakeView other;
    FakeView canvas;
    FakeView preview;
};

TEST_F(DocTest, StartUpIsAWhite64x64PictureWithoutDialog) {
    EXPECT_EQ(doc.GetPicture().width, 64);
    EXPECT_EQ(doc.GetPicture().height, 64);
    // 64 x 64 one-bit pixels pack into 64 * 64 / 8 = 512 bytes, all zero for white.
    EXPECT_EQ(doc.GetPicture().bytes, std::vector<std::uint8_t>(512, 0));
    EXPECT_TRUE(host.sizePresets.empty());
    EXPECT_EQ(canvas.updates, 0);  // only the framework's initial update
    EXPECT_EQ(canvas.initialUpdates, 1);
    EXPECT_EQ(doc.GetTitle(), kUntitledTitle);
    EXPECT_FALSE(doc.FromFile());
    EXPECT_FALSE(doc.IsEdited());
    EXPECT_TRUE(doc.IsPen());

    // With no source file there is nothing to re-read, so all three threshold commands are off.
    for (CommandId id : {cmd::kThresholdIncrease, cmd::kThresholdDecrease, cmd::kThresholdSet})
        EXPECT_FALSE(Query(id).enabled) << id;
    for (CommandId id : {cmd::kFileSave, cmd::kFileExport, cmd::kEditReset}) {
        EXPECT_TRUE(Query(id).enabled) << id;
        EXPECT_FALSE(Query(id).checked.has_value()) << id;
    }
    EXPECT_EQ(Query(cmd::kToolPen).checked, true);
    EXPECT_EQ(Query(cmd::kToolRubber).checked, false);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DocTest, LaterNewAsksForTheSize) {
    doc.MarkEdited();
    // A later New shows the size dialog, with the current 64 x 64 as its preset.
    host.sizes = {Size{13, 5}};
    EXPECT_TRUE(doc.NewDocument());
    EXPECT_EQ(host.sizePresets, (std::vector<Size>{Size{64, 64}}));
    EXPECT_EQ(doc.GetPicture().width, 13);
    EXPECT_EQ(doc.GetPicture().height, 5);
    // 13 pixels need 2 bytes per row, and 5 rows make 10 bytes.
    EXPECT_EQ(doc.GetPicture().bytes, std::vector<std::uint8_t>(10, 0));
    EXPECT_EQ(Updates(), 1);
    EXPECT_TRUE(doc.IsEdited());  // New leaves the flag alone

    for (int x = 0; x < 8; ++x)
        doc.SetPixel(x, 0, true);
    host.sizes = {std::nullopt};  // Cancel: the picture stays, the New still succeeds
    EXPECT_TRUE(doc.NewDocument());
    EXPECT_EQ(doc.GetPicture().width, 13);
    EXPECT_EQ(doc.GetPicture().bytes[0], 0xFF);
    EXPECT_EQ(Updates(), 1);
}

TEST_F(DocTest, OpenStartsAtDefaultThresholdAndTakesThePicture) {
    const std::string path = OpenRamp(40, 3);
    // Moves the threshold and tool away from their defaults and marks an edit, so the second Open
    // shows what it resets and what it keeps.
    host.thresholds = {ThresholdChoice{false, 150}};
    doc.OnThresholdSet();
    ASSERT_EQ(doc.GetThreshold(), 150);
    doc.MarkEdited();
    doc.OnToolRubber();

    // Zeroed so the check below sees the initial update that this Open sent.
    canvas.initialUpdates = 0;
    ASSERT_TRUE(doc.OpenDocument(path));
    EXPECT_EQ(doc.GetThreshold(), DEFAULT_THRESHOLD);
    EXPECT_EQ(doc.GetPicture().bytes, RampPicture(40, 3, DEFAULT_THRESHOLD));
    EXPECT_EQ(doc.GetPicture().width, 40);
    EXPECT_EQ(doc.GetPicture().height, 3);
    EXPECT_TRUE(doc.FromFile());
    EXPECT_FALSE(doc.IsEdited());
    EXPECT_FALSE(doc.IsPen());  // the tool survives Open
    EXPECT_EQ(doc.BmpFile(), path);
    EXPECT_EQ(doc.GetTitle(), "ramp.bmp");
    EXPECT_EQ(canvas.initialUpdates, 1);
    EXPECT_TRUE(host.messages.empty());  // it fits: no warning, but the focus still moves
    // The count of preview focus requests is 2, one for each successful Open in this test.
    EXPECT_EQ(host.focusedPreview, 2);
    EXPECT_TRUE(Query(cmd::kThresholdSet).enabled);

    // New after an Open disables the threshold commands; a following Reset is a New.
    host.sizes = {std::nullopt};
    // New on a file's picture, with the size dialog cancelled, still drops the file. So the
    // threshold commands go off and BmpFile is empty.
    ASSERT_TRUE(doc.NewDocument());
    EXPECT_FALSE(Query(cmd::kThresholdSet).enabled);
    EXPECT_EQ(doc.BmpFile(), "");
    host.sizes = {Size{8, 1}};
    // With no file behind the picture, Reset acts as New: a second size dialog, and an 8 x 1
    // picture in one zero byte.
    doc.OnEditReset();
    EXPECT_EQ(host.sizePresets.size(), 2u);
    EXPECT_EQ(doc.GetPicture().bytes, std::vector<std::uint8_t>{0});
}

TEST_F(DocTest, TooLargePictureIsWarnedFocusedAndRefused) {
    // The 200 x 50 picture is kept whole and warned about once. Focus goes to the preview through
    // the host, not through any view.
    OpenRamp(200, 50);
    EXPECT_EQ(host.messages, std::vector<ShownMessage>{kTooLargeWarning});
    EXPECT_EQ(doc.GetPicture().width, 200);
    EXPECT_EQ(doc.GetPicture().bytes, RampPicture(200, 50, DEFAULT_THRESHOLD));
    EXPECT_EQ(host.focusedPreview, 1);
    EXPECT_EQ(canvas.focused + preview.focused + other.focused, 0);  // the host gives it

    host.messages.clear();
    doc.OnFileSave();
    doc.OnFileExport();
    // Save and Export are each refused with the stop message, and neither dialog is shown.
    EXPECT_EQ(host.messages, (std::vector<ShownMessage>{kTooLargeStop, kTooLargeStop}));
    EXPECT_TRUE(host.saveSettings.empty());
    EXPECT_TRUE(host.exports.empty());

    // Cropped to fit, then Reset: the whole picture again, warned again, without a question.
    ASSERT_TRUE(
        doc.ReplacePicture(Picture(16, 20, std::vector<std::uint8_t>(40, 0xAA)), EditKind::Crop));
    host.messages.clear();
    const int before = Updates();
    // Reset reconverts the whole file without asking first. It leaves the document unedited, costs
    // one update, and warns and focuses again.
    doc.OnEditReset();
    EXPECT_EQ(doc.GetPicture().width, 200);
    EXPECT_EQ(doc.GetPicture().height, 50);
    EXPECT_EQ(doc.GetPicture().bytes, RampPicture(200, 50, DEFAULT_THRESHOLD));
    EXPECT_FALSE(doc.IsEdited());
    EXPECT_EQ(Updates(), before + 1);
    EXPECT_EQ(host.messages, std::vector<ShownMessage>{kTooLargeWarning});
    EXPECT_EQ(host.focusedPreview, 2);
}

TEST_F(DocTest, SizeLimitsOfSaveAndExport) {
    struct Case {
        int w, h;
        bool accepted;
        int x, y;
    } cases[] = {
        {128, 64, true, 0, 0}, {127, 63, true, 0, 0},  {100, 40, true, 14, 12},
        {8, 1, true, 60, 31},  {129, 64, false, 0, 0}, {128, 65, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // A fresh host per case, so the messages, settings and exports seen belong to this size
        // alone.
        host = FakeHost();
        // 0x5A fills every byte. The export must pass the bytes through unchanged.
        std::vector<std::uint8_t> bytes(mono::ByteCount(c.w, c.h), 0x5A);
        ASSERT_TRUE(doc.ReplacePicture(Picture(c.w, c.h, bytes), EditKind::Crop));

        // The save dialog is cancelled but its settings are still logged. Export runs anyway,
        // since the fake host takes it.
        host.saves = {std::nullopt};
        doc.OnFileSave();
        doc.OnFileExport();
        if (c.accepted) {
            EXPECT_TRUE(host.messages.empty());
            EXPECT_EQ(host.saveSettings.size(), 1u);
            ASSERT_EQ(host.exports.size(), 1u);
            EXPECT_EQ(host.exports[0].pixels, bytes);
            EXPECT_EQ(host.exports[0].width, c.w);
            EXPECT_EQ(host.exports[0].height, c.h);
            EXPECT_EQ(host.exports[0].x, c.x);
            EXPECT_EQ(host.exports[0].y, c.y);
        } else {
            EXPECT_EQ(host.messages, (std::vector<ShownMessage>{kTooLargeStop, kTooLargeStop}));
            EXPECT_TRUE(host.saveSettings.empty());
            EXPECT_TRUE(host.exports.empty());
        }
    }
}

TEST_F(DocTest, SaveDialogSettingsAndFilterPicksTheForm) {
    // The worked example: 10 x 2, bytes 80 00 FF C0.
    ASSERT_TRUE(doc.ReplacePicture(Picture(10, 2, {0x80, 0x00, 0xFF, 0xC0}), EditKind::Crop));
    const std::string cPath = (dir / "picture.bas").string();
    const std::string basicPath = (dir / "picture.c").string();
    // The filter index, not the extension, picks the form. The C text goes to picture.bas (filter
    // 1), the Basic text to picture.c (filter 2), and the third Save is cancelled.
    host.saves = {SaveChoice{cPath, 1}, SaveChoice{basicPath, 2}, std::nullopt};
    doc.OnFileSave();
    doc.OnFileSave();
    doc.OnFileSave();  // cancelled: nothing written

    ASSERT_EQ(host.saveSettings.size(), 3u);
    const SaveDialogSettings& s = host.saveSettings[0];
    EXPECT_EQ(s.defaultExtension, "txt");
    EXPECT_EQ(s.initialName, "");
    EXPECT_TRUE(s.hideReadOnly);
    EXPECT_TRUE(s.confirmOverwrite);
    // The first Save offers no name and filter 1, C.
    EXPECT_EQ(s.selectedFilter, 1);
    EXPECT_EQ(s.filters, (std::vector<FileFilter>{{"C语言格式(*.txt)", "*.txt"},
                                                  {"Basic格式(*.txt)", "*.txt"}}));
    // Later Saves of the document offer the name and the entry last used.
    EXPECT_EQ(host.saveSettings[1].initialName, cPath);
    // Each later Save offers the path and filter chosen last time.
    EXPECT_EQ(host.saveSettings[1].selectedFilter, 1);
    EXPECT_EQ(host.saveSettings[2].initialName, basicPath);
    EXPECT_EQ(host.saveSettings[2].selectedFilter, 2);

    // Each byte is written bit-reversed, for example 0x80 as 0x01 and 0xC0 as 0x03. Rows are
    // separated by CRLF. The Basic form numbers its second row as str_1$.
    EXPECT_EQ(test::ReadFile(cPath), "str[]={0x01,0x00,\r\n0xFF,0x03}");
    EXPECT_EQ(test::ReadFile(basicPath), "str0$=chr$(1)+chr$(0)\r\nstr_1$=chr$(255)+chr$(3)");
    // Only the two chosen files exist: the cancelled Save wrote nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(doc.IsEdited());  // Save changes nothing in the document
    EXPECT_EQ(doc.GetTitle(), kUntitledTitle);

    // Another document starts afresh.
    host.sizes = {Size{16, 2}};
    // New forgets the remembered name and filter, so the next Save offers an empty name and filter
    // 1.
    ASSERT_TRUE(doc.NewDocument());
    host.saves = {std::nullopt};
    doc.OnFileSave();
    ASSERT_EQ(host.saveSettings.size(), 4u);
    EXPECT_EQ(host.saveSettings[3].initialName, "");
    EXPECT_EQ(host.saveSettings[3].selectedFilter, 1);
}

TEST_F(DocTest, SaveFailureNamesTheFileAndKeepsTheOldOne) {
    const fs::path existing = dir / "old.txt";
    { std::ofstream(existing) << "old contents"; }
    const std::string intoMissingFolder = (dir / "no" / "such" / "pic.txt").string();
    const std::string aFolder = dir.string();
    // One target lies in folders that do not exist. The other is the test folder itself, which
    // cannot be written as a file.
    host.saves = {SaveChoice{intoMissingFolder, 1}, SaveChoice{aFolder, 2}};
    doc.OnFileSave();
    doc.OnFileSave();
    ASSERT_EQ(host.messages.size(), 2u);
    // Each failure message names the path that failed.
    EXPECT_NE(host.messages[0].text.find(intoMissingFolder), std::string::npos);
    EXPECT_NE(host.messages[1].text.find(aFolder), std::string::npos);
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(test::ReadFile(existing), "old contents");
    // The failed save created none of the missing folders.
    EXPECT_FALSE(fs::exists(dir / "no"));

    // A successful save over an existing file replaces it whole.
    host.saves = {SaveChoice{existing.string(), 1}};
    doc.OnFileSave();
    // A good save replaces the old content entirely with the C text of the picture.
    EXPECT_EQ(test::ReadFile(existing), MakeSaveTextC(doc.GetPicture()));
}

TEST_F(DocTest, ThresholdRulesAtTheLimits) {
    OpenRamp(90, 2);
    struct Case {
        int threshold;
        bool increase, decrease;
    } cases[] = {{100, true, false}, {101, true, true}, {179, true, true}, {180, false, true}};
    for (const Case& c : cases) {
        host.thresholds = {ThresholdChoice{false, c.threshold}};
        doc.OnThresholdSet();
        ASSERT_EQ(doc.GetThreshold(), c.threshold);
        EXPECT_EQ(Query(cmd::kThresholdIncrease).enabled, c.increase) << c.threshold;
        EXPECT_EQ(Query(cmd::kThresholdDecrease).enabled, c.decrease) << c.threshold;
        EXPECT_TRUE(Query(cmd::kThresholdSet).enabled);
        EXPECT_EQ(doc.GetPicture().bytes, RampPicture(90, 2, c.threshold));
    }
    // Stepping from 179: one Increase reaches 180 and disables itself.
    host.thresholds = {ThresholdChoice{false, 179}};
    // Sets 179 so the single Increase below lands on the upper limit.
    doc.OnThresholdSet();
    doc.OnThresholdIncrease();
    EXPECT_EQ(doc.GetThreshold(), 180);
    EXPECT_FALSE(Query(cmd::kThresholdIncrease).enabled);
}

TEST_F(DocTest, IncreaseAndDecreaseReReadTheFileEveryTime) {
    // The open starts at the default threshold. The checks below expect 126 after one Increase and
    // 125 after a Decrease.
    const std::string path = OpenRamp(40, 2);
    const int before = Updates();
    Run(cmd::kThresholdIncrease);
    EXPECT_EQ(doc.GetThreshold(), 126);
    EXPECT_EQ(doc.GetPicture().bytes, RampPicture(40, 2, 126));
    EXPECT_EQ(Updates(), before + 1);

    // The file changed on disk (now all black, 48 x 3): the next step reads it again.
    test::WriteFile(path, test::GreyBmp(48, 3, [](int, int) { return 0; }));
    // The BMP was rewritten as 48 x 3 all grey 0. Decrease re-reads it, so the new size is taken
    // and every pixel is at or below 125. That gives 48 / 8 = 6 bytes a row * 3 rows = 18 bytes of
    // 0xFF.
    Run(cmd::kThresholdDecrease);
    EXPECT_EQ(doc.GetThreshold(), 125);
    EXPECT_EQ(doc.GetPicture().width, 48);
    EXPECT_EQ(doc.GetPicture().height, 3);
    EXPECT_EQ(doc.GetPicture().bytes, std::vector<std::uint8_t>(18, 0xFF));
    EXPECT_EQ(Updates(), before + 2);
    // The picture was never edited, so the re-read happens without a question.
    EXPECT_TRUE(host.messages.empty());  // not edited: no question
}

TEST_F(DocTest, QuestionFlowsOfTheThresholdCommands) {
    enum Cmd { Increase, Decrease, Set };
    struct Case {
        const char* name;
        Cmd command;
        bool edited;
        std::optional<ThresholdChoice> dialog;  // for Set
        std::optional<MsgAnswer> answer;        // empty: no question expected
        int threshold;                          // afterwards
        bool converted;
    } cases[] = {
        {"increase, not edited", Increase, false, {}, {}, 126, true},
        {"increase, edited, Yes", Increase, true, {}, MsgAnswer::Yes, 126, true},
        {"increase, edited, No", Increase, true, {}, MsgAnswer::No, 125, false},
        {"decrease, edited, Yes", Decrease, true, {}, MsgAnswer::Yes, 124, true},
        {"decrease, edited, No", Decrease, true, {}, MsgAnswer::No, 125, false},
        {"set cancelled asks nothing", Set, true, std::nullopt, {}, 125, false},
        {"set, edited, No", Set, true, ThresholdChoice{false, 150}, MsgAnswer::No, 125, false},
        {"set, edited, Yes", Set, true, ThresholdChoice{false, 150}, MsgAnswer::Yes, 150, true},
        {"set unchanged still reconverts", Set, false, ThresholdChoice{false, 125}, {}, 125, true},
        {"set default", Set, false, ThresholdChoice{true, 170}, {}, DEFAULT_THRESHOLD, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host and a fresh open for each case, so every case starts at threshold 125 with
        // no messages.
        host = FakeHost();
        OpenRamp(40, 2);
        // Edit the picture so a reconversion shows: one pixel far right turned black.
        if (c.edited) doc.SetPixel(39, 0, true);
        const std::vector<std::uint8_t> edited = doc.GetPicture().bytes;
        if (c.answer) host.answers = {*c.answer};
        const int before = Updates();

        switch (c.command) {
            case Increase:
                doc.OnThresholdIncrease();
                break;
            case Decrease:
                doc.OnThresholdDecrease();
                break;
            case Set:
                // The Set dialog is always preset with the current threshold, 125.
                host.thresholds = {c.dialog};
                doc.OnThresholdSet();
                EXPECT_EQ(host.thresholdPresets, std::vector<int>{125});
                break;
        }
        // A question is shown only when the picture is edited and a change of threshold is really
        // about to happen.
        EXPECT_EQ(host.messages.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(host.messages[0], kQuestion);
        }
        EXPECT_EQ(doc.GetThreshold(), c.threshold);
        if (c.converted) {
            EXPECT_EQ(doc.GetPicture().bytes, RampPicture(40, 2, c.threshold));
            EXPECT_FALSE(doc.IsEdited());
            EXPECT_EQ(Updates(), before + 1);
        } else {
            EXPECT_EQ(doc.GetPicture().bytes, edited);
            EXPECT_EQ(doc.IsEdited(), c.edited);
            EXPECT_EQ(Updates(), before);
        }
    }
}

TEST_F(DocTest, SetShowsItsDialogBeforeTheQuestion) {
    OpenRamp(40, 2);
    // The picture is marked edited, so any re-read would need the question.
    doc.MarkEdited();
    // The question must come after the dialog: with the dialog cancelled, none is asked.
    host.thresholds = {std::nullopt};
    // The dialog is cancelled, so no question is asked, though the dialog itself was shown once.
    doc.OnThresholdSet();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.thresholdPresets.size(), 1u);
    // A value the dialog would have refused is never applied.
    host.thresholds = {ThresholdChoice{false, 181}};
    // 181 is past the top of the range, so it is ignored without a question and the threshold
    // stays at 125.
    doc.OnThresholdSet();
    EXPECT_EQ(doc.GetThreshold(), 125);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DocTest, FailedReReadKeepsEditsAndThresholdAndSaysWhy) {
    const std::string path = OpenRamp(40, 2);
    // Makes pixels 4..7 of row 0 black, an edit the failed re-reads must keep.
    for (int x = 0; x < 8; ++x)
        doc.SetPixel(x, 0, x >= 4);
    const std::vector<std::uint8_t> edited = doc.GetPicture().bytes;
    const int before = Updates();

    // The file is gone, so after Yes the document shows a second message that names the path, as a
    // warning.
    fs::remove(path);  // deleted since it was opened: the reader shows nothing itself
    host.answers = {MsgAnswer::Yes};
    doc.OnThresholdIncrease();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], kQuestion);
    EXPECT_NE(host.messages[1].text.find(path), std::string::npos);
    EXPECT_EQ(host.messages[1].icon, MsgIcon::Warning);

    // The file exists again but is not a bitmap. The reader's own message, kNotABitmap, is the
    // fourth shown, right after the second question.
    test::WriteFile(path, {'n', 'o', 't', ' ', 'b', 'm', 'p'});  // unusable: the reader says so
    host.answers = {MsgAnswer::Yes};
    doc.OnThresholdDecrease();
    ASSERT_EQ(host.messages.size(), 4u);
    EXPECT_EQ(host.messages[3].text, kNotABitmap);

    // Neither failed re-read touched the threshold, the edited pixels, the edit flag or the views.
    EXPECT_EQ(doc.GetThreshold(), 125);
    EXPECT_EQ(doc.GetPicture().bytes, edited);
    EXPECT_TRUE(doc.IsEdited());
    EXPECT_EQ(Updates(), before);
}

TEST_F(DocTest, UnusableFileOnOpenChangesNothingAndSaysWhy) {
    const fs::path bad = dir / "bad.bmp";
    // A two-byte header that is not a bitmap, and an RLE-compressed 4 x 1 bitmap.
    test::WriteFile(bad, {'X', 'Y', 0, 0});
    test::Bmp rle(4, 1, 8);
    rle.compression = 1;
    const fs::path compressed = dir / "rle.bmp";
    test::WriteFile(compressed, rle.Bytes());
    struct Case {
        fs::path file;
        std::string message;
    } cases[] = {
        {bad, kNotABitmap},
        {compressed, std::string(kCompressed) + " (File > Import Picture decodes it)"},
    };
    for (const Case& c : cases) {
        // The first Open of the run, and one after a good file with an edit.
        for (const bool afterGood : {false, true}) {
            SCOPED_TRACE(c.file.string() + (afterGood ? " after a good file" : ""));
            host = FakeHost();
            if (afterGood) {
                OpenRamp(20, 4);
                ASSERT_TRUE(doc.ReplacePicture(Picture(9, 1, std::vector<std::uint8_t>(2, 0xFF)),
                                               EditKind::Crop));
            }
            const Picture before = doc.GetPicture();
            const std::string name = doc.BmpFile(), path = doc.GetPathName();
            const int threshold = doc.GetThreshold();
            // A failed Open returns false, shows exactly one warning, and changes none of picture,
            // file names, threshold or edit flag.
            EXPECT_FALSE(doc.OpenDocument(c.file.string()));
            EXPECT_EQ(host.messages,
                      (std::vector<ShownMessage>{{c.message, MsgIcon::Warning, MsgButtons::Ok}}));
            EXPECT_EQ(doc.GetPicture(), before);
            EXPECT_EQ(doc.BmpFile(), name);
            EXPECT_EQ(doc.GetPathName(), path);
            EXPECT_EQ(doc.GetThreshold(), threshold);
            EXPECT_EQ(doc.IsEdited(), afterGood);
            if (afterGood) {
                // The threshold commands still read the good file.
                host.answers = {MsgAnswer::Yes};
                // After the failure, Increase re-reads the earlier good file and reconverts it at
                // 126.
                doc.OnThresholdIncrease();
                EXPECT_EQ(doc.GetPicture().bytes, RampPicture(20, 4, DEFAULT_THRESHOLD + 1));
            }
        }
    }
}

TEST_F(DocTest, MissingFileFailsTheOpenAndChangesNothing) {
    const std::string good = OpenRamp(20, 4);
    doc.MarkEdited();
    const std::string missing = (dir / "missing.bmp").string();
    // Zeroed so any initial update from the failed Open would show.
    canvas.initialUpdates = 0;
    EXPECT_FALSE(doc.OpenDocument(missing));
    ASSERT_EQ(host.messages.size(), 1u);
    // The message names the missing path, and the earlier file stays both the source and the path
    // name.
    EXPECT_NE(host.messages[0].text.find(missing), std::string::npos);
    EXPECT_EQ(doc.BmpFile(), good);
    EXPECT_EQ(doc.GetPathName(), good);
    EXPECT_TRUE(doc.IsEdited());
    EXPECT_EQ(doc.GetPicture().bytes, RampPicture(20, 4, DEFAULT_THRESHOLD));
    EXPECT_EQ(canvas.initialUpdates, 0);
}

TEST_F(DocTest, PenAndRubberAreExclusiveAndSurviveNew) {
    // Rubber and pen are set by the command route. Each unchecks the other.
    EXPECT_TRUE(Run(cmd::kToolRubber));
    EXPECT_FALSE(doc.IsPen());
    EXPECT_EQ(Query(cmd::kToolPen).checked, false);
    EXPECT_EQ(Query(cmd::kToolRubber).checked, true);
    host.sizes = {Size{8, 8}};
    // A New resized to 8 x 8 keeps the rubber.
    doc.NewDocument();
    EXPECT_FALSE(doc.IsPen());
    EXPECT_TRUE(Run(cmd::kToolPen));
    EXPECT_EQ(Query(cmd::kToolPen).checked, true);
    EXPECT_EQ(Query(cmd::kToolRubber).checked, false);
}

// The document says which pixel changed, in its own coordinates; each view knows where it
// shows it.
TEST_F(DocTest, InvalidatePixelTellsEveryViewWhichPixel) {
    // The rectangle is in picture pixels with exclusive right and bottom edges, so {3, 2, 4, 3} is
    // the one pixel. Every view gets it through areas, none through invalidated.
    doc.InvalidatePixel(3, 2);
    for (const FakeView* view : {&other, &canvas, &preview}) {
        EXPECT_EQ(view->areas, (std::vector<Rect>{{3, 2, 4, 3}}));
        EXPECT_TRUE(view->invalidated.empty());
    }
}

TEST_F(DocTest, ReplacePictureKeepsBytesAndSizeInStep) {
    const Picture before = doc.GetPicture();
    // An empty picture is refused, and so is 9 x 1 with three bytes, since 9 pixels take 2 bytes
    // per row. Nothing changes and nothing is marked edited.
    EXPECT_FALSE(doc.ReplacePicture(Picture(), EditKind::Crop));
    EXPECT_FALSE(doc.ReplacePicture(Picture(9, 1, {1, 2, 3}), EditKind::Crop));
    EXPECT_EQ(doc.GetPicture(), before);
    EXPECT_FALSE(doc.IsEdited());
    // The right byte count is accepted, marks an edit and sends one update.
    EXPECT_TRUE(doc.ReplacePicture(Picture(9, 1, {1, 2}), EditKind::Crop));
    EXPECT_TRUE(doc.IsEdited());
    EXPECT_EQ(Updates(), 1);
}

// Every kind of change is one undo step that gives back the picture, its size and the threshold
// exactly, and Redo does it again.
TEST_F(DocTest, EveryChangeIsOneStepThatUndoAndRedoTakeBackAndRepeat) {
    // change makes one edit of kind step. It gets the host too, so cases that ask a question can
    // script the answer.
    struct Case {
        EditKind step;
        std::function<void(CPictomaDoc&, FakeHost&)> change;
    };
    const Case cases[] = {
        {EditKind::PenStroke,
         [](CPictomaDoc& d, FakeHost&) {
             // A stroke through three far-apart points is a single PenStroke step.
             d.BeginStroke(true);
             for (int x : {30, 33, 36})
                 d.StrokeTo(x, 1);
             d.EndStroke();
         }},
        {EditKind::RubberStroke,
         [](CPictomaDoc& d, FakeHost&) {
             d.BeginStroke(false);
             d.StrokeTo(0, 0);
             d.StrokeTo(5, 1);
             d.EndStroke();
         }},
        {EditKind::Line,
         [](CPictomaDoc& d, FakeHost&) {
             d.DrawLine({30, 0}, {39, 1}, true);
         }},
        {EditKind::Rectangle,
         [](CPictomaDoc& d, FakeHost&) {
             d.DrawRectangle({2, 0}, {8, 1}, false);
         }},
        {EditKind::Fill,
         [](CPictomaDoc& d, FakeHost&) {
             d.FillAt({39, 0}, true);
         }},
        {EditKind::Move,
         [](CPictomaDoc& d, FakeHost&) {
             // Selecting, two moves and the landing together make one Move step.
             d.Select(Rect{0, 0, 8, 2});
             d.MoveSelection(3, 0);
             d.MoveSelection(1, 1);
             d.LandFloating();
         }},
        {EditKind::Rotate,  // a selection turned on its own
         [](CPictomaDoc& d, FakeHost&) {
             // Rotating a selection floats it, and landing records it as Rotate.
             d.Select(Rect{36, 0, 40, 2});
             d.OnImageRotate(2);
             d.LandFloating();
         }},
        {EditKind::Cut,
         [](CPictomaDoc& d, FakeHost&) {
             d.Select(Rect{20, 0, 30, 2});
             d.OnEditCut();
         }},
        {EditKind::Delete,
         [](CPictomaDoc& d, FakeHost&) {
             d.Select(Rect{20, 0, 30, 2});
             d.OnEditDelete();
         }},
        {EditKind::Paste,
         [](CPictomaDoc& d, FakeHost&) {
             // Floats a white 4 x 2 over columns 36..39, where the ramp is white at 125 except the
             // first edit at (39, 1).
             d.FloatPixels(Picture(4, 2), std::nullopt, {36, 0}, EditKind::Paste);
             d.LandFloating();
         }},
        {EditKind::Text,  // typed ink lands, the pixels around it stay
         [](CPictomaDoc& d, FakeHost&) {
             Picture ink(3, 1);
             ink.Set(1, 0, true);
             Picture black(3, 1);
             for (int x = 0; x < 3; ++x)
                 black.Set(x, 0, true);
             // black is the floated picture and ink the pixels to land. Only the middle pixel is
             // inked, so only (38, 0) is expected to change.
             d.FloatPixels(black, ink, {37, 0}, EditKind::Text);
             d.LandFloating();
         }},
        {EditKind::Crop,
         [](CPictomaDoc& d, FakeHost&) { d.ReplacePicture(Picture(16, 1), EditKind::Crop); }},
        {EditKind::Resize,
         [](CPictomaDoc& d, FakeHost&) { d.ReplacePicture(Picture(8, 2), EditKind::Resize); }},
        {EditKind::Invert, [](CPictomaDoc& d, FakeHost&) { d.OnEditInvert(); }},
        {EditKind::Rotate, [](CPictomaDoc& d, FakeHost&) { d.OnImageRotate(1); }},
        {EditKind::Flip, [](CPictomaDoc& d, FakeHost&) { d.OnImageFlip(true); }},
        {EditKind::Scroll, [](CPictomaDoc& d, FakeHost&) { d.OnImageScroll(0, 1); }},
        {EditKind::Threshold,
         [](CPictomaDoc& d, FakeHost& h) {
             // Yes to the question, so the re-conversion drops the first edit.
             h.answers = {MsgAnswer::Yes};  // the edit made first is dropped
             d.OnThresholdIncrease();
         }},
        {EditKind::Reset,
         [](CPictomaDoc& d, FakeHost& h) {
             h.answers = {MsgAnswer::Yes};
             d.OnEditReset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.step));
        host = FakeHost();
        // Each case reopens the ramp, so the history starts empty.
        OpenRamp(40, 2);
        EXPECT_FALSE(Query(cmd::kEditUndo).enabled);
        // An edit first, so that Reset has something to take back too.
        doc.SetPixel(39, 1, true);
        const Picture before = doc.GetPicture();
        const int threshold = doc.GetThreshold();
        c.change(doc, host);
        const Picture after = doc.GetPicture();
        const int thresholdAfter = doc.GetThreshold();
        // Guards against a case that changes neither picture nor threshold, which would make the
        // undo checks empty.
        ASSERT_NE(std::make_pair(after, thresholdAfter), std::make_pair(before, threshold));
        EXPECT_EQ(doc.History().UndoKind(), c.step);
        // The Undo command's label is built by the host from the edit kind; the redo label uses
        // true.
        EXPECT_EQ(Query(cmd::kEditUndo).text, host.EditCommandText(c.step, false));

        const int updates = Updates();
        // Undo restores both picture and threshold exactly, with one update.
        EXPECT_TRUE(Run(cmd::kEditUndo));
        EXPECT_EQ(doc.GetPicture(), before);
        EXPECT_EQ(doc.GetThreshold(), threshold);
        EXPECT_EQ(Updates(), updates + 1);
        // What is left to undo is the edit made first.
        EXPECT_EQ(doc.History().UndoKind(), EditKind::PenStroke);
        EXPECT_EQ(Query(cmd::kEditRedo).text, host.EditCommandText(c.step, true));

        EXPECT_TRUE(Run(cmd::kEditRedo));
        EXPECT_EQ(doc.GetPicture(), after);
        EXPECT_EQ(doc.GetThreshold(), thresholdAfter);
        EXPECT_FALSE(Query(cmd::kEditRedo).enabled);

        // A new change after an undo drops what could have been redone.
        EXPECT_TRUE(Run(cmd::kEditUndo));
        // A new change after an undo clears the redo step.
        doc.OnEditInvert();
        EXPECT_FALSE(Query(cmd::kEditRedo).enabled);
    }
}

TEST_F(DocTest, NewAndOpenStartAFreshHistory) {
    OpenRamp(40, 2);
    doc.OnEditInvert();
    ASSERT_TRUE(doc.History().CanUndo());
    // Opening the same file again drops the history, and so does New.
    OpenRamp(40, 2);
    EXPECT_FALSE(doc.History().CanUndo());
    doc.OnEditInvert();
    host.sizes = {Size{16, 16}};
    EXPECT_TRUE(doc.NewDocument());
    EXPECT_FALSE(doc.History().CanUndo());
}

TEST_F(DocTest, HistoryKeepsAtMostTwoHundredStepsAndSixtyFourMebibytes) {
    OpenRamp(40, 2);
    // 250 inverts, of which the history keeps 200.
    for (int i = 0; i < 250; ++i)
        doc.OnEditInvert();
    EXPECT_EQ(doc.History().Steps(), UndoHistory::kMaxSteps);
    int undone = 0;
    while (doc.History().CanUndo()) {
        doc.OnEditUndo();
        ++undone;
    }
    EXPECT_EQ(undone, 200);
    // 50 inverts remain applied. An even count leaves the opened picture.
    EXPECT_EQ(doc.GetPicture().bytes, RampPicture(40, 2, DEFAULT_THRESHOLD));  // 250 - 200 = 50

    // 2 MiB pictures: 32 of them fill the bytes bound, the oldest go first.
    UndoHistory history;
    for (int i = 0; i < 40; ++i)
        history.Record(EditKind::Invert, {Picture(4096, 4096), 125 + i});
    EXPECT_LE(history.Bytes(), UndoHistory::kMaxBytes);
    EXPECT_EQ(history.Steps(), 32u);
    // Undo hands back the newest record, whose threshold is 125 + 39.
    EXPECT_EQ(history.Undo({Picture(1, 1), 0}).threshold, 125 + 39);
}

TEST_F(DocTest, AFastStrokeLeavesNoGap) {
    doc.ReplacePicture(Picture(32, 16), EditKind::Crop);
    doc.BeginStroke(true);
    doc.StrokeTo(0, 0);
    // A single jump from (0, 0) to (20, 7). The stroke must fill in between with one black pixel
    // per column, each next to the last.
    doc.StrokeTo(20, 7);  // one mouse move far away
    doc.EndStroke();
    // Every column 0..20 has exactly one black pixel, and they touch from one column to the next.
    int lastY = 0;
    for (int x = 0; x <= 20; ++x) {
        int count = 0, y = -1;
        for (int r = 0; r < 16; ++r)
            if (doc.GetPicture().Black(x, r)) ++count, y = r;
        ASSERT_EQ(count, 1) << x;
        EXPECT_LE(std::abs(y - lastY), 1) << x;
        lastY = y;
    }
    EXPECT_EQ(lastY, 7);
    // The crop replace and the stroke. The jump did not add a step of its own.
    EXPECT_EQ(doc.History().Steps(), 2u);  // the replace and the stroke
}

TEST_F(DocTest, RectangleOutlineAndFourConnectedFill) {
    // A black ring with a white hole, and a white corner it does not reach diagonally.
    doc.ReplacePicture(Picture(8, 6), EditKind::Crop);
    // Corners given bottom-right first still give the outline from (1, 1) to (5, 4), as the ring
    // shows.
    doc.DrawRectangle({5, 4}, {1, 1}, true);
    const char* ring[] = {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(doc.GetPicture().Black(x, y), ring[y][x] == '#') << x << "," << y;
    // The fill reaches right and down from (3, 2) to (2, 3) but stays inside the ring. (0, 0)
    // stays white.
    doc.FillAt({3, 2}, true);  // the hole only
    EXPECT_TRUE(doc.GetPicture().Black(3, 2) && doc.GetPicture().Black(2, 3));
    EXPECT_FALSE(doc.GetPicture().Black(0, 0));
    // The outside is one 4-connected region around the ring. Filling it leaves every pixel black.
    doc.FillAt({0, 0}, true);  // the outside: 4-connected all around the ring
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_TRUE(doc.GetPicture().Black(x, y));
    const std::size_t steps = doc.History().Steps();
    // A point outside the picture fills nothing and records no step.
    doc.FillAt({20, 20}, false);  // outside the picture: no step
    EXPECT_EQ(doc.History().Steps(), steps);
}

TEST_F(DocTest, InvertFlipsEveryPixelWithinTheWidthOnly) {
    Picture p(10, 1, {0xF0, 0x3F});  // bits past the width: 0x3F's low six
    doc.ReplacePicture(p, EditKind::Crop);
    doc.OnEditInvert();
    // A 10-wide row uses the top two bits of its second byte. Invert flips those (0x3F becomes
    // 0xFF) and keeps the six padding bits.
    EXPECT_EQ(doc.GetPicture().bytes, (std::vector<std::uint8_t>{0x0F, 0x3F ^ 0xC0}));
}

// The question before a picture with unsaved changes is dropped, with each answer.
TEST_F(DocTest, UnsavedChangesAreAskedAboutWithEachAnswer) {
    // The prompt offers Save, Discard or Cancel. goOn is what SaveModified should return for each
    // answer.
    const ShownMessage ask{kMsgSaveChanges, MsgIcon::Question, MsgButtons::SaveDiscardCancel};
    const std::string target = (dir / "saved.txt").string();
    struct Case {
        const char* what;
        MsgAnswer answer;
        std::optional<SaveChoice> save;  // the save dialog's answer after Save
        bool goOn;
    };
    const Case cases[] = {
        {"discard", MsgAnswer::Discard, std::nullopt, true},
        {"cancel", MsgAnswer::Cancel, std::nullopt, false},
        {"save", MsgAnswer::Save, SaveChoice{target, 1}, true},
        {"save, dialog cancelled", MsgAnswer::Save, std::nullopt, false},
        {"save that fails", MsgAnswer::Save, SaveChoice{(dir / "no/such/x.txt").string(), 1},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = FakeHost();
        OpenRamp(40, 2);
        EXPECT_TRUE(doc.SaveModified());  // nothing to lose yet
        // A threshold step alone loses nothing, since the file gives that picture again. So no
        // question is asked.
        doc.OnThresholdIncrease();        // a threshold change alone: the file gives it back
        EXPECT_TRUE(doc.SaveModified());
        EXPECT_TRUE(host.messages.empty());
        // A pixel and a stroke are real edits, so the next SaveModified asks.
        doc.SetPixel(0, 0, true);
        doc.BeginStroke(true);
        doc.StrokeTo(1, 1);
        doc.EndStroke();
        host.answers = {c.answer};
        if (c.answer == MsgAnswer::Save) host.saves = {c.save};
        EXPECT_EQ(doc.SaveModified(), c.goOn);
        ASSERT_FALSE(host.messages.empty());
        EXPECT_EQ(host.messages.front(), ask);
        // When Save goes on, the target holds the picture as C text.
        if (c.save && c.goOn) {
            EXPECT_EQ(test::ReadFile(target), MakeSaveTextC(doc.GetPicture()));
        }
    }
    // Saved, copied or saved from the export dialog: nothing to ask.
    for (int way = 0; way < 3; ++way) {
        host = FakeHost();
        doc.OnEditInvert();
        ASSERT_TRUE(doc.HasUnsavedChanges());
        if (way == 0) {
            host.saves = {SaveChoice{target, 2}};
            doc.OnFileSave();
        } else if (way == 1) {
            doc.OnEditCopy();
            ASSERT_EQ(host.copies.size(), 1u);
            EXPECT_EQ(host.copies[0].first, doc.GetPicture());
            EXPECT_EQ(host.copies[0].second, MakeSaveTextC(doc.GetPicture()));
        } else {
            host.exportSaves = true;
            doc.OnFileExport();
        }
        EXPECT_FALSE(doc.HasUnsavedChanges()) << way;
    }
}

// Unsaved means away from the state last saved, by the steps of the history, unless the picture
// is one its source gives again: no flag to keep in step.
TEST_F(DocTest, UnsavedIsMeasuredFromTheSavedStateInTheHistory) {
    const std::string target = (dir / "saved.txt").string();
    OpenRamp(40, 2);
    struct Step {
        const char* what;
        std::function<void()> run;
        bool unsaved;
    } steps[] = {
        {"as opened", [] {}, false},
        {"invert", [&] { doc.OnEditInvert(); }, true},
        {"undo back to the opened state", [&] { doc.OnEditUndo(); }, false},
        {"redo past it", [&] { doc.OnEditRedo(); }, true},
        {"save",
         [&] {
             host.saves = {SaveChoice{target, 1}};
             doc.OnFileSave();
         },
         false},
        {"a crop after saving", [&] { doc.ReplacePicture(Picture(16, 2), EditKind::Crop); }, true},
        {"undo back to the saved state", [&] { doc.OnEditUndo(); }, false},
        {"redo past it", [&] { doc.OnEditRedo(); }, true},
        {"a threshold step drops the crop: the file gives the picture again",
         [&] {
             host.answers = {MsgAnswer::Yes};
             doc.OnThresholdIncrease();
         },
         false},
        {"undo to the crop", [&] { doc.OnEditUndo(); }, true},
        {"a new step while the saved state is undone: it cannot be reached again",
         [&] {
             // Three undos back past the saved state, then a new invert cuts the redo path. The
             // saved state can no longer be reached.
             doc.OnEditUndo();
             doc.OnEditUndo();  // the opened picture, before the save
             doc.OnEditInvert();
         },
         true},
        {"undo to the opened picture", [&] { doc.OnEditUndo(); }, false},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(doc.HasUnsavedChanges(), step.unsaved) << step.what;
    }
}

// A grey ramp 40 x 2 as an imported picture: column x has the grey 100 + x.
std::shared_ptr<ImportSession> RampSession() {
    RgbaImage image(40, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = image.Row(y) + 4 * x;
            // Sets the same grey in R, G and B with full alpha.
            p[0] = p[1] = p[2] = std::uint8_t(100 + x);
            p[3] = 255;
        }
    return std::make_shared<ImportSession>(std::make_shared<RasterSource>(std::move(image)));
}

int BlackColumns(const Picture& p) {
    int n = 0;
    // Counts black pixels in row 0 only; both rows are alike.
    for (int x = 0; x < p.width; ++x)
        n += p.Black(x, 0);
    return n;
}

TEST_F(DocTest, AnImportedPictureReconvertsFromMemoryAndResetsToTheLastConversion) {
    ImportOptions options;
    options.threshold = 110;
    doc.OpenImported(RampSession(), options, "ramp.png");
    EXPECT_EQ(doc.GetPathName(), "ramp.png");
    EXPECT_TRUE(std::holds_alternative<ImportedSource>(doc.Origin()));
    // At threshold 110 the greys 100..110 are black: 11 columns. Opening leaves the history empty.
    EXPECT_EQ(BlackColumns(doc.GetPicture()), 11);  // greys 100..110
    EXPECT_FALSE(doc.History().CanUndo());

    // Increase and Decrease step by one within 0..255, without the bitmap limits.
    EXPECT_TRUE(Query(cmd::kThresholdIncrease).enabled);
    // Stepping re-converts the image in memory and records a Reimport step; undo brings back 11
    // columns and 110.
    doc.OnThresholdIncrease();
    EXPECT_EQ(BlackColumns(doc.GetPicture()), 12);
    EXPECT_EQ(doc.History().UndoKind(), EditKind::Reimport);
    doc.OnEditUndo();
    EXPECT_EQ(BlackColumns(doc.GetPicture()), 11);
    EXPECT_EQ(doc.GetThreshold(), 110);

    // Set Threshold opens the Import dialog with the current options.
    ImportOptions chosen = options;
    chosen.threshold = 130;
    chosen.invert = true;
    host.imports = {chosen};
    host.answers = {MsgAnswer::Yes};  // the undo counts as an edit
    // The import dialog is preset with the options in use (110). The choice 130 with invert
    // blackens greys 131..139: 40 - 31 = 9 columns. Yes answers the question the earlier undo
    // causes.
    doc.OnThresholdSet();
    ASSERT_EQ(host.importPresets.size(), 1u);
    EXPECT_EQ(host.importPresets[0].threshold, 110);
    EXPECT_EQ(BlackColumns(doc.GetPicture()), 40 - 31);

    // An edit is asked about before a re-conversion drops it; Reset gives the last conversion.
    doc.SetPixel(39, 0, false);
    host.answers = {MsgAnswer::No};
    doc.OnThresholdDecrease();
    EXPECT_EQ(BlackColumns(doc.GetPicture()), 8);
    // Reset gives the last conversion made, the 9 columns from the 130 inverted options.
    doc.OnEditReset();
    EXPECT_EQ(BlackColumns(doc.GetPicture()), 9);
}

TEST_F(DocTest, SourceTextHasNothingToReconvertAndOffersItsPosition) {
    // A picture from source text carries a place. There is nothing to reconvert, so the threshold
    // commands are off.
    doc.OpenSourceText(Picture(10, 2, {0x80, 0x00, 0xFF, 0xC0}), ScreenPosition{3, 4}, "icon.c");
    EXPECT_EQ(doc.GetTitle(), "icon.c");
    for (CommandId id : {cmd::kThresholdIncrease, cmd::kThresholdDecrease, cmd::kThresholdSet})
        EXPECT_FALSE(Query(id).enabled) << id;
    doc.OnFileExport();
    ASSERT_EQ(host.exports.size(), 1u);
    // Export uses the stored place (3, 4), not the centre.
    EXPECT_EQ(host.exports[0].x, 3);
    EXPECT_EQ(host.exports[0].y, 4);
    doc.OnEditInvert();
    // Reset brings back the picture as read from the text, undoing the invert.
    doc.OnEditReset();
    EXPECT_EQ(doc.GetPicture(), Picture(10, 2, {0x80, 0x00, 0xFF, 0xC0}));
}

// The canvas selection on a picture whose pixels are all different: a 13 x 5 picture with pixel
// (x, y) black where (3x + y) % 5 < 2, so that every move shows.
class SelectionTest : public DocTest {
protected:
    // Consecutive columns shift the pattern, so any one-pixel move or turn changes the picture.
    static bool Pattern(int x, int y) { return (3 * x + y) % 5 < 2; }
    void SetUp() override {
        host.sizes = {Size{13, 5}};
        // A 13 x 5 New, then the pattern replaces it as a Resize step. start keeps the result.
        doc.OnNewDocument();
        Picture p(13, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                p.Set(x, y, Pattern(x, y));
        ASSERT_TRUE(doc.ReplacePicture(p, EditKind::Resize));
        start = doc.GetPicture();
    }
    // The bits past the width of every row are clear.
    static bool PaddingClear(const Picture& p) {
        const int left = mono::LeftoverPixels(p.width);
        for (int y = 0; y < p.height && left != 0; ++y)
            if (p.Row(y)[p.BytesPerRow() - 1] & std::uint8_t(~mono::LeadingMask(left)))
                return false;
        return true;
    }
    Picture start;
};

TEST_F(SelectionTest, AMoveAcrossTheEdgeFloatsWholeAndLandsCutAsOneStep) {
    // The move carries the selection to 11..14, two columns past the 13-wide picture. It floats
    // whole and is not yet written.
    doc.Select(Rect{8, 1, 12, 4});  // 4 x 3
    doc.MoveSelection(3, 0);        // now 11..14: two columns past the right edge
    ASSERT_TRUE(doc.Floating());
    EXPECT_EQ(doc.GetPicture(), start);  // nothing written while it floats
    EXPECT_EQ(doc.Floating()->Bounds(), (Rect{11, 1, 15, 4}));
    EXPECT_TRUE(doc.HasUnsavedChanges());
    // Moved back in before it lands: nothing was lost on the way.
    doc.MoveSelection(-2, 1);
    doc.MoveSelection(1, -1);
    doc.LandFloating();
    Picture want = start;
    for (int y = 1; y < 4; ++y)
        for (int x = 8; x < 12; ++x)
            want.Set(x, y, false);
    for (int y = 1; y < 4; ++y)
        for (int x = 10; x < 13; ++x)  // the column that would be x = 13 is off the picture
            want.Set(x, y, Pattern(x - 2, y));
    EXPECT_EQ(doc.GetPicture(), want);
    EXPECT_TRUE(PaddingClear(doc.GetPicture()));
    // The selection keeps only the part that landed on the picture.
    EXPECT_EQ(doc.Selection(), (Rect{10, 1, 13, 4}));  // what is left on the picture
    EXPECT_EQ(doc.History().UndoKind(), EditKind::Move);
    doc.OnEditUndo();
    EXPECT_EQ(doc.GetPicture(), start);

    // Undo while pixels float takes the float back, and nothing else.
    doc.Select(Rect{0, 0, 2, 2});
    doc.MoveSelection(0, 1);
    const std::size_t steps = doc.History().Steps();
    doc.OnEditUndo();
    EXPECT_FALSE(doc.Floating());
    EXPECT_EQ(doc.GetPicture(), start);
    EXPECT_EQ(doc.History().Steps(), steps);
}

TEST_F(SelectionTest, TurnsAndMirrorsOfASelectionAreExactAndClippedAtTheEdge) {
    // Turning the 4 x 2 block about its centre (11, 4) gives 2 x 4 at columns 10..11 and rows
    // 2..5. Row 5 is below the picture.
    doc.Select(Rect{9, 3, 13, 5});  // 4 x 2 in the bottom-right corner
    doc.OnImageRotate(1);
    ASSERT_TRUE(doc.Floating());
    // 2 x 4 about the same centre: its last row lies below the picture.
    EXPECT_EQ(doc.Floating()->Bounds(), (Rect{10, 2, 12, 6}));
    const Picture turned = doc.Floating()->pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(turned.Black(x, y), Pattern(9 + y, 4 - x)) << x << "," << y;
    // Two mirrors cancel, so the landed step is still a single Rotate.
    doc.OnImageFlip(true);
    doc.OnImageFlip(true);
    doc.LandFloating();
    EXPECT_EQ(doc.History().UndoKind(), EditKind::Rotate);
    Picture want = start;
    for (int y = 3; y < 5; ++y)
        for (int x = 9; x < 13; ++x)
            want.Set(x, y, false);
    for (int y = 0; y < 3; ++y)  // the fourth row was cut away as it landed
        for (int x = 0; x < 2; ++x)
            want.Set(10 + x, 2 + y, turned.Black(x, y));
    EXPECT_EQ(doc.GetPicture(), want);
    EXPECT_TRUE(PaddingClear(doc.GetPicture()));
    EXPECT_EQ(doc.Selection(), (Rect{10, 2, 12, 5}));
}

TEST_F(SelectionTest, CopyCutAndDeleteTakeTheSelectionOnly) {
    doc.Select(Rect{2, 1, 7, 3});
    // Copies the 5 x 2 part and its C text to the host. The picture and the unsaved state are
    // unchanged.
    doc.OnEditCopy();
    ASSERT_EQ(host.copies.size(), 1u);
    Picture part(5, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            part.Set(x, y, Pattern(2 + x, 1 + y));
    EXPECT_EQ(host.copies[0].first, part);
    EXPECT_EQ(host.copies[0].second, MakeSaveTextC(part));
    EXPECT_EQ(doc.GetPicture(), start);
    EXPECT_TRUE(doc.HasUnsavedChanges());  // a part on the clipboard saves nothing

    doc.OnEditCut();
    ASSERT_EQ(host.copies.size(), 2u);
    EXPECT_EQ(host.copies[1].first, part);
    Picture want = start;
    for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 7; ++x)
            want.Set(x, y, false);
    EXPECT_EQ(doc.GetPicture(), want);

    // Select All, then Delete: white everywhere; Deselect leaves nothing for Cut or Delete.
    doc.OnEditSelectAll();
    doc.OnEditDelete();
    EXPECT_EQ(doc.GetPicture(), Picture(13, 5));
    doc.OnEditDeselect();
    EXPECT_FALSE(Query(cmd::kEditCut).enabled);
    EXPECT_FALSE(Query(cmd::kEditClear).enabled);
}

TEST_F(SelectionTest, AnotherToolOrAnyPictureCommandLandsWhatFloats) {
    doc.OnToolSelect();
    doc.FloatPixels(Picture(2, 2), std::nullopt, {0, 0}, EditKind::Paste);
    // Switching tool lands the float as a Paste and clears the selection.
    doc.OnToolPen();
    EXPECT_FALSE(doc.Floating());
    EXPECT_FALSE(doc.Selection());
    EXPECT_EQ(doc.History().UndoKind(), EditKind::Paste);

    doc.OnToolSelect();
    doc.Select(Rect{0, 0, 3, 3});
    doc.MoveSelection(1, 0);
    // Invert first lands the moved pixels as a Move step, then inverts; one undo leaves the Move
    // to undo next.
    doc.OnEditInvert();  // lands first, then inverts the landed picture
    EXPECT_EQ(doc.History().UndoKind(), EditKind::Invert);
    doc.OnEditUndo();
    EXPECT_EQ(doc.History().UndoKind(), EditKind::Move);
}

}  // namespace
}  // namespace pictoma
