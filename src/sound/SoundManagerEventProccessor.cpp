/*
 * Ties the sound manager's lifetime to the scene object that hosts its sounds' completion
 * routines.
 */
#include "sound/SoundManagerEventProccessor.h"

#include "engine/scene/ComponentRegistry.h"
#include "sound/SoundManager.h"

namespace KivUtils::Sound {

KIV_COMPONENT(SoundManagerEventProccessor);

void SoundManagerEventProccessor::OnDestroyed() { SoundManager::reset(); }

}  // namespace KivUtils::Sound
