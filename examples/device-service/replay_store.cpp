/*
 * Admits a nonce only if it is not already remembered. Its hash picks a shard, whose lock makes
 * dropping old entries, testing for a duplicate and inserting one step.
 */
#include "replay_store.h"

#include <functional>

namespace rixdevice {

// Each shard holds at least one entry, even when capacity is below kShards.
ReplayStore::ReplayStore(std::size_t capacity) : shard_capacity_(capacity / kShards ? capacity / kShards : 1) {}

bool ReplayStore::admit(const std::string &nonce, gint64 expiry)
{
    Shard &shard = shards_[std::hash<std::string>()(nonce) % kShards];
    gint64 now = g_get_monotonic_time();
    std::lock_guard<std::mutex> lock(shard.lock);
    while (!shard.order.empty() &&
           (shard.order.front().expiry <= now || shard.order.size() >= shard_capacity_)) {
        shard.nonces.erase(shard.order.front().nonce);
        shard.order.pop_front();
    }
    if (!shard.nonces.insert(nonce).second)
        return false;
    shard.order.push_back({expiry, nonce});
    return true;
}

} // namespace rixdevice
