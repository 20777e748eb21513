#pragma once
// The editor's one document: the source picture read from a bitmap file, the working picture the
// views show and edit, the drawing tool and the threshold, and the commands on the whole picture
// (Save, Export, Reset, the threshold commands, Pen and Rubber) with their enable/check rules.
// Qt-free: dialogs and message boxes go through DocumentHost, the views through ViewBase.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "BmpImage.h"
#include "Document.h"
#include "DocumentHost.h"
#include "Drawing.h"
#include "ImportSession.h"
#include "OutputForms.h"
#include "Selection.h"
#include "SourceReader.h"
#include "SourceRows.h"
#include "UndoHistory.h"

namespace pictoma {

// The document's question before edits are dropped (string id 61192; 61191, kMsgFileTooLarge, is
// shared with the converter).
inline constexpr const char* kMsgChangesWillBeLost = "All the change will lose,\n    are you sure?";
// The question before unsaved changes would be dropped (New, Open, a recent file, a drop, Exit).
inline constexpr const char* kMsgSaveChanges =
    "The picture has changes that were not saved. Save them first?";

// The size New offers, and the blank picture of the program's first New.
constexpr int kNewPictureSide = 64;

// Where a picture of the document came from: what Reset, the threshold commands and Export take
// from it.
struct BlankSource {  // New: a white picture of this size
    Size size;
};
struct BitmapSource {  // a bitmap file, read again at each threshold
    std::string path;
    int threshold = DEFAULT_THRESHOLD;
};
struct ImportedSource {  // Import, Paste, a drop: the decoded picture, converted again on demand
    std::shared_ptr<ImportSession> session;
    ImportOptions options;
};
struct TextSource {  // source text: the picture it drew, and where its export text put it
    Picture picture;
    std::optional<ScreenPosition> position;
};
using PictureOrigin = std::variant<BlankSource, BitmapSource, ImportedSource, TextSource>;

// One picture of the document: the working picture the views show and edit, and its source.
struct DocPicture {
    Picture pixels;
    PictureOrigin origin;
    // Pixels were written (canvas, Crop, Resize, Invert) since the picture was last taken from
    // its source: the threshold commands ask before they drop them.
    bool edited = false;
    // The picture is exactly what its source gives (as opened, reset or converted again).
    bool fromSource = true;
    // Where the export dialog last put it in a document of several pictures; none: where its
    // source text drew it, else centred.
    std::optional<ScreenPosition> exportAt = std::nullopt;
};

// The drawing tools of the canvas.
enum class DrawTool { Pen, Rubber, Line, Rectangle, Fill, Select, Text };

class CPictomaDoc : public DocumentBase {
public:
    // `host` must outlive the document.
    explicit CPictomaDoc(DocumentHost& host);

    // Reading a document through a file archive does nothing: the bitmap is read by m_image.
    void Serialize(std::istream& in) override;
    // New: a blank picture (64 x 64 the first time, otherwise the size chosen in the size dialog;
    // Cancel keeps the picture). Always true.
    bool OnNewDocument() override;
    // Open: reads `path` at threshold 125 and takes its picture (an unusable file keeps the
    // previous one), warns when it is too large for the screen and focuses the preview. False,
    // with the document unchanged, when the file cannot be read.
    bool OnOpenDocument(const std::string& path) override;

    // The working picture the views show, read only: every change goes through the operations
    // below.
    const Picture& GetPicture() const { return Current().pixels; }
    // The pictures of the document, each with its source, and which one the views show and the
    // commands act on.
    const std::vector<DocPicture>& Pictures() const { return m_pictures; }
    std::size_t CurrentPicture() const { return m_current; }
    const PictureOrigin& Origin() const { return Current().origin; }
    // Sets (black) or clears pixel (x, y), 0-based, as a one-pixel pen or rubber stroke: one
    // undo step; marks the document edited and repaints the pixel in every view (also when it
    // already had that colour). False, with nothing changed, outside the picture.
    bool SetPixel(int x, int y, bool black);
    // Tells every view that pixel (x, y), 0-based, changed; each repaints where it shows it.
    void InvalidatePixel(int x, int y);
    // Replaces the working picture as one undo step of `step` (Crop, Resize) and updates all
    // views; marks it edited. False, with nothing changed, when `picture` is not a whole picture
    // of at least 1 x 1.
    bool ReplacePicture(Picture picture, EditKind step);
    // Marks the picture edited, so that the threshold commands ask before they drop it (Crop and
    // Resize do so as they start, whether or not they change the picture).
    void MarkEdited() { Current().edited = true; }
    // Pixels were written since the picture was last taken from its source.
    bool IsEdited() const { return Current().edited; }

