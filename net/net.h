// dm_net: the framed protocol between the host program and the terminal.
//   frame.h, frame_parser.h  the wire frame and a socket-free parser
//   messages.h               one struct per frame kind, encode/decode, Hello check
//   manifest.h, sha256.h     the signed client bundle and its hashes
//   session.h, listener.h    the host's side (Asio; one io thread)
//   connector.h              the terminal's side (own network thread, one callback)
//   tls.h                    contexts, certificate fingerprints, self-signed certificates
#ifndef DM_NET_NET_H
#define DM_NET_NET_H

#include "net/connector.h"
#include "net/frame.h"
#include "net/frame_parser.h"
#include "net/manifest.h"
#include "net/messages.h"
#include "net/sha256.h"

#endif
