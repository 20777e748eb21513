/*
 * Keeps a running byte count that follows each step as it enters or leaves either deque. Record,
 * Move and Trim all adjust the count in place rather than summing the steps again.
 */
#include "UndoHistory.h"

#include <utility>

namespace pictoma {

namespace {

std::size_t SizeOf(const DocState& s) {
    return s.picture.bytes.size() + s.sheetBytes;
}

}  // namespace

void UndoHistory::Record(EditKind kind, DocState before) {
    for (const Step& s : m_redo)
        m_bytes -= SizeOf(s.state);
    m_redo.clear();
    // A saved state among the dropped redo steps can no longer be reached.
    if (m_saved && *m_saved > m_position) m_saved.reset();
    ++m_position;
    m_bytes += SizeOf(before);
    m_undo.push_back({kind, std::move(before)});
    Trim();
}

DocState UndoHistory::Undo(DocState current) {
    --m_position;
    return Move(m_undo, m_redo, std::move(current));
}

DocState UndoHistory::Redo(DocState current) {
    ++m_position;
    return Move(m_redo, m_undo, std::move(current));
}

DocState UndoHistory::Move(std::deque<Step>& from, std::deque<Step>& to, DocState current) {
    Step step = std::move(from.back());
    from.pop_back();
    // The outgoing step's bytes are swapped for `current`'s, because `current` now takes its place
    // in the other deque.
    m_bytes += SizeOf(current);
    m_bytes -= SizeOf(step.state);
    DocState restore = std::move(step.state);
    to.push_back({step.kind, std::move(current)});
    Trim();
    return restore;
}

void UndoHistory::Clear(bool saved) {
    m_undo.clear();
    m_redo.clear();
    m_bytes = 0;
    m_position = 0;
    m_saved = saved ? std::optional<long long>(0) : std::nullopt;
}

void UndoHistory::Trim() {
    while (Steps() > kMaxSteps || m_bytes > kMaxBytes) {
        // The front of the redo deque is the step farthest from now, so it goes before nearer
        // ones.
        std::deque<Step>& from = m_undo.empty() ? m_redo : m_undo;
        if (from.empty()) break;
        m_bytes -= SizeOf(from.front().state);
        from.pop_front();
    }
}

}  // namespace pictoma
