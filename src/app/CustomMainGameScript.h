#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"

// Base of every mini-game: a game decides when it is over and calls Die(), which takes the
// pointer away from the finished game and leads to "Outro".
//
// The base also guides the child: after `hintAfterSeconds` without a tap it says the instruction
// again and swells what RightAnswersNow() names (each further hint waits twice as long, a tap
// starts the clock afresh); now and then a right answer (RightAnswerGiven) earns a word of praise.
// Guidance speaks on "VOICE" only into silence.
class CustomMainGameScript : public Engine::Component {
 public:
  float hintAfterSeconds = 12;  // 0: no hints

  static void Describe(Engine::Fields<CustomMainGameScript>& f) {
    f("hintAfterSeconds", &CustomMainGameScript::hintAfterSeconds);
  }

  void Die();

  // The introduction's line of a game scene "capXgameY" ("Sounds/Intros/cXiY"); empty otherwise.
  static std::string IntroLineOf(const std::string& scene);
  // The praise lines guidance picks from.
  static const std::vector<std::string>& PraiseLines();

  // What a tap would answer right just now; empty while the game takes no answer.
  virtual std::vector<Engine::SceneObject*> RightAnswersNow() const { return {}; }

  int HintsGiven() const { return hintsGiven; }
  int PraisesGiven() const { return praisesGiven; }
  int RightAnswers() const { return rightAnswers; }

 protected:
  // The speaker button says the game's introduction until the game names a thing it asks for.
  void OnCreate() override;
  // Each right answer of the child; every few (two to four, drawn from guidance's own stream so
  // the game's draws stay as they are) is praised.
  void RightAnswerGiven();

 private:
  Engine::Routine watchIdle();
  void giveHint();

  double idleSince = 0;
  double nextHintAfter = 0;
  int hintsGiven = 0;
  int praisesGiven = 0;
  int rightAnswers = 0;
  int answersUntilPraise = 0;
};
