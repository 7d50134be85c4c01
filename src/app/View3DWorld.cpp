/*
 * Constructor and destructor live here, where the owned anamorphosis and camera types are
 * complete.
 */
#include "app/View3DWorld.h"

#include "anamorphosis/Anamorphosis.h"
#include "objects/Camera.h"

View3DWorld::View3DWorld() = default;
View3DWorld::~View3DWorld() = default;
