#pragma once

#include "platform/report/design_document.h"
#include "platform/report/design_properties.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QActionGroup;
class QComboBox;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QTreeWidget;

namespace report {

class DesignCanvas;
class Report;
class ReportViewer;

// What a designer works on besides the layout: the report it belongs to
// (its pipelines give the fields, and preview runs it with its hooks) and
// where a layout is stored.
struct DesignSource {
    // The report's name, as messages name it.
    QString name;
    // The report; nullptr once it is gone (its form was freed).
    std::function<Report*()> report;
    // Stores a layout; false when it was not stored (the callback has told
    // the user why). The designer keeps its changes either way.
    std::function<bool(const Layout&)> save;
};

// The end-user report designer: a window, not modal, that edits a copy of
// a report's layout. The bands in print order on a canvas with rulers,
// grid and snap; a palette with every kind of component; the fields of
// the report's pipelines to drag onto a band; a property grid; align,
// size, order, cut, copy, paste and delete; undo and redo; a preview of
// the layout over the report's own data. It holds no SQL and no code.
// Changes not saved are never dropped without asking.
class ReportDesigner : public QMainWindow {
    Q_OBJECT
  public:
    explicit ReportDesigner(QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // The icon of a command or palette entry, by its action's object name
    // (actSave, ..., kindLabel); the program gives them from its table.
    void setIconProvider(std::function<QIcon(const QString& name)> icons);
    // The title of the designer's message boxes.
    void setMessageTitle(const QString& title) { messageTitle_ = title; }

    // Opens a layout; first asks about the changes not saved of the one
    // open. False (and the open one kept) when the user cancelled.
    bool open(const Layout& layout, DesignSource source);
    // Stores the layout; true when it was stored.
    bool save();
    // Asks whether to save changes not saved: true when the work may go on
    // (saved, or the user chose to drop them).
    bool maybeSave();
    bool isModified() const;
    const DesignSource& source() const { return source_; }
    DesignDocument& document() { return *doc_; }
    // Shows the design or the preview (which generates the report).
    void showDesign();
    void showPreview();

    // ---- parts, as tests and the program reach them
    DesignCanvas* canvas;
    DesignProperties* properties;
    QTreeWidget* fieldList;
    QTabWidget* tabs;
    QStackedWidget* previewPages;
    QWidget* pnlPreview;  // the page navigation over the viewer
    QToolBar* tbarPreview;
    QLabel* lblPage;
    ReportViewer* viewer;
    QLabel* lblPreview;
    QComboBox* cbSection;
    QToolBar* tbarDesign;
    QToolBar* tbarArrange;
    QToolBar* tbarPalette;
    QActionGroup* paletteGroup;
    QAction* action(const QString& name) const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void createActions();
    void createMenus();
    void fillFieldList();
    void fillSections();
    void updateTarget();
    void updateActions();
    void toggleBand(QAction* action);
    void addGroup();
    void removeGroup();
    void addChildBand();
    void removeChildBand();
    void cut();
    void copy();
    void paste();
    QStringList pipelineNames() const;
    QStringList fieldNames(const QString& pipeline) const;
    void tell(const QString& text) const;

    std::unique_ptr<DesignDocument> doc_;
    DesignSource source_;
    QString messageTitle_;
    std::function<QIcon(const QString&)> icons_;
    std::map<QString, QAction*> actions_;
    QByteArray clipboard_;
    bool updating_ = false;
};

}  // namespace report
