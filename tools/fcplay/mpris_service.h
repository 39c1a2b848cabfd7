// fcplay's MPRIS interface on the session bus (org.mpris.MediaPlayer2.fcplay, or .instancePID when that
// name is taken), so that desktop media keys and tools such as playerctl control live playback. The
// D-Bus side runs on a thread of its own with its own GLib main context; its commands reach the live
// loop through a descriptor the loop polls and are acted on there, as keys are. The sound thread never
// meets any of it. Without a session bus it does nothing and says nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvo {

enum class MprisAction { kPlayPause, kPlay, kPause, kStop, kNext, kPrevious, kSeek, kSetPosition, kVolume, kQuit };

struct MprisCommand {
  MprisAction action;
  int64_t value = 0;        // kSeek: offset in microseconds; kSetPosition: position; kVolume: percent
  std::string trackId;      // kSetPosition: the track it is meant for
};

// What the Player interface reports besides the position.
struct MprisState {
  std::string status = "Stopped";   // "Playing", "Paused" or "Stopped"
  std::string title;
  std::string trackId = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
  int64_t lengthUs = -1;            // what will play; -1: endless (no mpris:length)
  uint32_t volumePercent = 100;
  bool canGoNext = false;
  bool canGoPrevious = false;
  bool operator==(const MprisState&) const = default;
};

class MprisService {
 public:
  MprisService();
  ~MprisService();
  MprisService(const MprisService&) = delete;
  MprisService& operator=(const MprisService&) = delete;

  // Starts the thread that connects to the session bus and offers the interface; returns at once. No
  // session bus address (DBUS_SESSION_BUS_ADDRESS, or $XDG_RUNTIME_DIR/bus): nothing is started.
  void Start();
  // Leaves the bus and ends the thread (given up after a second when the bus does not answer).
  void Stop();

  // Readable while commands wait; -1 when not started.
  int WakeFd() const;
  // The commands that came since the last call, in order.
  std::vector<MprisCommand> TakeCommands();

  // The state to report; PropertiesChanged goes out when it differs from the last one.
  void Publish(const MprisState& state);
  // The position heard, for Position reads.
  void SetPosition(int64_t us);
  // Sends Seeked: the position moved other than by playing on.
  void Seeked(int64_t us);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo
