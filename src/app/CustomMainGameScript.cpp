#include "app/CustomMainGameScript.h"

#include "engine/scene/Scenes.h"
#include "events/MouseEventProccessor.h"
#include "interface/navigation/Navigator.h"
#include "interface/scoring/MainGameScript.h"
#include "interface/scoring/ScoreKeeper.h"

void CustomMainGameScript::Die() {
  // "Outro" switches capture on again, and so does the video player.
  KivUtils::Events::MouseEventProccessor::Instance()->captureEvents(false);
  // Played from a chapter, the game ends as the chapter's games do: its outcome film, then the
  // next action of the list. A game ends here only when it is won.
  if (KivUtils::Interface::MainGameScript::PlayedFromChapter()) {
    KivUtils::Interface::MainGameScript::EndChapterGame(1);
    return;
  }
  KivUtils::Interface::ScoreKeeper::KeepResult(Engine::Scenes::ActiveName(), 100.0f);
  KivUtils::Interface::Navigator::getInstance()->LoadLevel("Outro");
}
