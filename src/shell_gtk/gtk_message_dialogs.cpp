#include "shell_gtk/gtk_message_dialogs.h"

#include <gtk/gtk.h>

#include <memory>

#include "shell_gtk/synthetic_keys.h"

namespace tamrel {
namespace {

GtkMessageType message_type(MessageDialogKind kind) {
  switch (kind) {
    case MessageDialogKind::Info:
      return GTK_MESSAGE_INFO;
    case MessageDialogKind::Warning:
      return GTK_MESSAGE_WARNING;
    case MessageDialogKind::Error:
      return GTK_MESSAGE_ERROR;
  }
  return GTK_MESSAGE_INFO;
}

// Owned by the dialog widget; freed with it. A dialog that goes away without a response (its
// parent destroyed) answers Cancel, so no caller waits for ever.
struct PendingDialog {
  MessageDialog dialog;
  std::function<void(DialogAnswer)> on_answer;
  bool answered = false;

  void finish(const DialogAnswer& answer) {
    if (answered) return;
    answered = true;
    on_answer(answer);
  }
};

constexpr const char* kPendingKey = "tamrel-pending-dialog";

void free_pending(gpointer data) {
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  pending->finish(DialogAnswer::cancel());
}

void on_response(GtkDialog* widget, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  pending->finish(answer_for_response(pending->dialog, response));
  gtk_widget_destroy(GTK_WIDGET(widget));
}

}  // namespace

std::string mnemonic_label(std::string_view label) {
  std::string marked = "_";
  for (char c : label) {
    if (c == '_') marked.push_back('_');
    marked.push_back(c);
  }
  return marked;
}

DialogAnswer answer_for_response(const MessageDialog& dialog, int response) {
  if (dialog.buttons) {
    if (response == kConfirmResponse) return DialogAnswer::custom(dialog.buttons->confirm_label);
    if (response == kCancelButtonResponse) return DialogAnswer::custom(dialog.buttons->cancel_label);
    return DialogAnswer::cancel();
  }
  return response == kOkResponse ? DialogAnswer::ok() : DialogAnswer::cancel();
}

void present_message_dialog(const MessageDialog& dialog, GtkWindow* parent,
                            std::function<void(DialogAnswer)> on_answer) {
  GtkWidget* widget = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(dialog.kind),
                                             GTK_BUTTONS_NONE, "%s", dialog.message.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  // The dialog may be the only window left on the screen (the main window hidden after a
  // failed start-up), so it stays in the task bar.
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(widget), FALSE);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(widget), FALSE);
  if (dialog.buttons) {
    gtk_dialog_add_button(GTK_DIALOG(widget), mnemonic_label(dialog.buttons->cancel_label).c_str(),
                          kCancelButtonResponse);
    gtk_dialog_add_button(GTK_DIALOG(widget), mnemonic_label(dialog.buttons->confirm_label).c_str(),
                          kConfirmResponse);
    gtk_dialog_set_default_response(GTK_DIALOG(widget), kCancelButtonResponse);
  } else {
    const std::string label = dialog.ok_label ? mnemonic_label(*dialog.ok_label) : std::string("_OK");
    gtk_dialog_add_button(GTK_DIALOG(widget), label.c_str(), kOkResponse);
    gtk_dialog_set_default_response(GTK_DIALOG(widget), kOkResponse);
  }
  auto* pending = new PendingDialog{dialog, std::move(on_answer)};
  g_object_set_data_full(G_OBJECT(widget), kPendingKey, pending, free_pending);
  g_signal_connect(widget, "response", G_CALLBACK(on_response), pending);
  accept_synthetic_keys_for(widget);
  gtk_window_present(GTK_WINDOW(widget));
}

}  // namespace tamrel
