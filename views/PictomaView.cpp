#include "PictomaView.h"

#include <algorithm>
#include <iterator>
#include <string>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWheelEvent>

#include "Crop.h"
#include "MessageBoxQt.h"
#include "ToolCursors.h"
#include "ViewDrawing.h"
#include "ViewGeometry.h"

namespace pictoma {

namespace {

bool RunPrintDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paintPages,
                     QWidget* parent) {
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paintPages);
    dialog.exec();
}

}  // namespace

CPictomaView::CPictomaView(CPictomaDoc& doc, QWidget* parent)
    : QWidget(parent),
      m_nCellSize(geometry::CELL_SIZE),
      m_penCursor(PenCursor()),
      m_rubberCursor(RubberCursor()) {
    // The paint routine fills what it repaints, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    SetPrintDialogs({}, {});

    AddUpdateRule(cmd::kIndicatorPane, &CPictomaView::OnUpdateIndicator);
    AddCommand(cmd::kFilePrint, &CPictomaView::OnFilePrint);
    AddCommand(cmd::kFilePrintDirect, &CPictomaView::OnFilePrintDirect);
    AddCommand(cmd::kFilePrintPreview, &CPictomaView::OnFilePrintPreview);
    // Crop from the canvas takes its selection.
    AddCommand(cmd::kEditCrop, [this] {
        if (CPictomaDoc* d = Doc()) CropToSelection(*d);
    });
    AddUpdateRule(cmd::kEditCrop, [this](CommandUi& ui) {
        const CPictomaDoc* d = Doc();
        ui.enabled = d && d->Selection();
    });
    doc.AddView(*this);
}

CPictomaView::~CPictomaView() {
    if (DocumentBase* doc = GetDocument()) doc->RemoveView(*this);
}

CPictomaDoc* CPictomaView::Doc() const {
    return dynamic_cast<CPictomaDoc*>(GetDocument());
}

bool CPictomaView::Fits() const {
    return !TooLargeForScreen(m_nWidth, m_nHeight);
}

bool CPictomaView::OverPicture() const {
    return Fits() && m_nCurX >= 0 && m_nCurX < m_nWidth && m_nCurY >= 0 && m_nCurY < m_nHeight;
}

void CPictomaView::TakeDocument() {
    CPictomaDoc* doc = Doc();
    m_nWidth = doc ? doc->GetPicture().width : 0;
    m_nHeight = doc ? doc->GetPicture().height : 0;
    // A mouse grab stays until the button comes up, but it no longer draws.
    if (m_bDrawing && doc && (doc->Tool() == DrawTool::Pen || doc->Tool() == DrawTool::Rubber))
        doc->EndStroke();
    m_bDrawing = false;
    m_drag = Drag::None;
    UpdateExtent();
}

void CPictomaView::OnInitialUpdate() {
    ViewBase::OnInitialUpdate();
    TakeDocument();
}

void CPictomaView::OnUpdate(ViewBase*, long) {
    TakeDocument();
    update();
}

Rect CPictomaView::PixelArea(int x, int y) const {
    // The square the pixel is drawn as, at the current zoom (at the normal size, the default).
    return geometry::CanvasScale{m_nCellSize}.Square(x, y);
}

bool CPictomaView::InsideSelection(const CPictomaDoc& doc) const {
    const Rect s = doc.Floating() ? doc.Floating()->Bounds() : doc.Selection().value_or(Rect{});
    return m_nCurX >= s.left && m_nCurX < s.right && m_nCurY >= s.top && m_nCurY < s.bottom;
}

PixelPoint CPictomaView::VisibleTopLeft() const {
    const QRect visible = visibleRegion().boundingRect();
    const geometry::CanvasScale scale{m_nCellSize};
    if (visible.isEmpty()) return {0, 0};
    return {
        std::clamp(scale.PixelAt(visible.left() + m_nCellSize - 1), 0, std::max(m_nWidth - 1, 0)),
        std::clamp(scale.PixelAt(visible.top() + m_nCellSize - 1), 0, std::max(m_nHeight - 1, 0))};
}

bool CropToSelection(CPictomaDoc& doc) {
    if (!doc.Selection()) return false;
    const Rect s = *doc.Selection();
    Picture picture = doc.ShownPicture();
    doc.MarkEdited();
    if (!CropToPixels(picture, {s.left, s.top}, {s.right, s.bottom})) return false;
    return doc.ReplacePicture(std::move(picture), EditKind::Crop);
}

