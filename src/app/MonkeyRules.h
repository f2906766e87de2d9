#pragma once

// How the random player treats this app: it aims at what takes taps (pointer-event objects and
// UI buttons), taps a film's skip button after a few seconds as a child taps through, never
// answers the grown-ups' question unless allowed, and opens no web page.
void InstallMonkeyRules(bool mayAnswerGate);
