/*
 * Maps the form's window kinds to Qt window flags and derives client sizes from outer sizes with
 * fixed frame metrics.
 */
#include "ui/Forms.h"

#include <QComboBox>

namespace {
constexpr int kSizingBorder = 4;
constexpr int kFixedToolBorder = 3;
constexpr int kCaption = 19;
constexpr int kToolCaption = 16;
}  // namespace

Qt::WindowFlags FrameFlags(FrameKind kind)
{
  switch (kind) {
  case FrameKind::ToolWindow:
  case FrameKind::SizeableToolWindow: return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  case FrameKind::ToolWindowCloseBox:
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  case FrameKind::Sizeable: break;
  }
  return Qt::Window;
}

QSize ClientFromOuter(QSize outer, FrameKind kind)
{
  const bool tool = kind != FrameKind::Sizeable;
  // Only the two fixed tool kinds get the thinner border; a sizeable tool window and an ordinary
  // window use the sizing border.
  const int border =
    kind == FrameKind::ToolWindow || kind == FrameKind::ToolWindowCloseBox ? kFixedToolBorder : kSizingBorder;
  const int caption = tool ? kToolCaption : kCaption;
  // Example: a 290 x 133 tool window with a fixed border gives 290 - 6 = 284 wide and 133 - 6 - 16
  // = 111 high.
  return QSize(outer.width() - 2 * border, outer.height() - 2 * border - caption);
}

// Matches by exact text, so typed text equal to an item counts as that item.
int ComboItemIndex(const QComboBox& combo)
{
  const QString text = combo.currentText();
  for (int i = 0; i < combo.count(); ++i)
    if (combo.itemText(i) == text)
      return i;
  return -1;
}
