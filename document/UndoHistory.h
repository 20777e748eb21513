#pragma once
// The document's undo history: for every change, its kind and the state it replaced (the picture
// and the threshold). Bounded in steps and bytes; the oldest steps go first. It also knows where
// the picture was last saved, so that undoing back to that state makes the picture clean again
// and redoing past it makes it changed again.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include "mono.h"

namespace pictoma {

// What a change to the picture is. The Qt layer names each for Undo and Redo.
enum class EditKind {
    PenStroke,
    RubberStroke,
    Line,
    Rectangle,
    Fill,
    Invert,
    Rotate,  // a quarter or half turn
    Flip,    // mirrored left to right or top to bottom
    Scroll,  // moved by whole pixels, wrapping round
    Move,    // the selection's pixels moved (or turned, mirrored) and landed
    Cut,     // the selection copied and cleared
    Delete,  // the selection cleared to white
    Paste,   // a clipboard picture landed on the picture
    Text,    // typed text landed on the picture
    Crop,
    Resize,
    Threshold,  // the picture converted again from its source at another threshold
    Reimport,   // an imported picture converted again with other import options
    Reset,
    // The sheet: a picture added (blank or a copy), deleted or moved to another place.
    NewPicture,
    DuplicatePicture,
    DeletePicture,
    MovePicture,
};

// True for the changes of the sheet's pictures rather than of one picture's pixels: their undo
// steps hold every picture.
constexpr bool ChangesSheet(EditKind kind) {
    return kind == EditKind::NewPicture || kind == EditKind::DuplicatePicture ||
           kind == EditKind::DeletePicture || kind == EditKind::MovePicture;
}

// Every picture of a document with the one shown: what a step of the sheet gives back. The
// document defines it.
struct SheetSnapshot;

// True for the changes that take the picture from its source again (the bitmap file, the
// decoded picture, the source text): the picture they leave can be had again at any time, so it
// holds no work that a question must protect.
constexpr bool TakesFromSource(EditKind kind) {
    return kind == EditKind::Threshold || kind == EditKind::Reimport || kind == EditKind::Reset;
}

// One state of the picture: what an undo step gives back.
struct DocState {
    Picture picture;
    int threshold = 0;
    bool fromSource = false;  // the picture is exactly what its source gives
    // Which picture of the document it is (0 for a document of one picture).
    std::size_t index = 0;
    // A step of the sheet (ChangesSheet): every picture, and the bytes they hold; `picture` is
    // then unused.
    std::shared_ptr<const SheetSnapshot> sheet = nullptr;
    std::size_t sheetBytes = 0;
};

class UndoHistory {
public:
    static constexpr std::size_t kMaxSteps = 200;
    static constexpr std::size_t kMaxBytes = 64u * 1024 * 1024;

    // Records a change of `kind` that replaced `before`; the redo steps are dropped.
    void Record(EditKind kind, DocState before);
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The kinds of the steps Undo and Redo would take back or do again; only when CanUndo(),
    // CanRedo().
    EditKind UndoKind() const { return m_undo.back().kind; }
    EditKind RedoKind() const { return m_redo.back().kind; }
    // The states Undo and Redo would give back; only when CanUndo(), CanRedo().
    const DocState& UndoState() const { return m_undo.back().state; }
    const DocState& RedoState() const { return m_redo.back().state; }
    // Takes the last step back: returns the state to restore, and keeps `current` for Redo.
    // Only when CanUndo().
    DocState Undo(DocState current);
    // Does the last undone step again: returns the state to restore, keeps `current` for Undo.
    // Only when CanRedo().
    DocState Redo(DocState current);
    // Forgets every step; the state now is the saved one when `saved`, else no state is.
    void Clear(bool saved = true);

    // The state now is the one that was saved.
    void MarkSaved() { m_saved = m_position; }
    // True while the state now is the saved one (undone or redone back to it included).
    bool AtSaved() const { return m_saved && *m_saved == m_position; }

    std::size_t Steps() const { return m_undo.size() + m_redo.size(); }
    std::size_t Bytes() const { return m_bytes; }

private:
    struct Step {
        EditKind kind;
        DocState state;
    };
    // Takes the last step of `from` back, keeping `current` as the last step of `to`.
    DocState Move(std::deque<Step>& from, std::deque<Step>& to, DocState current);
    // Drops the oldest steps (undo first, then the farthest redo) until the bounds hold.
    void Trim();

    std::deque<Step> m_undo;  // oldest first
    std::deque<Step> m_redo;  // the next redo last
    std::size_t m_bytes = 0;
    // How many steps are done since the history began (undo counts down, redo up), and that
    // count at the saved state; none once the saved state can no longer be reached.
    long long m_position = 0;
    std::optional<long long> m_saved = 0;
};

}  // namespace pictoma
