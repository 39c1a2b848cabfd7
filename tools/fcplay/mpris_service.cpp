// The MPRIS service through GLib's GDBus, on a thread of its own: the two interfaces' introspection,
// their methods and properties, the bus names, and the hand-over of commands and state to and from
// the live loop.
#include "tools/fcplay/mpris_service.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace zelvo {

namespace {

// The object path the MPRIS specification fixes; both interfaces are registered on it.
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kBusName = "org.mpris.MediaPlayer2.fcplay";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// kCallTimeoutMs bounds each RequestName call; kStopWait is how long Stop waits for the service
// thread to end.
constexpr int kCallTimeoutMs = 2000;
constexpr auto kStopWait = std::chrono::seconds(1);

// Connect registers node->interfaces[0] and [1], so both interfaces stay in this document;
// OnMethod tells them apart by name. A property missing here cannot be read or set through GDBus.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// The session bus's address, or empty when there is none to be had without starting one.
std::string SessionBusAddress() {
  // The address in the environment wins when it is set and not empty.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && address[0] != '\0') {
    return address;
  }
  // Otherwise the per-user socket $XDG_RUNTIME_DIR/bus, only if it exists and is a socket; no bus
  // is ever launched.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] == '\0') return {};
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
  return "unix:path=" + socket;
}

}  // namespace

struct MprisService::Impl {
  // Set up by Start on the calling thread, used by the service thread.
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  GCancellable* cancel = nullptr;
  std::string address;
  // The wake pipe: Push writes a byte to wake[1], the live loop polls wake[0] (WakeFd) and
  // TakeCommands drains it.
  int wake[2] = {-1, -1};
  std::thread thread;
  // finishing, finishedSignal and finished let Stop wait a bounded time for Run to end.
  std::mutex finishing;
  std::condition_variable finishedSignal;
  bool finished = false;

  // Only on the service thread.
  GDBusConnection* connection = nullptr;
  GDBusNodeInfo* node = nullptr;
  // The registration ids of the two interfaces; 0 means not registered.
  guint objects[2] = {0, 0};

  // Shared with the live loop.
  std::mutex lock;
  std::vector<MprisCommand> commands;
  MprisState state;                     // as published
  // Atomic so that the Position getter and SetPosition need no lock.
  std::atomic<int64_t> positionUs{0};

