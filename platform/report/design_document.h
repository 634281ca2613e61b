#pragma once

#include "platform/report/report_layout.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QUndoStack>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace report {

// A band as the designer shows it: where it stands in print order and
// what it is called on screen ("Page Header", "Group Header: ppGroup1").
struct DesignBand {
    Band* band = nullptr;
    QString title;
    Group* group = nullptr;  // the group of a group header or footer
};

// The bands of a section in print order, child bands after their parent.
std::vector<DesignBand> designBands(Section& section);

// What the user reads for a kind of component ("Data Field").
QString componentKindTitle(ComponentKind kind);
// Every kind, in the palette's order.
const std::vector<ComponentKind>& componentKinds();
// A new component of a kind with the designer's defaults (no name).
std::unique_ptr<Component> makeComponent(ComponentKind kind);

// The layout a designer edits: a copy of the report's, changed only
// through edits that can be undone, with the section shown (the main
// report's or a sub-report's) and the components selected in it. Knows
// nothing of windows; the designer's canvas and property grid work
// through it.
class DesignDocument : public QObject {
    Q_OBJECT
  public:
    explicit DesignDocument(QObject* parent = nullptr);
    ~DesignDocument() override;

    // Starts on a layout: no history, nothing changed, the main section.
    void setLayout(const Layout& layout);
    const Layout& layout() const { return layout_; }
    QUndoStack& undoStack() { return undo_; }
    bool isModified() const { return !undo_.isClean(); }
    // The layout as it stands was stored.
    void markSaved() { undo_.setClean(); }

    // ---- the section shown: "" the main report, else a sub-report's name
    const QString& sectionName() const { return sectionName_; }
    void showSection(const QString& subReportName);
    Section& section();
    std::vector<DesignBand> bands() { return designBands(section()); }
    // The sub-reports of the whole layout, by name.
    QStringList subReportNames() const;

    // ---- selection: components of the section shown, by name
    const QStringList& selection() const { return selection_; }
    void select(const QStringList& names);
    // The band shown at an index (bands()), or nullptr.
    Band* bandAt(int index);
    // The index of the band holding a component of the section shown; -1.
    int bandOf(const QString& componentName);
    Component* component(const QString& name) const { return layout_.component(name); }

    // ---- edits: each is one step of the history; nothing happens (and
    // no step is made) when the layout comes out as it was.
    // A change of any kind; `after` the selection afterwards (as it was
    // when not given).
    bool change(const QString& text, const std::function<void(Layout&)>& edit,
                const std::optional<QStringList>& after = std::nullopt);
    // A new component in band `bandIndex` (its rectangle in the band, mm);
    // a data kind reads `field` of `pipeline`. Returns its name.
    QString insert(ComponentKind kind, int bandIndex, const QRectF& rect,
                   const QString& pipeline = QString(), const QString& field = QString());
    // New rectangles (mm, in their band) for components of the section;
    // with a target band, they move into it as well.
    void place(const std::map<QString, QRectF>& rects, int targetBand = -1,
               const QString& text = QStringLiteral("Move"));
    void moveSelection(double dx, double dy);
    void resizeSelection(double dw, double dh);
    enum class Edge { Left, Right, Top, Bottom };
    // Lines the selection up with its first component.
    void alignSelection(Edge edge);
    // Gives the selection the first component's width and/or height.
    void sameSize(bool width, bool height);
    void bringToFront();
    void sendToBack();
    void deleteSelection();
    // The selection as text for the clipboard, and components from such a
    // text pasted into a band (renamed where their names are taken).
    QByteArray copySelection() const;
    QStringList paste(const QByteArray& text, int bandIndex);
    // Renames a component; false (nothing changed) for an empty or taken name.
    bool rename(const QString& from, const QString& to);
    // A name no component of the layout has: base followed by a number.
    QString uniqueName(const QString& base) const;
    // Rounds to the grid, when snapping.
    double snap(double mm) const;
    double gridStep() const;  // mm: a tenth of an inch, or 2 mm
    bool snapToGrid = true;

  signals:
    // The layout changed (an edit, an undo or a redo).
    void changed();
    void selectionChanged();
    void sectionChanged();

  private:
    friend class SnapshotCommand;
    void restore(const Layout& layout, const QStringList& selection);
    Section* sectionIn(Layout& layout) const;

    Layout layout_;
    QUndoStack undo_;
    QString sectionName_;
    QStringList selection_;
};

}  // namespace report
