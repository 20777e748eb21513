// The document's sheet of pictures: adding, copying, deleting and reordering pictures as undo
// steps, choosing the one shown, and opening several pictures at once.

#include <algorithm>

#include "PictomaDoc.h"
#include "Sheet.h"

namespace pictoma {

// Every picture of a document and the one shown: what an undo step of the sheet gives back.
struct SheetSnapshot {
    // A full copy of every picture is made each time a snapshot is built.
    std::vector<DocPicture> pictures;
    std::size_t current = 0;
};

std::shared_ptr<const SheetSnapshot> CPictomaDoc::SheetState() const {
    // The snapshot is shared as const, so copies of a DocState share one snapshot instead of
    // copying the pictures again.
    return std::make_shared<const SheetSnapshot>(SheetSnapshot{m_pictures, m_current});
}

DocState CPictomaDoc::StateFor(EditKind kind) const {
    // Picture-only edits keep the current picture alone; only sheet changes snapshot every picture
    // and leave `state.picture` empty.
    if (!ChangesSheet(kind)) return CurrentState();
    DocState state;
    state.sheet = SheetState();
    // What the history's byte bound counts: the pictures, and the copies their sources keep.
    for (const DocPicture& picture : m_pictures) {
        state.sheetBytes += picture.pixels.bytes.size();
        // A text source keeps its own copy of the picture, so that copy is counted as well.
        if (const auto* text = std::get_if<TextSource>(&picture.origin))
            state.sheetBytes += text->picture.bytes.size();
    }
    state.index = m_current;
    return state;
}

void CPictomaDoc::RestoreSheet(const SheetSnapshot& sheet) {
    // The selection and floating pixels refer to the picture being replaced, so they go before the
    // pictures change.
    DropSelection();
    m_pictures = sheet.pictures;
    // The shown index is clamped to the last picture; for example, current 3 with three pictures
    // gives 2.
    m_current = std::min(sheet.current, m_pictures.size() - 1);
    UpdateAllViews(nullptr, kHintSheet);
}

void CPictomaDoc::ChangeSheet(EditKind kind, const std::function<void()>& apply) {
    // What floats lands on the picture it floats over first, and no selection is carried over.
    Select(std::nullopt);
    // The state is recorded before `apply`, so it is the state the change replaces.
    m_history.Record(kind, StateFor(kind));
    apply();
    UpdateAllViews(nullptr, kHintSheet);
}

void CPictomaDoc::NewPicture() {
    const std::optional<Size> size = m_host.AskSize({kNewPictureSide, kNewPictureSide});
    // A cancelled dialog, or a zero or negative side, adds nothing and records no step.
    if (!size || size->width <= 0 || size->height <= 0) return;
    ChangeSheet(EditKind::NewPicture, [&] {
        // The new picture goes right after the current one and becomes current; for example,
        // current 1 of 3 inserts at 2 and shows it.
        m_pictures.insert(m_pictures.begin() + std::ptrdiff_t(m_current) + 1,
                          DocPicture{Picture(size->width, size->height), BlankSource{*size}});
        ++m_current;
    });
}

void CPictomaDoc::DuplicatePicture() {
    ChangeSheet(EditKind::DuplicatePicture, [&] {
        DocPicture copy = Current();
        m_pictures.insert(m_pictures.begin() + std::ptrdiff_t(m_current) + 1, std::move(copy));
        ++m_current;
    });
}

bool CPictomaDoc::DeletePicture() {
    // The last remaining picture is never deleted; false means no step was recorded.
    if (m_pictures.size() < 2) return false;
    ChangeSheet(EditKind::DeletePicture, [&] {
        m_pictures.erase(m_pictures.begin() + std::ptrdiff_t(m_current));
        // Deleting the final picture moves the index back; for example, three pictures with
        // current 2 leave current 1.
        m_current = std::min(m_current, m_pictures.size() - 1);
    });
    return true;
}

bool CPictomaDoc::MovePicture(std::size_t from, std::size_t to) {
    // An index out of range, or no move at all, returns false without an undo step.
    if (from >= m_pictures.size() || to >= m_pictures.size() || from == to) return false;
    ChangeSheet(EditKind::MovePicture, [&] {
        DocPicture moved = std::move(m_pictures[from]);
        m_pictures.erase(m_pictures.begin() + std::ptrdiff_t(from));
        // Insertion happens after erasure, so `to` is the final index; for example, [A,B,C] from 0
        // to 2 gives [B,C,A].
        m_pictures.insert(m_pictures.begin() + std::ptrdiff_t(to), std::move(moved));
        m_current = to;
    });
    return true;
}

bool CPictomaDoc::SetCurrentPicture(std::size_t index) {
    if (index >= m_pictures.size()) return false;
    // Choosing the picture already shown keeps the stroke and selection, and switching pictures is
    // never an undo step.
    if (index == m_current) return true;
    // A stroke in progress, floating pixels and the selection belong to the picture they started
    // on.
    EndStroke();
    Select(std::nullopt);
    m_current = index;
    UpdateAllViews(nullptr, kHintSheet);
    return true;
}

void CPictomaDoc::TakeOpenedSheet(std::vector<DocPicture> pictures, const std::string& name,
                                  bool saved) {
    // The history is cleared with `saved`, so AtSaved() holds at once only for pictures that were
    // read from a saved file.
    DocumentBase::OnNewDocument();
    SetPathName(name);
    m_history.Clear(saved);
    m_lastSavePath.clear();
    m_lastSaveFilter = 1;
    DropSelection();
    for (DocPicture& picture : pictures) {
        picture.edited = false;
        picture.fromSource = saved;
    }
    m_pictures = std::move(pictures);
    m_current = 0;
    SendInitialUpdate();
    WarnAndFocusPreview();
}

// An empty list opens nothing and leaves the document untouched.
void CPictomaDoc::OpenSourceSheet(std::vector<SourcePicture> pictures, const std::string& path) {
    if (pictures.empty()) return;
    std::vector<DocPicture> taken;
    taken.reserve(pictures.size());
    for (SourcePicture& source : pictures) {
        Picture picture = std::move(source.picture);
        // Each picture is held twice, as the editable pixels and inside its TextSource with its
        // on-screen position.
        taken.push_back(DocPicture{picture, TextSource{picture, source.position}});
    }
    TakeOpenedSheet(std::move(taken), path, true);
}

void CPictomaDoc::OpenImportedFrames(std::shared_ptr<ImportSession> session,
                                     const ImportOptions& options, std::vector<Picture> later,
                                     const std::string& name) {
    std::vector<DocPicture> taken;
    taken.reserve(later.size() + 1);
    // `session` is dereferenced, so it must not be null; only the first frame keeps the session
    // for a later reimport.
    Picture first = session->Convert(options);
    taken.push_back(DocPicture{std::move(first), ImportedSource{std::move(session), options}});
    for (Picture& frame : later) {
        Picture picture = std::move(frame);
        taken.push_back(DocPicture{picture, TextSource{picture, std::nullopt}});
    }
    // Frames that exist nowhere else (a paste) are unsaved work from the start.
    TakeOpenedSheet(std::move(taken), name, !name.empty());
}

ScreenPosition CPictomaDoc::ExportPosition(std::size_t index) const {
    // at() throws std::out_of_range for a bad index.
    const DocPicture& picture = m_pictures.at(index);
    // A position set for export wins, then the source's position, and otherwise the picture is
    // centred.
    if (picture.exportAt) return *picture.exportAt;
    const auto* text = std::get_if<TextSource>(&picture.origin);
    if (text && text->position) return *text->position;
    return CentredPosition(picture.pixels.width, picture.pixels.height);
}

std::string CPictomaDoc::SheetText(OutputForm form) const {
    std::vector<SheetPicture> sheet;
    sheet.reserve(m_pictures.size());
    for (std::size_t i = 0; i < m_pictures.size(); ++i)
        sheet.push_back({m_pictures[i].pixels, ExportPosition(i)});
    return MakeSheetText(form, sheet);
}

}  // namespace pictoma