    // A pen or rubber stroke, one undo step from press to release: StrokeTo sets (black) or
    // clears every pixel on the straight line from the previous point (the first call: that one
    // pixel); points outside the picture write nothing.
    void BeginStroke(bool black);
    void StrokeTo(int x, int y);
    void EndStroke();
    // A line, a rectangle outline, a 4-connected fill: one undo step each; pixels outside the
    // picture are left out. Nothing happens (no step) when no pixel lies on the picture.
    void DrawLine(PixelPoint a, PixelPoint b, bool black);
    void DrawRectangle(PixelPoint a, PixelPoint b, bool black);
    void FillAt(PixelPoint seed, bool black);

    // Takes an imported picture (Import, Paste, a drop): the decoded source stays in memory for
    // the threshold commands and Reset; `name` titles the document (empty: untitled). A fresh
    // history; the picture counts as just opened.
    void OpenImported(std::shared_ptr<ImportSession> session, const ImportOptions& options,
                      const std::string& name);
    // Takes a picture read back from source text at `path`; `position` is where its export text
    // drew it, offered again by the export dialog.
    void OpenSourceText(Picture picture, std::optional<ScreenPosition> position,
                        const std::string& path);
    // The picture comes from a bitmap file (the threshold commands read it again), and its path
    // (empty otherwise).
    bool FromFile() const { return std::holds_alternative<BitmapSource>(Origin()); }
    std::string BmpFile() const;
    // The options of the imported picture; null when the picture was not imported.
    const ImportOptions* ImportedOptions() const;

    // Whether the picture holds work that would be lost: it is not the state last saved (Save,
    // the export dialog's Save, Copy; or as opened), undone or redone back to it, and not a
    // picture its source gives again (as opened, reset, or converted again at a threshold). A
    // pasted picture has no source: it holds work until it is saved.
    bool HasUnsavedChanges() const;
    // Before the picture would be dropped: with unsaved changes, asks kMsgSaveChanges with Save,
    // Discard and Cancel. True when the caller may go on: nothing to lose, Discard, or a Save
    // that wrote the file; false after Cancel or a save that was cancelled or failed.
    bool SaveModified();

    const UndoHistory& History() const { return m_history; }
    DrawTool Tool() const { return m_tool; }
    // Pen rather than rubber: the last of the two chosen (the other tools keep it).
    bool IsPen() const { return m_bPen; }

    // The threshold of the source picture.
    int GetThreshold() const;
    // True when the working picture is larger than the terminal's screen.
    bool TooLarge() const { return TooLargeForScreen(GetPicture().width, GetPicture().height); }

    // Command handlers.
    void OnFileSave();
    void OnFileExport();
    void OnEditReset();
    void OnThresholdIncrease();
    void OnThresholdDecrease();
    void OnThresholdSet();
    void OnToolPen();
    void OnToolRubber();
    void OnToolLine();
    void OnToolRectangle();
    void OnToolFill();
    void OnToolSelect();
    void OnToolText();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditInvert();
    void OnEditCopy();
    // The Image menu: the picture turned, mirrored or scrolled by one pixel, one step each.
    void OnImageRotate(int quarterTurnsClockwise);
    void OnImageFlip(bool leftToRight);
    void OnImageScroll(int dx, int dy);

