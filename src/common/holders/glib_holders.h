/* SPDX-License-Identifier: MIT */
/* Move-only owners of GLib and GIO objects, each released with the function
 * its type needs, so that no early return leaks. out(holder) hands a
 * "T **" out-argument to a GLib call and takes what it stores. */
#pragma once

#include <memory>

#include <gio/gio.h>
#include <glib.h>

namespace rix {

template <typename T, auto Free>
struct FreeWith {
    void operator()(T *p) const noexcept
    {
        if (p)
            Free(p);
    }
};

template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<T, Free>>;

inline void free_gstring(GString *s) { g_string_free(s, TRUE); }

using CharPtr = Owned<gchar, g_free>;
using StrvPtr = Owned<gchar *, g_strfreev>;
using VariantPtr = Owned<GVariant, g_variant_unref>;
using VariantIterPtr = Owned<GVariantIter, g_variant_iter_free>;
using ErrorPtr = Owned<GError, g_error_free>;
using KeyFilePtr = Owned<GKeyFile, g_key_file_unref>;
using DateTimePtr = Owned<GDateTime, g_date_time_unref>;
using StringPtr = Owned<GString, free_gstring>;
using ConnectionPtr = Owned<GDBusConnection, g_object_unref>;
using ProxyPtr = Owned<GDBusProxy, g_object_unref>;

template <typename Holder>
class OutParam {
public:
    using pointer = typename Holder::pointer;

    explicit OutParam(Holder &holder) : holder_(holder), raw_(nullptr) {}
    ~OutParam() { holder_.reset(raw_); }
    OutParam(const OutParam &) = delete;
    OutParam &operator=(const OutParam &) = delete;

    operator pointer *() { return &raw_; }

private:
    Holder &holder_;
    pointer raw_;
};

template <typename Holder>
OutParam<Holder> out(Holder &holder)
{
    holder.reset();
    return OutParam<Holder>(holder);
}

} // namespace rix
