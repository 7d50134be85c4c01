#pragma once
// Windows built from control tables: the rows the properties windows are made
// of (platform/properties.h) turned into widgets, for every window that is a
// form of plain controls (properties windows, set-up dialog, drawing options).

#include "platform/Properties.h"

#include <QWidget>

#include <initializer_list>
#include <utility>
#include <vector>

// One row as a child of parent, named by the row: a label, line edit, push button
// (the default button also Enter's) or an editable combo box showing its caption.
QWidget* MakeControl(const ControlSpec& row, QWidget* parent);

// Every row of the table, in order.
void MakeControls(const std::vector<ControlSpec>& rows, QWidget* parent);

// A label sized by its caption that would reach under the control to its right (the
// designed places were drawn for a narrower font) gets a smaller font, so both its
// caption and its place stay as designed.
void FitLabelsBeforeNeighbours(const std::vector<ControlSpec>& rows, QWidget& parent);

[[noreturn]] void ThrowNoControl(const QWidget& parent, const QString& name);

// Gives each control its stable name: tests find the controls by it.
void SetNames(std::initializer_list<std::pair<QObject*, const char*>> named);

// The control a table made, found by its name; throws when parent has none of that kind.
template <class W>
W* FindControl(const QWidget& parent, const QString& name)
{
  W* w = parent.findChild<W*>(name, Qt::FindDirectChildrenOnly);
  if (!w)
    ThrowNoControl(parent, name);
  return w;
}
