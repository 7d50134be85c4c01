#include "objects/editing.h"
