/* ddraw.dll for the Wine stage's failure cases (a test build only): stands in for Wine's own ddraw.dll
   next to the program under test (WINEDLLOVERRIDES="ddraw=n,b"), passes every call on to it, and answers
   the calls that ZELVO_FAULT names with the result it names (fault_rules.h). The objects it hands out are
   Wine's own, with their method table exchanged for a copy in which the watched methods come here first:
   IDirectDraw's SetCooperativeLevel, SetDisplayMode, CreateSurface and Release, and IDirectDrawSurface's
   GetAttachedSurface, Lock, Unlock, Flip, IsLost, Restore and Release. */
#include <ddraw.h>

/* FAULT_LOG_SUFFIX has to be defined before fault_rules.h is included, because FaultStart appends
   it to the ZELVO_FAULT_LOG path. No FAULT_DATA_SUFFIX is defined here, so this DLL opens no
   raw-data file. */
#define FAULT_LOG_SUFFIX "-ddraw.log"
#include "fault_rules.h"

/* The signature of Wine's DirectDrawCreate, which is looked up by name in the system folder's
   ddraw.dll. */
typedef HRESULT(WINAPI* DirectDrawCreateRoutine)(GUID*, LPDIRECTDRAW*, IUnknown*);

/* An object handed out, its own method table (where every call goes on) and its hooked copy. */
typedef struct {
  /* The handed-out object's address, which Find matches by pointer equality; NULL marks a free
     slot. */
  void* object;
  /* Written into the log as ROLE: "device", "primary" or "back". */
  const char* role;
  /* The object's lpVtbl as it was before hooking. Pass-through calls go through this pointer, so
     they reach Wine's code instead of coming back into the hooks. */
  const void* real;
  /* Only the member matching the object's kind is filled in. The object's lpVtbl points into this
     union, so the slot must keep its address while the object is in use, which the static array
     provides. */
  union {
    IDirectDrawVtbl device;
    IDirectDrawSurfaceVtbl surface;
  } hooks;
} Hooked;

static HMODULE self;
/* Eight slots shared by the device and all surfaces. When every slot is taken, a further object is
   left unhooked: its calls go straight to Wine and are neither counted nor logged. */
static Hooked hooked[8];

static Hooked* Find(void* object) {
  int i;
  for (i = 0; i < 8; ++i) {
    if (hooked[i].object == object) return &hooked[i];
  }
  return NULL;
}

/* Returns the entry already held for this object if there is one, otherwise the first free slot,
   or NULL when all eight are taken. */
static Hooked* Slot(void* object) {
  Hooked* slot = Find(object);
  int i;
  for (i = 0; slot == NULL && i < 8; ++i) {
    if (hooked[i].object == NULL) slot = &hooked[i];
  }
  return slot;
}

/* These macros look up the slot on every use and expect This to have been hooked by HookDevice or
   HookSurface. */
#define REAL_DEVICE(This) ((const IDirectDrawVtbl*)Find(This)->real)
#define REAL_SURFACE(This) ((const IDirectDrawSurfaceVtbl*)Find(This)->real)
#define ROLE(This) (Find(This)->role)

/* Declared ahead because DeviceCreateSurface and SurfaceGetAttachedSurface hook new surfaces. */
static void HookSurface(IDirectDrawSurface* surface, const char* role);

/* ---- IDirectDraw ---- */

static ULONG WINAPI DeviceRelease(IDirectDraw* This) {
  long number;
  HRESULT result;
  /* The real table is fetched before Release is called, because the object may no longer exist
     after its last reference goes. */
  const IDirectDrawVtbl* real = REAL_DEVICE(This);
  ULONG left;
  /* Release is counted and logged but never injected, since FaultDecide's answer is ignored. The
     log's RESULT field carries the reference count Wine returned. */
  FaultDecide("IDirectDraw::Release", &number, &result);
  left = real->Release(This);
  FaultLogCall("IDirectDraw::Release", "device", number, (HRESULT)left, "");
  return left;
}

static HRESULT WINAPI DeviceSetCooperativeLevel(IDirectDraw* This, HWND window, DWORD flags) {
  long number;
  HRESULT result;
  /* An answer of 1 means a rule covers this call's number, so Wine's method is skipped and the
     rule's result is returned. Any other answer, including WRAP's 2, goes on to Wine. */
  if (FaultDecide("IDirectDraw::SetCooperativeLevel", &number, &result) == 1) {
    FaultLogCall("IDirectDraw::SetCooperativeLevel", "device", number, result, "injected");
    return result;
  }
  result = REAL_DEVICE(This)->SetCooperativeLevel(This, window, flags);
  FaultLogCall("IDirectDraw::SetCooperativeLevel", "device", number, result, "");
  return result;
}

