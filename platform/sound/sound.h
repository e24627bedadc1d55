#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dm::snd {

enum class Wait { No, Yes };

// The wave files play() may use, by bare file name, each the whole file as it
// was verified. Each header is checked here, once; a file that cannot be played
// is kept as such and skipped. Replaces the previous set, which is the only
// place play() looks: no folder, no current directory. UI thread only.
using SoundFiles = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;
void setSounds(SoundFiles sounds);

// Plays the wave file `name` of the set given to setSounds(). A sound still
// playing is cut off first. With Wait::Yes the call returns when the sound has
// ended (on the UI clock: a virtual clock moves forward by the sound's length);
// with Wait::No at once. A name outside the set and a file that cannot be played
// are skipped in silence, with no default sound and without waiting. UI thread only.
void play(std::string_view name, Wait wait);

// Stops what is playing, if anything.
void stop();

enum class BackendKind { Sdl, Recording };

// Chooses the sound backend before the first sound and returns whether that is the
// one in force. Without a call, DM_SOUND_BACKEND=sdl|recording decides, else the UI
// backend does: SDL for the SDL UI, recording for the headless UI.
bool selectBackend(BackendKind kind);
BackendKind backendKind();

// Opens the sound device on a thread of its own, so that the slow search for a
// device (seconds where a sound server does not answer) overlaps other work;
// the first sound waits for it. Call after the UI backend is chosen (it
// decides the sound backend) and once SDL's video has started. Optional.
void prepare();

// What the recording backend saw of one play() call.
struct PlayRecord {
  std::string name;  // as given to play()
  Wait wait = Wait::No;
  bool found = false;         // a playable wave file of the set was found
  std::int64_t lengthMs = 0;  // its length from the wave header (0 when not found)
  std::int64_t startMs = 0;   // UI clock when it started
  std::int64_t endMs = 0;     // UI clock when it ended or was cut off
  bool cutOff = false;        // a later play() or stop() ended it early
};

// The recording backend's log, oldest first (the newest 4096 plays); empty under the
// SDL backend. The end of a sound still playing is its natural end until something
// cuts it off.
std::vector<PlayRecord> recorded();
void clearRecorded();

}  // namespace dm::snd
