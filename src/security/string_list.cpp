// SPDX-License-Identifier: MIT
#include "string_list.h"

#include "rixsoapH.h"

#include "soap/context_records.h"

namespace rix {

XsoapStringList *new_string_list(struct soap *soap)
{
    return new_context_record<XsoapStringList>(soap);
}

int string_list_size(const XsoapStringList *list) { return list && list->size > 0 ? list->size : 0; }

const char *string_list_item(const XsoapStringList *list, int index)
{
    return list->items ? list->items[index] : nullptr;
}

bool fill_string_list(struct soap *soap, XsoapStringList *list, char **texts)
{
    guint count = g_strv_length(texts);
    if (count > G_MAXINT)
        return false;
    auto **items = new_context_records<char *>(soap, count);
    if (!items)
        return false;
    for (guint i = 0; i < count; ++i) {
        items[i] = xsoap_strdup(soap, texts[i]);
        if (!items[i])
            return false;
    }
    list->items = items;
    list->size = static_cast<int>(count);
    return true;
}

} // namespace rix
