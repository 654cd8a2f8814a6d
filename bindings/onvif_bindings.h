/* SPDX-License-Identifier: MIT */
/* The bindings of a daemon that serves the ONVIF device, device-IO and media
 * services: the records and operations that wsdl2h generates from the
 * official service descriptions (onvif.h, made in the build directory),
 * gSOAP's WS-Security header and librixutil's own records.
 */

#import "onvif.h"
#import "wsse.h"
#import "rixutil_records.h"
