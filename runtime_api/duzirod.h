/* Host runtime services, called by the host-side plug-ins (pitboss.dll, topboard.dll).
 *
 * Defined by whoever loads those modules: the host program drawmaster-host, or a
 * test harness; exported from its executable so the modules resolve them at load.
 *
 * [host-thread]: every service is called on the host's one event-loop thread, from
 * inside an entry point of the instance `inst`. `inst` is handed back exactly as the
 * runtime passed it. Texts are zero-terminated 8-bit strings owned by the caller and
 * read during the call only; no pointer is kept unless said so.
 */
#ifndef DM_RUNTIME_API_DUZIROD_H
#define DM_RUNTIME_API_DUZIROD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Shows the instance's dialog (made by HostCreateDialog) on the caller's screen.
 * Returns at once; what the caller does with the dialog afterwards is the runtime's. */
void HostShowDialog(uint32_t inst);

/* Creates the instance's dialog from template `templateId` of the module that
 * contains the address `module` (any address inside the calling module; the
 * runtime finds the module file from it). Returns 0 when it failed (no such
 * template, no such module), else a non-zero handle; then its controls take texts
 * through HostSetDialogText. */
uint16_t HostCreateDialog(uint32_t inst, uint16_t templateId, const void* module);

/* Sets the text of control `controlId` of the instance's dialog; the text is copied. */
void HostSetDialogText(uint32_t inst, uint16_t controlId, const char* text);

/* Writes the caller's handle into `buffer` (`size` bytes, owned by the caller),
 * zero-terminated within `size` bytes. A handle that fills all `size` bytes
 * arrives unterminated; callers read no further than `size`. */
void HostGetUserHandle(uint32_t inst, char* buffer, uint16_t size);

/* Names the plug-in; the text is copied. */
void HostSetPlugName(uint32_t inst, const char* name);

/* Sets the title shown for the instance; the text is copied. */
void HostSetTitle(uint32_t inst, const char* title);

/* The instance is over. The last call a plug-in makes in PLUGDESTROY; after it
 * the runtime may forget `inst`. */
void HostEndInstance(uint32_t inst);

/* Opens the handling of one received message, from inside PLUGCOMMAND; the
 * result carries nothing the plug-ins read. Always paired with HostEndCommand. */
int32_t HostBeginCommand(uint32_t inst);

/* Closes the handling opened by HostBeginCommand. */
void HostEndCommand(uint32_t inst);

/* The result (0 or 1) of the message being handled: called at most once between
 * HostBeginCommand and HostEndCommand, not at all for an ignored message. */
void HostSetCommandResult(uint32_t inst, uint16_t result);

/* The instance's link status: 0 running, 1 the caller's link has dropped,
 * other values as the runtime defines them (the plug-ins treat them as 0). */
uint16_t HostPoll(uint32_t inst);

/* Starts plug-in `moduleFile` (a bare file name in the host's modules folder)
 * for the same caller; `extra` is an empty text. The runtime refuses any name
 * that is not a bare name of an existing module. */
void HostStartPlug(uint32_t inst, const char* moduleFile, const char* extra);

/* The address last given to HostSetInstanceData for `inst`, or NULL. */
void* HostGetInstanceData(uint32_t inst);

/* Keeps `data` for the instance until HostEndInstance; the plug-in still owns
 * what it points to and frees it before it ends the instance. */
void HostSetInstanceData(uint32_t inst, void* data);

/* Sends `length` bytes to the client's PLUGCOMMAND; copied during the call. */
void HostSendData(uint32_t inst, const void* bytes, uint16_t length);

#ifdef __cplusplus
}
#endif

#endif
