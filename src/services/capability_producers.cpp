// SPDX-License-Identifier: MIT
#include "capability_producers.h"

#include "gmutex.h"

namespace rix::services {

namespace {

/* Request threads list services while a module may register or unregister
 * one, so the table is locked; producers are called outside the lock. */
GMutex producers_lock;

/* Namespace (owned) to producer, hashed: the listing looks one up for every
 * service, and namespaces share long prefixes. Lives as long as the
 * process: never destroyed, so that no exit-time destructor can pull it
 * from under a late caller. */
GHashTable *producers()
{
    static GHashTable *table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr);
    return table;
}

} // namespace

void store_producer(const char *namespace_uri, RixCapabilityProducer producer)
{
    MutexLock lock(&producers_lock);
    g_hash_table_replace(producers(), g_strdup(namespace_uri), reinterpret_cast<gpointer>(producer));
}

RixCapabilityProducer find_producer(const char *namespace_uri)
{
    MutexLock lock(&producers_lock);
    return reinterpret_cast<RixCapabilityProducer>(g_hash_table_lookup(producers(), namespace_uri));
}

void drop_producer(const char *namespace_uri)
{
    MutexLock lock(&producers_lock);
    g_hash_table_remove(producers(), namespace_uri);
}

} // namespace rix::services
