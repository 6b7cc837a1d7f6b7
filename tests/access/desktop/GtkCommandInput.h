#pragma once

#include <cstring>
#include <glib.h>

/* The next "<command> <argument>" line of the channel, split in place; NULL at its end. The caller frees the
 * line, which holds both. */
static inline gchar* read_command(GIOChannel* channel, const char** argument) {
    gchar* line = NULL;
    if (g_io_channel_read_line(channel, &line, NULL, NULL, NULL) != G_IO_STATUS_NORMAL)
        return NULL;
    g_strchomp(line);
    char* space = strchr(line, ' ');
    *argument = "";
    if (space) {
        *space = '\0';
        *argument = space + 1;
    }
    return line;
}
