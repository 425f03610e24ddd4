#pragma once

#include <string>

namespace evo {

struct ProgramState;

// Channel of route sound k, aspect voice v and motor sound i in the channel map.
int routeSoundChannel(const ProgramState& ps, int k);
int voiceChannel(const ProgramState& ps, int v);
int motorSoundChannel(int i);

// Loads every wave named by the route and train files onto its channel (with the status
// texts). More than 100 waves in a group raises the range error at the 101st. A wave file
// that cannot be read leaves its channel silent.
void loadSoundBank(ProgramState& ps);

// Stops every channel of the map, then frees the waves this bank loaded.
void unloadSoundBank(ProgramState& ps);

// Replaces aspect voice v (KankoWaves index v) by the wave file `name` while driving and puts
// it on its channel.
void replaceVoice(ProgramState& ps, int v, const std::string& name);

// The output format of the sound component: 22050 samples per second, 8 bits, mono.
void setSoundOutputFormat(ProgramState& ps);

} // namespace evo
