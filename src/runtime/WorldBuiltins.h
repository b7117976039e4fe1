// The built-ins that change the game's world.
#pragma once

// Adds them to the script's built-in table; the program and the test fixture call it once
// before any code runs.
void RegisterWorldBuiltins();
