/* dsound.dll for the Wine stage's failure cases (a test build only): stands in for Wine's own dsound.dll
   next to the program under test (WINEDLLOVERRIDES="dsound=n,b"), passes every call on to it, and
   answers the calls that ZELVO_FAULT names with the result it names (fault_rules.h). DirectSoundCreate is
   exported by name and as ordinal 1, as the program imports it. The objects it hands out are Wine's own,
   with their method table exchanged for a copy in which the watched methods come here first:
   IDirectSound's SetCooperativeLevel, CreateSoundBuffer and Release, and IDirectSoundBuffer's SetFormat,
   Lock, Unlock, Restore, Play, Stop and Release. */
#include <dsound.h>

#define FAULT_LOG_SUFFIX "-dsound.log"
#define FAULT_DATA_SUFFIX "-dsound.raw"
#include "fault_rules.h"

typedef HRESULT(WINAPI* DirectSoundCreateRoutine)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

/* An object handed out, its own method table (where every call goes on) and its hooked copy. A buffer's
   lock that was handed out as two regions is kept, so that its unlock goes on as the one it was. */
typedef struct {
  void* object;
  const char* role;
  const void* real;
  union {
    IDirectSoundVtbl device;
    IDirectSoundBufferVtbl buffer;
  } hooks;
  void* wrapped;        /* the region of the lock handed out as two; NULL: none */
  DWORD wrappedBytes;
  DWORD firstBytes;     /* the size of the first of the two */
} Hooked;

static HMODULE self;
static Hooked hooked[8];

static Hooked* Find(void* object) {
  int i;
  for (i = 0; i < 8; ++i) {
    if (hooked[i].object == object) return &hooked[i];
  }
  return NULL;
}

static Hooked* Slot(void* object) {
  Hooked* slot = Find(object);
  int i;
  for (i = 0; slot == NULL && i < 8; ++i) {
    if (hooked[i].object == NULL) slot = &hooked[i];
  }
  return slot;
}

#define REAL_DEVICE(This) ((const IDirectSoundVtbl*)Find(This)->real)
#define REAL_BUFFER(This) ((const IDirectSoundBufferVtbl*)Find(This)->real)
#define ROLE(This) (Find(This)->role)

static void HookBuffer(IDirectSoundBuffer* buffer, const char* role);

/* ---- IDirectSound ---- */

static ULONG WINAPI DeviceRelease(IDirectSound* This) {
  long number;
  HRESULT result;
  const IDirectSoundVtbl* real = REAL_DEVICE(This);
  ULONG left;
  FaultDecide("IDirectSound::Release", &number, &result);
  left = real->Release(This);
  FaultLogCall("IDirectSound::Release", "device", number, (HRESULT)left, "");
  return left;
}

static HRESULT WINAPI DeviceSetCooperativeLevel(IDirectSound* This, HWND window, DWORD level) {
  long number;
  HRESULT result;
  if (FaultDecide("IDirectSound::SetCooperativeLevel", &number, &result) == 1) {
    FaultLogCall("IDirectSound::SetCooperativeLevel", "device", number, result, "injected");
    return result;
  }
  result = REAL_DEVICE(This)->SetCooperativeLevel(This, window, level);
  FaultLogCall("IDirectSound::SetCooperativeLevel", "device", number, result, "");
  return result;
}

