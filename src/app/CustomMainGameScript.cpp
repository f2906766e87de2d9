#include "app/CustomMainGameScript.h"

#include "events/MouseEventProccessor.h"
#include "interface/navigation/Navigator.h"

void CustomMainGameScript::Die() {
  // "Outro" switches capture on again.
  KivUtils::Events::MouseEventProccessor::Instance()->captureEvents(false);
  KivUtils::Interface::Navigator::getInstance()->LoadLevel("Outro");
}
