#pragma once
// catoptric-render run as a user runs it.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace catoptric::test {

struct CliRun {
  int code;  // -1 when the program did not finish in time (a test failure)
  QString out;
  QString err;
};

// Runs catoptric-render with args in folder (the tests' own when empty) and its
// environment, and waits up to two minutes for it.
CliRun RunRender(const QStringList& args, const QString& folder = QString(),
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

}  // namespace catoptric::test
