// SPDX-License-Identifier: MIT
/* The port-properties reply: the input's first byte picks the port index
 * looked up and how the rest becomes a GVariant: the serialised data of a
 * reply of the type the service should answer, or of any type whose string
 * leads the data (up to a NUL), or GVariant text. Serialised data is taken as
 * untrusted, as a D-Bus message would give it. parse_port_props must accept
 * exactly the reply type, leave its result alone otherwise, and find what a
 * walk of the entries by index finds. */
#include <glib.h>

#include "fuzz_input.h"
#include "io/port_props_reply.h"

namespace {

// GLib 2.74's g_variant_new_from_data never frees the data that it is given
// (LeakSanitizer shows it for every type), so the bytes are made here.
GVariant *untrusted_variant(const char *type, const uint8_t *data, size_t size)
{
    GBytes *bytes = g_bytes_new(data, size);
    GVariant *variant = g_variant_new_from_bytes(G_VARIANT_TYPE(type), bytes, FALSE);
    g_bytes_unref(bytes);
    return variant;
}

GVariant *variant_of(uint8_t mode, const uint8_t *data, size_t size)
{
    switch (mode % 3) {
    case 0:
        return untrusted_variant(rix::kPortPropsReplyType, data, size);
    case 1: {
        const std::string type = rixfuzz::text_of(data, size);
        // A value has a definite type: no "?", "*" or "r" in it.
        if (!g_variant_type_string_is_valid(type.c_str()) || !g_variant_type_is_definite(G_VARIANT_TYPE(type.c_str())))
            return nullptr;
        const size_t skip = std::min(size, type.size() + 1);
        return untrusted_variant(type.c_str(), data + skip, size - skip);
    }
    default: {
        const std::string text = rixfuzz::text_of(data, size);
        return g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, nullptr);
    }
    }
}

// The entry of port @index the way the reply's type describes it, walked by
// child index: the last entry with that index and a true "ioport" flag.
rix::PortProps expected_props(GVariant *reply, int index)
{
    rix::PortProps props;
    GVariant *entries = g_variant_get_child_value(reply, 1);
    for (gsize e = 0; e < g_variant_n_children(entries); e++) {
        GVariant *entry = g_variant_get_child_value(entries, e);
        GVariant *port = g_variant_get_child_value(entry, 1);
        GVariant *fourth = g_variant_get_child_value(entry, 5);
        GVariant *flags = g_variant_get_child_value(entry, 6);
        bool ioport = false;
        unsigned int read_only = 0;
        for (gsize f = 0; f < g_variant_n_children(flags); f++) {
            GVariant *flag = g_variant_get_child_value(flags, f);
            GVariant *name = g_variant_get_child_value(flag, 0);
            GVariant *value = g_variant_get_child_value(flag, 1);
            if (g_variant_get_boolean(value)) {
                ioport = ioport || g_strcmp0(g_variant_get_string(name, nullptr), "ioport") == 0;
                read_only = read_only || g_strcmp0(g_variant_get_string(name, nullptr), "readonly") == 0;
            }
            g_variant_unref(value);
            g_variant_unref(name);
            g_variant_unref(flag);
        }
        if (ioport && g_variant_get_int32(port) == index) {
            props.found = true;
            props.fourth = g_variant_get_boolean(fourth) ? 1 : 0;
            props.read_only = read_only;
        }
        g_variant_unref(flags);
        g_variant_unref(fourth);
        g_variant_unref(port);
        g_variant_unref(entry);
    }
    g_variant_unref(entries);
    return props;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    rixfuzz::silence_logging();
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char *>(data), size);
    // Ports 0 to 3 mostly, and now and then one that no camera has.
    const int index = data[0] / 3 % 8 < 4 ? data[0] / 3 % 4 : static_cast<int8_t>(data[0]);
    GVariant *reply = variant_of(data[0], data + 1, size - 1);
    if (!reply)
        return 0;
    g_variant_ref_sink(reply);

    rix::PortProps props;
    props.fourth = 7;
    props.read_only = 7;
    const bool is_reply = g_variant_is_of_type(reply, G_VARIANT_TYPE(rix::kPortPropsReplyType));
    rixfuzz::require(rix::parse_port_props(reply, index, &props) == is_reply, "exactly the reply type is read",
                     input);
    if (is_reply) {
        rix::PortProps expected = expected_props(reply, index);
        if (!expected.found)
            expected = {false, 7, 7};
        rixfuzz::require(props.found == expected.found && props.fourth == expected.fourth &&
                             props.read_only == expected.read_only,
                         "the last entry of the port with a true \"ioport\" flag", input);
    } else {
        rixfuzz::require(!props.found && props.fourth == 7 && props.read_only == 7, "another type is not read",
                         input);
    }
    g_variant_unref(reply);
    return 0;
}
