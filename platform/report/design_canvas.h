#pragma once

#include "platform/report/design_document.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <map>
#include <optional>

namespace report {

// The mime type of a pipeline field dragged from the designer's field
// list: "pipeline\nfield" in UTF-8.
inline constexpr const char* kFieldMimeType = "application/x-tallivex-report-field";

// The design surface of the report designer: the bands of the section
// shown, one under the other in print order, each under a caption strip,
// with rulers along the top and the left, a grid, and the components
// drawn where they print. The user selects (click, Shift+click, rubber
// band), drags and resizes by the handles, moves with the arrow keys
// (Shift+arrow resizes), drags a band's lower edge, inserts the
// palette's kind of component or drops a field of a pipeline. Every
// change goes to the DesignDocument.
class DesignCanvas : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit DesignCanvas(DesignDocument& document, QWidget* parent = nullptr);
    ~DesignCanvas() override;

    // The kind the next click or drag on a band inserts; none: selecting.
    void setInsertKind(std::optional<ComponentKind> kind);
    std::optional<ComponentKind> insertKind() const { return insertKind_; }
    void setShowGrid(bool show);
    bool showGrid() const { return showGrid_; }
    // The band last clicked (its caption, its area or a component in it);
    // -1 when none.
    int currentBand() const { return currentBand_; }
    void setCurrentBand(int index);

    // Geometry, for tests and the window: pixels to the millimetre, and
    // where a band's area or a component is on the viewport.
    double pixelsPerMm() const;
    QRect bandArea(int index);
    QRect componentArea(const QString& name);
    // The handle at a corner or edge of a component: 0 top left, then
    // clockwise to 7 left.
    QRect handleArea(const QString& name, int handle);

    // A field of a pipeline dropped at a point of the viewport: a data
    // field there. False when the point is on no band.
    bool dropField(const QPoint& pos, const QString& pipeline, const QString& field);

    static constexpr int kRuler = 22;
    static constexpr int kCaption = 18;

  signals:
    void currentBandChanged(int index);
    // The palette's kind was used: the palette goes back to selecting.
    void inserted();
    // A sub-report was opened for designing (double-click).
    void sectionOpened();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    enum class Drag { None, Move, Resize, Rubber, Insert, BandHeight };
    struct Hit {
        int band = -1;
        QString component;
        int handle = -1;
        bool caption = false;
        bool bandEdge = false;
        QPointF mm;  // in the band, mm
    };

    Hit hitTest(const QPoint& pos);
    // Where content y of a band's area starts, in content pixels.
    std::vector<int> bandTops();
    int contentWidth() const;
    int contentHeight();
    QPoint offset() const;  // content origin on the viewport
    void updateScrollBars();
    void paintRulers(QPainter& p);
    void paintComponent(QPainter& p, const Component& c, const QRectF& rect) const;
    std::map<QString, QRectF> draggedRects(Drag drag, const QPoint& pos) const;
    QRectF rubberRect() const;

    DesignDocument& doc_;
    std::optional<ComponentKind> insertKind_;
    bool showGrid_ = true;
    int currentBand_ = -1;

    Drag drag_ = Drag::None;
    QPoint pressPos_;
    QPoint dragPos_;
    Hit press_;
    std::map<QString, QRectF> startRects_;
    double startBandHeight_ = 0;
};

}  // namespace report
