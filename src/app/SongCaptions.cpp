/*
 * Follows the music player late in the frame and puts the matching words on a label. When the
 * player's loaded song changes, the timed lines are read anew; after that, the playing position
 * alone picks the line. An empty result clears the label and hides its plate.
 */
#include "app/SongCaptions.h"

#include <nlohmann/json.hpp>

#include "app/VoiceCaptions.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/TextAsset.h"

KIV_COMPONENT(SongCaptions);

std::vector<SongCaptions::Line> SongCaptions::Read(int songNumber) {
  const std::string path = "Songs/cap" + std::to_string(songNumber) + "_words";
  std::vector<Line> out;
  auto asset = Engine::TextAsset::Load(path);
  if (!asset) {
    Engine::Log::Warning("The song " + std::to_string(songNumber) + " has no words (" + path + ").");
    return out;
  }
  // With exceptions turned off, damaged text gives a discarded value, which is not an object and
  // so fails the next check.
  auto doc = nlohmann::json::parse(asset->Text(), nullptr, false);
  if (!doc.is_object() || !doc.contains("lines") || !doc["lines"].is_array()) {
    Engine::Log::Error(path + " is not a list of timed lines; the song plays without words.");
    return out;
  }
  for (const auto& l : doc["lines"]) {
    // A missing key falls back to null, which fails the type test, so the reads below find the
    // types they ask for.
    if (!l.is_object() || !l.value("start", nlohmann::json()).is_number() ||
        !l.value("end", nlohmann::json()).is_number() || !l.value("text", nlohmann::json()).is_string()) {
      Engine::Log::Error(path + " has a line without start, end and text; it is left out.");
      continue;
    }
    out.push_back({l["start"].get<float>(), l["end"].get<float>(), l["text"].get<std::string>()});
  }
  return out;
}

std::string SongCaptions::LineAt(const std::vector<Line>& all, float seconds) {
  const Line* best = nullptr;
  // The end is exclusive and the later start wins: with lines at 1-5 and 4-8, second 4.5 gives the
  // second line and second 8 gives none.
  for (const auto& l : all)
    if (l.start <= seconds && seconds < l.end && (!best || l.start >= best->start)) best = &l;
  return best ? best->text : std::string();
}

void SongCaptions::OnLateFrame() {
  if (!player) return;
  // The flag forces the first pass through, even if the loaded number equals the initial 0.
  if (!started || player->LoadedSong() != song) {
    started = true;
    song = player->LoadedSong();
    lines = song > 0 ? Read(song) : std::vector<Line>{};
  }
  const auto& playing = player->sound;
  // The song's words are captions too: the same setting hides them.
  show(playing && VoiceCaptions::Enabled() ? LineAt(lines, playing->Position()) : std::string());
}

void SongCaptions::show(const std::string& text) {
  if (label && text != showing) label->text = text;
  showing = text;
  // Equal values mean that the plate's state is wrong for the text, so it is switched only on a
  // change.
  if (plate && plate->ActiveSelf() == text.empty()) plate->SetActive(!text.empty());
}
