/* Terminal runtime services, called by the client module dealdesk.dll.
 *
 * Defined by whoever loads dealdesk.dll: the terminal program drawmaster, or a
 * test harness; exported from its executable so the module resolves them at load.
 *
 * [ui-thread]: every service is called on the terminal's one UI thread, from
 * inside an entry point or a window event of the instance `inst`.
 */
#ifndef DM_RUNTIME_API_EXLIB_H
#define DM_RUNTIME_API_EXLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The terminal's own window for the instance: the owner of the game window.
 * The value is a dm::ui::Form* of the terminal, valid while the instance lives;
 * 0 when the terminal has none. */
uintptr_t TermGetWindow(uint32_t inst);

/* Keeps `data` for the instance; the module still owns what it points to. */
void TermSetInstanceData(uint32_t inst, void* data);

/* The address last given to TermSetInstanceData for `inst`, or NULL. */
void* TermGetInstanceData(uint32_t inst);

/* Sends `length` bytes to the host plug-in's PLUGCOMMAND; copied during the call. */
void TermSendData(uint32_t inst, const void* bytes, uint16_t length);

#ifdef __cplusplus
}
#endif

#endif
