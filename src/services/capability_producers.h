/* SPDX-License-Identifier: MIT */
/* The capability producers of this process, one per service namespace. */
#pragma once

#include "rixutil.h"

namespace rix::services {

/* Makes @producer the producer of @namespace_uri, replacing any other. */
void store_producer(const char *namespace_uri, RixCapabilityProducer producer);

/* The producer of @namespace_uri, or NULL. */
RixCapabilityProducer find_producer(const char *namespace_uri);

/* Forgets the producer of @namespace_uri, if there is one. */
void drop_producer(const char *namespace_uri);

} // namespace rix::services
