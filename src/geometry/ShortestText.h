#pragma once
// Stored reals as people read them: the shortest decimal text that reads back
// to exactly the same stored real, in edit fields and in scene files.

#include "geometry/VecMath.h"

#include <QString>

// General format with the user's separator (as FloatToStr), with the fewest
// significant digits for which StrToFloat gives back exactly value.
QString ScalarToStr(Scalar value);

// The double with the fewest significant decimal digits that stores back to exactly
// value: a writer that prints doubles shortest (JSON) then prints the short text.
double ShortestDouble(Scalar value);
