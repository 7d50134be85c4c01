/*
 * Reads a whole file into memory for the tests, giving empty bytes on failure.
 */
#include "support/files.h"

#include <QFile>

namespace catoptric::test {

// Opens read-only and reads everything at once, so very large files are held in memory whole.
QByteArray ReadFile(const QString& name)
{
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace catoptric::test
