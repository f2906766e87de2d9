#pragma once

// Runs when the application loads, before the first scene.
class AndroidInit {
 public:
  static void DisableAnalytcs();
};