static HRESULT WINAPI DeviceSetDisplayMode(IDirectDraw* This, DWORD width, DWORD height, DWORD bits) {
  long number;
  HRESULT result;
  if (FaultDecide("IDirectDraw::SetDisplayMode", &number, &result) == 1) {
    FaultLogCall("IDirectDraw::SetDisplayMode", "device", number, result, "injected");
    return result;
  }
  result = REAL_DEVICE(This)->SetDisplayMode(This, width, height, bits);
  FaultLogCall("IDirectDraw::SetDisplayMode", "device", number, result, "");
  return result;
}

static HRESULT WINAPI DeviceCreateSurface(IDirectDraw* This, LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface,
                                          IUnknown* outer) {
  long number;
  HRESULT result;
  if (FaultDecide("IDirectDraw::CreateSurface", &number, &result) == 1) {
    /* When the call fails by injection, the out pointer is cleared so the program never reads a
       surface that was not made. */
    if (surface != NULL) *surface = NULL;
    FaultLogCall("IDirectDraw::CreateSurface", "device", number, result, "injected");
    return result;
  }
  result = REAL_DEVICE(This)->CreateSurface(This, desc, surface, outer);
  /* Every surface made here is hooked and logged as "primary", whatever the description asks for,
     but only when Wine returned DD_OK and a surface. */
  if (result == DD_OK && surface != NULL && *surface != NULL) HookSurface(*surface, "primary");
  FaultLogCall("IDirectDraw::CreateSurface", "device", number, result, "");
  return result;
}

/* ---- IDirectDrawSurface ---- */

static ULONG WINAPI SurfaceRelease(IDirectDrawSurface* This) {
  long number;
  HRESULT result;
  /* The role and the real table are both read before Release, for the same reason as in
     DeviceRelease. */
  const IDirectDrawSurfaceVtbl* real = REAL_SURFACE(This);
  const char* role = ROLE(This);
  ULONG left;
  FaultDecide("IDirectDrawSurface::Release", &number, &result);
  left = real->Release(This);
  FaultLogCall("IDirectDrawSurface::Release", role, number, (HRESULT)left, "");
  return left;
}

static HRESULT WINAPI SurfaceGetAttachedSurface(IDirectDrawSurface* This, LPDDSCAPS caps,
                                                LPDIRECTDRAWSURFACE* surface) {
  long number;
  HRESULT result;
  if (FaultDecide("IDirectDrawSurface::GetAttachedSurface", &number, &result) == 1) {
    if (surface != NULL) *surface = NULL;
    FaultLogCall("IDirectDrawSurface::GetAttachedSurface", ROLE(This), number, result, "injected");
    return result;
  }
  result = REAL_SURFACE(This)->GetAttachedSurface(This, caps, surface);
  /* Surfaces reached through GetAttachedSurface are hooked under the role "back". */
  if (result == DD_OK && surface != NULL && *surface != NULL) HookSurface(*surface, "back");
  FaultLogCall("IDirectDrawSurface::GetAttachedSurface", ROLE(This), number, result, "");
  return result;
}

static HRESULT WINAPI SurfaceLock(IDirectDrawSurface* This, LPRECT rect, LPDDSURFACEDESC desc, DWORD flags,
                                  HANDLE event) {
  long number;
  HRESULT result;
  if (FaultDecide("IDirectDrawSurface::Lock", &number, &result) == 1) {
    FaultLogCall("IDirectDrawSurface::Lock", ROLE(This), number, result, "injected");
    return result;
  }
  result = REAL_SURFACE(This)->Lock(This, rect, desc, flags, event);
  FaultLogCall("IDirectDrawSurface::Lock", ROLE(This), number, result, "");
  return result;
}

static HRESULT WINAPI SurfaceUnlock(IDirectDrawSurface* This, LPVOID pixels) {
  long number;
  HRESULT result;
  /* Unlock is counted and logged but never injected; it always goes on to Wine. */
  FaultDecide("IDirectDrawSurface::Unlock", &number, &result);
  result = REAL_SURFACE(This)->Unlock(This, pixels);
  FaultLogCall("IDirectDrawSurface::Unlock", ROLE(This), number, result, "");
  return result;
}

static HRESULT WINAPI SurfaceFlip(IDirectDrawSurface* This, LPDIRECTDRAWSURFACE target, DWORD flags) {
  long number;
  HRESULT result;
  if (FaultDecide("IDirectDrawSurface::Flip", &number, &result) == 1) {
    FaultLogCall("IDirectDrawSurface::Flip", ROLE(This), number, result, "injected");
    return result;
  }
  result = REAL_SURFACE(This)->Flip(This, target, flags);
  FaultLogCall("IDirectDrawSurface::Flip", ROLE(This), number, result, "");
  return result;
}

