/*
 * Registers the contents button, which holds data and has no behaviour.
 */
#include "interface/virtual_revista/ContentButton.h"

#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::Interface::ContentButton);
