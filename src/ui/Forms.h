#pragma once
// Window kinds and sizes as the forms record them: tool windows with or without
// a close box, and outer sizes turned into client sizes.

#include <QSize>
#include <Qt>

class QComboBox;
class QWidget;

enum class FrameKind {
  ToolWindow,          // small caption, fixed border, no border icons
  SizeableToolWindow,  // small caption, sizing border, no border icons
  ToolWindowCloseBox,  // small caption, fixed border, only the close box
  Sizeable,            // the ordinary window with the usual border icons
};

// Window flags for a window of this kind (Qt::Window or Qt::Tool and the hints).
Qt::WindowFlags FrameFlags(FrameKind kind);

// The client area inside a window whose forms give its outer size, with the
// classic frame metrics: sizing border 4, fixed tool border 3, caption 19, tool caption 16.
QSize ClientFromOuter(QSize outer, FrameKind kind);

// A combo box's item index as the forms read it: the item its text equals, -1 for
// a typed text that is no item.
int ComboItemIndex(const QComboBox& combo);
