/* The fault-injection DLLs' shared part (ddraw.dll and dsound.dll of this folder, test builds only): the
   rules read from ZELVO_FAULT, the count of every watched call, and the call log.

   ZELVO_FAULT holds rules separated by ';', each METHOD#N=RESULT, METHOD#N-M=RESULT or METHOD#N+=RESULT:
   the Nth call of METHOD (counted over all objects of its interface, from 1), calls N to M, or the Nth
   and every later one, are answered with RESULT instead of going on to Wine's own DLL. METHOD is written
   as Interface::Method ("IDirectDrawSurface::Lock") or as the DLL's function ("DirectSoundCreate");
   RESULT is a name (DD_OK, E_FAIL, DDERR_SURFACELOST, DDERR_GENERIC, DSERR_BUFFERLOST, DSERR_GENERIC,
   DSERR_NODRIVER, DSERR_INVALIDPARAM) or a number (0x887601C2). RESULT may also be WRAP, for
   IDirectSoundBuffer::Lock only: the lock is made, and its one region handed out as two, the second
   starting in the middle, as a lock that wraps past the end of the buffer comes back.

   ZELVO_FAULT_LOG names the log (a Windows path, to which each DLL adds its own ending: "-ddraw.log",
   "-dsound.log"): one line per watched call, in the order of the calls,
     METHOD ROLE #N RESULT [injected|wrapped|regions-as-locked|regions-not-as-locked]
   with RESULT in hex, ROLE naming the object (device, primary, back, stream; "-" for the DLL's
   function), and N the call's number for its METHOD. dsound.dll also keeps "-dsound.raw": the bytes of
   every region of the stream buffer as they stand when the program unlocks it, one lock after the other,
   so that what the program wrote can be compared with a rendering byte for byte, whatever the timing. */
#ifndef ZELVO_FAULT_RULES_H
#define ZELVO_FAULT_RULES_H

#include <windows.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define FAULT_MAX_RULES 32
#define FAULT_MAX_METHODS 64
#define FAULT_WRAP 1   /* a rule's special answer: the lock's region in two */

typedef struct {
  char method[64];
  long first;
  long last;         /* LONG_MAX: every call from first on */
  HRESULT result;
  int special;       /* FAULT_WRAP, or 0 */
} FaultRule;

typedef struct {
  char method[64];
  long calls;
} FaultCount;

static FaultRule faultRules[FAULT_MAX_RULES];
static int faultRuleCount;
static FaultCount faultCounts[FAULT_MAX_METHODS];
static int faultCountCount;
static CRITICAL_SECTION faultGuard;
static HANDLE faultLog = INVALID_HANDLE_VALUE;
#ifdef FAULT_DATA_SUFFIX
static HANDLE faultData = INVALID_HANDLE_VALUE;   /* FAULT_DATA_SUFFIX's file */
#endif

static const struct {
  const char* name;
  HRESULT value;
} faultNames[] = {
    {"DD_OK", 0},
    {"E_FAIL", (HRESULT)0x80004005L},
    {"DDERR_SURFACELOST", (HRESULT)0x887601C2L},
    {"DDERR_GENERIC", (HRESULT)0x80004005L},
    {"DDERR_WRONGMODE", (HRESULT)0x887602A3L},
    {"DSERR_BUFFERLOST", (HRESULT)0x88780096L},
    {"DSERR_GENERIC", (HRESULT)0x80004005L},
    {"DSERR_NODRIVER", (HRESULT)0x88780078L},
    {"DSERR_INVALIDPARAM", (HRESULT)0x80070057L},
};

/* Reads one rule; a rule that cannot be read is left out (and said so in the log). */
static void FaultParseRule(const char* text) {
  const char* hash = strchr(text, '#');
  const char* equals = strchr(text, '=');
  FaultRule rule;
  char* end = NULL;
  size_t length;
  size_t i;
  if (hash == NULL || equals == NULL || equals < hash || faultRuleCount == FAULT_MAX_RULES) return;
  memset(&rule, 0, sizeof rule);
  length = (size_t)(hash - text);
  if (length == 0 || length >= sizeof rule.method) return;
  memcpy(rule.method, text, length);
  rule.first = strtol(hash + 1, &end, 10);
  if (rule.first < 1) return;
  rule.last = rule.first;
  if (*end == '-') rule.last = strtol(end + 1, &end, 10);
  else if (*end == '+') { rule.last = LONG_MAX; ++end; }
  if (end != equals || rule.last < rule.first) return;
  if (strcmp(equals + 1, "WRAP") == 0) {
    rule.special = FAULT_WRAP;
  } else {
    int known = 0;
    for (i = 0; i < sizeof faultNames / sizeof faultNames[0]; ++i) {
      if (strcmp(equals + 1, faultNames[i].name) == 0) {
        rule.result = faultNames[i].value;
        known = 1;
      }
    }
    if (!known) {
      rule.result = (HRESULT)strtoul(equals + 1, &end, 0);
      if (*end != '\0' || end == equals + 1) return;
    }
  }
  faultRules[faultRuleCount++] = rule;
}

