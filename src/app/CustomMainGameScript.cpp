#include "app/CustomMainGameScript.h"

#include <regex>

#include "app/SayAgainButton.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Resources.h"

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

std::string CustomMainGameScript::IntroLineOf(const std::string& scene) {
  static const std::regex game("cap([0-9]+)game([0-9]+)");
  std::smatch m;
  if (!std::regex_match(scene, m, game)) return {};
  return "Sounds/Intros/c" + m[1].str() + "i" + m[2].str();
}

void CustomMainGameScript::OnCreate() {
  const std::string line = IntroLineOf(Engine::Scenes::ActiveName());
  SayAgainButton::SetInstruction(line.empty() ? nullptr : Engine::Resources::Load<Engine::AudioClip>(line));
}
