#pragma once

#include <QByteArray>
#include <QString>

namespace catoptric::test {

// The file's bytes; empty when it cannot be read.
QByteArray ReadFile(const QString& name);

}  // namespace catoptric::test