    // The canvas selection: a rectangle of the current picture, in picture pixels, and the
    // pixels floating above the picture (moved, turned, pasted or typed) until they land in it
    // as one undo step. A picture change of any other kind lands them first.
    const std::optional<Rect>& Selection() const { return m_selection; }
    const std::optional<FloatingPixels>& Floating() const { return m_floating; }
    // The picture as the views show it: the floating pixels over it, the place they were lifted
    // from white. The working picture itself while nothing floats.
    const Picture& ShownPicture() const { return m_floating ? m_shown : GetPicture(); }
    // Selects `rect` (limited to the picture; an empty one selects nothing) after landing what
    // floats.
    void Select(std::optional<Rect> rect);
    // Moves the selection's pixels by (dx, dy), lifting them out of the picture first; what is
    // left behind is white once they land.
    void MoveSelection(int dx, int dy);
    // Writes the floating pixels into the picture as one undo step (of the kind that started
    // them); the selection stays around them, limited to the picture.
    void LandFloating();
    // Drops the floating pixels without a step: the picture is as it was before they floated.
    void CancelFloating();
    // New pixels floating at `at` (a paste, typed text); `mask`, when given, says which of them
    // land. Selects them; kind is the undo step they land as.
    void FloatPixels(Picture pixels, std::optional<Picture> mask, PixelPoint at, EditKind kind);
    // Changes the floating pixels in place (the text tool's live preview): same rules as above.
    void ReplaceFloating(Picture pixels, std::optional<Picture> mask, PixelPoint at);
    void OnEditSelectAll();
    void OnEditDeselect();
    // Cut copies the selection as Copy does, then clears it; Delete clears it to white.
    void OnEditCut();
    void OnEditDelete();
    // Save with its dialog; true when the file was written.
    bool DoFileSave();
    // Writes the picture as C or BASIC text to `path`; false, after a message naming the file,
    // when it could not be written (an existing file is then left as it was).
    bool SaveAsC(const std::string& path);
    bool SaveAsBasic(const std::string& path);
    // The same in any of the Save forms.
    bool SaveAs(OutputForm form, const std::string& path);

    // Update rules.
    void OnUpdateThresholdIncrease(CommandUi& ui);
    void OnUpdateThresholdDecrease(CommandUi& ui);
    void OnUpdateThresholdSet(CommandUi& ui);
    void OnUpdateToolPen(CommandUi& ui);
    void OnUpdateToolRubber(CommandUi& ui);
    void OnUpdateEditUndo(CommandUi& ui);
    void OnUpdateEditRedo(CommandUi& ui);

