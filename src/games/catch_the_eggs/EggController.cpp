/*
 * Registers the egg component; its lane field is described in the header.
 */
#include "games/catch_the_eggs/EggController.h"

#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(EggController);
