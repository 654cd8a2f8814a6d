/* SPDX-License-Identifier: MIT */
/* Parameter-file reader (stand-in): reads the groups and keys of a
 * configuration file in GLib's key-file format. Every call reads the file
 * afresh; failures are reported as GLib's own errors (GFileError,
 * GKeyFileError). All calls may be made from any thread. */
#ifndef PARAM_FILE_H
#define PARAM_FILE_H

#include <glib-object.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Lists the groups of the file at @path, in file order. TRUE with the names
 * stored through @groups (transfer full: free with g_strfreev) and their
 * number through @n_groups (may be NULL); FALSE with @error set and nothing
 * stored. */
gboolean param_file_get_all_groups(const char *path, char ***groups, gsize *n_groups, GError **error);

/* Reads keys of group @group of the file at @path: after @group come triples
 * of a key (const char *), its GLib type (GType) and a destination, ended by
 * NULL. Types and destinations:
 *   G_TYPE_STRING   char **     (transfer full: free with g_free)
 *   G_TYPE_INT      int *
 *   G_TYPE_BOOLEAN  gboolean *
 * TRUE when every key was read, with every destination written; FALSE with
 * @error set (a missing group or key, a value not of the type, a type not
 * listed) and no destination written. */
gboolean param_file_get_key_value_pairs_from_group(GError **error, const char *path, const char *group, ...)
    G_GNUC_NULL_TERMINATED;

#ifdef __cplusplus
}
#endif

#endif /* PARAM_FILE_H */