const Picture* CPictomaView::Pixels() const {
    const CPictomaDoc* doc = Doc();
    // The picture as shown: pixels floating above it included.
    return doc ? &doc->ShownPicture() : nullptr;
}

void CPictomaView::keyPressEvent(QKeyEvent* event) {
    CPictomaDoc* doc = Doc();
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!doc || held) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_typing && TypeKey(*event)) {
        event->accept();
        return;
    }
    const int step = event->modifiers() & Qt::ShiftModifier ? 8 : 1;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Arrows nudge the selection (Shift: by 8); without one the scroll area scrolls.
            if (!doc->Selection()) {
                QWidget::keyPressEvent(event);
                return;
            }
            doc->MoveSelection(event->key() == Qt::Key_Left    ? -step
                               : event->key() == Qt::Key_Right ? step
                                                               : 0,
                               event->key() == Qt::Key_Up     ? -step
                               : event->key() == Qt::Key_Down ? step
                                                              : 0);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            doc->LandFloating();
            break;
        case Qt::Key_Escape:
            doc->OnEditDeselect();
            break;
        case Qt::Key_S:
            doc->OnToolSelect();
            break;
        case Qt::Key_T:
            doc->OnToolText();
            break;
        case Qt::Key_P:
            doc->OnToolPen();
            break;
        case Qt::Key_E:
            doc->OnToolRubber();
            break;
        case Qt::Key_L:
            doc->OnToolLine();
            break;
        case Qt::Key_R:
            doc->OnToolRectangle();
            break;
        case Qt::Key_F:
            doc->OnToolFill();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void CPictomaView::OnUpdateArea(std::size_t picture, const Rect& area) {
    const CPictomaDoc* doc = Doc();
    if (!doc || picture != doc->CurrentPicture()) return;
    InvalidateRect(AreaOfPixels(area, [this](int x, int y) { return PixelArea(x, y); }), false);
}

void CPictomaView::InvalidateRect(const Rect& rect, bool) {
    update(ToQRect(rect));
}

void CPictomaView::SetCellSize(int cell) {
    if (std::find(std::begin(geometry::kCanvasCellSizes), std::end(geometry::kCanvasCellSizes),
                  cell) == std::end(geometry::kCanvasCellSizes))
        cell = geometry::CELL_SIZE;
    if (cell == m_nCellSize) return;
    m_nCellSize = cell;
    UpdateExtent();
    update();
    if (m_zoomChanged) m_zoomChanged(cell);
}

void CPictomaView::SetGridShown(bool shown) {
    if (shown == m_gridShown) return;
    m_gridShown = shown;
    update();
}

void CPictomaView::ZoomToFit(QSize available) {
    int best = geometry::kCanvasCellSizes[0];
    for (int cell : geometry::kCanvasCellSizes) {
        const geometry::CanvasScale scale{cell};
        if (scale.Extent(m_nWidth) <= available.width() &&
            scale.Extent(m_nHeight) <= available.height())
            best = cell;
    }
    SetCellSize(best);
}

void CPictomaView::ZoomIn() {
    for (int cell : geometry::kCanvasCellSizes)
        if (cell > m_nCellSize) return SetCellSize(cell);
}

void CPictomaView::ZoomOut() {
    int smaller = geometry::kCanvasCellSizes[0];
    for (int cell : geometry::kCanvasCellSizes)
        if (cell < m_nCellSize) smaller = cell;
    SetCellSize(smaller);
}

void CPictomaView::UpdateExtent() {
    const geometry::CanvasScale scale{m_nCellSize};
    if (Fits() && Pixels())
        setMinimumSize(scale.Extent(m_nWidth), scale.Extent(m_nHeight));
    else
        setMinimumSize(0, 0);
}

void CPictomaView::SetFocus() {
    setFocus(Qt::OtherFocusReason);
}

void CPictomaView::OnDraw(QPainter& dc) const {
    DrawOn(dc, geometry::CELL_SIZE);
}

