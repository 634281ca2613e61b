#pragma once

#include "platform/report/document.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <memory>
#include <optional>

namespace report {

// Shows a generated document one page at a time: zoom to the page width,
// to the whole page or by percentage, page navigation, and scrolling by
// keys (Page Up and Page Down jump to the top and the bottom of the page,
// the arrows move by 8 pixels).
class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
  public:
    enum class ZoomMode { PageWidth, WholePage, Percent };
    struct Zoom {
        ZoomMode mode = ZoomMode::PageWidth;
        int percent = 100;
        bool operator==(const Zoom&) const = default;
    };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    void setDocument(std::shared_ptr<const Document> document);
    const std::shared_ptr<const Document>& document() const { return document_; }

    int pageCount() const;
    int currentPage() const { return document_ ? page_ : 0; }  // 1-based
    bool gotoPage(int page);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    void setZoom(const Zoom& zoom);
    Zoom zoom() const { return zoom_; }
    // Pixels to the millimetre at the zoom now shown.
    double pixelsPerMm() const;

    // "5/9" for a two-pass report, "5" otherwise, empty without pages.
    QString pageCounterText() const;
    static QString pageCounterText(int current, int count, bool twoPass);

    // Page Up, Page Down and the four arrows; false for any other key.
    bool scrollByKey(int key);

    // The zoom box's entries, in order: "Zoom To Width", "Zoom To Fit",
    // "200", "150", "100", "75", "50", "25", "10".
    static QStringList zoomItems();
    // An entry or a typed whole number from 1 to 1000; none for anything
    // else (the zoom box then goes back to "Zoom To Width").
    static std::optional<Zoom> parseZoom(const QString& text);

  signals:
    void pageChanged(int page);
    void zoomChanged();
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    QSizeF pageSizeMm() const;
    QSize pagePixels() const;
    void updateScrollBars();

    std::shared_ptr<const Document> document_;
    int page_ = 1;
    Zoom zoom_;
    QImage cache_;
    int cachePage_ = -1;
    double cacheScale_ = 0;
};

}  // namespace report