  // The connection's sources attach to context because it is pushed as the thread default first.
  // Cleanup runs here whether or not Connect succeeded, and finished is set last, under finishing,
  // so Stop frees the GLib objects only after this thread is done with them.
  void Run() {
    g_main_context_push_thread_default(context);
    if (Connect()) g_main_loop_run(loop);
    if (connection != nullptr) {
      for (const guint id : objects) {
        if (id != 0) g_dbus_connection_unregister_object(connection, id);
      }
      // Flushed so signals already queued go out before the connection is released.
      g_dbus_connection_flush_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
      connection = nullptr;
    }
    if (node != nullptr) g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context);
    const std::lock_guard<std::mutex> guard(finishing);
    finished = true;
    finishedSignal.notify_all();
  }

  // Connects, offers both interfaces and takes a name; false (silently) when any of it fails.
  bool Connect() {
    GError* error = nullptr;
    // cancel lets Stop break off a connect that hangs; the flags authenticate as a client and say
    // hello to the bus.
    connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancel, &error);
    if (connection == nullptr) {
      g_clear_error(&error);
      return false;
    }
    g_dbus_connection_set_exit_on_close(connection, FALSE);   // a bus that goes away leaves playback alone
    node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // Static so the table outlives every registration; this comes back as data in each callback.
    static const GDBusInterfaceVTable vtable = {&Impl::OnMethod, &Impl::OnGet, &Impl::OnSet, {}};
    for (int i = 0; i < 2; ++i) {
      objects[i] = g_dbus_connection_register_object(connection, kObjectPath, node->interfaces[i], &vtable, this,
                                                     nullptr, nullptr);
      // A failed registration leaves the earlier id in objects, and Run unregisters it.
      if (objects[i] == 0) return false;
    }
    // The plain name, or the one with our process number when another player holds it.
    const std::string names[2] = {kBusName, std::string(kBusName) + ".instance" + std::to_string(getpid())};
    for (const std::string& name : names) {
      // The D-Bus values DBUS_NAME_FLAG_DO_NOT_QUEUE and DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER: a
      // taken name is refused at once instead of queued.
      constexpr guint32 kDoNotQueue = 4;
      constexpr guint32 kPrimaryOwner = 1;
      GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "RequestName",
                                                    g_variant_new("(su)", name.c_str(), kDoNotQueue),
                                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                    cancel, &error);
      if (reply == nullptr) {
        g_clear_error(&error);
        return false;
      }
      guint32 result = 0;
      g_variant_get(reply, "(u)", &result);
      g_variant_unref(reply);
      // The first name owned ends the search; when neither is owned Connect fails and the loop
      // never runs.
      if (result == kPrimaryOwner) return true;
    }
    return false;
  }

  void Push(MprisCommand command) {
    {
      // The lock is held only for the queue; the wake byte is written after it is released.
      const std::lock_guard<std::mutex> guard(lock);
      commands.push_back(std::move(command));
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wake[1], &byte, 1);   // a full pipe has woken the loop already
  }

  // On the root interface Quit queues kQuit, and Raise or any other method gets an empty success
  // reply.
  static void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const std::string name = method;
    if (std::string(interface) != kPlayerInterface) {
      if (name == "Quit") self->Push({MprisAction::kQuit, 0, {}});
      g_dbus_method_invocation_return_value(invocation, nullptr);   // Raise: there is no window
      return;
    }
    // The Player methods without arguments, each queued as its action with no value.
    static const struct {
      const char* name;
      MprisAction action;
    } kPlain[] = {{"Next", MprisAction::kNext},   {"Previous", MprisAction::kPrevious},
                  {"Pause", MprisAction::kPause}, {"PlayPause", MprisAction::kPlayPause},
                  {"Stop", MprisAction::kStop},   {"Play", MprisAction::kPlay}};
    for (const auto& plain : kPlain) {
      if (name == plain.name) {
        self->Push({plain.action, 0, {}});
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
      }
    }
    // The offset is queued as given; its meaning is applied by the live loop.
    if (name == "Seek") {
      gint64 offset = 0;
      g_variant_get(parameters, "(x)", &offset);
      self->Push({MprisAction::kSeek, offset, {}});
    } else if (name == "SetPosition") {
      const gchar* track = nullptr;
      gint64 position = 0;
      // "&o" borrows the track path from parameters, valid only during this call.
      g_variant_get(parameters, "(&ox)", &track, &position);
      self->Push({MprisAction::kSetPosition, position, track});
    } else {
      // Only OpenUri is left here, and it is refused with a D-Bus error.
      g_dbus_method_invocation_return_dbus_error(invocation, "org.mpris.MediaPlayer2.fcplay.NotSupported",
                                                 "fcplay opens no URIs");
      return;
    }
    // The reply goes out after the push, so the command is already queued when the caller sees
    // success.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* OnGet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                         GError** error, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const std::string name = property;
    if (name == "Position") return g_variant_new_int64(self->positionUs.load());
    // The state is copied under the lock and the reply is built from the copy outside it.
    MprisState state;
    {
      const std::lock_guard<std::mutex> guard(self->lock);
      state = self->state;
    }
    if (name == "PlaybackStatus") return g_variant_new_string(state.status.c_str());
    if (name == "Metadata") return Metadata(state);
    // volumePercent 0..100 is shown as MPRIS's 0.0..1.0.
    if (name == "Volume") return g_variant_new_double(state.volumePercent / 100.0);
    if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate") return g_variant_new_double(1.0);
    if (name == "CanGoNext") return g_variant_new_boolean(state.canGoNext);
    if (name == "CanGoPrevious") return g_variant_new_boolean(state.canGoPrevious);
    if (name == "CanPlay" || name == "CanPause" || name == "CanSeek" || name == "CanControl" || name == "CanQuit") {
      return g_variant_new_boolean(TRUE);
    }
    if (name == "CanRaise" || name == "HasTrackList") return g_variant_new_boolean(FALSE);
    if (name == "Identity") return g_variant_new_string("fcplay");
    if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return g_variant_new_strv(nullptr, 0);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
  }

  static gboolean OnSet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                        GVariant* value, GError** error, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const std::string name = property;
    if (name == "Volume") {
      const double volume = g_variant_get_double(value);
      // Clamped to 0..100 and rounded: 0.456 gives 45.6 + 0.5, queued as 46; 1.7 gives 100; -0.2
      // gives 0.
      const double percent = volume < 0 ? 0 : volume > 1 ? 100 : volume * 100;
      self->Push({MprisAction::kVolume, static_cast<int64_t>(percent + 0.5), {}});
      return TRUE;
    }
    if (name == "Rate") return TRUE;   // only 1.0 plays; other rates are ignored, as the interface allows
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s cannot be set", property);
    return FALSE;
  }

  // The track id is always present; the title only when not empty and the length only when not
  // negative.
  static GVariant* Metadata(const MprisState& state) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(state.trackId.c_str()));
    if (!state.title.empty()) g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(state.title.c_str()));
    if (state.lengthUs >= 0) g_variant_builder_add(&builder, "{sv}", "mpris:length", g_variant_new_int64(state.lengthUs));
    return g_variant_builder_end(&builder);
  }

  // On the service thread: the Player's changed properties, as they stand now.
  static gboolean EmitChanged(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->connection == nullptr) return G_SOURCE_REMOVE;
    MprisState state;
    {
      const std::lock_guard<std::mutex> guard(self->lock);
      state = self->state;
    }
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&changed, "{sv}", "PlaybackStatus", g_variant_new_string(state.status.c_str()));
    g_variant_builder_add(&changed, "{sv}", "Metadata", Metadata(state));
    g_variant_builder_add(&changed, "{sv}", "Volume", g_variant_new_double(state.volumePercent / 100.0));
    g_variant_builder_add(&changed, "{sv}", "CanGoNext", g_variant_new_boolean(state.canGoNext));
    g_variant_builder_add(&changed, "{sv}", "CanGoPrevious", g_variant_new_boolean(state.canGoPrevious));
    g_dbus_connection_emit_signal(self->connection, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged",
                                  g_variant_new("(sa{sv}as)", kPlayerInterface, &changed, nullptr), nullptr);
    return G_SOURCE_REMOVE;
  }

  // Carries the position to the service thread; EmitSeeked owns it and deletes it.
  struct SeekedSignal {
    Impl* self;
    int64_t us;
  };

  static gboolean EmitSeeked(gpointer data) {
    auto* seeked = static_cast<SeekedSignal*>(data);
    if (seeked->self->connection != nullptr) {
      g_dbus_connection_emit_signal(seeked->self->connection, nullptr, kObjectPath, kPlayerInterface, "Seeked",
                                    g_variant_new("(x)", static_cast<gint64>(seeked->us)), nullptr);
    }
    // Deleted even when nothing was sent, so no signal is leaked.
    delete seeked;
    return G_SOURCE_REMOVE;
  }

  // Runs on the service thread through g_main_context_invoke, so the loop is quit by its own
  // thread.
  static gboolean QuitLoop(gpointer data) {
    g_main_loop_quit(static_cast<Impl*>(data)->loop);
    return G_SOURCE_REMOVE;
  }
};