void CPictomaView::DrawOn(QPainter& dc, int cell) const {
    if (!Pixels() || !GetDocument() || !Fits()) return;
    const geometry::CanvasScale scale{cell};
    const int c = cell;
    const int w = m_nWidth, h = m_nHeight;

    // The white background with its red frame.
    DrawRectangle(dc, scale.Frame(w, h), QPen(Qt::red, 0, Qt::SolidLine));

    // The grid: lines end one unit short of their end point, as line drawing does.
    if (m_gridShown) {
        for (int i = 0; i <= h; ++i)
            dc.fillRect(scale.GridOrigin(), scale.GridLine(i), c * w, 1, Qt::black);
        for (int i = 0; i <= w; ++i)
            dc.fillRect(scale.GridLine(i), scale.GridOrigin(), 1, c * h, Qt::black);
    }

    // The black pixels; white ones show the frame's fill. Without the grid a pixel fills its cell.
    const Picture& picture = *Pixels();
    const auto square = [&](int x, int y) {
        return m_gridShown ? ToQRect(scale.Square(x, y))
                           : QRect(scale.GridLine(x), scale.GridLine(y), c, c);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (picture.Black(x, y)) dc.fillRect(square(x, y), Qt::black);
        }
    }

    // The selection's outline on the grid lines around it, dashed black on white so that it shows
    // on both colours, at every zoom; floating pixels that reach past the picture show their whole
    // outline but only the pixels on the picture.
    const CPictomaDoc* doc = Doc();
    if (doc && doc->Selection()) {
        const Rect s = doc->Floating() ? doc->Floating()->Bounds() : *doc->Selection();
        const QRect outline(QPoint(scale.GridLine(s.left), scale.GridLine(s.top)),
                            QPoint(scale.GridLine(s.right), scale.GridLine(s.bottom)));
        dc.save();
        dc.setBrush(Qt::NoBrush);
        dc.setPen(QPen(Qt::white, 0));
        dc.drawRect(outline);
        QPen dashes(Qt::black, 0);
        dashes.setDashPattern({3, 3});
        dc.setPen(dashes);
        dc.drawRect(outline);
        dc.restore();
    }

    // The line or rectangle being dragged, in grey (or light grey where it would draw white).
    if (!m_bDrawing || !doc ||
        (doc->Tool() != DrawTool::Line && doc->Tool() != DrawTool::Rectangle))
        return;
    const PixelPoint end{m_nCurX, m_nCurY};
    const std::vector<PixelPoint> band = doc->Tool() == DrawTool::Line
                                             ? LinePixels(m_dragStart, end)
                                             : RectanglePixels(m_dragStart, end);
    const QColor colour = m_bDrawBlack ? QColor(96, 96, 96) : QColor(200, 200, 200);
    for (const PixelPoint p : band)
        if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h) dc.fillRect(square(p.x, p.y), colour);
}

void CPictomaView::MapPoint(QPoint point) {
    // The canvas never scrolls, so window and view coordinates agree.
    const geometry::CanvasScale scale{m_nCellSize};
    m_nCurX = scale.PixelAt(point.x());
    m_nCurY = scale.PixelAt(point.y());
}

void CPictomaView::ButtonDown(QPoint point, bool black) {
    CPictomaDoc* doc = Doc();
    MapPoint(point);
    OnSetCursor();
    if (!doc || !Pixels() || !Fits()) return;
    const PixelPoint at{m_nCurX, m_nCurY};
    switch (doc->Tool()) {
        case DrawTool::Pen:
        case DrawTool::Rubber:
            // The pen draws black with the left button and white with the right one, as the
            // other tools do; the rubber draws white, with the left button only.
            if (!black && !doc->IsPen()) return;
            m_bDrawing = true;
            doc->BeginStroke(doc->IsPen() && black);
            doc->StrokeTo(at.x, at.y);
            break;
        case DrawTool::Line:
        case DrawTool::Rectangle:
            m_bDrawing = true;
            m_bDrawBlack = black;
            m_dragStart = at;
            update();
            break;
        case DrawTool::Fill:
            doc->FillAt(at, black);
            break;
        case DrawTool::Select:
            if (black) StartSelectDrag(*doc, at);
            break;
        case DrawTool::Text:
            StartTyping(*doc, at, black);
            break;
    }
}

void CPictomaView::StartSelectDrag(CPictomaDoc& doc, PixelPoint at) {
    const Rect selected =
        doc.Floating() ? doc.Floating()->Bounds() : doc.Selection().value_or(Rect{});
    m_bDrawing = true;
    m_dragStart = at;
    if (at.x >= selected.left && at.x < selected.right && at.y >= selected.top &&
        at.y < selected.bottom) {
        // Inside the selection: its pixels follow the mouse.
        m_drag = Drag::Moving;
        return;
    }
    // Outside: what floats lands, and a new selection starts here once the mouse moves.
    doc.OnEditDeselect();
    m_drag = Drag::Selecting;
    const Picture& picture = doc.GetPicture();
    m_dragStart = {std::clamp(at.x, 0, picture.width - 1), std::clamp(at.y, 0, picture.height - 1)};
}

