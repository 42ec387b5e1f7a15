/*
 * Opens a native GTK chooser for picking one file to open and reports the result later.
 * open_file_dialog builds the chooser, adds the caller's filters and moves the completion callback
 * to the heap as the response signal's data. on_dialog_response takes that callback back, drops
 * the chooser's reference and calls the callback once with a path or with none.
 */
#include "webview/dialog.h"

#include <memory>

#include <gtk/gtk.h>

#include "webview/exception_filter.h"

namespace vx {

namespace {

using Done = std::function<void(FileChoice)>;

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters)
{
    // Each wanted filter becomes one chooser entry whose patterns are "*.<ext>": extensions
    // {"png", "jpg"} give "*.png" and "*.jpg" under one name.
    for (const FileFilter& wanted : filters) {
        GtkFileFilter* filter = gtk_file_filter_new(); // floating: the chooser takes it
        if (wanted.name)
            gtk_file_filter_set_name(filter, wanted.name->c_str());
        for (const std::string& ext : wanted.extensions)
            gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data)
{
    // Reclaims the Done allocated in open_file_dialog, so it is freed after this one response.
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    g_autoptr(GtkNativeDialog) owned = dialog; // the reference taken when it was made
    run_filtered("file dialog", [&] {
        std::optional<std::string> path;
        // Any other response, such as cancel, leaves path empty, and the callback still runs with
        // an empty choice.
        if (response == GTK_RESPONSE_ACCEPT) {
            if (g_autofree gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)))
                path = std::string(file);
        }
        (*done)(FileChoice(std::move(path)));
    });
}

} // namespace

void open_file_dialog(NativeWindow parent, const OpenFileOptions& options, Done done)
{
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(),
                                                                GTK_WINDOW(static_cast<GtkWidget*>(parent.handle)),
                                                                GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    add_filters(GTK_FILE_CHOOSER(chooser), options.filters);
    // From here on, on_dialog_response owns the heap Done and deletes it.
    g_signal_connect(chooser, "response", G_CALLBACK(on_dialog_response), new Done(std::move(done)));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

} // namespace vx
