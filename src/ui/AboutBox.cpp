/*
 * Builds the About text from a fixed rich-text template with the program version filled in, and
 * adds a Help menu whose one action shows that text. The box is opened window-modally with open(),
 * runs through ConnectGuarded, and frees itself when closed.
 */
#include "ui/AboutBox.h"

#include "platform/Version.h"
#include "ui/ErrorGuard.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QString>

QString AboutText()
{
  return QStringLiteral("<h3>Catoptric %1</h3>"
                        "<p>Designs and computes mirror anamorphoses: distorted pictures printed on paper "
                        "that look right when seen from one eye point in a curved mirror, or through a "
                        "transparent body, standing on the sheet.</p>"
                        "<p>One scene unit prints as one centimetre.</p>")
    .arg(QString::fromLatin1(CatoptricVersion()));
}

void AddHelpMenu(QMenuBar* bar, QWidget* parent)
{
  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("Help1"));
  QAction* about = help->addAction(QStringLiteral("About Catoptric"));
  about->setObjectName(QStringLiteral("About1"));
  // AboutRole lets Qt move the action into the platform's application menu where one exists.
  about->setMenuRole(QAction::AboutRole);
  ConnectGuarded(about, &QAction::triggered, parent, [parent] {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("About Catoptric"), AboutText(),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("AboutBox"));
    box->setTextFormat(Qt::RichText);
    // Nothing else keeps the box's pointer, so closing it is what deletes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  });
}
