/* The contract between the runtimes and the three plug-in modules: every entry
 * point's type, what each argument and result means, and a name for every value
 * that crosses. plugin_exports.h lists, per module, which of them it exports.
 *
 * Threads: [host-thread] is the host's one event-loop thread, which calls
 * pitboss.dll's and topboard.dll's entry points one at a time; [ui-thread] is the
 * terminal's one UI thread, which calls dealdesk.dll's. No entry point throws, and
 * none is called again while another entry point of the same module runs.
 * `inst` names one running instance; the runtime picks it, the module hands it
 * back to the services (duzirod.h, exlib.h) unchanged.
 *
 * The stub entry points (PLUGACTIVATE, PLUGPAINT, PLUGRESIZE, PLUGDIALOG, PLUGDATA,
 * PLUGUNIQUE, PLUGBUTTON, PLUGMOUSE) read none of their arguments and only answer
 * their module's constant; the argument names say what a host would pass.
 */
#ifndef DM_RUNTIME_API_PLUGIN_ABI_H
#define DM_RUNTIME_API_PLUGIN_ABI_H

#include <stdint.h>

#include "runtime_api/plugin_exports.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define DM_PLUG_EXPORT __attribute__((visibility("default")))
#else
#define DM_PLUG_EXPORT
#endif

/* Results of PLUGINIT, PLUGPROCESS and PLUGCOMMAND. A runtime treats 0 and 1
 * alike (the instance goes on); the module's own tables say which it answers when. */
enum DmPlugResult {
  DM_PLUG_CONTINUE = 0,
  DM_PLUG_HANDLED = 1,
  DM_PLUG_END = 2 /* the instance is over: the runtime ends it */
};

/* What PLUGTYPE answers: the kind of plug-in the module is. */
enum DmPlugType {
  DM_PLUG_TYPE_VIEWER = 1, /* shows a dialog, has no client side (topboard.dll) */
  DM_PLUG_TYPE_GAME = 3    /* a game with client files (pitboss.dll) */
};

/* HostPoll: the state of the caller's link. Other values count as running. */
enum DmPollStatus { DM_POLL_RUNNING = 0, DM_POLL_DROPPED = 1 };

/* HostSetCommandResult: what the handled message means for the instance. */
enum DmCommandResult { DM_COMMAND_GOES_ON = 0, DM_COMMAND_CLOSING = 1 };

/* HostCreateDialog's result when no dialog was made. */
enum { DM_NO_DIALOG = 0 };

/* The command a host dialog is closed with on the caller's screen (its OK). */
enum { DM_DIALOG_COMMAND_OK = 1 };

/* PLUGNEXTDLL: whether a name was written. */
enum DmNextDllResult { DM_NEXTDLL_ALL_HANDED_OUT = 0, DM_NEXTDLL_NAMED = 1 };

/* PLUGDLLVERIFY: the mode that asks for a comparison, and the codes it answers.
 * DM_VERIFY_INCOMPLETE (a caller string was empty) wins over every other code. */
enum { DM_VERIFY_MODE_COMPARE = 1 };
enum DmVerifyResult {
  DM_VERIFY_CURRENT = 0,     /* same maker, not older, not a newer major */
  DM_VERIFY_INCOMPLETE = 1,  /* a caller string was empty */
  DM_VERIFY_OLDER_BUILD = 2, /* older release or build number */
  DM_VERIFY_OLDER_MINOR = 3, /* older major or minor number */
  DM_VERIFY_NEWER_MAJOR = 4, /* the caller's major number is greater */
  DM_VERIFY_NOT_COMPARED = 7 /* another mode, or another maker */
};

/* Sizes of what the runtime hands in. */
enum {
  DM_PLUGTYPE_BUFFER_SIZE = 14,   /* PLUGTYPE's buffer: at least this many bytes */
  DM_NEXTDLL_BUFFER_SIZE = 13,    /* each PLUGNEXTDLL buffer: at least this many */
  DM_VERIFY_TEXT_MAX = 250,       /* PLUGDLLVERIFY's texts, without the zero */
  DM_VERIFY_BUFFER_SIZE = 251,    /* each PLUGDLLVERIFY buffer: text and zero */
  DM_FIXED_INFO_SIZE = 52,        /* the fixed file-information record */
  DM_FIXED_INFO_VERSION_HIGH = 8, /* byte offset of the file version's high half */
  DM_FIXED_INFO_VERSION_LOW = 12  /* byte offset of its low half */
};

/* What the stubs answer. */
enum {
  DM_PITBOSS_DIALOG_ANSWER = 1,
  DM_PITBOSS_DATA_ANSWER = 1,
  DM_PITBOSS_UNIQUE_ANSWER = 1,
  DM_PITBOSS_BUTTON_ANSWER = 0,
  DM_PITBOSS_MOUSE_ANSWER = 0,
  DM_TOPBOARD_DIALOG_ANSWER = 2,
  DM_TOPBOARD_DATA_ANSWER = 0,
  DM_TOPBOARD_UNIQUE_ANSWER = 0,
  DM_TOPBOARD_BUTTON_ANSWER = 0,
  DM_TOPBOARD_MOUSE_ANSWER = 0
};

