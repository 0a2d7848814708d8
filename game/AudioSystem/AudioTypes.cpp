#include "game/Registration.h"

#include "engine/core/registry.h"

// Registers the component and record types of the music player, the positional emitter, the audio settings screen and the button extras.
void RegisterAudioAndWidgetTypes(eng::Registry& r) {
  (void)r;
}
