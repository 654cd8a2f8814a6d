#include "capability_producers.h"

#include <map>
#include <string>
#include <string_view>

#include "gmutex.h"

namespace rix::services {

namespace {

/* Request threads list services while a module may register or unregister
 * one, so the table is locked; producers are called outside the lock. */
GMutex producers_lock;

/* Held in a type of this file, so that the container's code stays private
 * to the library instead of being exported with the standard library's
 * visibility. */
struct Producer {
    RixCapabilityProducer produce;
};

/* Lives as long as the process: never destroyed, so that no exit-time
 * destructor can pull it from under a late caller. */
// Looked up by the listing's own texts, without a copy of them.
using ProducerTable = std::map<std::string, Producer, std::less<>>;

ProducerTable &producers()
{
    static auto *table = new ProducerTable;
    return *table;
}

} // namespace

void store_producer(const char *namespace_uri, RixCapabilityProducer producer)
{
    MutexLock lock(&producers_lock);
    producers()[namespace_uri] = Producer{producer};
}

RixCapabilityProducer find_producer(const char *namespace_uri)
{
    MutexLock lock(&producers_lock);
    auto found = producers().find(std::string_view(namespace_uri));
    return found == producers().end() ? nullptr : found->second.produce;
}

void drop_producer(const char *namespace_uri)
{
    MutexLock lock(&producers_lock);
    producers().erase(namespace_uri);
}

} // namespace rix::services
