#include "PictomaDoc.h"

#include <algorithm>

#include "AtomicFile.h"
#include "IconSource.h"
#include "SourceText.h"
#include "Transforms.h"

namespace pictoma {

CPictomaDoc::CPictomaDoc(DocumentHost& host) : DocumentBase(&host), m_host(host) {
    AddCommand(cmd::kFileSave, &CPictomaDoc::OnFileSave);
    AddCommand(cmd::kFileExport, &CPictomaDoc::OnFileExport);
    AddCommand(cmd::kEditReset, &CPictomaDoc::OnEditReset);
    AddCommand(cmd::kThresholdIncrease, &CPictomaDoc::OnThresholdIncrease);
    AddUpdateRule(cmd::kThresholdIncrease, &CPictomaDoc::OnUpdateThresholdIncrease);
    AddCommand(cmd::kThresholdDecrease, &CPictomaDoc::OnThresholdDecrease);
    AddUpdateRule(cmd::kThresholdDecrease, &CPictomaDoc::OnUpdateThresholdDecrease);
    AddCommand(cmd::kThresholdSet, &CPictomaDoc::OnThresholdSet);
    AddUpdateRule(cmd::kThresholdSet, &CPictomaDoc::OnUpdateThresholdSet);
    AddCommand(cmd::kToolPen, &CPictomaDoc::OnToolPen);
    AddUpdateRule(cmd::kToolPen, &CPictomaDoc::OnUpdateToolPen);
    AddCommand(cmd::kToolRubber, &CPictomaDoc::OnToolRubber);
    AddUpdateRule(cmd::kToolRubber, &CPictomaDoc::OnUpdateToolRubber);
    AddCommand(cmd::kToolLine, &CPictomaDoc::OnToolLine);
    AddUpdateRule(cmd::kToolLine, [this](CommandUi& ui) { ui.checked = m_tool == DrawTool::Line; });
    AddCommand(cmd::kToolRectangle, &CPictomaDoc::OnToolRectangle);
    AddUpdateRule(cmd::kToolRectangle,
                  [this](CommandUi& ui) { ui.checked = m_tool == DrawTool::Rectangle; });
    AddCommand(cmd::kToolFill, &CPictomaDoc::OnToolFill);
    AddUpdateRule(cmd::kToolFill, [this](CommandUi& ui) { ui.checked = m_tool == DrawTool::Fill; });
    AddCommand(cmd::kToolSelect, &CPictomaDoc::OnToolSelect);
    AddUpdateRule(cmd::kToolSelect,
                  [this](CommandUi& ui) { ui.checked = m_tool == DrawTool::Select; });
    AddCommand(cmd::kToolText, &CPictomaDoc::OnToolText);
    AddUpdateRule(cmd::kToolText, [this](CommandUi& ui) { ui.checked = m_tool == DrawTool::Text; });
    AddCommand(cmd::kEditSelectAll, &CPictomaDoc::OnEditSelectAll);
    AddCommand(cmd::kEditDeselect, &CPictomaDoc::OnEditDeselect);
    AddCommand(cmd::kEditCut, &CPictomaDoc::OnEditCut);
    AddCommand(cmd::kEditClear, &CPictomaDoc::OnEditDelete);
    AddCommand(cmd::kPictureNew, &CPictomaDoc::NewPicture);
    AddCommand(cmd::kPictureDuplicate, &CPictomaDoc::DuplicatePicture);
    AddCommand(cmd::kPictureDelete, [this] { DeletePicture(); });
    AddUpdateRule(cmd::kPictureDelete,
                  [this](CommandUi& ui) { ui.enabled = m_pictures.size() > 1; });
    AddCommand(cmd::kPictureMoveUp, [this] { MovePictureUp(); });
    AddUpdateRule(cmd::kPictureMoveUp, [this](CommandUi& ui) { ui.enabled = m_current > 0; });
    AddCommand(cmd::kPictureMoveDown, [this] { MovePictureDown(); });
    AddUpdateRule(cmd::kPictureMoveDown,
                  [this](CommandUi& ui) { ui.enabled = m_current + 1 < m_pictures.size(); });
    for (const CommandId id : {cmd::kEditDeselect, cmd::kEditCut, cmd::kEditClear})
        AddUpdateRule(id, [this](CommandUi& ui) { ui.enabled = m_selection.has_value(); });
    AddCommand(cmd::kEditUndo, &CPictomaDoc::OnEditUndo);
    AddUpdateRule(cmd::kEditUndo, &CPictomaDoc::OnUpdateEditUndo);
    AddCommand(cmd::kEditRedo, &CPictomaDoc::OnEditRedo);
    AddUpdateRule(cmd::kEditRedo, &CPictomaDoc::OnUpdateEditRedo);
    AddCommand(cmd::kEditInvert, &CPictomaDoc::OnEditInvert);
    AddCommand(cmd::kEditCopy, &CPictomaDoc::OnEditCopy);
    AddCommand(cmd::kImageRotateClockwise, [this] { OnImageRotate(1); });
    AddCommand(cmd::kImageRotateCounterClockwise, [this] { OnImageRotate(3); });
    AddCommand(cmd::kImageRotate180, [this] { OnImageRotate(2); });
    AddCommand(cmd::kImageFlipHorizontal, [this] { OnImageFlip(true); });
    AddCommand(cmd::kImageFlipVertical, [this] { OnImageFlip(false); });
    AddCommand(cmd::kImageScrollLeft, [this] { OnImageScroll(-1, 0); });
    AddCommand(cmd::kImageScrollRight, [this] { OnImageScroll(1, 0); });
    AddCommand(cmd::kImageScrollUp, [this] { OnImageScroll(0, -1); });
    AddCommand(cmd::kImageScrollDown, [this] { OnImageScroll(0, 1); });
}

void CPictomaDoc::Serialize(std::istream&) {}

bool CPictomaDoc::OnNewDocument() {
    if (!DocumentBase::OnNewDocument()) return false;
    // A new document holds one picture: the current one until the size is chosen.
    if (m_pictures.size() > 1) {
        DocPicture kept = std::move(Current());
        m_pictures.assign(1, std::move(kept));
        m_current = 0;
    }
    // New keeps the edited flag and the working picture until a size is chosen; the picture's
    // source is blank from now on, whatever the answer.
    DropSelection();
    DocPicture& current = Current();
    current.origin = BlankSource{{current.pixels.width, current.pixels.height}};
    current.fromSource = true;  // a blank picture holds no work
    m_history.Clear();
    m_lastSavePath.clear();
    m_lastSaveFilter = 1;

    if (current.pixels.bytes.empty()) {
        // The program's first New: a white picture, shown by the views' initial update.
        current.pixels = Picture(kNewPictureSide, kNewPictureSide);
        current.origin = BlankSource{{kNewPictureSide, kNewPictureSide}};
        return true;
    }
    // Cancel keeps the picture, but the document is still new and untitled.
    AskBlankPicture(std::nullopt);
    return true;
}

void CPictomaDoc::AskBlankPicture(std::optional<EditKind> step) {
    const std::optional<Size> size = m_host.AskSize({kNewPictureSide, kNewPictureSide});
    if (!size || size->width <= 0 || size->height <= 0) return;
    LandFloating();
    Current().origin = BlankSource{*size};
    if (step) {
        Change({*step}, Picture(size->width, size->height));
        return;
    }
    // New itself: a fresh picture, no step.
    DropSelection();
    Current().pixels = Picture(size->width, size->height);
    UpdateAllViews();
}

bool CPictomaDoc::OnOpenDocument(const std::string& path) {
    if (!DocumentBase::OnOpenDocument(path)) return false;
    // A file the reader refuses changes nothing: its message says why, and the document keeps
    // its picture, its name and its source.
    const std::string previousFile = m_image.GetFileName();
    const int previousThreshold = m_image.GetThreshold();
    m_image.SetFileName(path);
    m_image.ResetThreshold();
    if (!LoadImage()) {
        m_image.SetFileName(previousFile);
        m_image.SetThreshold(previousThreshold);
        return false;
    }
    m_history.Clear();
    m_lastSavePath.clear();
    m_lastSaveFilter = 1;
    DropSelection();
    m_pictures.assign(1,
                      DocPicture{m_image.GetPicture(), BitmapSource{path, m_image.GetThreshold()}});
    m_current = 0;
    WarnAndFocusPreview();
    return true;
}

bool CPictomaDoc::LoadImage() {
    const Status loaded = m_image.Load();
    if (!loaded) {
        std::string message = loaded.message();
        // The import pipeline decodes these.
        if (message == kCompressed || message.rfind(kShortInfoHeader, 0) == 0)
            message += " (File > Import Picture decodes it)";
        m_host.Message(message, MsgIcon::Warning, MsgButtons::Ok);
    }
    return loaded.ok();
}

// After a picture was taken from a file: the too-large warning, then the focus to the first
// preview, where such a picture can be cropped or resized at once (also when it fits).
void CPictomaDoc::WarnAndFocusPreview() {
    if (TooLarge()) m_host.Message(kMsgFileTooLarge, MsgIcon::Warning, MsgButtons::Ok);
    m_host.FocusPreview();
}

std::string CPictomaDoc::BmpFile() const {
    const auto* bitmap = std::get_if<BitmapSource>(&Origin());
    return bitmap ? bitmap->path : std::string();
}

const ImportOptions* CPictomaDoc::ImportedOptions() const {
    const auto* imported = std::get_if<ImportedSource>(&Origin());
    return imported ? &imported->options : nullptr;
}

int CPictomaDoc::GetThreshold() const {
    if (const auto* bitmap = std::get_if<BitmapSource>(&Origin())) return bitmap->threshold;
    if (const ImportOptions* options = ImportedOptions()) return options->threshold;
    return m_image.GetThreshold();
}

void CPictomaDoc::Change(Edit edit, const std::function<void(Picture&)>& apply,
                         std::optional<Rect> area) {
    DocPicture& current = Current();
    if (!edit.continuesStep) {
        m_history.Record(edit.kind, CurrentState());
        current.fromSource = TakesFromSource(edit.kind);
    }
    apply(current.pixels);
    current.edited = !TakesFromSource(edit.kind);
    if (area)
        UpdateArea(m_current, *area);
    else
        UpdateAllViews();
}

void CPictomaDoc::Change(Edit edit, Picture after) {
    Change(edit, [&after](Picture& picture) { picture = std::move(after); });
}

void CPictomaDoc::InvalidatePixel(int x, int y) {
    UpdateArea(m_current, {x, y, x + 1, y + 1});
}

bool CPictomaDoc::SetPixel(int x, int y, bool black) {
    const Picture& picture = GetPicture();
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return false;
    BeginStroke(black);
    StrokeTo(x, y);
    EndStroke();
    return true;
}

bool CPictomaDoc::ReplacePicture(Picture picture, EditKind step) {
    if (!picture.Consistent()) return false;
    // A new picture (Crop, Resize): the selection of the old one means nothing on it.
    Select(std::nullopt);
    Change({step}, std::move(picture));
    return true;
}

void CPictomaDoc::OnEditReset() {
    Select(std::nullopt);
    const PictureOrigin& origin = Origin();
    if (const auto* imported = std::get_if<ImportedSource>(&origin)) {
        // Back to the last conversion.
        Change({EditKind::Reset}, imported->session->Convert(imported->options));
    } else if (const auto* text = std::get_if<TextSource>(&origin)) {
        // Back to the picture as the text gave it.
        Change({EditKind::Reset}, text->picture);
    } else if (std::holds_alternative<BitmapSource>(origin)) {
        // Before its first successful load the reader has no picture: keep ours then.
        Change({EditKind::Reset}, m_image.HasPicture() ? m_image.GetPicture() : GetPicture());
    } else {
        // An untitled picture resets as New makes one, as one step that Undo takes back.
        AskBlankPicture(EditKind::Reset);
        return;
    }
    WarnAndFocusPreview();
}

bool CPictomaDoc::AskToDropEdits() {
    // The threshold commands take a new picture from the source: what floats lands first.
    Select(std::nullopt);
    return !IsEdited() || m_host.Message(kMsgChangesWillBeLost, MsgIcon::Question,
                                         MsgButtons::YesNo) == MsgAnswer::Yes;
}

void CPictomaDoc::Reconvert(int threshold) {
    // The file is read again at the new threshold. When that fails (the file was deleted or
    // replaced since it was opened) the user has been told, and the document keeps its picture,
    // its edits and its threshold rather than dropping the edits for nothing.
    auto& bitmap = std::get<BitmapSource>(Current().origin);
    m_image.SetFileName(bitmap.path);
    m_image.SetThreshold(threshold);
    if (!LoadImage()) {
        m_image.SetThreshold(bitmap.threshold);
        return;
    }
    // The step keeps the threshold before; the source takes the new one after it.
    Change({EditKind::Threshold}, m_image.GetPicture());
    bitmap.threshold = m_image.GetThreshold();
}

void CPictomaDoc::OnThresholdIncrease() {
    if (!AskToDropEdits()) return;
    if (const ImportOptions* options = ImportedOptions()) {
        ImportOptions next = *options;
        next.threshold = std::min(next.threshold + 1, 255);
        Reimport(next);
        return;
    }
    Reconvert(GetThreshold() + 1);
}

void CPictomaDoc::OnThresholdDecrease() {
    if (!AskToDropEdits()) return;
    if (const ImportOptions* options = ImportedOptions()) {
        ImportOptions next = *options;
        next.threshold = std::max(next.threshold - 1, 0);
        Reimport(next);
        return;
    }
    Reconvert(GetThreshold() - 1);
}

void CPictomaDoc::Reimport(const ImportOptions& options) {
    auto& imported = std::get<ImportedSource>(Current().origin);
    Change({EditKind::Reimport}, imported.session->Convert(options));
    imported.options = options;
}

void CPictomaDoc::TakeOpened(Picture picture, PictureOrigin origin, const std::string& name,
                             bool saved) {
    std::vector<DocPicture> one;
    one.push_back(DocPicture{std::move(picture), std::move(origin)});
    TakeOpenedSheet(std::move(one), name, saved);
}

void CPictomaDoc::OpenImported(std::shared_ptr<ImportSession> session, const ImportOptions& options,
                               const std::string& name) {
    Picture picture = session->Convert(options);
    // A pasted picture (no name) exists nowhere else: it is unsaved work from the start.
    TakeOpened(std::move(picture), ImportedSource{std::move(session), options}, name,
               !name.empty());
}

void CPictomaDoc::OpenSourceText(Picture picture, std::optional<ScreenPosition> position,
                                 const std::string& path) {
    TakeOpened(picture, TextSource{picture, position}, path, true);
}

void CPictomaDoc::OnThresholdSet() {
    if (const auto* imported = std::get_if<ImportedSource>(&Origin())) {
        // The Import dialog with the current options: the threshold among the others.
        const std::optional<ImportOptions> options =
            m_host.AskImport(imported->session, imported->options);
        if (!options || !AskToDropEdits()) return;
        Reimport(*options);
        return;
    }
    const std::optional<ThresholdChoice> choice = m_host.AskThreshold(GetThreshold());
    if (!choice) return;
    if (!choice->useDefault &&
        (choice->threshold < MIN_THRESHOLD || choice->threshold > MAX_THRESHOLD))
        return;  // the dialog refuses such values; never apply one that slipped through
    if (!AskToDropEdits()) return;
    Reconvert(choice->useDefault ? DEFAULT_THRESHOLD : choice->threshold);
}

void CPictomaDoc::SetTool(DrawTool tool) {
    // Another tool lands what floats; only the select tool keeps the selection.
    if (tool != DrawTool::Select)
        Select(std::nullopt);
    else
        LandFloating();
    m_tool = tool;
    // m_bPen tells pen from rubber; the other tools keep the last of the two.
    if (tool == DrawTool::Pen || tool == DrawTool::Rubber) m_bPen = tool == DrawTool::Pen;
}
void CPictomaDoc::OnToolPen() {
    SetTool(DrawTool::Pen);
}
void CPictomaDoc::OnToolRubber() {
    SetTool(DrawTool::Rubber);
}
void CPictomaDoc::OnToolLine() {
    SetTool(DrawTool::Line);
}
void CPictomaDoc::OnToolRectangle() {
    SetTool(DrawTool::Rectangle);
}
void CPictomaDoc::OnToolSelect() {
    SetTool(DrawTool::Select);
}
void CPictomaDoc::OnToolText() {
    SetTool(DrawTool::Text);
}
void CPictomaDoc::OnToolFill() {
    SetTool(DrawTool::Fill);
}

void CPictomaDoc::OnUpdateThresholdIncrease(CommandUi& ui) {
    if (const ImportOptions* options = ImportedOptions())
        ui.enabled = options->threshold < 255;
    else
        ui.enabled = FromFile() && GetThreshold() < MAX_THRESHOLD;
}
void CPictomaDoc::OnUpdateThresholdDecrease(CommandUi& ui) {
    if (const ImportOptions* options = ImportedOptions())
        ui.enabled = options->threshold > 0;
    else
        ui.enabled = FromFile() && GetThreshold() > MIN_THRESHOLD;
}
void CPictomaDoc::OnUpdateThresholdSet(CommandUi& ui) {
    ui.enabled = FromFile() || ImportedOptions();
}
void CPictomaDoc::OnUpdateToolPen(CommandUi& ui) {
    ui.checked = m_tool == DrawTool::Pen;
}
void CPictomaDoc::OnUpdateToolRubber(CommandUi& ui) {
    ui.checked = m_tool == DrawTool::Rubber;
}
void CPictomaDoc::OnUpdateEditUndo(CommandUi& ui) {
    ui.enabled = m_floating || m_history.CanUndo();
    if (ui.enabled)
        ui.text =
            m_host.EditCommandText(m_floating ? m_floating->kind : m_history.UndoKind(), false);
}
void CPictomaDoc::OnUpdateEditRedo(CommandUi& ui) {
    ui.enabled = !m_floating && m_history.CanRedo();
    if (ui.enabled) ui.text = m_host.EditCommandText(m_history.RedoKind(), true);
}

DocState CPictomaDoc::CurrentState() const {
    return {GetPicture(), GetThreshold(), Current().fromSource, m_current, nullptr, 0};
}

bool CPictomaDoc::HasUnsavedChanges() const {
    // Floating pixels are a step not yet taken; a sheet's steps (a picture added, moved or taken
    // from its source) count as work too.
    return m_floating || ((m_pictures.size() > 1 || !Current().fromSource) && !m_history.AtSaved());
}

void CPictomaDoc::RestoreState(DocState state) {
    if (state.sheet) {
        RestoreSheet(*state.sheet);
        return;
    }
    // A step of a picture that is not shown shows it again.
    if (state.index < m_pictures.size()) m_current = state.index;
    DocPicture& current = Current();
    if (auto* imported = std::get_if<ImportedSource>(&current.origin)) {
        imported->options.threshold = state.threshold;
    } else if (auto* bitmap = std::get_if<BitmapSource>(&current.origin);
               bitmap && state.threshold != bitmap->threshold) {
        // The source picture follows the threshold, so that Reset gives the picture of the
        // threshold that is back; a file that went away leaves it as it was.
        bitmap->threshold = state.threshold;
        m_image.SetFileName(bitmap->path);
        m_image.SetThreshold(state.threshold);
        (void)m_image.Load();
    }
    current.pixels = std::move(state.picture);
    current.fromSource = state.fromSource;
    current.edited = !state.fromSource;
    if (m_selection) {
        const Rect in = ClipToPicture(*m_selection, {current.pixels.width, current.pixels.height});
        m_selection = IsEmpty(in) ? std::nullopt : std::optional<Rect>(in);
    }
    UpdateAllViews();
}

void CPictomaDoc::OnEditUndo() {
    // Floating pixels are a step not yet taken: Undo takes them back.
    if (m_floating) return CancelFloating();
    if (!m_history.CanUndo()) return;
    // The step is taken back on the picture it changed, which is kept as it is now for Redo.
    const EditKind kind = m_history.UndoKind();
    if (!ChangesSheet(kind)) SetCurrentPicture(m_history.UndoState().index);
    RestoreState(m_history.Undo(StateFor(kind)));
}

void CPictomaDoc::OnEditRedo() {
    if (m_floating || !m_history.CanRedo()) return;
    const EditKind kind = m_history.RedoKind();
    if (!ChangesSheet(kind)) SetCurrentPicture(m_history.RedoState().index);
    RestoreState(m_history.Redo(StateFor(kind)));
}

void CPictomaDoc::OnEditInvert() {
    LandFloating();
    if (!GetPicture().Consistent()) return;
    Picture inverted = GetPicture();
    const int bpr = inverted.BytesPerRow();
    const int left = mono::LeftoverPixels(inverted.width);
    for (int y = 0; y < inverted.height; ++y) {
        std::uint8_t* row = inverted.bytes.data() + std::size_t(y) * std::size_t(bpr);
        for (int c = 0; c < bpr; ++c)
            row[c] = std::uint8_t(~row[c]);
        // Only the pixels within the width; the bits past it stay as they were.
        if (left) row[bpr - 1] ^= std::uint8_t(~mono::LeadingMask(left));
    }
    Change({EditKind::Invert}, std::move(inverted));
}

void CPictomaDoc::OnImageRotate(int quarterTurnsClockwise) {
    const int turns = ((quarterTurnsClockwise % 4) + 4) % 4;
    if (m_selection) {
        // A selection turns on its own, about its centre.
        if (turns != 0)
            TransformSelection(EditKind::Rotate, turns == 1   ? RotatedClockwise
                                                 : turns == 2 ? Rotated180
                                                              : RotatedCounterClockwise);
        return;
    }
    const Picture& picture = GetPicture();
    if (!picture.Consistent()) return;
    switch (turns) {
        case 1:
            Change({EditKind::Rotate}, RotatedClockwise(picture));
            break;
        case 2:
            Change({EditKind::Rotate}, Rotated180(picture));
            break;
        case 3:
            Change({EditKind::Rotate}, RotatedCounterClockwise(picture));
            break;
        default:
            break;
    }
}

void CPictomaDoc::OnImageFlip(bool leftToRight) {
    if (m_selection) {
        TransformSelection(EditKind::Flip, leftToRight ? FlippedHorizontally : FlippedVertically);
        return;
    }
    const Picture& picture = GetPicture();
    if (!picture.Consistent()) return;
    Change({EditKind::Flip},
           leftToRight ? FlippedHorizontally(picture) : FlippedVertically(picture));
}

void CPictomaDoc::OnImageScroll(int dx, int dy) {
    LandFloating();
    const Picture& picture = GetPicture();
    if (!picture.Consistent()) return;
    Change({EditKind::Scroll}, Scrolled(picture, dx, dy));
}

void CPictomaDoc::OnEditCopy() {
    if (m_selection) {
        // The selected (or floating) pixels alone; the picture itself is not saved by it.
        const Picture part =
            m_floating ? m_floating->pixels : CopyPixels(GetPicture(), *m_selection);
        if (part.Consistent()) m_host.CopyToClipboard(part, MakeSaveTextC(part));
        return;
    }
    const Picture& picture = GetPicture();
    if (!picture.Consistent()) return;
    m_host.CopyToClipboard(picture, TooLarge() ? std::string() : MakeSaveTextC(picture));
    m_history.MarkSaved();
}

void CPictomaDoc::BeginStroke(bool black) {
    LandFloating();
    m_bStroking = true;
    m_bStrokeBlack = black;
    m_bStrokeRecorded = false;
    m_strokeLast.reset();
}

void CPictomaDoc::StrokeTo(int x, int y) {
    if (!m_bStroking) return;
    const PixelPoint to{x, y};
    const std::vector<PixelPoint> line =
        m_strokeLast ? LinePixels(*m_strokeLast, to) : std::vector<PixelPoint>{to};
    m_strokeLast = to;
    const EditKind kind = m_bStrokeBlack ? EditKind::PenStroke : EditKind::RubberStroke;
    if (DrawPixels({kind, m_bStrokeRecorded}, line, m_bStrokeBlack)) m_bStrokeRecorded = true;
}

void CPictomaDoc::EndStroke() {
    m_bStroking = false;
    m_strokeLast.reset();
}

bool CPictomaDoc::DrawPixels(Edit edit, const std::vector<PixelPoint>& pixels, bool black) {
    // The pixels are written in place: a stroke's every move must not copy the whole picture.
    const Picture& picture = GetPicture();
    const auto inside = [&picture](PixelPoint p) {
        return p.x >= 0 && p.y >= 0 && p.x < picture.width && p.y < picture.height;
    };
    std::optional<Rect> area;
    for (const PixelPoint p : pixels) {
        if (!inside(p)) continue;
        const Rect pixel{p.x, p.y, p.x + 1, p.y + 1};
        area = area ? Rect{std::min(area->left, pixel.left), std::min(area->top, pixel.top),
                           std::max(area->right, pixel.right), std::max(area->bottom, pixel.bottom)}
                    : pixel;
    }
    if (!area) return false;
    Change(
        edit,
        [&](Picture& target) {
            for (const PixelPoint p : pixels) {
                if (!inside(p)) continue;
                std::uint8_t& byte = target.bytes[mono::IndexOf(p.x, p.y, target.width)];
                byte = pictoma::SetBit(byte, mono::BitOf(p.x), black);
            }
        },
        area);
    return true;
}

void CPictomaDoc::DrawLine(PixelPoint a, PixelPoint b, bool black) {
    LandFloating();
    DrawPixels({EditKind::Line}, LinePixels(a, b), black);
}

void CPictomaDoc::DrawRectangle(PixelPoint a, PixelPoint b, bool black) {
    LandFloating();
    DrawPixels({EditKind::Rectangle}, RectanglePixels(a, b), black);
}

void CPictomaDoc::FillAt(PixelPoint seed, bool black) {
    LandFloating();
    DrawPixels({EditKind::Fill}, FillPixels(GetPicture(), seed), black);
}

bool CPictomaDoc::SaveModified() {
    if (!HasUnsavedChanges()) return true;
    switch (m_host.Message(kMsgSaveChanges, MsgIcon::Question, MsgButtons::SaveDiscardCancel)) {
        case MsgAnswer::Save:
            return DoFileSave();
        case MsgAnswer::Discard:
            return true;
        default:
            return false;
    }
}

bool CPictomaDoc::RefuseTooLarge() {
    // Every picture of a sheet is written.
    const bool tooLarge = std::any_of(
        m_pictures.begin(), m_pictures.end(),
        [](const DocPicture& p) { return TooLargeForScreen(p.pixels.width, p.pixels.height); });
    if (!tooLarge) return false;
    m_host.Message(kMsgFileTooLarge, MsgIcon::Stop, MsgButtons::Ok);
    return true;
}

void CPictomaDoc::OnFileExport() {
    LandFloating();
    if (RefuseTooLarge()) return;
    // A picture read from source text goes back where its text put it; any other starts centred.
    const Picture& picture = GetPicture();
    const ScreenPosition at = ExportPosition(m_current);
    ExportRequest request{picture, at.x, at.y};
    if (m_pictures.size() > 1) {
        for (std::size_t i = 0; i < m_pictures.size(); ++i)
            request.sheet.push_back({m_pictures[i].pixels, ExportPosition(i)});
        request.index = m_current;
        request.sheet[m_current].at = at;
        // The picture keeps the position the dialog gives it, for this text and the next.
        request.positioned = [this, index = m_current](ScreenPosition position) {
            if (index < m_pictures.size()) m_pictures[index].exportAt = position;
        };
    }
    if (m_host.ShowExport(request)) m_history.MarkSaved();
}

void CPictomaDoc::OnFileSave() {
    DoFileSave();
}

bool CPictomaDoc::DoFileSave() {
    LandFloating();
    const std::vector<const OutputFormInfo*> forms = SaveForms();
    SaveDialogSettings settings;
    settings.defaultExtension = std::string(forms.front()->extension);
    settings.hideReadOnly = true;
    settings.confirmOverwrite = true;
    for (const OutputFormInfo* form : forms)
        settings.filters.push_back(
            {std::string(form->saveFilter), "*." + std::string(form->extension)});
    // The first Save of a document starts on the first entry; later ones offer the last name and
    // entry again.
    settings.initialName = m_lastSavePath;
    settings.selectedFilter = m_lastSaveFilter;

    if (RefuseTooLarge()) return false;
    const std::optional<SaveChoice> choice = m_host.AskSaveFile(settings);
    if (!choice) return false;
    // The entry chosen in the dialog picks the form; the file name's extension plays no part.
    if (choice->filterIndex < 1 || std::size_t(choice->filterIndex) > forms.size()) return false;
    if (!SaveAs(forms[std::size_t(choice->filterIndex) - 1]->form, choice->path)) return false;
    m_lastSavePath = choice->path;
    m_lastSaveFilter = choice->filterIndex;
    return true;
}

bool CPictomaDoc::WriteText(const std::string& path, const std::string& text) {
    const std::string error = WriteFileAtomically(path, text);
    if (error.empty()) {
        m_history.MarkSaved();
        return true;
    }
    m_host.Message(error, MsgIcon::Warning, MsgButtons::Ok);
    return false;
}

bool CPictomaDoc::SaveAsC(const std::string& path) {
    return SaveAs(OutputForm::C, path);
}

bool CPictomaDoc::SaveAsBasic(const std::string& path) {
    return SaveAs(OutputForm::Basic, path);
}

bool CPictomaDoc::SaveAs(OutputForm form, const std::string& path) {
    LandFloating();
    if (m_pictures.size() > 1) return WriteText(path, SheetText(form));
    const Picture& picture = GetPicture();
    return WriteText(path,
                     InfoOf(form).text(picture, CentredPosition(picture.width, picture.height), 1));
}

}  // namespace pictoma
