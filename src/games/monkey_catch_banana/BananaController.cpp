/*
 * Registers BananaController as a component; its code is in the header.
 */
#include "games/monkey_catch_banana/BananaController.h"

#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(BananaController);
