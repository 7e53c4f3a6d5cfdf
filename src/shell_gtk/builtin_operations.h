// The shell's built-in modules that the front end may call directly, registered with the
// router: event (listen, unlisten, emit, emit_to), app (the eight reading operations), path
// (eight lexical and directory operations), window (the 28 reading operations and the internal
// maximise toggle) and webview (list, position, size, and a developer-tools toggle that does
// nothing, since developer tools are off). The menu, tray, image and resource operations are in
// the access table but have no handler yet: they answer "Command <operation> not found".
//
// Operations act for the calling page's window unless their arguments name a `label`. They run
// on the shell's operation workers and wait for the user-interface thread where they read GTK.
#pragma once

#include "shell_gtk/gtk_shell.h"
#include "startup/application_context.h"

namespace tamrel {

void register_builtin_operations(GtkShell& shell, const ApplicationContext& context);

}  // namespace tamrel
