#include "anamorphosis/Rules.h"

#include "platform/Text.h"

IndexFault CheckRefractiveIndex(Ext index)
{
  if (!(index > 0))
    return IndexFault::NotPositive;
  if (!(index >= MinRefractiveIndex && index <= MaxRefractiveIndex))
    return IndexFault::OutOfRange;
  return IndexFault::None;
}

QString IndexFaultText(IndexFault fault, const QString& indexText)
{
  switch (fault) {
  case IndexFault::None: break;
  case IndexFault::NotPositive:
    return QStringLiteral("The refractive index must be greater than 0, not %1.").arg(indexText.trimmed());
  case IndexFault::OutOfRange:
    return QStringLiteral("The refractive index must lie between %1 and %2, not %3.")
      .arg(FloatToStr(MinRefractiveIndex), FloatToStr(MaxRefractiveIndex), indexText.trimmed());
  }
  return QString();
}
