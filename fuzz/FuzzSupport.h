// Shared set-up of the fuzz targets.
#pragma once

// Once per process: an offscreen Qt application and the world's built-ins in the script's
// table, as the player has them.
void SetUpFuzzing();
