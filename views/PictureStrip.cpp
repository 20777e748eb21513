/*
 * Shows each picture of the document as a thumbnail in a single vertical column, attached to the
 * document as a view so that every document update rebuilds the items. Choosing a row makes that
 * picture the document's current one, except while Rebuild itself sets the selection. Thumbnails
 * are made only while the strip is visible; otherwise they are marked stale and made on the next
 * show. Drops and context-menu commands only call the document, and the items change when its
 * update comes back.
 */
#include "PictureStrip.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "PictomaDoc.h"

namespace pictoma {

// Example: a 128 x 64 picture gives scale min(2, 0.5, 1) = 0.5, so a 64 x 32 image at (0, 16); a
// 16 x 8 picture is capped at 2, giving 32 x 16.
QImage CPictureStrip::Thumbnail(const Picture& picture) {
    const int side = kThumbnailSide;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(0xE0, 0xE0, 0xE0));
    // An empty or inconsistent picture gives just the grey square.
    if (picture.width <= 0 || picture.height <= 0 || !picture.Consistent()) return image;
    // One-bit rows as the picture holds them (leftmost pixel in the high bit, set = black).
    QImage mono(picture.width, picture.height, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const int bpr = picture.BytesPerRow();
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.bytes.data() + std::size_t(y) * std::size_t(bpr), bpr,
                    mono.scanLine(y));
    const double scale =
        std::min({2.0, double(side) / picture.width, double(side) / picture.height});
    // At least one pixel each way, so a very thin picture still shows.
    const QSize size(std::max(1, int(picture.width * scale)),
                     std::max(1, int(picture.height * scale)));
    QPainter painter(&image);
    const QRect target((side - size.width()) / 2, (side - size.height()) / 2, size.width(),
                       size.height());
    painter.drawImage(target, mono);
    return image;
}

CPictureStrip::CPictureStrip(CPictomaDoc& doc, QWidget* parent) : QListWidget(parent), m_doc(doc) {
    setObjectName(QStringLiteral("pictureStrip"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Snap);
    setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    setSpacing(4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedWidth(kThumbnailSide + 2 * 4 + 2 * frameWidth() + 24);

    m_new = new QAction(tr("&New Picture..."), this);
    m_duplicate = new QAction(tr("&Duplicate Picture"), this);
    m_delete = new QAction(tr("De&lete Picture"), this);
    m_up = new QAction(tr("Move &Up"), this);
    m_down = new QAction(tr("Move Do&wn"), this);
    connect(m_new, &QAction::triggered, this, [this] { m_doc.NewPicture(); });
    connect(m_duplicate, &QAction::triggered, this, [this] { m_doc.DuplicatePicture(); });
    connect(m_delete, &QAction::triggered, this, [this] { m_doc.DeletePicture(); });
    connect(m_up, &QAction::triggered, this, [this] { m_doc.MovePictureUp(); });
    connect(m_down, &QAction::triggered, this, [this] { m_doc.MovePictureDown(); });

    // m_rebuilding keeps Rebuild's own setCurrentRow from going back to the document; row is -1
    // when the list has no current row.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_rebuilding && row >= 0) m_doc.SetCurrentPicture(std::size_t(row));
    });
    // Attached before the first Rebuild, so the strip gets every update from then on.
    m_doc.AddView(*this);
    Rebuild();
}

CPictureStrip::~CPictureStrip() {
    // Detaches only while still attached to a document.
    if (GetDocument()) m_doc.RemoveView(*this);
}

void CPictureStrip::OnUpdate(ViewBase*, long) {
    Rebuild();
}

void CPictureStrip::InvalidateRect(const Rect&, bool) {
    viewport()->update();
}

void CPictureStrip::OnUpdateArea(std::size_t picture, const Rect&) {
    // A stroke's pixels: only that picture's thumbnail is made again, and none while the strip
    // is hidden (a document of one picture), where every mouse move would make one for nothing.
    if (picture >= m_doc.Pictures().size() || int(picture) >= count()) return;
    if (!isVisible()) {
        m_thumbnailsStale = true;
        return;
    }
    item(int(picture))
        ->setIcon(QIcon(QPixmap::fromImage(Thumbnail(m_doc.Pictures()[picture].pixels))));
}

void CPictureStrip::showEvent(QShowEvent* event) {
    if (m_thumbnailsStale) UpdateThumbnails();
    QListWidget::showEvent(event);
}

void CPictureStrip::UpdateThumbnails() {
    const std::vector<DocPicture>& pictures = m_doc.Pictures();
    for (int i = 0; i < count() && std::size_t(i) < pictures.size(); ++i)
        item(i)->setIcon(QIcon(QPixmap::fromImage(Thumbnail(pictures[std::size_t(i)].pixels))));
    m_thumbnailsStale = false;
}

void CPictureStrip::SetFocus() {
    setFocus();
}

void CPictureStrip::Rebuild() {
    m_rebuilding = true;
    const std::vector<DocPicture>& pictures = m_doc.Pictures();
    // Existing items are reused and only the surplus is deleted, so a rebuild does not recreate
    // the whole list.
    while (count() > int(pictures.size()))
        delete takeItem(count() - 1);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        QListWidgetItem* entry = i < std::size_t(count()) ? item(int(i)) : nullptr;
        if (!entry) {
            entry = new QListWidgetItem(this);
            entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        }
        const Picture& p = pictures[i].pixels;
        // Rows are shown numbered from 1.
        entry->setText(QString::number(i + 1));
        entry->setToolTip(tr("Picture %1: %2 x %3").arg(i + 1).arg(p.width).arg(p.height));
    }
    if (isVisible())
        UpdateThumbnails();
    else
        m_thumbnailsStale = true;
    // Runs while m_rebuilding is still set, so it does not change the document's current picture.
    setCurrentRow(int(m_doc.CurrentPicture()));
    m_rebuilding = false;
    UpdateActions();
}

void CPictureStrip::UpdateActions() {
    // Example: with 3 pictures and the current one at index 2, Delete and Up are enabled and Down
    // is not (3 < 3 is false).
    const std::size_t n = m_doc.Pictures().size(), current = m_doc.CurrentPicture();
    m_delete->setEnabled(n > 1);
    m_up->setEnabled(current > 0);
    m_down->setEnabled(current + 1 < n);
}

void CPictureStrip::dropEvent(QDropEvent* event) {
    // The document moves the picture (one undo step); the items follow from its update, so the
    // list never moves an item on its own.
    const QModelIndex at = indexAt(event->position().toPoint());
    // Ignoring the drop action stops the list from moving the item itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // A drop below the last item counts as a drop on the last row.
    DropAt(at.isValid() ? at.row() : count() - 1);
}

bool CPictureStrip::DropAt(int row) {
    const int from = currentRow();
    // Without a current row, with a negative target or with the same row, nothing moves.
    if (from < 0 || row < 0 || from == row) return false;
    return m_doc.MovePicture(std::size_t(from), std::size_t(row));
}

void CPictureStrip::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex at = indexAt(event->pos());
    // Right-clicking another picture makes it current first, so the menu's commands act on that
    // picture.
    if (at.isValid() && at.row() != currentRow()) m_doc.SetCurrentPicture(std::size_t(at.row()));
    // The enabled state is worked out again for the current picture before the menu shows.
    UpdateActions();
    QMenu menu(this);
    menu.addAction(m_new);
    menu.addAction(m_duplicate);
    menu.addAction(m_delete);
    menu.addSeparator();
    menu.addAction(m_up);
    menu.addAction(m_down);
    menu.exec(event->globalPos());
}

}  // namespace pictoma
