/* Terminal runtime services, called by the client module dealdesk.dll.
 *
 * Defined by whoever loads dealdesk.dll: the terminal program drawmaster, or a
 * test harness; exported from its executable (link it with -rdynamic / ENABLE_EXPORTS)
 * so the module, which leaves these four names undefined, resolves them at dlopen.
 *
 * [ui-thread]: every service is called on the terminal's one UI thread, from
 * inside an entry point of the instance `inst` (PLUGINIT, PLUGPROCESS, PLUGCOMMAND,
 * PLUGDESTROY), never from a window event and never from another thread. None of
 * them may call back into an entry point of the module, except that TermSendData
 * may (a terminal that delivers synchronously in a test), and then the module sees
 * the state it had at the moment of the send.
 *
 * `inst` is the handle the terminal passed to the entry point, handed back
 * unchanged. No service reports an error; the module never looks at an outcome.
 */
#ifndef DM_RUNTIME_API_EXLIB_H
#define DM_RUNTIME_API_EXLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* [ui-thread, inside PLUGINIT, before the game window exists]
 * The terminal's own window for the instance, which becomes the owner of the game
 * window (the game window stays above it and is hidden with it). The value is a
 * dm::ui::Form* of the terminal cast to uintptr_t, owned by the terminal and valid
 * until PLUGDESTROY of the instance has returned; 0 when the terminal has none,
 * and then the game window is a top-level window of its own. */
uintptr_t TermGetWindow(uint32_t inst);

/* [ui-thread, inside PLUGINIT]
 * Keeps `data` for the instance until it is replaced or the instance ends. The
 * terminal never dereferences it; the module still owns what it points to and
 * may free it in PLUGDESTROY without telling the terminal. */
void TermSetInstanceData(uint32_t inst, void* data);

/* [ui-thread, any entry point]
 * The address last given to TermSetInstanceData for `inst`, or NULL when none was
 * given (an instance that PLUGINIT never bound). Pure look-up, no side effects. */
void* TermGetInstanceData(uint32_t inst);

/* [ui-thread, inside PLUGPROCESS or PLUGCOMMAND]
 * Sends `length` bytes (3 or 45 from this module) to the host plug-in's
 * PLUGCOMMAND for the same caller. `bytes` is borrowed for the call only: the
 * terminal copies them before it returns. A message the terminal cannot deliver
 * is lost without notice; the module has already moved on. */
void TermSendData(uint32_t inst, const void* bytes, uint16_t length);

#ifdef __cplusplus
}
#endif

#endif
