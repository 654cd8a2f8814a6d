// SPDX-License-Identifier: MIT
/* Writing a gSOAP object as a standalone XML text: a context private to the
 * call whose output is gathered in memory instead of being sent. */
#include "rixutil.h"

#include <algorithm>
#include <cstring>

#include "rixsoapH.h"

#include "glib_holders.h"
#include "precondition.h"

namespace {

constexpr size_t kMinimumGrowth = 1000;
// A thread keeps its output buffer for its next call up to this capacity.
constexpr size_t kKeptOutputCapacity = 16 * 1024;

/* The context's send callback: gathers the output in the GString on the
 * context's user pointer. gSOAP sends its output in many small pieces, one
 * per name, value and bracket: a piece that fits is copied in place, and
 * GString grows geometrically for one that does not, so that they cost few
 * reallocations. */
int gather_output(struct soap *soap, const char *bytes, size_t count)
{
    auto *output = static_cast<GString *>(soap->user);
    if (!output) {
        output = g_string_sized_new(std::max(count, kMinimumGrowth));
        soap->user = output;
    }
    if (output->allocated_len - output->len > count) {
        std::memcpy(output->str + output->len, bytes, count);
        output->len += count;
        output->str[output->len] = '\0';
    } else {
        g_string_append_len(output, bytes, static_cast<gssize>(count));
    }
    return SOAP_OK;
}

/* Setting a gSOAP context up and tearing it down costs many times the
 * writing of a small object, and a context is too large for the stack of a
 * request thread. So each thread keeps one context, with its namespace table
 * and output buffer, for the serialisations it makes, and frees it when the
 * thread ends. The context writes in literal style, as the ONVIF answers
 * are written: an object reached through two pointers is written at each,
 * not as one element with an id and references to it. Serialising then
 * marks nothing in the context, so that it is reset (soap_begin, costing
 * about half of a small serialisation) only after a call that left
 * something behind. A serialisation made from inside another one on the
 * same thread (by its callbacks) gets a context of its own for the call. */
class SerializationContext {
public:
    SerializationContext() = default;
    ~SerializationContext()
    {
        if (soap_)
            soap_free(soap_);
    }
    SerializationContext(const SerializationContext &) = delete;
    SerializationContext &operator=(const SerializationContext &) = delete;

    // Ready for one serialisation with the one binding @prefix = @uri, or
    // NULL when no context can be made.
    struct soap *begin(const char *prefix, const char *uri)
    {
        if (!soap_) {
            soap_ = soap_new();
            if (!soap_)
                return nullptr;
            imode_ = soap_->imode;
            omode_ = soap_->omode;
            needs_reset_ = true;
        }
        // What an earlier call, or its callbacks, may have changed.
        soap_->imode = imode_;
        soap_->omode = omode_;
        soap_->fsend = gather_output;
        soap_->user = output_.release();
        if (g_strcmp0(prefix, prefix_.get()) != 0 || g_strcmp0(uri, uri_.get()) != 0 ||
            soap_->namespaces != namespaces_) {
            prefix_.reset(g_strdup(prefix));
            uri_.reset(g_strdup(uri));
            namespaces_[0] = {prefix_.get(), uri_.get(), nullptr, nullptr};
            soap_set_namespaces(soap_, namespaces_);
        }
        if (needs_reset_) {
            soap_begin(soap_);
            needs_reset_ = false;
        }
        soap_->encodingStyle = nullptr;
        return soap_;
    }

    // The text gathered since begin, as a new allocation.
    char *end()
    {
        if (left_something_behind()) {
            // Releases what the call allocated in the context; its temporary
            // tables are cleared by the next begin.
            soap_destroy(soap_);
            soap_dealloc(soap_, nullptr);
            needs_reset_ = true;
        }
        output_.reset(static_cast<GString *>(soap_->user));
        soap_->user = nullptr;
        if (!output_)
            return g_strdup("");
        char *text = g_strndup(output_->str, output_->len);
        if (output_->allocated_len > kKeptOutputCapacity)
            output_.reset();
        else
            g_string_truncate(output_.get(), 0);
        return text;
    }

private:
    // An error, an element left open, a namespace still stacked, pointers
    // entered in the context's table (their blocks), blocks or memory
    // allocated in it, or another namespace table: what soap_begin, or the
    // release of the context's memory, would clear.
    bool left_something_behind() const
    {
        return soap_->error != SOAP_OK || soap_->level != 0 || soap_->nlist || soap_->pblk || soap_->blist ||
               soap_->clist || soap_->alist || soap_->namespaces != namespaces_;
    }

    struct soap *soap_ = nullptr;
    soap_mode imode_ = 0;
    soap_mode omode_ = 0;
    bool needs_reset_ = true;
    rix::CharPtr prefix_, uri_;
    struct Namespace namespaces_[2] = {};
    rix::StringPtr output_;
};

/* The context of this thread for one serialisation, or one of the call's own
 * while this thread's is in use further up the stack. */
class ContextLease {
public:
    ContextLease() : context_(in_use_ ? &own_ : &thread_context()), lent_(!in_use_)
    {
        if (lent_)
            in_use_ = true;
    }
    ~ContextLease()
    {
        if (lent_)
            in_use_ = false;
    }
    ContextLease(const ContextLease &) = delete;
    ContextLease &operator=(const ContextLease &) = delete;

    SerializationContext &operator*() const { return *context_; }

private:
    static SerializationContext &thread_context()
    {
        static thread_local SerializationContext context;
        return context;
    }
    static thread_local bool in_use_;

    SerializationContext own_;
    SerializationContext *context_;
    bool lent_;
};

thread_local bool ContextLease::in_use_ = false;

} // namespace

extern "C" {

char *rix_serialize_capabilities(const char *prefix, const char *namespace_uri, const void *object,
                                 const char *tag, RixSerializeFunc serialize, RixPutFunc put) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(object != NULL, nullptr);
    RIX_RETURN_VAL_IF_FAIL(serialize != NULL, nullptr);
    RIX_RETURN_VAL_IF_FAIL(put != NULL, nullptr);

    ContextLease lease;
    struct soap *soap = (*lease).begin(prefix, namespace_uri);
    if (!soap)
        return nullptr;
    soap->omode |= SOAP_XML_NIL;
    serialize(soap, object);
    soap_begin_send(soap);
    put(soap, object, tag, nullptr);
    soap_end_send(soap);
    return (*lease).end();
}

} // extern "C"
