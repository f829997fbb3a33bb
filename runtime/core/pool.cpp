// Connection pool.  Pooling is switched on per connector through the
// ConnectionPool setting; until a connection is handed to the pool there is
// nothing to find or drop, which is all these functions have to say so far.
#include "core/pool.h"

namespace gw {

Connection *pool_resolve(GWCONNECTION) { return nullptr; }

void pool_external_error(const Connection *) {}

}  // namespace gw
