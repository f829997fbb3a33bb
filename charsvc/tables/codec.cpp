/*
 * Opens a set's converter in the library that its source names, and throws for a built-in set,
 * which has none.
 */
#include "codec.h"

#include <stdexcept>

namespace gw {
namespace tlbc {

std::unique_ptr<Codec> open_codec(const Charset &cs) {
  switch (cs.source) {
    case Source::kIconv:
      return open_iconv_codec(cs.converter);
    case Source::kIcu:
      return open_icu_codec(cs.converter);
    case Source::kBuiltIn:
      break;
  }
  throw std::runtime_error(std::string("no converter for ") + cs.label);
}

}  // namespace tlbc
}  // namespace gw