void CPictomaView::DragSelection(CPictomaDoc& doc, PixelPoint at) {
    if (m_drag == Drag::Moving) {
        doc.MoveSelection(at.x - m_dragStart.x, at.y - m_dragStart.y);
        m_dragStart = at;
        return;
    }
    const Picture& picture = doc.GetPicture();
    const PixelPoint end{std::clamp(at.x, 0, picture.width - 1),
                         std::clamp(at.y, 0, picture.height - 1)};
    if (end == m_dragStart && !doc.Selection()) return;  // not dragged yet: a click selects nothing
    doc.Select(RectOfPixels(m_dragStart, end));
}

void CPictomaView::ButtonUp() {
    CPictomaDoc* doc = Doc();
    if (!m_bDrawing || !doc) {
        m_bDrawing = false;
        return;
    }
    m_bDrawing = false;
    if (m_drag != Drag::None) {
        m_drag = Drag::None;
        return;  // the selection stays, its moved pixels float until they land
    }
    const PixelPoint end{m_nCurX, m_nCurY};
    if (doc->Tool() == DrawTool::Line)
        doc->DrawLine(m_dragStart, end, m_bDrawBlack);
    else if (doc->Tool() == DrawTool::Rectangle)
        doc->DrawRectangle(m_dragStart, end, m_bDrawBlack);
    else
        doc->EndStroke();
    // The dragged line or rectangle's preview goes; a stroke repainted its pixels as it went.
    if (doc->Tool() == DrawTool::Line || doc->Tool() == DrawTool::Rectangle) update();
}

void CPictomaView::OnLButtonDown(QPoint point) {
    ButtonDown(point, true);
}

void CPictomaView::OnRButtonDown(QPoint point) {
    ButtonDown(point, false);
}

void CPictomaView::OnMouseMove(QPoint point) {
    MapPoint(point);
    if (CPictomaDoc* doc = Doc(); m_bDrawing && doc) {
        // A stroke goes on from the last point; a line or rectangle shows where it would go.
        if (m_drag != Drag::None)
            DragSelection(*doc, {m_nCurX, m_nCurY});
        else if (doc->Tool() == DrawTool::Pen || doc->Tool() == DrawTool::Rubber)
            doc->StrokeTo(m_nCurX, m_nCurY);
        else
            update();
    }
    OnSetCursor();
}

void CPictomaView::OnLButtonUp() {
    ButtonUp();
}

void CPictomaView::OnRButtonUp() {
    ButtonUp();
}

void CPictomaView::OnSetCursor() {
    const CPictomaDoc* doc = Doc();
    if (!doc || !OverPicture())
        unsetCursor();
    else if (doc->Tool() == DrawTool::Pen || doc->Tool() == DrawTool::Rubber)
        setCursor(doc->IsPen() ? m_penCursor : m_rubberCursor);
    else if (doc->Tool() == DrawTool::Text)
        setCursor(Qt::IBeamCursor);
    else if (doc->Tool() == DrawTool::Select && doc->Selection() && InsideSelection(*doc))
        setCursor(Qt::SizeAllCursor);
    else
        setCursor(Qt::CrossCursor);
}

void CPictomaView::OnUpdateIndicator(CommandUi& ui) {
    ui.enabled = true;
    const CPictomaDoc* doc = Doc();
    if (m_drag == Drag::Selecting && doc && doc->Selection()) {
        // While a selection is dragged, its size, as the preview's band tells its own.
        const Rect s = *doc->Selection();
        ui.text = "Select: Width=" + std::to_string(s.right - s.left) +
                  ",Height=" + std::to_string(s.bottom - s.top);
        return;
    }
    ui.text = OverPicture() ? "X=" + std::to_string(m_nCurX) + " , y=" + std::to_string(m_nCurY)
                            : std::string(kDisableOperation);
}

void CPictomaView::paintEvent(QPaintEvent* event) {
    QPainter dc(this);
    dc.fillRect(event->rect(), Qt::white);
    DrawOn(dc, m_nCellSize);
}

void CPictomaView::mousePressEvent(QMouseEvent* event) {
    // Qt keeps the mouse grabbed by the pressed widget until the last button comes up, so the
    // release reaches the canvas even outside it.
    if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint());
    if (event->button() == Qt::RightButton) OnRButtonDown(event->position().toPoint());
}

