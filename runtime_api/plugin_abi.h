/* Entry points of the three plug-in modules, as their loaders look them up by name.
 *
 * No entry point throws. Each runtime calls a module's entry points one at a time
 * on one thread: the terminal's UI thread for dealdesk.dll, the host's event-loop
 * thread for pitboss.dll and topboard.dll. `inst` names one running instance.
 */
#ifndef DM_RUNTIME_API_PLUGIN_ABI_H
#define DM_RUNTIME_API_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define DM_PLUG_EXPORT __attribute__((visibility("default")))
#else
#define DM_PLUG_EXPORT
#endif

/* dealdesk.dll */
typedef uint16_t (*DealdeskInitFn)(uint32_t inst, uint32_t value);
typedef uint16_t (*PlugProcessFn)(uint32_t inst);
typedef uint16_t (*PlugCommandFn)(uint32_t inst, const void* message, uint16_t length);
typedef void (*PlugDestroyFn)(uint32_t inst);

/* pitboss.dll, topboard.dll */
typedef uint16_t (*PlugTypeFn)(uint32_t inst, char* buffer);
typedef uint32_t (*PlugDllSizeFn)(uint32_t inst);
typedef uint16_t (*PlugNextDllFn)(uint32_t inst, char* name, uint16_t a, char* name2, uint16_t b);
typedef uint16_t (*PlugDllVerifyFn)(uint32_t inst, uint32_t mode, const void* fixedInfo,
                                    char* companyName, char* internalName,
                                    char* fileVersion, char* fileDescription);
typedef void (*PlugActivateFn)(uint32_t inst, uint16_t a);
typedef void (*PlugPaintFn)(uint32_t inst, uint32_t a, uint32_t b);
typedef void (*PlugResizeFn)(uint32_t inst, uint16_t a, uint16_t b);
typedef uint16_t (*PlugDialogFn)(uint32_t inst, uint16_t a);
typedef uint16_t (*PlugDataFn)(uint32_t inst, uint16_t a, uint32_t b);
typedef uint16_t (*PlugUniqueFn)(uint32_t inst, uint32_t a, uint32_t b);
typedef uint16_t (*PlugButtonFn)(uint32_t inst, uint16_t a);
typedef uint16_t (*PitbossMouseFn)(uint32_t inst, uint16_t a, uint16_t b, uint16_t c);
typedef uint16_t (*TopboardMouseFn)(uint32_t inst, uint16_t a, uint16_t b);

/* Export ordinals have no meaning on this platform; they are kept for reference.
 * The table gives, per module, the name a loader looks up and its ordinal. */
typedef struct DmExportOrdinal {
  const char* name;
  uint16_t ordinal;
} DmExportOrdinal;

#define DM_DEALDESK_EXPORTS                                             \
  { {"PLUGINIT", 3}, {"PLUGDESTROY", 4}, {"PLUGCOMMAND", 5}, {"PLUGPROCESS", 6} }

#define DM_PITBOSS_EXPORTS                                              \
  { {"PLUGTYPE", 3}, {"PLUGPROCESS", 4}, {"PLUGDESTROY", 5},             \
    {"PLUGUNIQUE", 6}, {"PLUGDIALOG", 7}, {"PLUGBUTTON", 8},             \
    {"PLUGDATA", 9}, {"PLUGMOUSE", 10}, {"PLUGDLLSIZE", 11},             \
    {"PLUGNEXTDLL", 12}, {"PLUGDLLVERIFY", 13}, {"PLUGCOMMAND", 14},     \
    {"PLUGACTIVATE", 16}, {"PLUGPAINT", 17}, {"PLUGRESIZE", 18} }

#define DM_TOPBOARD_EXPORTS                                             \
  { {"PLUGTYPE", 3}, {"PLUGPROCESS", 4}, {"PLUGDESTROY", 5},             \
    {"PLUGUNIQUE", 6}, {"PLUGDIALOG", 7}, {"PLUGBUTTON", 8},             \
    {"PLUGDATA", 9}, {"PLUGMOUSE", 10} }

#ifdef __cplusplus
}
#endif

#endif
