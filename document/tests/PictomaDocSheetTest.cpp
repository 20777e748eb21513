// The document's sheet of pictures: its steps undo and redo, Save and Export write every picture
// and Open reads them back, and a document of one picture writes what it always wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DocFakes.h"
#include "PictomaDoc.h"
#include "Sheet.h"
#include "SourceReader.h"

namespace pictoma {
namespace {

namespace fs = std::filesystem;

// The export dialog's stand-in: keeps each request and moves the picture to `moveTo`.
class SheetHost : public test::FakeHost {
public:
    // Logs every request. When the request has a positioned callback and moveTo is set, it calls
    // the callback with moveTo before handing over to FakeHost. That lets a test see the document
    // take a new export position from the dialog.
    bool ShowExport(const ExportRequest& r) override {
        requests.push_back(r);
        if (r.positioned && moveTo) r.positioned(*moveTo);
        return FakeHost::ShowExport(r);
    }
    // Every export request the document made, oldest first.
    std::vector<ExportRequest> requests;
    // The position handed to a request's positioned callback; while empty, no callback is made.
    std::optional<ScreenPosition> moveTo;
};

// A view that records the hints of its updates.
class HintView : public ViewBase {
public:
    // Logs only the hint, so a test can check which kind of update the document sent.
    void OnUpdate(ViewBase*, long hint) override { hints.push_back(hint); }
    void InvalidateRect(const Rect&, bool) override {}
    void SetFocus() override {}
    std::vector<long> hints;
};

// Pictures told apart by size and pixels.
Picture Numbered(int n) {
    // Picture n is (8 + n) x (1 + n) with pixel (n, 0) black. For example, Numbered(1) is 9 x 2,
    // which is why CentredPosition(9, 2) is the expected export place of picture 1.
    Picture p(8 + n, 1 + n);
    p.Set(n, 0, true);
    return p;
}

class SheetTest : public ::testing::Test {
protected:
    // Each test gets its own emptied temp folder, named after the test. The view is added before
    // NewDocument, which the constructor expects to succeed.
    SheetTest() {
        dir = fs::temp_directory_path() /
              ("pictoma_sheet_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        doc.AddView(view);
        EXPECT_TRUE(doc.NewDocument());
    }
    ~SheetTest() override { fs::remove_all(dir); }

    // A document of the pictures 0, 1, 2 from a sheet's text, the first drawn at (3, 4).
    void OpenThree() {
        // Only picture 0 carries a position, (3, 4). Pictures 1 and 2 have none, so later checks
        // expect their export place to be the centred one.
        std::vector<SourcePicture> pictures;
        for (int n = 0; n < 3; ++n)
            pictures.push_back({Numbered(n), OutputForm::CExport,
                                n == 0 ? std::optional<ScreenPosition>({3, 4}) : std::nullopt});
        doc.OpenSourceSheet(std::move(pictures), (dir / "sheet.txt").string());
    }
    std::vector<Picture> Shown() const {
        // Copies the pixels of each picture in sheet order, so whole sheets can be compared with
        // EXPECT_EQ.
        std::vector<Picture> pictures;
        for (const DocPicture& p : doc.Pictures())
            pictures.push_back(p.pixels);
        return pictures;
    }

    fs::path dir;
    SheetHost host;
    CPictomaDoc doc{host};
    HintView view;
};

TEST_F(SheetTest, EveryStepOfTheSheetUndoesAndRedoes) {
    // Each step below starts on this three-picture sheet with picture 1 current. A freshly opened
    // sheet counts as saved.
    OpenThree();
    const std::vector<Picture> three = {Numbered(0), Numbered(1), Numbered(2)};
    ASSERT_EQ(Shown(), three);
    EXPECT_FALSE(doc.HasUnsavedChanges());

    // after is the expected sheet after the step, and current is the index of the current picture
    // it leaves.
    struct Case {
        const char* what;
        std::function<bool()> step;
        std::vector<Picture> after;
        std::size_t current;
    } cases[] = {
        {"new",
         [&] {
             // The size dialog answers 5 x 2. The blank picture goes in after the current one, so
             // it lands at index 2 and becomes current.
             host.sizes = {Size{5, 2}};
             doc.NewPicture();
             return true;
         },
         {Numbered(0), Numbered(1), Picture(5, 2), Numbered(2)},
         2},
        {"duplicate",
         [&] {
             doc.DuplicatePicture();
             return true;
         },
         {Numbered(0), Numbered(1), Numbered(1), Numbered(2)},
         2},
        {"delete", [&] { return doc.DeletePicture(); }, {Numbered(0), Numbered(2)}, 1},
        {"move up",
         [&] { return doc.MovePictureUp(); },
         {Numbered(1), Numbered(0), Numbered(2)},
         0},
        {"move down",
         [&] { return doc.MovePictureDown(); },
         {Numbered(0), Numbered(2), Numbered(1)},
         2},
        {"drag", [&] { return doc.MovePicture(2, 0); }, {Numbered(2), Numbered(0), Numbered(1)}, 0},
    };
    // Each case ends with an undo back to the three pictures, so every case starts from the same
    // sheet.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets picture 1 as current before every step, since a previous case's undo or redo may
        // have moved it.
        ASSERT_TRUE(doc.SetCurrentPicture(1));
        // Clears old hints so the check below sees only this step's updates. Each step must send
        // exactly one kHintSheet.
        view.hints.clear();
        ASSERT_TRUE(c.step());
        EXPECT_EQ(Shown(), c.after);
        EXPECT_EQ(doc.CurrentPicture(), c.current);
        EXPECT_EQ(view.hints, std::vector<long>{CPictomaDoc::kHintSheet});
        EXPECT_TRUE(doc.HasUnsavedChanges());
        // Undo must restore both the pictures and the current index 1, not just the pixels.
        doc.OnEditUndo();
        EXPECT_EQ(Shown(), three);
        EXPECT_EQ(doc.CurrentPicture(), 1u);
        doc.OnEditRedo();
        EXPECT_EQ(Shown(), c.after);
        // Undoes the redo so the next case starts from the original three.
        doc.OnEditUndo();
    }
    // Cancel adds nothing; the last picture is never deleted; moves stay in range.
    host.sizes = {std::nullopt};
    // The size dialog was cancelled, so NewPicture adds nothing.
    doc.NewPicture();
    EXPECT_EQ(Shown(), three);
    // Index 3 is past the end of three pictures, so MovePicture and SetCurrentPicture both refuse
    // it.
    EXPECT_FALSE(doc.MovePicture(0, 3));
    EXPECT_FALSE(doc.SetCurrentPicture(3));
    ASSERT_TRUE(doc.SetCurrentPicture(2));
    // Picture 2 is last, so it cannot move further down.
    EXPECT_FALSE(doc.MovePictureDown());
    // Deleting from the end removes picture 2 and then picture 1. The third delete is refused
    // because it would empty the sheet.
    EXPECT_TRUE(doc.DeletePicture());
    EXPECT_TRUE(doc.DeletePicture());
    EXPECT_FALSE(doc.DeletePicture());
    EXPECT_EQ(Shown(), std::vector<Picture>{Numbered(0)});
}

TEST_F(SheetTest, AnEditIsUndoneOnThePictureItChanged) {
    // The pixel edit happens on picture 2. Undo and redo are then asked for while another picture
    // is current.
    OpenThree();
    ASSERT_TRUE(doc.SetCurrentPicture(2));
    ASSERT_TRUE(doc.SetPixel(0, 0, true));
    Picture drawn = Numbered(2);
    drawn.Set(0, 0, true);
    ASSERT_TRUE(doc.SetCurrentPicture(0));
    doc.OnEditUndo();
    // Undo switches back to the picture the edit changed before taking the edit back.
    EXPECT_EQ(doc.CurrentPicture(), 2u);
    EXPECT_EQ(Shown(), (std::vector<Picture>{Numbered(0), Numbered(1), Numbered(2)}));
    ASSERT_TRUE(doc.SetCurrentPicture(1));
    doc.OnEditRedo();
    // Redo likewise makes picture 2 current again, then redraws (0, 0) on it.
    EXPECT_EQ(doc.CurrentPicture(), 2u);
    EXPECT_EQ(Shown(), (std::vector<Picture>{Numbered(0), Numbered(1), drawn}));
}

TEST_F(SheetTest, ASheetOfThreeIsSavedInEveryFormAndReadBack) {
    OpenThree();
    // Goes through every output form that has a text writer and skips those without. Each form's
    // file is named after the form.
    for (const OutputFormInfo& info : OutputForms()) {
        if (!info.text) continue;
        SCOPED_TRACE(std::string(info.name));
        const fs::path path = dir / (std::string(info.name) + ".txt");
        ASSERT_TRUE(doc.SaveAs(info.form, path.string()));
        const std::string text = test::ReadFile(path);
        // The saved file must be byte for byte what SheetText gives for the same form.
        EXPECT_EQ(text, doc.SheetText(info.form));
        const SourceSheetResult read = ReadSourceSheet(text, "sheet.txt");
        // Reading the file back must give three pictures with exactly the bytes they were saved
        // with.
        ASSERT_TRUE(read) << read.message();
        ASSERT_EQ(read.pictures().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            // The Save forms hold whole bytes across.
            EXPECT_EQ(read.pictures()[i].picture.bytes, Numbered(int(i)).bytes) << i;
            // Only forms with an export label carry positions, so only they are checked for the
            // place each picture is drawn.
            if (!info.exportLabel.empty()) {
                EXPECT_EQ(read.pictures()[i].position, doc.ExportPosition(i)) << i;
            }
        }
    }
    EXPECT_EQ(doc.ExportPosition(0), (ScreenPosition{3, 4}));
    // Picture 1 has no stored position, so its export place is the centre for its 9 x 2 size.
    EXPECT_EQ(doc.ExportPosition(1), CentredPosition(9, 2));

    // Opened again, the sheet is the same pictures at the same places.
    const SourceSheetResult read =
        ReadSourceSheet(test::ReadFile(dir / "c-export.txt"), "c-export.txt");
    ASSERT_TRUE(read);
    // A second document opened from what was read must write the same C export text: a full round
    // trip.
    CPictomaDoc again{host};
    again.OpenSourceSheet(read.pictures(), (dir / "c-export.txt").string());
    EXPECT_EQ(again.SheetText(OutputForm::CExport), doc.SheetText(OutputForm::CExport));
}

TEST_F(SheetTest, ExportGivesTheDialogTheSheetAndThePictureKeepsItsPlace) {
    // The three-picture sheet is exported with picture 1 current. The fake dialog moves it to (10,
    // 11).
    OpenThree();
    ASSERT_TRUE(doc.SetCurrentPicture(1));
    host.moveTo = ScreenPosition{10, 11};
    doc.OnFileExport();
    ASSERT_EQ(host.requests.size(), 1u);
    const ExportRequest& r = host.requests[0];
    // The request carries the current picture, its current place (centred, as none was stored),
    // its index, and the whole sheet with each picture's place.
    EXPECT_EQ(r.picture, Numbered(1));
    EXPECT_EQ((ScreenPosition{r.x, r.y}), CentredPosition(9, 2));
    EXPECT_EQ(r.index, 1u);
    ASSERT_EQ(r.sheet.size(), 3u);
    EXPECT_EQ(r.sheet[0].at, (ScreenPosition{3, 4}));
    EXPECT_EQ(r.sheet[2].picture, Numbered(2));
    // The dialog's move is stored for picture 1 only; picture 0 keeps (3, 4).
    EXPECT_EQ(doc.ExportPosition(1), (ScreenPosition{10, 11}));
    EXPECT_EQ(doc.ExportPosition(0), (ScreenPosition{3, 4}));
}

TEST_F(SheetTest, OnePictureWritesWhatItAlwaysWrote) {
    // Runs for each of pictures 0, 1 and 2 on their own as a one-picture sheet. Every text form is
    // saved to the same out.txt.
    for (int n = 0; n < 3; ++n) {
        std::vector<SourcePicture> one = {{Numbered(n), OutputForm::CExport, ScreenPosition{1, 2}}};
        doc.OpenSourceSheet(std::move(one), (dir / "one.txt").string());
        for (const OutputFormInfo& info : OutputForms()) {
            if (!info.text) continue;
            const fs::path path = dir / "out.txt";
            ASSERT_TRUE(doc.SaveAs(info.form, path.string()));
            // Save writes every form as today (the Save forms ignore the position).
            EXPECT_EQ(test::ReadFile(path),
                      info.text(Numbered(n), CentredPosition(8 + n, 1 + n), 1))
                << info.name << " " << n;
        }
        // A one-picture export sends an empty sheet and no positioned callback. So moveTo is never
        // used, and the stored place (1, 2) stays.
        host.moveTo = ScreenPosition{9, 9};
        doc.OnFileExport();
        EXPECT_TRUE(host.requests.back().sheet.empty());
        EXPECT_FALSE(host.requests.back().positioned);
        EXPECT_EQ(doc.ExportPosition(0), (ScreenPosition{1, 2}));
    }
}

TEST_F(SheetTest, AFrameTooLargeForTheScreenRefusesSaveAndExport) {
    // The second picture is 129 wide, one past the widest size the DocTest size cases accept.
    std::vector<SourcePicture> pictures = {{Numbered(0), OutputForm::C, std::nullopt},
                                           {Picture(129, 1), OutputForm::C, std::nullopt}};
    doc.OpenSourceSheet(std::move(pictures), (dir / "big.txt").string());
    // Drops any messages from the Open, so only those from Export and Save are counted.
    host.messages.clear();
    doc.OnFileExport();
    EXPECT_FALSE(doc.DoFileSave());
    EXPECT_TRUE(host.requests.empty());
    // Export and Save each show one message and Save returns false. No export request reaches the
    // dialog.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, kMsgFileTooLarge);
}

}  // namespace
}  // namespace pictoma