void CPictomaView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the scroll area scrolls
        return;
    }
    if (event->angleDelta().y() > 0) ZoomIn();
    if (event->angleDelta().y() < 0) ZoomOut();
    event->accept();
}

void CPictomaView::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint());
}

void CPictomaView::mouseReleaseEvent(QMouseEvent* event) {
    // A line or rectangle ends where the button comes up, moved there or not.
    MapPoint(event->position().toPoint());
    if (event->button() == Qt::LeftButton) OnLButtonUp();
    if (event->button() == Qt::RightButton) OnRButtonUp();
}

void CPictomaView::SetPrintDialogs(PrintDialogRunner dialog, PrintPreviewRunner preview) {
    m_printDialog =
        dialog ? std::move(dialog)
               : PrintDialogRunner([this](QPrinter& p) { return RunPrintDialog(p, this); });
    m_printPreview =
        preview ? std::move(preview) : PrintPreviewRunner([this](QPrinter& p, const auto& paint) {
            RunPrintPreview(p, paint, this);
        });
}

bool CPictomaView::PrintPage(QPrinter& printer) {
    QPainter dc;
    if (!dc.begin(&printer)) {
        QtMessageSink(this).Message("The picture could not be printed: the printer did not start.",
                                    MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    // The printer's own coordinates: one view unit is one printer dot.
    OnDraw(dc);
    return dc.end();
}

void CPictomaView::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    if (m_printDialog(printer)) PrintPage(printer);
}

void CPictomaView::OnFilePrintDirect() {
    QPrinter printer(QPrinter::HighResolution);
    PrintPage(printer);
}

void CPictomaView::OnFilePrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    m_printPreview(printer, [this](QPrinter* p) {
        if (p) PrintPage(*p);
    });
}

void CPictomaView::SetTextFont(const TextFont& font) {
    m_textFont = font;
    if (CPictomaDoc* doc = Doc(); doc && TextFloats(*doc)) ShowText(*doc);
}

bool CPictomaView::TextFloats(const CPictomaDoc& doc) const {
    return m_typing && doc.Floating() && doc.Floating()->kind == EditKind::Text;
}

void CPictomaView::StartTyping(CPictomaDoc& doc, PixelPoint at, bool black) {
    // A click lands the text typed before and starts a new one here.
    doc.OnEditDeselect();
    m_typing = true;
    m_text.clear();
    m_textAt = at;
    m_textBlack = black;
    SetFocus();
}

bool CPictomaView::TypeKey(const QKeyEvent& event) {
    CPictomaDoc* doc = Doc();
    if (!doc) return false;
    // Text that landed some other way (another tool, a command) is finished.
    if (!m_text.isEmpty() && !TextFloats(*doc)) m_typing = false;
    if (!m_typing) return false;
    switch (event.key()) {
        case Qt::Key_Escape:
            doc->CancelFloating();
            m_typing = false;
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (event.modifiers() & Qt::ShiftModifier) {
                m_text += QLatin1Char('\n');
                break;
            }
            doc->OnEditDeselect();  // lands the text; no outline stays around it
            m_typing = false;
            return true;
        case Qt::Key_Backspace:
            m_text.chop(1);
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return false;  // they move the floating text as any selection
        default: {
            const QString typed = event.text();
            if (typed.isEmpty() || !typed.at(0).isPrint()) return false;
            m_text += typed;
            break;
        }
    }
    ShowText(*doc);
    return true;
}

void CPictomaView::ShowText(CPictomaDoc& doc) {
    // Where the text box starts: where it was clicked, or where the arrows moved it since.
    if (const auto& floating = doc.Floating(); floating && floating->kind == EditKind::Text)
        m_textAt = {floating->at.x + m_textOrigin.x, floating->at.y + m_textOrigin.y};
    const TextMask text = RenderText(m_text.toStdString(), m_textFont);
    if (!text.mask.Consistent()) {
        doc.CancelFloating();
        return;
    }
    m_textOrigin = {text.originX, text.originY};
    Picture ink(text.mask.width, text.mask.height);
    if (m_textBlack) ink.bytes = text.mask.bytes;  // every pixel that lands is black; else white
    const PixelPoint at{m_textAt.x - text.originX, m_textAt.y - text.originY};
    if (TextFloats(doc))
        doc.ReplaceFloating(std::move(ink), text.mask, at);
    else
        doc.FloatPixels(std::move(ink), text.mask, at, EditKind::Text);
}

}  // namespace pictoma
