// The step: every phase of one step of the room, then its drawing.
#pragma once

// GUI thread.
void DoStep();
