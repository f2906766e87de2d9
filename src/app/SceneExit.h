#pragma once
#include <functional>
#include <string>

// The one exit of a framing scene or game: taken once, ignored while a scene load is under way
// (the navigator would refuse it and the exit would be used up), and given back when the
// navigator refuses the scene itself. beforeLeaving runs only when the exit is taken.
bool LeaveSceneOnce(bool& canLeave, const std::string& scene, const std::function<void()>& beforeLeaving = {});
