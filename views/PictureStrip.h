#pragma once
// The strip of thumbnails of a document's pictures: one small image a picture, in order, the
// current one selected. A click shows that picture, a drag moves it to another place, and the
// context menu adds, copies, deletes and moves pictures. A view of the document, so it follows
// every change (a sheet's steps, edits, undo).

#include <QListWidget>

#include "Document.h"
#include "mono.h"

class QAction;

namespace pictoma {

class CPictomaDoc;

class CPictureStrip : public QListWidget, public ViewBase {
    Q_OBJECT
public:
    // The strip attaches itself to `doc`, which must outlive it.
    explicit CPictureStrip(CPictomaDoc& doc, QWidget* parent = nullptr);
    ~CPictureStrip() override;

    void OnUpdate(ViewBase* sender, long hint) override;
    void InvalidateRect(const Rect& rect, bool erase) override;
    void OnUpdateArea(std::size_t picture, const Rect& area) override;
    void SetFocus() override;

    // The context menu's commands, enabled for the current picture (for a menu bar too).
    QAction* NewPictureAction() const { return m_new; }
    QAction* DuplicateAction() const { return m_duplicate; }
    QAction* DeleteAction() const { return m_delete; }
    QAction* MoveUpAction() const { return m_up; }
    QAction* MoveDownAction() const { return m_down; }

    // What a drop of the current picture on row `row` does: moves it there (one undo step).
    // False when it stays where it is.
    bool DropAt(int row);

    // The side of a thumbnail's square, in pixels.
    static constexpr int kThumbnailSide = 64;
    // A picture as a thumbnail: black on white, scaled down to fit the square (never up past
    // twice its size), so that a picture of the screen's size stays legible.
    static QImage Thumbnail(const Picture& picture);

protected:
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Thumbnails held back while the strip was hidden are made as it shows.
    void showEvent(QShowEvent* event) override;

private:
    // Makes the items again from the document's pictures and selects the current one.
    void Rebuild();
    void UpdateActions();
    // Makes every thumbnail again from the document's pictures.
    void UpdateThumbnails();

    CPictomaDoc& m_doc;
    bool m_rebuilding = false;      // selection changes made here are not the user's
    bool m_thumbnailsStale = true;  // the thumbnails wait for the strip to show
    QAction* m_new = nullptr;
    QAction* m_duplicate = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_up = nullptr;
    QAction* m_down = nullptr;
};

}  // namespace pictoma