/* ---- dealdesk.dll [ui-thread] ---------------------------------------------- */

/* First call for an instance. `value` is not read. Creates and shows the game
 * window unless the module already has one, binds it to `inst` and starts the
 * announcement. Returns DM_PLUG_HANDLED. */
typedef uint16_t (*DealdeskInitFn)(uint32_t inst, uint32_t value);

/* ---- every module ----------------------------------------------------------- */

/* [ui-thread] dealdesk.dll: one step of the connection, called after every event
 * the terminal dispatched; sends what is pending. DM_PLUG_CONTINUE or
 * DM_PLUG_HANDLED; DM_PLUG_HANDLED also for an instance PLUGINIT never bound.
 * [host-thread] pitboss.dll: called after each delivered message and once more
 * when the link dropped; serves a pending Top Ten request. DM_PLUG_END when
 * HostPoll said DM_POLL_DROPPED, else DM_PLUG_CONTINUE.
 * [host-thread] topboard.dll: builds, fills and shows the Top Ten dialog.
 * DM_PLUG_CONTINUE. */
typedef uint16_t (*PlugProcessFn)(uint32_t inst);

/* A message from the other side: `message` holds `length` bytes, borrowed for the
 * call. [ui-thread] dealdesk.dll: DM_PLUG_END when the host acknowledged the
 * close, DM_PLUG_CONTINUE after answering a re-announcement, else DM_PLUG_HANDLED.
 * [host-thread] pitboss.dll: answers through HostSendData between HostBeginCommand
 * and HostEndCommand; DM_PLUG_HANDLED. */
typedef uint16_t (*PlugCommandFn)(uint32_t inst, const void* message, uint16_t length);

/* Last call for an instance. dealdesk.dll closes and destroys the game window;
 * pitboss.dll records the caller's result, frees its instance data and calls
 * HostEndInstance; topboard.dll does nothing. */
typedef void (*PlugDestroyFn)(uint32_t inst);

/* ---- pitboss.dll, topboard.dll [host-thread] ------------------------------- */

/* First call for an instance: names the plug-in. pitboss.dll writes the client
 * module's name and two zero bytes into `buffer` (DM_PLUGTYPE_BUFFER_SIZE bytes,
 * owned by the runtime) and answers DM_PLUG_TYPE_GAME; topboard.dll leaves the
 * buffer alone and answers DM_PLUG_TYPE_VIEWER. */
typedef uint16_t (*PlugTypeFn)(uint32_t inst, char* buffer);

/* [after PLUGTYPE] The total size in bytes of the client files on the host. */
typedef uint32_t (*PlugDllSizeFn)(uint32_t inst);

/* [after PLUGTYPE] Writes the next client file's bare name into both buffers (each
 * at least DM_NEXTDLL_BUFFER_SIZE bytes, owned by the runtime; the sizes are not
 * read) and answers DM_NEXTDLL_NAMED; once every file was handed out, writes two
 * empty names and answers DM_NEXTDLL_ALL_HANDED_OUT. */
typedef uint16_t (*PlugNextDllFn)(uint32_t inst, char* name, uint16_t nameSize, char* sameName, uint16_t sameNameSize);

/* Compares the caller's copy of the client module with the host's. `mode` must be
 * DM_VERIFY_MODE_COMPARE; `fixedInfo` is the caller's fixed file-information record
 * (DM_FIXED_INFO_SIZE bytes). The four buffers (DM_VERIFY_BUFFER_SIZE bytes each,
 * owned by the runtime) hold the caller's texts on entry and the host module's on
 * return. Answers one of DmVerifyResult. */
typedef uint16_t (*PlugDllVerifyFn)(uint32_t inst, uint32_t mode, const void* fixedInfo, char* companyName,
                                    char* internalName, char* fileVersion, char* fileDescription);

typedef void (*PlugActivateFn)(uint32_t inst, uint16_t active);
typedef void (*PlugPaintFn)(uint32_t inst, uint32_t context, uint32_t area);
typedef void (*PlugResizeFn)(uint32_t inst, uint16_t width, uint16_t height);
typedef uint16_t (*PlugDialogFn)(uint32_t inst, uint16_t control);
typedef uint16_t (*PlugDataFn)(uint32_t inst, uint16_t kind, uint32_t value);
typedef uint16_t (*PlugUniqueFn)(uint32_t inst, uint32_t first, uint32_t second);
typedef uint16_t (*PlugButtonFn)(uint32_t inst, uint16_t button);
typedef uint16_t (*PitbossMouseFn)(uint32_t inst, uint16_t buttons, uint16_t x, uint16_t y);
typedef uint16_t (*TopboardMouseFn)(uint32_t inst, uint16_t x, uint16_t y);

#ifdef __cplusplus
}
#endif

#endif