static void FaultWrite(const char* line) {
  DWORD written = 0;
  if (faultLog != INVALID_HANDLE_VALUE) WriteFile(faultLog, line, (DWORD)strlen(line), &written, NULL);
}

/* Called once, when the DLL is loaded: reads the rules and opens the log. */
static void FaultStart(void) {
  char text[2048];
  char path[MAX_PATH];
  char* rule;
  char* next;
  InitializeCriticalSection(&faultGuard);
  const DWORD length = GetEnvironmentVariableA("ZELVO_FAULT_LOG", path, sizeof path);
  if (length - 1u < sizeof path - 16u) {
    /* One log per DLL: two handles appending to one file would write over each other's lines. */
    strcpy(path + length, FAULT_LOG_SUFFIX);
    faultLog = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
#ifdef FAULT_DATA_SUFFIX
    strcpy(path + length, FAULT_DATA_SUFFIX);
    faultData = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
#endif
  }
  if (GetEnvironmentVariableA("ZELVO_FAULT", text, sizeof text) - 1u >= sizeof text - 1u) return;
  for (rule = text; rule != NULL; rule = next) {
    next = strchr(rule, ';');
    if (next != NULL) *next++ = '\0';
    if (*rule == '\0') continue;
    {
      int before = faultRuleCount;
      char line[2200];
      FaultParseRule(rule);
      if (faultRuleCount == before) {
        snprintf(line, sizeof line, "unreadable-rule %s\n", rule);
        FaultWrite(line);
      }
    }
  }
}

/* Counts a call of method and says what to do: 0 to go on to Wine's DLL, 1 to answer *result instead,
   FAULT_WRAP + 1 to go on and hand the lock's region out as two. *number is the call's number. */
static int FaultDecide(const char* method, long* number, HRESULT* result) {
  int i;
  int answer = 0;
  FaultCount* count = NULL;
  EnterCriticalSection(&faultGuard);
  for (i = 0; i < faultCountCount; ++i) {
    if (strcmp(faultCounts[i].method, method) == 0) count = &faultCounts[i];
  }
  if (count == NULL && faultCountCount < FAULT_MAX_METHODS) {
    count = &faultCounts[faultCountCount++];
    strncpy(count->method, method, sizeof count->method - 1);
    count->calls = 0;
  }
  *number = count != NULL ? ++count->calls : 0;
  for (i = 0; i < faultRuleCount; ++i) {
    const FaultRule* rule = &faultRules[i];
    if (strcmp(rule->method, method) == 0 && *number >= rule->first && *number <= rule->last) {
      answer = rule->special == FAULT_WRAP ? FAULT_WRAP + 1 : 1;
      *result = rule->result;
    }
  }
  LeaveCriticalSection(&faultGuard);
  return answer;
}

/* One line of the log for a call. */
static void FaultLogCall(const char* method, const char* role, long number, HRESULT result, const char* note) {
  char line[256];
  snprintf(line, sizeof line, "%s %s #%ld %08lx%s%s\n", method, role, number, (unsigned long)result,
           note[0] != '\0' ? " " : "", note);
  EnterCriticalSection(&faultGuard);
  FaultWrite(line);
  LeaveCriticalSection(&faultGuard);
}

/* Wine's own DLL of that name, from the system folder by its full path (this DLL stands in for it under
   the same name, next to the program). */
static HMODULE FaultLoadReal(const char* name, HMODULE self) {
  char path[MAX_PATH];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  HMODULE real;
  if (length == 0 || length + strlen(name) + 2 > MAX_PATH) return NULL;
  path[length] = '\\';
  strcpy(path + length + 1, name);
  real = LoadLibraryA(path);
  if (real == self) {
    FaultWrite("real-dll-is-this-one\n");
    return NULL;
  }
  return real;
}

#endif
