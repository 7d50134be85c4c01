/*
 * Turns control-table rows into child widgets of a window and adjusts them once they all exist.
 * MakeControl builds and places one widget per row and MakeControls walks a whole table.
 * FitLabelsBeforeNeighbours must run after MakeControls, because it measures each label sized by
 * its caption against the widgets already placed to its right. SetNames and ThrowNoControl serve
 * the lookup of controls by object name.
 */
#include "ui/ControlTable.h"

#include "platform/Errors.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

QWidget* MakeControl(const ControlSpec& c, QWidget* parent)
{
  QWidget* widget = nullptr;
  switch (c.Kind) {
  case ControlKind::Label: widget = new QLabel(c.Caption, parent); break;
  case ControlKind::Edit: widget = new QLineEdit(c.Caption, parent); break;
  case ControlKind::Button: {
    auto* button = new QPushButton(c.Caption, parent);
    button->setDefault(c.Default);
    button->setAutoDefault(c.Default);
    widget = button;
    break;
  }
  case ControlKind::ComboBox: {
    auto* combo = new QComboBox(parent);
    // Editable with NoInsert, so the caption can show as text that is no item and typed text is
    // never added to the list; index -1 leaves no item chosen before the caption is set as the
    // edit text.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(c.Items);
    combo->setCurrentIndex(-1);
    combo->setEditText(c.Caption);
    widget = combo;
    break;
  }
  }
  widget->setObjectName(c.Name);
  // A row with zero width or height takes its size from its content and keeps only its designed
  // top-left corner.
  if (c.Width > 0 && c.Height > 0) {
    widget->setGeometry(c.Left, c.Top, c.Width, c.Height);
  } else {
    widget->adjustSize();
    widget->move(c.Left, c.Top);
  }
  return widget;
}

void MakeControls(const std::vector<ControlSpec>& rows, QWidget* parent)
{
  for (const ControlSpec& row : rows)
    MakeControl(row, parent);
}

void FitLabelsBeforeNeighbours(const std::vector<ControlSpec>& rows, QWidget& parent)
{
  constexpr int kGap = 3;
  constexpr qreal kSmallestPoints = 6;
  for (const ControlSpec& row : rows) {
    // Only labels without a designed width are fitted; a sized label keeps its geometry.
    if (row.Kind != ControlKind::Label || row.Width > 0)
      continue;
    auto* label = parent.findChild<QLabel*>(row.Name, Qt::FindDirectChildrenOnly);
    if (!label)
      continue;
    // The room up to the nearest control on the same line to the right.
    int room = QWIDGETSIZE_MAX;
    for (const QObject* child : parent.children()) {
      const auto* w = qobject_cast<const QWidget*>(child);
      if (!w || w == label || w->isWindow() || w->x() <= label->x())
        continue;
      const QRect g = w->geometry();
      // A widget counts as on the label's line when their rows overlap by any pixel. Example: a
      // label at x 8 and a neighbour starting at x 80, with the gap of 3, give room 69.
      if (g.top() < label->geometry().bottom() && g.bottom() > label->geometry().top())
        room = std::min(room, g.left() - label->x() - kGap);
    }
    QFont font = label->font();
    // Shrinks in half-point steps and never below 6 points; when even 6 points does not fit, the
    // label stays at that size.
    while (label->sizeHint().width() > room && font.pointSizeF() - 0.5 >= kSmallestPoints) {
      font.setPointSizeF(font.pointSizeF() - 0.5);
      label->setFont(font);
    }
    label->adjustSize();
  }
}

void SetNames(std::initializer_list<std::pair<QObject*, const char*>> named)
{
  for (const auto& [object, name] : named)
    object->setObjectName(QLatin1String(name));
}

void ThrowNoControl(const QWidget& parent, const QString& name)
{
  throw ECatoptric(QStringLiteral("The window %1 has no control %2.").arg(parent.objectName(), name));
}
