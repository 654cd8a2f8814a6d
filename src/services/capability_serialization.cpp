/* Writing a gSOAP object as a standalone XML text: a private context whose
 * output is gathered in memory instead of being sent. */
#include "rixutil.h"

#include <algorithm>
#include <memory>

#include "rixsoapH.h"

#include "glib_holders.h"
#include "precondition.h"

namespace {

constexpr size_t kMinimumGrowth = 1000;

/* The context's send callback: gathers the output in the GString on the
 * context's user pointer. GString grows geometrically, so the many small
 * pieces of gSOAP's output cost few reallocations. */
int gather_output(struct soap *soap, const char *bytes, size_t count)
{
    auto *output = static_cast<GString *>(soap->user);
    if (!output) {
        output = g_string_sized_new(std::max(count, kMinimumGrowth));
        soap->user = output;
    }
    g_string_append_len(output, bytes, static_cast<gssize>(count));
    return SOAP_OK;
}

/* A gSOAP context is about 160 KB: too much for the stack of a request
 * thread, so the private context lives on the heap for the call. */
struct ContextDeleter {
    void operator()(struct soap *soap) const { soap_free(soap); }
};
using PrivateContext = std::unique_ptr<struct soap, ContextDeleter>;

} // namespace

extern "C" {

char *rix_serialize_capabilities(const char *prefix, const char *namespace_uri, const void *object,
                                 const char *tag, RixSerializeFunc serialize, RixPutFunc put) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(object != NULL, nullptr);
    RIX_RETURN_VAL_IF_FAIL(serialize != NULL, nullptr);
    RIX_RETURN_VAL_IF_FAIL(put != NULL, nullptr);

    struct Namespace namespaces[] = {
        {prefix, namespace_uri, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    PrivateContext soap(soap_new());
    if (!soap)
        return nullptr;
    soap_set_namespaces(soap.get(), namespaces);
    soap->fsend = gather_output;
    soap_begin(soap.get());
    soap->omode |= SOAP_XML_NIL;
    serialize(soap.get(), object);
    soap_begin_send(soap.get());
    put(soap.get(), object, tag, nullptr);
    soap_end_send(soap.get());
    soap_end(soap.get());

    rix::StringPtr output(static_cast<GString *>(soap->user));
    soap->user = nullptr;
    soap.reset();
    if (!output)
        return g_strdup("");
    return g_strndup(output->str, output->len);
}

} // extern "C"