static HRESULT WINAPI DeviceCreateSoundBuffer(IDirectSound* This, LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                              LPUNKNOWN outer) {
  long number;
  HRESULT result;
  const char* role = desc != NULL && (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0 ? "primary" : "stream";
  if (FaultDecide("IDirectSound::CreateSoundBuffer", &number, &result) == 1) {
    if (buffer != NULL) *buffer = NULL;
    FaultLogCall("IDirectSound::CreateSoundBuffer", role, number, result, "injected");
    return result;
  }
  result = REAL_DEVICE(This)->CreateSoundBuffer(This, desc, buffer, outer);
  if (result == DS_OK && buffer != NULL && *buffer != NULL) HookBuffer(*buffer, role);
  FaultLogCall("IDirectSound::CreateSoundBuffer", role, number, result, "");
  return result;
}

/* ---- IDirectSoundBuffer ---- */

static ULONG WINAPI BufferRelease(IDirectSoundBuffer* This) {
  long number;
  HRESULT result;
  const IDirectSoundBufferVtbl* real = REAL_BUFFER(This);
  const char* role = ROLE(This);
  ULONG left;
  FaultDecide("IDirectSoundBuffer::Release", &number, &result);
  left = real->Release(This);
  FaultLogCall("IDirectSoundBuffer::Release", role, number, (HRESULT)left, "");
  return left;
}

static HRESULT WINAPI BufferSetFormat(IDirectSoundBuffer* This, LPCWAVEFORMATEX format) {
  long number;
  HRESULT result;
  if (FaultDecide("IDirectSoundBuffer::SetFormat", &number, &result) == 1) {
    FaultLogCall("IDirectSoundBuffer::SetFormat", ROLE(This), number, result, "injected");
    return result;
  }
  result = REAL_BUFFER(This)->SetFormat(This, format);
  FaultLogCall("IDirectSoundBuffer::SetFormat", ROLE(This), number, result, "");
  return result;
}

static HRESULT WINAPI BufferLock(IDirectSoundBuffer* This, DWORD offset, DWORD bytes, LPVOID* region1,
                                 LPDWORD bytes1, LPVOID* region2, LPDWORD bytes2, DWORD flags) {
  long number;
  HRESULT result;
  Hooked* entry = Find(This);
  const int answer = FaultDecide("IDirectSoundBuffer::Lock", &number, &result);
  if (answer == 1) {
    FaultLogCall("IDirectSoundBuffer::Lock", entry->role, number, result, "injected");
    return result;
  }
  result = ((const IDirectSoundBufferVtbl*)entry->real)->Lock(This, offset, bytes, region1, bytes1, region2, bytes2,
                                                             flags);
  if (answer == FAULT_WRAP + 1 && result == DS_OK && region2 != NULL && bytes2 != NULL && *bytes1 >= 8 &&
      (*region2 == NULL || *bytes2 == 0)) {
    /* As a lock that wraps comes back: the first region up to the middle, the rest as the second. */
    entry->wrapped = *region1;
    entry->wrappedBytes = *bytes1;
    entry->firstBytes = (*bytes1 / 2) & ~3u;
    *region2 = (char*)*region1 + entry->firstBytes;
    *bytes2 = *bytes1 - entry->firstBytes;
    *bytes1 = entry->firstBytes;
    FaultLogCall("IDirectSoundBuffer::Lock", entry->role, number, result, "wrapped");
    return result;
  }
  FaultLogCall("IDirectSoundBuffer::Lock", entry->role, number, result, "");
  return result;
}

static HRESULT WINAPI BufferUnlock(IDirectSoundBuffer* This, LPVOID region1, DWORD bytes1, LPVOID region2,
                                   DWORD bytes2) {
  long number;
  HRESULT result;
  Hooked* entry = Find(This);
  const char* note = "";
  FaultDecide("IDirectSoundBuffer::Unlock", &number, &result);
  if (entry->wrapped != NULL) {
    /* The unlock of the lock handed out as two: given back as it was handed out, it goes on as the one
       region Wine's lock gave. */
    const int asLocked = region1 == entry->wrapped && bytes1 == entry->firstBytes &&
                         region2 == (char*)entry->wrapped + entry->firstBytes &&
                         bytes2 == entry->wrappedBytes - entry->firstBytes;
    note = asLocked ? "regions-as-locked" : "regions-not-as-locked";
    if (asLocked) {
      region1 = entry->wrapped;
      bytes1 = entry->wrappedBytes;
      region2 = NULL;
      bytes2 = 0;
    }
    entry->wrapped = NULL;
  }
  if (strcmp(entry->role, "stream") == 0 && faultData != INVALID_HANDLE_VALUE) {
    /* What the program wrote, as it stands in the buffer before the unlock commits it. */
    DWORD written = 0;
    if (region1 != NULL) WriteFile(faultData, region1, bytes1, &written, NULL);
    if (region2 != NULL) WriteFile(faultData, region2, bytes2, &written, NULL);
  }
  result = ((const IDirectSoundBufferVtbl*)entry->real)->Unlock(This, region1, bytes1, region2, bytes2);
  FaultLogCall("IDirectSoundBuffer::Unlock", entry->role, number, result, note);
  return result;
}

static HRESULT WINAPI BufferRestore(IDirectSoundBuffer* This) {
  long number;
  HRESULT result;
  if (FaultDecide("IDirectSoundBuffer::Restore", &number, &result) == 1) {
    FaultLogCall("IDirectSoundBuffer::Restore", ROLE(This), number, result, "injected");
    return result;
  }
  result = REAL_BUFFER(This)->Restore(This);
  FaultLogCall("IDirectSoundBuffer::Restore", ROLE(This), number, result, "");
  return result;
}

static HRESULT WINAPI BufferPlay(IDirectSoundBuffer* This, DWORD reserved, DWORD priority, DWORD flags) {
  long number;
  HRESULT result;
  FaultDecide("IDirectSoundBuffer::Play", &number, &result);
  result = REAL_BUFFER(This)->Play(This, reserved, priority, flags);
  FaultLogCall("IDirectSoundBuffer::Play", ROLE(This), number, result, "");
  return result;
}

static HRESULT WINAPI BufferStop(IDirectSoundBuffer* This) {
  long number;
  HRESULT result;
  FaultDecide("IDirectSoundBuffer::Stop", &number, &result);
  result = REAL_BUFFER(This)->Stop(This);
  FaultLogCall("IDirectSoundBuffer::Stop", ROLE(This), number, result, "");
  return result;
}

static void HookBuffer(IDirectSoundBuffer* buffer, const char* role) {
  Hooked* slot = Slot(buffer);
  if (slot == NULL) return;
  slot->object = buffer;
  slot->role = role;
  slot->real = buffer->lpVtbl;
  slot->wrapped = NULL;
  slot->hooks.buffer = *buffer->lpVtbl;
  slot->hooks.buffer.Release = BufferRelease;
  slot->hooks.buffer.SetFormat = BufferSetFormat;
  slot->hooks.buffer.Lock = BufferLock;
  slot->hooks.buffer.Unlock = BufferUnlock;
  slot->hooks.buffer.Restore = BufferRestore;
  slot->hooks.buffer.Play = BufferPlay;
  slot->hooks.buffer.Stop = BufferStop;
  buffer->lpVtbl = &slot->hooks.buffer;
}

static void HookDevice(IDirectSound* device) {
  Hooked* slot = Slot(device);
  if (slot == NULL) return;
  slot->object = device;
  slot->role = "device";
  slot->real = device->lpVtbl;
  slot->hooks.device = *device->lpVtbl;
  slot->hooks.device.Release = DeviceRelease;
  slot->hooks.device.SetCooperativeLevel = DeviceSetCooperativeLevel;
  slot->hooks.device.CreateSoundBuffer = DeviceCreateSoundBuffer;
  device->lpVtbl = &slot->hooks.device;
}

/* ---- The DLL's function ---- */

HRESULT WINAPI DirectSoundCreate(LPCGUID driver, LPDIRECTSOUND* device, LPUNKNOWN outer) {
  static DirectSoundCreateRoutine create;
  long number;
  HRESULT result;
  if (FaultDecide("DirectSoundCreate", &number, &result) == 1) {
    if (device != NULL) *device = NULL;
    FaultLogCall("DirectSoundCreate", "-", number, result, "injected");
    return result;
  }
  if (create == NULL) {
    HMODULE real = FaultLoadReal("dsound.dll", self);
    if (real != NULL) create = (DirectSoundCreateRoutine)(void*)GetProcAddress(real, "DirectSoundCreate");
  }
  result = create != NULL ? create(driver, device, outer) : DSERR_NODRIVER;
  if (result == DS_OK && device != NULL && *device != NULL) HookDevice(*device);
  FaultLogCall("DirectSoundCreate", "-", number, result, create != NULL ? "" : "no-real-dll");
  return result;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    self = instance;
    DisableThreadLibraryCalls(instance);
    FaultStart();
  }
  return TRUE;
}
