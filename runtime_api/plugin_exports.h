/* One table per module: every entry point it exports, its function type (from
 * plugin_abi.h) and its export ordinal. The loaders, the modules' export maps and
 * the export tests are all expanded from these tables, so a name is added or
 * removed here and nowhere else.
 *
 * Each table takes a macro X(name, type, ordinal). This file holds macros only:
 * the build also runs it through the preprocessor alone to write the export maps.
 * Ordinals have no meaning on this platform; they are kept as the modules'
 * reference numbers.
 */
#ifndef DM_RUNTIME_API_PLUGIN_EXPORTS_H
#define DM_RUNTIME_API_PLUGIN_EXPORTS_H

#define DM_DEALDESK_ENTRY_POINTS(X) \
  X(PLUGINIT, DealdeskInitFn, 3)    \
  X(PLUGDESTROY, PlugDestroyFn, 4)  \
  X(PLUGCOMMAND, PlugCommandFn, 5)  \
  X(PLUGPROCESS, PlugProcessFn, 6)

/* What both host plug-ins export under the same name, type and ordinal. */
#define DM_HOST_PLUG_ENTRY_POINTS(X) \
  X(PLUGTYPE, PlugTypeFn, 3)         \
  X(PLUGPROCESS, PlugProcessFn, 4)   \
  X(PLUGDESTROY, PlugDestroyFn, 5)   \
  X(PLUGUNIQUE, PlugUniqueFn, 6)     \
  X(PLUGDIALOG, PlugDialogFn, 7)     \
  X(PLUGBUTTON, PlugButtonFn, 8)     \
  X(PLUGDATA, PlugDataFn, 9)

#define DM_PITBOSS_ENTRY_POINTS(X)      \
  DM_HOST_PLUG_ENTRY_POINTS(X)          \
  X(PLUGMOUSE, PitbossMouseFn, 10)      \
  X(PLUGDLLSIZE, PlugDllSizeFn, 11)     \
  X(PLUGNEXTDLL, PlugNextDllFn, 12)     \
  X(PLUGDLLVERIFY, PlugDllVerifyFn, 13) \
  X(PLUGCOMMAND, PlugCommandFn, 14)     \
  X(PLUGACTIVATE, PlugActivateFn, 16)   \
  X(PLUGPAINT, PlugPaintFn, 17)         \
  X(PLUGRESIZE, PlugResizeFn, 18)

#define DM_TOPBOARD_ENTRY_POINTS(X) \
  DM_HOST_PLUG_ENTRY_POINTS(X)      \
  X(PLUGMOUSE, TopboardMouseFn, 10)

#endif
