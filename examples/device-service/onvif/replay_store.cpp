#include "onvif/replay_store.h"

#include <cstring>

namespace rixdevice {

std::size_t ReplayStore::KeyHash::operator()(const Key &key) const
{
    std::size_t hash;
    std::memcpy(&hash, key.data() + 8, sizeof hash);
    return hash;
}

ReplayStore::ReplayStore(std::size_t capacity) : shard_capacity_(capacity / kShards ? capacity / kShards : 1) {}

bool ReplayStore::admit(const std::string &nonce, gint64 expiry)
{
    // The digest spreads any nonce evenly over shards and buckets: a client
    // cannot choose nonces that pile up in one.
    guint8 digest[32];
    gsize size = sizeof digest;
    GChecksum *sha256 = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sha256, reinterpret_cast<const guchar *>(nonce.data()), static_cast<gssize>(nonce.size()));
    g_checksum_get_digest(sha256, digest, &size);
    g_checksum_free(sha256);
    Key key;
    std::memcpy(key.data(), digest, key.size());

    Shard &shard = shards_[key[0] % kShards];
    gint64 now = g_get_monotonic_time();
    std::lock_guard<std::mutex> lock(shard.lock);
    while (!shard.order.empty() &&
           (shard.order.front().expiry <= now || shard.order.size() >= shard_capacity_)) {
        shard.keys.erase(shard.order.front().key);
        shard.order.pop_front();
    }
    if (!shard.keys.insert(key).second)
        return false;
    shard.order.push_back({expiry, key});
    return true;
}

} // namespace rixdevice
