#pragma once
#include <string>
#include <vector>

// How the random player treats this app: it aims at what takes taps (pointer-event objects and
// UI buttons), taps a film's skip button after a few seconds as a child taps through, never
// answers the grown-ups' question unless allowed (then mostly rightly, as a parent), and opens no
// web page nor closes the app.
void InstallMonkeyRules(bool mayAnswerGate);
// The panels shown over the scene, by their objects' names: message boxes and then the
// grown-ups' question last, as they stand over the others.
void MonkeyPanels(std::vector<std::string>& out);