static HRESULT WINAPI SurfaceIsLost(IDirectDrawSurface* This) {
  long number;
  HRESULT result;
  if (FaultDecide("IDirectDrawSurface::IsLost", &number, &result) == 1) {
    FaultLogCall("IDirectDrawSurface::IsLost", ROLE(This), number, result, "injected");
    return result;
  }
  result = REAL_SURFACE(This)->IsLost(This);
  FaultLogCall("IDirectDrawSurface::IsLost", ROLE(This), number, result, "");
  return result;
}

static HRESULT WINAPI SurfaceRestore(IDirectDrawSurface* This) {
  long number;
  HRESULT result;
  if (FaultDecide("IDirectDrawSurface::Restore", &number, &result) == 1) {
    FaultLogCall("IDirectDrawSurface::Restore", ROLE(This), number, result, "injected");
    return result;
  }
  result = REAL_SURFACE(This)->Restore(This);
  FaultLogCall("IDirectDrawSurface::Restore", ROLE(This), number, result, "");
  return result;
}

/* Copies Wine's whole table, so unwatched methods still reach Wine's code directly, then replaces
   the seven watched entries. When no slot is free, the surface stays unhooked. */
static void HookSurface(IDirectDrawSurface* surface, const char* role) {
  Hooked* slot = Slot(surface);
  if (slot == NULL) return;
  slot->object = surface;
  slot->role = role;
  /* Saved before lpVtbl is replaced; afterwards it would point at the copy. */
  slot->real = surface->lpVtbl;
  slot->hooks.surface = *surface->lpVtbl;
  slot->hooks.surface.Release = SurfaceRelease;
  slot->hooks.surface.GetAttachedSurface = SurfaceGetAttachedSurface;
  slot->hooks.surface.Lock = SurfaceLock;
  slot->hooks.surface.Unlock = SurfaceUnlock;
  slot->hooks.surface.Flip = SurfaceFlip;
  slot->hooks.surface.IsLost = SurfaceIsLost;
  slot->hooks.surface.Restore = SurfaceRestore;
  /* Switched only after the copy is complete, so no call can land in a half-built table. */
  surface->lpVtbl = &slot->hooks.surface;
}

static void HookDevice(IDirectDraw* device) {
  Hooked* slot = Slot(device);
  if (slot == NULL) return;
  slot->object = device;
  slot->role = "device";
  slot->real = device->lpVtbl;
  slot->hooks.device = *device->lpVtbl;
  slot->hooks.device.Release = DeviceRelease;
  slot->hooks.device.SetCooperativeLevel = DeviceSetCooperativeLevel;
  slot->hooks.device.SetDisplayMode = DeviceSetDisplayMode;
  slot->hooks.device.CreateSurface = DeviceCreateSurface;
  device->lpVtbl = &slot->hooks.device;
}

/* ---- The DLL's function ---- */

HRESULT WINAPI DirectDrawCreate(GUID* driver, LPDIRECTDRAW* device, IUnknown* outer) {
  /* Cached across calls as a function-level static, so Wine's DLL is looked up only until one
     lookup succeeds. */
  static DirectDrawCreateRoutine create;
  long number;
  HRESULT result;
  /* The injected failure is checked first, so a call that fails by injection does not load Wine's
     DLL. */
  if (FaultDecide("DirectDrawCreate", &number, &result) == 1) {
    if (device != NULL) *device = NULL;
    FaultLogCall("DirectDrawCreate", "-", number, result, "injected");
    return result;
  }
  /* If the load fails, or FaultLoadReal finds this DLL itself, create stays NULL and the next call
     tries again. */
  if (create == NULL) {
    HMODULE real = FaultLoadReal("ddraw.dll", self);
    if (real != NULL) create = (DirectDrawCreateRoutine)(void*)GetProcAddress(real, "DirectDrawCreate");
  }
  /* Without Wine's function the call fails with DDERR_GENERIC and is logged with the note
     "no-real-dll". */
  result = create != NULL ? create(driver, device, outer) : DDERR_GENERIC;
  if (result == DD_OK && device != NULL && *device != NULL) HookDevice(*device);
  FaultLogCall("DirectDrawCreate", "-", number, result, create != NULL ? "" : "no-real-dll");
  return result;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    self = instance;
    /* Thread notifications are switched off. FaultStart runs once per process at attach, so the
       rules and the log are ready before any export is called. */
    DisableThreadLibraryCalls(instance);
    FaultStart();
  }
  return TRUE;
}