MprisService::MprisService() = default;

MprisService::~MprisService() { Stop(); }

// Without a bus address or a wake pipe nothing starts and impl_ stays null, which makes every
// other method do nothing.
void MprisService::Start() {
  if (impl_ != nullptr) return;
  std::string address = SessionBusAddress();
  if (address.empty()) return;
  auto impl = std::make_unique<Impl>();
  // On failure impl is freed here; the pipe is non-blocking so neither Push nor TakeCommands can
  // stall on it.
  if (pipe2(impl->wake, O_NONBLOCK | O_CLOEXEC) != 0) return;
  impl->address = std::move(address);
  impl->context = g_main_context_new();
  impl->loop = g_main_loop_new(impl->context, FALSE);
  impl->cancel = g_cancellable_new();
  impl_ = std::move(impl);
  // impl_ is set before the thread starts, so the thread's pointer is the object Stop later finds.
  impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

void MprisService::Stop() {
  if (impl_ == nullptr) return;
  Impl& impl = *impl_;
  // Cancelling first makes a pending connect or RequestName return at once; then the loop is asked
  // to quit on its own thread.
  g_cancellable_cancel(impl.cancel);
  g_main_context_invoke(impl.context, &Impl::QuitLoop, &impl);
  bool finished = false;
  {
    std::unique_lock<std::mutex> guard(impl.finishing);
    finished = impl.finishedSignal.wait_for(guard, kStopWait, [&impl] { return impl.finished; });
  }
  if (!finished) {
    // A bus that does not answer keeps the thread: it is left to end with the process.
    impl.thread.detach();
    // The Impl is never freed, so the detached thread keeps valid data until the process ends.
    static_cast<void>(impl_.release());
    return;
  }
  // Joined before the GLib objects and the pipe are released, since Run uses them up to its end.
  impl.thread.join();
  g_main_loop_unref(impl.loop);
  g_main_context_unref(impl.context);
  g_object_unref(impl.cancel);
  close(impl.wake[0]);
  close(impl.wake[1]);
  impl_.reset();
}

// -1 when the service is not running.
int MprisService::WakeFd() const { return impl_ != nullptr ? impl_->wake[0] : -1; }

std::vector<MprisCommand> MprisService::TakeCommands() {
  std::vector<MprisCommand> taken;
  if (impl_ == nullptr) return taken;
  char bytes[64];
  // The pipe is drained before the queue is taken, so a Push made after the swap leaves a byte
  // that wakes the loop again.
  while (read(impl_->wake[0], bytes, sizeof bytes) > 0) {
  }
  const std::lock_guard<std::mutex> guard(impl_->lock);
  taken.swap(impl_->commands);
  return taken;
}

void MprisService::Publish(const MprisState& state) {
  if (impl_ == nullptr) return;
  {
    const std::lock_guard<std::mutex> guard(impl_->lock);
    // An unchanged state sends nothing; only a real change schedules EmitChanged.
    if (impl_->state == state) return;
    impl_->state = state;
  }
  g_main_context_invoke(impl_->context, &Impl::EmitChanged, impl_.get());
}

// Only the stored value changes and no signal is sent; the Position getter reads it when asked.
void MprisService::SetPosition(int64_t us) {
  if (impl_ != nullptr) impl_->positionUs.store(us);
}

// Stores the new position and also schedules a Seeked signal carrying it on the service thread.
void MprisService::Seeked(int64_t us) {
  if (impl_ == nullptr) return;
  impl_->positionUs.store(us);
  g_main_context_invoke(impl_->context, &Impl::EmitSeeked, new Impl::SeekedSignal{impl_.get(), us});
}

}  // namespace zelvo
