// SPDX-License-Identifier: MIT
#include "port_props_reply.h"

#include <cstring>

#include "glib_holders.h"
#include "log.h"

namespace rix {

namespace {

// Finds one port's values in a reply: the parser walks the entries, condenses each one's named
// flags into this struct, and copies out the values of those that match.
struct EntryFlags {
    bool ioport = false;
    unsigned int read_only = 0;
};

EntryFlags read_flags(GVariant *flags)
{
    EntryFlags found;
    GVariantIter iter;
    g_variant_iter_init(&iter, flags);
    const char *name = nullptr;
    gboolean value = FALSE;
    // "&s" borrows the name from the variant, so it must not be freed.
    while (g_variant_iter_next(&iter, "(&sb)", &name, &value)) {
        // A flag listed as false counts the same as one not listed.
        if (!value)
            continue;
        if (std::strcmp(name, "ioport") == 0)
            found.ioport = true;
        else if (std::strcmp(name, "readonly") == 0)
            found.read_only = 1;
    }
    return found;
}

} // namespace

bool parse_port_props(GVariant *reply, int index, PortProps *props)
{
    if (!reply || !g_variant_is_of_type(reply, G_VARIANT_TYPE(kPortPropsReplyType)))
        return false;
    VariantPtr entries(g_variant_get_child_value(reply, 1));
    GVariantIter iter;
    g_variant_iter_init(&iter, entries.get());
    while (GVariant *raw_entry = g_variant_iter_next_value(&iter)) {
        VariantPtr entry(raw_entry);
        gint32 port = 0;
        gboolean fourth = FALSE;
        GVariant *raw_flags = nullptr;
        // The null arguments skip unneeded fields; "@a(sb)" returns a new reference, which the
        // holder below releases.
        g_variant_get(entry.get(), "(&sibbbb@a(sb))", nullptr, &port, nullptr, nullptr, nullptr, &fourth, &raw_flags);
        VariantPtr flags(raw_flags);
        EntryFlags found = read_flags(flags.get());
        // The number alone is not enough: an entry for the same port without a true "ioport" flag
        // is passed over.
        if (!found.ioport || port != index)
            continue;
        RIX_LOG_PLAIN(G_LOG_LEVEL_INFO, "Found port %i ro: %i", port, static_cast<int>(found.read_only));
        props->found = true;
        props->fourth = fourth ? 1 : 0;
        props->read_only = found.read_only;
    }
    // True only means the type was right; props->found tells whether an entry matched.
    return true;
}

} // namespace rix
