#pragma once

#include "platform/report/design_document.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QTableWidget;

namespace report {

// One editable property of what the designer shows: how it is read from
// and written into the layout.
struct DesignProperty {
    enum class Type {
        Text,      // one line
        LongText,  // several lines (a memo's text)
        Name,      // a component's name: unique in the layout
        Length,    // mm, shown in the layout's unit
        Integer,
        Number,  // a plain number (font sizes)
        Flag,
        Color,  // an invalid colour is "none"
        Font,   // FontSpec as a QVariant holding a QFont
        Choice,
        Pipeline,  // one of the report's pipelines, or none
        Field,     // a field of the pipeline named by `pipelineOf`
        Picture,
        Table,  // rows of texts (cross-tab dimensions and values)
    };
    QString label;
    Type type = Type::Text;
    QStringList choices;  // Choice; Table: the column headings
    std::function<QVariant(const Layout&)> get;
    std::function<void(Layout&, const QVariant&)> set;
    // Field: the pipeline whose fields are offered.
    std::function<QString(const Layout&)> pipelineOf;
    int minimum = 0;
    int maximum = 9999;
};

// What the property grid shows the properties of.
struct DesignTarget {
    enum class Kind { Report, Section, Band, Component } kind = Kind::Report;
    QString name;   // the component, or the sub-report whose section is shown
    int band = -1;  // Band: its index among the bands shown
};

// The properties of a target, every one that the stored layout keeps.
std::vector<DesignProperty> designProperties(DesignDocument& document, const DesignTarget& target);

// The property grid of the report designer: the properties of the
// selected component, else of the band chosen, else of the report (or of
// the sub-report shown), each with its own editor. Every edit is one
// step of the document's history; a name already taken is refused.
class DesignProperties : public QWidget {
    Q_OBJECT
  public:
    explicit DesignProperties(DesignDocument& document, QWidget* parent = nullptr);

    // The report's pipelines and their fields, for the choices offered.
    void setFieldSource(std::function<QStringList()> pipelines,
                        std::function<QStringList(const QString&)> fields);
    void setTarget(const DesignTarget& target);
    const DesignTarget& target() const { return target_; }
    // Writes a value as the property's editor does (tests; the editors
    // call it too). False when the value was refused.
    bool setValue(const QString& label, const QVariant& value);
    QVariant value(const QString& label) const;
    QStringList labels() const;

    QLabel* lblObject;
    QTableWidget* tblProperties;

  signals:
    // A value was refused, with the reason.
    void refused(const QString& reason);

  private:
    void rebuild();
    QWidget* editorFor(int row, const DesignProperty& property);

    DesignDocument& doc_;
    DesignTarget target_;
    std::vector<DesignProperty> properties_;
    std::function<QStringList()> pipelines_;
    std::function<QStringList(const QString&)> fields_;
    bool rebuilding_ = false;
};

}  // namespace report
