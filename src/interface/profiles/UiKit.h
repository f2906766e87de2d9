#pragma once
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"

namespace KivUtils::Interface::UiKit {

// Small builders for the panels the profile screens lay out from code (canvas units of a
// 1920 × 1080 reference, positions from the parent's centre).
Engine::SceneObject* Box(Engine::SceneObject* parent, const std::string& name, Engine::Vec2 at, Engine::Vec2 size);
// A picture (a plain colour without one); sliced pictures keep their borders.
Engine::UiImage* Image(Engine::SceneObject* parent, const std::string& name, Engine::Vec2 at, Engine::Vec2 size,
                       const std::string& sprite, Engine::Color color = Engine::Color::White(), bool sliced = false);
// Text with a dark outline, so that it reads on any background.
Engine::TextLabel* Label(Engine::SceneObject* parent, const std::string& name, Engine::Vec2 at, Engine::Vec2 size,
                         const std::string& text, float fontSize, Engine::Color color = Engine::Color::White(),
                         Engine::TextAlignment align = Engine::TextAlignment::Center);
// A button on a plate picture with a label; a tap punches its scale and clicks.
Engine::UiButton* Button(Engine::SceneObject* parent, const std::string& name, Engine::Vec2 at, Engine::Vec2 size,
                         const std::string& plate, const std::string& text, float fontSize = 48);
// A button showing a picture on a round plate.
Engine::UiButton* PictureButton(Engine::SceneObject* parent, const std::string& name, Engine::Vec2 at, float size,
                                const std::string& plate, const std::string& picture);
// The same scale punch and click sound every tap of these screens gets.
void Answer(Engine::SceneObject& target);

}  // namespace KivUtils::Interface::UiKit
