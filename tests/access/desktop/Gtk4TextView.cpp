/* A GTK 4 window with a multi-line text view and a password entry, driven line by line on standard input like
 * the other fields: "text <t>", "select <words>", "caret <word>", "maxlength <characters>", "focus", "get"
 * (answers "text:<value>"). */
#include "GtkCommandInput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtk/gtk.h>

static GtkWidget *window, *view, *password;
static int max_length; /* 0: no limit */
static gboolean inserting_cut;

/* A text view has no length limit of its own: an insertion that would pass it is cut to fit, as a GTK
 * entry does with its maximum length. */
static void on_insert(GtkTextBuffer* buffer, GtkTextIter* at, const char* text, int length, gpointer data) {
    if (max_length <= 0 || inserting_cut)
        return;
    const int room = max_length - gtk_text_buffer_get_char_count(buffer);
    if ((int)g_utf8_strlen(text, length) <= room)
        return;
    g_signal_stop_emission_by_name(buffer, "insert-text");
    if (room <= 0)
        return;
    inserting_cut = TRUE;
    gtk_text_buffer_insert(buffer, at, text, (int)(g_utf8_offset_to_pointer(text, room) - text));
    inserting_cut = FALSE;
}

/* Character offset of the first occurrence of needle in text, or 0. */
static int offset_in(const char* text, const char* needle) {
    const char* found = strstr(text, needle);
    return found ? (int)g_utf8_pointer_to_offset(text, found) : 0;
}

static void say(const char* line) {
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static gboolean say_done(gpointer data) {
    say("done");
    return G_SOURCE_REMOVE;
}

/* A command is done once the display server has carried it out and every event it sent back has been
 * handled. Dropping a selection tells the X server the primary selection has no owner any more; when its
 * notice is handled only after the next selection claimed it again in the same millisecond, GDK takes it
 * for another program's claim and the new selection is dropped too. */
static void answer_when_settled(void) {
    gdk_display_sync(gtk_widget_get_display(view));
    g_idle_add_full(G_PRIORITY_LOW, say_done, NULL, NULL);
}

static gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer data) {
    const char* argument;
    gchar* line = read_command(channel, &argument);
    if (!line) {
        g_application_quit(g_application_get_default());
        return FALSE;
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    if (!strcmp(line, "text")) {
        gtk_text_buffer_set_text(buffer, argument, -1);
    } else if (!strcmp(line, "select")) {
        GtkTextIter from, to;
        const int offset = offset_in(text, argument);
        gtk_text_buffer_get_iter_at_offset(buffer, &from, offset);
        gtk_text_buffer_get_iter_at_offset(buffer, &to, offset + (int)g_utf8_strlen(argument, -1));
        gtk_text_buffer_select_range(buffer, &to, &from);
    } else if (!strcmp(line, "caret")) {
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_offset(buffer, &at, offset_in(text, argument));
        gtk_text_buffer_place_cursor(buffer, &at);
    } else if (!strcmp(line, "maxlength")) {
        max_length = atoi(argument);
    } else if (!strcmp(line, "focus")) {
        gtk_window_present(GTK_WINDOW(window));
        gtk_widget_grab_focus(view);
    } else if (!strcmp(line, "get")) {
        gchar* answer = g_strconcat("text:", text, NULL);
        say(answer);
        g_free(answer);
        g_free(text);
        g_free(line);
        return TRUE;
    }
    answer_when_settled();
    g_free(text);
    g_free(line);
    return TRUE;
}

static void activate(GtkApplication* app, gpointer data) {
    window = gtk_application_window_new(app);
    view = gtk_text_view_new();
    g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "insert-text", G_CALLBACK(on_insert), NULL);
    password = gtk_password_entry_new();
    gtk_editable_set_text(GTK_EDITABLE(password), "secret");
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_vexpand(view, TRUE);
    gtk_box_append(GTK_BOX(box), view);
    gtk_box_append(GTK_BOX(box), password);
    gtk_window_set_child(GTK_WINDOW(window), box);
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 150);
    gtk_window_present(GTK_WINDOW(window));
    gtk_widget_grab_focus(view);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), on_input, NULL);
    g_application_hold(G_APPLICATION(app));
    say("ready");
}

int main(int argc, char** argv) {
    GtkApplication* app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
    return g_application_run(G_APPLICATION(app), argc, argv);
}
