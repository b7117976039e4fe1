// The services the game uses.
#include "platform/Services.h"

GameServices Services;
