#pragma once

#include <Qt>

class QWidget;

namespace widgets {

// Anchoring of a control placed by position (not by a layout) inside its
// parent: when the parent is resized, an edge anchored to the parent keeps
// its distance to the parent's same edge. With both opposite edges
// anchored the control stretches; with one it moves along; with neither it
// keeps its place relative to the parent's middle. Distances are those at
// the time of the call, so controls are anchored once they are placed.
void Anchor(QWidget* control, Qt::Edges edges);

// Top only.
void AnchorTop(QWidget* control);
// Top and right: the control follows the right edge.
void AnchorTopRight(QWidget* control);
// Left, top and right: the control stretches with the width, never
// narrower than it is now.
void AnchorLeftTopRight(QWidget* control);
// All four sides: the control stretches both ways, never smaller than now.
void AnchorAll(QWidget* control);
// Left, top and bottom: the control stretches with the height, never
// smaller than it is now.
void AnchorLeftTopBottom(QWidget* control);

}  // namespace widgets
