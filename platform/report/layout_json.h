#pragma once

#include "platform/report/report_layout.h"

#include <QByteArray>
#include <QString>

namespace report {

// The stored form of a layout: JSON, lengths in the layout's own unit
// (inches or millimetres), colours as "#rrggbb" ("none" for transparent),
// pictures as base64 PNG. A layout is data only: it names pipelines, fields
// and components, and carries no code.
QByteArray layoutToJson(const Layout& layout);

// Reads a layout. Anything malformed (not JSON, a wrong type, an unknown
// kind, a length out of range, two components of one name, sub-reports
// nested too deep) is refused with a reason; `out` is then left untouched.
bool layoutFromJson(const QByteArray& json, Layout* out, QString* error = nullptr);

}  // namespace report
