#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "engine/text/TextLabel.h"
#include "sound/AudioPlayer.h"

// The words of the song playing, one line at a time in time with the music, from the song's
// timed lines "Songs/capN_words" ({"lines": [{"start", "end", "text"}]}, seconds).
class SongCaptions : public Engine::Component {
 public:
  struct Line {
    float start = 0, end = 0;
    std::string text;
  };

  Engine::Handle<KivUtils::Sound::AudioPlayer> player;
  Engine::Handle<Engine::TextLabel> label;
  Engine::Handle<Engine::SceneObject> plate;  // shown only while a line is

  static void Describe(Engine::Fields<SongCaptions>& f) {
    f("player", &SongCaptions::player)("label", &SongCaptions::label)("plate", &SongCaptions::plate);
  }

  // Reads the timed lines of a song; a missing or damaged file gives no lines (logged).
  static std::vector<Line> Read(int song);
  // The line at a position in seconds: the last one started and not ended; empty between lines.
  static std::string LineAt(const std::vector<Line>& lines, float seconds);
  const std::string& Showing() const { return showing; }

 protected:
  void OnLateFrame() override;

 private:
  void show(const std::string& text);
  int song = 0;
  std::vector<Line> lines;
  std::string showing;
  bool started = false;
};
