// The canvas selection of the editor's document: selecting, lifting, moving, turning and landing
// the selected pixels, and the clipboard commands on them.
#include <algorithm>

#include "PictomaDoc.h"
#include "SourceText.h"
#include "Transforms.h"

namespace pictoma {

namespace {

Rect Grown(const Rect& rect) {
    return {rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1};
}

// What to repaint for pixels changed in `area`: with the outline on the grid lines around them,
// so one pixel more each way, up to the one beyond each edge of the picture.
Rect AroundPixels(const Rect& area, const Picture& picture) {
    const Rect grown = Grown(area);
    return {std::max(grown.left, -1), std::max(grown.top, -1),
            std::min(grown.right, picture.width + 1), std::min(grown.bottom, picture.height + 1)};
}

}  // namespace

Rect CPictomaDoc::SelectionBounds() const {
    if (m_floating) return m_floating->Bounds();
    return m_selection.value_or(Rect{});
}

void CPictomaDoc::UpdateSelectionArea(Rect area) {
    // The outline runs on the grid lines around the selected pixels: one more pixel each way.
    if (!IsEmpty(area)) UpdateArea(m_current, AroundPixels(area, GetPicture()));
}

void CPictomaDoc::RefreshShown() {
    if (!m_floating) {
        m_shown = Picture();
        return;
    }
    m_shown = GetPicture();
    Land(m_shown, *m_floating);
}

void CPictomaDoc::Select(std::optional<Rect> rect) {
    LandFloating();
    const Rect before = SelectionBounds();
    m_selection.reset();
    if (rect) {
        const Rect in = ClipToPicture(*rect, {GetPicture().width, GetPicture().height});
        if (!IsEmpty(in)) m_selection = in;
    }
    if (before != SelectionBounds()) UpdateSelectionArea(Union(before, SelectionBounds()));
}

void CPictomaDoc::DropSelection() {
    m_selection.reset();
    m_floating.reset();
    m_shown = Picture();
}

void CPictomaDoc::LiftSelection(EditKind kind) {
    if (m_floating || !m_selection || !GetPicture().Consistent()) return;
    m_floating =
        FloatingPixels{CopyPixels(GetPicture(), *m_selection), std::nullopt,
                       PixelPoint{m_selection->left, m_selection->top}, *m_selection, kind};
    RefreshShown();
}

void CPictomaDoc::MoveSelection(int dx, int dy) {
    LiftSelection(EditKind::Move);
    if (!m_floating || (dx == 0 && dy == 0)) return;
    const Rect before = m_floating->Bounds();
    m_floating->at.x += dx;
    m_floating->at.y += dy;
    m_selection = m_floating->Bounds();
    RefreshShown();
    Rect area = Union(before, m_floating->Bounds());
    if (m_floating->liftedFrom) area = Union(area, *m_floating->liftedFrom);
    UpdateSelectionArea(area);
}

FloatingPixels CPictomaDoc::TakeFloating(Rect& area) {
    FloatingPixels floating = std::move(*m_floating);
    m_floating.reset();
    m_shown = Picture();
    area = floating.Bounds();
    if (floating.liftedFrom) area = Union(area, *floating.liftedFrom);
    return floating;
}

void CPictomaDoc::LandFloating() {
    if (!m_floating) return;
    Rect area;
    const FloatingPixels floating = TakeFloating(area);
    // What lies off the picture is cut away as the pixels land.
    Change(
        {floating.kind}, [&floating](Picture& picture) { Land(picture, floating); },
        AroundPixels(area, GetPicture()));
    const Rect in = ClipToPicture(floating.Bounds(), {GetPicture().width, GetPicture().height});
    m_selection = IsEmpty(in) ? std::nullopt : std::optional<Rect>(in);
}

void CPictomaDoc::CancelFloating() {
    if (!m_floating) return;
    Rect area;
    const FloatingPixels floating = TakeFloating(area);
    m_selection = floating.liftedFrom;
    UpdateSelectionArea(area);
}

void CPictomaDoc::FloatPixels(Picture pixels, std::optional<Picture> mask, PixelPoint at,
                              EditKind kind) {
    LandFloating();
    const Rect before = SelectionBounds();
    m_floating = FloatingPixels{std::move(pixels), std::move(mask), at, std::nullopt, kind};
    m_selection = m_floating->Bounds();
    RefreshShown();
    UpdateSelectionArea(Union(before, m_floating->Bounds()));
}

void CPictomaDoc::ReplaceFloating(Picture pixels, std::optional<Picture> mask, PixelPoint at) {
    if (!m_floating) return FloatPixels(std::move(pixels), std::move(mask), at, EditKind::Text);
    const Rect before = m_floating->Bounds();
    m_floating->pixels = std::move(pixels);
    m_floating->mask = std::move(mask);
    m_floating->at = at;
    m_selection = m_floating->Bounds();
    RefreshShown();
    UpdateSelectionArea(Union(before, m_floating->Bounds()));
}

void CPictomaDoc::TransformSelection(EditKind kind, Picture (*transform)(const Picture&)) {
    LiftSelection(kind);
    if (!m_floating) return;
    FloatingPixels& floating = *m_floating;
    const Rect before = floating.Bounds();
    const int oldWidth = floating.pixels.width, oldHeight = floating.pixels.height;
    floating.pixels = transform(floating.pixels);
    if (floating.mask) floating.mask = transform(*floating.mask);
    // Turned about its centre; a turn that reaches past the picture shows only what stays on it.
    floating.at.x += (oldWidth - floating.pixels.width) / 2;
    floating.at.y += (oldHeight - floating.pixels.height) / 2;
    m_selection = floating.Bounds();
    RefreshShown();
    Rect area = Union(before, floating.Bounds());
    if (floating.liftedFrom) area = Union(area, *floating.liftedFrom);
    UpdateSelectionArea(area);
}

void CPictomaDoc::OnEditSelectAll() {
    Select(Rect{0, 0, GetPicture().width, GetPicture().height});
}

void CPictomaDoc::OnEditDeselect() {
    Select(std::nullopt);
}

void CPictomaDoc::OnEditCut() {
    if (!m_selection) return;  // without a selection Cut has nothing to take
    const Picture part = m_floating ? m_floating->pixels : CopyPixels(GetPicture(), *m_selection);
    if (!part.Consistent()) return;
    m_host.CopyToClipboard(part, MakeSaveTextC(part));
    ClearSelection(EditKind::Cut);
}

void CPictomaDoc::OnEditDelete() {
    ClearSelection(EditKind::Delete);
}

void CPictomaDoc::ClearSelection(EditKind kind) {
    if (!m_selection) return;
    if (!m_floating) {
        const Rect area = *m_selection;
        Change(
            {kind}, [&](Picture& p) { ClearPixels(p, area); }, AroundPixels(area, GetPicture()));
        return;
    }
    // The floating pixels go; where they were lifted from stays white (one step), and pasted or
    // typed pixels simply go (nothing was written yet).
    const FloatingPixels floating = std::move(*m_floating);
    DropSelection();
    if (!floating.liftedFrom) {
        UpdateSelectionArea(floating.Bounds());
        return;
    }
    Change(
        {kind}, [&](Picture& p) { ClearPixels(p, *floating.liftedFrom); },
        AroundPixels(Union(*floating.liftedFrom, floating.Bounds()), GetPicture()));
}

}  // namespace pictoma
