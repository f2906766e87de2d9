#include "app/CustomMainGameScript.h"

#include "events/MouseEventProccessor.h"
#include "interface/navigation/Navigator.h"
#include "interface/scoring/MainGameScript.h"

void CustomMainGameScript::Die() {
  // "Outro" switches capture on again, and so does the video player.
  KivUtils::Events::MouseEventProccessor::Instance()->captureEvents(false);
  // Played from a chapter, the game ends as the chapter's games do: its outcome film, then the
  // next action of the list. A game ends here only when it is won.
  if (KivUtils::Interface::MainGameScript::PlayedFromChapter()) {
    KivUtils::Interface::MainGameScript::EndChapterGame(1);
    return;
  }
  KivUtils::Interface::Navigator::getInstance()->LoadLevel("Outro");
}
