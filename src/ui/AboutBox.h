#pragma once
// The main window's Help menu and its About box.

class QMenuBar;
class QString;
class QWidget;

// The text of the About box: the program, its version and what it does.
QString AboutText();

// Adds "Help" with "About Catoptric" to bar; the box opens over parent without
// holding up the program.
void AddHelpMenu(QMenuBar* bar, QWidget* parent);
