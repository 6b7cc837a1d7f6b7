/* A GTK window with a text field, a password field and a button, driven line by line on standard input
 * like the Qt one. */
#include "GtkCommandInput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtk/gtk.h>

static GtkWidget *window, *field, *password, *button;
static int password_keys; /* keys that reached the password field */

// Counts the key and returns FALSE, so GTK goes on to handle it: the count shows whether keys were
// sent here without changing how the field behaves.
static gboolean on_password_key(GtkWidget* widget, GdkEvent* event, gpointer data) {
    ++password_keys;
    return FALSE;
}

static void say(const char* line) {
    fputs(line, stdout);
    fputc('\n', stdout);
    // Standard output to a pipe is buffered in blocks; without the flush the answer would stay
    // here while the driving program waits for it.
    fflush(stdout);
}

/* Character offset of the first occurrence of needle in the field's text, or 0. */
static gint offset_of(const char* needle) {
    const char* text = gtk_entry_get_text(GTK_ENTRY(field));
    const char* found = strstr(text, needle);
    // strstr gives a byte position, while GTK selects by characters: in "Voilà un café" the word
    // "café" is at byte 10 but character 9, as "à" takes two bytes.
    return found ? (gint)g_utf8_pointer_to_offset(text, found) : 0;
}

// Handles one command and answers it with one line, so the driver can pair each answer with what
// it sent. "keys" and "get" give their own answer and return early; other commands, unknown ones
// included, fall through to "done".
static gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer data) {
    const char* argument;
    gchar* line = read_command(channel, &argument);
    if (!line) {
        gtk_main_quit();
        // FALSE removes the watch, so no more commands are read while the main loop ends.
        return FALSE;
    }
    if (!strcmp(line, "text")) {
        gtk_entry_set_text(GTK_ENTRY(field), argument);
    } else if (!strcmp(line, "select")) {
        gint start = offset_of(argument);
        gtk_editable_select_region(GTK_EDITABLE(field), start, start + (gint)g_utf8_strlen(argument, -1));
    } else if (!strcmp(line, "maxlength")) {
        // atoi gives 0 for an empty or non-numeric argument, which GTK takes as no limit.
        gtk_entry_set_max_length(GTK_ENTRY(field), atoi(argument));
    } else if (!strcmp(line, "caret")) {
        gint start = offset_of(argument);
        gtk_editable_select_region(GTK_EDITABLE(field), start, start);
        gtk_editable_set_position(GTK_EDITABLE(field), start);
    } else if (!strcmp(line, "focus")) {
        gtk_window_present(GTK_WINDOW(window));
        GtkWidget* target = !strcmp(argument, "password") ? password
                            : !strcmp(argument, "button") ? button
                                                          : field;
        /* Move the focus away first, so that the change is announced even when it was there already. */
        gtk_widget_grab_focus(target == field ? password : field);
        gtk_widget_grab_focus(target);
    } else if (!strcmp(line, "keys")) {
        gchar* answer = g_strdup_printf("keys:%d", password_keys);
        say(answer);
        g_free(answer);
        g_free(line);
        return TRUE;
    } else if (!strcmp(line, "get")) {
        gchar* answer = g_strconcat("text:", gtk_entry_get_text(GTK_ENTRY(field)), NULL);
        say(answer);
        g_free(answer);
        g_free(line);
        return TRUE;
    }
    say("done");
    g_free(line);
    return TRUE;
}

static gboolean announce(gpointer data) {
    say("ready");
    return FALSE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    field = gtk_entry_new();
    password = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(password), FALSE);
    gtk_entry_set_text(GTK_ENTRY(password), "secret");
    g_signal_connect(password, "key-press-event", G_CALLBACK(on_password_key), NULL);
    button = gtk_button_new_with_label("OK");
    gtk_box_pack_start(GTK_BOX(box), field, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), password, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 150);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    gtk_widget_grab_focus(field);
    GIOChannel* input = g_io_channel_unix_new(0);
    // Closing the other end of the pipe raises G_IO_HUP, and on_input() then ends the program.
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), on_input, NULL);
    // Said from an idle callback, so that "ready" goes out once the main loop runs and commands
    // can be handled.
    g_idle_add(announce, NULL);
    gtk_main();
    return 0;
}
