/*
 * Checks whether the parts and refractive index of an anamorphosis can make one, and words each
 * fault as a sentence. CheckAnamorphParts and CheckRefractiveIndex return the first fault they
 * meet. AnamorphFaultText uses the paper and the index as typed only for the faults that name
 * them.
 */
#include "anamorphosis/Rules.h"

#include "objects/Kinds.h"
#include "platform/Text.h"

AnamorphFault CheckAnamorphParts(const tRayObject* camera, const tRayObject* mirror, const tRayObject* paper,
                                 bool pictureChosen)
{
  using enum AnamorphFault;
  if (!camera)
    return NoCamera;
  if (!paper)
    return NoPaper;
  if (camera->Kind != okCamera)
    return NotACamera;
  if (!pictureChosen)
    return NoPicture;
  // A null mirror passes; only a camera given as the mirror is refused.
  if (mirror && mirror->Kind == okCamera)
    return CameraAsMirror;
  const BodyKind* paperKind = FindKind(paper->Kind);
  // A paper kind that FindKind does not find counts as one that carries no paper.
  if (!paperKind || !paperKind->CarriesPaper)
    return PaperNotCarried;
  return None;
}

AnamorphFault CheckRefractiveIndex(Ext index)
{
  // Written as a negation so that a NaN index fails here, and 0 or a negative index such as -1
  // gets this fault before the range test.
  if (!(index > 0))
    return AnamorphFault::IndexNotPositive;
  // Only positive numbers reach this test: 2000 is above 1024 and 0.0001 is below 1/1024, so both
  // are out of range.
  if (!(index >= MinRefractiveIndex && index <= MaxRefractiveIndex))
    return AnamorphFault::IndexOutOfRange;
  return AnamorphFault::None;
}

QString AnamorphFaultText(AnamorphFault fault, const tRayObject* paper, const QString& indexText)
{
  switch (fault) {
  case AnamorphFault::None: break;
  case AnamorphFault::NoCamera: return QStringLiteral("An anamorphosis needs a camera.");
  case AnamorphFault::NoPaper: return QStringLiteral("An anamorphosis needs a paper.");
  case AnamorphFault::NotACamera: return QStringLiteral("An anamorphosis is seen from a camera, not from a body.");
  case AnamorphFault::NoPicture: return QStringLiteral("An anamorphosis needs a picture.");
  case AnamorphFault::CameraAsMirror: return QStringLiteral("A camera cannot be the mirror: choose a body as mirror.");
  case AnamorphFault::PaperNotCarried:
    return QStringLiteral("A %1 cannot carry the paper: choose a plane or a cylinder as paper.")
      .arg(KindName(paper ? paper->Kind : -1));
  case AnamorphFault::IndexNotPositive:
    return QStringLiteral("The refractive index must be greater than 0, not %1.").arg(indexText.trimmed());
  case AnamorphFault::IndexOutOfRange:
    return QStringLiteral("The refractive index must lie between %1 and %2, not %3.")
      .arg(FloatToStr(MinRefractiveIndex), FloatToStr(MaxRefractiveIndex), indexText.trimmed());
  }
  // Reached by None and by any value outside the enumerators, which both give an empty string.
  return QString();
}