    // The sheet: a document holds one picture or more, in order; the views, the tools and the
    // commands act on the current one, and Save and Export write them all (MakeSheetText), each
    // exactly as one picture is written, so that one picture is written as before. Each change of
    // the sheet is one undo step and tells every view with kHintSheet. (PictomaDocSheet.cpp)
    static constexpr long kHintSheet = 1;
    // A blank picture after the current one, of the size asked as New asks it; Cancel adds none.
    void NewPicture();
    // A copy of the current picture after it, made current.
    void DuplicatePicture();
    // Deletes the current picture; false, with nothing done, when it is the only one. The one
    // after it (or before, at the end) becomes current.
    bool DeletePicture();
    // Moves picture `from` to place `to` (both below the count), which stays current; false, with
    // nothing done, when either is out of range or they are equal. Up and Down move the current
    // picture one place.
    bool MovePicture(std::size_t from, std::size_t to);
    bool MovePictureUp() { return m_current > 0 && MovePicture(m_current, m_current - 1); }
    bool MovePictureDown() { return MovePicture(m_current, m_current + 1); }
    // Shows picture `index`; false, with nothing changed, out of range. Not an undo step.
    bool SetCurrentPicture(std::size_t index);
    // Opens the pictures of a sheet's source text at `path`, in order (at least one), each with
    // the position its export text drew it at.
    void OpenSourceSheet(std::vector<SourcePicture> pictures, const std::string& path);
    // Opens an animated or multi-page picture imported with "all frames": the first frame as
    // OpenImported takes it, the `later` frames (converted with the same options) after it, each
    // kept as it came (Reset gives it back).
    void OpenImportedFrames(std::shared_ptr<ImportSession> session, const ImportOptions& options,
                            std::vector<Picture> later, const std::string& name);
    // Where Export draws picture `index`: where the export dialog put it last, or where its
    // source text drew it, or centred.
    ScreenPosition ExportPosition(std::size_t index) const;
    // Every picture in `form` (a text form), one after the other.
    std::string SheetText(OutputForm form) const;

private:
    std::shared_ptr<const SheetSnapshot> SheetState() const;
    // The state Undo or Redo keeps for a step of `kind`: the sheet's or the current picture's.
    DocState StateFor(EditKind kind) const;
    void RestoreSheet(const SheetSnapshot& sheet);
    // Records a step of the sheet, lets `apply` change the pictures, and updates every view.
    void ChangeSheet(EditKind kind, const std::function<void()>& apply);
    // Starts the document again with `pictures` (at least one), as opened: a fresh history.
    void TakeOpenedSheet(std::vector<DocPicture> pictures, const std::string& name, bool saved);

private:
    // How a change touches the current picture: `Change` applies it.
    struct Edit {
        EditKind kind;
        // Part of the step in progress (the further pixels of a stroke): nothing is recorded.
        bool continuesStep = false;
    };
    DocPicture& Current() { return m_pictures[m_current]; }
    const DocPicture& Current() const { return m_pictures[m_current]; }
    // The one way the current picture changes: records `edit` for Undo (with its state before),
    // lets `apply` change the picture in place, sets whether it holds edits or is what its source
    // gives, and repaints `area` (the whole picture when none) in every view.
    void Change(Edit edit, const std::function<void(Picture&)>& apply,
                std::optional<Rect> area = std::nullopt);
    // The same when the change gives a whole new picture.
    void Change(Edit edit, Picture after);
    // Writes the given pixels as one step (or its continuation); false (no step) when none lies
    // on the picture.
    bool DrawPixels(Edit edit, const std::vector<PixelPoint>& pixels, bool black);
    // Starts the document again with one picture from `origin`, as opened: a fresh history.
    void TakeOpened(Picture picture, PictureOrigin origin, const std::string& name, bool saved);
    DocState CurrentState() const;
    void RestoreState(DocState state);
    void SetTool(DrawTool tool);
    // The size dialog, then a blank picture of the chosen size (nothing after Cancel); recorded
    // as the undo step `step` unless it is null.
    void AskBlankPicture(std::optional<EditKind> step);
    // Converts the imported picture again with `options` as one step.
    void Reimport(const ImportOptions& options);
    // Loads m_image; when it fails, tells the user why.
    bool LoadImage();
    void WarnAndFocusPreview();
    void Reconvert(int threshold);
    bool AskToDropEdits();
    bool RefuseTooLarge();
    bool WriteText(const std::string& path, const std::string& text);

    // The selection's helpers: the pixels lifted out of the picture when none float yet, the
    // composite the views show, and the views told about `area` (grown by one pixel for the
    // outline).
    void LiftSelection(EditKind kind);
    void RefreshShown();
    void UpdateSelectionArea(Rect area);
    Rect SelectionBounds() const;
    // Turns or mirrors the floating pixels (lifting the selection first).
    void TransformSelection(EditKind kind, Picture (*transform)(const Picture&));
    // Drops the selection and what floats, without a step (a new picture, Undo).
    void DropSelection();
    // Takes the floating pixels out of the document (nothing floats after it); `area` is what
    // they and the place they were lifted from cover.
    FloatingPixels TakeFloating(Rect& area);
    // Clears the selected pixels to white as a step of `kind` (Cut, Delete).
    void ClearSelection(EditKind kind);

    DocumentHost& m_host;
    // The bitmap reader: reads the bitmap file of the current picture at its threshold.
    CBmpImage m_image;
    std::vector<DocPicture> m_pictures{1};
    std::size_t m_current = 0;
    UndoHistory m_history;
    // Where this document was last saved, and in which of the Save dialog's entries (1-based):
    // the dialog offers them again. Forgotten when another document starts.
    std::string m_lastSavePath;
    int m_lastSaveFilter = 1;
    DrawTool m_tool = DrawTool::Pen;
    bool m_bPen = true;  // pen rather than rubber: the last of the two chosen
    // The stroke in progress: its colour, whether it has recorded its step, its last point.
    bool m_bStroking = false;
    bool m_bStrokeBlack = true;
    bool m_bStrokeRecorded = false;
    std::optional<PixelPoint> m_strokeLast;
    std::optional<Rect> m_selection;
    std::optional<FloatingPixels> m_floating;
    Picture m_shown;  // ShownPicture() while pixels float
};

}  // namespace pictoma
