/*
 * Runs the render program as a child process in the given folder and environment. It waits up to
 * 120 seconds and returns the exit code together with standard output and standard error, both
 * decoded as UTF-8.
 */
#include "support/cli.h"

#include "support/paths.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace catoptric::test {

CliRun RunRender(const QStringList& args, const QString& folder, const QProcessEnvironment& environment)
{
  QProcess p;
  p.setWorkingDirectory(folder);
  p.setProcessEnvironment(environment);
  p.start(QString::fromUtf8(RenderProgram()), args);
  // If the program fails to start or does not finish in time, the test is marked failed. The
  // process is then killed and waited for, and exit code -1 with empty texts is returned.
  if (!p.waitForFinished(120000)) {
    ADD_FAILURE() << "catoptric-render " << args.join(u' ').toStdString()
                  << " did not finish: " << p.errorString().toStdString();
    p.kill();
    p.waitForFinished();
    return CliRun{-1, QString(), QString()};
  }
  return CliRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace catoptric::test
