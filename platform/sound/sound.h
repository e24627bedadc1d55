#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dm::snd {

enum class Wait { No, Yes };

// Plays the wave file `name`, a bare file name, found in the search list and then
// in the current directory. A sound still playing is cut off first. With
// Wait::Yes the call returns when the sound has ended (on the UI clock: a virtual
// clock moves forward by the sound's length); with Wait::No at once. A name that
// is not a bare file name, a missing file and a file that cannot be played are
// skipped in silence, with no default sound and without waiting. UI thread only.
void play(std::string_view name, Wait wait);

// Stops what is playing, if anything.
void stop();

// Folders searched, in order, before the current directory (the terminal puts its
// cache folder of delivered client files here). Replaces the previous list.
void setSearchPath(std::vector<std::filesystem::path> folders);
const std::vector<std::filesystem::path>& searchPath();

// Where play() would find `name`: the first folder of the search list holding it,
// else the current directory; empty when it is nowhere or not a bare name.
std::filesystem::path locate(std::string_view name);

enum class BackendKind { Sdl, Recording };

// Chooses the sound backend before the first sound and returns whether that is the
// one in force. Without a call, DM_SOUND_BACKEND=sdl|recording decides, else the UI
// backend does: SDL for the SDL UI, recording for the headless UI.
bool selectBackend(BackendKind kind);
BackendKind backendKind();

// What the recording backend saw of one play() call.
struct PlayRecord {
  std::string name;                 // as given to play()
  Wait wait = Wait::No;
  bool found = false;               // a playable wave file was found
  std::int64_t lengthMs = 0;        // its length from the wave header (0 when not found)
  std::int64_t startMs = 0;         // UI clock when it started
  std::int64_t endMs = 0;           // UI clock when it ended or was cut off
  bool cutOff = false;              // a later play() or stop() ended it early
};

// The recording backend's log, oldest first (the newest 4096 plays); empty under the
// SDL backend. The end of a sound still playing is its natural end until something
// cuts it off.
std::vector<PlayRecord> recorded();
void clearRecorded();

}  // namespace dm::snd
